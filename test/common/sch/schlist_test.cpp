// The schedule listing's text helpers: interval texts by unit, value and form, days of the week, dates.
#include <gtest/gtest.h>
#include <string>
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/sch/schlist.h"

namespace {

class SchedText : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(nullptr, newNlsGlobalObject(nullptr));
        char repository[NL_REPOSITORY_NAME_SIZE];
        ASSERT_EQ(0, nlinit(repository, 10, nullptr, HV_TEST_CATALOG_DIR));
    }
    static std::string msg(unsigned n)
    {
        char text[NL_MSGTEXT_SIZE];
        nlsprintf(text, n);
        return text;
    }
};

TEST_F(SchedText, IntervalsFollowTheirUnitsFormAndSpacing)
{
    struct Case {
        uint32 value, unit;
        int form;
        unsigned msgNum;
        const char *format;     // what surrounds the text: "N" value, "T" text
    } cases[] = {
        {1, 0, 1, 11063, "N T "}, {5, 0, 1, 11065, "N T "}, {5, 0, 0, 11064, "N T "},
        {1, 1, 1, 11066, "N T "}, {2, 1, 1, 11068, "N T "}, {1, 1, 0, 11067, "N T "},
        {1, 2, 1, 11069, "N T "}, {3, 2, 1, 11071, "N T "}, {3, 2, 0, 11070, "N T "},
        // From unit 3 on the singular takes two trailing blanks.
        {1, 3, 1, 11072, "N T  "}, {2, 3, 1, 11048, "N T "}, {1, 3, 0, 11047, "N T  "},
        {1, 4, 1, 11049, "N T  "}, {4, 4, 1, 11051, "N T "}, {4, 4, 0, 11050, "N T "},
        {1, 5, 1, 11052, "N T  "}, {9, 5, 1, 11031, "N T "}, {9, 5, 0, 11030, "N T "},
        {1, 6, 1, 11032, "N T  "}, {7, 6, 1, 11034, "N T "}, {7, 6, 0, 11033, "N T "},
        // Units 7 and 8 show their text alone, whatever the value.
        {1, 7, 1, 11037, "T"}, {3, 7, 1, 11037, "T"}, {3, 7, 0, 11038, "T"},
        {1, 8, 1, 11035, "T"}, {0, 8, 0, 11036, "T"},
    };
    for (const Case &c : cases) {
        std::string want;
        for (const char *f = c.format; *f; f++)
            want += *f == 'N' ? std::to_string(c.value) : *f == 'T' ? msg(c.msgNum) : std::string(1, *f);
        char buffer[SCH_SHOW_SIZE];
        EXPECT_EQ(want, showInterval(c.value, c.unit, c.form, buffer))
            << "value " << c.value << " unit " << c.unit << " form " << c.form;
        EXPECT_FALSE(msg(c.msgNum).empty()) << c.msgNum;
    }
    char buffer[SCH_SHOW_SIZE];
    EXPECT_EQ(msg(11039) + "12)", showInterval(1, 12, 1, buffer));
}

TEST_F(SchedText, DaysOfWeekAndUnknownCodes)
{
    struct Case {
        uint32 code;
        unsigned msgNum;
    } cases[] = {{0, 11058}, {1, 11023}, {2, 11053}, {3, 11054}, {4, 11055}, {5, 11056},
                 {6, 11057}, {99, 11059}, {100, 11060}, {101, 11061}, {7, 11062}, {98, 11062},
                 {102, 11062}};
    for (const Case &c : cases) {
        char buffer[SCH_SHOW_SIZE];
        EXPECT_EQ(msg(c.msgNum), showDayOfWeek(c.code, buffer)) << c.code;
    }
}

TEST_F(SchedText, DatesAsMonthDayYearHourMinuteOrNone)
{
    struct Case {
        uint16 year;
        uint8 mon, day, hour, min;
        const char *want;       // null: the text of message 11040
    } cases[] = {
        {2030, 1, 2, 3, 4, "01/02/2030 03:04"}, {1999, 12, 31, 23, 59, "12/31/1999 23:59"},
        {5, 7, 8, 0, 0, "07/08/   5 00:00"}, {0, 1, 1, 0, 0, nullptr}, {65535, 0, 0, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        nfDate d = {{(uint8)(c.year >> 8), (uint8)c.year}, c.mon, c.day, c.hour, c.min, 30};
        char buffer[SCH_SHOW_SIZE];
        EXPECT_EQ(c.want != nullptr ? std::string(c.want) : msg(11040), CsShowDate(&d, buffer))
            << c.year;
    }
}

}  // namespace
