// The views' arithmetic: hit rectangles, widths, connector bits, sort items, header hits and layout widths.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "client/unx/motif/tree/lists/dviewcalc.h"
#include "test/client/comgui/treefix.h"

TEST(ViewGeometry, RectanglesAndWidthsOverRowHeightsAndLevels)
{
    struct Case {
        int h, f, level;
        ViewRect sel, tree, folder;
        int symbol, pixmap, shift, textX, width;
    } cases[] = {
        // h 20: s 16, a 12-pixel pixmap 2 further right and down.
        {20, 13, 1, {5, 7, 20, 20}, {25, 7, 20, 20}, {45, 7, 40, 20}, 16, 12, 2, 78, 78 + 50},
        {20, 13, 3, {5, 7, 20, 20}, {51, 7, 20, 20}, {71, 7, 40, 20}, 16, 12, 2, 104, 104 + 50},
        // s 12 and s 24 lie outside 13..23: the pixmap is the symbol's size, unshifted.
        {15, 10, 2, {5, 7, 15, 15}, {30, 7, 15, 15}, {45, 7, 30, 15}, 12, 12, 0, 70, 70 + 50},
        {30, 20, 1, {5, 7, 30, 30}, {35, 7, 30, 30}, {65, 7, 60, 30}, 24, 24, 0, 115, 115 + 50},
        // s 13 and s 23, the edges of the shifted range.
        {17, 12, 1, {5, 7, 17, 17}, {22, 7, 17, 17}, {39, 7, 34, 17}, 13, 12, 0, 68, 68 + 50},
        {29, 12, 1, {5, 7, 29, 29}, {34, 7, 29, 29}, {63, 7, 58, 29}, 23, 12, 5, 104, 104 + 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("h " + std::to_string(c.h) + " level " + std::to_string(c.level));
        EXPECT_EQ(c.sel, viewSelSymRect(5, 7, c.h));
        EXPECT_EQ(c.tree, viewTreeSymRect(5, 7, c.h, c.f, c.level));
        EXPECT_EQ(c.folder, viewFolderSymRect(5, 7, c.h, c.f, c.level));
        EXPECT_EQ(c.symbol, viewSymbolSize(c.h));
        EXPECT_EQ(c.pixmap, viewPixmapSize(c.h));
        EXPECT_EQ(c.shift, viewPixmapShift(c.h));
        EXPECT_EQ(c.textX, viewTreeTextX(5, c.h, c.f, c.level));
        EXPECT_EQ(c.width - 5, viewTreeCellWidth(50, c.h, c.f, c.level));
        // The parts do not overlap: selection, then expand symbol, then folder, each to the right.
        EXPECT_LE(c.sel.x + c.sel.w, c.tree.x);
        EXPECT_EQ(c.tree.x + c.tree.w, c.folder.x);
    }
    EXPECT_EQ((ViewRect{45, 7, 60, 20}), viewNameRect(5, 7, 100, 20));
    // The expand box: 60 % of the row, a fifth of the font in.
    EXPECT_EQ((ViewRect{5 + 20 + 13 + 2, 7 + 2, 12, 12}), viewExpandBox(5, 7, 20, 13, 2));
}

TEST(ViewGeometry, ConnectorBits)
{
    ScriptTree t;
    void *m = t.machine("m");
    void *a = t.volume(m, "/a");
    void *b = t.volume(m, "/b");
    void *a1 = t.dir(a, "/a1");
    void *a2 = t.dir(a, "/a2");
    void *x = t.dir(a1, "/x");
    void *y = t.dir(a1, "/y");
    (void)b;
    (void)a2;
    unsigned char bits[VIEW_ANCESTOR_BYTES];
    // x at level 4: its parent a1 has a later sibling (a2), its grandparent a has b, the machine
    // none; x itself has y.
    viewAncestorLines(&t, x, bits);
    EXPECT_FALSE(viewAncestorBit(bits, 0));
    EXPECT_TRUE(viewAncestorBit(bits, 1));
    EXPECT_TRUE(viewAncestorBit(bits, 2));
    EXPECT_TRUE(viewAncestorBit(bits, 3));
    viewAncestorLines(&t, y, bits);
    EXPECT_FALSE(viewAncestorBit(bits, 3));
    // Level 3 example: the parent (a) has a later visible sibling, the grandparent (m) none.
    viewAncestorLines(&t, a2, bits);
    EXPECT_FALSE(viewAncestorBit(bits, 0));
    EXPECT_TRUE(viewAncestorBit(bits, 1));
    EXPECT_FALSE(viewAncestorBit(bits, 2));
    viewAncestorLines(&t, a1, bits);
    EXPECT_TRUE(viewAncestorBit(bits, 2));
    // A hidden later sibling draws no connector.
    t.cgSetVisibility(a2, 0);
    viewAncestorLines(&t, a1, bits);
    EXPECT_FALSE(viewAncestorBit(bits, 2));
    EXPECT_EQ(1, viewHasVisibleChildren(&t, a1));
    EXPECT_EQ(1, viewHasVisibleChildren(&t, a));
    t.cgSetVisibility(a1, 0);
    EXPECT_EQ(0, viewHasVisibleChildren(&t, a));
    EXPECT_EQ(0, viewHasVisibleChildren(&t, x));
}

TEST(ViewGeometry, ConnectorBitsOfADeepNodeStayInTheirBytes)
{
    ScriptTree t;
    void *m = t.machine("m");
    void *v = t.volume(m, "/v");
    void *node = v;
    // Every level has a later sibling, so every depth the bits hold is set.
    for (int level = 3; level <= 300; level++) {
        void *d = t.dir(node, "/d");
        t.dir(node, "/e");
        node = d;
    }
    ASSERT_EQ(300, t.cgGetNestingLevel(node));
    struct Guarded {
        unsigned char before[16];
        unsigned char bits[VIEW_ANCESTOR_BYTES];
        unsigned char after[16];
    } g;
    std::memset(&g, 0xA5, sizeof g);
    viewAncestorLines(&t, node, g.bits);
    for (unsigned char c : g.before)
        EXPECT_EQ(0xA5, c);
    for (unsigned char c : g.after)
        EXPECT_EQ(0xA5, c);
    EXPECT_FALSE(viewAncestorBit(g.bits, 0));
    EXPECT_FALSE(viewAncestorBit(g.bits, 1));
    for (int n = 2; n < VIEW_ANCESTOR_DEPTHS; n++)
        EXPECT_TRUE(viewAncestorBit(g.bits, n)) << n;
    // Depths past the bits answer "no connector".
    EXPECT_FALSE(viewAncestorBit(g.bits, 256));
    EXPECT_FALSE(viewAncestorBit(g.bits, 299));
}

TEST(ViewSorting, SortItemColumnKindAndSettingsValue)
{
    struct Row {
        int item;
        int kind;
        const char *value;
    } rows[] = {
        {SORT_NAME, CG_COL_NAME, "SortName"},
        {SORT_SIZE, CG_COL_SIZE, "SortSize"},
        {SORT_CREATED, CG_COL_CREATED, "SortCreatedDate"},
        {SORT_MODIFIED, CG_COL_MODIFIED, "SortModifiedDate"},
        {SORT_ACCESSED, CG_COL_ACCESSED, "SortAccessedDate"},
        {SORT_BACKUP_DATE, CG_COL_DATE, "SortBackupDate"},
        {SORT_PATH, CG_COL_SECOND_TEXT, "SortPath"},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.item, viewSortItemForKind(r.kind)) << r.value;
        EXPECT_EQ(r.kind, viewKindForSortItem(r.item)) << r.value;
        EXPECT_STREQ(r.value, viewSortValue(r.item));
        EXPECT_EQ(r.item, viewSortItemForValue(r.value));
    }
    // Owner and group sort but are neither selected by a column nor stored.
    for (int item : {int(SORT_OWNER), int(SORT_GROUP)}) {
        EXPECT_EQ(-1, viewKindForSortItem(item));
        EXPECT_EQ(nullptr, viewSortValue(item));
    }
    for (int kind : {5, int(CG_COL_MGMTCLASS), 7, int(CG_COL_TEXT), 11, 12, int(CG_COL_FIRST_TEXT)})
        EXPECT_EQ(-1, viewSortItemForKind(kind)) << kind;
    EXPECT_EQ(-1, viewSortItemForValue("sortsize"));
    EXPECT_EQ(-1, viewSortItemForValue(""));
    EXPECT_EQ(-1, viewSortItemForValue(nullptr));
}

TEST(ViewSorting, HeaderHitWalkSkipsHiddenColumns)
{
    DcgColumnHeaderList cols;
    DcgColHeadItem *name = new DcgColHeadItem("Name", 100, 1, CG_COL_NAME, 1);
    DcgColHeadItem *size = new DcgColHeadItem("Size", 50, 1, CG_COL_SIZE, 1);
    DcgColHeadItem *date = new DcgColHeadItem("Date", 80, 1, CG_COL_MODIFIED, 1);
    ASSERT_EQ(0, cols.cgAddColumn(name));
    ASSERT_EQ(0, cols.cgAddColumn(size));
    ASSERT_EQ(0, cols.cgAddColumn(date));
    int left = -1;
    EXPECT_EQ(name, viewHeaderHit(&cols, 0, &left));
    EXPECT_EQ(0, left);
    EXPECT_EQ(name, viewHeaderHit(&cols, 99, nullptr));
    EXPECT_EQ(size, viewHeaderHit(&cols, 100, &left));
    EXPECT_EQ(100, left);
    EXPECT_EQ(date, viewHeaderHit(&cols, 229, nullptr));
    EXPECT_EQ(nullptr, viewHeaderHit(&cols, 230, nullptr));
    EXPECT_EQ(nullptr, viewHeaderHit(&cols, -1, nullptr));
    // Hiding Size moves Date left into its place.
    size->visible = 0;
    EXPECT_EQ(date, viewHeaderHit(&cols, 100, &left));
    EXPECT_EQ(100, left);
    EXPECT_EQ(nullptr, viewHeaderHit(&cols, 180, nullptr));
}

TEST(ViewLayout, WidthConversions)
{
    // 100 pixels at 7 show 14 characters and are stored back as 98.
    EXPECT_EQ(14, viewWidthToChars(100, 7));
    EXPECT_EQ(98, viewCharsToWidth(viewWidthToChars(100, 7), 7));
    // Typed 0 and 150 are kept as 1 and 99 characters.
    EXPECT_EQ(7, viewCharsToWidth(0, 7));
    EXPECT_EQ(99 * 7, viewCharsToWidth(150, 7));
    EXPECT_EQ(99 * 7, viewCharsToWidth(99, 7));
    EXPECT_EQ(0, viewWidthToChars(6, 7));
}

TEST(ViewSymbols, SymbolKindByNodeKind)
{
    struct Row {
        int kind, parent;
        bool active;
        int symbol;
    } rows[] = {
        {DCG_NODE_VOLUME, DCG_NODE_LOCAL, false, 1},    {DCG_NODE_VOLUME, DCG_NODE_NETWORK, false, 2},
        {DCG_NODE_DIRECTORY, DCG_NODE_VOLUME, false, 4}, {DCG_NODE_DIRECTORY, DCG_NODE_VOLUME, true, 5},
        {DCG_NODE_FILE, 0, false, 1},                    {DCG_NODE_LOCAL, 0, false, 1},
        {DCG_NODE_REMOVABLE, 0, false, 1},               {DCG_NODE_NETWORK, 0, false, 2},
        {DCG_NODE_MACHINE, 0, false, 0},                 {DCG_NODE_DESCRIPTION, 0, false, 3},
        {0, 0, false, 1},                                {9, 0, false, 1},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.symbol, viewSymbolKind(r.kind, r.parent, r.active)) << r.kind << " " << r.parent;
}
