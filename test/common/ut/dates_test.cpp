// Tests of the wire date: day arithmetic against the C library's calendar, parsing and formatting.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include "common/nls/nlsinfo.h"
#include "common/unx/psfield.h"
#include "common/ut/dates.h"
#include "common/ut/hvlnklst.h"

// Checks the seven-byte date record by comparing its arithmetic, ordering, parsing and formatting
// with fixed tables and with the C library's own calendar. Dates are built field by field, handed
// to the function under test and compared as printed text, so a failure shows both values in
// readable form. The arithmetic tests add seeded random dates, with a day count from timegm and
// gmtime_r as the model. The time zone and the global nls record are process-wide state, so the
// tests that change them run in fixtures that put the old values back.
static nfDate mk(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    nfDate n;
    // The year takes two bytes and goes through SetTwo, while the other fields are plain
    // assignments. Nothing is range-checked, which lets the tables build dates such as month 0 or
    // year 65535.
    SetTwo(n.year, y);
    n.mon = mo;
    n.day = d;
    n.hour = h;
    n.min = mi;
    n.sec = s;
    return n;
}

static std::string show(const nfDate &d)
{
    char b[40];
    snprintf(b, sizeof(b), "%04u-%02u-%02u %02u:%02u:%02u", GetTwo(d.year), d.mon, d.day, d.hour, d.min, d.sec);
    return b;
}

// The C library's proleptic Gregorian calendar as the model: days since 1970 of a date.
static long long epochDay(const nfDate &d)
{
    struct tm t = {};
    t.tm_year = GetTwo(d.year) - 1900;
    t.tm_mon = d.mon - 1;
    t.tm_mday = d.day;
    // Noon keeps the instant well inside its day; fromEpochDay adds the same 43200 seconds on the
    // way back.
    t.tm_hour = 12;
    time_t s = timegm(&t);
    // Division truncates toward zero, so instants before 1970 need one day less. Noon on
    // 1969-12-31 is -43200 seconds: the quotient is 0, the remainder is not, and the result is -1.
    return (long long)s / 86400 - (s < 0 && s % 86400 ? 1 : 0);
}

static nfDate fromEpochDay(long long day, const nfDate &timeOf)
{
    time_t s = (time_t)(day * 86400 + 43200);
    struct tm t;
    gmtime_r(&s, &t);
    // Day counts carry no clock time, so it is copied from the date the caller started with, just
    // as dateIncr is expected to leave it alone.
    return mk(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, timeOf.hour, timeOf.min, timeOf.sec);
}

TEST(Dates, IncrementAgainstTheCalendar)
{
    // The year 0 rows rest on 2000 years of 365 days plus 485 leap days, year 0 being one of them:
    // 730485 days back from 2000-01-01 is 0000-01-01. One day more must stay there instead of
    // wrapping to a high year.
    struct { nfDate from; int days; nfDate to; } cases[] = {
        {mk(1999, 12, 31, 23, 59, 58), 1, mk(2000, 1, 1, 23, 59, 58)},
        {mk(2000, 2, 28), 1, mk(2000, 2, 29)},
        {mk(1900, 2, 28), 1, mk(1900, 3, 1)},
        {mk(2038, 1, 19, 3, 14, 7), 1, mk(2038, 1, 20, 3, 14, 7)},
        {mk(2000, 1, 3), -5, mk(1999, 12, 29)},          // back across the start of a year
        {mk(2001, 3, 1), -366, mk(2000, 2, 29)},
        {mk(2000, 1, 1), -730485, mk(0, 1, 1)},           // back to the first day of year 0
        {mk(2000, 1, 1), -730486, mk(0, 1, 1)},           // and no further
        {mk(65535, 12, 30), 5, mk(65535, 12, 31)},       // held at the last day
        {mk(0, 0, 0), 1, mk(0, 1, 1)},                    // month 0 starts from year 0
    };
    for (auto &c : cases) {
        nfDate r;
        dateIncr(&c.from, c.days, &r);
        EXPECT_EQ(show(r), show(c.to)) << show(c.from) << " + " << c.days;
    }
    // Source and result may be the same object, so dateIncr must not read a field of the source
    // after overwriting it. Two days from 28 February 2024 pass the leap day and give 1 March,
    // still at hour 8.
    nfDate inPlace = mk(2024, 2, 28, 8);
    dateIncr(&inPlace, 2, &inPlace);
    EXPECT_EQ(show(inPlace), show(mk(2024, 3, 1, 8)));

    std::mt19937 rng(12345);
    // 200000 days are about 548 years, so results stay between roughly year 52 and year 9548,
    // clear of both limits where dateIncr clamps and the model does not. Days stop at 28 so that
    // each one exists in any month.
    std::uniform_int_distribution<int> year(600, 9000), mon(1, 12), day(1, 28), delta(-200000, 200000);
    for (int i = 0; i < 5000; i++) {
        nfDate d = mk(year(rng), mon(rng), day(rng), 17, 3, 9);
        int n = delta(rng);
        nfDate r;
        dateIncr(&d, n, &r);
        nfDate want = fromEpochDay(epochDay(d) + n, d);
        ASSERT_EQ(show(r), show(want)) << show(d) << " + " << n;
    }
}

TEST(Dates, SubtractAgainstTheCalendar)
{
    // The cast lets the address of a temporary be taken; both temporaries live until the end of
    // the full expression, which covers the call. The span holds 29 February 2000, hence 366.
    EXPECT_EQ(dateSub(&(const nfDate &)mk(2000, 3, 1), &(const nfDate &)mk(1999, 3, 1)), 366);
    // Same day, opposite ends of the clock: the difference counts calendar days and ignores the
    // time, in either order.
    nfDate a = mk(2010, 5, 5, 23, 59, 59), b = mk(2010, 5, 5, 0, 0, 0);
    EXPECT_EQ(dateSub(&a, &b), 0);
    EXPECT_EQ(dateSub(&b, &a), 0);
    nfDate early = mk(1999, 1, 1), late = mk(2000, 1, 1);
    // A first date earlier than the second gives 0, not a negative or wrapped count.
    EXPECT_EQ(dateSub(&early, &late), 0);

    // Differences beyond 16 bits saturate rather than wrap: the minus-infinite date is far away.
    nfDate minus, plus, today;
    dateSetMinusInfinite(&minus);
    dateSetPlusInfinite(&plus);
    today = mk(2024, 6, 1);
    EXPECT_EQ(dateSub(&today, &minus), 65535);
    nfDate d1 = mk(1800, 1, 1);
    // From 1800-01-01, 6 June 1979 is 65534 days away and 7 June exactly 65535, the largest 16-bit
    // value. 8 June is the first date whose true difference no longer fits.
    struct { nfDate a; uint16 want; } edge[] = {
        {mk(1979, 6, 6), 65534}, {mk(1979, 6, 7), 65535}, {mk(1979, 6, 8), 65535}, {mk(2200, 1, 1), 65535},
    };
    for (auto &e : edge)
        EXPECT_EQ(dateSub(&e.a, &d1), e.want) << show(e.a);

    std::mt19937 rng(777);
    std::uniform_int_distribution<int> year(1900, 2100), mon(1, 12), day(1, 28);
    for (int i = 0; i < 5000; i++) {
        // The first date is always at 5:00 and the second at 20:00. Were elapsed hours counted, a
        // positive difference would come out one day short.
        nfDate x = mk(year(rng), mon(rng), day(rng), 5), y = mk(year(rng), mon(rng), day(rng), 20);
        // The model is clamped to 0..65535 in the same way as dateSub. Years 1900 to 2100 span
        // about 73000 days, so random pairs can reach both clamps.
        long long want = epochDay(x) - epochDay(y);
        if (want < 0)
            want = 0;
        if (want > 65535)
            want = 65535;
        ASSERT_EQ(dateSub(&x, &y), want) << show(x) << " - " << show(y);
    }
}

TEST(Dates, CompareAndBounds)
{
    nfDate a = mk(1999, 12, 31, 23, 59, 59), b = mk(2000, 1, 1);
    EXPECT_LT(dateCmp(&a, &b), 0);
    // Here the result must be exactly 1, not merely positive; the minus-infinite check below
    // likewise wants exactly -1.
    EXPECT_EQ(dateCmp(&b, &a), 1);
    EXPECT_EQ(dateCmp(&a, &a), 0);
    nfDate c = mk(2000, 1, 1, 0, 0, 1);
    EXPECT_GT(dateCmp(&c, &b), 0);
    // 256 and 255 differ in the low year byte only the other way round: the year is a number.
    nfDate y256 = mk(256, 1, 1), y255 = mk(255, 12, 31);
    EXPECT_EQ(dateCmp(&y256, &y255), 1);

    nfDate minus, plus;
    // Filling both records with 0x77 first makes the byte comparison below show that the setters
    // write all seven bytes, zeros included.
    memset(&minus, 0x77, sizeof(minus));
    memset(&plus, 0x77, sizeof(plus));
    dateSetMinusInfinite(&minus);
    dateSetPlusInfinite(&plus);
    const uint8 minusBytes[7] = {0, 0, 0, 0, 0, 0, 0}, plusBytes[7] = {0xFF, 0xFF, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(&minus, minusBytes, 7), 0);
    EXPECT_EQ(memcmp(&plus, plusBytes, 7), 0);
    // The plus-infinite date has year 65535 but month and day 0, so it must win on the year alone
    // against the last second of 65534.
    nfDate last = mk(65534, 12, 31, 23, 59, 59);
    EXPECT_EQ(dateCmp(&plus, &last), 1);
    EXPECT_EQ(dateCmp(&minus, &a), -1);

    nfDate wire = mk(1998, 12, 31, 23, 59, 58);
    // Pins the layout: year high byte first (1998 is 0x07CE), then month, day, hour, minute and
    // second in one byte each, with no padding between them.
    const uint8 wireBytes[7] = {0x07, 0xCE, 0x0C, 0x1F, 0x17, 0x3B, 0x3A};
    EXPECT_EQ(memcmp(&wire, wireBytes, 7), 0);
    hvDate_t hv;
    dateNfdateToHvdate(&wire, &hv);
    EXPECT_EQ(hv.year, 1998);
    EXPECT_EQ(hv.sec, 58);
    nfDate back;
    dateHvdateToNfdate(&hv, &back);
    EXPECT_EQ(memcmp(&back, &wire, 7), 0);
}

// Runs a test body with a time zone of its own; the zone is a POSIX rule, so it needs no files.
class ZoneTest : public ::testing::Test {
protected:
    // A copy is needed because the pointer getenv returns may no longer be valid once setenv
    // changes the variable.
    std::string saved;
    // Tells an unset TZ from one set to an empty string, so TearDown can restore either state.
    bool had = false;
    void SetUp() override
    {
        const char *tz = getenv("TZ");
        had = tz != nullptr;
        if (had)
            saved = tz;
    }
    void TearDown() override
    {
        if (had)
            setenv("TZ", saved.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps its own parsed zone; tzset makes it read the restored variable
        // again.
        tzset();
    }
    void zone(const char *tz)
    {
        setenv("TZ", tz, 1);
        tzset();
    }
};

TEST_F(ZoneTest, TmRoundTripLetsTheLibraryDecideDaylightSaving)
{
    // The offset is in seconds east of UTC. The last row is a wall time whose seconds count, read
    // as UTC, is 2147483648, one past the signed 32-bit range.
    struct { const char *tz; nfDate d; long offset; } cases[] = {
        {"UTC0", mk(2024, 1, 15, 12), 0},
        {"UTC0", mk(2024, 7, 15, 12), 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", mk(2024, 1, 15, 12), 3600},
        {"CET-1CEST,M3.5.0,M10.5.0/3", mk(2024, 7, 15, 12), 7200},
        {"EST5EDT,M3.2.0,M11.1.0", mk(2038, 1, 19, 3, 14, 8), -18000},
    };
    for (auto &c : cases) {
        zone(c.tz);
        struct tm t;
        dateNFDate2Tm(&t, &c.d);
        // With -1 mktime works out daylight saving itself; a fixed 0 or 1 would shift the hour in
        // one half of the year.
        EXPECT_EQ(t.tm_isdst, -1);
        time_t local = mktime(&t);
        // mktime rewrites the struct it is given, including tm_isdst, so the fields are filled
        // afresh before timegm reads them.
        dateNFDate2Tm(&t, &c.d);
        time_t utc = timegm(&t);
        // The same wall clock is read once as local time and once as UTC, and the gap is the
        // zone's offset. Noon on 15 July in the CET rule is 10:00 UTC, so the gap is 7200.
        EXPECT_EQ((long)(utc - local), c.offset) << c.tz << " " << show(c.d);

        struct tm back;
        localtime_r(&local, &back);
        nfDate again;
        dateConvert(&back, &again);
        EXPECT_EQ(show(again), show(c.d));
    }
}

// Saves and restores the NLS formats a test changes.
class NlsFormatTest : public ::testing::Test {
protected:
    NlsInfoObject_t saved;
    // The whole global record is copied, so a test may change any field of it and later tests
    // still see the former formats.
    void SetUp() override { memcpy(&saved, &nls, sizeof(nls)); }
    void TearDown() override { memcpy(&nls, &saved, sizeof(nls)); }
    // The separator is a field apart from the format string, so both must be set to agree. strcpy
    // does not check the length: the format has to fit nls.dateFormat.
    void dateFormat(const char *fmt, char sep)
    {
        strcpy(nls.dateFormat, fmt);
        nls.dateSep = sep;
    }
    void timeFormat(const char *fmt, char sep, const char *am, const char *pm)
    {
        strcpy(nls.timeFormat, fmt);
        nls.timeSep = sep;
        strcpy(nls.amString, am);
        strcpy(nls.pmString, pm);
    }
};

TEST_F(NlsFormatTest, ParseDates)
{
    // A return of 0 means accepted and 2 refused. The rows pin the century rule for short years: 0
    // to 89 fall in 2000 to 2089, and 90 to 99 in 1990 to 1999. A year of 100 or 1985 is refused,
    // and 65534 is the highest accepted.
    struct { const char *fmt; char sep; const char *text; int rc; int y, m, d; } cases[] = {
        {"%m/%d/%Y", '/', "12/31/99", 0, 1999, 12, 31},
        {"%m/%d/%Y", '/', "1/2/05", 0, 2005, 1, 2},
        {"%m/%d/%Y", '/', "1/2/0", 0, 2000, 1, 2},
        {"%m/%d/%Y", '/', "1/2/89", 0, 2089, 1, 2},
        {"%m/%d/%Y", '/', "1/2/90", 0, 1990, 1, 2},
        {"%m/%d/%Y", '/', "2/29/2000", 0, 2000, 2, 29},
        {"%m/%d/%Y", '/', "1/1/65534", 0, 65534, 1, 1},
        {"%m/%d/%Y", '/', "2/30/2000", 2, 0, 0, 0},
        {"%m/%d/%Y", '/', "2/29/1900", 2, 0, 0, 0},
        {"%m/%d/%Y", '/', "1/1/1985", 2, 0, 0, 0},
        {"%m/%d/%Y", '/', "1/1/100", 2, 0, 0, 0},
        {"%m/%d/%Y", '/', "1/1/65535", 2, 0, 0, 0},   // the plus-infinite bound is no user date
        {"%m/%d/%Y", '/', "1/1/70000", 2, 0, 0, 0},   // would wrap to 4464 in 16 bits
        {"%m/%d/%Y", '/', "1/1/99999999999999999999", 2, 0, 0, 0},
        {"%m/%d/%Y", '/', "13/1/2000", 2, 0, 0, 0},
        {"%m/%d/%Y", '/', "0/1/2000", 2, 0, 0, 0},
        {"%m/%d/%Y", '/', "1/0/2000", 2, 0, 0, 0},
        {"%m/%d/%Y", '/', "1/-1/2000", 2, 0, 0, 0},
        {"%m/%d/%Y", '/', "1/1/-1", 2, 0, 0, 0},
        {"%m/%d/%Y", '/', "1/1", 2, 0, 0, 0},
        {"%m/%d/%Y", '/', "", 2, 0, 0, 0},
        {"%m/%d/%Y", '/', "1-1-2000", 2, 0, 0, 0},
        {"%d.%m.%Y", '.', "31.12.1999", 0, 1999, 12, 31},
        {"%Y-%m-%d", '-', "2024-02-29", 0, 2024, 2, 29},
        {"%Y-%m-%d", '-', "2023-02-29", 2, 0, 0, 0},
        {"%d-%m-%Y", '-', "04-07-2024", 0, 2024, 7, 4},
    };
    for (auto &c : cases) {
        dateFormat(c.fmt, c.sep);
        // Recognisable start values show what dateParse touches: success replaces year, month and
        // day, while a refusal must leave the record as it was.
        nfDate d = mk(1111, 11, 11, 1, 2, 3);
        EXPECT_EQ(dateParse(c.text, &d), c.rc) << c.fmt << " " << c.text;
        nfDate want = c.rc == 0 ? mk(c.y, c.m, c.d, 1, 2, 3) : mk(1111, 11, 11, 1, 2, 3);
        EXPECT_EQ(show(d), show(want)) << c.fmt << " " << c.text;   // the time of day stays
    }
}

TEST_F(NlsFormatTest, ParsePlusDays)
{
    // Today may turn into tomorrow during the call: accept either side of it.
    for (const char *text : {"+7", "+", "+-5", "+-400", "+abc"}) {
        // Gives the count the parser is expected to see: "+" and "+abc" yield 0, which means
        // today, and "+-5" yields -5.
        long n = strtol(text + 1, nullptr, 10);
        nfDate before, after, got;
        dateLocal(&before);
        ASSERT_EQ(dateParse(text, &got), 0) << text;
        dateLocal(&after);
        nfDate want1, want2;
        dateIncr(&before, (int)n, &want1);
        dateIncr(&after, (int)n, &want2);
        // dateCmp also weighs the clock time, so the parsed date must carry a time of day between
        // the two readings, not just the right day.
        EXPECT_TRUE(dateCmp(&got, &want1) >= 0 && dateCmp(&got, &want2) <= 0)
            << text << ": " << show(got) << " not in " << show(want1) << " .. " << show(want2);
        // Checks the day again through the C library, so an error in dateIncr shared by the parser
        // and the expected values cannot hide.
        EXPECT_GE(epochDay(got), epochDay(before) + n) << text;
        EXPECT_LE(epochDay(got), epochDay(after) + n) << text;
    }
}

TEST_F(NlsFormatTest, ParseTimes)
{
    struct { const char *fmt; char sep; const char *text; int rc; int h, m, s; } cases[] = {
        {"%H:%M:%S", ':', "9", 0, 9, 0, 0},
        {"%H:%M:%S", ':', "9:30", 0, 9, 30, 0},
        {"%H:%M:%S", ':', "23:59:59", 0, 23, 59, 59},
        {"%H:%M:%S", ':', "0:0:0", 0, 0, 0, 0},
        {"%H:%M:%S", ':', "24:00:00", 2, 0, 0, 0},
        {"%H:%M:%S", ':', "12:60:00", 2, 0, 0, 0},
        {"%H:%M:%S", ':', "12:00:60", 2, 0, 0, 0},
        {"%H:%M:%S", ':', "-1:00:00", 2, 0, 0, 0},
        {"%H:%M:%S", ':', "9x", 2, 0, 0, 0},
        {"%H:%M:%S", ':', "", 2, 0, 0, 0},
        {"%H:%M:%S", ':', "99999999999:00:00", 2, 0, 0, 0},
        {"%H,%M,%S", ',', "7,08,09", 0, 7, 8, 9},
        {"%I:%M:%S%p", ':', "12:30:00PM", 0, 12, 30, 0},
        {"%I:%M:%S%p", ':', "12:30:00AM", 0, 0, 30, 0},    // midnight, not noon
        {"%I:%M:%S%p", ':', "1:00:00PM", 0, 13, 0, 0},
        {"%I:%M:%S%p", ':', "1:00:00AM", 0, 1, 0, 0},
        {"%I:%M:%S%p", ':', "11:59:59PM", 0, 23, 59, 59},
        {"%I:%M:%S%p", ':', "12:00:00 AM", 0, 0, 0, 0},
        {"%I:%M:%S%p", ':', "9 PM", 0, 21, 0, 0},
        {"%I:%M:%S%p", ':', "9:15 AM", 0, 9, 15, 0},
        {"%I:%M:%S%p", ':', "9:15", 2, 0, 0, 0},                    // the word is missing
        {"%I:%M:%S%p", ':', "1:00:00XM", 2, 0, 0, 0},
        {"%I:%M:%S%p", ':', "1:00:00pm", 2, 0, 0, 0},               // the NLS texts compare exactly
        {"%I:%M:%S%p", ':', "0:00:00AM", 2, 0, 0, 0},
        {"%I:%M:%S%p", ':', "13:00:00PM", 2, 0, 0, 0},
        {"%I:%M:%S", ':', "12:15:00", 0, 12, 15, 0},       // no word: the hour as written
        {"%S%H%M%H", ':', "1:2:3", 2, 0, 0, 0},            // the hour in a fourth place
    };
    for (auto &c : cases) {
        timeFormat(c.fmt, c.sep, "AM", "PM");
        // The mirror of the date test: timeParse may change only the three time fields, and none
        // of them when it returns 2.
        nfDate d = mk(2001, 2, 3, 4, 5, 6);
        EXPECT_EQ(timeParse(c.text, &d), c.rc) << c.fmt << " " << c.text;
        nfDate want = c.rc == 0 ? mk(2001, 2, 3, c.h, c.m, c.s) : mk(2001, 2, 3, 4, 5, 6);
        EXPECT_EQ(show(d), show(want)) << c.fmt << " " << c.text;
    }
}

TEST_F(NlsFormatTest, FormatPadsShortDates)
{
    nfDate d = mk(1998, 12, 31, 23, 59, 58);
    char date[DATE_TEXT_SIZE], time[DATE_TEXT_SIZE], both[DATE_STRING_SIZE];
    dateFormat("%m/%d/%y", '/');
    dateFmt(&d, date, time);
    EXPECT_STREQ(date, "12/31/98  ");   // the error-log pruner reads 10 characters
    EXPECT_STREQ(time, "23:59:58");
    // The three spaces are the two that pad the date to 10 characters plus one that separates it
    // from the time.
    EXPECT_STREQ(dateNfDateToString(&d, both), "12/31/98   23:59:58");

    dateFormat("%Y-%m-%d", '-');
    // Either output may be null when the caller wants just the other half.
    dateFmt(&d, date, nullptr);
    EXPECT_STREQ(date, "1998-12-31");
    dateFmt(&d, nullptr, time);

    // A result that does not fit its 12 bytes is empty, never cut or overrun.
    strcpy(nls.dateFormat, "%Y%Y%Y");
    // Three four-digit years make 12 characters, which leaves no room in 12 bytes for the
    // terminator.
    dateFmt(&d, date, nullptr);
    EXPECT_STREQ(date, "");
    strcpy(nls.dateFormat, "%Y%Y%y");
    // Two long years and a short one make exactly 10 characters, so the text fits and needs no
    // padding.
    dateFmt(&d, date, nullptr);
    EXPECT_STREQ(date, "1998199898");

    timeFormat("%I:%M:%S%p", ':', "AM", "PM");
    nfDate midnight = mk(2000, 1, 1, 0, 30, 0);
    dateFmt(&midnight, nullptr, time);
    EXPECT_STREQ(time, "12:30:00AM");

    // The text for time 0 depends on the local zone, so the test checks only that the caller's
    // buffer is returned and that something follows the 10-character date.
    time_t t = 0;
    char *s = dateTimeToString(&t, both);
    EXPECT_EQ(s, both);
    EXPECT_GT(strlen(both), 10u);
}

TEST(Dates, MonthNamesAreBuiltOnce)
{
    LinkedList_t *list = dateNlsMonthLL();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->llGetNumItems(list), 12u);
    // A second call must return the very same list. It is shared between callers, so the test does
    // not free it.
    EXPECT_EQ(dateNlsMonthLL(), list);
    llNode_t *first = list->llGetItemAt(list, 0);
    llNode_t *last = list->llGetItemAt(list, 11);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    // The tests run under C, C.UTF-8 or POSIX, which all name the months in English.
    EXPECT_STREQ((const char *)list->llGetData(list, first), "January");
    EXPECT_STREQ((const char *)list->llGetData(list, last), "December");
}
