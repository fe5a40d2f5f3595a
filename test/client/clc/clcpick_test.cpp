// The pick list: answers that choose entries, the row and size formats, the screen layout and the paging dialogue.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/clc/clcpick.h"
#include "common/ba/restobj.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "test/client/clc/clcfixture.h"

[[maybe_unused]] static const char trSrcFile[] = "clcpick_test.cpp";

namespace {

// Runs fn with standard output in a file (and standard input from input) and returns what it
// printed.
template <typename F>
std::string run(const std::string &input, F fn)
{
    char inPath[128];
    clcTempName(inPath, sizeof(inPath), "clcpicki");
    int in = mkstemp(inPath);
    EXPECT_GE(in, 0);
    EXPECT_EQ((ssize_t)input.size(), write(in, input.data(), input.size()));
    lseek(in, 0, SEEK_SET);
    int savedIn = dup(0);
    dup2(in, 0);
    __fpurge(stdin);
    clearerr(stdin);
    std::string text = clcPrinted(fn);
    dup2(savedIn, 0);
    __fpurge(stdin);
    clearerr(stdin);
    close(savedIn);
    close(in);
    unlink(inPath);
    return text;
}

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> v;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

nfDate dateOf(int year, int month, int day, int hour, int minute, int second)
{
    nfDate d{};
    d.year[0] = (uint8)(year >> 8);
    d.year[1] = (uint8)year;
    d.mon = (uint8)month;
    d.day = (uint8)day;
    d.hour = (uint8)hour;
    d.min = (uint8)minute;
    d.sec = (uint8)second;
    return d;
}

// A restore object whose list holds entries the test owns (the array is the object's).
struct PickList : ::testing::Test {
    RestoreObj *ro = nullptr;
    std::vector<restEntry_t> entries;
    std::vector<std::string> names;

    void SetUp() override
    {
        // Messages to standard output, from the catalogue of the build.
        ASSERT_NE(nullptr, newNlsGlobalObject(nullptr));
        char repository[NL_REPOSITORY_NAME_SIZE] = "";
        ASSERT_EQ(0, nlinit(repository, 10, nullptr, HV_TEST_CATALOG_DIR));
        ro = new_RestoreObj(nullptr, RM_COPY_BACKUP, nullptr, nullptr);
        ASSERT_NE(ro, nullptr);
    }
    void TearDown() override
    {
        pkFreeEntries();
        delete_RestoreObj(ro);
    }
    // n entries /dir/f01 ... in order; reserve first so the pointers stay.
    void make(int n)
    {
        entries.assign((size_t)n, restEntry_t{});
        names.resize((size_t)n);
        for (int i = 0; i < n; i++) {
            char name[16];
            snprintf(name, sizeof(name), "/f%02d", i + 1);
            names[(size_t)i] = name;
            restEntry_t &e = entries[(size_t)i];
            e.fsID = 1;
            e.path = "/dir";
            e.name = names[(size_t)i].data();
            e.attrib.size = (uint64)(i + 1) * 100;
            e.attrib.date = dateOf(2026, 1, 5, 10, 0, 0);
            e.active = 1;
        }
        attach();
    }
    void attach()
    {
        ro->entries = static_cast<restEntry_t **>(
            HV_MALLOC((int32)(entries.size() * sizeof(restEntry_t *))));
        ASSERT_NE(ro->entries, nullptr);
        for (size_t i = 0; i < entries.size(); i++)
            ro->entries[i] = &entries[i];
        ro->numEntries = ro->capacity = (uint32)entries.size();
    }
    std::set<int> chosen()
    {
        std::set<int> s;
        for (int i = 1; i <= pkEntryCount(); i++)
            if (!pkEntry(i)->done)
                s.insert(i);
        return s;
    }
};

TEST_F(PickList, AnswersChooseToggleAndUnchooseEntries)
{
    struct Case {
        std::set<int> before;
        const char *answer;
        std::set<int> after;
    } cases[] = {
        {{}, "7", {7}},
        {{7}, "7", {}},
        {{}, "7+", {7}},
        {{7}, "7-", {}},
        {{}, "3:9+", {3, 4, 5, 6, 7, 8, 9}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "3:9-", {1, 2, 10, 11, 12}},
        {{}, "1 4 6", {1, 4, 6}},
        {{}, "2,4", {2, 4}},
        {{}, "5 5", {}},
        // Without a sign only the end of the range is toggled; the start stays for the next one.
        {{}, "3:9", {9}},
        {{}, "3:9 5+", {3, 4, 5, 9}},
        // A finished range does not reach into the next one.
        {{}, "7+ 9+", {7, 9}},
        {{}, "7+9+", {7, 9}},
        {{}, "1:2+ 10:11+", {1, 2, 10, 11}},
        {{}, "  4+,,6", {4, 6}},
        {{}, "1+ 2-", {1}},
        {{}, "9:3+", {}},
        {{}, "0 13 99", {}},
        {{4}, "", {4}},
        {{}, "x", {}},
    };
    make(12);
    ASSERT_EQ(pkInitEntries(ro), 12);
    for (const Case &c : cases) {
        for (int i = 1; i <= 12; i++)
            pkHighlightEntry(ro, i, c.before.count(i) ? PK_CHOOSE : PK_UNCHOOSE);
        ProcessAnswer(ro, c.answer);
        EXPECT_EQ(chosen(), c.after) << "answer '" << c.answer << "'";
    }
}

TEST_F(PickList, EntriesAreShownSortedWithTheirHardLinksAndStartNotChosen)
{
    make(4);
    // Listed out of order; f02 carries two further hard links; f03 has an older version.
    static char link1[] = "/l1", link2[] = "/l2";
    restEntry_t l1{}, l2{};
    l1.fsID = l2.fsID = 1;
    l1.path = l2.path = "/other";
    l1.name = link1;
    l2.name = link2;
    entries[1].nextLink = &l1;
    l1.nextLink = &l2;
    entries[3].name = names[2].data();
    entries[3].attrib.date = dateOf(2025, 12, 1, 8, 0, 0);
    std::swap(ro->entries[0], ro->entries[2]);
    ASSERT_EQ(pkInitEntries(ro), 6);
    std::vector<std::string> shown;
    for (int i = 1; i <= 6; i++)
        shown.push_back(std::string(pkEntry(i)->path) + pkEntry(i)->name);
    EXPECT_EQ(shown, (std::vector<std::string>{"/dir/f01", "/dir/f02", "/other/l1", "/other/l2",
                                               "/dir/f03", "/dir/f03"}));
    EXPECT_EQ(pkEntry(5)->attrib.date.year[1], (uint8)(2026 & 0xFF));  // newest version first
    EXPECT_TRUE(chosen().empty());
    EXPECT_EQ(pkEntry(0), nullptr);
    EXPECT_EQ(pkEntry(7), nullptr);
    pkHighlightEntry(ro, 7, PK_CHOOSE);  // ignored
    pkHighlightEntry(ro, 3, PK_TOGGLE);
    EXPECT_EQ(chosen(), (std::set<int>{3}));
    EXPECT_EQ(l1.done, 0u);
}

TEST_F(PickList, RowFormatsOfRestoreAndRetrieve)
{
    make(3);
    entries[0].attrib.size = 1234567;
    entries[0].attrib.date = dateOf(2026, 3, 7, 9, 5, 1);
    entries[1].active = 0;
    entries[2].attrib.attrOrigin = 2;  // stored through the client API
    entries[2].attrib.size = 99614721;
    ASSERT_EQ(pkInitEntries(ro), 3);
    char line[PK_LINE_SIZE];
    char d1[DATE_TEXT_SIZE], t1[DATE_TEXT_SIZE], d2[DATE_TEXT_SIZE], t2[DATE_TEXT_SIZE];
    dateFmt(&entries[0].attrib.date, d1, t1);
    dateFmt(&entries[1].attrib.date, d2, t2);
    EXPECT_EQ(pkFormatEntry(ro, nullptr, PK_KIND_RESTORE, line, "/home", 1), 0);
    EXPECT_EQ(std::string(line), std::string(d1) + " " + t1 + "       1234567  A   /home/dir/f01");
    EXPECT_EQ(pkFormatEntry(ro, nullptr, PK_KIND_RESTORE, line, "/home", 2), 0);
    EXPECT_EQ(std::string(line), std::string(d2) + " " + t2 + "           200  I   /home/dir/f02");
    pkHighlightEntry(ro, 2, PK_CHOOSE);
    EXPECT_EQ(pkFormatEntry(ro, nullptr, PK_KIND_RETRIEVE, line, "/home", 2), 1);
    EXPECT_EQ(std::string(line), std::string(d2) + " " + t2 + "           200   /home/dir/f02");
    EXPECT_EQ(pkFormatEntry(ro, nullptr, PK_KIND_ARCHDEL, line, "/home", 3), 0);
    EXPECT_EQ(std::string(line), std::string(d2) + " " + t2 + " API    99614K   /home/dir/f03");
    // The root file space is not shown twice.
    pkFormatEntry(ro, nullptr, PK_KIND_RETRIEVE, line, "/", 1);
    EXPECT_EQ(std::string(line), std::string(d1) + " " + t1 + "       1234567   /dir/f01");
    strcpy(line, "junk");
    EXPECT_EQ(pkFormatEntry(ro, nullptr, PK_KIND_RESTORE, line, "/home", 4), 0);
    EXPECT_STREQ(line, "");
}

TEST(PickSizes, ApiSizesScaleToThirteenColumns)
{
    struct { uint64 size; const char *text; } cases[] = {
        {0, "API  UNKNOWN "},
        {~(uint64)0, "API  UNKNOWN "},
        {500, "API      500B"},
        {99614720, "API 99614720B"},
        {99614721, "API    99614K"},
        {(uint64)1 << 40, "AP1099511627K"},
        {((uint64)1 << 40) + 1, "API  1099511M"},
        {((uint64)1 << 46) + 1, "API    70368G"},
        {((uint64)1 << 56) + 1, "API    72057T"},
    };
    for (const auto &c : cases) {
        char text[PK_SIZE_TEXT_SIZE];
        pkApiSizeText(c.size, text);
        EXPECT_STREQ(text, c.text) << c.size;
        EXPECT_EQ(strlen(text), 13u);
    }
}

TEST(PickFit, StringsAreShiftedAndCut)
{
    struct { const char *in; int offset, width; const char *out; } cases[] = {
        {"abcdef", 0, 3, "abc"}, {"abcdef", 2, 3, "cde"}, {"abcdef", 4, 10, "ef"},
        {"abc", 3, 5, ""},       {"abc", 5, 3, " "},      {nullptr, 0, 5, ""},
        {"abc", 0, 0, ""},
    };
    for (const auto &c : cases) {
        char out[32] = "junk";
        FitStringToScreenSize(out, c.in, c.offset, c.width);
        EXPECT_STREQ(out, c.out) << (c.in ? c.in : "(null)") << " " << c.offset;
    }
    FitStringToScreenSize(nullptr, "abc", 0, 3);
}

// The row numbers of the entries a screen shows, and its ruler line.
struct Screen {
    std::vector<int> rows;
    std::vector<bool> marks;
    std::string ruler;
    size_t lineCount = 0;
    int fillers = 0;
};

// A row "%c%5d. | text": its number and whether it is marked chosen.
bool rowOf(const std::string &l, int *number, bool *chosen)
{
    if (l.size() < 9 || (l[0] != ' ' && l[0] != 'x'))
        return false;
    size_t i = 1;
    while (i < l.size() && l[i] == ' ')
        i++;
    size_t digits = i;
    while (i < l.size() && l[i] >= '0' && l[i] <= '9')
        i++;
    if (i == digits || l.compare(i, 4, ". | ") != 0)
        return false;
    *number = std::stoi(l.substr(digits, i - digits));
    *chosen = l[0] == 'x';
    return true;
}

std::vector<Screen> screensOf(const std::string &text)
{
    std::vector<Screen> v;
    for (const std::string &l : linesOf(text)) {
        if (l.find("     #    ") == 0 || v.empty()) {
            if (l.find("     #    ") == 0)
                v.emplace_back();
            else
                continue;
        }
        Screen &s = v.back();
        s.lineCount++;
        int number = 0;
        bool chosen = false;
        if (rowOf(l, &number, &chosen)) {
            s.rows.push_back(number);
            s.marks.push_back(chosen);
        } else if (l == "        | ") {
            s.fillers++;
        } else if (l.size() > 8 && l.compare(0, 8, "        ") == 0 &&
                   l.find_first_of("0123456789") != std::string::npos) {
            s.ruler = l.substr(8);
        }
    }
    return v;
}

TEST_F(PickList, ScreenOfTwentyThreeRowsHoldsFourteenEntries)
{
    make(20);
    ASSERT_EQ(pkInitEntries(ro), 20);
    pkHighlightEntry(ro, 2, PK_CHOOSE);
    int page = 0;
    std::string out = run("", [&] {
        page = DisplayList(ro, nullptr, PK_KIND_RESTORE, "/home", 1, 22, 79, 0);
    });
    EXPECT_EQ(page, 14);
    // Title, blank, header, dashes, rows, ruler and three help lines; the prompt ends it.
    EXPECT_EQ(linesOf(out).size(), 23u) << out;
    std::vector<Screen> s = screensOf(out);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].rows, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_FALSE(s[0].marks[0]);
    EXPECT_TRUE(s[0].marks[1]);
    EXPECT_EQ(s[0].ruler.size(), 71u);
    EXPECT_EQ(s[0].ruler.substr(0, 22), "---------10--------20-");
    EXPECT_NE(out.find("     #    Date       Time"), std::string::npos) << out;

    // The last entries, the rest filled; shifted 15 columns to the right.
    out = run("", [&] {
        page = DisplayList(ro, nullptr, PK_KIND_RETRIEVE, "/home", 15, 22, 79, 15);
    });
    s = screensOf(out);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].rows, (std::vector<int>{15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(s[0].fillers, 8);
    EXPECT_EQ(s[0].ruler.substr(0, 16), "----20--------30");
    EXPECT_EQ(linesOf(out).size(), 23u);
    EXPECT_EQ(page, 14);
}

TEST_F(PickList, DialoguePagesShiftsAndConfirms)
{
    make(30);
    int result = -1;
    // Output goes to a file: the screen is 23 x 1024, a page 14 entries.
    std::string out = run("D\nD\nD\nU\nB\nB\nT\nG 5\nG 0\nG\nG 99\n3+\nr\nR 500\nR500\nR 500\n"
                          "L 1040\n+\n-\n4:6+\nO\n",
                          [&] { result = pkPickHandler(ro, nullptr, "/home", PK_KIND_RETRIEVE); });
    EXPECT_EQ(result, 1);
    std::vector<Screen> s = screensOf(out);
    std::vector<int> tops;
    for (const Screen &x : s)
        tops.push_back(x.rows.empty() ? 0 : x.rows[0]);
    EXPECT_EQ(tops, (std::vector<int>{1, 15, 29, 29, 15, 17, 17, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
                                      5, 5, 5}));
    ASSERT_EQ(s.size(), 21u);
    // R moves 20 columns, R 500 three times stops at 1053, L 1040 goes back to 13.
    EXPECT_EQ(s[13].ruler.substr(0, 10), "---------3");
    EXPECT_EQ(s[16].ruler.substr(0, 7), "------1");
    EXPECT_EQ(s[16].ruler.substr(6, 4), "1060");
    EXPECT_EQ(s[17].ruler.substr(0, 8), "------20");
    // After "-" nothing is chosen; "4:6+" chose three entries, and only they go on.
    int kept = 0;
    for (const restEntry_t &e : entries)
        kept += e.done ? 0 : 1;
    EXPECT_EQ(kept, 3);
    EXPECT_EQ(entries[3].done, 0u);
    EXPECT_EQ(entries[5].done, 0u);
    EXPECT_EQ(pkEntryCount(), 0);  // the pick array is gone
}

TEST_F(PickList, CancelEndOfInputAndConfirmingNothing)
{
    struct { const char *input; int result; int kept; } cases[] = {
        {"1+\nC\n", 0, 1}, {"1+\nq\n", 0, 1}, {"1+\n", 0, 1}, {"O\n", 1, 0}, {"\n2\nO\n", 1, 1},
    };
    for (const auto &c : cases) {
        make(5);
        int result = -1;
        run(c.input, [&] { result = pkPickHandler(ro, nullptr, "/home", PK_KIND_RESTORE); });
        EXPECT_EQ(result, c.result) << c.input;
        int kept = 0;
        for (const restEntry_t &e : entries)
            kept += e.done ? 0 : 1;
        EXPECT_EQ(kept, c.kept) << c.input;
        HV_FREE(ro->entries);
        ro->entries = nullptr;
    }
}

}  // namespace
