// Number and statistics formatting: separators, byte-count units, transfer rates and elapsed times.
#include "common/ut/numfmt.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/nls/nlsinfo.h"
#include "common/unx/pkint64.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "numfmt.cpp";

static const uint64 KB = 1024;
static const uint64 MB = KB * 1024;
static const uint64 GB = MB * 1024;

char *numStrFormat(const char *digits, char *output, size_t size, int decimals)
{
    if (output == nullptr)
        return nullptr;
    int bits = 0;
    if (digits == nullptr)
        bits |= NUM_ERR_NULL_DIGITS;
    else if (strlen(digits) > NUM_MAX_DIGITS)
        bits |= NUM_ERR_TOO_LONG;
    if (size < 2)
        bits |= NUM_ERR_SMALL_SIZE;
    if (bits != 0) {
        if (size >= 1)
            output[0] = (char)bits;
        return nullptr;
    }
    if (decimals < 0)
        decimals = 0;

    memset(output, ' ', size - 1);
    output[size - 1] = '\0';
    bool negative = digits[0] == '-';
    const char *d = digits + (negative ? 1 : 0);
    size_t nd = strlen(d);
    // Zeros in front until there is a digit before the decimal point.
    size_t pad = (size_t)decimals + 1 > nd ? (size_t)decimals + 1 - nd : 0;
    size_t total = nd + pad;

    size_t pos = size - 1;      // the next character goes just before this index
    auto put = [&](char c) {
        if (pos == 0)
            return false;
        output[--pos] = c;
        return true;
    };
    for (size_t r = 0; r < total; r++) {
        size_t i = total - 1 - r;
        char c = i < pad ? '0' : d[i - pad];
        if (decimals > 0 && r == (size_t)decimals && !put(nls.decimalPoint))
            goto noFit;
        if (r > (size_t)decimals && (r - (size_t)decimals) % 3 == 0 && !put(nls.thousandsSep))
            goto noFit;
        if (!put(c))
            goto noFit;
    }
    if (negative && !put('-'))
        goto noFit;
    return output + pos;

noFit:
    output[0] = (char)NUM_ERR_NO_FIT;
    return nullptr;
}

char *numFormatInt32ToString(int32 value, char *output, size_t size, int decimals)
{
    if (output == nullptr || size < 2)
        return nullptr;
    char digits[16];
    snprintf(digits, sizeof digits, "%ld", (long)value);
    return numStrFormat(digits, output, size, decimals);
}

char *numFormatUint32ToString(uint32 value, char *output, size_t size, int decimals)
{
    if (output == nullptr || size < 2)
        return nullptr;
    char digits[16];
    snprintf(digits, sizeof digits, "%lu", (unsigned long)value);
    return numStrFormat(digits, output, size, decimals);
}

char *numFormatUint64ToString(uint32 high, uint32 low, char *output, size_t size)
{
    if (size > INT_MAX)
        size = INT_MAX;
    return itoca64(high, low, output, (int)size);
}

char *numFormatUint32ToMegKB(uint32 value, char *output, size_t size, int width)
{
    if (output == nullptr || size == 0)
        return output;
    if (value < KB)
        snprintf(output, size, "%*lu ", width, (unsigned long)value);
    else if (value < MB)
        snprintf(output, size, "%*.1fK", width, value / 1024.0);
    else if (value < GB)
        snprintf(output, size, "%*.1fM", width, value / 1048576.0);
    else
        snprintf(output, size, "%*.1fG", width, value / 1073741824.0);
    return output;
}

// Hundredths of v in units of 2^shift, cut toward zero; exact for every 64-bit v.
static uint32 hundredths(uint64 v, unsigned shift)
{
    uint64 whole = v >> shift;
    uint64 rest = v & ((1ull << shift) - 1);
    return (uint32)(whole * 100 + ((rest * 100) >> shift));
}

char *numFormatUint64ToMegKB(uint32 high, uint32 low, char *output, size_t size, int width)
{
    if (output == nullptr || size == 0)
        return output;
    uint64 v = pkSet64(high, low);
    char number[40];
    const char *unit;
    if (v < KB) {
        if (numFormatUint64ToString(high, low, number, sizeof number) == nullptr)
            number[0] = '\0';
        snprintf(output, size, "%*s", width, number);
    } else {
        char field[17];
        uint32 x;
        if (v < MB) {
            x = hundredths(v, 10);
            unit = "KB";
        } else if (v < GB) {
            x = hundredths(v, 20);
            unit = "MB";
        } else if (high < 256) {
            double gb = Div64byU32(v, 1073741824u);
            TRACE(TR_TXN, "total number of bytes after Div64byU32() = %8.2f\n", gb);
            x = (uint32)(gb * 100);    // exact: v * 100 fits the double's 53 bits here
            unit = "GB";
        } else if (high < 262144) {
            x = hundredths(v, 40);
            unit = "TB";
        } else {
            x = hundredths(v, 50);
            unit = "PB";
        }
        const char *text = numFormatUint32ToString(x, field, sizeof field, 2);
        snprintf(output, size, "%*s %s", width, text != nullptr ? text : "", unit);
    }
    char *p = output;
    while (*p == ' ')
        p++;
    return p;
}

char *numCalcXferRate(uint32 high, uint32 low, double microseconds, char *output, size_t size)
{
    double kilobytes = ((double)high * 4294967296.0 + (double)low) / 1024.0;
    double seconds = microseconds / 1000000.0;
    TRACE(TR_TXN, "xferTime/1000000 = %8.2f, Kbytes = %8.2f\n", seconds, kilobytes);
    double rate = 0.0;
    if (seconds != 0.0) {
        rate = kilobytes / seconds * 100.0;
        TRACE(TR_TXN, "kilobytes / xferTime * 100 = %8.2f\n", rate);
    }
    // A negative or unbounded rate (a clock that went back) is shown as 0 or the largest value.
    uint64 whole;
    if (!(rate > 0.0))
        whole = 0;
    else if (rate >= 18446744073709551615.0)
        whole = UINT64_MAX;
    else
        whole = (uint64)rate;
    char field[79];
    const char *text = i64toca(pkGet64Hi(whole), pkGet64Lo(whole), field, sizeof field, 2);
    if (output != nullptr && size > 0)
        snprintf(output, size, "%s", text != nullptr ? text : "");
    return output;
}

double numCalcOnlyXferRate(uint32 high, uint32 low, double microseconds)
{
    if (microseconds == 0.0)
        return 0.0;
    double kilobytes = ((double)high * 4294967296.0 + (double)low) / 1024.0;
    return kilobytes / (microseconds / 1000000.0);
}

uint32 numCalcElapsedTime(nfDate *result, timeValue *end, const timeValue *start)
{
    GetTod(end);
    double seconds = SubTod(end, start) / 1000000.0;
    uint32 hours, minutes, secs;
    hvFormatTime(seconds, &hours, &minutes, &secs);
    // One byte holds the hours: a longer run shows 255, never a count that wrapped round.
    result->hour = hours > 255 ? 255 : (uint8)hours;
    result->min = (uint8)minutes;
    result->sec = (uint8)secs;
    return (seconds >= 0.0 && seconds < 4294967296.0) ? (uint32)seconds : 4294967295u;
}

char *numFormatNfTimeToString(const nfDate *date, char *output)
{
    char sep = nls.timeSep != '\0' ? nls.timeSep : ':';
    snprintf(output, NUM_TIME_TEXT_SIZE, "%.2d%c%.2d%c%.2d", date->hour, sep, date->min, sep, date->sec);
    return output;
}

char *ul2a(uint32 value, char *buf, size_t size)
{
    if (buf == nullptr || size == 0)
        return nullptr;
    int n = snprintf(buf, size, "%lu", (unsigned long)value);
    return n >= 0 && (size_t)n < size ? buf : nullptr;
}

// Right-aligned digits of v with separators, built from the right end of buf.
static char *formatRight(uint64 v, char *buf, int size, int decimals)
{
    if (buf == nullptr || size < 2)
        return nullptr;
    if (decimals < 0)
        decimals = 0;
    char *p = buf + size - 1;
    *p = '\0';
    int room = size - 1;
    auto put = [&](char c) {
        if (room == 0)
            return false;
        *--p = c;
        room--;
        return true;
    };
    for (int i = 0; i < decimals; i++) {
        uint64 r;
        v = Div64(v, 10, &r);
        if (!put((char)('0' + r)))
            return nullptr;
    }
    if (decimals > 0 && !put(nls.decimalPoint))
        return nullptr;
    int digits = 0;
    do {
        uint64 r;
        uint64 q = Div64(v, 10, &r);   // 0 and 0 for v = 0
        if (digits > 0 && digits % 3 == 0 && !put(nls.thousandsSep))
            return nullptr;
        if (!put((char)('0' + r)))
            return nullptr;
        digits++;
        v = q;
    } while (v != 0);
    memset(buf, ' ', p - buf);
    return p;
}

char *itoca(uint32 value, char *buf, int size, int decimals)
{
    return formatRight(value, buf, size, decimals);
}

char *i64toca(uint32 high, uint32 low, char *buf, int size, int decimals)
{
    return formatRight(pkSet64(high, low), buf, size, decimals);
}

char *itoca64(uint32 high, uint32 low, char *buf, int size)
{
    char digits[I64_TEXT_SIZE];
    I64toCh(pkSet64(high, low), digits, 10);
    int n = (int)strlen(digits);
    int total = n + (n - 1) / 3;
    if (buf == nullptr || size < total + 1)
        return nullptr;
    char *q = buf;
    for (int i = 0; i < n; i++) {
        if (i > 0 && (n - i) % 3 == 0)
            *q++ = nls.thousandsSep;
        *q++ = digits[i];
    }
    *q = '\0';
    return buf;
}
