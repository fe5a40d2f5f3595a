// The views' arithmetic.
#include "client/unx/motif/tree/lists/dviewcalc.h"
#include <cstring>

// Integer division rounds down: a row height of 16 gives 12.
int viewSymbolSize(int h) { return h * 80 / 100; }

int viewPixmapSize(int h)
{
    int s = viewSymbolSize(h);
    // Symbol sizes 13 to 23, that is row heights 17 to 29, all use the 12-pixel picture; a height
    // of 30 gives 24.
    return s >= 13 && s <= 23 ? 12 : s;
}

int viewPixmapShift(int h)
{
    int s = viewSymbolSize(h);
    // Centres the 12-pixel picture in its larger symbol: height 20 gives a symbol of 16 and a
    // shift of 2.
    return s >= 13 && s <= 23 ? (s - 12) / 2 : 0;
}

ViewRect viewSelSymRect(int x, int y, int h) { return {x, y, h, h}; }

// Levels count from 1, so a top node lies one row height from x. With x = 0, h = 20, f = 16, level
// 3 starts at 20 + 32 = 52.
ViewRect viewTreeSymRect(int x, int y, int h, int f, int level) { return {x + h + (level - 1) * f, y, h, h}; }

ViewRect viewFolderSymRect(int x, int y, int h, int f, int level) { return {x + 2 * h + (level - 1) * f, y, 2 * h, h}; }

ViewRect viewNameRect(int x, int y, int w, int h) { return {x + 2 * h, y, w - 2 * h, h}; }

int viewTreeTextX(int x, int h, int f, int level) { return x + 3 * h + level * f; }

// Uses the same offset as viewTreeTextX; the two must change together or the cell width no longer
// fits the text.
int viewTreeCellWidth(int textWidth, int h, int f, int level) { return textWidth + 3 * h + level * f; }

// The middle of the n-th indent step: with x = 0, h = 20, f = 16, step 1 spans 20 to 36 and its
// line is at 28.
int viewConnectorX(int x, int h, int f, int n) { return x + h + n * f - f / 2; }

ViewRect viewExpandBox(int x, int y, int h, int f, int level)
{
    int b = h * 60 / 100;
    return {x + h + (level - 1) * f + f / 5, y + f / 5, b, b};
}

namespace {
bool laterVisibleSibling(DcgBaseTree *tree, void *link)
{
    // Hidden siblings do not count, so no line runs on towards a node that is not shown.
    for (void *s = tree->cgGetSibling(link); s; s = tree->cgGetSibling(s))
        if (tree->cgIsNodeVisible(s))
            return true;
    return false;
}
}  // namespace

void viewAncestorLines(DcgBaseTree *tree, void *node, unsigned char *bits)
{
    std::memset(bits, 0, VIEW_ANCESTOR_BYTES);
    if (!tree || !node)
        return;
    // The level counts from 1 at the top; a level the bits cannot hold still walks up, so the
    // depths below 256 get theirs.
    int level = tree->cgGetNestingLevel(node);
    // Bit n belongs to the link at level n + 1. A level 3 node sets bit 2 for itself, bit 1 for
    // its parent and bit 0 for its grandparent, each only if a visible sibling follows.
    for (void *link = node; link && level >= 1; link = tree->cgGetParent(link), level--) {
        int n = level - 1;
        if (n < VIEW_ANCESTOR_DEPTHS && laterVisibleSibling(tree, link))
            bits[n / 8] |= (unsigned char)(1u << (n % 8));
    }
}

int viewHasVisibleChildren(DcgBaseTree *tree, void *node)
{
    if (!tree || !node)
        return 0;
    for (void *c = tree->cgGetChild(node); c; c = tree->cgGetSibling(c))
        if (tree->cgIsNodeVisible(c))
            return 1;
    return 0;
}

namespace {
struct SortRow {
    int item = 0;
    cgColItemType_t kind = {};
    const char *value = nullptr;
};
// One table serves the lookups in both directions, so a sort item, its column and its text stay in
// step. SORT_OWNER and SORT_GROUP have no row and answer -1 or null.
const SortRow sortRows[] = {
    {SORT_NAME, CG_COL_NAME, "SortName"},
    {SORT_SIZE, CG_COL_SIZE, "SortSize"},
    {SORT_CREATED, CG_COL_CREATED, "SortCreatedDate"},
    {SORT_MODIFIED, CG_COL_MODIFIED, "SortModifiedDate"},
    {SORT_ACCESSED, CG_COL_ACCESSED, "SortAccessedDate"},
    {SORT_BACKUP_DATE, CG_COL_DATE, "SortBackupDate"},
    {SORT_PATH, CG_COL_SECOND_TEXT, "SortPath"},
};
}  // namespace

int viewSortItemForKind(cgColItemType_t kind)
{
    for (const SortRow &r : sortRows)
        if (r.kind == kind)
            return r.item;
    // Not 0, which is SORT_NAME.
    return -1;
}

int viewKindForSortItem(int item)
{
    for (const SortRow &r : sortRows)
        if (r.item == item)
            return r.kind;
    return -1;
}

const char *viewSortValue(int item)
{
    for (const SortRow &r : sortRows)
        if (r.item == item)
            return r.value;
    return nullptr;
}

int viewSortItemForValue(const char *value)
{
    if (!value)
        return -1;
    for (const SortRow &r : sortRows)
        if (std::strcmp(r.value, value) == 0)
            return r.item;
    return -1;
}

DcgColHeadItem *viewHeaderHit(DcgColumnHeaderList *columns, int x, int *left)
{
    if (!columns)
        return nullptr;
    long edge = 0;
    columns->cgPrimeIterator();
    while (DcgColHeadItem *c = columns->cgGetNextColumn()) {
        // Hidden columns take no room: with widths 100, 50 (hidden) and 80, x = 120 hits the third
        // column and left becomes 100. Without a hit, left is not written.
        if (!c->visible)
            continue;
        if (x >= edge && x < edge + long(c->width)) {
            if (left)
                *left = int(edge);
            return c;
        }
        edge += c->width;
    }
    return nullptr;
}

int viewWidthToChars(int pixels, int averageCharWidth)
{
    // Rounds down, so a round trip can shrink a column: 50 pixels at 7 per character give 7
    // characters, which convert back to 49.
    return averageCharWidth > 0 ? pixels / averageCharWidth : pixels;
}

int viewCharsToWidth(int chars, int averageCharWidth)
{
    // Limits the count to 1 to 99 before multiplying: 150 characters at 7 pixels give 693.
    if (chars < 1)
        chars = 1;
    if (chars > 99)
        chars = 99;
    return chars * (averageCharWidth > 0 ? averageCharWidth : 1);
}

int viewSymbolKind(int nodeKind, int parentKind, bool active)
{
    switch (nodeKind) {
    // Only volumes depend on the parent: under a network node they share the network's symbol.
    case DCG_NODE_VOLUME: return parentKind == DCG_NODE_NETWORK ? 2 : 1;
    case DCG_NODE_DIRECTORY: return active ? 5 : 4;
    case DCG_NODE_NETWORK: return 2;
    case DCG_NODE_MACHINE: return 0;
    case DCG_NODE_DESCRIPTION: return 3;
    default: return 1;
    }
}
