// The restore data path without a server: object streams cut into verbs at every byte and read through buffers of 1 to 20 bytes come out as the blocks' data, plain and LZW-expanded; wrong streams give 150.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "api/apiget.h"
#include "common/cu/cuverbs.h"
#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"

namespace {

using Bytes = std::vector<uint8>;

// A stream of version 2 with one block per length (all ones: to the end), and its data.
struct Fixture {
    const char *what;
    std::vector<uint64> blocks;
    Bytes stream, content;
};

Fixture make(const char *what, std::vector<uint64> blocks, uint32 unboundedLength = 0)
{
    Fixture f{what, blocks, {2}, {}};
    uint8 next = 'a';
    for (uint64 len : blocks) {
        f.stream.push_back(2);
        for (int i = 7; i >= 0; i--)
            f.stream.push_back((uint8)(len >> (8 * i)));
        const uint64 n = len == ~(uint64)0 ? unboundedLength : len;
        for (uint64 i = 0; i < n; i++) {
            f.stream.push_back(next);
            f.content.push_back(next);
            next = next == 'z' ? 'a' : (uint8)(next + 1);
        }
    }
    return f;
}

std::vector<Fixture> fixtures()
{
    return {
        make("three blocks of 5, 0 and 6 bytes", {5, 0, 6}),
        make("one block to the end, as the library writes", {~(uint64)0}, 23),
        make("many short blocks", {1, 2, 1, 3, 0, 0, 4, 1}),
        make("an empty block first", {0, 9}),
    };
}

Bytes dataVerb(const uint8 *p, size_t n)
{
    Bytes v(4 + n);
    v[0] = (uint8)(v.size() >> 8);
    v[1] = (uint8)v.size();
    v[2] = VB_Data;
    v[3] = 0xA5;
    if (n > 0)
        memcpy(v.data() + 4, p, n);
    return v;
}

Bytes endVerb(uint8 status)
{
    Bytes v(13, 0);
    v[1] = 13;
    v[2] = VB_EndObjData;
    v[3] = 0xA5;
    v[12] = status;
    return v;
}

// Feeds the verbs as RestoreObj does, through a buffer of bufSize bytes, emptied after each
// 2200; the bytes delivered, and the final result in *last.
Bytes drive(const std::vector<Bytes> &verbs, uint32 bufSize, int16 *last)
{
    ApiGetInfo gi;
    memset(&gi, 0, sizeof(gi));
    InitGetInfo(&gi);
    std::vector<char> buf(bufSize);
    DataBlk blk{};
    blk.version = 1;
    blk.bufferLen = bufSize;
    blk.bufferPtr = buf.data();
    Bytes out;
    int16 rc = 0;
    for (const Bytes &v : verbs) {
        rc = apiTakeVerb(&gi, nullptr, bFalse, v.data(), v[2], 4, (uint32)v.size(), &blk);
        while (rc == (int16)HVK_RC_MORE_DATA) {
            // 2200 always hands over a full buffer.
            EXPECT_EQ(bufSize, blk.numBytes);
            out.insert(out.end(), buf.begin(), buf.begin() + blk.numBytes);
            blk.numBytes = 0;
            rc = GetLeftOver(&gi, nullptr, &blk);
        }
        if (rc != 0)
            break;
    }
    EXPECT_LE(blk.numBytes, bufSize);
    out.insert(out.end(), buf.begin(), buf.begin() + blk.numBytes);
    InitGetInfo(&gi);
    *last = rc;
    return out;
}

// The payload (flag byte first) as two data verbs cut at `at`, then EndObjData.
std::vector<Bytes> cutAt(const Bytes &payload, size_t at)
{
    std::vector<Bytes> verbs;
    if (at > 0)
        verbs.push_back(dataVerb(payload.data(), at));
    if (at < payload.size())
        verbs.push_back(dataVerb(payload.data() + at, payload.size() - at));
    verbs.push_back(endVerb(0));
    return verbs;
}

Bytes withFlag(uint8 flag, const Bytes &stream)
{
    Bytes p(1 + stream.size());
    p[0] = flag;
    if (!stream.empty())
        memcpy(p.data() + 1, stream.data(), stream.size());
    return p;
}

Bytes compress(const Bytes &in)
{
    Compression *c = cmNewCompression();
    EXPECT_EQ(0u, c->cmInitCompress(c, 12));
    Bytes out;
    std::vector<uint8> area(4096);
    bool fed = false;
    for (;;) {
        uint32 produced = 0;
        int status = 0;
        RetCode rc = c->cmCompressData(c, fed ? nullptr : in.data(), fed ? 0 : (uint32)in.size(),
                                       area.data(), (uint32)area.size(), &produced, &status);
        if (rc == RC_FINISHED || status == CM_STATUS_OUTPUT)
            out.insert(out.end(), area.begin(), area.begin() + produced);
        if (rc == RC_FINISHED)
            break;
        EXPECT_EQ(0u, rc);
        if (rc != 0)
            break;
        if (status == CM_STATUS_NEED_INPUT)
            fed = true;
    }
    cmDeleteCompression(c);
    return out;
}

TEST(ApiGet, StreamsCutAnywhereComeOutWholeThroughEveryBufferSize)
{
    for (const Fixture &f : fixtures()) {
        const Bytes payload = withFlag(0, f.stream);
        for (size_t at = 0; at <= payload.size(); at++) {
            for (uint32 size = 1; size <= 20; size++) {
                SCOPED_TRACE(std::string(f.what) + ", cut at " + std::to_string(at) +
                             ", buffer " + std::to_string(size));
                int16 last = 0;
                Bytes out = drive(cutAt(payload, at), size, &last);
                EXPECT_EQ((int16)RC_FINISHED, last);
                EXPECT_EQ(f.content, out);
            }
        }
    }
}

// Every verb holding one byte: each block header is gathered from nine verbs.
TEST(ApiGet, OneByteVerbs)
{
    for (const Fixture &f : fixtures()) {
        const Bytes payload = withFlag(0, f.stream);
        for (uint32 size : {1u, 3u, 20u}) {
            SCOPED_TRACE(std::string(f.what) + ", buffer " + std::to_string(size));
            std::vector<Bytes> verbs;
            for (uint8 b : payload)
                verbs.push_back(dataVerb(&b, 1));
            verbs.push_back(endVerb(0));
            int16 last = 0;
            EXPECT_EQ(f.content, drive(verbs, size, &last));
            EXPECT_EQ((int16)RC_FINISHED, last);
        }
    }
}

TEST(ApiGet, CompressedStreamsExpandThroughEveryBufferSize)
{
    Fixture big = make("a block to the end", {~(uint64)0}, 100000);
    std::vector<Fixture> all = fixtures();
    all.push_back(big);
    for (const Fixture &f : all) {
        const Bytes payload = withFlag(2, compress(f.stream));
        const bool large = f.content.size() > 1000;
        for (size_t at = 0; at <= payload.size(); at += large ? 997 : 1) {
            for (uint32 size = 1; size <= 20; size += large ? 19 : 1) {
                SCOPED_TRACE(std::string(f.what) + ", cut at " + std::to_string(at) +
                             ", buffer " + std::to_string(size));
                int16 last = 0;
                Bytes out = drive(cutAt(payload, at), size, &last);
                EXPECT_EQ((int16)RC_FINISHED, last);
                EXPECT_EQ(f.content, out);
            }
        }
    }
}

TEST(ApiGet, WrongStreamsAreRefused)
{
    struct Case {
        const char *what;
        Bytes payload;
        int16 rc;
    };
    const Case cases[] = {
        // An object another program stored: a stream of version 4.
        {"stream version 4", {0, 4, 2, 0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c'}, 150},
        {"cut inside a block header", {0, 2, 2, 0, 0, 0}, 150},
        {"cut inside a block", {0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 9, 'a', 'b'}, 150},
        {"not an LZW stream behind flag 2", {2, 'n', 'o', 't', ' ', 'l', 'z', 'w'}, 150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int16 last = 0;
        drive(cutAt(c.payload, c.payload.size()), 7, &last);
        EXPECT_EQ(c.rc, last);
    }
}

// A status other than 0 and 5 is the object's failure, never its end.
TEST(ApiGet, EndStatusDecides)
{
    const Fixture f = make("", {4});
    const Bytes payload = withFlag(0, f.stream);
    for (uint8 status : {0, 5, 131, 14}) {
        SCOPED_TRACE(status);
        std::vector<Bytes> verbs = {dataVerb(payload.data(), payload.size()),
                                    endVerb(status)};
        int16 last = 0;
        drive(verbs, 16, &last);
        EXPECT_EQ(status == 0 || status == 5 ? (int16)RC_FINISHED : (int16)status, last);
    }
}

}  // namespace
