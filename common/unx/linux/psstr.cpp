// Single-byte and multibyte string functions behind the nls vector.
#include "common/unx/psstr.h"

#include <cctype>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "common/mem/hvkem.h"

static const char trSrcFile[] = "psstr.cpp";

/* ---------------- plain library searches in the vector's slot types ---------------- */

char *psStdStrChr(const char *s, int c) { return const_cast<char *>(strchr(s, c)); }
char *psStdStrrChr(const char *s, int c) { return const_cast<char *>(strrchr(s, c)); }
char *psStdStrpBrk(const char *s, const char *set) { return const_cast<char *>(strpbrk(s, set)); }
char *psStdStrStr(const char *s, const char *sub) { return const_cast<char *>(strstr(s, sub)); }

/* ---------------- single-byte family ---------------- */

int psSBCSStrIsEmpty(const char *s) { return (s == nullptr || *s == '\0') ? 1 : 0; }

char *psSBCSStrChr(const char *s, int c)
{
    if (s == nullptr || *s == '\0')
        return nullptr;
    return const_cast<char *>(strchr(s, c));
}

char *psSBCSStrrChr(const char *s, int c)
{
    if (s == nullptr || *s == '\0')
        return nullptr;
    return const_cast<char *>(strrchr(s, c));
}

char *psSBCSStrDup(const char *s)
{
    if (s == nullptr)
        return nullptr;
    size_t len = strlen(s) + 1;
    if (len > 0x7fffffff)
        return nullptr;
    char *copy = static_cast<char *>(HV_MALLOC(static_cast<int32>(len)));
    if (copy != nullptr)
        memcpy(copy, s, len);
    return copy;
}

int psSBCSStriCmp(const char *a, const char *b)
{
    if (a == nullptr)
        return b == nullptr ? 0 : -1;
    if (b == nullptr)
        return 1;
    const unsigned char *pa = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *pb = reinterpret_cast<const unsigned char *>(b);
    for (;; pa++, pb++) {
        int ua = toupper(*pa), ub = toupper(*pb);
        if (ua != ub)
            return ua - ub;
        if (*pa == '\0')
            return 0;
    }
}

char *psSBCSStrUpper(char *s)
{
    if (s == nullptr)
        return s;
    for (unsigned char *p = reinterpret_cast<unsigned char *>(s); *p; p++)
        if (isalpha(*p))
            *p = static_cast<unsigned char>(toupper(*p));
    return s;
}

char *psSBCSStrLower(char *s)
{
    if (s == nullptr)
        return s;
    for (unsigned char *p = reinterpret_cast<unsigned char *>(s); *p; p++)
        if (isalpha(*p))
            *p = static_cast<unsigned char>(tolower(*p));
    return s;
}

char *psSBCSCharAdv(const char *p)
{
    if (p == nullptr)
        return nullptr;
    return const_cast<char *>(*p == '\0' ? p : p + 1);
}

char *psSBCSCharBack(const char *start, const char *p)
{
    if (start == nullptr || p == nullptr)
        return nullptr;
    return const_cast<char *>(p == start ? p : p - 1);
}

int psSBCSCharSize(const char *) { return 1; }

int psSBCSIsSpace(const char *p)
{
    if (p == nullptr)
        return 0;
    return isspace(static_cast<unsigned char>(*p)) ? 1 : 0;
}

int psSBCSIsSBCSStr(const char *) { return 1; }
int psSBCSInitCS(void) { return 0; }
int psSBCSCSSpace(void) { return -1; }
int psSBCSGetcType(void) { return 0; }

// Values outside unsigned char and EOF are outside the <ctype.h> domain: treat them as no class.
static inline bool inCtypeDomain(int c) { return c == EOF || (c >= 0 && c <= 255); }

int psSBCSIsAlpha(int c) { return inCtypeDomain(c) && isalpha(c) ? 1 : 0; }
int psSBCSIsLower(int c) { return inCtypeDomain(c) && islower(c) ? 1 : 0; }
int psSBCSIsUpper(int c) { return inCtypeDomain(c) && isupper(c) ? 1 : 0; }
int psSBCSToLower(int c) { return inCtypeDomain(c) ? tolower(c) : c; }
int psSBCSToUpper(int c) { return inCtypeDomain(c) ? toupper(c) : c; }

/* ---------------- multibyte family ---------------- */

// A byte that does not start a valid character is carried through the wide functions as a
// value from this range (never produced by the locale's decoder), so such names still search,
// compare and map back to their bytes consistently.
static const wchar_t PS_WIDE_RAW = 0xDC00;

// Decodes the character at p (not the terminator). Returns its byte length, at least 1; an
// invalid or truncated sequence is one raw byte. *wc gets the wide value.
static size_t decodeChar(const char *p, wchar_t *wc, bool *invalid)
{
    size_t avail = strnlen(p, MB_CUR_MAX);   // never read past the terminator
    mbstate_t st = {};
    size_t r = mbrtowc(wc, p, avail, &st);
    if (r == static_cast<size_t>(-1) || r == static_cast<size_t>(-2) || r == 0) {
        *wc = PS_WIDE_RAW | static_cast<unsigned char>(*p);
        if (invalid != nullptr)
            *invalid = true;
        return 1;
    }
    return r;
}

// Converts at most PS_MBCS_WBUF characters of s into w (PS_MBCS_WBUF + 1 entries), terminated.
// Returns the number of characters.
static size_t widen(const char *s, wchar_t *w)
{
    size_t n = 0;
    while (*s != '\0' && n < PS_MBCS_WBUF) {
        s += decodeChar(s, &w[n], nullptr);
        n++;
    }
    w[n] = L'\0';
    return n;
}

// Byte address in s of character number index, stepping exactly as widen does.
static char *charAddr(const char *s, size_t index)
{
    wchar_t wc;
    while (index > 0 && *s != '\0') {
        s += decodeChar(s, &wc, nullptr);
        index--;
    }
    return const_cast<char *>(s);
}

// The wide value a single-byte character argument stands for.
static wchar_t widenByte(int c)
{
    wint_t wc = btowc(static_cast<unsigned char>(c));
    if (wc == WEOF)
        return PS_WIDE_RAW | static_cast<unsigned char>(c);
    return static_cast<wchar_t>(wc);
}

size_t psMBCSStrLen(const char *s) { return s == nullptr ? 0 : strlen(s); }
size_t psMBCSStrLenInByte(const char *s) { return s == nullptr ? 0 : strlen(s); }

size_t psMBCSStrLenInChar(const char *s)
{
    if (s == nullptr)
        return 0;
    size_t n = 0;
    bool invalid = false;
    wchar_t wc;
    while (*s != '\0' && n < PS_MBCS_WBUF) {
        s += decodeChar(s, &wc, &invalid);
        n++;
    }
    return invalid ? static_cast<size_t>(-1) : n;
}

int psMBCSStrIsEmpty(const char *s) { return (s == nullptr || *s == '\0') ? 1 : 0; }

char *psMBCSStrCat(char *dst, const char *src)
{
    if (dst == nullptr)
        return nullptr;
    if (src == nullptr)
        return dst;
    return strcat(dst, src);
}

// Byte length of the first n characters of s (at most PS_MBCS_WBUF of them).
static size_t bytesOfChars(const char *s, size_t n)
{
    if (n > PS_MBCS_WBUF)
        n = PS_MBCS_WBUF;
    return static_cast<size_t>(charAddr(s, n) - s);
}

// Appends whole characters at the real end of dst, so a long dst is never cut short.
char *psMBCSStrnCat(char *dst, const char *src, size_t n)
{
    if (dst == nullptr || src == nullptr)
        return dst;
    size_t len = bytesOfChars(src, n);
    char *end = dst + strlen(dst);
    memmove(end, src, len);
    end[len] = '\0';
    return dst;
}

char *psMBCSStrCpy(char *dst, const char *src)
{
    if (dst != nullptr && src != nullptr)
        strcpy(dst, src);
    return dst;
}

// The first n characters; the terminator only when it fits in n x 4 bytes, as the wide
// conversion with that output limit does.
char *psMBCSStrnCpy(char *dst, const char *src, size_t n)
{
    if (dst == nullptr || src == nullptr)
        return dst;
    if (n > PS_MBCS_WBUF)
        n = PS_MBCS_WBUF;
    size_t limit = n * 4;
    size_t len = 0;
    wchar_t wc;
    for (size_t i = 0; i < n && src[len] != '\0'; i++) {
        size_t step = decodeChar(src + len, &wc, nullptr);
        if (len + step > limit)
            break;
        len += step;
    }
    memmove(dst, src, len);
    if (len < limit)
        dst[len] = '\0';
    return dst;
}

int psMBCSStrCmp(const char *a, const char *b) { return strcmp(a, b); }

int psMBCSStrnCmp(const char *a, const char *b, size_t n)
{
    if (a == nullptr)
        return b == nullptr ? 0 : 1;
    if (b == nullptr)
        return -1;
    wchar_t wa[PS_MBCS_WBUF + 1], wb[PS_MBCS_WBUF + 1];
    widen(a, wa);
    widen(b, wb);
    return wcsncmp(wa, wb, n);
}

// The first (or, with last, the final) character c of s, counted in characters, not bytes.
static char *findChar(const char *s, int c, bool last)
{
    if (s == nullptr || *s == '\0')
        return nullptr;
    if (static_cast<unsigned char>(c) == 0)
        return const_cast<char *>(s + strlen(s));
    wchar_t w[PS_MBCS_WBUF + 1];
    widen(s, w);
    const wchar_t *hit = last ? wcsrchr(w, widenByte(c)) : wcschr(w, widenByte(c));
    return hit == nullptr ? nullptr : charAddr(s, static_cast<size_t>(hit - w));
}

char *psMBCSStrChr(const char *s, int c) { return findChar(s, c, false); }

char *psMBCSStrrChr(const char *s, int c) { return findChar(s, c, true); }

size_t psMBCSStrSpn(const char *s, const char *set)
{
    if (s == nullptr || set == nullptr)
        return 0;
    wchar_t ws[PS_MBCS_WBUF + 1], wset[PS_MBCS_WBUF + 1];
    widen(s, ws);
    widen(set, wset);
    return wcsspn(ws, wset);
}

size_t psMBCSStrcSpn(const char *s, const char *set)
{
    if (s == nullptr || set == nullptr)
        return 0;
    wchar_t ws[PS_MBCS_WBUF + 1], wset[PS_MBCS_WBUF + 1];
    widen(s, ws);
    widen(set, wset);
    return wcscspn(ws, wset);
}

char *psMBCSStrpBrk(const char *s, const char *set)
{
    if (s == nullptr || set == nullptr)
        return nullptr;
    wchar_t ws[PS_MBCS_WBUF + 1], wset[PS_MBCS_WBUF + 1];
    widen(s, ws);
    widen(set, wset);
    const wchar_t *hit = wcspbrk(ws, wset);
    return hit == nullptr ? nullptr : charAddr(s, static_cast<size_t>(hit - ws));
}

char *psMBCSStrStr(const char *s, const char *sub)
{
    if (s == nullptr || sub == nullptr)
        return nullptr;
    wchar_t ws[PS_MBCS_WBUF + 1], wsub[PS_MBCS_WBUF + 1];
    widen(s, ws);
    widen(sub, wsub);
    const wchar_t *hit = wcsstr(ws, wsub);
    return hit == nullptr ? nullptr : charAddr(s, static_cast<size_t>(hit - ws));
}

// Splitting state kept between calls, like strtok's. The byte offset of every converted
// character is recorded once, because the NULs put into the text end it for a fresh walk.
static struct {
    wchar_t  wbuf[PS_MBCS_WBUF + 2];    // converted text, its terminator and a second one
    size_t   offset[PS_MBCS_WBUF + 1];  // byte offset of each character in the text
    size_t   wlen;                      // characters converted
    char    *text;                      // text being split, null when there is none
    wchar_t *save;                      // wcstok's position
} tokState;

char *psMBCSStrTok(char *s, const char *delims)
{
    if (delims == nullptr || *delims == '\0')
        return nullptr;
    wchar_t wdelims[PS_MBCS_WBUF + 1];
    widen(delims, wdelims);

    wchar_t *tok;
    if (s != nullptr) {
        size_t n = 0, pos = 0;
        while (s[pos] != '\0' && n < PS_MBCS_WBUF) {
            tokState.offset[n] = pos;
            pos += decodeChar(s + pos, &tokState.wbuf[n], nullptr);
            n++;
        }
        tokState.offset[n] = pos;
        tokState.wbuf[n] = L'\0';
        tokState.wbuf[n + 1] = L'\0';
        if (n < 1) {
            tokState.text = nullptr;
            return nullptr;
        }
        tokState.wlen = n;
        tokState.text = s;
        tok = wcstok(tokState.wbuf, wdelims, &tokState.save);
    } else {
        if (tokState.text == nullptr)
            return nullptr;
        tok = wcstok(nullptr, wdelims, &tokState.save);
    }
    if (tok == nullptr) {
        tokState.text = nullptr;
        return nullptr;
    }
    size_t first = static_cast<size_t>(tok - tokState.wbuf);
    size_t after = first + wcslen(tok);
    if (after < tokState.wlen)   // a delimiter follows the token: end the token there
        tokState.text[tokState.offset[after]] = '\0';
    return tokState.text + tokState.offset[first];
}

char *psMBCSStrDup(const char *s)
{
    if (s == nullptr)
        return nullptr;
    return HV_STRDUP(s);
}

int psMBCSStriCmp(const char *a, const char *b)
{
    if (a == nullptr)
        return b == nullptr ? 0 : 1;
    if (b == nullptr)
        return -1;
    wchar_t wa[PS_MBCS_WBUF + 1], wb[PS_MBCS_WBUF + 1];
    widen(a, wa);
    widen(b, wb);
    size_t i = 0;
    while (wa[i] != L'\0' && wb[i] != L'\0' && towlower(wa[i]) == towlower(wb[i]))
        i++;
    return static_cast<int>(wa[i]) - static_cast<int>(wb[i]);   // 0 when both ended together
}

// Maps every character of the first PS_MBCS_WBUF in place. A character whose mapped form has
// another byte length is left as it is, so the text never grows, shrinks or splits a character.
static char *mapInPlace(char *s, bool upper)
{
    if (s == nullptr)
        return s;
    char *p = s;
    for (size_t n = 0; *p != '\0' && n < PS_MBCS_WBUF; n++) {
        wchar_t wc;
        bool invalid = false;
        size_t len = decodeChar(p, &wc, &invalid);
        if (!invalid) {
            wchar_t mapped;
            if (wc >= 256)
                mapped = static_cast<wchar_t>(upper ? towupper(wc) : towlower(wc));
            else
                mapped = static_cast<wchar_t>(upper ? toupper(wc) : tolower(wc));
            if (mapped != wc) {
                char enc[MB_LEN_MAX];
                mbstate_t st = {};
                size_t elen = wcrtomb(enc, mapped, &st);
                if (elen == len)
                    memcpy(p, enc, len);
            }
        }
        p += len;
    }
    return s;
}

char *psMBCSStrUpper(char *s) { return mapInPlace(s, true); }
char *psMBCSStrLower(char *s) { return mapInPlace(s, false); }

// Standard multibyte length of the character at p: 0 at the terminator, -1 when invalid.
static int charLength(const char *p)
{
    // Offer the terminator too when it lies within the longest character, never a byte beyond.
    size_t avail = strnlen(p, MB_CUR_MAX);
    mbstate_t st = {};
    size_t r = mbrlen(p, avail < MB_CUR_MAX ? avail + 1 : avail, &st);
    if (r == static_cast<size_t>(-1) || r == static_cast<size_t>(-2))
        return -1;
    return static_cast<int>(r);
}

char *psMBCSCharAdv(const char *p)
{
    if (p == nullptr || *p == '\0')
        return const_cast<char *>(p);
    int len = charLength(p);
    return const_cast<char *>(p + (len > 0 ? len : 1));
}

char *psMBCSCharBack(const char *start, const char *p)
{
    if (start == nullptr || p == nullptr)
        return const_cast<char *>(p);
    if (p <= start)
        return const_cast<char *>(start);
    const char *q = start;
    for (;;) {
        int len = charLength(q);
        const char *next = q + (len > 0 ? len : 1);
        if (next >= p)
            return const_cast<char *>(q);
        q = next;
    }
}

int psMBCSCharSize(const char *p)
{
    if (p == nullptr)
        return 0;
    return charLength(p);
}

int psMBCSIsSpace(const char *p)
{
    if (p == nullptr)
        return 0;
    wchar_t wc;
    mbstate_t st = {};
    size_t avail = strnlen(p, 5);
    size_t r = mbrtowc(&wc, p, avail < 5 ? avail + 1 : avail, &st);
    if (r == static_cast<size_t>(-1) || r == static_cast<size_t>(-2))
        return 0;
    if (wc >= 256)
        return iswspace(static_cast<wint_t>(wc)) ? 1 : 0;
    return isspace(static_cast<int>(wc)) ? 1 : 0;
}

int psMBCSIsSBCSStr(const char *s)
{
    if (s == nullptr)
        return 0;
    for (; *s != '\0'; s++)
        if (charLength(s) != 1)
            return 0;
    return 1;
}

int psMBCSInitCS(void) { return 0; }
int psMBCSCSSpace(void) { return -1; }
int psMBCSGetcType(void) { return 0; }
int psMBCSIsAlpha(int c) { return psSBCSIsAlpha(c); }
int psMBCSIsLower(int c) { return psSBCSIsLower(c); }
int psMBCSIsUpper(int c) { return psSBCSIsUpper(c); }
int psMBCSToLower(int c) { return psSBCSToLower(c); }
int psMBCSToUpper(int c) { return psSBCSToUpper(c); }
