// Tests of number and statistics formatting: separators, byte-count units, rates and elapsed times.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>
#include "common/nls/nlsinfo.h"
#include "common/ut/numfmt.h"

namespace {

// Checks the functions that turn numbers, byte counts, rates and times into text. They write into
// the caller's buffer, and many align the text to the right and return a pointer to its first
// character, or nullptr when it does not fit, so both the returned text and the padding before it
// are checked. Separators come from the shared nls table: the fixture saves it, sets fixed
// characters before each test and restores it afterwards, which lets a test change them freely.
// The elapsed-time test also replaces the clock and puts it back itself.
class NumFmtTest : public ::testing::Test {
protected:
    NlsInfoObject_t saved;
    void SetUp() override
    {
        saved = nls;
        nls.thousandsSep = ',';
        nls.decimalPoint = '.';
        nls.decimalPoint2 = '.';
        nls.timeSep = ':';
    }
    void TearDown() override { nls = saved; }

    static std::string megKB(uint64 v, int width = 0)
    {
        // The result points into this local buffer, so it is copied into the returned string
        // before the buffer goes away.
        char out[NUM_TEXT_SIZE];
        return numFormatUint64ToMegKB((uint32)(v >> 32), (uint32)v, out, sizeof out, width);
    }
};

TEST_F(NumFmtTest, StrFormatPlacesSeparatorsFromTheRight)
{
    // The decimals say how many of the last digits belong behind the point. Missing digits are
    // filled with zeros, so "5" with 2 decimals becomes "0.05", and the sign does not count as a
    // digit.
    struct Case {
        const char *digits;
        int decimals;
        const char *expected;
    } cases[] = {
        { "1234567", 2, "12,345.67" }, { "5", 2, "0.05" },        { "-1234", 0, "-1,234" },
        { "-5", 2, "-0.05" },          { "0", 0, "0" },           { "999", 0, "999" },
        { "1000", 0, "1,000" },        { "123456", 3, "123.456" }, { "1234567890", 0, "1,234,567,890" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.digits);
        char out[16];
        const char *p = numStrFormat(c.digits, out, sizeof out, c.decimals);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p, c.expected);
        // Right-aligned in blanks.
        EXPECT_EQ(strlen(out), sizeof out - 1);
        // The distance from the start of the buffer to the returned pointer must consist of blanks
        // alone.
        EXPECT_EQ(std::string(out, p - out), std::string(p - out, ' '));
    }
    nls.thousandsSep = '.';
    nls.decimalPoint = ',';
    char out[16];
    EXPECT_STREQ(numStrFormat("1234567", out, sizeof out, 2), "12.345,67");
}

TEST_F(NumFmtTest, StrFormatErrorBits)
{
    char out[64];
    EXPECT_EQ(numStrFormat(nullptr, out, sizeof out, 0), nullptr);
    // On failure the first output byte carries the error as bits instead of text.
    EXPECT_EQ(out[0], NUM_ERR_NULL_DIGITS);
    std::string longDigits(NUM_MAX_DIGITS + 1, '9');
    EXPECT_EQ(numStrFormat(longDigits.c_str(), out, sizeof out, 0), nullptr);
    EXPECT_EQ(out[0], NUM_ERR_TOO_LONG);
    std::string maxDigits(NUM_MAX_DIGITS, '9');
    EXPECT_NE(numStrFormat(maxDigits.c_str(), out, sizeof out, 0), nullptr);
    EXPECT_EQ(numStrFormat(nullptr, out, 1, 0), nullptr);
    // Both problems are reported together: there are no digits and the size is too small.
    EXPECT_EQ(out[0], NUM_ERR_NULL_DIGITS | NUM_ERR_SMALL_SIZE);
    // "1,234" needs 6 bytes; 5 do not do.
    EXPECT_EQ(numStrFormat("1234", out, 5, 0), nullptr);
    EXPECT_EQ(out[0], NUM_ERR_NO_FIT);
    // Five characters and the NUL fill the six bytes exactly.
    EXPECT_STREQ(numStrFormat("1234", out, 6, 0), "1,234");
    // A size of 0 leaves the output alone.
    out[0] = 'k';
    EXPECT_EQ(numStrFormat("1", out, 0, 0), nullptr);
    EXPECT_EQ(out[0], 'k');
    EXPECT_EQ(numStrFormat("1", nullptr, 10, 0), nullptr);
}

TEST_F(NumFmtTest, IntegerFormatters)
{
    char out[32];
    // The lowest value is written as a subtraction because 2147483648 does not fit an int before
    // the minus is applied.
    EXPECT_STREQ(numFormatInt32ToString(-2147483647 - 1, out, sizeof out, 0), "-2,147,483,648");
    EXPECT_STREQ(numFormatUint32ToString(4294967295u, out, sizeof out, 2), "42,949,672.95");
    EXPECT_EQ(numFormatUint32ToString(1, out, 1, 0), nullptr);
    // The largest value has 20 digits and 6 separators, so with its NUL it needs exactly 27 bytes.
    EXPECT_STREQ(numFormatUint64ToString(0xFFFFFFFFu, 0xFFFFFFFFu, out, 27), "18,446,744,073,709,551,615");
    EXPECT_EQ(numFormatUint64ToString(0xFFFFFFFFu, 0xFFFFFFFFu, out, 20), nullptr);
}

TEST_F(NumFmtTest, Uint64ToMegKBTable)
{
    const uint64 K = 1024, M = K * K, G = M * K, T = G * K, P = T * K;
    // Hundredths are cut and not rounded: 1048575 bytes are 1023.999 KB and show as "1,023.99 KB",
    // one byte before the unit changes. PB is the last unit, so larger values just grow in front
    // of it.
    struct Case {
        uint64 value;
        const char *expected;
    } cases[] = {
        { 0, "0" },                   { 1023, "1,023" },           { 1024, "1.00 KB" },
        { 1536, "1.50 KB" },          { 1048575, "1,023.99 KB" },  { M, "1.00 MB" },
        // Beyond 41 MB the hundredths need more than 32 bits.
        { 1000 * M - 1, "999.99 MB" }, { G - 1, "1,023.99 MB" },   { G + G / 2, "1.50 GB" },
        { T - 1, "1,023.99 GB" },     { T, "1.00 TB" },            { 5 * T + T / 2, "5.50 TB" },
        { P - 1, "1,023.99 TB" },     { P, "1.00 PB" },            { 3 * P + P / 4, "3.25 PB" },
        { ~0ull, "16,383.99 PB" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(megKB(c.value), c.expected);
    }
    char out[NUM_TEXT_SIZE];
    EXPECT_STREQ(numFormatUint64ToMegKB(0, 1536, out, sizeof out, 10), "1.50 KB");
    // The width covers the number without its unit: six blanks and "1.50" make 10. The returned
    // pointer skips the blanks.
    EXPECT_STREQ(out, "      1.50 KB");
    // A small output is cut, not overrun.
    char small[5];
    // Four blanks and the NUL fill the five bytes, so the pointer behind the padding meets an
    // empty string.
    EXPECT_STREQ(numFormatUint64ToMegKB(0, 1536, small, sizeof small, 10), "");
}

// Against exact arithmetic: hundredths of the largest unit the value reaches, cut toward zero.
TEST_F(NumFmtTest, Uint64ToMegKBMatchesExactModel)
{
    std::mt19937_64 rng(20240601);
    const char *units[] = { "KB", "MB", "GB", "TB", "PB" };
    for (int i = 0; i < 20000; i++) {
        // The random shift spreads the values over all magnitudes; unshifted 64-bit numbers would
        // nearly all fall into the last unit.
        uint64 v = rng() >> (rng() % 64);
        if (v < 1024)
            continue;
        int u = 0;
        // Moves up while the value reaches the next unit: 1048576 equals 1 << 20, so u becomes 1
        // for "MB". The limit of 4 keeps it within the table.
        while (u < 4 && v >= (1ull << (10 * (u + 2))))
            u++;
        // Multiplying by 100 can exceed 64 bits, hence the wider type. For 1536 the product 153600
        // is shifted by 10 to 150, which splits into 1 and 50.
        unsigned __int128 h = (unsigned __int128)v * 100 >> (10 * (u + 1));
        uint64 whole = (uint64)(h / 100), frac = (uint64)(h % 100);
        std::string w = std::to_string(whole);
        // Separators are inserted from the right, so that an insertion does not shift the places
        // still to come: "16383" gets its only one at position 2.
        for (int pos = (int)w.size() - 3; pos > 0; pos -= 3)
            w.insert((size_t)pos, ",");
        char expected[64];
        snprintf(expected, sizeof expected, "%s.%02llu %s", w.c_str(), (unsigned long long)frac,
                 units[u]);
        ASSERT_EQ(megKB(v), expected) << v;
    }
}

TEST_F(NumFmtTest, Uint32ToMegKB)
{
    char out[NUM_TEXT_SIZE];
    // Below 1024 there is no unit letter, but a blank holds its place, so that columns stay
    // aligned.
    EXPECT_STREQ(numFormatUint32ToMegKB(1023, out, sizeof out, 6), "  1023 ");
    EXPECT_STREQ(numFormatUint32ToMegKB(1536, out, sizeof out, 6), "   1.5K");
    EXPECT_STREQ(numFormatUint32ToMegKB(3 * 1048576 / 2, out, sizeof out, 0), "1.5M");
    // One byte short of 4 GiB shows as 4.0, so this short form rounds where the longer one cuts.
    EXPECT_STREQ(numFormatUint32ToMegKB(4294967295u, out, sizeof out, 0), "4.0G");
    char small[4];
    EXPECT_STREQ(numFormatUint32ToMegKB(1023, small, sizeof small, 10), "   ");
}

TEST_F(NumFmtTest, TransferRate)
{
    char out[NUM_TEXT_SIZE];
    // The time is in microseconds and the rate in KB per second: 1000000 bytes are 976.5625 KB,
    // and two seconds give 488.28.
    EXPECT_STREQ(numCalcXferRate(0, 1000000, 2000000.0, out, sizeof out), "488.28");
    EXPECT_STREQ(numCalcXferRate(0, 1000000, 0.0, out, sizeof out), "0.00");
    // A time that is zero or negative yields a rate of 0 and is never used as a divisor.
    EXPECT_STREQ(numCalcXferRate(0, 1000000, -5.0, out, sizeof out), "0.00");
    // 4 GiB in one second: 4,194,304 KB/s.
    EXPECT_STREQ(numCalcXferRate(1, 0, 1000000.0, out, sizeof out), "4,194,304.00");
    EXPECT_DOUBLE_EQ(numCalcOnlyXferRate(0, 1000000, 2000000.0), 488.28125);
    EXPECT_EQ(numCalcOnlyXferRate(0, 1000000, 0.0), 0.0);
}

timeValue fakeNow;
void fakeClock(timeValue *now) { *now = fakeNow; }

TEST_F(NumFmtTest, ElapsedTimeDoesNotWrapTheHours)
{
    hvClockSource_t savedClock = hvClockSource;
    hvClockSource = fakeClock;
    // The hour is kept in one byte and stops at 255, while minutes and seconds still come from the
    // full time: 300 hours and 61 seconds give 255, 1 and 1.
    struct Case {
        int64 seconds;
        uint8 h, m, s;
    } cases[] = { { 90061, 25, 1, 1 }, { 59, 0, 0, 59 }, { 255 * 3600 + 3599, 255, 59, 59 },
                  { 300 * 3600 + 61, 255, 1, 1 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        // The end time starts out as zero and is filled from the clock during the call. Equal
        // microseconds on both sides make the difference a whole number of seconds.
        timeValue start = { 1000, 250000 }, end = {};
        fakeNow = { 1000 + c.seconds, 250000 };
        nfDate result;
        memset(&result, 0x77, sizeof result);
        // The returned total is not limited as the hour field is, so it gives the full time even
        // beyond 255 hours.
        EXPECT_EQ(numCalcElapsedTime(&result, &end, &start), (uint32)c.seconds);
        EXPECT_EQ(end.sec, fakeNow.sec);
        EXPECT_EQ(result.hour, c.h);
        EXPECT_EQ(result.min, c.m);
        EXPECT_EQ(result.sec, c.s);
        EXPECT_EQ(result.year[0], 0x77);     // the date bytes stay
        EXPECT_EQ(result.day, 0x77);
    }
    // The clock is not part of what the fixture restores, so later tests depend on this line.
    hvClockSource = savedClock;
}

TEST_F(NumFmtTest, TimeOfDayText)
{
    nfDate d = {};
    d.hour = 9;
    d.min = 5;
    d.sec = 3;
    char out[NUM_TIME_TEXT_SIZE];
    EXPECT_STREQ(numFormatNfTimeToString(&d, out), "09:05:03");
    nls.timeSep = '.';
    EXPECT_STREQ(numFormatNfTimeToString(&d, out), "09.05.03");
    // An hour above 99 takes three digits and must not be cut to two.
    d.hour = 255;
    EXPECT_STREQ(numFormatNfTimeToString(&d, out), "255.05.03");
}

TEST_F(NumFmtTest, RightAlignedNumbers)
{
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
        // The buffer has exactly the size that is passed, and the 'x' fill shows whether the
        // padding was really written as blanks.
        std::vector<char> buf(c.size > 0 ? c.size : 1, 'x');
        char *r = itoca((uint32)c.v, buf.data(), c.size, c.decimals);
        if (c.want == nullptr) {
            EXPECT_EQ(r, nullptr) << c.v << " size " << c.size;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.v;
        EXPECT_STREQ(r, c.want);
        // The NUL has to sit in the last byte of the buffer, whatever the length of the number.
        EXPECT_EQ(r + strlen(r), buf.data() + c.size - 1);   // right-aligned before the last byte
        for (char *p = buf.data(); p < r; p++)
            EXPECT_EQ(*p, ' ');
    }
    EXPECT_EQ(itoca(1, nullptr, 10, 0), nullptr);

    char b[40];
    // The two words are the high and low halves of one 64-bit value, here the largest, with its
    // last two digits behind the point.
    EXPECT_STREQ(i64toca(0xFFFFFFFF, 0xFFFFFFFF, b, sizeof(b), 2), "184,467,440,737,095,516.15");
    EXPECT_STREQ(i64toca(1, 0, b, sizeof(b), 0), "4,294,967,296");
    nls.thousandsSep = '.';
    nls.decimalPoint = ',';
    EXPECT_STREQ(itoca(1234567, b, 16, 2), "12.345,67");
}

TEST_F(NumFmtTest, GroupedNumbers)
{
    char b[32];
    // The text has 13 characters, so 13 bytes leave no room for the NUL and the next size up is
    // the first that works.
    EXPECT_EQ(itoca64(0, 1234567890, b, 13), nullptr);
    EXPECT_STREQ(itoca64(0, 1234567890, b, 14), "1,234,567,890");
    EXPECT_STREQ(itoca64(0, 0, b, 2), "0");
    EXPECT_EQ(itoca64(0, 0, b, 1), nullptr);
    EXPECT_STREQ(itoca64(0, 999, b, 4), "999");
    EXPECT_STREQ(itoca64(0, 1000, b, 6), "1,000");
    EXPECT_STREQ(itoca64(0xFFFFFFFF, 0xFFFFFFFF, b, 27), "18,446,744,073,709,551,615");
    EXPECT_EQ(itoca64(0xFFFFFFFF, 0xFFFFFFFF, b, 26), nullptr);

    // This one writes no separators: ten digits and the NUL need 11 bytes.
    EXPECT_STREQ(ul2a(4294967295u, b, 11), "4294967295");
    EXPECT_EQ(ul2a(4294967295u, b, 10), nullptr);
    EXPECT_STREQ(ul2a(0, b, 2), "0");
}

} // namespace
