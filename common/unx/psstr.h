// Single-byte (psSBCS*) and multibyte (psMBCS*) members of the nls string-function vector.
#pragma once
#include <cstddef>

// Multibyte members convert at most this many characters of a text; the rest is ignored.
enum { PS_MBCS_WBUF = 2048 };

// Single-byte family: characters are bytes.
int    psSBCSStrIsEmpty(const char *s);
char  *psSBCSStrChr(const char *s, int c);
char  *psSBCSStrrChr(const char *s, int c);
char  *psSBCSStrDup(const char *s);
int    psSBCSStriCmp(const char *a, const char *b);
char  *psSBCSStrUpper(char *s);
char  *psSBCSStrLower(char *s);
char  *psSBCSCharAdv(const char *p);
char  *psSBCSCharBack(const char *start, const char *p);
int    psSBCSCharSize(const char *p);
int    psSBCSIsSpace(const char *p);
int    psSBCSIsSBCSStr(const char *s);
int    psSBCSInitCS(void);
int    psSBCSCSSpace(void);
int    psSBCSGetcType(void);
int    psSBCSIsAlpha(int c);
int    psSBCSIsLower(int c);
int    psSBCSIsUpper(int c);
int    psSBCSToLower(int c);
int    psSBCSToUpper(int c);

// The plain library searches with the vector's slot types (kind 4 and the single-byte slots).
char  *psStdStrChr(const char *s, int c);
char  *psStdStrrChr(const char *s, int c);
char  *psStdStrpBrk(const char *s, const char *set);
char  *psStdStrStr(const char *s, const char *sub);

// Multibyte family: counts are characters unless the name says bytes.
size_t psMBCSStrLen(const char *s);
size_t psMBCSStrLenInByte(const char *s);
size_t psMBCSStrLenInChar(const char *s);
int    psMBCSStrIsEmpty(const char *s);
char  *psMBCSStrCat(char *dst, const char *src);
char  *psMBCSStrnCat(char *dst, const char *src, size_t n);
char  *psMBCSStrCpy(char *dst, const char *src);
char  *psMBCSStrnCpy(char *dst, const char *src, size_t n);
int    psMBCSStrCmp(const char *a, const char *b);
int    psMBCSStrnCmp(const char *a, const char *b, size_t n);
char  *psMBCSStrChr(const char *s, int c);
char  *psMBCSStrrChr(const char *s, int c);
size_t psMBCSStrSpn(const char *s, const char *set);
size_t psMBCSStrcSpn(const char *s, const char *set);
char  *psMBCSStrpBrk(const char *s, const char *set);
char  *psMBCSStrStr(const char *s, const char *sub);
char  *psMBCSStrTok(char *s, const char *delims);   // process-wide state, not re-entrant
char  *psMBCSStrDup(const char *s);
int    psMBCSStriCmp(const char *a, const char *b);
char  *psMBCSStrUpper(char *s);
char  *psMBCSStrLower(char *s);
char  *psMBCSCharAdv(const char *p);
char  *psMBCSCharBack(const char *start, const char *p);
int    psMBCSCharSize(const char *p);   // 0 at the terminator, -1 for an invalid sequence
int    psMBCSIsSpace(const char *p);
int    psMBCSIsSBCSStr(const char *s);
int    psMBCSInitCS(void);
int    psMBCSCSSpace(void);
int    psMBCSGetcType(void);
int    psMBCSIsAlpha(int c);
int    psMBCSIsLower(int c);
int    psMBCSIsUpper(int c);
int    psMBCSToLower(int c);
int    psMBCSToUpper(int c);
