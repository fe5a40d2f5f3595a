// The LZW coders against the earlier ones kept as a reference: the same calls must give the
// same return codes, statuses, counts and bytes, for valid streams and damaged ones alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"
#include "test/common/ut/cmlzwref.h"

namespace {

using Bytes = std::vector<uint8>;

// One call's result as the caller sees it.
struct Step {
    RetCode rc;
    int status;
    uint32 produced;
    Bytes bytes;
    bool operator==(const Step &o) const
    {
        return rc == o.rc && status == o.status && produced == o.produced && bytes == o.bytes;
    }
};

// Input is handed over in the pieces cuts gives (offsets into in), then none.
std::vector<std::pair<size_t, size_t>> pieces(size_t n, const std::vector<size_t> &cuts)
{
    std::vector<std::pair<size_t, size_t>> p;
    size_t at = 0;
    for (size_t c : cuts) {
        if (c > at && c < n) {
            p.push_back({at, c - at});
            at = c;
        }
    }
    if (at < n)
        p.push_back({at, n - at});
    return p;
}

// Stops after maxOut bytes: a damaged stream can stand for far more output than it holds.
template <class Obj, class Call>
std::vector<Step> drive(Obj *obj, Call call, const Bytes &in, const std::vector<size_t> &cuts,
                        size_t outChunk, size_t maxOut = 1 << 20)
{
    size_t total = 0;
    std::vector<Step> steps;
    const auto parts = pieces(in.size(), cuts);
    size_t next = 0;
    const uint8 *ip = nullptr;
    uint32 il = 0;
    auto nextInput = [&] {
        if (next < parts.size()) {
            ip = in.data() + parts[next].first;
            il = (uint32)parts[next].second;
            next++;
        } else {
            ip = nullptr;
            il = 0;
        }
    };
    nextInput();
    Bytes buf(outChunk);
    for (int guard = 0; guard < 10000000; guard++) {
        Step s{};
        s.rc = call(obj, ip, il, buf.data(), (uint32)buf.size(), &s.produced, &s.status);
        if (s.status == CM_STATUS_OUTPUT || (s.rc != RC_OK && s.rc != RC_FINISHED))
            s.bytes.assign(buf.begin(), buf.begin() + std::min<size_t>(s.produced, buf.size()));
        total += s.produced;
        steps.push_back(s);
        if (s.rc != RC_OK || s.status == CM_STATUS_DONE || total > maxOut)
            return steps;
        if (s.status == CM_STATUS_OUTPUT)
            std::fill(buf.begin(), buf.end(), 0xA5);   // a taken buffer's old bytes must not matter
        else
            nextInput();
    }
    ADD_FAILURE() << "coder never finished";
    return steps;
}

RetCode compressCall(Compression *c, const uint8 *in, uint32 inLen, uint8 *out, uint32 outLen,
                     uint32 *produced, int *status)
{
    return c->cmCompressData(c, in, inLen, out, outLen, produced, status);
}

RetCode expandCall(Expansion *e, const uint8 *in, uint32 inLen, uint8 *out, uint32 outLen,
                   uint32 *produced, int *status)
{
    return e->cmExpandData(e, in, inLen, out, outLen, produced, status);
}

Bytes concat(const std::vector<Step> &steps)
{
    Bytes b;
    for (const auto &s : steps)
        if (s.status == CM_STATUS_OUTPUT)
            b.insert(b.end(), s.bytes.begin(), s.bytes.end());
    return b;
}

// Both coders of each kind, kept across cases so that re-initialising is exercised too.
struct Pair {
    Compression *c = cmNewCompression();
    Compression *rc = lzwref::refNewCompression();
    Expansion *e = cmNewExpansion();
    Expansion *re = lzwref::refNewExpansion();
    ~Pair()
    {
        cmDeleteCompression(c);
        lzwref::refDeleteCompression(rc);
        cmDeleteExpansion(e);
        lzwref::refDeleteExpansion(re);
    }

    // Compresses with both; a mismatch fails the test. Returns the stream.
    Bytes compressBoth(const Bytes &in, int bits, const std::vector<size_t> &cuts, size_t outChunk,
                       const std::string &what)
    {
        EXPECT_EQ(c->cmInitCompress(c, bits), RC_OK);
        EXPECT_EQ(rc->cmInitCompress(rc, bits), RC_OK);
        const auto got = drive(c, compressCall, in, cuts, outChunk);
        const auto want = drive(rc, compressCall, in, cuts, outChunk);
        EXPECT_TRUE(got == want) << what << ": " << got.size() << " calls against " << want.size();
        return concat(want);
    }

    void expandBoth(const Bytes &z, int bits, const std::vector<size_t> &cuts, size_t outChunk,
                    const std::string &what)
    {
        EXPECT_EQ(e->cmInitExpand(e, bits), RC_OK);
        EXPECT_EQ(re->cmInitExpand(re, bits), RC_OK);
        const size_t maxOut = outChunk < 100 ? 1 << 15 : 1 << 20;
        const auto got = drive(e, expandCall, z, cuts, outChunk, maxOut);
        const auto want = drive(re, expandCall, z, cuts, outChunk, maxOut);
        ASSERT_FALSE(want.empty());
        EXPECT_TRUE(got == want) << what << ": " << got.size() << " calls against " << want.size()
                                 << ", last rc " << got.back().rc << " against " << want.back().rc;
    }
};

Bytes makeInput(int kind, size_t n, uint32 seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    static const char *const words[] = {"backup ", "file ", "space ", "the ", "of ", "node\n",
                                        "/usr/include/", "0123 ", "a", "ab", "abc"};
    size_t i = 0;
    switch (kind) {
    case 0:   // random bytes: nearly every byte a code, the table fills fast
        for (auto &x : b) x = (uint8)rng();
        break;
    case 1:   // words: long strings, width changes at their usual places
        b.clear();
        while (b.size() < n) {
            const char *w = words[rng() % (sizeof words / sizeof *words)];
            b.insert(b.end(), w, w + strlen(w));
        }
        b.resize(n);
        break;
    case 2:   // one byte repeated: the code being made is used at once (KwKwK)
        std::fill(b.begin(), b.end(), (uint8)(seed & 0xFF));
        break;
    case 3:   // runs of random length over a small alphabet
        while (i < n) {
            const uint8 v = (uint8)"xyz\0\xff"[rng() % 5];
            for (size_t r = 1 + rng() % 40; r > 0 && i < n; r--) b[i++] = v;
        }
        break;
    default:  // a counter: structured binary data
        for (; i < n; i++) b[i] = (uint8)((i / 4) >> (8 * (i % 4)));
        break;
    }
    return b;
}

const int kinds = 5;

TEST(CmLzwReference, CompressionMatchesAtEverySplit)
{
    Pair p;
    // Short inputs: every cut of the input in two, against buffers from the smallest up.
    for (size_t n : {(size_t)0, (size_t)1, (size_t)2, (size_t)3, (size_t)17, (size_t)64, (size_t)257,
                     (size_t)600}) {
        for (int kind = 0; kind < kinds; kind++) {
            const Bytes in = makeInput(kind, n, (uint32)(n * 7 + kind));
            for (int bits : {9, 12}) {
                for (size_t outChunk : {(size_t)cmMinCompressOut, (size_t)cmMinCompressOut + 1, (size_t)19, (size_t)4096}) {
                    for (size_t cut = 0; cut <= n; cut += (n > 64 ? 7 : 1)) {
                        const std::string what = "n " + std::to_string(n) + " kind " +
                                                 std::to_string(kind) + " bits " +
                                                 std::to_string(bits) + " out " +
                                                 std::to_string(outChunk) + " cut " +
                                                 std::to_string(cut);
                        p.compressBoth(in, bits, {cut}, outChunk, what);
                        if (HasFailure())
                            return;
                    }
                }
            }
        }
    }
    // Inputs that fill and empty the table many times, in pieces of many sizes.
    for (size_t n : {(size_t)4096, (size_t)20000, (size_t)150000}) {
        for (int kind = 0; kind < kinds; kind++) {
            const Bytes in = makeInput(kind, n, (uint32)(n + kind));
            for (int bits : {9, 10, 11, 12}) {
                std::mt19937 rng((uint32)(n * 31 + kind * 5 + bits));
                std::vector<size_t> cuts;
                for (size_t at = 0; at < n; at += 1 + rng() % 3000) cuts.push_back(at);
                for (size_t outChunk : {(size_t)cmMinCompressOut, (size_t)37, (size_t)1000, (size_t)65536}) {
                    p.compressBoth(in, bits, cuts, outChunk,
                                   "n " + std::to_string(n) + " kind " + std::to_string(kind) +
                                       " bits " + std::to_string(bits) + " out " +
                                       std::to_string(outChunk));
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}

// The string each code stands for when the table first fills, by plain LZW at width m.
std::vector<Bytes> stringsAtFull(const Bytes &in, uint32 m, size_t &fullAt)
{
    std::vector<Bytes> str(256);
    for (int i = 0; i < 256; i++)
        str[i] = {(uint8)i};
    str.push_back({});   // the clear code
    std::map<std::pair<uint32, uint8>, uint32> dict;
    uint32 ent = in[0];
    for (size_t i = 1; i < in.size(); i++) {
        auto it = dict.find({ent, in[i]});
        if (it != dict.end()) {
            ent = it->second;
            continue;
        }
        Bytes s = str[ent];
        s.push_back(in[i]);
        dict[{ent, in[i]}] = (uint32)str.size();
        str.push_back(s);
        ent = in[i];
        if (str.size() == (1u << m)) {
            fullAt = i + 1;
            return str;
        }
    }
    fullAt = in.size();
    return str;
}

// Slots crowded past the coder's probe limit. The coder lays the keys of byte c out from
// ((c * 0x9D) & 0xFF) * 240 slots on, one slot per prefix code. Bytes x and c alternating make
// the keys (x, c) for every x: 256 taken slots in a row. The row of the byte d lies 240 slots
// before c's, so the keys of d after the string codes 257 to 431 start inside that run and
// find no free slot near: the coder must keep them aside and find them there again.
Bytes crowdedSlots()
{
    const uint32 c = 'q';
    uint32 inv = 1;
    while (((inv * 0x9Du) & 0xFF) != 1)
        inv += 2;
    const uint32 d = ((((c * 0x9Du) & 0xFF) - 1) * inv) & 0xFF;
    Bytes in;
    for (uint32 x = 0; x < 256; x++) {
        in.push_back((uint8)x);
        in.push_back((uint8)c);
    }
    // Twice: the first time makes the keys (x c, d), the second looks them up.
    for (int round = 0; round < 2; round++) {
        for (uint32 x = 0; x < 60; x++) {
            in.push_back((uint8)x);
            in.push_back((uint8)c);
            in.push_back((uint8)d);
        }
    }
    const Bytes tail = makeInput(1, 3000, 9);
    in.insert(in.end(), tail.begin(), tail.end());
    return in;
}

TEST(CmLzwReference, CompressionMatchesOnMixedAndEdgeInputs)
{
    Pair p;
    std::mt19937 rng(5);
    // Stretches that seldom repeat between stretches of text, so that the compressor changes
    // its way of working several times within one stream and within one buffer.
    Bytes mixed;
    for (int part = 0; part < 12; part++) {
        const Bytes piece = makeInput(part % 2 == 0 ? 0 : 1, 3000 + rng() % 9000, (uint32)part);
        mixed.insert(mixed.end(), piece.begin(), piece.end());
    }
    // One byte repeated makes each string one longer than the last, and the coder walks back
    // up to the newest one after each entry. Once the last code is made, the input goes on to
    // that code's whole string and then a 255 byte: the look-up of the widest prefix with the
    // highest byte, just before the table is emptied.
    std::vector<Bytes> edges;
    for (uint32 m : {9u, 10u, 12u}) {
        const Bytes base(m == 12 ? 7500000 : 300000, (uint8)'a');
        size_t fullAt = 0;
        const auto str = stringsAtFull(base, m, fullAt);
        ASSERT_EQ(str.size(), (size_t)1 << m);
        Bytes in(base.begin(), base.begin() + (long)fullAt);
        // The coder's string already holds the byte that made the last code.
        in.insert(in.end(), str.back().size() - 1, (uint8)'a');
        in.push_back(0xFF);
        const Bytes tail = makeInput(1, 5000, m);
        in.insert(in.end(), tail.begin(), tail.end());
        edges.push_back(in);
    }
    struct Case {
        const Bytes *in;
        std::string what;
    };
    const Bytes crowded = crowdedSlots();
    std::vector<Case> cases = {{&mixed, "mixed"}, {&crowded, "crowded slots"}};
    for (size_t i = 0; i < edges.size(); i++)
        cases.push_back({&edges[i], "last code, width " + std::to_string(i == 2 ? 12 : 9 + i)});
    for (const auto &c : cases) {
        const bool big = c.in->size() > 1000000;
        for (int bits : {9, 10, 12}) {
            for (size_t outChunk : {(size_t)cmMinCompressOut, (size_t)70, (size_t)1000, (size_t)65536}) {
                if (big && (bits != 12 || outChunk < 1000))
                    continue;
                std::vector<size_t> cuts;
                for (size_t at = 0; at < c.in->size(); at += 1 + rng() % 5000) cuts.push_back(at);
                p.compressBoth(*c.in, bits, cuts, outChunk,
                               c.what + " bits " + std::to_string(bits) + " out " + std::to_string(outChunk));
                p.compressBoth(*c.in, bits, {}, outChunk, c.what + " whole, bits " + std::to_string(bits));
                if (HasFailure())
                    return;
            }
        }
    }
}

TEST(CmLzwReference, ExpansionMatchesOnValidAndDamagedStreams)
{
    Pair p;
    std::mt19937 rng(77);
    for (size_t n : {(size_t)1, (size_t)2, (size_t)40, (size_t)300, (size_t)5000, (size_t)20000}) {
        for (int kind = 0; kind < kinds; kind++) {
            const Bytes in = makeInput(kind, n, (uint32)(n * 3 + kind));
            for (int bits : {9, 12}) {
                const Bytes z = p.compressBoth(in, bits, {}, 65536, "stream");
                std::vector<Bytes> streams = {z};
                // Damaged copies: a flipped byte, a cut, a version-1 header, codes past the table.
                for (int d = 0; d < 6 && z.size() > 3; d++) {
                    Bytes bad = z;
                    const size_t at = 3 + rng() % (z.size() - 3);
                    if (d < 3)
                        bad[at] ^= (uint8)(1 + rng() % 255);
                    else if (d == 3)
                        bad.resize(at);
                    else if (d == 4)
                        bad[2] &= (uint8)~0x40;
                    else
                        std::fill(bad.begin() + (long)at, bad.end(), 0xFF);
                    streams.push_back(bad);
                }
                for (size_t si = 0; si < streams.size(); si++) {
                    const Bytes &s = streams[si];
                    const std::string what = "n " + std::to_string(n) + " kind " +
                                             std::to_string(kind) + " bits " +
                                             std::to_string(bits) + " stream " + std::to_string(si);
                    // Every cut of short streams; pieces of many sizes for long ones.
                    std::vector<std::vector<size_t>> cutSets;
                    if (s.size() <= 120) {
                        for (size_t cut = 0; cut <= s.size(); cut++) cutSets.push_back({cut});
                    } else {
                        std::vector<size_t> cuts;
                        for (size_t at = 0; at < s.size(); at += 1 + rng() % 700) cuts.push_back(at);
                        cutSets.push_back(cuts);
                        cutSets.push_back({});
                    }
                    for (const auto &cuts : cutSets) {
                        for (size_t outChunk : {(size_t)1, (size_t)2, (size_t)7, (size_t)100, (size_t)1 << 17}) {
                            if (outChunk < 7 && n > 5000)
                                continue;
                            p.expandBoth(s, si == 0 ? 16 : (bits == 9 ? 9 : 16), cuts, outChunk, what);
                            if (HasFailure())
                                return;
                        }
                    }
                }
            }
        }
    }
}

} // namespace
