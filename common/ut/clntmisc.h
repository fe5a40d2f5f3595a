// Hashed server names, checksums, number-to-text conversions, wildcard detection and signal installation.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// Room for utGenerateHashedName's result: eight digits and the NUL.
#define HASHED_NAME_SIZE 9

// The eight-digit name under which the stored-password file keeps a server's entry.
void   utGenerateHashedName(const char *name, char out[HASHED_NAME_SIZE]);
// One byte of the most-significant-bit-first CRC-32.
uint32 utGenerateCRC(uint32 crc, uint8 byte);
// Reflected CRC-32 of len bytes, starting at 0, without the final complement; returns 0.
int    CheckSumBuff(uint32 *out, uint32 len, const void *buf);
// 1 when one of the first len bytes, stepping by character, is '*' or '?'.
int    clmAnyWildCards(const char *text, int len);

// Decimal "%lu" into buf of size bytes; null when it does not fit.
char *ul2a(uint32 value, char *buf, size_t size);
// Right-aligned in size bytes (the last one the NUL), blank-filled, integer digits grouped by the
// NLS thousands separator, the lowest decimals digits after the NLS decimal point. Returns the
// first non-blank character; null for a null buf, a size below 2 or a text that does not fit.
char *itoca(uint32 value, char *buf, int size, int decimals);
char *i64toca(uint32 high, uint32 low, char *buf, int size, int decimals);
// Left-aligned, grouped, NUL-terminated; returns buf, or null when it does not fit in size.
char *itoca64(uint32 high, uint32 low, char *buf, int size);

// Advances *seed (Park-Miller, 16807 mod 2^31-1) and returns it.
int32 RandInt(int32 *seed);
// The default archive description from the current local date and time (message 11174).
void  GenDefaultArchDescription(char *out);
// Empty mask, no notice of stopped children. The result of sigaction.
int   install_sig_handler(int sig, void (*handler)(int));
