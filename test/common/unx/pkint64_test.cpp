// Tests of the 64-bit and 160-bit value helpers.
#include <gtest/gtest.h>
#include <cstring>
#include "common/unx/pkint64.h"

TEST(Pkint64, JoinSplitAndWrap)
{
    EXPECT_EQ(pkSet64(1, 0), 4294967296ull);
    EXPECT_EQ(pkGet64Hi(pkSet64(1, 0)), 1u);
    EXPECT_EQ(pkGet64Lo(pkSet64(0xDEADBEEF, 0x01234567)), 0x01234567u);
    EXPECT_EQ(pkGet64Hi(pkSet64(0xDEADBEEF, 0x01234567)), 0xDEADBEEFu);
    EXPECT_EQ(pkMake64(0xFFFFFFFF), 0xFFFFFFFFull);
    EXPECT_EQ(Decr64(0, 1), UINT64_MAX);
    EXPECT_EQ(Incr64(UINT64_MAX, 2), 1u);
    EXPECT_EQ(Incr64(0xFFFFFFFFull, 1), 0x100000000ull);   // carries into the high half
    EXPECT_EQ(Sub64(0, 1), UINT64_MAX);
    EXPECT_EQ(Mul64(pkSet64(1, 0), pkSet64(1, 3)), pkSet64(3, 0));   // low 64 bits only
    EXPECT_EQ(zero64Const, 0u);
}

TEST(Pkint64, DivisionWithZeroOperands)
{
    uint64 r = 99;
    EXPECT_EQ(Div64(7, 2, &r), 3u);
    EXPECT_EQ(r, 1u);
    r = 99;
    EXPECT_EQ(Div64(0, 5, &r), 0u);
    EXPECT_EQ(r, 0u);
    r = 99;
    EXPECT_EQ(Div64(5, 0, &r), 0u);
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(Div64(UINT64_MAX, 10, &r), UINT64_MAX / 10);
    EXPECT_EQ(r, 5u);
    EXPECT_DOUBLE_EQ(Div64byU32(pkSet64(1, 0), 1024), 4194304.0);
    EXPECT_DOUBLE_EQ(Div64byU32(0, 7), 0.0);
    EXPECT_DOUBLE_EQ(Div64byU32(7, 0), 0.0);
}

TEST(Pkint64, PercentHoldsForHugeValues)
{
    struct { uint64 part, whole; uint32 pct; } cases[] = {
        {1, 3, 33}, {5, 0, 100}, {0, 0, 100}, {0, 7, 0}, {3, 3, 100},
        // part x 100 passes 2^64 in these: a 64-bit product would give nonsense.
        {UINT64_MAX, UINT64_MAX, 100},
        {1ull << 63, UINT64_MAX, 50},
        {1000000000000000000ull, 2000000000000000000ull, 50},
        {UINT64_MAX / 4, UINT64_MAX, 24},
        {UINT64_MAX, 1, (uint32)((unsigned __int128)UINT64_MAX * 100)},   // low 32 bits
    };
    for (auto &c : cases)
        EXPECT_EQ(Percent64(c.part, c.whole), c.pct) << c.part << "/" << c.whole;
}

TEST(Pkint64, TextConversions)
{
    char buf[I64_TEXT_SIZE];
    EXPECT_STREQ(I64toCh(0, buf, 10), "0");
    EXPECT_STREQ(I64toCh(UINT64_MAX, buf, 10), "18446744073709551615");
    EXPECT_STREQ(I64toCh(1234567890123ull, buf, 0x1000A), "1234567890123");   // only the low 16 bits count
    memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(I64toCh(5, buf, 16), nullptr);
    EXPECT_EQ(buf[0], 'x');   // nothing written

    EXPECT_EQ(ChtoI64("18446744073709551615", 10), UINT64_MAX);
    EXPECT_EQ(ChtoI64("  42xyz", 10), 42u);
    EXPECT_EQ(ChtoI64("-1", 10), UINT64_MAX);
    EXPECT_EQ(ChtoI64("ff", 16), 255u);
    EXPECT_EQ(ChtoI64("zz", 10), 0u);
    for (uint64 v : {(uint64)0, (uint64)9, (uint64)10, (uint64)4294967296ull, (uint64)999999999999999999ull, UINT64_MAX})
        EXPECT_EQ(ChtoI64(I64toCh(v, buf, 10), 10), v);
}

TEST(Pkint64, Values160)
{
    hvUint160_t v;
    EXPECT_EQ(Set160(&v, 1, 2, 3, 4, 5), &v);
    EXPECT_EQ(v.word[0], 1u);
    EXPECT_EQ(v.word[4], 5u);
    EXPECT_EQ(Make160(&v, 7), &v);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(v.word[i], 0u);
    EXPECT_EQ(v.word[4], 7u);
}
