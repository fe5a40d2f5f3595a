// Keyword abbreviations, tokens, yes/no words, case changes, hexadecimal text, counted texts and dumps.
#pragma once
#include <cstddef>
#include <cstdio>
#include "common/ut/hvtypes.h"

// 1 when input is a non-empty abbreviation of keyword of at least minLen bytes (case-sensitive).
int  Abbrev(const char *input, const char *keyword, int minLen);
// Skips white space at *cursor and copies the next blank-delimited token into out (outSize bytes
// with its NUL); *cursor is left after the token. 0, or RC_OPT_ERROR when the token does not fit:
// out then holds as many whole characters as fit and *cursor is still past the whole token.
RetCode GetToken(char **cursor, char *out, size_t outSize);
// The same, with a token in double or single quotes that may hold blanks (quotes removed).
// 0, RC_QUOTE_OPEN when a quote is left open, or RC_OPT_ERROR as GetToken.
RetCode GetQuotedToken(char **cursor, char *out, size_t outSize);
// Upper-cases word in place; yesValue or noValue for a yes or no word, else TOGGLE_NEITHER.
#define TOGGLE_NEITHER (-9999)
int  utilParseToggle(char *word, int yesValue, int noValue);
int  utIsEmptyString(const char *s);

// In place; multibyte characters are passed over untouched. Return s.
char *StrUpper(char *s);
char *StrLower(char *s);
void  MemUpper(char *buf, int len);
void  MemLower(char *buf, int len);
// Difference of the upper-cased bytes at the first difference, 0 when equal.
int   stricmp(const char *a, const char *b);
// 0 when the lengths and the bytes are equal, else 1.
int   clmMemCmpN(const void *a, int lenA, const void *b, int lenB);
// n hexadecimal digits compared by value (a non-digit counts as 255): -1, 0 or 1.
int   HexCmp(const char *a, const char *b, int n);
// The value of a text of hexadecimal digits; -1 for an empty text or any other byte.
long  Hex2Int(const char *s);

// Counted text: one length byte (0-255), then the bytes.
// Copies at most 255 bytes of src into dst (256 bytes); returns the position in src after them.
const char *utCopyCtoPstr(uint8 *dst, const char *src);
// dst gets the counted src and a NUL. 0, or RC_NAME_TOO_LONG (dst holds what fits).
RetCode utCopyPtoCstr(char *dst, size_t dstSize, const uint8 *src);

// Dump modes of PrintStr.
enum { PRINT_EBCDIC = 0, PRINT_TEXT = 1, PRINT_HEX = 2, PRINT_HEX_GROUPED = 3, PRINT_TEXT_OR_HEX = 4 };
void PrintStr(FILE *stream, const void *buf, int len, int mode);
// The EBCDIC-to-ASCII table of the verb layer, for PRINT_EBCDIC; until one is given that mode
// dumps in hexadecimal.
void PrintStrSetEbcdicTable(const uint8 *table256);
