// CRC-32 of pack payloads. The value is stored in every pack header, so it must stay exactly
// zlib's; isa-l's reflected IEEE routine computes the same CRC with the processor's carry-less
// multiply where there is one.
#include "server/crc.h"

#include <isa-l/crc.h>
#include <zlib.h>

#include <algorithm>

[[maybe_unused]] static const char trSrcFile[] = "crc.cpp";

namespace srv {

uint32_t crc32Zlib(uint32_t crc, const uint8_t *p, size_t n)
{
    // zlib takes lengths as uInt: feed it in pieces.
    while (n > 0) {
        uInt piece = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
        crc = static_cast<uint32_t>(crc32(crc, p, piece));
        p += piece;
        n -= piece;
    }
    return crc;
}

uint32_t crc32Fast(uint32_t crc, const uint8_t *p, size_t n)
{
    return crc32_gzip_refl(crc, p, n);
}

}  // namespace srv
