// Numbers, byte counts, transfer rates and elapsed times formatted by the national conventions.
#pragma once
#include <cstddef>
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"
#include "common/ut/timer.h"

// numStrFormat's error bits, left in the first byte of the output.
enum {
    NUM_ERR_NULL_DIGITS = 0x01,
    NUM_ERR_TOO_LONG    = 0x02,     // more than NUM_MAX_DIGITS characters
    NUM_ERR_SMALL_SIZE  = 0x04,     // size below 2
    NUM_ERR_NO_FIT      = 0x10
};
#define NUM_MAX_DIGITS 34
// Room for numFormatNfTimeToString: "hh:mm:ss", each field up to three digits, and the NUL.
#define NUM_TIME_TEXT_SIZE 12
// Room that holds any text of the byte-count, rate and time formatters with a width up to 20.
#define NUM_TEXT_SIZE 80

// digits: an optional '-' and decimal digits. Right-aligned in output (size bytes, blank-filled,
// terminated) with the NLS decimal point before the last decimals digits and the thousands
// separator between groups of three. The first character of the number, or null (error bits in
// output[0] when size is at least 1).
char *numStrFormat(const char *digits, char *output, size_t size, int decimals);
char *numFormatInt32ToString(int32 value, char *output, size_t size, int decimals);
char *numFormatUint32ToString(uint32 value, char *output, size_t size, int decimals);
// Left-aligned with separators; output, or null when it does not fit.
char *numFormatUint64ToString(uint32 high, uint32 low, char *output, size_t size);

// A byte count in a field of width: "%*lu " below 1 KB, else "%*.1f" with K, M or G.
char *numFormatUint32ToMegKB(uint32 value, char *output, size_t size, int width);
// A byte count with two decimals (cut, not rounded) in KB, MB, GB, TB or PB, or the bytes with
// separators below 1 KB, right-aligned in width; returns the text without its leading blanks.
char *numFormatUint64ToMegKB(uint32 high, uint32 low, char *output, size_t size, int width);

// KB per second with two decimals and separators ("0.00" for no time); returns output.
char *numCalcXferRate(uint32 high, uint32 low, double microseconds, char *output, size_t size);
double numCalcOnlyXferRate(uint32 high, uint32 low, double microseconds);
// Reads the time into end and stores the time since start in bytes 4-6 of result (hours, minutes,
// seconds; hours stop at 255). Returns the whole seconds, which do not stop there.
uint32 numCalcElapsedTime(nfDate *result, timeValue *end, const timeValue *start);
// "hh:mm:ss" with the NLS time separator into output (NUM_TIME_TEXT_SIZE bytes); returns output.
char *numFormatNfTimeToString(const nfDate *date, char *output);

// Decimal "%lu" into buf of size bytes; null when it does not fit.
char *ul2a(uint32 value, char *buf, size_t size);
// Right-aligned in size bytes (the last one the NUL), blank-filled, integer digits grouped by the
// NLS thousands separator, the lowest decimals digits after the NLS decimal point. Returns the
// first non-blank character; null for a null buf, a size below 2 or a text that does not fit.
char *itoca(uint32 value, char *buf, int size, int decimals);
char *i64toca(uint32 high, uint32 low, char *buf, int size, int decimals);
// Left-aligned, grouped, NUL-terminated; returns buf, or null when it does not fit in size.
char *itoca64(uint32 high, uint32 low, char *buf, int size);
