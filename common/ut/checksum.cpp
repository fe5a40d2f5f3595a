// CRC-32 checksums and the hashed name under which a server's stored password is kept.
#include "common/ut/checksum.h"
#include <cstring>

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
