// QUERY list formats: the API size column, the backup, archive, file-space and access-rule lines as tables of cases.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/clc/clcdisp.h"
#include "client/clc/clcqryfmt.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "test/client/clc/clcfixture.h"

namespace {

std::string apiSize(uint64 size)
{
    char out[CLC_SIZE_TEXT_SIZE];
    clcApiSizeText(size, out);
    return out;
}

}  // namespace

// Decimal units chosen by the odd thresholds; the number is truncated, never rounded up.
TEST(ClcQuery, ApiSizeColumn)
{
    struct { uint64 size; const char *want; } cases[] = {
        {0, "API           0 B"},
        {1, "API           1 B"},
        {99614720ull, "API    99614720 B"},                 // at the threshold: still bytes
        {99614721ull, "API       99614 K"},                 // just above: thousands
        {(uint64)1 << 40, "API  1099511627 K"},             // at 2^40: still K
        {((uint64)1 << 40) + 1, "API     1099511 M"},
        {(uint64)1 << 46, "API    70368744 M"},
        {((uint64)1 << 46) + 1, "API       70368 G"},
        {(uint64)1 << 56, "API    72057594 G"},
        {((uint64)1 << 56) + 1, "API       72057 T"},
        {0xFFFFFFFEull, "API     4294967 K"},
        {0xFFFFFFFFull, "API     UNKNOWN  "},               // all ones in 32 bits
        {~(uint64)0, "API     UNKNOWN  "},                  // and in 64
        {~(uint64)0 - 1, "API    18446744 T"},
    };
    for (const auto &c : cases) {
        std::string got = apiSize(c.size);
        EXPECT_EQ(got, c.want) << c.size;
        // The column is always the 17 characters of the ordinary size column.
        EXPECT_EQ(got.size(), 17u) << c.size;
    }
}

TEST(ClcQuery, ListLines)
{
    char line[CLC_QRY_LINE_SIZE];
    struct { std::string got, want; } cases[4];
    clcBackLine(line, sizeof(line), "1,234", "01/05/26", "10:00:00", "STANDARD", 'A', "/home",
                "/ann", "/a.c");
    cases[0] = {line, "            1,234    01/05/26 10:00:00    STANDARD    A  /home/ann/a.c"};
    // Class names are cut at 10 characters.
    clcBackLine(line, sizeof(line), "0", "01/05/26", "10:00:00", "AVERYLONGCLASS", 'I', "/h",
                "", "/x");
    cases[1] = {line, "                0    01/05/26 10:00:00    AVERYLONGC  I  /h/x"};
    clcArchLine(line, sizeof(line), "12", "01/06/26", "10:00:00", "/home", "/ann", "/a.c",
                "never", "d1");
    cases[2] = {line, "               12    01/06/26 10:00:00    /home/ann/a.c never d1"};
    clcFsLine(line, sizeof(line), 2, "01/10/26", "20:00:00", "EXT4", "/home");
    cases[3] = {line, "  2   01/10/26 20:00:00  EXT4     /home       "};
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(ClcQuery, AccessLines)
{
    char line[CLC_QRY_LINE_SIZE];
    struct { int number; const char *type, *node, *user, *name, *want; } cases[] = {
        {-1, "Backup", "BOB", "root", "*", "Backup   BOB         root        *"},
        {3, "Archive", "CAROL", "carol", "/home/ann/*/*",
         "  3   Archive  CAROL       carol       /home/ann/*/*"},
        // Names longer than the columns push the rest right instead of being cut.
        {-1, "Backup", "AVERYLONGNODE", "u", "/x", "Backup   AVERYLONGNODE  u           /x"},
    };
    for (const auto &c : cases) {
        clcAccessLine(line, sizeof(line), c.number, c.type, c.node, c.user, c.name);
        EXPECT_STREQ(line, c.want);
    }
}

// Objects stored through the client API: the same lines with the API size column, and the
// root file space left out in front of a path that begins with the delimiter.
TEST(ClcQuery, ScaledLinesOfApiObjects)
{
    Attrib a;
    memset(&a, 0, sizeof(a));
    ServerAttrib s;
    memset(&s, 0, sizeof(s));
    a.size = 99614721ull;
    s.state = 2;
    fileSpec_t *spec = fmNewFileSpec("/", "/etc", "/x");
    ASSERT_NE(spec, nullptr);
    char line[CLC_QRY_LINE_SIZE];
    char date[] = "01/05/26", time[] = "10:00:00", path[] = "/etc", name[] = "/x";
    char mc[] = "STANDARD", exp[] = "never", desc[] = "d1";
    ScaleFileSizeBa(a, s, date, time, line, spec, path, name, mc);
    EXPECT_STREQ(line, "API       99614 K    01/05/26 10:00:00    STANDARD    I  /etc/x");
    ScaleFileSizeAr(a, s, date, time, line, spec, path, name, exp, desc);
    EXPECT_STREQ(line, "API       99614 K    01/05/26 10:00:00    /etc/x never d1");
    fmDeleteFileSpec(spec);
    fileSpec_t *home = fmNewFileSpec("/home", "/ann", "/a.c");
    ASSERT_NE(home, nullptr);
    EXPECT_STREQ(clcShownFs(home, "/ann"), "/home");
    EXPECT_STREQ(clcShownFs(home, ""), "/home");
    fmDeleteFileSpec(home);
}


// Output into a file: no prompts, the screen 1024 columns wide; a line is cut into pieces of
// that width, at most 2046 characters of it shown, trailing blanks and line ends dropped.
TEST(ClcQuery, DisplayCutsLinesToTheScreenWidth)
{
    struct { std::string text; std::string want; int lines; int rc; } cases[] = {
        {"", "", 0, CLC_DISPLAY_EMPTY},
        {"abc  \n\n", "abc\n", 1, 0},
        {"   ", "\n", 1, 0},                                      // a blank line keeps its row
        {std::string(1024, 'x'), std::string(1024, 'x') + "\n", 1, 0},
        {std::string(1025, 'y'), std::string(1024, 'y') + "\ny\n", 2, 0},
        {std::string(3000, 'z'),
         std::string(1024, 'z') + "\n" + std::string(1022, 'z') + "\n", 2, 0},
    };
    for (const auto &c : cases) {
        int lineCount = 0, rc = -1;
        HvcDisplayStart();
        std::string out =
            clcPrinted([&] { rc = HvcDisplayResp(c.text.c_str(), CLC_QRY_BACKUP, &lineCount); });
        EXPECT_EQ(rc, c.rc) << c.text.size();
        EXPECT_EQ(out, c.want) << c.text.size();
        EXPECT_EQ(lineCount, c.lines) << c.text.size();
    }
}
