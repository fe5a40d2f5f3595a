// Hashed server names, checksums, number-to-text conversions, wildcard detection and signal installation.
#include "common/ut/clntmisc.h"
#include <csignal>
#include <cstdio>
#include <cstring>
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/pkint64.h"
#include "common/ut/dates.h"

static const char trSrcFile[] = "clntmisc.cpp";

// Most-significant-bit-first CRC-32 remainders (polynomial 0x04C11DB7) of the low nibble values
// and of the high nibble values 0x00, 0x10, ... 0xF0.
static const uint32 crcLowNibble[16] = {
    0x00000000, 0x04C11DB7, 0x09823B6E, 0x0D4326D9, 0x130476DC, 0x17C56B6B, 0x1A864DB2, 0x1E475005,
    0x2608EDB8, 0x22C9F00F, 0x2F8AD6D6, 0x2B4BCB61, 0x350C9B64, 0x31CD86D3, 0x3C8EA00A, 0x384FBDBD,
};
static const uint32 crcHighNibble[16] = {
    0x00000000, 0x4C11DB70, 0x9823B6E0, 0xD4326D90, 0x34867077, 0x7897AB07, 0xACA5C697, 0xE0B41DE7,
    0x690CE0EE, 0x251D3B9E, 0xF12F560E, 0xBD3E8D7E, 0x5D8A9099, 0x119B4BE9, 0xC5A92679, 0x89B8FD09,
};

// The standard reflected CRC-32 table (polynomial 0xEDB88320).
struct ChecksumTable {
    uint32 entry[256];
};
static constexpr ChecksumTable makeChecksumTable()
{
    ChecksumTable t{};
    for (uint32 i = 0; i < 256; i++) {
        uint32 c = i;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t.entry[i] = c;
    }
    return t;
}
static constexpr ChecksumTable checksum_table = makeChecksumTable();

uint32 utGenerateCRC(uint32 crc, uint8 byte)
{
    uint32 i = ((crc >> 24) ^ byte) & 0xFF;
    return (crc << 8) ^ crcLowNibble[i & 0x0F] ^ crcHighNibble[i >> 4];
}

#define HASH_BLOCK_SIZE 64

void utGenerateHashedName(const char *name, char out[HASHED_NAME_SIZE])
{
    // A zero-filled block: names of up to 64 bytes hash the same on every platform.
    uint8 block[HASH_BLOCK_SIZE];
    memset(block, 0, sizeof(block));
    size_t n = name ? strlen(name) : 0;
    memcpy(block, name, n < HASH_BLOCK_SIZE ? n : HASH_BLOCK_SIZE);

    uint32 crc = 0xFFFFFFFFu;
    for (uint8 b : block)
        crc = utGenerateCRC(crc, b);
    crc = ~crc;
    // The digits and their order (least significant first) name files already stored.
    for (int i = 0; i < 8; i++) {
        out[i] = (char)('0' + crc % 10);
        crc /= 10;
    }
    out[8] = '\0';
}

int CheckSumBuff(uint32 *out, uint32 len, const void *buf)
{
    const uint8 *p = (const uint8 *)buf;
    uint32 crc = 0;
    for (uint32 i = 0; i < len; i++)
        crc = (crc >> 8) ^ checksum_table.entry[(crc ^ p[i]) & 0xFF];
    *out = crc;
    return 0;
}

int clmAnyWildCards(const char *text, int len)
{
    if (text == nullptr)
        return 0;
    int i = 0;
    while (i < len) {
        unsigned char c = (unsigned char)text[i];
        if (c == '*' || c == '?')
            return 1;
        int n = 1;
        if (c >= 0x80) {
            // Measured on a terminated copy: the text need not end within len.
            char tmp[8];
            int k = len - i < 7 ? len - i : 7;
            memcpy(tmp, text + i, k);
            tmp[k] = '\0';
            n = nls.CharSize(tmp);
            if (n < 1)
                n = 1;
        }
        i += n;
    }
    return 0;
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

int32 RandInt(int32 *seed)
{
    // The low 32 bits of the product, taken as signed, then the signed remainder.
    int32 s = (int32)((uint32)*seed * 16807u);
    *seed = s % 2147483647;
    return *seed;
}

void GenDefaultArchDescription(char *out)
{
    nfDate now;
    char dateText[DATE_TEXT_SIZE], timeText[DATE_TEXT_SIZE];
    dateLocal(&now);
    dateFmt(&now, dateText, timeText);
    nlsprintf(out, 11174, dateText, timeText);
}

int install_sig_handler(int sig, void (*handler)(int))
{
    struct sigaction sa;
    memset(&sa, 0, sizeof(sa));
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_NOCLDSTOP;
    return sigaction(sig, &sa, nullptr);
}
