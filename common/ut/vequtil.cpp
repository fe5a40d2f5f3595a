// Keyword abbreviations, tokens, yes/no words, case changes, hexadecimal text, counted texts and dumps.
#include "common/ut/vequtil.h"
#include <cctype>
#include <cstring>
#include "common/mem/hvkem.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"

// Moves through text one character at a time, measured by the nls object, and builds token
// reading, case changes and dumps on that step. The token readers take a caller's cursor past
// white space and one token, gathering the token in a TokenOut that keeps room for the NUL. Case
// changes work on a counted range and touch single-byte letters alone. PrintStr settles the dump
// mode first and then hands the bytes to a small printer; its EBCDIC form needs a table given
// beforehand, and that pointer is the only state this code keeps between calls.
static const char trSrcFile[] = "vequtil.cpp";

// Entries must be in upper case, the form utilParseToggle gives the word before it compares whole
// words.
static const char *const yesToggles[] = {
    "YES", "YE", "Y", "YUP", "TRUE", "T", "ON", "YOUBETCHA", "OUI", "SI", "JA", "1", "COOL",
    "AFFIRMATIVE", "10-4", "WAY", "EXCELLENT", "BODACIOUS", "SURE",
};
static const char *const noToggles[] = {
    "NO", "N", "NOPE", "FALSE", "F", "OFF", "OF", "NOWAYMAN", "NON", "NEIN", "0", "UNCOOL",
    "NEGATIVE", "BOGUS",
};

// Bytes of the character at p. An invalid byte or the terminator counts as one, so that every
// loop stepping by it moves forward.
static int charStep(const char *p)
{
    int n = nls.CharSize(p);
    return n < 1 ? 1 : n;
}

// The same inside a counted buffer that need not be terminated: the character is measured on a
// terminated copy so that the measuring never reads past the buffer.
static int charStepBounded(const char *p, int left)
{
    // A byte below 0x80 is a whole character and the last byte has nothing after it, so neither
    // needs the copy.
    if ((unsigned char)*p < 0x80 || left <= 1)
        return 1;
    char tmp[8];
    // Seven bytes at most, which leaves tmp[7] for the NUL.
    int n = left < 7 ? left : 7;
    memcpy(tmp, p, n);
    tmp[n] = '\0';
    int s = charStep(tmp);
    // A character cut off by the end of the buffer may measure longer than what is left; the cap
    // keeps mapCase from stepping past len.
    return s > left ? left : s;
}

int Abbrev(const char *input, const char *keyword, int minLen)
{
    if (input == nullptr || keyword == nullptr)
        return 0;
    size_t len = strlen(input);
    // Checking the length first keeps memcmp inside keyword: "QUER" against "QUERY" compares four
    // bytes and gives 1, while "QUERYX" is longer and gives 0 at once.
    if (len == 0 || len > strlen(keyword) || (int)len < minLen)
        return 0;
    return memcmp(input, keyword, len) == 0 ? 1 : 0;
}

static const char *skipSpace(const char *p)
{
    while (*p && nls.IsSpace(p))
        p += charStep(p);
    return p;
}

// Appends one character to the token when it fits with the NUL; remembers when one did not.
struct TokenOut {
    char  *out;
    size_t size;
    size_t used;
    // Stays set once a character was dropped, so that a shorter one after it cannot slip in and
    // out remains a true beginning of the token.
    bool   overflow;
};

static void tokenAdd(TokenOut *t, const char *p, int n)
{
    // The >= keeps a byte for the NUL: with size 4 and used 3, one more byte makes 4 >= 4 and is
    // dropped.
    if (t->overflow || t->size == 0 || t->used + n >= t->size) {
        t->overflow = true;
        return;
    }
    memcpy(t->out + t->used, p, n);
    t->used += n;
}

static void tokenEnd(TokenOut *t)
{
    if (t->size > 0)
        t->out[t->used] = '\0';
}

RetCode GetToken(char **cursor, char *out, size_t outSize)
{
    TokenOut t = {out, outSize, 0, false};
    const char *p = skipSpace(*cursor);
    // At the end of the text this loop does not run and the result is an empty token with RC_OK,
    // so a caller has to look at out to see that nothing was left.
    while (*p && !nls.IsSpace(p)) {
        int n = charStep(p);
        tokenAdd(&t, p, n);
        p += n;
    }
    tokenEnd(&t);
    *cursor = (char *)p;
    return t.overflow || outSize == 0 ? RC_OPT_ERROR : RC_OK;
}

RetCode GetQuotedToken(char **cursor, char *out, size_t outSize)
{
    TokenOut t = {out, outSize, 0, false};
    const char *p = skipSpace(*cursor);
    bool open = false;
    // The size test keeps the first byte of a multibyte character from being taken for a quote.
    if (nls.CharSize(p) == 1 && (*p == '"' || *p == '\'')) {
        char quote = *p++;
        open = true;
        while (*p) {
            int n = charStep(p);
            // Only the kind of quote that opened the token closes it, so "it's" in double quotes
            // keeps its apostrophe. The cursor stops right behind the closing quote, even when no
            // blank follows.
            if (n == 1 && *p == quote) {
                p++;
                open = false;
                break;
            }
            tokenAdd(&t, p, n);
            p += n;
        }
    } else {
        while (*p && !nls.IsSpace(p)) {
            int n = charStep(p);
            // For abc"def the token is abc, the cursor stands at def and the result is
            // RC_QUOTE_OPEN.
            if (n == 1 && (*p == '"' || *p == '\'')) {
                // A quote inside a plain word ends it and counts as left open.
                p++;
                open = true;
                break;
            }
            tokenAdd(&t, p, n);
            p += n;
        }
    }
    tokenEnd(&t);
    *cursor = (char *)p;
    // A token that does not fit is reported before an open quote when both happen.
    if (t.overflow || outSize == 0)
        return RC_OPT_ERROR;
    return open ? RC_QUOTE_OPEN : RC_OK;
}

int utilParseToggle(char *word, int yesValue, int noValue)
{
    if (word == nullptr)
        return TOGGLE_NEITHER;
    nls.StrUpper(word);
    for (const char *y : yesToggles)
        if (nls.StrCmp(word, y) == 0)
            return yesValue;
    for (const char *n : noToggles)
        if (nls.StrCmp(word, n) == 0)
            return noValue;
    return TOGGLE_NEITHER;
}

int utIsEmptyString(const char *s)
{
    return s == nullptr || *s == '\0' ? 1 : 0;
}

static void mapCase(char *buf, int len, bool upper)
{
    int i = 0;
    while (i < len) {
        // Stepping over a multibyte character whole protects its later bytes, which may look like
        // ASCII letters.
        int n = charStepBounded(buf + i, len - i);
        if (n == 1) {
            unsigned char c = (unsigned char)buf[i];
            if (isalpha(c))
                buf[i] = (char)(upper ? toupper(c) : tolower(c));
        }
        i += n;
    }
}

char *StrUpper(char *s)
{
    if (s != nullptr)
        mapCase(s, (int)strlen(s), true);
    return s;
}

char *StrLower(char *s)
{
    if (s != nullptr)
        mapCase(s, (int)strlen(s), false);
    return s;
}

void MemUpper(char *buf, int len)
{
    if (buf != nullptr && len > 0)
        mapCase(buf, len, true);
}

void MemLower(char *buf, int len)
{
    if (buf != nullptr && len > 0)
        mapCase(buf, len, false);
}

int stricmp(const char *a, const char *b)
{
    const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
    for (;; p++, q++) {
        // Terminators take part as 0, so a shorter text comes first: "ab" against "ABC" ends with
        // 0 - 67 = -67.
        int d = toupper(*p) - toupper(*q);
        if (d != 0 || *p == '\0')
            return d;
    }
}

int clmMemCmpN(const void *a, int lenA, const void *b, int lenB)
{
    if (lenA != lenB)
        return 1;
    // Equal lengths of zero or less count as equal without a look at either pointer.
    if (lenA <= 0)
        return 0;
    return memcmp(a, b, lenA) == 0 ? 0 : 1;
}

static int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Outside 0-15, so Hex2Int can use it as its error mark and HexCmp puts it after the digits.
    return 255;
}

int HexCmp(const char *a, const char *b, int n)
{
    for (int i = 0; i < n; i++) {
        // Comparing values makes "a" equal to "A", and also any two non-digits equal to each
        // other. A NUL does not end the loop.
        int x = hexValue((unsigned char)a[i]), y = hexValue((unsigned char)b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

long Hex2Int(const char *s)
{
    if (s == nullptr || *s == '\0')
        return -1;
    unsigned long v = 0;
    for (; *s; s++) {
        int d = hexValue((unsigned char)*s);
        if (d == 255)
            return -1;
        // "1F" gives 1 first, then 1 * 16 + 15 = 31.
        v = v * 16 + (unsigned long)d;
    }
    return (long)v;
}

const char *utCopyCtoPstr(uint8 *dst, const char *src)
{
    size_t n = strlen(src);
    // One length byte cannot count further. A src of 300 bytes stores 255 and returns src + 255,
    // from where the caller can go on with the other 45.
    if (n > 255)
        n = 255;
    dst[0] = (uint8)n;
    memcpy(dst + 1, src, n);
    return src + n;
}

RetCode utCopyPtoCstr(char *dst, size_t dstSize, const uint8 *src)
{
    if (dstSize == 0)
        return RC_NAME_TOO_LONG;
    size_t n = src[0];
    RetCode rc = RC_OK;
    // With dstSize 4 a counted text of 4 bytes is cut to 3, and the NUL goes to dst[3].
    if (n >= dstSize) {
        n = dstSize - 1;
        rc = RC_NAME_TOO_LONG;
    }
    memcpy(dst, src + 1, n);
    dst[n] = '\0';
    return rc;
}

// Only the pointer is kept, so the table must outlive the dumps that use it.
static const uint8 *ebcdicToAscii;

void PrintStrSetEbcdicTable(const uint8 *table256)
{
    ebcdicToAscii = table256;
}

static void printText(FILE *stream, const uint8 *b, int len, const uint8 *table)
{
    for (int i = 0; i < len; i++) {
        unsigned char c = table ? table[b[i]] : b[i];
        fprintf(stream, "%c", isprint(c) ? c : '.');
    }
}

static void printHex(FILE *stream, const uint8 *b, int len)
{
    for (int i = 0; i < len; i++)
        fprintf(stream, "%.2X", b[i]);
}

// A counted buffer is not terminated: the single-byte test runs on a terminated copy.
static bool isSingleByteText(const uint8 *b, int len)
{
    char *copy = (char *)HV_MALLOC(len + 1);
    // Without memory the answer is false, which turns PRINT_TEXT_OR_HEX into a hexadecimal dump.
    if (copy == nullptr)
        return false;
    memcpy(copy, b, len);
    copy[len] = '\0';
    bool sbcs = nls.IsSBCSStr(copy) != 0;
    HV_FREE(copy);
    return sbcs;
}

void PrintStr(FILE *stream, const void *buf, int len, int mode)
{
    const uint8 *b = (const uint8 *)buf;
    if (stream == nullptr || b == nullptr || len <= 0)
        return;
    if (mode == PRINT_EBCDIC && ebcdicToAscii == nullptr)
        mode = PRINT_HEX;
    if (mode == PRINT_TEXT_OR_HEX && !isSingleByteText(b, len))
        mode = PRINT_HEX;
    switch (mode) {
    case PRINT_EBCDIC:
        printText(stream, b, len, ebcdicToAscii);
        break;
    case PRINT_TEXT:
    case PRINT_TEXT_OR_HEX:
        printText(stream, b, len, nullptr);
        break;
    case PRINT_HEX:
        printHex(stream, b, len);
        break;
    case PRINT_HEX_GROUPED: {
        int blanks = 0;
        for (int i = 0; i < len; i++) {
            // A blank goes before every fourth byte except the first, and the eighth blank also
            // ends the line, so a line holds 32 bytes. Byte 33 starts the second line.
            if (i > 0 && i % 4 == 0) {
                fputc(' ', stream);
                if (++blanks % 8 == 0)
                    fputc('\n', stream);
            }
            fprintf(stream, "%.2X", b[i]);
        }
        break;
    }
    default:
        // An unknown mode prints one dot per byte, which still shows the length.
        for (int i = 0; i < len; i++)
            fputc('.', stream);
        break;
    }
}
