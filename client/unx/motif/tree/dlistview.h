// DListArrayView: the file list beside the tree view, sorted by a column header click, with its sort column kept in the settings store.
#pragma once
#include "client/unx/motif/tree/darrview.h"
#include "client/unx/motif/tree/lists/dsort.h"

// Declares a list view that combines three things: rows filled from one storage node, a column
// header it owns, and a link to the tree view that it keeps in step. Filling sets the cached node,
// reloading uses it and removing all items clears it. A press decides whether the following drag
// marks or highlights, and that choice stays in the view until the next press.
enum { LISTVIEW_NAME_SIZE = 32, LISTVIEW_PATH_SIZE = 1024 };

class DListArrayView : public DArrayView {
public:
    // Reads its sort item from "<name>.ListArrayView.SortField" when the application has a store.
    DListArrayView(MotifComponent *parent, const char *name, MotifApplication *app);
    // Writes the sort item back (only the seven stored ones).
    ~DListArrayView() override;

    virtual void ciAddColHeader(DcgColHeadItem *item);
    virtual void ciSortItems(DSortNodeSortingItem item);
    virtual DSortNodeSortingItem ciGetSortState() { return sortMode.sortItem; }
    virtual void ciAddItemsFromDir(void *node, void *node2);
    virtual void ciRemoveAllItems();
    virtual void *ciGetCachedTreeHandle() { return cachedTreeHandle; }
    virtual void *ciGetCachedTreeIndex() { return cachedTreeIndex; }
    virtual void ciForceSizeRecalc();
    virtual void ciClearHighlight();
    virtual DcgBaseNode *ciGetHighlightedData();
    virtual void ciDoSelectFile();
    virtual void ciDoDeselectFile();
    virtual void ReloadFiles();
    virtual void Reset();
    virtual void DrawCell(void *node, Range *range, int row);
    virtual void DrawPathCell(void *node, Range *range, int row);
    virtual void DrawColumnHeader(Range *range);
    virtual void ClickCell(void *node, int row, int mode);
    virtual void ClickColumn(void *node, int row, int mode);
    virtual void ciDoSpecialSelectionEvent(void *node, void *node2, int row);
    virtual void ciHandleSelectionEvent(void *node, void *node2, int row);
    // Both are empty: in this class a mark change goes no further through the rows than the one
    // that was clicked.
    virtual void ciPropagateSelectionChangeDown(int, hvSelState_t) {}
    virtual void ciPropagateSelectionChangeUp(int) {}

    static void draw_cell_cb(void *view, void *node, Range *range, int row);
    static void draw_path_cell_cb(void *view, void *node, Range *range, int row);
    static void draw_column_header_cb(void *view, void *node, Range *range, int row);
    static void click_cell_cb(void *view, void *node, int row, int mode);
    static void click_column_cb(void *view, void *node, int row, int mode);

    void setColumnSortMode();
    void setToHighlight(int row, int value) override;
    // Gives the row the drag's state rather than toggling it, so rows passed over end up alike.
    void ciDoSpecialHighlightEvent(int row) { setToHighlight(row, highlightDragState); }
    void ciEnableActiveSymbol(bool on) { showActiveSymbol = on ? 1 : 0; }
    void ciSetDirView(DHierArrayView *v) { dirView = v; }
    DHierArrayView *ciGetDirView() const { return dirView; }
    DcgColumnHeaderList *ciGetColumnHeaders() const { return columnHeaders.get(); }
    DcgColumnHeaderList *ciColumns() override { return columnHeaders.get(); }
    int ciGetSortReverse() const { return sortMode.direction; }
    const char *ciGetName() const { return name; }
    // The row must be the node's current one, as the highlight is read by row number.
    void ciBuildOptions(void *node, int row, struct DDrawOptions *options);
    // The path text of a find-result row: the names of the node's ancestors, cut to the buffer.
    void ciPathOfNode(void *node, char *out, size_t size);

private:
    void fill(void *node);
    void settingsKey(char *out, size_t size);

    // Not owned and may be null; each use is guarded by a test.
    DHierArrayView *dirView = nullptr;
    std::unique_ptr<DcgColumnHeaderList> columnHeaders;
    SortBaseMode sortMode;
    void *cachedTreeHandle = nullptr;
    // The node whose children are the rows. It must stay valid in the storage for as long as it is
    // kept here, because ReloadFiles walks it again.
    void *cachedTreeIndex = nullptr;
    // Not owned; the destructor still uses it to reach the settings store.
    MotifApplication *application = nullptr;
    // State set by the last click on a selection symbol, copied to the rows of a mark drag.
    hvSelState_t appliedSelState = {};
    int showActiveSymbol = 0;
    char name[LISTVIEW_NAME_SIZE] = {};
    // Set while a drag that began on a selection symbol is marking rows; it takes precedence over
    // highlightDragging.
    int markDragging = 0;
};
