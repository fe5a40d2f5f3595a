// The CRC-32 of pack payloads (zlib's polynomial and conditioning): a carry-less multiply fold
// where the processor has one, zlib's own routine elsewhere; both give the same value.
#pragma once
#include <cstddef>
#include <cstdint>

namespace srv {

// Continues crc (0 to start) over n bytes at p, as zlib's crc32 does.
uint32_t crc32Fast(uint32_t crc, const uint8_t *p, size_t n);
// The same through zlib alone: the reference the fast routine is held to.
uint32_t crc32Zlib(uint32_t crc, const uint8_t *p, size_t n);

}  // namespace srv
