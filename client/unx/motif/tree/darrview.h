// DArrayView (a cell list whose rows are tree nodes) and DHierArrayView (the tree view: expand, collapse, marks, highlights and the files of a node shown in the file list).
#pragma once
#include <memory>
#include "client/comgui/tree/dcgtree.h"
#include "client/unx/motif/framework/motcell.h"

class DBaseWindow;
class DListArrayView;
class DcgColHeadItem;
class DcgColumnHeaderList;

// What a view tells its owner's modified callback.
enum DArrayView_ModifiedItem { VIEW_SORTED = 0, VIEW_MARKED = 1, VIEW_UNMARKED = 2, VIEW_REFILLED = 5 };

// The code a view sends its window when the highlighted row changes.
enum { INFORM_HIGHLIGHT = 3700 };

class DArrayView : public MotifCellList {
public:
    DArrayView(MotifComponent *parent, const char *name, MotifApplication *app);
    ~DArrayView() override;

    virtual void ciInstallDataStorage(DcgBaseTree *tree) { dataStorage = tree; }
    virtual void ciSetConnectedViews(DArrayView *first, DArrayView *second)
    {
        connectedView1 = first;
        connectedView2 = second;
    }
    virtual void ciInitialize(DBaseWindow *w) { window = w; }
    virtual void ciSetModifiedCallback(void (*fn)(void *, DArrayView_ModifiedItem), void *data)
    {
        modifiedCallback = fn;
        modifiedData = data;
    }

    void InsertRows(int, int position, void *node, int, int) { addCellEntry(node, nullptr, position); }
    // count rows appended in one move: the list's array grows once and its scrollbars are set once.
    void InsertRowList(void *const *nodes, int count) { addCellEntries(nodes, count, nullptr, getNumberOfCells()); }
    void RemoveRows(int, int row, int) { removeCellEntry(row); }
    void DeleteAllItems() { removeAllCellEntries(); }
    // The node handle of the first highlighted row, or none.
    void *ciGetHighlightedItem();
    DcgBaseTree *ciGetDataStorage() const { return dataStorage; }
    DBaseWindow *ciGetWindow() const { return window; }
    // The row showing a node handle, or -1.
    int ciRowOfNode(void *node);
    // For a driver: one row as "index|level|name|state|highlight|expanded|sel x y|expand x y|folder x y"
    // with the parts' centres in root coordinates ("-" for what the row lacks, and for rows not
    // in view); false past the last row.
    bool ciDescribeRow(int index, char *out, size_t size);
    // The visible columns as "title|x y w h" in root coordinates.
    int ciDescribeColumns(char out[][200], int max);
    virtual DcgColumnHeaderList *ciColumns() = 0;
    // The view whose cell list has the widget w or a widget below it, or none.
    static DArrayView *ciViewOfWidget(Widget w);

protected:
    void report(DArrayView_ModifiedItem item)
    {
        if (modifiedCallback)
            modifiedCallback(modifiedData, item);
    }
    void refreshConnected();
    // Sends 3700 to the window.
    void informHighlight();
    // A first press on a row away from its selection mark: with Shift the row's highlight flips
    // and a drag carries that state over the rows it passes; without, the row alone ends up
    // highlighted (or, when it was, nothing).
    void highlightOnPress(int row);
    // A row's highlight set to value (the other view's highlight cleared when it changes).
    virtual void setToHighlight(int row, int value) = 0;

    DcgBaseTree *dataStorage = nullptr;
    DArrayView *connectedView1 = nullptr, *connectedView2 = nullptr;
    DBaseWindow *window = nullptr;
    void (*modifiedCallback)(void *, DArrayView_ModifiedItem) = nullptr;
    void *modifiedData = nullptr;
    // A Shift drag's highlight state, set by highlightOnPress.
    int highlightDragging = 0;
    int highlightDragState = 0;
};

class DHierArrayView : public DArrayView {
public:
    DHierArrayView(MotifComponent *parent, const char *name, MotifApplication *app);
    ~DHierArrayView() override;

    virtual void ciPropagateSelectionChangeDown(void *node, void *node2, hvSelState_t state);
    virtual void ciPropagateSelectionChangeUp(void *node) { (void)node; }
    virtual DcgBaseNode *ciGetHighlightedData();
    virtual void ciAddColHeader(DcgColHeadItem *item);
    virtual void ciForceSizeRecalc();
    virtual void ciFillListFromTree();
    virtual void ClickCell(void *node, int row, int mode);
    virtual void ciHandleSelectionEvent(void *node, void *node2);
    virtual void ciDoSpecialSelectionEvent(void *node, void *node2);
    virtual void ciAddChildren(void *node, int *row);
    virtual void ciRemoveChildren(void *node, int *row);
    virtual unsigned int ciGetFilesForNode(void *node, void *node2);
    virtual void ciClearHighlight();
    virtual void ciRemoveAllItems() { DeleteAllItems(); }
    virtual void DrawCell(void *node, Range *range, int row);
    virtual void DrawColumnHeader(Range *range);
    virtual int getCellWidth(void *node);

    static void draw_cell_cb(void *view, void *node, Range *range, int row);
    static void draw_column_header_cb(void *view, void *node, Range *range, int row);
    static void click_cell_cb(void *view, void *node, int row, int mode);
    static int cell_width_cb(void *view, void *node);

    void ciEnableActiveSymbol(bool on) { showActiveSymbol = on ? 1 : 0; }
    void *ciGetLastNode() const { return lastNode; }
    void ciDoExpandHighlighted(bool recursive);
    void ciDoCollapseHighlighted(bool recursive);
    void ciDoSelectFile();
    void ciDoDeselectFile();
    void ciShowContents(void *node, void *node2);
    void ciUpdateStatusBar(void *node);
    void setToHighlight(int row, int value) override;
    void ciExpandNode(int row, void *node, void *node2);
    void ciCollapseNode(int row, void *node, void *node2);
    void ciHandleExpandCollapseEvent(int row, void *node, void *node2);
    void ciDoSpecialHighlightEvent(int row) { setToHighlight(row, highlightDragState); }
    void ciSetCollapsedRecursiv(void *node);

    void ciSetFileView(DListArrayView *v) { fileView = v; }
    DListArrayView *ciGetFileView() const { return fileView; }
    DcgColumnHeaderList *ciGetColumnHeaders() const { return columnHeaders.get(); }
    DcgColumnHeaderList *ciColumns() override { return columnHeaders.get(); }
    // The options a row is drawn with.
    void ciBuildOptions(void *node, int row, struct DDrawOptions *options);

private:
    void sortChildren(void *node);
    void ciExpandNodeRecursiv(int *row, void *node, void *node2);
    void expandCollapseLocked(int row, void *node);

    std::unique_ptr<DcgColumnHeaderList> columnHeaders;
    DListArrayView *fileView = nullptr;
    void *lastNode = nullptr;
    MotifApplication *application = nullptr;
    hvSelState_t appliedSelState = {};
    int showActiveSymbol = 0;
    int markDragging = 0;
};
