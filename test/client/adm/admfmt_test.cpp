// The answer formatter: separators and the list form by width, wrapping, "~" and "\~", the "-" break, number, float, date and aggregate cells, list alignment, delimited rows.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "client/adm/admfmt.h"
#include "test/client/adm/admfixture.h"

namespace {

std::vector<std::string> wrap(const std::string &text, int width)
{
    admText_t t = {nullptr, 0, 0};
    EXPECT_EQ(0, admTextSet(&t, text.data(), text.size()));
    std::vector<std::string> lines;
    std::string line;
    while (admTextLeft(&t)) {
        FormatText(&t, line, width);
        lines.push_back(line);
        if (lines.size() > 100)
            break;
    }
    admTextFree(&t);
    return lines;
}

TEST(AdmFormatText, WrapsBreaksAndEscapes)
{
    struct Case {
        const char *text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 8, {"one two", "three"}},
        {"abcdefghij", 4, {"abc-", "def-", "ghij"}},
        {"first~second", 20, {"first\n", "second"}},
        {"a \\~ b", 20, {"a ~ b"}},
        {"x\\~", 20, {"x\\\n"}},
        {"word verylongword", 6, {"word", "veryl-", "ongwo-", "rd"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.lines, wrap(c.text, c.width)) << c.text << " in " << c.width;
}

TEST(AdmFormatText, AlignText)
{
    EXPECT_EQ("ab   ", AlignText("ab", 5, 1));
    EXPECT_EQ("   ab", AlignText("ab", 5, 2));
    EXPECT_EQ(" ab  ", AlignText("ab", 5, 0));
    EXPECT_EQ("    ", AlignText("", 4, 3));
    EXPECT_EQ("toolong", AlignText("toolong", 3, 1));
}

TEST(AdmFormatFloat, RoundsOnItsDecimalDigits)
{
    struct Case {
        const char *text;
        int decimals;
        const char *shown;
    } cases[] = {
        {"2.25", 1, "2.3"},     {"1.005", 2, "1.01"},   {"2.249", 1, "2.2"},
        {"-2.25", 1, "-2.3"},   {"0.04", 1, "0.0"},     {"1234567.891", 2, "1,234,567.89"},
        {"9.99", 1, "10.0"},    {"7", 0, "7"},          {"5000000000.5", 0, "5,000,000,001"},
        {" 3.5 ", 0, "4"},
    };
    for (const Case &c : cases) {
        std::string out;
        EXPECT_EQ(0, admFormatFloat(c.text, strlen(c.text), c.decimals, out)) << c.text;
        EXPECT_EQ(c.shown, out) << c.text;
    }
    std::string out;
    for (const char *bad : {"", "abc", "1.2.3", "1e5", "99999999999999999999999"})
        EXPECT_NE(0, admFormatFloat(bad, strlen(bad), 1, out)) << bad;
}

// The widths a table of three 10-wide columns takes in a given width.
struct Layout {
    int list;
    int separator;
};
Layout layout(int width, int displayMode)
{
    AdmStream s;
    s.table("", {{10, 1, "A"}, {10, 1, "B"}, {10, 1, "C"}}).tableEnd();
    AdmFeed f(s.b, 7);
    admTable_t t;
    EXPECT_EQ(0, BeginTabularOutput(&t, &f.r, width, 21, displayMode));
    Layout l = {t.list, t.separator};
    EndTabularOutput(&t);
    return l;
}

TEST(AdmTable, SeparatorAndListByWidth)
{
    EXPECT_EQ(0, layout(80, 0).list);
    EXPECT_EQ(5, layout(80, 0).separator);
    EXPECT_EQ(1, layout(33, 0).separator);
    EXPECT_EQ(1, layout(32, 0).separator);
    EXPECT_EQ(1, layout(31, 0).list);
    EXPECT_EQ(0, layout(31, 1).list);
    EXPECT_EQ(0, layout(31, 1).separator);
    EXPECT_EQ(1, layout(80, 2).list);
}

// Every line of a table record, formatted in width.
std::string render(const AdmStream &s, int width, int displayMode, char delimiter, int *rc)
{
    AdmFeed f(s.b, 3);
    admTable_t t;
    std::string out, line;
    *rc = BeginTabularOutput(&t, &f.r, width, 21, displayMode);
    if (*rc == 0 && delimiter == ' ') {
        while (FormatTableTitle(&t, line) == 0)
            out += line;
        while (FormatTableHeadings(&t, line) == 0)
            out += line;
    }
    while (*rc == 0) {
        *rc = FormatTableLine(&t, &f.r, line, delimiter);
        if (*rc == 0)
            out += line;
    }
    EndTabularOutput(&t);
    return out;
}

class AdmTableTest : public AdmTest {};

TEST_F(AdmTableTest, TableWithWrappedCellsNumbersAndDates)
{
    AdmStream s;
    s.table("Title", {{6, 1, "Name"}, {9, 2, "Count"}, {5, 2, "Value Ratio"}});
    s.str("alpha beta").num(3, (uint32)-1234567).flt("2.25", 1);
    s.str("g").num(2, 42).flt("1.005", 2);
    s.tableEnd();
    int rc;
    std::string out = render(s, 80, 0, ' ', &rc);
    EXPECT_EQ(-1, rc);
    // Digits that do not fit go on in the next line, indented by one blank.
    EXPECT_EQ("Title\n"
              "Name           Count     Value\n"
              "                         Ratio\n"
              "------     ---------     -----\n"
              "alpha      -1,234,56       2.3\n"
              " beta              7\n"
              "g                 42      1.01\n",
              out);
}

TEST_F(AdmTableTest, ListFormAlignsTheColons)
{
    AdmStream s;
    s.table("T", {{30, 1, "Node Name"}, {30, 1, "Id"}, {30, 2, "Size"}});
    s.str("NODE1").num(2, 1).num(2, 1000).str("NODE2").num(2, 2).num(2, 0).tableEnd();
    int rc;
    std::string out = render(s, 40, 0, ' ', &rc);
    EXPECT_EQ(-1, rc);
    EXPECT_EQ("T\n"
              "Node Name: NODE1\n"
              "       Id: 1\n"
              "     Size: 1,000\n"
              "\n"
              "Node Name: NODE2\n"
              "       Id: 2\n"
              "     Size: 0\n"
              "\n",
              out);
}

TEST_F(AdmTableTest, DelimitedQuotesADelimiterAndSkipsTitleAndHeadings)
{
    AdmStream s;
    s.table("T", {{10, 1, "A"}, {10, 1, "B"}, {10, 1, "C"}});
    s.str("x,y").num(2, 5).cell(253, 0, {}).tableEnd();
    int rc;
    EXPECT_EQ("\"x,y\",5,\n", render(s, ADM_WIDE, 1, ',', &rc));
    EXPECT_EQ(-1, rc);
    EXPECT_EQ("x,y\t5\t\n", render(s, ADM_WIDE, 1, '\t', &rc));
}

TEST_F(AdmTableTest, AggregateAndDates)
{
    AdmStream s;
    s.table("", {{30, 1, "Agg"}, {30, 1, "D"}, {30, 1, "T"}, {30, 1, "DT"}});
    s.cell(0, 0, {}).str("/home").str("EXT4").num(2, 7).cell(0xFE, 0, {});
    s.date(10).date(11).date(12).tableEnd();
    int rc;
    std::string out = render(s, 200, 1, ',', &rc);
    EXPECT_EQ(-1, rc);
    EXPECT_EQ("/home EXT4 7,12/29/26,03:04:05,12/29/26 03:04:05\n", out);
}

TEST_F(AdmTableTest, MalformedCellsStopWithFour)
{
    // unread: the bad cell's value bytes, which are never taken from the stream.
    struct Case {
        const char *what;
        AdmStream cell;
        size_t unread;
    } cases[] = {
        {"integer of 5 bytes", AdmStream().cell(2, 0, {0, 0, 0, 0, 1}), 5},
        {"float text of 32 bytes", AdmStream().flt(std::string(32, '1'), 0), 32},
        {"date of 8 bytes", AdmStream().cell(10, 0, {0, 0, 0, 0, 0, 0, 0, 0}), 8},
        {"unknown type", AdmStream().cell(77, 0, {}), 0},
        {"nested aggregate", AdmStream().cell(0, 0, {}).cell(0, 0, {}), 0},
        {"end inside a row", AdmStream().str("a").tableEnd(), 0},
    };
    for (Case &c : cases) {
        AdmStream s;
        s.table("", {{10, 1, "A"}, {10, 1, "B"}});
        size_t stop = s.b.size() + c.cell.b.size() - c.unread;
        s.b.insert(s.b.end(), c.cell.b.begin(), c.cell.b.end());
        s.str("tail").str("tail").tableEnd();
        for (size_t part : {(size_t)1, (size_t)5, s.b.size()}) {
            AdmFeed f(s.b, part);
            admTable_t t;
            std::string line;
            int rc = BeginTabularOutput(&t, &f.r, 80, 21, 0);
            while (rc == 0)
                rc = FormatTableLine(&t, &f.r, line, ' ');
            EndTabularOutput(&t);
            EXPECT_EQ(4, rc) << c.what;
            EXPECT_EQ(1, f.r.broken) << c.what;
            EXPECT_EQ(stop, f.consumed()) << c.what << ": read up to the bad cell's header only";
        }
    }
}

}  // namespace
