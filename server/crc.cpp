// CRC-32 of pack payloads: four 128-bit lanes folded 64 bytes at a time with PCLMULQDQ, then
// reduced to 32 bits (Barrett); short inputs and the tail of under 16 bytes go to zlib. The
// value is stored in every pack header, so it must stay exactly zlib's.
#include "server/crc.h"

#include <zlib.h>

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__)
namespace {

#define HV_CLMUL __attribute__((target("pclmul,sse4.1")))

HV_CLMUL inline __m128i load(const uint8_t *q)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
}

// x times k folded onto next: its high and low halves each multiplied by their constant.
HV_CLMUL inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

// Folds n bytes (n >= 64, a multiple of 16) into the inverted crc state; returns the new
// inverted state. The constants are x^k mod P for the reflected polynomial 0x104C11DB7.
HV_CLMUL uint32_t foldClmul(uint32_t state, const uint8_t *p, size_t n)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    p += 64;
    n -= 64;
    while (n >= 64) {
        x1 = fold(x1, k1k2, load(p));
        x2 = fold(x2, k1k2, load(p + 16));
        x3 = fold(x3, k1k2, load(p + 32));
        x4 = fold(x4, k1k2, load(p + 48));
        p += 64;
        n -= 64;
    }
    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    while (n >= 16) {
        x1 = fold(x1, k3k4, load(p));
        p += 16;
        n -= 16;
    }
    // 128 bits to 64.
    __m128i x2r = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2r);
    __m128i hi = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, low32);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k5k0, 0x00), hi);
    // Barrett reduction to 32 bits.
    __m128i t = _mm_and_si128(x1, low32);
    t = _mm_clmulepi64_si128(t, poly, 0x10);
    t = _mm_and_si128(t, low32);
    t = _mm_clmulepi64_si128(t, poly, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool haveClmul()
{
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return have;
}

}  // namespace
#endif

uint32_t crc32Fast(uint32_t crc, const uint8_t *p, size_t n)
{
#if defined(__x86_64__)
    // Below 64 bytes the fold's set-up costs more than zlib's table.
    if (n >= 64 && haveClmul()) {
        size_t body = n & ~size_t{15};
        crc = ~foldClmul(~crc, p, body);
        p += body;
        n -= body;
    }
#endif
    return n ? crc32Zlib(crc, p, n) : crc;
}

}  // namespace srv
