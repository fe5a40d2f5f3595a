// Ordered-insert message texts: the structure that lets a translation put inserts in any order.
#pragma once
#include <cstdarg>
#include <cstddef>
#include "common/ut/hvtypes.h"

#define NL_MAX_ORDERED 15

// Value kinds of a descriptor.
enum { NL_KIND_STRING = 0, NL_KIND_INT1 = 1, NL_KIND_INT2 = 2, NL_KIND_DOUBLE = 3, NL_KIND_NONE = 4 };

typedef struct nlOrderedDesc_t {
    uint8 intCount;     // leading int arguments (0-2), for "*" widths and precisions
    uint8 kind;         // NL_KIND_*; 4 and above take no value
    const char *fmt;    // printf format of the insert; it matches intCount and kind
} nlOrderedDesc_t;

typedef struct nlOrderedText_t {
    unsigned n;                              // inserts
    uint8 order[NL_MAX_ORDERED];             // argument group k fills position order[k]
    nlOrderedDesc_t desc[NL_MAX_ORDERED];    // by position
    const char *piece[NL_MAX_ORDERED + 1];   // text around the inserts
} nlOrderedText_t;

// Reads the structure of body[0..len) (after the marker, zero bytes already restored).
// 0, or -1 when it is malformed: more than 15 inserts, an order byte that names no position,
// a format that does not match its descriptor, or a part past the end.
int nlParseOrdered(const char *body, size_t len, nlOrderedText_t *out);

// Formats one message text (from its format marker on; textLen bytes, then a NUL) into output (outSize
// bytes, always terminated): a printf text, or an ordered text whose 0x10 bytes are turned into
// NULs first (in place). Returns the length of output, or -1 for a malformed ordered text.
int nlOrderInsert(char *output, size_t outSize, char *text, size_t textLen, va_list args);

struct nlsMsg_t;
// Formats a catalogue message into output (outSize bytes, always terminated): a message of
// severity K to S keeps its NL_ID_LEN bytes of message id as they are and the inserts go into the
// text after it. Returns the length of output, id included, or -1 for a malformed text.
int nlFormatMsgText(struct nlsMsg_t *node, char *output, size_t outSize, va_list args);
