// Include/exclude pattern compiler and matcher: "?", "*", classes and the "..." directory levels.
#pragma once
#include <cstring>
#include "common/ut/hvtypes.h"

// The special characters of a pattern dialect. Every caller of this system uses set 12
// (MX_SET_UNIX): '?', '*', '/' separators, no drive, "..." levels, relative patterns float.
typedef struct mxSpecialChars_t {
    char onechar;          // any one character
    char anychars;         // any run within one directory level
    char dirsep;           // directory separator
    char drivesep;         // drive separator, 0 = none
    char openclass;
    char range;
    char closeclass;
    char literal;          // escape inside a class
    char maybedir;         // the dot of "...", 0 = no directory-levels wildcard
    char sharePrefix[2];   // the two characters of a network-share prefix
    int32 leading_dirsep;  // 1: a pattern not starting with the separator matches at any depth
} mxSpecialChars_t;

enum { MX_SET_UNIX = 12 };
// dotsMode that makes "..." three ordinary characters.
enum { MX_DOTS_PLAIN = 7 };

// Compiled form: i16 minimum name length, i16 wildcard count (machine order), then elements.
enum { MX_HEADER_SIZE = 4 };
enum {
    MX_OP_END       = 0x00,
    MX_OP_DIRLEVELS = 0x04,
    MX_OP_RUN       = 0x08,
    MX_OP_ONE       = 0x20,
    MX_OP_CLASS     = 0x40,   // followed by a 32-byte member bitmap
    MX_OP_LITERAL   = 0x80    // followed by a u16 length and the bytes
};
enum { MX_CLASS_BITMAP = 32 };

// Fills set for a dialect code (11-14, 18, 20-23): 0, or RC_INVALID_PARM (set untouched).
RetCode mxSetSpecialChars(int code, mxSpecialChars_t *set);

// Compiles the pattern text into out (outSize bytes); *outLen gets the bytes used (0 on failure).
// 0, RC_PAT_NO_ROOM, RC_PAT_OPEN_END, RC_PAT_DOTS_NO_SEP_AFTER, RC_PAT_DOTS_NO_SEP_BEFORE or
// RC_PAT_MBCS_IN_CLASS. A pattern that does not begin with the separator gets "/.../" in front
// when the set's leading_dirsep is 1.
RetCode mxCompile(const char *text, uint8 *out, uint32 outSize, uint32 *outLen,
                  const mxSpecialChars_t *set, int dotsMode);

// 1 when the whole name matches the compiled pattern, else 0. Time is linear in the name's
// length for a given pattern: no input makes the match backtrack exponentially.
int mxMatch(const uint8 *compiled, const char *name, const mxSpecialChars_t *set);

// The pattern as text in the characters of set 12, with its NUL: 0, RC_PAT_NO_ROOM when
// outSize is too small, RC_INVALID_PARM for an element the compiler never writes.
RetCode mxDisplayPattern(const uint8 *compiled, char *out, uint32 outSize);

inline int16 mxPatternMinLength(const uint8 *compiled)
{
    int16 v;
    memcpy(&v, compiled, sizeof v);
    return v;
}

inline int16 mxPatternWildcards(const uint8 *compiled)
{
    int16 v;
    memcpy(&v, compiled + 2, sizeof v);
    return v;
}

// 1 when one of the first len bytes, stepping by character, is '*' or '?'.
int clmAnyWildCards(const char *text, int len);
