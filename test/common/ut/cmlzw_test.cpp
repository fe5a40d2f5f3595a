// Tests of the LZW stream: resumable coders against a plain model, and hostile streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"

namespace {

using Bytes = std::vector<uint8>;

// ---- A plain model of the format: whole input in, whole stream out, no resumption.

// Packs codes of one width least significant bit first; whole groups are n bytes.
struct ModelPacker {
    Bytes out;
    std::vector<uint32> group;
    uint32 n = 9;
    void put(const std::vector<uint32> &codes, uint32 width, bool whole)
    {
        Bytes g(width, 0);
        uint32 bit = 0;
        for (uint32 c : codes)
            for (uint32 b = 0; b < width; b++, bit++)
                if ((c >> b) & 1) g[bit / 8] |= (uint8)(1u << (bit % 8));
        g.resize(whole ? width : (bit + 7) / 8);
        out.insert(out.end(), g.begin(), g.end());
    }
};

Bytes modelCompress(const Bytes &in, uint32 m)
{
    if (in.empty()) return {};
    ModelPacker p;
    p.out = {0xF1, 0xD9, (uint8)(m | 0xC0)};
    uint32 maxCode = 511, freeEnt = 257;
    const uint32 maxMax = 1u << m;
    auto output = [&](uint32 code) {
        p.group.push_back(code);
        if (p.group.size() == 8) { p.put(p.group, p.n, true); p.group.clear(); }
        if (freeEnt > maxCode || code == 256) {
            if (!p.group.empty()) { p.put(p.group, p.n, true); p.group.clear(); }
            if (code == 256) { p.n = 9; maxCode = 511; }
            else { p.n++; maxCode = p.n == m ? maxMax : (1u << p.n) - 1; }
        }
    };
    std::unordered_map<uint32, uint32> dict;
    uint32 ent = in[0];
    for (size_t i = 1; i < in.size(); i++) {
        const uint32 key = ent << 8 | in[i];
        auto it = dict.find(key);
        if (it != dict.end()) { ent = it->second; continue; }
        output(ent);
        ent = in[i];
        if (freeEnt < maxMax) dict[key] = freeEnt++;
        else { dict.clear(); freeEnt = 257; output(256); }
    }
    output(ent);
    if (!p.group.empty()) p.put(p.group, p.n, false);
    return p.out;
}

// ---- Drivers of the resumable protocol. Every output buffer is a fresh heap block of the
// exact size, so the sanitizer sees any write past it or into a buffer already handed back.

struct Result {
    Bytes data;
    RetCode rc = 0;
};

Result compressWith(Compression *c, const Bytes &in, size_t inChunk, size_t outChunk)
{
    Result r;
    size_t pos = 0;
    const uint8 *ip = nullptr;
    uint32 il = 0;
    auto nextInput = [&] {
        il = (uint32)std::min(inChunk, in.size() - pos);
        ip = il ? in.data() + pos : nullptr;
        pos += il;
    };
    nextInput();
    auto buf = std::make_unique<uint8[]>(outChunk);
    for (int guard = 0; guard < 100000000; guard++) {
        uint32 produced = 0;
        int status = 0;
        r.rc = c->cmCompressData(c, ip, il, buf.get(), (uint32)outChunk, &produced, &status);
        if (r.rc != RC_OK && r.rc != RC_FINISHED) return r;
        if (status == CM_STATUS_DONE) {
            EXPECT_EQ(r.rc, RC_FINISHED);
            EXPECT_EQ(produced, 0u);
            return r;
        }
        EXPECT_EQ(r.rc, RC_OK);
        if (status == CM_STATUS_OUTPUT) {
            EXPECT_LE(produced, outChunk);
            r.data.insert(r.data.end(), buf.get(), buf.get() + produced);
            buf = std::make_unique<uint8[]>(outChunk);
        } else {
            EXPECT_EQ(status, CM_STATUS_NEED_INPUT);
            nextInput();
        }
    }
    ADD_FAILURE() << "compressor never finished";
    return r;
}

Result compress(const Bytes &in, int bits, size_t inChunk = SIZE_MAX, size_t outChunk = 1 << 20)
{
    Compression *c = cmNewCompression();
    EXPECT_EQ(c->cmInitCompress(c, bits), RC_OK);
    Result r = compressWith(c, in, inChunk, outChunk);
    cmDeleteCompression(c);
    return r;
}

Result expandWith(Expansion *e, const Bytes &in, size_t inChunk, size_t outChunk,
                  size_t maxOut = SIZE_MAX)
{
    Result r;
    size_t pos = 0;
    const uint8 *ip = nullptr;
    uint32 il = 0;
    // Each input piece is a heap block of its own, so reads past it are caught too.
    std::unique_ptr<uint8[]> piece;
    auto nextInput = [&] {
        il = (uint32)std::min(inChunk, in.size() - pos);
        piece = std::make_unique<uint8[]>(il ? il : 1);
        if (il) memcpy(piece.get(), in.data() + pos, il);
        ip = il ? piece.get() : nullptr;
        pos += il;
    };
    nextInput();
    auto buf = std::make_unique<uint8[]>(outChunk);
    for (long guard = 0; guard < 100000000; guard++) {
        uint32 produced = 0;
        int status = 0;
        r.rc = e->cmExpandData(e, ip, il, buf.get(), (uint32)outChunk, &produced, &status);
        if (r.rc != RC_OK && r.rc != RC_FINISHED) return r;
        if (status == CM_STATUS_DONE) {
            EXPECT_EQ(r.rc, RC_FINISHED);
            return r;
        }
        EXPECT_LE(produced, outChunk);
        if (status == CM_STATUS_OUTPUT) {
            r.data.insert(r.data.end(), buf.get(), buf.get() + produced);
            buf = std::make_unique<uint8[]>(outChunk);
            if (r.data.size() > maxOut) {
                ADD_FAILURE() << "expander output passed " << maxOut << " bytes";
                return r;
            }
        } else {
            EXPECT_EQ(status, CM_STATUS_NEED_INPUT);
            nextInput();
        }
    }
    ADD_FAILURE() << "expander never finished";
    return r;
}

Result expand(const Bytes &in, int bits = 16, size_t inChunk = SIZE_MAX, size_t outChunk = 1 << 20,
              size_t maxOut = SIZE_MAX)
{
    Expansion *e = cmNewExpansion();
    EXPECT_EQ(e->cmInitExpand(e, bits), RC_OK);
    Result r = expandWith(e, in, inChunk, outChunk, maxOut);
    cmDeleteExpansion(e);
    return r;
}

// ---- Inputs.

Bytes randomBytes(size_t n, uint32 seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto &x : b) x = (uint8)rng();
    return b;
}

// Words from a small vocabulary: compresses well, yet fills the table and clears it.
Bytes textLike(size_t n, uint32 seed)
{
    static const char *const words[] = {"backup ", "restore ", "file ", "space ", "node ",
                                        "server ", "the ", "of ", "a ", "archive\n", "policy ",
                                        "0123 ", "include ", "exclude ", "/home/user/"};
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        const char *w = words[rng() % (sizeof words / sizeof *words)];
        b.insert(b.end(), w, w + strlen(w));
    }
    b.resize(n);
    return b;
}

Bytes repetitive(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; i++) b[i] = (uint8)"abcabcabd"[i % 9];
    return b;
}

struct Named {
    const char *name;
    Bytes data;
};

std::vector<Named> corpus()
{
    return {
        {"one byte", {0x7F}},
        {"two bytes", {0x00, 0xFF}},
        {"zeros", Bytes(70000, 0)},
        {"repetitive", repetitive(50000)},
        {"random", randomBytes(60000, 1)},
        {"text", textLike(90000, 2)},
    };
}

// ---- Tests.

TEST(CmLzw, KnownStreamOfAShortInput)
{
    // "ABABABA" gives the codes 65, 66, 257, 259 at 9 bits, least significant bit first.
    const Bytes in = {'A', 'B', 'A', 'B', 'A', 'B', 'A'};
    const Bytes want = {0xF1, 0xD9, 0xCC, 0x41, 0x84, 0x04, 0x1C, 0x08};
    EXPECT_EQ(compress(in, 12).data, want);
    EXPECT_EQ(expand(want).data, in);
    // The writer sets bit 7; readers ignore it.
    Bytes noBit7 = want;
    noBit7[2] &= 0x7F;
    EXPECT_EQ(expand(noBit7).data, in);
}

TEST(CmLzw, StatusSequenceOfEmptyAndOneByteInput)
{
    Compression *c = cmNewCompression();
    ASSERT_EQ(c->cmInitCompress(c, 12), RC_OK);
    uint8 out[16];
    memset(out, 0xEE, sizeof out);
    uint32 produced = 99;
    int status = 0;
    EXPECT_EQ(c->cmCompressData(c, nullptr, 0, out, sizeof out, &produced, &status), RC_FINISHED);
    EXPECT_EQ(status, CM_STATUS_DONE);
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(out[0], 0xEE);

    ASSERT_EQ(c->cmInitCompress(c, 12), RC_OK);
    const uint8 x = 'x';
    EXPECT_EQ(c->cmCompressData(c, &x, 1, out, sizeof out, &produced, &status), RC_OK);
    EXPECT_EQ(status, CM_STATUS_NEED_INPUT);
    EXPECT_EQ(produced, 3u);
    // After status 2 the output arguments are ignored: the kept buffer is filled on.
    EXPECT_EQ(c->cmCompressData(c, nullptr, 0, nullptr, 0, &produced, &status), RC_OK);
    EXPECT_EQ(status, CM_STATUS_OUTPUT);
    EXPECT_EQ(produced, 5u);
    const Bytes want = {0xF1, 0xD9, 0xCC, 'x', 0x00};
    EXPECT_EQ(Bytes(out, out + 5), want);
    EXPECT_EQ(c->cmCompressData(c, nullptr, 0, out, sizeof out, &produced, &status), RC_FINISHED);
    EXPECT_EQ(status, CM_STATUS_DONE);
    EXPECT_EQ(produced, 0u);
    // Still finished on a further call.
    EXPECT_EQ(c->cmCompressData(c, &x, 1, out, sizeof out, &produced, &status), RC_FINISHED);
    cmDeleteCompression(c);

    Expansion *e = cmNewExpansion();
    ASSERT_EQ(e->cmInitExpand(e, 16), RC_OK);
    EXPECT_EQ(e->cmExpandData(e, nullptr, 0, out, sizeof out, &produced, &status), RC_FINISHED);
    EXPECT_EQ(status, CM_STATUS_DONE);
    cmDeleteExpansion(e);
}

TEST(CmLzw, CallsOutsideAStreamAreRefused)
{
    uint8 out[64];
    uint32 produced;
    int status;
    const uint8 x = 1;
    Compression *c = cmNewCompression();
    EXPECT_EQ(c->cmCompressData(c, &x, 1, out, sizeof out, &produced, &status), RC_CM_BAD_STATE);
    ASSERT_EQ(c->cmInitCompress(c, 12), RC_OK);
    // Smaller than one group of the widest code.
    EXPECT_EQ(c->cmCompressData(c, &x, 1, out, cmMinCompressOut - 1, &produced, &status), RC_INVALID_PARM);
    c->cmEndCompress(c);
    EXPECT_EQ(c->cmCompressData(c, &x, 1, out, sizeof out, &produced, &status), RC_CM_BAD_STATE);
    cmDeleteCompression(c);

    Expansion *e = cmNewExpansion();
    EXPECT_EQ(e->cmExpandData(e, &x, 1, out, sizeof out, &produced, &status), RC_CM_BAD_STATE);
    cmDeleteExpansion(e);
    cmDeleteCompression(nullptr);
    cmDeleteExpansion(nullptr);
}

TEST(CmLzw, MatchesTheModelAndRoundTripsAtEveryWidth)
{
    for (const auto &in : corpus()) {
        for (int bits = 8; bits <= 13; bits++) {
            SCOPED_TRACE(std::string(in.name) + " bits " + std::to_string(bits));
            const uint32 m = bits < 9 ? 9 : bits > 12 ? 12 : (uint32)bits;
            Result z = compress(in.data, bits);
            ASSERT_EQ(z.rc, RC_FINISHED);
            ASSERT_EQ(z.data, modelCompress(in.data, m));
            ASSERT_EQ(z.data[2], 0xC0 | m);
            EXPECT_EQ(expand(z.data, 16).data, in.data);
            EXPECT_EQ(expand(z.data, (int)m).data, in.data);
        }
    }
    // Every input long enough to fill a 9-bit table holds clear codes.
    const Bytes rnd = randomBytes(5000, 3);
    EXPECT_EQ(expand(compress(rnd, 9).data, 9).data, rnd);
}

TEST(CmLzw, ExpandsModelStreamsUpToSixteenBits)
{
    // The writer stops at 12; wider streams come from elsewhere and must read back.
    const Bytes rnd = randomBytes(400000, 4);   // enough codes to fill a 16-bit table
    const Bytes txt = textLike(300000, 5);
    for (uint32 m = 13; m <= 16; m++) {
        SCOPED_TRACE(m);
        EXPECT_EQ(expand(modelCompress(rnd, m), 16).data, rnd);
        EXPECT_EQ(expand(modelCompress(txt, m), (int)m).data, txt);
    }
}

TEST(CmLzw, BufferSplitsDoNotChangeTheStream)
{
    // Every output size from the smallest up puts pending groups, width changes, clear
    // codes and the final flush at every position relative to a buffer's end.
    const std::vector<Named> inputs = {{"text", textLike(30000, 6)},
                                       {"random", randomBytes(12000, 7)},
                                       {"repetitive", repetitive(20000)}};
    for (const auto &in : inputs) {
        for (int bits : {9, 10, 12}) {
            const Bytes want = modelCompress(in.data, (uint32)bits);
            for (size_t outChunk = cmMinCompressOut; outChunk <= 40; outChunk++) {
                for (size_t inChunk : {(size_t)1, (size_t)5, (size_t)4096, SIZE_MAX}) {
                    SCOPED_TRACE(std::string(in.name) + " bits " + std::to_string(bits) + " out " +
                                 std::to_string(outChunk) + " in " + std::to_string(inChunk));
                    Result z = compress(in.data, bits, inChunk, outChunk);
                    ASSERT_EQ(z.rc, RC_FINISHED);
                    ASSERT_EQ(z.data, want);
                }
            }
        }
    }
    // The end of short inputs against every small buffer (the last group kept back).
    for (size_t n = 1; n <= 64; n++) {
        const Bytes in = randomBytes(n, (uint32)n);
        const Bytes want = modelCompress(in, 12);
        for (size_t outChunk = cmMinCompressOut; outChunk <= 30; outChunk++)
            ASSERT_EQ(compress(in, 12, 3, outChunk).data, want) << n << " " << outChunk;
    }
}

TEST(CmLzw, ExpansionSplitsDoNotChangeTheOutput)
{
    const std::vector<Named> inputs = {{"text", textLike(40000, 8)},
                                       {"random", randomBytes(15000, 9)},
                                       {"zeros", Bytes(30000, 0)}};
    for (const auto &in : inputs) {
        for (int bits : {9, 12}) {
            const Bytes z = compress(in.data, bits).data;
            for (size_t inChunk : {(size_t)1, (size_t)2, (size_t)3, (size_t)11, (size_t)4096, SIZE_MAX}) {
                for (size_t outChunk : {(size_t)1, (size_t)2, (size_t)7, (size_t)100, (size_t)1 << 20}) {
                    SCOPED_TRACE(std::string(in.name) + " bits " + std::to_string(bits) + " in " +
                                 std::to_string(inChunk) + " out " + std::to_string(outChunk));
                    Result r = expand(z, 16, inChunk, outChunk);
                    ASSERT_EQ(r.rc, RC_FINISHED);
                    ASSERT_EQ(r.data, in.data);
                }
            }
        }
    }
}

TEST(CmLzw, LargeInputRoundTrips)
{
    Bytes big = textLike(3 << 20, 10);
    const Bytes noise = randomBytes(1 << 20, 11);
    big.insert(big.begin() + (1 << 20), noise.begin(), noise.end());
    Result z = compress(big, 12, 65536, 32768);
    ASSERT_EQ(z.rc, RC_FINISHED);
    EXPECT_LT(z.data.size(), big.size());
    Result r = expand(z.data, 16, 32768, 65536);
    ASSERT_EQ(r.rc, RC_FINISHED);
    EXPECT_TRUE(r.data == big);
}

TEST(CmLzw, RepeatsOfShortStringsExpandExactly)
{
    // A repeat of a string shorter than sixteen bytes is copied from just before where it is
    // written: source and destination of one chunk overlap. Every period from one byte up past
    // the chunk size, at lengths that end a run mid-string and mid-chunk, with a different byte
    // before and after so that a copy reaching past the run would show.
    for (size_t period = 1; period <= 20; period++) {
        for (size_t len : {period, 2 * period + 1, (size_t)47, (size_t)300, (size_t)5000}) {
            Bytes in = {0xEE};
            for (size_t i = 0; i < len; i++)
                in.push_back((uint8)('a' + i % period));
            in.push_back(0xDD);
            SCOPED_TRACE("period " + std::to_string(period) + " length " + std::to_string(len));
            Result z = compress(in, 12);
            ASSERT_EQ(z.rc, RC_FINISHED);
            EXPECT_EQ(expand(z.data).data, in);
            EXPECT_EQ(expand(modelCompress(in, 16)).data, in);
            // Small output buffers leave the copies to the general path at their ends.
            EXPECT_EQ(expand(z.data, 16, 7, 33).data, in);
        }
    }
}

TEST(CmLzw, MixedRunsRoundTripAgainstTheModel)
{
    // A property over generated inputs: runs of one byte, repeats of short strings and noise
    // in random lengths and order, compressed at random widths and by the model up to 16
    // bits, in random buffer sizes; the expansion is always the input.
    std::mt19937 rng(31);
    for (int round = 0; round < 60; round++) {
        Bytes in;
        const size_t target = 1 + rng() % 40000;
        while (in.size() < target) {
            const size_t n = 1 + rng() % (rng() % 4 == 0 ? 3000 : 60);
            switch (rng() % 3) {
            case 0:
                in.insert(in.end(), n, (uint8)rng());
                break;
            case 1: {
                Bytes unit(1 + rng() % 19);
                for (auto &b : unit) b = (uint8)rng();
                for (size_t i = 0; i < n; i++) in.push_back(unit[i % unit.size()]);
                break;
            }
            default:
                for (size_t i = 0; i < n; i++) in.push_back((uint8)rng());
            }
        }
        const int bits = 9 + (int)(rng() % 4);
        const uint32 wide = 13 + rng() % 4;
        const size_t inChunk = rng() % 2 ? SIZE_MAX : 1 + rng() % 5000;
        const size_t outChunk = rng() % 2 ? (size_t)1 << 20 : 1 + rng() % 5000;
        SCOPED_TRACE("round " + std::to_string(round) + " size " + std::to_string(in.size()));
        Result z = compress(in, bits);
        ASSERT_EQ(z.rc, RC_FINISHED);
        ASSERT_EQ(z.data, modelCompress(in, (uint32)bits));
        Result r = expand(z.data, 16, inChunk, outChunk);
        ASSERT_EQ(r.rc, RC_FINISHED);
        ASSERT_EQ(r.data, in);
        r = expand(modelCompress(in, wide), 16, inChunk, outChunk);
        ASSERT_EQ(r.rc, RC_FINISHED);
        ASSERT_EQ(r.data, in);
    }
}

TEST(CmLzw, ObjectsServeStreamAfterStreamAtAnyWidth)
{
    // Tables survive an init; a wider stream after a narrower one must get bigger tables.
    const Bytes a = randomBytes(20000, 12), b = textLike(50000, 13);
    Compression *c = cmNewCompression();
    Expansion *e = cmNewExpansion();
    for (int bits : {9, 12, 10, 12, 9}) {
        SCOPED_TRACE(bits);
        ASSERT_EQ(c->cmInitCompress(c, bits), RC_OK);
        Result z = compressWith(c, bits == 12 ? b : a, 777, 100);
        EXPECT_EQ(z.data, modelCompress(bits == 12 ? b : a, (uint32)bits));
        ASSERT_EQ(e->cmInitExpand(e, bits), RC_OK);
        EXPECT_EQ(expandWith(e, z.data, 333, 1000).data, bits == 12 ? b : a);
    }
    ASSERT_EQ(e->cmInitExpand(e, 16), RC_OK);
    const Bytes wide = randomBytes(300000, 14);
    EXPECT_EQ(expandWith(e, modelCompress(wide, 16), 4096, 4096).data, wide);
    cmDeleteCompression(c);
    cmDeleteExpansion(e);
}

TEST(CmLzw, HeaderChecks)
{
    const Bytes good = compress(textLike(3000, 15), 12).data;
    struct Case {
        const char *what;
        Bytes stream;
        int objBits;
        RetCode rc;
    };
    std::vector<Case> cases;
    Bytes s = good;
    s[0] = 0x1F;
    cases.push_back({"first byte", s, 16, RC_CM_BAD_MAGIC});
    s = good;
    s[1] = 0x9D;
    cases.push_back({"second byte", s, 16, RC_CM_BAD_MAGIC});
    for (uint8 m = 0; m < 9; m++) {
        s = good;
        s[2] = (uint8)(0xC0 | m);
        cases.push_back({"width below 9", s, 16, RC_CM_BAD_MAGIC});
    }
    cases.push_back({"wider than the object", modelCompress(textLike(3000, 15), 16), 12, RC_CM_BITS_TOO_BIG});
    s = good;
    s[2] = 0xC0 | 31;
    cases.push_back({"width 31", s, 16, RC_CM_BITS_TOO_BIG});
    cases.push_back({"one header byte", Bytes(good.begin(), good.begin() + 1), 16, RC_CM_BAD_MAGIC});
    cases.push_back({"two header bytes", Bytes(good.begin(), good.begin() + 2), 16, RC_CM_BAD_MAGIC});
    cases.push_back({"header only", Bytes(good.begin(), good.begin() + 3), 16, RC_CM_BAD_STATE});
    cases.push_back({"random bytes", randomBytes(1000, 16), 16, RC_CM_BAD_MAGIC});
    for (const auto &tc : cases) {
        for (size_t inChunk : {(size_t)1, SIZE_MAX}) {
            SCOPED_TRACE(std::string(tc.what) + " in " + std::to_string(inChunk));
            Expansion *e = cmNewExpansion();
            ASSERT_EQ(e->cmInitExpand(e, tc.objBits), RC_OK);
            Result r = expandWith(e, tc.stream, inChunk, 512);
            EXPECT_EQ(r.rc, tc.rc);
            EXPECT_TRUE(r.data.empty());
            // A refused stream stays refused until the next init.
            uint8 out[8];
            uint32 produced;
            int status;
            EXPECT_EQ(e->cmExpandData(e, tc.stream.data(), (uint32)tc.stream.size(), out, 8, &produced, &status),
                      RC_CM_BAD_STATE);
            cmDeleteExpansion(e);
        }
    }
}

TEST(CmLzw, TruncatedStreamsFailOrGiveAPrefix)
{
    // The format has no end mark: a stream cut at a group boundary reads as a shorter
    // one. Any cut must give an error or a prefix of the data, never more, never garbage.
    for (int bits : {9, 12}) {
        const Bytes in = textLike(6000, 17);
        const Bytes z = compress(in, bits).data;
        int failed = 0;
        for (size_t cut = 3; cut < z.size(); cut++) {
            Result r = expand(Bytes(z.begin(), z.begin() + cut), 16, 7, 300);
            if (r.rc != RC_FINISHED) {
                EXPECT_EQ(r.rc, RC_CM_BAD_STATE) << cut;
                failed++;
                continue;
            }
            ASSERT_LE(r.data.size(), in.size()) << cut;
            ASSERT_TRUE(std::equal(r.data.begin(), r.data.end(), in.begin())) << cut;
        }
        // Some cuts leave more bits than a writer ever leaves in a last group.
        EXPECT_GT(failed, 0);
    }
}

// Packs whole groups of codes at a width (the last group cut), as a writer would.
Bytes handStream(uint8 flags, const std::vector<std::pair<uint32, std::vector<uint32>>> &groups)
{
    ModelPacker p;
    p.out = {0xF1, 0xD9, flags};
    for (size_t i = 0; i < groups.size(); i++)
        p.put(groups[i].second, groups[i].first, i + 1 < groups.size());
    return p.out;
}

TEST(CmLzw, LinkedCycleFailsInsteadOfOverrunningTheStack)
{
    // Out-of-sequence codes after a clear can link entries 256 and 257 to each other;
    // decoding 257 then walks for ever. It must end in an error, within the stack.
    const Bytes s = handStream(0xC9, {{9, {65, 300, 256}}, {9, {300, 300, 257}}});
    for (int bits : {9, 16}) {
        Result r = expand(s, bits, 1, 3);
        EXPECT_EQ(r.rc, RC_CM_BAD_STATE) << bits;
    }
    // A first code that is not a byte is no stream of ours either.
    EXPECT_EQ(expand(handStream(0xC9, {{9, {300, 65}}})).rc, RC_CM_BAD_STATE);
    EXPECT_EQ(expand(handStream(0xC9, {{9, {256, 65}}})).rc, RC_CM_BAD_STATE);
}

TEST(CmLzw, OutOfSequenceCodesDecodeAsTheNextFreeCode)
{
    // The code 400 stands for the next free entry (257), like a code that repeats it.
    const Bytes viaNext = handStream(0xCC, {{9, {'x', 257}}});
    const Bytes viaHigh = handStream(0xCC, {{9, {'x', 400}}});
    Result a = expand(viaNext), b = expand(viaHigh);
    ASSERT_EQ(a.rc, RC_FINISHED);
    ASSERT_EQ(b.rc, RC_FINISHED);
    EXPECT_EQ(a.data, (Bytes{'x', 'x', 'x'}));
    EXPECT_EQ(b.data, a.data);
}

TEST(CmLzw, HostileStreamsStayInBounds)
{
    // Random bodies behind a valid header, at every width and both versions, with tables
    // as small as the header allows, and bit-flipped real streams. Any return code is
    // acceptable here; what counts is that the sanitizer build sees no stray access and
    // that output never exceeds what the table can produce.
    std::mt19937 rng(18);
    const Bytes real = compress(textLike(20000, 19), 12).data;
    for (int round = 0; round < 600; round++) {
        Bytes s;
        int objBits;
        if (round % 3 == 2) {
            s = real;
            for (int k = 0; k < 1 + round % 5; k++) s[3 + rng() % (s.size() - 3)] ^= (uint8)(1u << (rng() % 8));
            objBits = 12;
        } else {
            const uint32 m = 9 + rng() % 8;
            s = randomBytes(200 + rng() % 3000, (uint32)round);
            s[0] = 0xF1;
            s[1] = 0xD9;
            s[2] = (uint8)(m | (round % 2 ? 0x40 : 0x00) | 0x80);
            objBits = (int)m;
        }
        const size_t inChunk = 1 + rng() % 64, outChunk = 1 + rng() % 64;
        // Each code yields at most one table entry's length.
        const size_t bound = (s.size() * 8 / 9 + 1) * ((size_t)1 << objBits);
        Result r = expand(s, objBits, inChunk, outChunk, bound);
        EXPECT_TRUE(r.rc == RC_FINISHED || r.rc == RC_CM_BAD_STATE) << round << " rc " << r.rc;
    }
}

TEST(CmLzw, ExpansionKeepsToAShrunkOutputBuffer)
{
    // A caller that hands over a shorter buffer after status 2 than the bytes already kept in
    // it breaks the calling rule; the expander must still write nothing past the length given.
    const Bytes in = textLike(60000, 21);
    const Bytes z = compress(in, 12).data;
    Expansion *e = cmNewExpansion();
    ASSERT_EQ(e->cmInitExpand(e, 16), RC_OK);
    Bytes buf(1 << 17, 0x5A);
    uint32 produced = 0;
    int status = 0;
    const uint32 half = (uint32)z.size() / 2;
    ASSERT_EQ(e->cmExpandData(e, z.data(), half, buf.data(), (uint32)buf.size(), &produced, &status), RC_OK);
    ASSERT_EQ(status, CM_STATUS_NEED_INPUT);
    ASSERT_GT(produced, 100u);
    const uint32 kept = produced;
    const uint32 shrunk = 50;
    std::fill(buf.begin() + kept, buf.end(), (uint8)0x5A);
    e->cmExpandData(e, z.data() + half, (uint32)z.size() - half, buf.data(), shrunk, &produced, &status);
    EXPECT_TRUE(std::all_of(buf.begin() + kept, buf.end(), [](uint8 b) { return b == 0x5A; }));
    cmDeleteExpansion(e);
}

TEST(CmLzw, VersionOneWithoutClearReadsLikeVersionTwo)
{
    // The earlier writer differs only around clear codes.
    const Bytes in = textLike(2500, 20);
    Bytes z = compress(in, 12).data;
    ASSERT_EQ(z, modelCompress(in, 12));
    z[2] &= (uint8)~0x40;
    Result r = expand(z, 16, 5, 9);
    ASSERT_EQ(r.rc, RC_FINISHED);
    EXPECT_EQ(r.data, in);
}

} // namespace
