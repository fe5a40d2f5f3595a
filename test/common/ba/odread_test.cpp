// Tests of the object data reader: what the writer sent, cut into verbs of every size, comes out whole through sinks that take all or stop when full, plain and compressed; damaged compressed streams are refused with the expander's code.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "common/ba/odread.h"
#include "common/ba/odwrite.h"
#include "common/com/sessverb.h"
#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "test/common/ba/odbytes.h"

namespace {

using Bytes = std::vector<uint8>;

enum : RetCode { FULL = 157 };
enum : uint8 { IND_PLAIN = 0, IND_LZW = 2 };

// The object's payloads as the writer sends them (verbs of room bytes), joined.
RetCode keepVerb(odWriter_t *w, uint32 total)
{
    Bytes *all = static_cast<Bytes *>(w->ctx);
    all->insert(all->end(), w->verb + w->headerLen, w->verb + total);
    return 0;
}

Bytes written(const Bytes &content, bool lzw)
{
    const uint32 room = 1000;
    Bytes buffer(VB_SHORT_HDR + room);
    Bytes all;
    odWriter_t *w = new_odWriter(nullptr, buffer.data(), VB_SHORT_HDR, room,
                                 lzw ? IND_LZW : IND_PLAIN, TR_TXN);
    w->sendVerb = keepVerb;
    w->ctx = &all;
    w->compressAlways = 1;
    if (lzw) {
        EXPECT_EQ(0u, odStartLzw(w, cmNewCompression(), 12));
        EXPECT_EQ(0u, odCompress(w, content.data(), (uint32)content.size()));
        EXPECT_EQ(0u, odCompress(w, nullptr, 0));
    } else {
        for (size_t at = 0; at < content.size();) {
            uint32 fits = 0;
            uint8 *area = odPlainArea(w, &fits);
            uint32 n = (uint32)std::min<size_t>(fits, content.size() - at);
            memcpy(area, content.data() + at, n);
            EXPECT_EQ(0u, odPlainSend(w, n));
            at += n;
        }
    }
    delete_odWriter(w);
    return all;
}

// The payloads cut into verbs of cut bytes each (0: empty verbs between verbs of one byte),
// each in a buffer of its own size, so that a read past a verb's end is seen.
std::vector<Bytes> verbs(const Bytes &all, size_t cut)
{
    std::vector<Bytes> out;
    if (cut == 0) {
        out.emplace_back();
        for (uint8 b : all) {
            out.push_back(Bytes{b});
            out.emplace_back();
        }
        return out;
    }
    for (size_t at = 0; at < all.size(); at += cut)
        out.emplace_back(all.begin() + at, all.begin() + std::min(all.size(), at + cut));
    return out;
}

// A sink with room for `room` bytes (0: any number); the test empties it whenever it stops.
struct Sink {
    uint32 room = 0;
    Bytes got;
    uint32 held = 0;
    int calls = 0;
};

RetCode take(odReader_t *r, const uint8 *bytes, uint32 len, uint32 *taken)
{
    Sink *s = static_cast<Sink *>(r->ctx);
    s->calls++;
    uint32 n = len;
    if (s->room != 0)
        n = std::min(len, s->room - s->held);
    s->got.insert(s->got.end(), bytes, bytes + n);
    s->held += n;
    *taken = n;
    return n < len ? (RetCode)FULL : (RetCode)0;
}

RetCode full(odReader_t *r)
{
    Sink *s = static_cast<Sink *>(r->ctx);
    return s->room != 0 && s->held == s->room ? (RetCode)FULL : (RetCode)0;
}

struct Rig {
    Sink sink;
    odReader_t *r;
    Rig(uint32 outSize, uint32 room) : r(new_odReader(outSize, TR_API))
    {
        sink.room = room;
        r->sink = take;
        r->noRoom = full;
        r->ctx = &sink;
    }
    ~Rig() { delete_odReader(r); }

    // Resumes a stopped reader until it goes on, emptying the sink each time.
    RetCode drain(RetCode rc)
    {
        while (rc == FULL) {
            EXPECT_TRUE(odReadWaiting(r));
            sink.held = 0;
            rc = odReadResume(r);
        }
        return rc;
    }
    RetCode read(const std::vector<Bytes> &vs)
    {
        for (const Bytes &v : vs) {
            RetCode rc = drain(odReadVerb(r, v.data(), (uint32)v.size()));
            if (rc != 0)
                return rc;
        }
        return drain(odReadEnd(r));
    }
};

TEST(OdReader, WhatTheWriterSentComesOutWholeCutAnywhere)
{
    struct Case {
        const char *what;
        Bytes content;
    } cases[] = {
        {"text", text(30000)},
        {"noise", noise(5000, 3)},
        {"one byte", Bytes{'x'}},
    };
    // Verb sizes from one byte (the indicator alone in the first verb) across the writer's
    // verbs, and empty verbs between bytes.
    const size_t cuts[] = {0, 1, 2, 3, 7, 999, 1000, 1001, 4096, 100000};
    // The sink's room (0: it takes everything) and the expander's buffer.
    const uint32 rooms[] = {0, 1, 13, 4096};
    const uint32 outSizes[] = {16, 1000, 32768};
    for (const Case &c : cases)
        for (bool lzw : {false, true}) {
            const Bytes all = written(c.content, lzw);
            ASSERT_EQ(lzw ? IND_LZW : IND_PLAIN, all.at(0));
            for (size_t cut : cuts)
                for (uint32 room : rooms)
                    for (uint32 outSize : outSizes) {
                        // One byte at a time through a one-byte sink is slow and adds nothing.
                        if (c.content.size() > 5000 && cut < 3 && room == 1)
                            continue;
                        SCOPED_TRACE(std::string(c.what) + (lzw ? " lzw" : " plain") +
                                     " cut " + std::to_string(cut) + " room " +
                                     std::to_string(room) + " out " + std::to_string(outSize));
                        Rig rig(outSize, room);
                        ASSERT_EQ(0u, rig.read(verbs(all, cut)));
                        EXPECT_EQ(c.content, rig.sink.got);
                        EXPECT_EQ(lzw, rig.r->compressed != 0);
                        EXPECT_TRUE(rig.r->ended);
                        EXPECT_FALSE(odReadWaiting(rig.r));
                    }
        }
}

// An object is read again after a reset with the same expander, whichever form came before.
TEST(OdReader, OneReaderServesObjectAfterObject)
{
    const Bytes a = text(20000), b = noise(3000, 11);
    Rig rig(1000, 0);
    struct Step {
        const Bytes *content;
        bool lzw;
    } steps[] = {{&a, true}, {&b, false}, {&b, true}, {&a, true}, {&a, false}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.lzw);
        odReadReset(rig.r);
        rig.sink.got.clear();
        ASSERT_EQ(0u, rig.read(verbs(written(*s.content, s.lzw), 500)));
        EXPECT_EQ(*s.content, rig.sink.got);
    }
}

TEST(OdReader, NothingBegunUntilTheIndicatorCame)
{
    Rig rig(1000, 0);
    EXPECT_EQ(0u, odReadVerb(rig.r, nullptr, 0));
    EXPECT_FALSE(rig.r->begun);
    const Bytes plain = {IND_PLAIN, 'a', 'b'};
    EXPECT_EQ(0u, odReadVerb(rig.r, plain.data(), (uint32)plain.size()));
    EXPECT_TRUE(rig.r->begun);
    // A later verb's first byte is data.
    EXPECT_EQ(0u, odReadVerb(rig.r, plain.data(), 1));
    EXPECT_EQ(0u, odReadEnd(rig.r));
    EXPECT_EQ((Bytes{'a', 'b', IND_PLAIN}), rig.sink.got);
    // Bytes of a range come without an indicator.
    odReadReset(rig.r);
    rig.sink.got.clear();
    EXPECT_EQ(0u, odReadPlain(rig.r, plain.data(), (uint32)plain.size()));
    EXPECT_EQ(0u, odReadEnd(rig.r));
    EXPECT_EQ(plain, rig.sink.got);
}

TEST(OdReader, DamagedCompressedStreamsAreRefused)
{
    const Bytes content = text(20000);
    const Bytes good = written(content, true);
    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + n); };
    auto header = [](uint8 flags) { return Bytes{IND_LZW, 0xF1, 0xD9, flags, 'a', 0, 0}; };
    struct Case {
        const char *what;
        Bytes payload;
        int plainOnBadMagic;
        RetCode verbRc;                // of the data verb
        RetCode endRc;                 // of the object's end, when the verb went
    } cases[] = {
        {"not an LZW stream", {IND_LZW, 'n', 'o', 't', ' ', 'l', 'z', 'w'}, 0,
         RC_CM_BAD_MAGIC, 0},
        {"header cut off", {IND_LZW, 0xF1, 0xD9}, 0, 0, RC_CM_BAD_MAGIC},
        {"width below 9", header(0x88), 0, RC_CM_BAD_MAGIC, 0},
        {"wider than the expander", header(0x91), 0, RC_CM_BITS_TOO_BIG, 0},
        {"cut after its header", cut(4), 0, 0, RC_CM_BAD_STATE},
        {"cut in the middle", cut(good.size() / 2), 0, 0, RC_CM_BAD_STATE},
        {"not an LZW stream, read as plain", {IND_LZW, 'p', 'l', 'a', 'i', 'n'}, 1, 0, 0},
    };
    for (const Case &c : cases)
        for (uint32 room : {0u, 5u}) {
            SCOPED_TRACE(std::string(c.what) + " room " + std::to_string(room));
            Rig rig(64, room);
            rig.r->plainOnBadMagic = c.plainOnBadMagic;
            RetCode rc = rig.drain(odReadVerb(rig.r, c.payload.data(), (uint32)c.payload.size()));
            EXPECT_EQ(c.verbRc, rc);
            if (rc == 0) {
                rc = rig.drain(odReadEnd(rig.r));
                EXPECT_EQ(c.endRc, rc);
            }
            if (rc != 0) {
                EXPECT_TRUE(rig.r->expandFailed);
                EXPECT_FALSE(rig.r->ended);
                // What came out before the damage is the start of the object, never more.
                ASSERT_LE(rig.sink.got.size(), content.size());
                EXPECT_TRUE(std::equal(rig.sink.got.begin(), rig.sink.got.end(),
                                       content.begin()));
            } else if (c.plainOnBadMagic) {
                EXPECT_FALSE(rig.r->compressed);
                EXPECT_EQ(Bytes(c.payload.begin() + 1, c.payload.end()), rig.sink.got);
            }
        }
}

// A sink's failure stops the reader with its code, in both forms, and the reader says where.
TEST(OdReader, TheSinksFailureStopsTheRead)
{
    struct Failing {
        static RetCode sink(odReader_t *r, const uint8 *, uint32, uint32 *taken)
        {
            *taken = 0;
            return ++*static_cast<int *>(r->ctx) == 2 ? (RetCode)RC_NO_SPACE : (RetCode)0;
        }
    };
    for (bool lzw : {false, true}) {
        SCOPED_TRACE(lzw);
        odReader_t *r = new_odReader(64, TR_GENERAL);
        int calls = 0;
        r->sink = Failing::sink;
        r->ctx = &calls;
        RetCode rc = 0;
        for (const Bytes &v : verbs(written(text(5000), lzw), 100)) {
            rc = odReadVerb(r, v.data(), (uint32)v.size());
            if (rc != 0)
                break;
        }
        EXPECT_EQ((RetCode)RC_NO_SPACE, rc);
        EXPECT_FALSE(r->expandFailed);
        EXPECT_EQ(lzw ? OD_WAIT_OUTPUT : OD_WAIT_VERB, r->waiting);
        delete_odReader(r);
    }
}

} // namespace
