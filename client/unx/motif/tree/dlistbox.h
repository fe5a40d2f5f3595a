// DListBox (a multi-column cell list with a column header) and its failed-object, restartable-session and policy variants.
#pragma once
#include <memory>
#include "client/comgui/tree/dcgrecords.h"
#include "client/unx/motif/tree/dlistdraw.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/framework/motcell.h"

class DBaseWindow;

// What a click did to the clicked row.
enum DListBox_ModifiedItem { DLISTBOX_HIGHLIGHTED = 0, DLISTBOX_UNHIGHLIGHTED = 1 };
typedef void (*DListBoxModified_t)(void *data, DListBox_ModifiedItem what);

// A row of the policy list: two texts the caller owns.
struct DPolicyRow {
    const char *firstText = nullptr;
    const char *secondText = nullptr;
};

class DListBox : public MotifCellList {
public:
    DListBox(MotifComponent *parent, const char *name, MotifApplication *application, int width, int height);
    // Deletes the header list with its items.
    ~DListBox() override;

    virtual void ciInitialize(DBaseWindow *window);
    // 0, or 102: the column is then not shown and stays the caller's.
    virtual int ciAddColHeader(DcgColHeadItem *item);
    // The visible columns' widths summed as the default cell width.
    virtual void ciForceSizeRecalc();
    virtual void ciDeleteAllItems();
    virtual void ciAddItem(unsigned int index, const void *data, hvBool_t refresh);
    virtual void ciAddItemToEnd(const void *data, hvBool_t refresh);
    virtual void ciAddItemToEnd(const void *data, MotifCellDraw_t draw, hvBool_t refresh);
    virtual void ciSetModifiedCallback(DListBoxModified_t function, void *data);
    virtual void ClickCell(void *data, int index, int mode);
    virtual void DrawCell(void *data, Range *rect, int index);
    virtual void DrawColumnHeader(Range *rect);
    virtual int GetCellWidth(void *data);
    virtual void SelectionChanged();
    virtual void DrawCellContents(void *data, Range *rect, DDrawOptions options, MotifDrawingContext *context,
                                  DcgColumnHeaderList *columns);

    DcgColumnHeaderList *getColumns() const { return columns.get(); }

    static void draw_column_header_cb(void *self, void *unused, Range *rect, int index);
    static void draw_cell_cb(void *self, void *data, Range *rect, int index);
    static void click_cell_cb(void *self, void *data, int index, int mode);
    static int get_width_cb(void *self, void *data);

protected:
    // The text of a row for a column's item type; null or empty draws nothing.
    typedef const char *(*DListColumnText_t)(const void *data, int itemType, char *buffer);
    void drawColumns(void *data, Range *rect, DDrawOptions options, MotifDrawingContext *context,
                     DcgColumnHeaderList *columns, DListColumnText_t text);
    int baseline(const Range *rect, MotifDrawingContext *context);
    void setTextColours(MotifDrawingContext *context, unsigned long foreground);

    std::unique_ptr<DcgColumnHeaderList> columns;
    DListBoxModified_t modifiedFunction = nullptr;
    void *modifiedData = nullptr;
};

// Rows are FailedObjInfo records.
class DReasonListBox : public DListBox {
public:
    DReasonListBox(MotifComponent *parent, const char *name, MotifApplication *application, int width, int height);
    ~DReasonListBox() override;
    int GetCellWidth(void *data) override;
    void DrawCellContents(void *data, Range *rect, DDrawOptions options, MotifDrawingContext *context,
                          DcgColumnHeaderList *columns) override;
};

// Rows are RestartSessionRow records; at most one row is highlighted.
class DRestartableListBox : public DListBox {
public:
    DRestartableListBox(MotifComponent *parent, const char *name, MotifApplication *application);
    ~DRestartableListBox() override;
    void ciInitialize(DBaseWindow *window) override;
    void ClickCell(void *data, int index, int mode) override;
    void DrawCellContents(void *data, Range *rect, DDrawOptions options, MotifDrawingContext *context,
                          DcgColumnHeaderList *columns) override;
};

// Rows are DPolicyRow pairs.
class DPolicyListBox : public DListBox {
public:
    DPolicyListBox(MotifComponent *parent, const char *name, MotifApplication *application, int width, int height);
    ~DPolicyListBox() override;
    void DrawCellContents(void *data, Range *rect, DDrawOptions options, MotifDrawingContext *context,
                          DcgColumnHeaderList *columns) override;
};

// The failed object's name as shown: without the first character when it begins with "//".
const char *DReasonShownName(const char *name);
