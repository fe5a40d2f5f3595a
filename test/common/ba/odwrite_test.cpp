// Tests of the object data writer: pieces of every size across verb boundaries, plain and compressed, both verb forms, the grew rule on grown and shrunk input, the check before each verb, a failing compressor.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "common/ba/odwrite.h"
#include "common/com/sessverb.h"
#include "common/cu/cuverbs.h"
#include "common/unx/psfield.h"
#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "test/common/ba/odbytes.h"
#include "test/common/ba/cmfault.h"

namespace {

using Bytes = std::vector<uint8>;

// GREW is handed to the writer as its grewRc and STOP is returned by countBefore, so a test that
// gets one of them back knows which rule ended the write.
enum : RetCode { GREW = 155, STOP = 157 };
enum : uint8 { IND_PLAIN = 0, IND_LZW = 2 };

// Records every verb the writer sends; beforeSend fails from its stopAt-th call on.
struct Sink {
    std::vector<Bytes> verbs;
    int beforeCalls = 0;
    // beforeCalls starts at 0 and only goes up, so -1 matches no call and the check lets each verb
    // pass.
    int stopAt = -1;
};

// Copies the verb, header included, because the writer builds its verbs in the one buffer that Rig
// gave it.
RetCode record(odWriter_t *w, uint32 total)
{
    static_cast<Sink *>(w->ctx)->verbs.emplace_back(w->verb, w->verb + total);
    return 0;
}

RetCode countBefore(odWriter_t *w)
{
    Sink *s = static_cast<Sink *>(w->ctx);
    // The count goes up on the failing call too. With stopAt 2, calls 0 and 1 pass, the third
    // returns STOP and beforeCalls ends at 3.
    return s->beforeCalls++ == s->stopAt ? (RetCode)STOP : (RetCode)0;
}

struct Rig {
    Sink sink;
    Bytes buffer;
    odWriter_t *w = nullptr;
    // The buffer holds exactly one header and one room, filled with 0xEE so that a header byte the
    // writer leaves unset does not pass for zero. The writer keeps pointers into buffer and sink,
    // so both must outlive it: the destructor's body deletes it before the members go.
    Rig(uint32 headerLen, uint32 room, uint8 indicator)
        : buffer(headerLen + room, 0xEE)
    {
        w = new_odWriter(nullptr, buffer.data(), headerLen, room, indicator, TR_TXN);
        w->sendVerb = record;
        w->beforeSend = countBefore;
        w->ctx = &sink;
        w->grewRc = GREW;
    }
    ~Rig() { delete_odWriter(w); }

    // The payloads in order, each verb's header checked against its length and form.
    Bytes payload() const
    {
        Bytes all;
        const uint32 hl = w->headerLen;
        for (const Bytes &v : sink.verbs) {
            // A verb with a header and no data counts as an error, so an object without data must
            // send no verb at all.
            EXPECT_GT(v.size(), hl);
            EXPECT_LE(v.size() - hl, w->room);
            EXPECT_EQ(VB_MAGIC, v.at(3));
            // The extended form has zero where the short form has its length, and carries type and
            // length as four-byte fields behind the marker. In both forms the length includes the
            // header.
            if (hl == VB_EXT_HDR) {
                EXPECT_EQ(0u, GetTwo(v.data()));
                EXPECT_EQ(VB_EXT_MARKER, v.at(2));
                EXPECT_EQ((uint32)VB_ExtendedData, GetFour(v.data() + 4));
                EXPECT_EQ(v.size(), GetFour(v.data() + 8));
            } else {
                EXPECT_EQ(v.size(), GetTwo(v.data()));
                EXPECT_EQ(VB_Data, v.at(2));
            }
            all.insert(all.end(), v.begin() + hl, v.end());
        }
        return all;
    }

    // The bytes as they come, each piece copied into as many verbs as it needs.
    RetCode plain(const Bytes &in, size_t piece)
    {
        // No closing call follows the last piece, so bytes the writer held back would be missing
        // from payload().
        for (size_t at = 0; at < in.size(); at += piece) {
            size_t left = std::min(piece, in.size() - at);
            size_t from = at;
            while (left > 0) {
                uint32 fits = 0;
                // Asked anew for each verb, since the space differs: with room 16 the first verb
                // has at most 15 bytes left beside the indicator. The loop moves on only if at
                // least one byte fits.
                uint8 *area = odPlainArea(w, &fits);
                uint32 n = (uint32)std::min<size_t>(fits, left);
                memcpy(area, in.data() + from, n);
                RetCode rc = odPlainSend(w, n);
                if (rc != 0)
                    return rc;
                from += n;
                left -= n;
            }
        }
        return 0;
    }

    RetCode compressed(const Bytes &in, size_t piece)
    {
        // A null compressor needs no check here; odStartLzw answers it with RC_NO_MEMORY, which
        // skips the loop and is returned.
        RetCode rc = odStartLzw(w, cmNewCompression(), 12);
        for (size_t at = 0; rc == 0 && at < in.size(); at += piece)
            rc = odCompress(w, in.data() + at, (uint32)std::min(piece, in.size() - at));
        // The call with null and 0 ends the stream. It is left out after a failure, so that the
        // first error code is the one returned.
        return rc != 0 ? rc : odCompress(w, nullptr, 0);
    }
};

Bytes expand(const Bytes &stream)
{
    Expansion *ex = cmNewExpansion();
    // The expander is set up for codes of up to 16 bits, wider than the 12 the writer is started
    // with.
    EXPECT_EQ(0u, ex->cmInitExpand(ex, 16));
    Bytes out;
    Bytes chunk(4096);
    const uint8 *in = stream.data();
    uint32 inLen = (uint32)stream.size();
    // The output buffer fills across inputs; it is taken when full and at the end.
    uint32 produced = 0;
    for (;;) {
        int status = 0;
        // After a full output the same in and inLen are passed again; the expander keeps its own
        // place in them.
        RetCode rc = ex->cmExpandData(ex, in, inLen, chunk.data(), (uint32)chunk.size(),
                                      &produced, &status);
        // RC_FINISHED is not zero, so it is handled before the check for errors, and the last,
        // partly filled chunk is taken with it.
        if (rc == RC_FINISHED || (rc == 0 && status == CM_STATUS_OUTPUT)) {
            out.insert(out.end(), chunk.begin(), chunk.begin() + produced);
            produced = 0;
        }
        if (rc == RC_FINISHED)
            break;
        EXPECT_EQ(0u, rc);
        if (rc != 0)
            break;
        if (status == CM_STATUS_NEED_INPUT) {
            // The first request for more input is answered with null, meaning the end. A second
            // one shows a stream without an end code, and the break keeps the loop from running
            // forever.
            if (in == nullptr) {
                ADD_FAILURE() << "the stream has no end";
                break;
            }
            in = nullptr;
            inLen = 0;
        }
    }
    cmDeleteExpansion(ex);
    return out;
}

// Sizes just below, at and above 16 and 32 put piece ends on both sides of a verb's end when room
// is 16; 100000 passes any input here in one call.
const size_t kPieces[] = {1, 2, 3, 7, 15, 16, 17, 31, 32, 33, 100, 1000, 100000};
const uint32 kHeaders[] = {VB_SHORT_HDR, VB_EXT_HDR};

TEST(OdWriter, PlainPiecesOfEverySizeComeOutWholeBehindTheIndicator)
{
    const Bytes in = noise(777, 1);
    for (uint32 hl : kHeaders)
        for (uint32 room : {16u, 64u, 32764u})
            for (size_t piece : kPieces) {
                SCOPED_TRACE("header " + std::to_string(hl) + " room " + std::to_string(room) +
                             " piece " + std::to_string(piece));
                Rig rig(hl, room, IND_PLAIN);
                ASSERT_EQ(0u, rig.plain(in, piece));
                Bytes want{IND_PLAIN};
                want.insert(want.end(), in.begin(), in.end());
                EXPECT_EQ(want, rig.payload());
                // bytesOut includes the indicator and bytesIn does not: 778 against 777.
                EXPECT_EQ(want.size(), rig.w->bytesOut);
                EXPECT_EQ(in.size(), rig.w->bytesIn);
                // Each verb checked before it went; none longer than the room, none held back
                // past its piece.
                const size_t pieces = (in.size() + piece - 1) / piece;
                EXPECT_EQ((size_t)rig.sink.beforeCalls, rig.sink.verbs.size());
                // (777 + room) / room is 778 bytes rounded up to whole verbs: 49 for room 16. Each
                // piece may end in one part-filled verb, so pieces of 100 allow up to 8 more, 57.
                EXPECT_GE(rig.sink.verbs.size(), (in.size() + room) / room);
                EXPECT_LE(rig.sink.verbs.size(), pieces + (in.size() + room) / room);
            }
}

TEST(OdWriter, CompressedPiecesOfEverySizeExpandToTheInput)
{
    struct Case {
        const char *what;
        Bytes in;
        int always;
    } cases[] = {
        {"text", text(20000), 0},
        {"empty", Bytes(), 1},
        {"one byte", Bytes{'x'}, 1},  // a stream longer than its byte: only when asked for
        {"noise, always", noise(5000, 3), 1},
    };
    for (const Case &c : cases)
        for (uint32 hl : kHeaders)
            for (uint32 room : {16u, 64u, 1000u})
                for (size_t piece : kPieces) {
                    SCOPED_TRACE(std::string(c.what) + " header " + std::to_string(hl) +
                                 " room " + std::to_string(room) + " piece " +
                                 std::to_string(piece));
                    Rig rig(hl, room, IND_LZW);
                    rig.w->compressAlways = c.always;
                    ASSERT_EQ(0u, rig.compressed(c.in, piece));
                    EXPECT_TRUE(rig.w->finished);
                    Bytes got = rig.payload();
                    if (c.in.empty()) {
                        // No input, no stream: the object goes without data.
                        EXPECT_TRUE(got.empty());
                        continue;
                    }
                    ASSERT_FALSE(got.empty());
                    EXPECT_EQ(IND_LZW, got[0]);
                    EXPECT_EQ(got.size(), rig.w->bytesOut);
                    // The indicator is the writer's own byte and not part of the LZW stream, so it
                    // is dropped before expanding.
                    EXPECT_EQ(c.in, expand(Bytes(got.begin() + 1, got.end())));
                    // Finished is final: more input sends nothing more.
                    const size_t verbs = rig.sink.verbs.size();
                    EXPECT_EQ(0u, odCompress(rig.w, nullptr, 0));
                    EXPECT_EQ(verbs, rig.sink.verbs.size());
                }
}

TEST(OdWriter, GrewRuleOnGrownAndShrunkInput)
{
    struct Case {
        const char *what;
        Bytes in;
        size_t piece;
        uint32 room;
        RetCode rc;
        bool sentAny;  // the caller may send the object again plain only when nothing went
    } cases[] = {
        {"shrunk", text(50000), 1000, 64, 0, true},
        {"grown before the first verb", noise(5000, 5), 100, 1000, GREW, false},
        {"grown after verbs went", noise(5000, 5), 5000, 64, GREW, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(VB_SHORT_HDR, c.room, IND_LZW);
        EXPECT_EQ(c.rc, rig.compressed(c.in, c.piece));
        EXPECT_EQ(c.sentAny, rig.w->sentAny != 0);
        EXPECT_EQ(rig.payload().size(), rig.w->bytesOut);
        // What went never stands for more than was taken, the indicator included.
        EXPECT_LE(rig.w->bytesOut, rig.w->bytesIn);
        if (c.rc == 0) {
            EXPECT_LT(rig.w->bytesOut * 2, c.in.size());
        }
    }
}

TEST(OdWriter, TheCheckBeforeEachVerbEndsTheWrite)
{
    for (bool lzw : {false, true}) {
        SCOPED_TRACE(lzw ? "compressed" : "plain");
        Rig rig(VB_SHORT_HDR, 16, lzw ? IND_LZW : IND_PLAIN);
        // Noise grows under LZW, so without this the compressed run could end with GREW before the
        // third check is reached.
        rig.w->compressAlways = 1;
        rig.sink.stopAt = 2;
        const Bytes in = noise(1000, 9);
        EXPECT_EQ(STOP, lzw ? rig.compressed(in, 1000) : rig.plain(in, 1000));
        // The refused verb is neither recorded nor counted in bytesOut, and the check is not
        // called again after it fails.
        EXPECT_EQ(2u, rig.sink.verbs.size());
        EXPECT_EQ(3, rig.sink.beforeCalls);
        EXPECT_EQ(rig.payload().size(), rig.w->bytesOut);
    }
}

TEST(OdWriter, AFailingCompressorIsTold)
{
    for (int calls : {0, 3}) {
        SCOPED_TRACE(calls);
        Rig rig(VB_SHORT_HDR, 16, IND_LZW);
        failAfterCalls = calls;
        ASSERT_EQ(0u, odStartLzw(rig.w, failingCompression(), 12));
        // The temporary text lives only until this call returns, so the writer must be done with
        // the input by then. The failure may show here or only in the closing call.
        RetCode rc = odCompress(rig.w, text(5000).data(), 5000);
        if (rc == 0)
            rc = odCompress(rig.w, nullptr, 0);
        EXPECT_EQ((RetCode)RC_CM_BAD_STATE, rc);
        EXPECT_TRUE(rig.w->cmFailed);
        // A stream broken off by the compressor must not look complete, so finished stays unset
        // while cmFailed names the cause.
        EXPECT_FALSE(rig.w->finished);
    }
    Rig rig(VB_SHORT_HDR, 16, IND_LZW);
    EXPECT_EQ((RetCode)RC_NO_MEMORY, odStartLzw(rig.w, nullptr, 12));
}

} // namespace
