// Numbered message output: every user-visible text is a catalogue message.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include "common/ut/hvtypes.h"

// Caller buffers of nlsprintf, nlvsprintf and nlMessage hold this many bytes (no formatted
// message is longer); nlsnprintf and nlvsnprintf take any size.
#define NL_MSGTEXT_SIZE 3584

// The printers return the length of the text without the 9-character id of messages shown with
// their id, 0 when the message is missing. Severity W, E, S and L also go to the error log, and
// in schedule mode every printed message to the schedule log.

// Through the output routine of the message's severity (standard output); none for the API.
int nlprintf(unsigned msgNum, ...);
// As nlprintf; the stream is not used.
int nlvfprintf(FILE *stream, unsigned msgNum, va_list args);
// To stream (for the API only when it is neither stdout nor stderr).
int nlfprintf(FILE *stream, unsigned msgNum, ...);
// To standard error, not logged.
int nlcprintf(unsigned msgNum, ...);
// Into buffer (NL_MSGTEXT_SIZE bytes); an empty text when missing.
int nlsprintf(char *buffer, unsigned msgNum, ...);
int nlvsprintf(char *buffer, unsigned msgNum, va_list args);
int nlsnprintf(char *buffer, size_t size, unsigned msgNum, ...);
int nlvsnprintf(char *buffer, size_t size, unsigned msgNum, va_list args);
// Into buffer (NL_MSGTEXT_SIZE bytes): 0, or -1 and "?????" when missing.
int nlMessage(unsigned msgNum, char *buffer, ...);
// The message state's output buffer, valid until the next message is formatted ("?????" when
// missing); NULL while the printers are quiet.
char *nlmessage(unsigned msgNum, ...);
// The message's answer list into buffer (8 bytes): 0, or -1 when missing.
int nlresponse(unsigned msgNum, char *buffer);
// The text without its insert markers, "VEQ0000X" in front when it has no id; buffer (size
// bytes) stays unchanged when the message is missing.
void nlapimsg(unsigned msgNum, char *buffer, size_t size);

// The event record for the server: insert items, then the text.
enum {
    NL_EV_NEWLINE = 0x01,   // append a newline for the local outputs
    NL_EV_STDOUT  = 0x02,   // write the text to standard output
    NL_EV_ERRLOG  = 0x04,   // append it to the error log
    NL_EV_ITEMS   = 0x08,   // build the insert items
    NL_EV_CALLER  = 0x10,   // the caller's own flag
    NL_EV_ROUTINE = 0x20    // show it through the output routine of its severity
};
// Insert item types.
enum { NL_ITEM_CHAR = 1, NL_ITEM_SHORT = 2, NL_ITEM_INT = 3, NL_ITEM_STRING = 5 };

typedef struct nlEventHeader_t {
    uint16 msgNum;          // in
    uint16 msgSize;         // out: length of the text
    uint8  severity;        // out: 7 T, 2 I, 3 W, 4 E, 5 S, 0 others
    uint8  insertCount;     // out
    uint8  flags;           // in: NL_EV_*
} nlEventHeader_t;

// Writes the items (big-endian {u16 4 + data length, u16 type, data}) and the text (no NUL) to
// buffer; returns their size, or 0 when the message is missing or they do not fit available
// (low 16 bits), in which case nothing is written.
uint16 nlLogPrintf(nlEventHeader_t *header, uint8 *buffer, uint32 available, va_list args);
// Appends one item at *cursor and advances it: a number (types 1-3) or string (type 5).
void nlInsertItem(uint8 **cursor, uint16 type, uint32 number, const char *string);
