// The restore dialogs' pure rules: the destination's path choice and entry text, and the date line's day, year and 12-hour clock.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include "client/comgui/shared/dcgdateln.h"
#include "client/comgui/restore/dcgrestdst.h"
#include "common/unx/psfield.h"

namespace {
DcgRestoreDestOptions dest(int complete, int subtree, int noBase, int none)
{
    DcgRestoreDestOptions o{};
    o.completePath = complete;
    o.subtreePath = subtree;
    o.noBase = noBase;
    o.choice3 = none;
    return o;
}

nfDate nf(int year, int mon, int day, int hour, int min, int sec)
{
    nfDate d{};
    SetTwo(d.year, uint32_t(year));
    d.mon = uint8_t(mon);
    d.day = uint8_t(day);
    d.hour = uint8_t(hour);
    d.min = uint8_t(min);
    d.sec = uint8_t(sec);
    return d;
}

// The month's length from the C library: day 0 of the next month.
int libraryDays(int month, int year)
{
    struct tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month;   // the next month, counted from 0
    t.tm_mday = 0;
    t.tm_hour = 12;
    time_t s = timegm(&t);
    struct tm out{};
    gmtime_r(&s, &out);
    return out.tm_mday;
}
}  // namespace

TEST(RestoreDestinationRules, PathButtonsFieldsAndPreservePathValues)
{
    struct Case {
        DcgRestoreDestOptions record;
        int button;
        int preserveOneDir;
        int preserveOther;
    } const cases[] = {
        {dest(1, 0, 0, 0), RESTDEST_BTN_COMPLETE, 2, 2},
        {dest(0, 1, 0, 0), RESTDEST_BTN_SUBTREE, 1, 1},
        {dest(0, 0, 1, 0), RESTDEST_BTN_NOBASE, 3, 1},
        {dest(0, 0, 0, 1), RESTDEST_BTN_NONE, 0, 0},
        // Nothing set reads as the complete path in the dialog; the engine then keeps no path.
        {dest(0, 0, 0, 0), RESTDEST_BTN_COMPLETE, 0, 0},
        // Subtree wins in the dialog, complete in the engine's value (the order each reads in).
        {dest(1, 1, 0, 0), RESTDEST_BTN_SUBTREE, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(c.button, cgDestPathButton(&c.record));
        EXPECT_EQ(c.preserveOneDir, cgDestPreservePath(&c.record, true));
        EXPECT_EQ(c.preserveOther, cgDestPreservePath(&c.record, false));
    }
    // Setting a button leaves exactly its field set, and reads back as that button.
    for (int b = RESTDEST_BTN_COMPLETE; b <= RESTDEST_BTN_NONE; b++) {
        DcgRestoreDestOptions o = dest(1, 1, 1, 1);
        cgDestSetPathButton(&o, b);
        EXPECT_EQ(1, o.completePath + o.subtreePath + o.noBase + o.choice3);
        EXPECT_EQ(b, cgDestPathButton(&o));
    }
    DcgRestoreDestOptions o = dest(0, 1, 0, 0);
    cgDestSetPathButton(&o, 7);
    EXPECT_EQ(RESTDEST_BTN_COMPLETE, cgDestPathButton(&o));
}

TEST(RestoreDestinationRules, EntryTextShownAndStored)
{
    struct Typed {
        const char *text;
        const char *stored;
    } const typed[] = {
        {"/restore/here/", "/restore/here"}, {"/restore/here", "/restore/here"}, {"/", "/"}, {"", "/"},
        {"/a//", "/a/"},  // one "/" only
        {"rel/", "rel"},
    };
    for (const Typed &t : typed) {
        DcgRestoreDestOptions o{};
        memset(o.destPath, 'x', sizeof o.destPath);
        cgDestPathTyped(t.text, &o);
        EXPECT_STREQ(t.stored, o.destPath) << t.text;
    }
    char out[RESTDEST_PATH_SIZE];
    cgDestPathShown("/restore/here", out, sizeof out);
    EXPECT_STREQ("/restore/here/", out);
    cgDestPathShown("/", out, sizeof out);
    EXPECT_STREQ("/", out);
    char cwd[RESTDEST_PATH_SIZE];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    cgDestPathShown("", out, sizeof out);
    EXPECT_EQ(std::string(cwd) + (std::string(cwd) == "/" ? "" : "/"), out);
    // A path that fills the field gets no "/" rather than losing a character.
    std::string longest(RESTDEST_PATH_SIZE - 1, 'd');
    longest[0] = '/';
    cgDestPathShown(longest.c_str(), out, sizeof out);
    EXPECT_EQ(longest, out);
    // A typed text longer than the field is cut to it, terminated.
    std::string tooLong(3000, 'e');
    DcgRestoreDestOptions o{};
    cgDestPathTyped(tooLong.c_str(), &o);
    EXPECT_EQ(size_t(RESTDEST_PATH_SIZE - 1), strlen(o.destPath));
}

// A typed destination: a full path whose nearest part that is there is a directory; the walk up
// stops at the first part there, so a file on the way refuses it and a missing tail does not.
TEST(RestoreDestinationRules, TypedPathNamesADirectoryOrSaysWhyNot)
{
    char tmpl[] = "/tmp/hvdestchk-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string base = tmpl;
    FILE *f = fopen((base + "/file").c_str(), "w");
    ASSERT_NE(nullptr, f);
    fclose(f);
    ASSERT_EQ(0, symlink("file", (base + "/tofile").c_str()));
    ASSERT_EQ(0, symlink(".", (base + "/todir").c_str()));
    struct {
        std::string text;
        unsigned want;
    } const cases[] = {
        {"", 0},                          // stored as "/"
        {"/", 0},
        {"///", 0},
        {base, 0},
        {base + "/", 0},
        {base + "/todir/new", 0},
        {base + "/new/deeper/still/", 0},
        {"relative", RESTDEST_MSG_NOT_FULL},
        {" " + base, RESTDEST_MSG_NOT_FULL},
        {"./" + base, RESTDEST_MSG_NOT_FULL},
        {base + "/file", RESTDEST_MSG_NOT_DIR},
        {base + "/file/", RESTDEST_MSG_NOT_DIR},
        {base + "/file/sub/deeper", RESTDEST_MSG_NOT_DIR},
        {base + "/tofile/sub", RESTDEST_MSG_NOT_DIR},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.want, cgDestPathCheck(c.text.c_str())) << c.text;
    EXPECT_EQ(0u, cgDestPathCheck(nullptr));
    std::string cmd = "rm -rf '" + base + "'";
    EXPECT_EQ(0, system(cmd.c_str()));
}

TEST(DateLineRules, TwelveHourClockShowsAndReadsTheConventionalHours)
{
    struct Shown {
        int hour24, hour12, amPm;
    } const shown[] = {{0, 12, DATELINE_AM},  {1, 1, DATELINE_AM},   {11, 11, DATELINE_AM},
                       {12, 12, DATELINE_PM}, {13, 1, DATELINE_PM},  {23, 11, DATELINE_PM}};
    for (const Shown &s : shown) {
        int h = -1, p = -1;
        cgHourTo12(s.hour24, &h, &p);
        EXPECT_EQ(s.hour12, h) << s.hour24;
        EXPECT_EQ(s.amPm, p) << s.hour24;
    }
    struct Read {
        int hour12, amPm, hour24;
    } const read[] = {{12, DATELINE_AM, 0}, {12, DATELINE_PM, 12}, {0, DATELINE_AM, 0}, {0, DATELINE_PM, 12},
                      {1, DATELINE_PM, 13}, {11, DATELINE_PM, 23}, {11, DATELINE_AM, 11}, {7, DATELINE_AM, 7}};
    for (const Read &r : read)
        EXPECT_EQ(r.hour24, cgHourFrom12(r.hour12, r.amPm)) << r.hour12 << " " << r.amPm;
    // Every hour of the day comes back as itself, through the whole line too.
    for (int h = 0; h < 24; h++) {
        int h12 = 0, p = 0;
        cgHourTo12(h, &h12, &p);
        EXPECT_EQ(h, cgHourFrom12(h12, p));
        nfDate in = nf(2026, 12, 29, h, 30, 0), out{};
        DcgDateLineFields f{};
        cgDateLineShow(&in, true, &f);
        cgDateLineRead(&f, true, 59, &out);
        EXPECT_EQ(h, out.hour);
    }
}

TEST(DateLineRules, DayIsClampedToItsMonthAgainstTheCalendar)
{
    for (int year = DATELINE_YEAR_MIN; year <= DATELINE_YEAR_MAX; year++)
        for (int month = 1; month <= 12; month++) {
            int days = libraryDays(month, year);
            ASSERT_EQ(days, cgDaysInMonth(month, year)) << year << "-" << month;
            for (int day : {0, 1, 28, 29, 30, 31}) {
                DcgDateLineFields f{day, month, year, 10, 5, DATELINE_AM};
                nfDate out{};
                cgDateLineRead(&f, false, 0, &out);
                int want = day < 1 ? 1 : day > days ? days : day;
                ASSERT_EQ(want, out.day) << year << "-" << month << "-" << day;
            }
        }
    // 31 with February: 29 in a leap year, 28 otherwise.
    DcgDateLineFields feb{31, 2, 2024, 0, 0, DATELINE_AM};
    nfDate out{};
    cgDateLineRead(&feb, false, 0, &out);
    EXPECT_EQ(29, out.day);
    feb.year = 2026;
    cgDateLineRead(&feb, false, 0, &out);
    EXPECT_EQ(28, out.day);
}

TEST(DateLineRules, FieldsArePulledIntoTheirRangesAndTheSecondIsTheCallers)
{
    DcgDateLineFields f{15, 13, 2100, 25, 75, DATELINE_AM};
    nfDate out{};
    cgDateLineRead(&f, false, 59, &out);
    EXPECT_EQ(DATELINE_YEAR_MAX, GetTwo(out.year));
    EXPECT_EQ(12, out.mon);
    EXPECT_EQ(23, out.hour);
    EXPECT_EQ(59, out.min);
    EXPECT_EQ(59, out.sec);
    f = {15, 0, 1900, 0, 0, DATELINE_AM};
    cgDateLineRead(&f, false, 0, &out);
    EXPECT_EQ(DATELINE_YEAR_MIN, GetTwo(out.year));
    EXPECT_EQ(1, out.mon);
    EXPECT_EQ(0, out.sec);
    // A date outside the line's years (the open lower bound of a query) shows at the limits.
    nfDate low = nf(0, 1, 1, 0, 0, 0);
    DcgDateLineFields shown{};
    cgDateLineShow(&low, false, &shown);
    EXPECT_EQ(DATELINE_YEAR_MIN, shown.year);
    nfDate back = nf(2026, 12, 29, 14, 7, 33), again{};
    cgDateLineShow(&back, false, &shown);
    cgDateLineRead(&shown, false, 33, &again);
    EXPECT_EQ(0, memcmp(&back, &again, sizeof back));
}
