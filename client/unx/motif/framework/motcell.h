// MotifCellList: the framework's list widget, equally high cells under a header strip, painted and reported through its owner's callbacks.
#pragma once
#include <X11/Intrinsic.h>
#include <Xm/DrawingA.h>
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motdraw.h"
#include "client/unx/motif/framework/motlform.h"
#include "client/unx/motif/framework/motpopup.h"
#include "client/unx/motif/framework/motrange.h"
#include "client/unx/motif/framework/motscroll.h"

typedef void (*MotifCellDraw_t)(void *drawData, void *entryData, Range *rect, int index);
typedef void (*MotifCellClick_t)(void *clickData, void *entryData, int index, int mode);
typedef int (*MotifCellWidth_t)(void *widthData, void *entryData);
typedef int (*MotifCellPopup_t)(void *popupData, void *entryData, int index, int button);

// Click modes: the first cell of a gesture, a cell passed over, the cell under the release.
enum { MOTIF_CLICK_FIRST = 1, MOTIF_CLICK_EXTEND = 2, MOTIF_CLICK_RELEASE = 3 };

class MotifCellListEntry {
public:
    MotifCellListEntry(void *data, MotifCellDraw_t draw);

    void *data = nullptr;
    MotifCellDraw_t drawFunction = nullptr;  // kept, never called: every cell goes through the list's draw function
    char highlighted = 0;
    int width = 0;                 // -1 while unknown
};

class MotifCellList : public MotifLineForm {
public:
    // width and height of the cell area; below 1 they become 300 and 260.
    MotifCellList(MotifComponent *parent, const char *name, MotifApplication *application, int width, int height);
    ~MotifCellList() override;

    // index 0 .. numberOfCells; another index inserts nothing. Nothing repaints until Refresh.
    void addCellEntry(void *data, MotifCellDraw_t draw, int index);
    // count entries at index in one move; those without memory are left out.
    void addCellEntries(void *const *data, int count, MotifCellDraw_t draw, int index);
    void removeCellEntry(int index);
    void removeAllCellEntries();
    void changeData(int index, void *data);
    int getNumberOfCells() const { return numberOfCells; }
    // Inside a batch the scrollbars and the drawing width are left alone.
    void startAdding() { adding = 1; }
    void endAdding();

    void setCellWidth(int width);
    void setDrawFunction(MotifCellDraw_t f, void *data);
    void setColumnDrawFunction(MotifCellDraw_t f, void *data);
    void setClickFunction(MotifCellClick_t f, void *data);
    void setColumnClickFunction(MotifCellClick_t f, void *data);
    void setGetCellWidthFunction(MotifCellWidth_t f, void *data);

    void Refresh();
    void RefreshColumn();
    void refreshCell(int index);
    void getRangeForCellIndex(int index, Range *range);
    int getColumnHeight();
    MotifPopupMenu *getPopupMenu() const { return popupMenu; }
    void calculateCellHeight();
    int calculateFontHeight();

    // Valid only while a click or header click function runs.
    int getClickedPosition(int *x, int *y);
    int getColumnClickedPosition(int *x, int *y);
    int getShiftIsPressed();
    int getClickedMouseButton(int *button);
    int getClickedEvent(XEvent **event);

    // Highlights never repaint by themselves.
    void setHighlight(int index, char on);
    char getHighlight(int index);
    int clearAllHighlight();
    int getFirstHighlight(void **data);
    int getNextHighlight(int index, void **data);

    void setDoMotionScroll(int on) { motionScroll = on; }
    void enablePopupMenu(char enable, int button, MotifCellPopup_t f, void *data);
    void CallClickFunction(void *unused, int index, int mode);
    void HandlePopupCallback(int button);

    void InputCallback(XmDrawingAreaCallbackStruct *call);
    void ColumnInputCallback(XmDrawingAreaCallbackStruct *call);
    void TimerCallback();
    void RightScrollbarCallback();
    void BottomScrollbarCallback();

    static void expose_CB(Widget w, void *data, void *callData);
    static void resize_CB(Widget w, void *data, void *callData);
    static void input_CB(Widget w, void *data, void *callData);
    static void column_expose_CB(Widget w, void *data, void *callData);
    static void column_resize_CB(Widget w, void *data, void *callData);
    static void column_input_CB(Widget w, void *data, void *callData);
    static void right_scrollbar_CB(Widget w, void *data, void *callData);
    static void bottom_scrollbar_CB(Widget w, void *data, void *callData);
    static void timeoutfunction_CB(XtPointer data, XtIntervalId *id);
    static void popupfunction_CB(Widget w, void *data, void *callData);

    // Read by tests and the list's owners.
    int getFirstVisibleCell() const { return firstVisibleCell; }
    int getFullRows() const { return fullRows; }
    int getPartialRow() const { return partialRow; }
    int getCellHeight() const { return cellHeight; }
    int getDrawingWidth() const { return drawingWidth; }
    int getHorizontalOffset() const { return horizontalOffset; }
    int getEntryCapacity() const { return entryCapacity; }
    int getDefaultCellWidth() const { return defaultCellWidth; }
    int getMotionScroll() const { return motionScroll; }
    int getAnchorCell() const { return anchorCell; }
    int getTimerArmed() const { return timerArmed; }
    MotifDrawingArea *getCellArea() const { return cellArea; }
    MotifDrawingArea *getHeaderArea() const { return headerArea; }
    MotifScrollbar *getVerticalScrollbar() const { return verticalBar; }
    MotifScrollbar *getHorizontalScrollbar() const { return horizontalBar; }
    MotifDrawingContext *getDrawingContext() const { return drawingContext; }
    MotifCellListEntry *getEntry(int i) const { return i >= 0 && i < numberOfCells ? cellListPP[i] : nullptr; }

protected:
    void adjustVerticalScrollbar();
    void adjustHorizontalScrollbar();
    void recomputeDrawingWidth();
    void do_expose(const Range &exposed);
    void do_column_expose();
    void fillContextFor(MotifDrawingArea *area);
    void drawRow(int row, const Range *exposed);
    int cellAt(int x, int y);
    int areaWidth();
    int areaHeight();
    // One row up (-1) or down (1); the new first visible or last visible cell, -1 when at the end.
    int scrollOneRow(int direction);
    // Moves the first visible row by rows (negative: up), kept within the scrollbar's range; the
    // new first visible row.
    int scrollRows(int rows);
    // Rows one wheel notch scrolls.
    static const int WHEEL_ROWS = 3;
    void reportRun(int from, int to);
    void armTimer();
    void repaintAll();

    int numberOfCells = 0;
    int firstVisibleCell = 0;
    int fullRows = 0;
    int partialRow = 0;
    int cellHeight = 0;
    MotifDrawingContext *drawingContext = nullptr;
    MotifDrawingArea *cellArea = nullptr;
    MotifDrawingArea *headerArea = nullptr;
    MotifScrollbar *verticalBar = nullptr;
    MotifScrollbar *horizontalBar = nullptr;
    MotifLineForm *innerForm = nullptr;
    MotifPopupMenu *popupMenu = nullptr;
    MotifApplication *application = nullptr;
    XtIntervalId timer = 0;
    XFontStruct *font = nullptr;
    XFontSet fontSet = nullptr;
    char adding = 0;
    char widthFromEntries = 0;
    XEvent *currentEvent = nullptr;
    int drawingWidth = 0;
    int horizontalOffset = 0;
    int anchorCell = -1;
    int autoScrollWanted = 0;
    int timerArmed = 0;
    int motionScroll = 0;
    int defaultCellWidth = 50;
    char popupEnabled = 0;
    int popupButton = -1;
    MotifCellListEntry **cellListPP = nullptr;
    int entryCapacity = 0;
    MotifCellDraw_t cellDrawFunction = nullptr;
    void *cellDrawData = nullptr;
    MotifCellDraw_t headerDrawFunction = nullptr;
    void *headerDrawData = nullptr;
    MotifCellClick_t clickFunction = nullptr;
    void *clickData = nullptr;
    MotifCellClick_t headerClickFunction = nullptr;
    void *headerClickData = nullptr;
    MotifCellWidth_t cellWidthFunction = nullptr;
    void *cellWidthData = nullptr;
    MotifCellPopup_t popupFunction = nullptr;
    void *popupData = nullptr;

private:
    int measureFont();
    // Room for more entries beyond numberOfCells; false without memory (nothing changed).
    bool reserveEntries(int more);
    // The width of a new entry from the width function, and the drawing width it implies.
    void noteEntryWidth(MotifCellListEntry *entry);
};

// The default cell drawing (palette index 3, the lowest two pixel rows left out) and a fill of
// part of the cell area with index 0.
void drawACell(MotifCellList *list, Range &rect);
void draw_white(MotifCellList *list, Range &rect);
