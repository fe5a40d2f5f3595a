// Tests of the hashed server name, the checksums, the number texts and the wildcard test.
#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>
#include "common/nls/nlsinfo.h"
#include "common/ut/clntmisc.h"

// Pins text and number helpers to fixed expected values, then checks a seeded generator and a
// signal installer. The number tests share the global nls separators, which their fixture saves,
// sets to comma and point, and puts back. Their buffer sizes sit on both sides of the exact fit,
// where a null return means the text and its NUL do not fit. The signal test also saves and
// restores process-wide state.
TEST(Clntmisc, HashedNameIsTheStoredFormat)
{
    char out[HASHED_NAME_SIZE];
    utGenerateHashedName("abc", out);
    EXPECT_STREQ(out, "56440331");
    // CRC 3413304465: its eight lowest digits, least significant first.
    utGenerateHashedName("", out);
    EXPECT_EQ(strlen(out), 8u);
    // Only the first 64 bytes of a name count.
    std::string a(64, 'S'), b = a + "EXTRA";
    char ha[HASHED_NAME_SIZE], hb[HASHED_NAME_SIZE];
    utGenerateHashedName(a.c_str(), ha);
    utGenerateHashedName(b.c_str(), hb);
    EXPECT_STREQ(ha, hb);
    utGenerateHashedName("SERVER1", ha);
    utGenerateHashedName("SERVER2", hb);
    EXPECT_STRNE(ha, hb);
}

TEST(Clntmisc, Checksums)
{
    uint32 crc = 1;
    EXPECT_EQ(CheckSumBuff(&crc, 3, "abc"), 0);
    EXPECT_EQ(crc, 0xCA6598D0u);
    // A length of 0 stores 0 over the previous result, so the variable is not a running checksum.
    EXPECT_EQ(CheckSumBuff(&crc, 0, "abc"), 0);
    EXPECT_EQ(crc, 0u);

    // The nibble tables give the published CRC-32/BZIP2 check value.
    uint32 c = 0xFFFFFFFF;
    // The register starts as all ones and is complemented at the end, as CRC-32/BZIP2 requires.
    for (const char *p = "123456789"; *p; p++)
        c = utGenerateCRC(c, (uint8)*p);
    EXPECT_EQ(~c, 0xFC891918u);
}

TEST(Clntmisc, WildCards)
{
    EXPECT_EQ(clmAnyWildCards("/home/*.c", 9), 1);
    EXPECT_EQ(clmAnyWildCards("/home/a?c", 9), 1);
    EXPECT_EQ(clmAnyWildCards("/home/abc", 9), 0);
    EXPECT_EQ(clmAnyWildCards("abc*", 3), 0);   // only the first len bytes
    EXPECT_EQ(clmAnyWildCards("", 0), 0);
    // 0xC3 opens a two-byte UTF-8 character but is the last byte counted, so a scan must stop
    // there without fetching its partner.
    std::vector<char> counted = {'a', '\xE9', '\xC3'};   // not terminated
    EXPECT_EQ(clmAnyWildCards(counted.data(), (int)counted.size()), 0);
}

class NumberTest : public ::testing::Test {
protected:
    char th = 0, dp = 0;
    void SetUp() override
    {
        th = nls.thousandsSep;
        dp = nls.decimalPoint;
        nls.thousandsSep = ',';
        nls.decimalPoint = '.';
    }
    // gtest runs this even after a failed ASSERT, so changed separators do not leak into later
    // tests.
    void TearDown() override
    {
        nls.thousandsSep = th;
        nls.decimalPoint = dp;
    }
};

TEST_F(NumberTest, RightAlignedNumbers)
{
    // The value is a scaled integer: 1234567 with 2 decimals reads 12,345.67, and 5 is padded with
    // zeros to 0.05.
    struct { uint64 v; int size, decimals; const char *want; } cases[] = {
        {1234567, 16, 2, "12,345.67"},
        {1000, 5, 0, nullptr},        // "1,000" and its NUL need 6
        {1000, 6, 0, "1,000"},
        {0, 2, 0, "0"},
        {5, 8, 2, "0.05"},
        {999, 4, 0, "999"},
        {123456789, 12, 0, "123,456,789"},
        {4294967295u, 14, 0, "4,294,967,295"},
        {7, 1, 0, nullptr},
    };
    for (auto &c : cases) {
        std::vector<char> buf(c.size > 0 ? c.size : 1, 'x');
        char *r = itoca((uint32)c.v, buf.data(), c.size, c.decimals);
        if (c.want == nullptr) {
            EXPECT_EQ(r, nullptr) << c.v << " size " << c.size;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.v;
        EXPECT_STREQ(r, c.want);
        // With size 16, the nine characters of "12,345.67" start at offset 6 and the NUL lands at
        // 15.
        EXPECT_EQ(r + strlen(r), buf.data() + c.size - 1);   // right-aligned before the last byte
        for (char *p = buf.data(); p < r; p++)
            EXPECT_EQ(*p, ' ');
    }
    EXPECT_EQ(itoca(1, nullptr, 10, 0), nullptr);

    char b[40];
    EXPECT_STREQ(i64toca(0xFFFFFFFF, 0xFFFFFFFF, b, sizeof(b), 2), "184,467,440,737,095,516.15");
    // The high word comes first: 1 and 0 make 4294967296.
    EXPECT_STREQ(i64toca(1, 0, b, sizeof(b), 0), "4,294,967,296");
    nls.thousandsSep = '.';
    nls.decimalPoint = ',';
    EXPECT_STREQ(itoca(1234567, b, 16, 2), "12.345,67");
}

TEST_F(NumberTest, GroupedNumbers)
{
    char b[32];
    EXPECT_EQ(itoca64(0, 1234567890, b, 13), nullptr);
    EXPECT_STREQ(itoca64(0, 1234567890, b, 14), "1,234,567,890");
    EXPECT_STREQ(itoca64(0, 0, b, 2), "0");
    EXPECT_EQ(itoca64(0, 0, b, 1), nullptr);
    EXPECT_STREQ(itoca64(0, 999, b, 4), "999");
    EXPECT_STREQ(itoca64(0, 1000, b, 6), "1,000");
    // 20 digits, 6 separators and the NUL take exactly 27 bytes.
    EXPECT_STREQ(itoca64(0xFFFFFFFF, 0xFFFFFFFF, b, 27), "18,446,744,073,709,551,615");
    EXPECT_EQ(itoca64(0xFFFFFFFF, 0xFFFFFFFF, b, 26), nullptr);

    EXPECT_STREQ(ul2a(4294967295u, b, 11), "4294967295");
    EXPECT_EQ(ul2a(4294967295u, b, 10), nullptr);
    EXPECT_STREQ(ul2a(0, b, 2), "0");
}

// The product is taken in 32 bits (as the generator always did), so the sequence leaves the
// textbook one at its third step; stored seeds depend on this one.
TEST(Clntmisc, RandIntKeepsItsThirtyTwoBitProduct)
{
    int32 seed = 1;
    EXPECT_EQ(RandInt(&seed), 16807);
    EXPECT_EQ(RandInt(&seed), 282475249);
    // 282475249 * 16807 is 4747561509943, whose low 32 bits are 1622647863; that is below
    // 2147483647, so the remainder leaves it unchanged.
    EXPECT_EQ(RandInt(&seed), 1622647863);
    EXPECT_EQ(seed, 1622647863);
    int64 model = 1622647863;
    for (int i = 0; i < 10000; i++) {
        // Multiplying unsigned lets the product wrap without signed overflow; the cast to int32
        // then brings back a sign that the remainder keeps.
        int32 low = (int32)(uint32)((uint64)model * 16807u);
        model = low % 2147483647;
        ASSERT_EQ(RandInt(&seed), model);
    }
    seed = -5;   // negative seeds stay on the signed remainder
    EXPECT_EQ(RandInt(&seed), -84035);
}

static volatile sig_atomic_t gotSignal;
static void onSignal(int) { gotSignal = 1; }

TEST(Clntmisc, InstallSigHandler)
{
    struct sigaction old;
    sigaction(SIGUSR1, nullptr, &old);
    ASSERT_EQ(install_sig_handler(SIGUSR1, onSignal), 0);
    struct sigaction now;
    sigaction(SIGUSR1, nullptr, &now);
    EXPECT_TRUE(now.sa_flags & SA_NOCLDSTOP);
    gotSignal = 0;
    // raise returns only after the handler has run, so the flag can be read at once.
    raise(SIGUSR1);
    EXPECT_EQ(gotSignal, 1);
    sigaction(SIGUSR1, &old, nullptr);
}
