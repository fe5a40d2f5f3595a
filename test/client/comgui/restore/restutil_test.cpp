// The restore's pure decisions as tables: the replace mapping both ways, the choice of path, the preserve-path value and the restartable rows with codes inside and outside their tables.
#include <gtest/gtest.h>
#include <cstring>
#include "client/comgui/restore/dcgrestutil.h"
#include "client/comgui/tree/dcgtree.h"
#include "common/ba/restobj.h"

// Checks the restore's decision functions with tables of inputs and expected results, without a
// window or a server. Each row builds its records afresh, calls one or two static functions and
// compares the outputs, so rows do not depend on one another. The replace choice is tested in both
// directions: from the flags to the engine's mode, and from the dialog's value to the flags and on
// to the mode.
TEST(RestoreUtil, ReplaceOptionMapsToModeAndKind)
{
    // The flags are read by priority: prompt first, then replace, and all only together with
    // replace. So 1,0,1 gives mode 4 and kind 2, 1,0,0 gives mode 2 and kind 1, and 0,0,1 gives
    // the same as no flag.
    struct Case {
        uint32_t replace, prompt, all;
        unsigned char mode;
        char kind;
    } const cases[] = {
        {0, 1, 0, 1, 0}, {1, 1, 1, 1, 0},   // prompting wins over everything
        {1, 0, 1, 4, 2}, {1, 0, 0, 2, 1},
        {0, 0, 0, 3, 0}, {0, 0, 1, 3, 0},   // all without replace is nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.replace << c.prompt << c.all);
        DcgRestOptions o{};
        o.replace = c.replace;
        o.replacePrompt = c.prompt;
        o.replaceAll = c.all;
        // Start values that no row expects, so an output the function forgets to set fails the
        // test.
        unsigned char mode = 0;
        char kind = -1;
        DRestoreUtil::cgMapReplaceOption(&o, mode, kind);
        EXPECT_EQ(c.mode, mode);
        EXPECT_EQ(c.kind, kind);
    }
}

TEST(RestoreUtil, ReplaceValueGivesTheFlagsAndMapsBack)
{
    // For 1 to 4 the mode that comes back equals the value put in. 0 and 9 lie outside the
    // choices, clear all three flags and so end at mode 3, as value 3 does.
    struct Case {
        int value;
        uint32_t replace, prompt, all;
        unsigned char mode;
    } const cases[] = {
        {1, 0, 1, 0, 1}, {2, 1, 0, 0, 2}, {3, 0, 0, 0, 3}, {4, 1, 0, 1, 4}, {0, 0, 0, 0, 3}, {9, 0, 0, 0, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        DcgRestOptions o{};
        // 7 is expected by no row, so a flag the function leaves untouched shows up.
        o.replace = o.replacePrompt = o.replaceAll = 7;
        DRestoreUtil::cgReplaceFromOption(c.value, &o);
        EXPECT_EQ(c.replace, o.replace);
        EXPECT_EQ(c.prompt, o.replacePrompt);
        EXPECT_EQ(c.all, o.replaceAll);
        unsigned char mode = 0;
        char kind = 0;
        DRestoreUtil::cgMapReplaceOption(&o, mode, kind);
        EXPECT_EQ(c.mode, mode);
    }
}

TEST(RestoreUtil, PathWithoutQueryOnlyForOneWholeActiveFileSpaceOrDirectory)
{
    // The first two rows are the only ones that allow the path without a query. Those after them,
    // except the last, change a single input of the first row, so a failing row points at the
    // condition that was missed; the last has nothing selected.
    struct Case {
        hvBool_t offers, inactive, disabled;
        int count, type;
        hvBool_t filtered;
        hvBool_t noQuery;
    } const cases[] = {
        {1, 0, 0, 1, DCG_NODE_DIRECTORY, 0, 1},
        {1, 0, 0, 1, DCG_NODE_VOLUME, 0, 1},
        {0, 0, 0, 1, DCG_NODE_DIRECTORY, 0, 0},   // classic server
        {1, 1, 0, 1, DCG_NODE_DIRECTORY, 0, 0},   // inactive versions shown
        {1, 0, 1, 1, DCG_NODE_DIRECTORY, 0, 0},   // DISABLENQR
        {1, 0, 0, 2, DCG_NODE_DIRECTORY, 0, 0},   // two selections
        {1, 0, 0, 1, DCG_NODE_FILE, 0, 0},
        {1, 0, 0, 1, DCG_NODE_MACHINE, 0, 0},
        {1, 0, 0, 1, DCG_NODE_DIRECTORY, 1, 0},   // filtered
        {1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offers << c.inactive << c.disabled << " " << c.count << " " << c.type
                                        << " " << c.filtered);
        DRestoreSelection s{c.count, c.type, c.filtered};
        EXPECT_EQ(c.noQuery, DRestoreUtil::cgNoQueryPath(c.offers, c.inactive, c.disabled, s));
    }
}

TEST(RestoreUtil, PreservePathOfTheDestination)
{
    // The no-base choice holds only for a single directory; two nodes, a file or a volume fall
    // back to subtree. With all three flags set, complete wins.
    struct Case {
        int complete, subtree, noBase;
        int count, type;
        int value;
    } const cases[] = {
        {1, 0, 0, 1, DCG_NODE_DIRECTORY, RM_PRESERVE_COMPLETE},
        {0, 1, 0, 1, DCG_NODE_DIRECTORY, RM_PRESERVE_SUBTREE},
        {0, 0, 1, 1, DCG_NODE_DIRECTORY, RM_PRESERVE_NOBASE},
        {0, 0, 1, 2, DCG_NODE_DIRECTORY, RM_PRESERVE_SUBTREE},   // two nodes
        {0, 0, 1, 1, DCG_NODE_FILE, RM_PRESERVE_SUBTREE},        // one file
        {0, 0, 1, 1, DCG_NODE_VOLUME, RM_PRESERVE_SUBTREE},
        {0, 0, 0, 1, DCG_NODE_DIRECTORY, RM_PRESERVE_NONE},
        {1, 1, 1, 1, DCG_NODE_DIRECTORY, RM_PRESERVE_COMPLETE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.complete << c.subtree << c.noBase << " " << c.count << " " << c.type);
        // Zeroed, so choice3 stays 0 in every row: the none result comes from the other three
        // flags being clear.
        DcgRestoreDestOptions d{};
        d.completePath = c.complete;
        d.subtreePath = c.subtree;
        d.noBase = c.noBase;
        EXPECT_EQ(c.value, DRestoreUtil::cgPreservePath(&d, DRestoreSelection{c.count, c.type, 0}));
    }
}

TEST(RestoreUtil, RestartRowsNameTheirCodesAndNothingOutsideTheTables)
{
    // The messages stand in the order replace, path, subdir. Row {2, 2, 0} gives 15031 for replace
    // 2, 15034 for path 2 and 15038 for subdir 0. Row {5, 3, 2} uses the first code past each
    // table and 255 the largest a byte holds; both must give 0 instead of reading beyond the
    // table.
    struct Case {
        uint8_t replace, path, subdir;
        uint32_t messages[3];
    } const cases[] = {
        {0, 0, 0, {15039, 15035, 15038}}, {1, 1, 1, {15030, 15036, 15037}}, {2, 2, 0, {15031, 15034, 15038}},
        {3, 0, 1, {15032, 15035, 15037}}, {4, 1, 0, {15033, 15036, 15038}},
        {5, 3, 2, {0, 0, 0}}, {255, 255, 255, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.replace) << " " << int(c.path) << " " << int(c.subdir));
        RestartEntry_t e{};
        snprintf(e.owner, sizeof e.owner, "alice");
        snprintf(e.source, sizeof e.source, "/home/alice/*");
        snprintf(e.dest, sizeof e.dest, "/tmp/out/");
        // The year is two bytes, high byte first: 0x07ea is 2026.
        e.startDate = nfDate{{0x07, 0xea}, 12, 29, 13, 5, 9};
        e.replace = c.replace;
        e.preservePath = c.path;
        e.subdir = c.subdir;
        RestartSessionRow row{};
        // The index is the caller's: 3 goes in and must come back in the row, whatever the codes
        // are.
        DRestoreUtil::cgRestartRow(&row, 3, &e);
        EXPECT_EQ(3u, row.index);
        EXPECT_STREQ("alice", row.firstText);
        EXPECT_STREQ("/home/alice/*", row.secondText);
        EXPECT_STREQ("/tmp/out/", row.thirdText);
        EXPECT_EQ(0, memcmp(&e.startDate, &row.date, sizeof row.date));
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(c.messages[i], row.messageNumbers[i]) << i;
    }
}
