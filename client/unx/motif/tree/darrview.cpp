// The array view and the tree view.
#include "client/unx/motif/tree/darrview.h"
#include <algorithm>
#include <cstdio>
#include <vector>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/tree/dcgfstree.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/shared/dcursor.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/tree/dlistdraw.h"
#include "client/unx/motif/tree/dlistview.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/tree/lists/dsort.h"

namespace {
// Each view adds itself here in its constructor and takes itself out in its destructor, so that
// ciViewOfWidget can turn a bare widget into a view without meeting a pointer to a deleted one.
std::vector<DArrayView *> views;

// Callers pair spin(1) with spin(0) and place the first after their early returns, so that no path
// leaves the busy cursor on. Without a cursor object nothing happens.
void spin(hvBool_t on)
{
    if (DCursor *c = guiCursor())
        c->ciSpinCursor(on);
}
}  // namespace

// ---------------------------------------------------------------- DArrayView

DArrayView::DArrayView(MotifComponent *parent, const char *name, MotifApplication *app)
    : MotifCellList(parent, name, app, -1, -1), dataStorage(nullptr), connectedView1(nullptr), connectedView2(nullptr),
      window(nullptr), modifiedCallback(nullptr), modifiedData(nullptr)
{
    manage();
    views.push_back(this);
}

DArrayView::~DArrayView() { views.erase(std::remove(views.begin(), views.end(), this), views.end()); }

DArrayView *DArrayView::ciViewOfWidget(Widget w)
{
    // Walks from w up through its parents and compares each widget with every registered view, so
    // the innermost view around w wins. A null w ends the loop at once and gives null.
    for (Widget p = w; p; p = XtParent(p))
        for (DArrayView *v : views)
            if (v->getWidget() == p)
                return v;
    return nullptr;
}

namespace {
// The widget must be realized, since an unrealized one has no window to translate from; both
// callers test that first.
void rootPoint(Widget w, int x, int y, int *rx, int *ry)
{
    Window child;
    XTranslateCoordinates(XtDisplay(w), XtWindow(w), DefaultRootWindow(XtDisplay(w)), x, y, rx, ry, &child);
}
}  // namespace

bool DArrayView::ciDescribeRow(int index, char *out, size_t size)
{
    if (index < 0 || index >= getNumberOfCells() || !dataStorage)
        return false;
    void *node = getEntry(index)->data;
    DcgBaseNode *data = dataStorage->cgGetDataItem(node);
    // A part keeps its "-" unless the engine reports a rectangle for it below.
    char sel[40] = "-", tree[40] = "-", folder[40] = "-";
    Range row;
    getRangeForCellIndex(index, &row);
    Widget area = getCellArea() ? getCellArea()->getWidget() : nullptr;
    DListDrawingEngineBase *engine = dataStorage->cgGetDrawingEngine(data);
    if (area && XtIsRealized(area) && engine && !row.isEmpty()) {
        int level = dataStorage->cgGetNestingLevel(node);
        // The rectangles run across the full, unscrolled row, so the horizontal offset comes off
        // x, while y is used as it is. A symbol at x1 20 and y1 40, 13 wide and high, with the
        // list scrolled by 15, gives 20 + 6 - 15 = 11 and 40 + 6 = 46 before the move to root
        // coordinates.
        auto centre = [&](Range &r, char *text) {
            int rx, ry;
            rootPoint(area, r.x1 + r.width / 2 - getHorizontalOffset(), r.y1 + r.height / 2, &rx, &ry);
            snprintf(text, 40, "%d %d", rx, ry);
        };
        Range r;
        if (engine->ciGetSelSymRect(data, &row, &r))
            centre(r, sel);
        // Only a tree view is asked for its expand and folder symbols; the rows of other views
        // leave these two fields at "-".
        if (dynamic_cast<DHierArrayView *>(this)) {
            if (engine->ciGetTreeSymRect(data, &row, &r, getDrawingContext(), level))
                centre(r, tree);
            if (engine->ciGetFolderSymRect(data, &row, &r, getDrawingContext(), level))
                centre(r, folder);
        }
    }
    snprintf(out, size, "%d|%d|%s|%u|%d|%d|%s|%s|%s", index, dataStorage->cgGetNestingLevel(node),
             data && data->name ? data->name : "", unsigned(dataStorage->cgGetSelectionState(node)),
             getHighlight(index) ? 1 : 0, dataStorage->cgIsExpanded(node) ? 1 : 0, sel, tree, folder);
    return true;
}

int DArrayView::ciDescribeColumns(char out[][200], int max)
{
    DcgColumnHeaderList *cols = ciColumns();
    Widget area = getHeaderArea() ? getHeaderArea()->getWidget() : nullptr;
    if (!cols || !area || !XtIsRealized(area))
        return 0;
    int n = 0, left = 0, h = getColumnHeight();
    cols->cgPrimeIterator();
    while (DcgColHeadItem *c = cols->cgGetNextColumn()) {
        // A hidden column is skipped without moving left, so the next one takes its place. Widths
        // 100, 50 (hidden) and 80 give left edges 0 and 100 before the scroll offset is taken off.
        if (!c->visible)
            continue;
        if (n >= max)
            break;
        int rx, ry;
        rootPoint(area, left - getHorizontalOffset(), 0, &rx, &ry);
        snprintf(out[n++], 200, "%s|%d %d %u %d", c->title, rx, ry, c->width, h);
        left += int(c->width);
    }
    return n;
}

void DArrayView::highlightOnPress(int row)
{
    if (getShiftIsPressed()) {
        // The state for the drag is the opposite of the pressed row's highlight and is fixed here
        // once: a drag that starts on a highlighted row clears the rows it passes, and one that
        // starts on a plain row highlights them. The other rows keep what they have.
        setDoMotionScroll(1);
        highlightDragging = 1;
        highlightDragState = getHighlight(row) ? 0 : 1;
        setToHighlight(row, highlightDragState);
        return;
    }
    // Read before the loop, which clears the pressed row as well; read afterwards it would be 0
    // each time, and a second press could not take the highlight away.
    int was = getHighlight(row) ? 1 : 0;
    setDoMotionScroll(0);
    for (int i = 0; i < getNumberOfCells(); i++)
        if (getHighlight(i)) {
            setHighlight(i, 0);
            refreshCell(i);
        }
    // When row 4 was highlighted and is pressed again, the loop has cleared it and this call asks
    // for 0 once more. The row does not change then, but the tree view's setToHighlight still
    // informs the window.
    setToHighlight(row, was ? 0 : 1);
}

void *DArrayView::ciGetHighlightedItem()
{
    void *data = nullptr;
    return getFirstHighlight(&data) >= 0 ? data : nullptr;
}

int DArrayView::ciRowOfNode(void *node)
{
    // Handles are compared as pointers from the top down, so the cost grows with the number of
    // rows and the first match is returned.
    for (int i = 0; i < getNumberOfCells(); i++)
        if (getEntry(i)->data == node)
            return i;
    return -1;
}

// Both neighbours are optional. The tree view's fileView is a separate pointer, which the marking
// methods refresh on their own.
void DArrayView::refreshConnected()
{
    if (connectedView1)
        connectedView1->Refresh();
    if (connectedView2)
        connectedView2->Refresh();
}

void DArrayView::informHighlight()
{
    // No row or node goes with the message, so a receiver that wants the highlighted item has to
    // ask the view for it.
    if (window)
        window->ciListenToInforms(INFORM_HIGHLIGHT, nullptr);
}

// ---------------------------------------------------------------- DHierArrayView

DHierArrayView::DHierArrayView(MotifComponent *parent, const char *name, MotifApplication *app)
    : DArrayView(parent, name, app), columnHeaders(std::make_unique<DcgColumnHeaderList>()), fileView(nullptr),
      lastNode(nullptr), application(app), appliedSelState(0), showActiveSymbol(0), markDragging(0)
{
    // The static callbacks cast the void pointer straight back to DHierArrayView, so nothing but a
    // DHierArrayView may be registered with them.
    setColumnDrawFunction(draw_column_header_cb, this);
    setGetCellWidthFunction(cell_width_cb, this);
}

// Defined here and not in the header, because the unique_ptr needs the full DcgColumnHeaderList
// type to delete it and the header only declares the class.
DHierArrayView::~DHierArrayView() = default;

void DHierArrayView::draw_cell_cb(void *v, void *node, Range *range, int row)
{
    static_cast<DHierArrayView *>(v)->DrawCell(node, range, row);
}

void DHierArrayView::draw_column_header_cb(void *v, void *, Range *range, int)
{
    static_cast<DHierArrayView *>(v)->DrawColumnHeader(range);
}

void DHierArrayView::click_cell_cb(void *v, void *node, int row, int mode)
{
    static_cast<DHierArrayView *>(v)->ClickCell(node, row, mode);
}

int DHierArrayView::cell_width_cb(void *v, void *node) { return static_cast<DHierArrayView *>(v)->getCellWidth(node); }

// The caller gives the item away: when the header list refuses it with a nonzero code it is
// deleted here, and no result tells the caller so.
void DHierArrayView::ciAddColHeader(DcgColHeadItem *item)
{
    if (columnHeaders->cgAddColumn(item) != 0)
        delete item;
}

// To be called after columns are added, resized, hidden or shown, as the cell width does not
// follow them by itself. Widths 200, 60 (hidden) and 90 give 290; with no visible column the width
// is 0.
void DHierArrayView::ciForceSizeRecalc()
{
    unsigned int total = 0;
    columnHeaders->cgPrimeIterator();
    while (DcgColHeadItem *c = columnHeaders->cgGetNextColumn())
        if (c->visible)
            total += c->width;
    setCellWidth(int(total));
}

// Sorts the direct children of one node by name. Callers ask for the first child again after this
// call instead of keeping one from before the sort. Pets are not sorted here.
void DHierArrayView::sortChildren(void *node)
{
    void *first = dataStorage->cgGetChild(node);
    if (!first)
        return;
    DSortNodeClass sorter;
    SortBaseMode mode = {0, SORT_NAME};
    sorter.Sort(dataStorage, &mode, first, 0);
}

void DHierArrayView::ciFillListFromTree()
{
    if (!dataStorage)
        return;
    void *root = dataStorage->cgGetRoot();
    if (!root)
        return;
    // InsertRows uses only the position and the node; the other numbers are ignored. The root
    // takes row 0, and no old rows are removed, so the list should be empty before this.
    InsertRows(1, 0, root, 4, 0);
    if (dataStorage->cgIsExpanded(root)) {
        int row = 1;
        ciAddChildren(root, &row);
    }
}

// Inserts the shown subtree depth first, each node directly above its own children. On entry *row
// is where the first row goes, on return the row after the last one. With *row 3, an expanded
// "docs" holding "old", then "src", fill rows 3, 4 and 5 and leave 6.
void DHierArrayView::ciAddChildren(void *node, int *row)
{
    sortChildren(node);
    for (void *c = dataStorage->cgGetChild(node); c; c = dataStorage->cgGetSibling(c)) {
        // A child that is not visible is left out with everything below it.
        if (!dataStorage->cgIsNodeVisible(c))
            continue;
        InsertRows(1, (*row)++, c, 4, 1);
        if (dataStorage->cgIsExpanded(c))
            ciAddChildren(c, row);
    }
    // Pets get rows only when no file view shows them, and they come after all children of the
    // node. ciRemoveChildren has to use the same condition.
    if (!fileView)
        for (void *p = dataStorage->cgGetPet(node); p; p = dataStorage->cgGetSibling(p))
            if (dataStorage->cgIsNodeVisible(p))
                InsertRows(1, (*row)++, p, 4, 1);
}

// Repeats the walk of ciAddChildren with the same tests and removes one row for each node that
// walk had inserted. Visibility and expand flags must therefore be as they were when the rows went
// in, or rows of other nodes would be removed.
void DHierArrayView::ciRemoveChildren(void *node, int *row)
{
    for (void *c = dataStorage->cgGetChild(node); c; c = dataStorage->cgGetSibling(c)) {
        if (!dataStorage->cgIsNodeVisible(c))
            continue;
        // The row number stays the same because each removal moves the following rows up: three
        // rows below row 2 all go as row 3.
        RemoveRows(1, *row, 1);
        if (dataStorage->cgIsExpanded(c))
            ciRemoveChildren(c, row);
    }
    if (!fileView)
        for (void *p = dataStorage->cgGetPet(node); p; p = dataStorage->cgGetSibling(p))
            if (dataStorage->cgIsNodeVisible(p))
                RemoveRows(1, *row, 1);
}

void DHierArrayView::ciExpandNode(int row, void *node, void *)
{
    // The node's children must not be in the list yet, since ciAddChildren would insert them a
    // second time. Nothing is loaded here; callers load the node first.
    dataStorage->cgSetExpand(node, 1);
    int next = row + 1;
    ciAddChildren(node, &next);
}

void DHierArrayView::ciCollapseNode(int row, void *node, void *)
{
    // The rows below go while the node still counts as expanded: they are its shown subtree.
    int next = row + 1;
    ciRemoveChildren(node, &next);
    // Only this node's flag is cleared. Expanded nodes below keep theirs, so the next expansion
    // shows them open again.
    dataStorage->cgSetExpand(node, 0);
}

void DHierArrayView::ciSetCollapsedRecursiv(void *node) { dataStorage->cgSetCollapseRecursiv(node); }

// Must run with the tree's mutex held, because the load can run the event loop and let further
// clicks in.
void DHierArrayView::expandCollapseLocked(int row, void *node)
{
    if (dataStorage->cgIsExpanded(node)) {
        ciCollapseNode(row, node, node);
    } else {
        spin(1);
        // A failed load still expands with the children there are.
        dataStorage->cgLoadNode(node, 1, 0);
        ciExpandNode(row, node, node);
        spin(0);
    }
    // A null node means the last one whose status was shown, so the line is renewed without moving
    // to the expanded node.
    ciUpdateStatusBar(nullptr);
    Refresh();
}

void DHierArrayView::ciHandleExpandCollapseEvent(int row, void *node, void *)
{
    // When the mutex cannot be had, the request is dropped and not kept for later.
    if (!dataStorage || !dataStorage->cgObtainMutex())
        return;
    expandCollapseLocked(row, node);
    dataStorage->cgReleaseMutex();
}

// On entry *row is the row just below the node, on return the row after its last descendant. With
// the node at row 5, its first child goes to row 6 and is called with 7; if that child has two
// children, 9 comes back and is the next sibling's row. A node that cannot collapse ends the
// descent and leaves *row alone.
void DHierArrayView::ciExpandNodeRecursiv(int *row, void *node, void *node2)
{
    if (!dataStorage->cgIsCollapsable(node))
        return;
    // The children are only read after this load. Its result is not looked at, so a failed load
    // goes on with the children there are.
    if (!dataStorage->cgIsNodeLoaded(node))
        dataStorage->cgLoadNode(node, 1, 0);
    if (!dataStorage->cgIsExpanded(node))
        dataStorage->cgSetExpand(node, 1);
    sortChildren(node);
    int position = *row;
    for (void *c = dataStorage->cgGetChild(node); c; c = dataStorage->cgGetSibling(c)) {
        if (!dataStorage->cgIsNodeVisible(c))
            continue;
        InsertRows(1, position++, c, 4, 1);
        ciExpandNodeRecursiv(&position, c, node2);
    }
    *row = position;
}

void DHierArrayView::ciDoExpandHighlighted(bool recursive)
{
    if (!dataStorage || !dataStorage->cgObtainMutex())
        return;
    spin(1);
    bool changed = false;
    // The count is read anew on each pass, because an expansion inserts rows below i and the loop
    // goes on through them.
    for (int i = 0; i < getNumberOfCells(); i++) {
        if (!getHighlight(i))
            continue;
        void *node = getEntry(i)->data;
        if (!recursive) {
            if (!dataStorage->cgIsExpanded(node)) {
                dataStorage->cgLoadNode(node, 1, 0);
                ciExpandNode(i, node, node);
                changed = true;
            }
        } else {
            // The shown subtree goes first, while the expand flags still describe it. The
            // recursive expansion inserts every row afresh, and rows left in place would appear
            // twice.
            if (dataStorage->cgIsExpanded(node))
                ciCollapseNode(i, node, node);
            dataStorage->cgSetCollapseRecursiv(node);
            startAdding();
            int row = i + 1;
            ciExpandNodeRecursiv(&row, node, node);
            endAdding();
            DcgStatusBar::cgCustomMessage(window, MSG_READY, nullptr);
            changed = true;
        }
    }
    if (changed)
        Refresh();
    ciUpdateStatusBar(nullptr);
    spin(0);
    dataStorage->cgReleaseMutex();
}

void DHierArrayView::ciDoCollapseHighlighted(bool recursive)
{
    if (!dataStorage || !dataStorage->cgObtainMutex())
        return;
    spin(1);
    bool changed = false;
    for (int i = 0; i < getNumberOfCells(); i++) {
        if (!getHighlight(i))
            continue;
        void *node = getEntry(i)->data;
        // The rows have to go before cgSetCollapseRecursiv clears the flags below the node:
        // ciRemoveChildren follows those flags and would otherwise leave the deeper rows in the
        // list.
        if (dataStorage->cgIsExpanded(node)) {
            ciCollapseNode(i, node, node);
            changed = true;
        }
        // Done for a node that is already collapsed too, so that its next expansion shows one
        // level only.
        if (recursive)
            dataStorage->cgSetCollapseRecursiv(node);
    }
    if (changed)
        Refresh();
    spin(0);
    dataStorage->cgReleaseMutex();
}

// The arguments are not used: the file view is redrawn as a whole, whichever node changed.
void DHierArrayView::ciPropagateSelectionChangeDown(void *, void *, hvSelState_t)
{
    if (fileView)
        fileView->Refresh();
}

DcgBaseNode *DHierArrayView::ciGetHighlightedData()
{
    void *node = ciGetHighlightedItem();
    return node && dataStorage ? dataStorage->cgGetDataItem(node) : nullptr;
}

void DHierArrayView::ciClearHighlight()
{
    void *data = nullptr;
    if (getFirstHighlight(&data) >= 0) {
        clearAllHighlight();
        Refresh();
    }
}

void DHierArrayView::ciDoSelectFile()
{
    spin(1);
    bool any = false;
    for (int i = 0; i < getNumberOfCells(); i++)
        if (getHighlight(i)) {
            dataStorage->cgSetSelectionState(getEntry(i)->data, SEL_ALL, 1);
            if (fileView)
                fileView->Refresh();
            any = true;
        }
    // The owner hears of the change once, however many rows were marked, and not at all when no
    // row was highlighted.
    if (any) {
        Refresh();
        refreshConnected();
        report(VIEW_MARKED);
    }
    spin(0);
}

void DHierArrayView::ciDoDeselectFile()
{
    spin(1);
    bool any = false;
    for (int i = 0; i < getNumberOfCells(); i++)
        if (getHighlight(i)) {
            dataStorage->cgSetSelectionState(getEntry(i)->data, SEL_NONE, 1);
            if (fileView)
                fileView->Refresh();
            any = true;
        }
    // As in ciDoSelectFile, one report covers all rows.
    if (any) {
        Refresh();
        refreshConnected();
        report(VIEW_UNMARKED);
    }
    spin(0);
}

// Returns the load's code, or 0 when the node was loaded already or there is no file view. The
// file list is filled even after a failed load, with what the tree holds.
unsigned int DHierArrayView::ciGetFilesForNode(void *node, void *node2)
{
    if (!fileView || !dataStorage)
        return 0;
    unsigned int rc = 0;
    if (!dataStorage->cgIsNodeLoaded(node))
        rc = dataStorage->cgLoadNode(node, 1, 0);
    // node2 is compared with the handle the file view has cached; when they match, its rows are
    // kept and not built again.
    if (fileView->ciGetCachedTreeHandle() == node2)
        return rc;
    fileView->ciRemoveAllItems();
    fileView->ciAddItemsFromDir(node, node2);
    return rc;
}

void DHierArrayView::ciShowContents(void *node, void *node2)
{
    ciGetFilesForNode(node, node2);
    // The whole tree is redrawn because the active mark depends on which node the file list shows,
    // so the row losing it must change as well as the one gaining it.
    Refresh();
    ciUpdateStatusBar(node);
}

void DHierArrayView::ciUpdateStatusBar(void *node)
{
    // A node passed in becomes the one that later null calls refer to.
    if (node)
        lastNode = node;
    else
        node = lastNode;
    // No node has been shown yet, so there is nothing to describe but the ready text.
    if (!node) {
        DcgStatusBar::cgCustomMessage(window, MSG_READY, nullptr);
        return;
    }
    if (!window)
        return;
    // The cast is unchecked: a view that gets here must have a DcgFileSystemTree as its storage.
    char *text = DcgStatusBar::cgMessageAfterOpen(window, static_cast<DcgFileSystemTree *>(dataStorage), node);
    window->ciListenToInforms(INFORM_STATUS_TEXT, text);
}

void DHierArrayView::setToHighlight(int row, int value)
{
    if (row >= 0 && row < getNumberOfCells() && getHighlight(row) != char(value)) {
        setHighlight(row, char(value));
        refreshCell(row);
        if (fileView)
            fileView->ciClearHighlight();
    }
    // Sent even when the row did not change or is out of range, since highlightOnPress may have
    // cleared other rows just before.
    informHighlight();
}

void DHierArrayView::ciHandleSelectionEvent(void *node, void *node2)
{
    // Any state other than SEL_ALL turns into SEL_ALL, so a partly marked node becomes fully
    // marked on the first click and unmarked on the second.
    hvSelState_t state = dataStorage->cgGetSelectionState(node) == SEL_ALL ? SEL_NONE : SEL_ALL;
    // Kept for the drag that may follow: ciDoSpecialSelectionEvent gives the rows it passes this
    // same state instead of flipping each.
    appliedSelState = state;
    dataStorage->cgSetSelectionState(node, state, 1);
    if (fileView) {
        ciPropagateSelectionChangeDown(node, node2, state);
        ciPropagateSelectionChangeUp(node);
    }
    Refresh();
    refreshConnected();
    report(state == SEL_ALL ? VIEW_MARKED : VIEW_UNMARKED);
}

void DHierArrayView::ciDoSpecialSelectionEvent(void *node, void *)
{
    // A row that has the state already is skipped, which spares redraws and reports while the
    // pointer stays on it.
    if (dataStorage->cgGetSelectionState(node) == appliedSelState)
        return;
    dataStorage->cgSetSelectionState(node, appliedSelState, 1);
    Refresh();
    if (fileView)
        fileView->Refresh();
    report(appliedSelState == SEL_ALL ? VIEW_MARKED : VIEW_UNMARKED);
    refreshConnected();
}

void DHierArrayView::ClickCell(void *node, int row, int mode)
{
    // While an expansion runs (its load can run the event loop) the tree is not changed.
    if (!dataStorage || !node || dataStorage->cgIsMutexLocked())
        return;
    // Later events of a press continue what the first one began. With neither drag flag set, as
    // after a click on the expand symbol, they do nothing.
    if (mode == MOTIF_CLICK_EXTEND || mode == MOTIF_CLICK_RELEASE) {
        if (markDragging)
            ciDoSpecialSelectionEvent(node, node);
        else if (highlightDragging)
            setToHighlight(row, highlightDragState);
        return;
    }
    if (mode != MOTIF_CLICK_FIRST)
        return;
    // Both flags are cleared on each first press, so that a drag from an earlier press cannot
    // carry over.
    markDragging = 0;
    highlightDragging = 0;
    int px = 0, py = 0;
    getClickedPosition(&px, &py);
    Range rect, tree, folder, sel;
    getRangeForCellIndex(row, &rect);
    DcgBaseNode *data = dataStorage->cgGetDataItem(node);
    DListDrawingEngineBase *engine = dataStorage->cgGetDrawingEngine(data);
    int level = dataStorage->cgGetNestingLevel(node);
    bool handled = false;
    // An empty rectangle offers no symbol to hit, so the press then counts as one on the row
    // itself.
    if (engine && !rect.isEmpty()) {
        engine->ciGetTreeSymRect(data, &rect, &tree, getDrawingContext(), level);
        if (engine->ciGetFolderSymRect(data, &rect, &folder, getDrawingContext(), level)) {
            // The tree symbol is tested before the folder. A hit counts as handled even when the
            // node cannot collapse, so it leaves the highlight alone.
            if (tree.hasCoordinates(px, py)) {
                handled = true;
                setDoMotionScroll(0);
                if (dataStorage->cgIsCollapsable(node))
                    ciHandleExpandCollapseEvent(row, node, node);
            } else if (folder.hasCoordinates(px, py)) {
                handled = true;
                setDoMotionScroll(0);
                ciGetFilesForNode(node, node);
                Refresh();
                ciUpdateStatusBar(node);
            }
        }
        if (!handled && engine->ciGetSelSymRect(data, &rect, &sel) && sel.hasCoordinates(px, py)) {
            // Set before the mark is applied, so that the following extend events mark rows
            // instead of highlighting them.
            markDragging = 1;
            setDoMotionScroll(1);
            ciHandleSelectionEvent(node, node);
            return;
        }
    }
    if (handled)
        return;
    highlightOnPress(row);
}

void DHierArrayView::ciBuildOptions(void *node, int row, DDrawOptions *o)
{
    DcgBaseNode *data = dataStorage->cgGetDataItem(node);
    o->highlight = getHighlight(row) ? 1 : 0;
    o->inFileList = 0;
    o->collapsable = dataStorage->cgIsCollapsable(node) ? 1 : 0;
    o->expanded = dataStorage->cgIsExpanded(node) ? 1 : 0;
    o->hasVisibleChildren = viewHasVisibleChildren(dataStorage, node);
    o->loaded = dataStorage->cgIsNodeLoaded(node) ? 1 : 0;
    // Active is the node whose files the file list shows; without a file list no row is active.
    o->active = fileView && fileView->ciGetCachedTreeIndex() == node ? 1 : 0;
    o->excluded = 0;
    o->showActiveSymbol = showActiveSymbol;
    o->nestingLevel = dataStorage->cgGetNestingLevel(node);
    o->operationType = dataStorage->cgGetOperationType();
    viewAncestorLines(dataStorage, node, o->ancestorLines);
    void *parent = dataStorage->cgGetParent(node);
    // Needs o->active, which is set above. A node without data, or without a parent, counts as
    // type 0.
    o->symbolKind = viewSymbolKind(data ? data->nodeType : 0, parent ? dataStorage->cgGetNodeType(parent) : 0, o->active);
}

void DHierArrayView::DrawCell(void *node, Range *range, int row)
{
    if (!dataStorage || !node || !range)
        return;
    // The options are read from the tree at every draw, so after a change of state a Refresh is
    // enough to show it.
    DDrawOptions o;
    ciBuildOptions(node, row, &o);
    DcgBaseNode *data = dataStorage->cgGetDataItem(node);
    DListDrawingEngineBase *engine = dataStorage->cgGetDrawingEngine(data);
    if (engine)
        // Files shown in the tree (no file list beside it) draw their name alone, not columns.
        engine->ciDrawCellContents(data, *range, &o, getDrawingContext(), nullptr);
}

void DHierArrayView::DrawColumnHeader(Range *range)
{
    ciDrawColumnHeaderContents(nullptr, range, 0, getDrawingContext(), columnHeaders.get());
}

// Returns -1 when there is no storage, node or engine to measure with.
int DHierArrayView::getCellWidth(void *node)
{
    if (!dataStorage || !node)
        return -1;
    DDrawOptions o;
    o.nestingLevel = dataStorage->cgGetNestingLevel(node);
    o.operationType = 10;
    Range r;
    // No row index is passed in, so there is no real row rectangle to use; the engine gets a
    // square of the cell height at the origin.
    r.setXYWH(0, 0, getCellHeight(), getCellHeight());
    DcgBaseNode *data = dataStorage->cgGetDataItem(node);
    DListDrawingEngineBase *engine = dataStorage->cgGetDrawingEngine(data);
    return engine ? engine->ciGetCellWidth(data, r, &o, getDrawingContext()) : -1;
}
