// The bounded verb reader and writer: round trips against a model, every bound, and the header forms.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "common/cu/cuverbio.h"
#include "common/ut/hvrc.h"

namespace {

// Builds verbs in caller-owned buffers with one set of functions, reads them back with another,
// and compares results byte by byte. A verb is a header, a fixed part ending at a data start the
// caller names, and a data area addressed by (offset, length) pairs held in the fixed part.
// Writing runs cuWriterInit, puts and appends, then cuWriterFinish, which also reports an earlier
// refused step. Reading runs cuReaderInit, cuReaderFixed when items are wanted, then the getters.
// The failure code stays in the writer or reader, so a new init precedes each independent check.
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s.push_back((char)b);
    return s;
}

TEST(VerbWriter, BuildsFixedFieldsItemsAndHeaderWithReservedBytesZero)
{
    uint8 buf[64];
    // The 0xEE fill exposes bytes nobody wrote: the reserved bytes must come out as 0 although no
    // call sets them, and buf[29], the first byte after the verb, must still hold 0xEE.
    memset(buf, 0xEE, sizeof(buf));
    cuVerbWriter w;
    cuWriterInit(&w, buf, sizeof(buf), 24);
    cuPutU8(&w, 4, 0x11);
    cuPutU32(&w, 5, 0x01020304);
    ASSERT_NE(nullptr, cuAppendString(&w, 9, "ab"));
    // A null string is a valid, empty item, so the append still returns a non-null pointer. Its
    // pair is (2, 0) because "ab" already takes data bytes 0 and 1.
    ASSERT_NE(nullptr, cuAppendString(&w, 13, nullptr));
    ASSERT_NE(nullptr, cuAppendItem(&w, 17, "xyz", 3));
    uint32 len;
    ASSERT_EQ(0u, cuWriterFinish(&w, 141, &len));
    // 24 fixed bytes + 2 + 0 + 3 = 29, stored high byte first as 0x00 0x1D.
    EXPECT_EQ(29u, len);
    // Bytes 21-23 are reserved; an absent item is (running offset, 0).
    EXPECT_EQ(bytes({0x00, 0x1D, 141, 0xA5, 0x11, 1, 2, 3, 4, 0, 0, 0, 2, 0, 2, 0, 0, 0, 2, 0, 3, 0, 0, 0,
                     'a', 'b', 'x', 'y', 'z'}),
              std::string((char *)buf, len));
    EXPECT_EQ(0xEE, buf[29]);

    // The same verb read back.
    cuVerbReader r;
    // The reader is told the buffer size, 64; the verb's own length, 29, comes from the header and
    // only has to fit in it.
    ASSERT_EQ(0u, cuReaderInit(&r, buf, sizeof(buf)));
    // Pair offsets count from this data start: the pair at 17 is (2, 3), so its text lies at bytes
    // 26 to 28. Another value here would shift every item.
    ASSERT_EQ(0u, cuReaderFixed(&r, 24));
    EXPECT_EQ(141u, r.code);
    EXPECT_EQ(0x11, cuGetU8(&r, 4));
    EXPECT_EQ(0x01020304u, cuGetU32(&r, 5));
    char text[8];
    uint32 n;
    ASSERT_EQ(0u, cuCopyItem(&r, 9, text, sizeof(text), &n));
    EXPECT_STREQ("ab", text);
    ASSERT_EQ(0u, cuCopyItem(&r, 13, text, sizeof(text), &n));
    EXPECT_EQ(0u, n);
    ASSERT_EQ(0u, cuCopyItem(&r, 17, text, sizeof(text), &n));
    EXPECT_STREQ("xyz", text);
    EXPECT_EQ(0u, r.rc);
}

// Items of random sizes against a list of strings: what fits reads back the same, what does not
// fit is refused without a byte written past the buffer (the buffer is exactly its capacity).
TEST(VerbWriter, RandomItemsRoundTripOrAreRefusedInsideTheBuffer)
{
    // A fixed seed repeats the same sequence on each run, so a round number in a failure message
    // can be reproduced.
    std::mt19937 rng(20240601);
    for (int round = 0; round < 300; round++) {
        // Capacity is at least 16, and the largest fixed part is 4 + 4 * 3 = 16, so the fixed part
        // fits and a refusal can only come from the items.
        uint32 capacity = 16 + rng() % 3000;
        std::vector<uint8> buf(capacity);
        int items = 1 + (int)(rng() % 3);
        uint32 dataStart = 4 + 4 * (uint32)items;
        std::vector<std::string> model;
        cuVerbWriter w;
        cuWriterInit(&w, buf.data(), capacity, dataStart);
        uint32 total = dataStart;
        for (int i = 0; i < items; i++) {
            std::string item(rng() % 1200, '\0');
            for (char &c : item)
                c = (char)(rng() & 0xFF);
            model.push_back(item);
            // The total also counts items that were refused, so it exceeds the capacity exactly
            // when some item did not fit. A total equal to the capacity must still succeed.
            total += (uint32)item.size();
            // The result is not looked at here: a refused item has to surface later as the return
            // code of cuWriterFinish.
            cuAppendItem(&w, 4 + 4 * (uint32)i, item.data(), (uint32)item.size());
        }
        uint32 len;
        RetCode rc = cuWriterFinish(&w, 99, &len);
        if (total > capacity) {
            EXPECT_EQ(RC_INVALID_PARM, rc) << "round " << round;
            continue;
        }
        ASSERT_EQ(0u, rc) << "round " << round;
        ASSERT_EQ(total, len);
        cuVerbReader r;
        ASSERT_EQ(0u, cuReaderInit(&r, buf.data(), capacity));
        ASSERT_EQ(0u, cuReaderFixed(&r, dataStart));
        for (int i = 0; i < items; i++) {
            const uint8 *data;
            uint32 n;
            ASSERT_EQ(0u, cuGetItem(&r, 4 + 4 * (uint32)i, &data, &n));
            EXPECT_EQ(model[(size_t)i], std::string((const char *)data, n));
        }
    }
}

TEST(VerbWriter, RefusesWhatTheHeaderOrThePairsCannotCarry)
{
    // The buffer must be larger than the 8 + 65,536 bytes used below, so that the u16 limits cause
    // the refusals and not the capacity.
    static uint8 big[70000];
    cuVerbWriter w;

    // A short header carries neither code 8 nor 256 nor a total above 65,535.
    const uint32 badCodes[] = {8, 256};
    // A short header has one byte for the code, which 256 does not fit, and the value 8 in that
    // byte marks the extended header.
    for (uint32 code : badCodes) {
        cuWriterInit(&w, big, sizeof(big), 4);
        EXPECT_EQ(RC_INVALID_PARM, cuWriterFinish(&w, code, nullptr)) << code;
    }
    cuWriterInit(&w, big, sizeof(big), 4);
    // A null source still advances the data area: 4 + 65,531 = 65,535, the largest u16 length. One
    // byte more, in the next case, is refused.
    cuAppend(&w, nullptr, 65531);
    EXPECT_EQ(0u, cuWriterFinish(&w, 7, nullptr));
    cuWriterInit(&w, big, sizeof(big), 4);
    cuAppend(&w, nullptr, 65532);
    EXPECT_EQ(RC_INVALID_PARM, cuWriterFinish(&w, 7, nullptr));

    // The extended header takes any code and length.
    uint32 len;
    // The data start is 12 because the extended header is that long: a zero u16, the marker 8, the
    // magic byte, then code and length as four bytes each. Here the length is 12 + 3 = 15.
    cuWriterInit(&w, big, sizeof(big), 12, bTrue);
    cuAppend(&w, "pay", 3);
    ASSERT_EQ(0u, cuWriterFinish(&w, 256, &len));
    EXPECT_EQ(bytes({0, 0, 8, 0xA5, 0, 0, 1, 0, 0, 0, 0, 15, 'p', 'a', 'y'}), std::string((char *)big, len));

    // An item whose offset no longer fits a u16.
    cuWriterInit(&w, big, sizeof(big), 8);
    cuAppend(&w, nullptr, 65536);
    // The first append filled offsets 0 to 65,535, so this item would start at 65,536. The
    // writer's rc is already set here, before any finish.
    EXPECT_EQ(nullptr, cuAppendItem(&w, 4, "x", 1));
    EXPECT_EQ(RC_INVALID_PARM, w.rc);

    // Fixed fields stay between the header and the data area.
    cuWriterInit(&w, big, sizeof(big), 8);
    // Four bytes from 5 reach byte 8, which already belongs to the data area.
    cuPutU32(&w, 5, 1);
    EXPECT_EQ(RC_INVALID_PARM, w.rc);
    cuWriterInit(&w, big, sizeof(big), 8);
    cuPutU8(&w, 2, 1);
    EXPECT_EQ(RC_INVALID_PARM, w.rc);

    // A fixed part larger than the buffer.
    uint8 small[6];
    cuWriterInit(&w, small, sizeof(small), 8);
    EXPECT_EQ(RC_INVALID_PARM, cuWriterFinish(&w, 18, nullptr));
}

// One header image and the result wanted from cuReaderInit. The capacity is what the reader is
// told, separate from the length written inside the verb.
struct HeaderCase {
    const char *name;
    std::string verb;
    uint32 capacity;
    RetCode rc;
};

TEST(VerbReader, HeadersAreCheckedAgainstTheBuffer)
{
    const HeaderCase cases[] = {
        {"short", bytes({0, 6, 19, 0xA5, 1, 0}), 6, 0},
        {"extended", bytes({0, 0, 8, 0xA5, 0, 0, 1, 0, 0, 0, 0, 12}), 12, 0},
        {"bad magic", bytes({0, 6, 19, 0x5A, 1, 0}), 6, RC_PROTOCOL_ERROR},
        {"length below the header", bytes({0, 3, 19, 0xA5}), 6, RC_PROTOCOL_ERROR},
        {"length above the capacity", bytes({0, 7, 19, 0xA5, 1, 0}), 6, RC_PROTOCOL_ERROR},
        {"extended below its header", bytes({0, 0, 8, 0xA5, 0, 0, 1, 0, 0, 0, 0, 4}), 12, RC_PROTOCOL_ERROR},
        {"extended header in a short buffer", bytes({0, 0, 8, 0xA5, 0, 0, 1, 0}), 8, RC_PROTOCOL_ERROR},
    };
    for (const HeaderCase &c : cases) {
        cuVerbReader r;
        EXPECT_EQ(c.rc, cuReaderInit(&r, (const uint8 *)c.verb.data(), c.capacity)) << c.name;
    }
}

// A verb of 16 bytes with a data area from 12: every pair and field is held to those 16 bytes.
TEST(VerbReader, ItemsAndFieldsNeverReachPastTheVerb)
{
    // Pairs at 4 and 8; data "ABCD" at 12.
    std::string v = bytes({0, 16, 99, 0xA5, 0, 0, 0, 4, 0, 0, 0, 0, 'A', 'B', 'C', 'D'});
    // The data area is 4 bytes long, so a pair is good while off + len <= 4: (4, 0) passes, (1, 4)
    // ends at 5, and (5, 0) is refused even though it is empty.
    struct PairCase {
        const char *name;
        int off, len;
        RetCode rc;
    } cases[] = {
        {"whole data", 0, 4, 0},
        {"empty at the end", 4, 0, 0},
        {"one past", 1, 4, RC_PROTOCOL_ERROR},
        {"empty past the end", 5, 0, RC_PROTOCOL_ERROR},
        {"huge length", 0, 0xFFFF, RC_PROTOCOL_ERROR},
        {"huge offset", 0xFFFF, 1, RC_PROTOCOL_ERROR},
    };
    for (const PairCase &c : cases) {
        std::string w = v;
        w[8] = (char)(c.off >> 8);
        w[9] = (char)(c.off & 0xFF);
        w[10] = (char)(c.len >> 8);
        w[11] = (char)(c.len & 0xFF);
        cuVerbReader r;
        // The reader is told 64 bytes, so only the length of 16 in the header can stop the bad
        // pairs; checking against the capacity would let (1, 4) through.
        ASSERT_EQ(0u, cuReaderInit(&r, (const uint8 *)w.data(), 64));
        ASSERT_EQ(0u, cuReaderFixed(&r, 12));
        const uint8 *data;
        uint32 n;
        EXPECT_EQ(c.rc, cuGetItem(&r, 8, &data, &n)) << c.name;
        if (c.rc != 0) {
            EXPECT_EQ(nullptr, data) << c.name;
        }
    }

    cuVerbReader r;
    ASSERT_EQ(0u, cuReaderInit(&r, (const uint8 *)v.data(), 64));
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuReaderFixed(&r, 17));
    // A new init clears the failure left by the refused data start of 17.
    ASSERT_EQ(0u, cuReaderInit(&r, (const uint8 *)v.data(), 64));
    EXPECT_EQ(0x44u, cuGetU8(&r, 15));
    EXPECT_EQ(0u, r.rc);
    // A field that leaves the verb reads 0, and the failure sticks.
    EXPECT_EQ(0u, cuGetU32(&r, 13));
    EXPECT_EQ(RC_PROTOCOL_ERROR, r.rc);
    EXPECT_EQ(0u, cuGetU8(&r, 4));
    nfDate d;
    cuGetDate(&r, 4, &d);
    EXPECT_EQ(0, d.year[0] | d.mon | d.sec);
}

TEST(VerbReader, TextCopiesFitTheirDestinationOrSaySo)
{
    std::string v = bytes({0, 18, 99, 0xA5, 0, 0, 0, 10, 'l', 'o', 'n', 'g', 'e', 'r', 'n', 'a', 'm', 'e'});
    cuVerbReader r;
    ASSERT_EQ(0u, cuReaderInit(&r, (const uint8 *)v.data(), v.size()));
    ASSERT_EQ(0u, cuReaderFixed(&r, 8));
    char small[5];
    uint32 n;
    // The cutting copy keeps 4 characters and a NUL in 5 bytes, and n reports those 4, not the
    // item's 10.
    EXPECT_EQ(0u, cuCopyItemCut(&r, 4, small, sizeof(small), &n));
    EXPECT_STREQ("long", small);
    EXPECT_EQ(4u, n);
    // The strict copy needs 10 + 1 bytes. It refuses rather than cuts, and leaves an empty string
    // so that the earlier "long" cannot be taken for its result.
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuCopyItem(&r, 4, small, sizeof(small), &n));
    EXPECT_STREQ("", small);

    ASSERT_EQ(0u, cuReaderInit(&r, (const uint8 *)v.data(), v.size()));
    ASSERT_EQ(0u, cuReaderFixed(&r, 8));
    char exact[11];
    EXPECT_EQ(0u, cuCopyItem(&r, 4, exact, sizeof(exact), &n));
    EXPECT_STREQ("longername", exact);
}

TEST(VerbReader, SixtyFourBitNumbersAreTwoHalvesHighFirst)
{
    std::string v = bytes({0, 12, 196, 0xA5, 0, 0, 0, 1, 0, 0, 0, 5});
    cuVerbReader r;
    ASSERT_EQ(0u, cuReaderInit(&r, (const uint8 *)v.data(), v.size()));
    EXPECT_EQ((1ull << 32) + 5, cuGetU64(&r, 4));
    // The buffer is exactly the fixed part: with no items the verb ends at its data start, 12.
    uint8 buf[12];
    cuVerbWriter w;
    cuWriterInit(&w, buf, sizeof(buf), 12);
    cuPutU64(&w, 4, (1ull << 32) + 5);
    ASSERT_EQ(0u, cuWriterFinish(&w, 196, nullptr));
    EXPECT_EQ(v, std::string((char *)buf, sizeof(buf)));
}

} // namespace
