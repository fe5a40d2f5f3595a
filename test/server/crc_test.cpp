// The pack checksum's fast CRC against zlib's: known values, every length and alignment around
// the fold's block sizes, bit patterns, seeds and chained calls.
#include "server/crc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "server/pack.h"

namespace {

// Holds the fast CRC to zlib's result on the same bytes, with a few published values to anchor
// both. Inputs vary in length, alignment, content, seed and the way they are split. Random data
// comes from a generator with a fixed seed, so a failing case has the same bytes on the next run.
std::vector<uint8_t> randomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto &b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

TEST(PackCrc, KnownValues)
{
    struct Case {
        const char *text;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xe8b7be43u},
        {"123456789", 0xcbf43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414fa339u},
    };
    for (const Case &c : cases) {
        const auto *p = reinterpret_cast<const uint8_t *>(c.text);
        size_t n = std::strlen(c.text);
        EXPECT_EQ(c.crc, srv::crc32Zlib(0, p, n)) << c.text;
        EXPECT_EQ(c.crc, srv::crc32Fast(0, p, n)) << c.text;
        // The pack checksum must equal the plain CRC started from 0.
        EXPECT_EQ(c.crc, srv::payloadChecksum(p, n)) << c.text;
    }
}

TEST(PackCrc, EveryLengthAndAlignmentMatchesZlib)
{
    // The 64 spare bytes keep every read inside the buffer: the alignment loop ends at 16 + 600,
    // and the longest later input is 4097 bytes.
    const std::vector<uint8_t> data = randomBytes(4096 + 64, 1);
    for (size_t offset = 0; offset < 17; offset++)
        for (size_t n = 0; n <= 600; n++) {
            const uint8_t *p = data.data() + offset;
            ASSERT_EQ(srv::crc32Zlib(0, p, n), srv::crc32Fast(0, p, n))
                << "offset " << offset << " length " << n;
        }
    for (size_t n : {1023u, 1024u, 1025u, 4095u, 4096u, 4097u})
        EXPECT_EQ(srv::crc32Zlib(0, data.data(), n), srv::crc32Fast(0, data.data(), n)) << n;
}

TEST(PackCrc, PatternsAndSeedsMatchZlib)
{
    // Inputs a fold gets wrong when a constant is off: all zeros, all ones, one bit set.
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        uint32_t seed;
    };
    std::vector<Case> cases = {
        {"zeros", std::vector<uint8_t>(1000, 0), 0},
        {"ones", std::vector<uint8_t>(1000, 0xff), 0},
        {"zeros, seeded", std::vector<uint8_t>(1000, 0), 0xffffffffu},
        {"random, seeded", randomBytes(777, 2), 0x12345678u},
        {"one MiB", randomBytes(1u << 20, 3), 0},
    };
    // A step of 7 shares no factor with 8, so the set bit visits each position within a byte while
    // moving through all 80 bytes.
    for (size_t bit = 0; bit < 8 * 80; bit += 7) {
        std::vector<uint8_t> v(80, 0);
        v[bit / 8] = static_cast<uint8_t>(1u << (bit % 8));
        cases.push_back({"one bit", v, 0});
    }
    for (const Case &c : cases)
        EXPECT_EQ(srv::crc32Zlib(c.seed, c.bytes.data(), c.bytes.size()),
                  srv::crc32Fast(c.seed, c.bytes.data(), c.bytes.size()))
            << c.what << ", " << c.bytes.size() << " bytes";
}

TEST(PackCrc, ChainedPiecesEqualTheWhole)
{
    // A pack object's checksum runs over its data verbs one after the other.
    const std::vector<uint8_t> data = randomBytes(200000, 4);
    // The reference comes from zlib in one call, so an error in the fast version cannot cancel
    // itself out.
    const uint32_t whole = srv::crc32Zlib(0, data.data(), data.size());
    for (size_t piece : {1u, 15u, 63u, 64u, 100u, 4096u, 32768u, 65535u}) {
        uint32_t crc = 0;
        // Each result seeds the next call, starting from 0. The last piece may be shorter: pieces
        // of 65535 leave 3395 bytes after three full ones.
        for (size_t at = 0; at < data.size(); at += piece)
            crc = srv::crc32Fast(crc, data.data() + at, std::min(piece, data.size() - at));
        EXPECT_EQ(whole, crc) << "pieces of " << piece;
    }
}

}  // namespace
