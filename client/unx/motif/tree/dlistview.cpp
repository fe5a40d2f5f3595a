// The file list view.
#include "client/unx/motif/tree/dlistview.h"
#include <cstdio>
#include <cstring>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/shared/dcursor.h"
#include "client/unx/motif/tree/dlistdraw.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/tree/lists/dviewcalc.h"
#include "common/pol/polbind.h"

namespace {
// Fills the list with the visible children of one storage node, draws and marks them, and sorts
// them again on a header click. Rows refer to nodes in dataStorage, and ciAddItemsFromDir
// remembers the node it filled from so that ReloadFiles can rebuild the rows under a new sort.
// Callbacks enter through static functions that pass on to the methods, and cell drawing goes
// further to an engine looked up in the storage. A mark change is written to the storage first,
// then shown in the row, the tree view and the connected views, and reported last.
void spin(hvBool_t on)
{
    if (DCursor *c = guiCursor())
        c->ciSpinCursor(on);
}

DcgBaseDataServer *storeOf(MotifApplication *app)
{
    return app ? static_cast<DcgBaseDataServer *>(app->getBaseDataServer()) : nullptr;
}
}  // namespace

DListArrayView::DListArrayView(MotifComponent *parent, const char *n, MotifApplication *app)
    : DArrayView(parent, n, app), dirView(nullptr), columnHeaders(std::make_unique<DcgColumnHeaderList>()),
      sortMode{0, SORT_NAME}, cachedTreeHandle(nullptr), cachedTreeIndex(nullptr), application(app), appliedSelState(0),
      showActiveSymbol(0), name{}, markDragging(0)
{
    // Has to precede settingsKey, which builds the store key from this copy. The name is cut to 31
    // characters; with the 24 of the suffix and the terminator the key takes at most 56 of its 64
    // bytes.
    snprintf(name, sizeof name, "%s", n ? n : "");
    columnHeaders->setSortedMode(1);
    setColumnDrawFunction(draw_column_header_cb, this);
    setColumnClickFunction(click_column_cb, this);
    if (DcgBaseDataServer *store = storeOf(app)) {
        char key[LISTVIEW_NAME_SIZE + 32], value[DATA_SERVER_MAX_TEXT + 1];
        settingsKey(key, sizeof key);
        if (store->getString(key, value)) {
            int item = viewSortItemForValue(value);
            // A stored text that matches no sort item leaves SORT_NAME from the initializer list
            // in force.
            if (item >= 0)
                sortMode.sortItem = DSortNodeSortingItem(item);
        }
    }
    setColumnSortMode();
}

// The application and its data server must still exist here, because the sort item is written
// through them. The direction is not stored, so a new view starts with direction 0 whatever the
// last one used.
DListArrayView::~DListArrayView()
{
    columnHeaders.reset();
    if (DcgBaseDataServer *store = storeOf(application))
        if (const char *value = viewSortValue(sortMode.sortItem)) {
            char key[LISTVIEW_NAME_SIZE + 32];
            settingsKey(key, sizeof key);
            store->setString(key, value);
        }
}

void DListArrayView::settingsKey(char *out, size_t size) { snprintf(out, size, "%s.ListArrayView.SortField", name); }

// The void pointer must have been made from a DListArrayView pointer, since the cast back adjusts
// nothing. The same holds for the other callbacks below.
void DListArrayView::draw_cell_cb(void *v, void *node, Range *range, int row)
{
    static_cast<DListArrayView *>(v)->DrawCell(node, range, row);
}

void DListArrayView::draw_path_cell_cb(void *v, void *node, Range *range, int row)
{
    static_cast<DListArrayView *>(v)->DrawPathCell(node, range, row);
}

void DListArrayView::draw_column_header_cb(void *v, void *, Range *range, int)
{
    static_cast<DListArrayView *>(v)->DrawColumnHeader(range);
}

void DListArrayView::click_cell_cb(void *v, void *node, int row, int mode)
{
    static_cast<DListArrayView *>(v)->ClickCell(node, row, mode);
}

void DListArrayView::click_column_cb(void *v, void *node, int row, int mode)
{
    static_cast<DListArrayView *>(v)->ClickColumn(node, row, mode);
}

// The caller gives the item away: one the header list refuses is deleted here, so the pointer must
// not be used after the call without knowing that it was accepted.
void DListArrayView::ciAddColHeader(DcgColHeadItem *item)
{
    if (columnHeaders->cgAddColumn(item) != 0)
        delete item;
}

void DListArrayView::setColumnSortMode()
{
    int kind = viewKindForSortItem(sortMode.sortItem);
    // A sort item without a column kind leaves the header's sorted column as it was.
    if (kind >= 0)
        columnHeaders->setSortedItem(kind);
}

void DListArrayView::ciForceSizeRecalc()
{
    unsigned int total = 0;
    // The read position is kept in the header list, so it is set back before the walk. Hidden
    // columns add nothing: widths 100, 80 (hidden) and 60 give a cell width of 160.
    columnHeaders->cgPrimeIterator();
    while (DcgColHeadItem *c = columnHeaders->cgGetNextColumn())
        if (c->visible)
            total += c->width;
    setCellWidth(int(total));
    setColumnSortMode();
}

void DListArrayView::ciSortItems(DSortNodeSortingItem item)
{
    sortMode.sortItem = item;
    ReloadFiles();
}

void DListArrayView::fill(void *node)
{
    void *first = dataStorage->cgGetPet(node);
    if (first) {
        DSortNodeClass sorter;
        sorter.Sort(dataStorage, &sortMode, first, 0);
    }
    int row = 0;
    // The first child is asked for again because the sort may have put another node in front.
    // Hidden nodes use up no row number: with A, B (hidden) and C, A gets row 0 and C row 1.
    for (void *p = dataStorage->cgGetPet(node); p; p = dataStorage->cgGetSibling(p))
        if (dataStorage->cgIsNodeVisible(p))
            InsertRows(1, row++, p, 4, 1);
}

// node is the one whose children become rows; node2 is merely kept for ciGetCachedTreeHandle.
// Unlike ReloadFiles, this does not call removeAllCellEntries before filling.
void DListArrayView::ciAddItemsFromDir(void *node, void *node2)
{
    if (!dataStorage || !node)
        return;
    startAdding();
    fill(node);
    cachedTreeHandle = node2;
    cachedTreeIndex = node;
    endAdding();
    Refresh();
    report(VIEW_REFILLED);
}

void DListArrayView::ReloadFiles()
{
    // The header is brought up to date before the early return, so a new sort column shows even
    // while no directory is loaded.
    setColumnSortMode();
    RefreshColumn();
    if (!cachedTreeIndex || !dataStorage)
        return;
    startAdding();
    removeAllCellEntries();
    fill(cachedTreeIndex);
    endAdding();
    Refresh();
}

// Forgetting the source node makes a later ReloadFiles stop after the header instead of bringing
// the removed rows back.
void DListArrayView::ciRemoveAllItems()
{
    removeAllCellEntries();
    cachedTreeHandle = nullptr;
    cachedTreeIndex = nullptr;
}

// Adds to ReloadFiles the redraw of the tree view and the report, which ReloadFiles itself leaves
// out.
void DListArrayView::Reset()
{
    ReloadFiles();
    Refresh();
    if (dirView)
        dirView->Refresh();
    report(VIEW_REFILLED);
}

void DListArrayView::ciClearHighlight()
{
    void *data = nullptr;
    if (getFirstHighlight(&data) >= 0) {
        clearAllHighlight();
        Refresh();
    }
}

DcgBaseNode *DListArrayView::ciGetHighlightedData()
{
    void *node = ciGetHighlightedItem();
    return node && dataStorage ? dataStorage->cgGetDataItem(node) : nullptr;
}

// Marks every highlighted row. Rows are redrawn one by one, but the tree, the connected views and
// the report wait until the loop is done and are skipped when nothing was highlighted.
void DListArrayView::ciDoSelectFile()
{
    spin(1);
    bool any = false;
    for (int i = 0; i < getNumberOfCells(); i++)
        if (getHighlight(i)) {
            dataStorage->cgSetSelectionState(getEntry(i)->data, SEL_ALL, 1);
            refreshCell(i);
            any = true;
        }
    if (any) {
        if (dirView)
            dirView->Refresh();
        refreshConnected();
        report(VIEW_MARKED);
    }
    spin(0);
}

void DListArrayView::ciDoDeselectFile()
{
    spin(1);
    bool any = false;
    for (int i = 0; i < getNumberOfCells(); i++)
        if (getHighlight(i)) {
            dataStorage->cgSetSelectionState(getEntry(i)->data, SEL_NONE, 1);
            refreshCell(i);
            any = true;
        }
    if (any) {
        if (dirView)
            dirView->Refresh();
        refreshConnected();
        report(VIEW_UNMARKED);
    }
    spin(0);
}

// Expects a default-built options record: what is not set here, such as focused or the ancestor
// lines, keeps its default. The row number is needed because the highlight belongs to the row,
// while the rest comes from the node.
void DListArrayView::ciBuildOptions(void *node, int row, DDrawOptions *o)
{
    o->highlight = getHighlight(row) ? 1 : 0;
    o->inFileList = 1;
    o->collapsable = dataStorage->cgIsCollapsable(node) ? 1 : 0;
    o->expanded = dataStorage->cgIsExpanded(node) ? 1 : 0;
    o->nestingLevel = dataStorage->cgGetNestingLevel(node);
    o->operationType = dataStorage->cgGetOperationType();
    o->showActiveSymbol = showActiveSymbol;
    DcgBaseNode *data = dataStorage->cgGetDataItem(node);
    // Only file and directory nodes are cast to DcgFileNode; for other types, or without
    // attributes, excluded stays 0.
    const DcgFileNode *f = data && (data->nodeType == DCG_NODE_FILE || data->nodeType == DCG_NODE_DIRECTORY)
                               ? static_cast<const DcgFileNode *>(data)
                               : nullptr;
    o->excluded = f && f->attrib && pbIsConsideredExcluded(f->attrib, o->operationType) == 1 ? 1 : 0;
}

void DListArrayView::DrawCell(void *node, Range *range, int row)
{
    if (!dataStorage || !node || !range)
        return;
    DDrawOptions o;
    ciBuildOptions(node, row, &o);
    DcgBaseNode *data = dataStorage->cgGetDataItem(node);
    if (DListDrawingEngineBase *engine = dataStorage->cgGetDrawingEngine(data))
        engine->ciDrawCellContents(data, *range, &o, getDrawingContext(), columnHeaders.get());
}

void DListArrayView::ciPathOfNode(void *node, char *out, size_t size)
{
    // Written before the size is checked, so the buffer must have room for at least one byte.
    out[0] = 0;
    if (!dataStorage || !node || size < 2)
        return;
    // Built from the top down into a second buffer; what does not fit is cut at the end.
    void *chain[1024];
    int n = 0;
    // Starts at the parent, so the node's own name is not part of the path. The chain runs from
    // the bottom up and is read backwards below; beyond 1024 entries the topmost ancestors drop
    // out.
    for (void *p = dataStorage->cgGetParent(node); p && n < 1024; p = dataStorage->cgGetParent(p)) {
        uint8_t k = dataStorage->cgGetNodeType(p);
        const char *nm = dataStorage->cgGetNodeName(p);
        // Names carry their own leading slash and are joined without a separator. Skipping a file
        // space called "/" makes "/" and "/etc" come out as "/etc", not "//etc".
        if ((k == DCG_NODE_VOLUME || k == DCG_NODE_DIRECTORY || k == DCG_NODE_FILE) && nm && strcmp(nm, "/") != 0)
            chain[n++] = p;
    }
    size_t used = 0;
    for (int i = n - 1; i >= 0 && used + 1 < size; i--) {
        const char *nm = dataStorage->cgGetNodeName(chain[i]);
        size_t len = strlen(nm);
        // Keeps one byte for the terminator. With size 8, "/home" and "/docs" give "/home" plus
        // two more characters, "/home/d", and the loop ends.
        if (len > size - 1 - used)
            len = size - 1 - used;
        memcpy(out + used, nm, len);
        used += len;
    }
    out[used] = 0;
}

void DListArrayView::DrawPathCell(void *node, Range *range, int row)
{
    if (!dataStorage || !node || !range)
        return;
    DDrawOptions o;
    o.highlight = getHighlight(row) ? 1 : 0;
    o.inFileList = 1;
    o.operationType = dataStorage->cgGetOperationType();
    char text[LISTVIEW_PATH_SIZE];
    ciPathOfNode(node, text, sizeof text);
    DListDrawingEngineBase *engine = dataStorage->cgGetDrawingEngineForType(DCG_NODE_FILE);
    if (!engine)
        return;
    // The engine is looked up by type and also draws ordinary file rows, and text lives on this
    // stack frame. The path must therefore be switched off again before returning.
    engine->ciDisplayPath(1, text);
    engine->ciDrawCellContents(dataStorage->cgGetDataItem(node), *range, &o, getDrawingContext(), columnHeaders.get());
    engine->ciDisplayPath(0, nullptr);
}

void DListArrayView::DrawColumnHeader(Range *range)
{
    ciDrawColumnHeaderContents(nullptr, range, 0, getDrawingContext(), columnHeaders.get());
}

// A click on another column sorts by it, with the half of the header that was hit choosing the
// direction; a click on the current column reverses it wherever it lands. A click beside the
// columns changes no sort setting but still reloads and reports.
void DListArrayView::ClickColumn(void *, int, int)
{
    int x = 0, y = 0;
    getColumnClickedPosition(&x, &y);
    int h = getColumnHeight();
    DSortNodeSortingItem oldItem = sortMode.sortItem;
    int oldReverse = sortMode.direction;
    if (DcgColHeadItem *c = viewHeaderHit(columnHeaders.get(), x, nullptr)) {
        hvSortType_t previous = c->sortType;
        // With a header height of 20, y 9 gives descending and y 10 ascending.
        bool upper = y < h / 2;
        c->sortType = upper ? HV_SORT_DESCENDING : HV_SORT_ASCENDING;
        sortMode.direction = upper ? 1 : 0;
        int item = viewSortItemForKind(c->itemType);
        // This column cannot be sorted by, so everything changed above is put back and the rows
        // stay as they are.
        if (item < 0) {
            sortMode.sortItem = oldItem;
            sortMode.direction = oldReverse;
            c->sortType = previous;
            return;
        }
        // Overrides the choice by half. It tests the saved previous type, as c->sortType has
        // already been overwritten.
        if (item == oldItem) {
            if (previous == HV_SORT_DESCENDING) {
                c->sortType = HV_SORT_ASCENDING;
                sortMode.direction = 0;
            } else {
                c->sortType = HV_SORT_DESCENDING;
                sortMode.direction = 1;
            }
        }
        sortMode.sortItem = DSortNodeSortingItem(item);
    }
    ReloadFiles();
    report(VIEW_SORTED);
}

// A real change also clears the tree's highlight. informHighlight runs in any case, even for a row
// out of range or one that already has the value.
void DListArrayView::setToHighlight(int row, int value)
{
    if (row >= 0 && row < getNumberOfCells() && getHighlight(row) != char(value)) {
        setHighlight(row, char(value));
        refreshCell(row);
        if (dirView)
            dirView->ciClearHighlight();
    }
    informHighlight();
}

void DListArrayView::ciHandleSelectionEvent(void *node, void *, int row)
{
    // A partly marked node counts as not marked and becomes SEL_ALL. The new state is saved in
    // appliedSelState for the rows a following drag passes over.
    hvSelState_t state = dataStorage->cgGetSelectionState(node) == SEL_ALL ? SEL_NONE : SEL_ALL;
    dataStorage->cgSetSelectionState(node, state, 1);
    appliedSelState = state;
    refreshCell(row);
    if (dirView)
        dirView->Refresh();
    refreshConnected();
    report(state == SEL_ALL ? VIEW_MARKED : VIEW_UNMARKED);
}

// Applies the state of the first click instead of toggling, so passing over a row twice does not
// flip it back. Rows already in that state cause no redraw or report.
void DListArrayView::ciDoSpecialSelectionEvent(void *node, void *, int row)
{
    if (dataStorage->cgGetSelectionState(node) == appliedSelState)
        return;
    dataStorage->cgSetSelectionState(node, appliedSelState, 1);
    refreshCell(row);
    if (dirView)
        dirView->Refresh();
    refreshConnected();
    report(appliedSelState == SEL_ALL ? VIEW_MARKED : VIEW_UNMARKED);
}

void DListArrayView::ClickCell(void *node, int row, int mode)
{
    if (!dataStorage || !node || dataStorage->cgIsMutexLocked())
        return;
    // A release is handled like one more drag step. The flags from the press decide what the drag
    // does, and marking goes before highlighting.
    if (mode == MOTIF_CLICK_EXTEND || mode == MOTIF_CLICK_RELEASE) {
        if (markDragging)
            ciDoSpecialSelectionEvent(node, node, row);
        else if (highlightDragging)
            setToHighlight(row, highlightDragState);
        return;
    }
    if (mode != MOTIF_CLICK_FIRST)
        return;
    // Both flags are cleared at each first press, since the release leaves them set.
    markDragging = 0;
    highlightDragging = 0;
    int px = 0, py = 0;
    getClickedPosition(&px, &py);
    Range rect, sel;
    getRangeForCellIndex(row, &rect);
    DcgBaseNode *data = dataStorage->cgGetDataItem(node);
    DListDrawingEngineBase *engine = dataStorage->cgGetDrawingEngine(data);
    // Only a press inside the selection symbol marks and starts a mark drag. Elsewhere in the row,
    // or when the engine gives no symbol rectangle, the press goes to highlighting.
    if (engine && !rect.isEmpty() && engine->ciGetSelSymRect(data, &rect, &sel) && sel.hasCoordinates(px, py)) {
        markDragging = 1;
        setDoMotionScroll(1);
        ciHandleSelectionEvent(node, node, row);
        return;
    }
    highlightOnPress(row);
}
