// Local subdirectory listing: a temporary tree listed as the root, then every directory in pre-order with its depth, and the listing's end.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>
#include "common/ba/dirtree.h"
#include "common/ba/hllist.h"
#include "common/fio/fioattr.h"
#include "common/ut/hvrc.h"
#include "test/common/fio/fio_testutil.h"

// The first call yields the root and the count, and further calls yield one directory each until a
// nonzero code; the rows are collected first and compared afterwards.
TEST(HlClntListing, ListsEveryDirectoryInPreOrderWithDepths)
{
    FioTempDir tmp;
    ASSERT_FALSE(tmp.dir.empty());
    FioOptions options;
    // Siblings are made out of name order, so the expected order can't just mirror creation.
    // Parents come first because mkdir makes one level only.
    for (const char *d : {"b", "a", "a/y", "a/x", "a/x/deep", "c"})
        ASSERT_EQ(0, mkdir(tmp.path(d).c_str(), 0700)) << d;
    fioSpit(tmp.path("a/file"), "not a directory");

    struct Row {
        std::string path, name;
        int depth, last;
        bool attrib;
        bool operator==(const Row &o) const
        {
            return path == o.path && name == o.name && depth == o.depth && last == o.last &&
                   attrib == o.attrib;
        }
    };
    std::vector<Row> got;
    char path[LIST_PATH_SIZE];
    const char *name = nullptr;
    Attrib *a = nullptr;
    uint32 count = 0;
    ASSERT_EQ(0u, hlGetFirstClntSubDir(nullptr, tmp.dir.c_str(), path, sizeof path, &name, &a, &count));
    // Six directories plus the root; a/file is not counted.
    EXPECT_EQ(7u, count);
    ASSERT_NE(nullptr, a);   // the file space's own attributes
    EXPECT_EQ(OBJ_KIND_DIR, OBJ_KIND(a->objType));
    // Depth, last and attrib are filled in by hand here, so row 0 really tests only path and name.
    got.push_back({path, name, 0, 1, true});
    int depth = 0, last = 0;
    RetCode rc;
    while ((rc = hlGetNextClntSubDir(path, sizeof path, &name, &a, &depth, &last)) == 0) {
        got.push_back({path, name, depth, last, a != nullptr});
        if (a) {
            EXPECT_EQ(OBJ_KIND_DIR, OBJ_KIND(a->objType)) << name;
        }
    }
    EXPECT_EQ(RC_FINISHED, rc);
    EXPECT_EQ(nullptr, theTree);
    // Each path is the parent's, relative to the root, and last marks the final sibling: /x has 0
    // because /y follows, /deep has 1 as an only child.
    std::vector<Row> want = {
        {"", "", 0, 1, true},        {"", "/a", 1, 0, true},  {"/a", "/x", 2, 0, true},
        {"/a/x", "/deep", 3, 1, true}, {"/a", "/y", 2, 1, true}, {"", "/b", 1, 0, true},
        {"", "/c", 1, 1, true},
    };
    // Must stop the test on a mismatch, since the loop indexes got by want's size.
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_TRUE(want[i] == got[i]) << i << ": '" << got[i].path << "' '" << got[i].name
                                       << "' " << got[i].depth << " " << got[i].last;
    // Asking again after the end repeats the finished code.
    EXPECT_EQ(RC_FINISHED, hlGetNextClntSubDir(path, sizeof path, &name, &a, &depth, &last));
}
