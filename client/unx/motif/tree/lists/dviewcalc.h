// The arithmetic of the tree and file views: row geometry and hit rectangles, connector bits, sort items by column kind, header hits and layout widths; no X.
#pragma once
#include <cstdint>
#include "client/comgui/tree/dcgtree.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/tree/lists/dsort.h"

// A rectangle by origin and size.
struct ViewRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool operator==(const ViewRect &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// Connector bits: one per indentation depth, 256 depths.
enum { VIEW_ANCESTOR_BYTES = 32, VIEW_ANCESTOR_DEPTHS = VIEW_ANCESTOR_BYTES * 8 };

// The symbol size of a row h pixels high (80 %); the size its pixmaps are made at (12 for
// symbols of 13 to 23 pixels, else the symbol size) and how far they are drawn right and down.
int viewSymbolSize(int h);
int viewPixmapSize(int h);
int viewPixmapShift(int h);

// The clickable parts of a row at x, y of height h and width w; f is the font height and level
// the row's nesting level (1 at the top).
ViewRect viewSelSymRect(int x, int y, int h);
ViewRect viewTreeSymRect(int x, int y, int h, int f, int level);
ViewRect viewFolderSymRect(int x, int y, int h, int f, int level);
ViewRect viewNameRect(int x, int y, int w, int h);
// Where the name starts in a tree row, and the width of such a row for a name textWidth wide.
int viewTreeTextX(int x, int h, int f, int level);
int viewTreeCellWidth(int textWidth, int h, int f, int level);
// X of the vertical connector at depth n (0 the top level's).
int viewConnectorX(int x, int h, int f, int n);
// The expand box: origin and side.
ViewRect viewExpandBox(int x, int y, int h, int f, int level);

// Bit n of bits (VIEW_ANCESTOR_BYTES bytes): a connector continues at depth n below the row.
// For every depth from the node's level up to the top, the bit is set when the node (or its
// ancestor at that depth) has a later visible sibling. Depths beyond the 256 the bits hold are
// left out.
void viewAncestorLines(DcgBaseTree *tree, void *node, unsigned char *bits);
inline bool viewAncestorBit(const unsigned char *bits, int n)
{
    return n >= 0 && n < VIEW_ANCESTOR_DEPTHS && (bits[n / 8] & (1u << (n % 8)));
}
// 1 when at least one child of node is visible.
int viewHasVisibleChildren(DcgBaseTree *tree, void *node);

// The sort item a column kind selects, or -1 for a kind that does not sort; the column kind
// that marks a sort item (-1 for the owner and group items); the settings value of a stored
// item (null for the others) and back (-1 for a text that is none of them).
int viewSortItemForKind(cgColItemType_t kind);
int viewKindForSortItem(int item);
const char *viewSortValue(int item);
int viewSortItemForValue(const char *value);

// The visible column under x of a header whose columns are laid out from 0, invisible ones
// taking no space; null past the last. *left gets its left edge when given.
DcgColHeadItem *viewHeaderHit(DcgColumnHeaderList *columns, int x, int *left);

// Layout window widths: pixels to characters (integer division) and characters, pulled into
// 1..99, back to pixels.
int viewWidthToChars(int pixels, int averageCharWidth);
int viewCharsToWidth(int chars, int averageCharWidth);

// The symbol kind of a tree row by node kind: 0 machine, 1 drive, 2 network, 3 description,
// 4 closed folder, 5 open folder.
int viewSymbolKind(int nodeKind, int parentKind, bool active);
