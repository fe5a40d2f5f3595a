// Unsigned 64-bit and 160-bit values on a platform with a native 64-bit integer.
#include "common/unx/pkint64.h"
#include <cstdlib>

// Gives callers function forms of unsigned 64-bit arithmetic, decimal text conversion and the
// filling of five-word 160-bit values. The functions share no changing state. Sums, differences
// and products wrap modulo 2^64, while division by zero yields a fixed result instead of a trap.
static const char trSrcFile[] = "pkint64.cpp";

const uint64 zero64Const = 0;

uint64 pkMake64(uint32 v) { return v; }
// The cast must come before the shift, since shifting a 32-bit value by 32 is undefined. High 1
// and low 2 give 4294967298.
uint64 pkSet64(uint32 high, uint32 low) { return ((uint64)high << 32) | low; }
uint32 pkGet64Hi(uint64 v) { return (uint32)(v >> 32); }
uint32 pkGet64Lo(uint64 v) { return (uint32)v; }

uint64 Incr64(uint64 v, uint32 n) { return v + n; }
uint64 Decr64(uint64 v, uint32 n) { return v - n; }
uint64 Add64(uint64 a, uint64 b) { return a + b; }
uint64 Sub64(uint64 a, uint64 b) { return a - b; }
uint64 Mul64(uint64 a, uint64 b) { return a * b; }

uint64 Div64(uint64 a, uint64 b, uint64 *remainder)
{
    uint64 q = 0, r = 0;
    if (a != 0 && b != 0) {
        q = a / b;
        r = a % b;
    }
    if (remainder)
        *remainder = r;
    return q;
}

double Div64byU32(uint64 a, uint32 d)
{
    if (a == 0 || d == 0)
        return 0.0;
    return (double)a / (double)d;
}

// The fraction is dropped, so 2 of 3 gives 66, and a part larger than the whole exceeds 100. An
// empty whole counts as complete, even when the part is 0 too.
uint32 Percent64(uint64 part, uint64 whole)
{
    if (whole == 0)
        return 100;
    if (part == 0)
        return 0;
    // 128 bits, so that a part above 2^64/100 still gives the right figure.
    unsigned __int128 p = (unsigned __int128)part * 100u / whole;
    return (uint32)p;
}

char *I64toCh(uint64 v, char *buf, uint32 radix)
{
    if ((radix & 0xFFFF) != 10 || buf == nullptr)
        return nullptr;
    char digits[I64_TEXT_SIZE];
    int n = 0;
    // Digits come out lowest first, 305 as 5, 0, 3, and are reversed below. Testing at the end
    // lets 0 still produce one digit.
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = 0; i < n; i++)
        buf[i] = digits[n - 1 - i];
    buf[n] = '\0';
    return buf;
}

uint64 ChtoI64(const char *text, uint32 radix)
{
    if (text == nullptr)
        return 0;
    return strtoull(text, nullptr, (int)(radix & 0xFFFF));
}

hvUint160_t *Set160(hvUint160_t *out, uint32 w0, uint32 w1, uint32 w2, uint32 w3, uint32 w4)
{
    out->word[0] = w0;
    out->word[1] = w1;
    out->word[2] = w2;
    out->word[3] = w3;
    out->word[4] = w4;
    return out;
}

hvUint160_t *Make160(hvUint160_t *out, uint32 v)
{
    return Set160(out, 0, 0, 0, 0, v);
}
