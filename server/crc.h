// The CRC-32 of pack payloads (zlib's polynomial and conditioning): isa-l's routine, which
// folds with the carry-less multiply where the processor has one, held to zlib's own.
#pragma once
#include <cstddef>
#include <cstdint>

namespace srv {

// Continues crc (0 to start) over n bytes at p, as zlib's crc32 does.
uint32_t crc32Fast(uint32_t crc, const uint8_t *p, size_t n);
// The same through zlib alone: the reference the fast routine is held to.
uint32_t crc32Zlib(uint32_t crc, const uint8_t *p, size_t n);

}  // namespace srv
