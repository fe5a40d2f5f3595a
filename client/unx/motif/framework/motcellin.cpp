// MotifCellList: input reporting, drag auto-scroll, popup, highlights and the scrollbar callbacks.
#include <Xm/Xm.h>
#include "client/unx/motif/framework/motcell.h"

// Turns X input on the list's drawing areas into click reports for its owner, and moves the
// visible part of the list. An input handler holds its event in currentEvent while it runs, so the
// click queries can answer from inside a click function and return 0 outside one. anchorCell
// carries a gesture from press to release: motion reports the cells between it and the pointer,
// and a drag past the top or bottom edge hands over to a timer that keeps scrolling. Wheel, drag,
// timer and scrollbar all work by changing firstVisibleCell and then calling Refresh.
int MotifCellList::getClickedPosition(int *x, int *y)
{
    if (!currentEvent || currentEvent->type != ButtonPress)
        return 0;
    // x is counted from the left end of the scrolled content, so a press at 30 with an offset of
    // 100 gives 130. y stays relative to the window.
    if (x)
        *x = currentEvent->xbutton.x + horizontalOffset;
    if (y)
        *y = currentEvent->xbutton.y;
    return 1;
}

// Answers inside the header click function as well, because ColumnInputCallback also sets
// currentEvent. The header scrolls sideways with the cells, so the same offset applies.
int MotifCellList::getColumnClickedPosition(int *x, int *y)
{
    return getClickedPosition(x, y);
}

int MotifCellList::getShiftIsPressed()
{
    // Gives 0 for reports made during a drag or on release, even with Shift held, as only a press
    // is examined.
    return currentEvent && currentEvent->type == ButtonPress && (currentEvent->xbutton.state & ShiftMask) ? 1 : 0;
}

int MotifCellList::getClickedMouseButton(int *button)
{
    if (!currentEvent || currentEvent->type != ButtonPress || !button)
        return 0;
    *button = int(currentEvent->xbutton.button);
    return 1;
}

// Unlike the other queries this accepts an event of any type. The event is on loan for the
// duration of the callback and must not be kept.
int MotifCellList::getClickedEvent(XEvent **event)
{
    if (!currentEvent || !event)
        return 0;
    *event = currentEvent;
    return 1;
}

// Changes the flag without repainting; the caller has to refresh to show it.
void MotifCellList::setHighlight(int index, char on)
{
    if (index >= 0 && index < numberOfCells)
        cellListPP[index]->highlighted = on;
}

char MotifCellList::getHighlight(int index)
{
    return index >= 0 && index < numberOfCells ? cellListPP[index]->highlighted : 0;
}

// The result tells the caller whether any flag really changed, and so whether a repaint is needed.
int MotifCellList::clearAllHighlight()
{
    int any = 0;
    for (int i = 0; i < numberOfCells; i++) {
        if (cellListPP[i]->highlighted)
            any = 1;
        cellListPP[i]->highlighted = 0;
    }
    return any;
}

int MotifCellList::getFirstHighlight(void **data)
{
    for (int i = 0; i < numberOfCells; i++)
        if (cellListPP[i]->highlighted) {
            if (data)
                *data = cellListPP[i]->data;
            return i;
        }
    if (data)
        *data = nullptr;
    return -1;
}

int MotifCellList::getNextHighlight(int index, void **data)
{
    // An index of -1, the end mark of both searches, yields -1 again, so a loop that feeds results
    // back does not start over.
    if (index >= 0 && index < numberOfCells - 1)
        for (int i = index + 1; i < numberOfCells; i++)
            if (cellListPP[i]->highlighted) {
                if (data)
                    *data = cellListPP[i]->data;
                return i;
            }
    if (data)
        *data = nullptr;
    return -1;
}

void MotifCellList::enablePopupMenu(char enable, int button, MotifCellPopup_t f, void *data)
{
    popupEnabled = enable;
    if (button > 0)
        popupButton = button;
    // Disabling leaves the function and its data in place, so a later call with enable 1 and a
    // null function brings the same menu handler back.
    if (enable == 1 && f) {
        popupFunction = f;
        popupData = data;
    }
}

void MotifCellList::CallClickFunction(void *, int index, int mode)
{
    // The range is checked anew for each report of a run, so an index that has gone out of range
    // by then is dropped.
    if (clickFunction && index >= 0 && index < numberOfCells)
        clickFunction(clickData, cellListPP[index]->data, index, mode);
}

void MotifCellList::HandlePopupCallback(int button)
{
    // The cell is the one that the press opening the menu left in anchorCell; with -1 there the
    // choice is dropped.
    if (popupEnabled && popupFunction && anchorCell >= 0 && anchorCell < numberOfCells)
        popupFunction(popupData, cellListPP[anchorCell]->data, anchorCell, button);
}

// Counts rows from the top of the window, including one cut off at the bottom. With cells 20 high
// and cell 5 on top, y = 47 falls in row 2 and gives cell 7. Space below the last cell gives -1.
int MotifCellList::cellAt(int x, int y)
{
    int A = areaWidth();
    for (int r = 0; r < fullRows + partialRow && firstVisibleCell + r < numberOfCells; r++) {
        Range row;
        row.setXYWH(0, cellHeight * r, A, cellHeight);
        if (row.hasCoordinates(x, y))
            return firstVisibleCell + r;
    }
    return -1;
}

// Returns the cell at the edge scrolled towards, or -1 if nothing moved. With 20 cells, 10 full
// rows, a partial one and cell 3 on top, moving down makes 4 the first and returns 14.
int MotifCellList::scrollOneRow(int direction)
{
    if (direction < 0) {
        if (firstVisibleCell <= 0)
            return -1;
        firstVisibleCell--;
        // The bar has to follow, because RightScrollbarCallback takes its position back as the
        // first visible cell.
        adjustVerticalScrollbar();
        Refresh();
        return firstVisibleCell;
    }
    if (firstVisibleCell + fullRows + partialRow >= numberOfCells)
        return -1;
    firstVisibleCell++;
    adjustVerticalScrollbar();
    Refresh();
    return firstVisibleCell + fullRows + partialRow - 1;
}

int MotifCellList::scrollRows(int rows)
{
    // The scrollbar's range: the last full page is the lowest the list goes.
    int last = numberOfCells - fullRows;
    // A list shorter than the page stays at 0. With 50 cells and 12 full rows the limit is 38, so
    // three rows down from 37 end at 38.
    if (last < 0)
        last = 0;
    int first = firstVisibleCell + rows;
    if (first > last)
        first = last;
    if (first < 0)
        first = 0;
    if (first != firstVisibleCell) {
        firstVisibleCell = first;
        adjustVerticalScrollbar();
        Refresh();
    }
    return firstVisibleCell;
}

// Reports the cells strictly between the anchor and c, walking towards c, then c, all as
// extensions; with no anchor c alone opens the gesture.
void MotifCellList::reportRun(int anchor, int c)
{
    if (anchor == -1) {
        CallClickFunction(nullptr, c, MOTIF_CLICK_FIRST);
        return;
    }
    // From anchor 4 to c = 7 the reports are 5, 6, 7. The caller must rule out c == anchor: the
    // walk would then start below c, move away from it and never meet it.
    int step = c > anchor ? 1 : -1;
    for (int i = anchor + step; i != c; i += step)
        CallClickFunction(nullptr, i, MOTIF_CLICK_EXTEND);
    CallClickFunction(nullptr, c, MOTIF_CLICK_EXTEND);
}

void MotifCellList::armTimer()
{
    // An Xt timeout fires once, so each scroll step has to arm the next. The flag keeps a second
    // one from being started beside it.
    if (!application || timerArmed)
        return;
    timer = XtAppAddTimeOut(application->getAppContext(), 100, timeoutfunction_CB, this);
    timerArmed = 1;
}

void MotifCellList::InputCallback(XmDrawingAreaCallbackStruct *call)
{
    if (!call || !call->event)
        return;
    XEvent *event = call->event;
    currentEvent = event;
    // Input of any kind stops the pending scroll step. Motion that is still outside arms it again
    // below; a release leaves it off.
    if (timerArmed) {
        XtRemoveTimeOut(timer);
        timerArmed = 0;
    }
    // The wheel's notches scroll, three rows each, a page with Shift; they never click.
    if ((event->type == ButtonPress || event->type == ButtonRelease) &&
        (event->xbutton.button == Button4 || event->xbutton.button == Button5)) {
        // A notch sends a press and a release; the release is swallowed here so that it neither
        // scrolls again nor ends a gesture.
        if (event->type == ButtonPress) {
            int rows = event->xbutton.state & ShiftMask ? (fullRows > 0 ? fullRows : 1) : WHEEL_ROWS;
            scrollRows(event->xbutton.button == Button4 ? -rows : rows);
        }
        currentEvent = nullptr;
        return;
    }
    // Only the first button clicks (and the popup's opens its menu): the middle button, the
    // right one without a popup and the sideways wheel leave the rows alone.
    if ((event->type == ButtonPress || event->type == ButtonRelease) && event->xbutton.button != Button1 &&
        !(popupEnabled == 1 && int(event->xbutton.button) == popupButton)) {
        currentEvent = nullptr;
        return;
    }
    if (event->type == ButtonPress) {
        autoScrollWanted = 0;
        int c = cellAt(event->xbutton.x, event->xbutton.y);
        // Stored even when it is -1: a drag that starts on empty space then opens its gesture on
        // the first cell it reaches.
        anchorCell = c;
        if (c != -1) {
            if (popupEnabled == 1 && int(event->xbutton.button) == popupButton) {
                if (popupMenu)
                    popupMenu->showMenu(event);
            } else {
                CallClickFunction(nullptr, c, MOTIF_CLICK_FIRST);
            }
        }
    } else if (event->type == ButtonRelease) {
        autoScrollWanted = 0;
        int c = cellAt(event->xbutton.x, event->xbutton.y);
        // Motion has usually moved the anchor here already, and nothing is left to report.
        // Otherwise the rest follows: from anchor 3 to a release on 6, cells 4 and 5 extend and 6
        // closes the run with MOTIF_CLICK_RELEASE.
        if (c != -1 && clickFunction && c != anchorCell) {
            if (anchorCell == -1) {
                CallClickFunction(nullptr, c, MOTIF_CLICK_FIRST);
            } else {
                int step = c > anchorCell ? 1 : -1;
                for (int i = anchorCell + step; i != c; i += step)
                    CallClickFunction(nullptr, i, MOTIF_CLICK_EXTEND);
                CallClickFunction(nullptr, c, MOTIF_CLICK_RELEASE);
            }
        }
        anchorCell = -1;
    } else if (event->type == MotionNotify) {
        int x = event->xmotion.x, y = event->xmotion.y;
        int H = areaHeight();
        int c = y > H || y < 0 ? -1 : cellAt(x, y);
        // "c <= 0" takes in the first row as well: dragging onto it keeps auto-scroll decided afresh.
        if (c <= 0 && motionScroll) {
            autoScrollWanted = 0;
            if (y < 0 && c < 0) {
                autoScrollWanted = 1;
                // Scrolls one row at once and takes the uncovered cell as the target, so the
                // reported run grows with the scrolling.
                int top = scrollOneRow(-1);
                if (top >= 0)
                    c = top;
            }
            if (y > H && c < 0) {
                autoScrollWanted = 1;
                int last = scrollOneRow(1);
                if (last >= 0)
                    c = last;
            }
        }
        if (c >= 0 && clickFunction && c != anchorCell) {
            if (c > numberOfCells - 1)
                c = numberOfCells - 1;
            reportRun(anchorCell, c);
            anchorCell = c;
        }
        // A pointer held still outside sends no more motion events, so the timer has to carry on
        // from here.
        if (autoScrollWanted && motionScroll)
            armTimer();
    }
    currentEvent = nullptr;
}

void MotifCellList::TimerCallback()
{
    // Reports made from here have no current event, so the click queries return 0 during them.
    if (!motionScroll || !cellArea || !application)
        return;
    fillContextFor(cellArea);
    Window window = cellArea->getWindow();
    if (!window)
        return;
    Window root, child;
    int rootX, rootY, x = 0, y = 0;
    unsigned int mask;
    if (!XQueryPointer(application->getDisplay(), window, &root, &child, &rootX, &rootY, &x, &y, &mask))
        return;
    int target = -1;
    if (y < 0 && firstVisibleCell > 0)
        target = scrollOneRow(-1);
    else if (y > areaHeight() && firstVisibleCell + fullRows + partialRow < numberOfCells)
        target = scrollOneRow(1);
    // A pointer back inside the area, or a list at its end, gives no target. The timer is then not
    // armed again, which ends the scrolling until the next motion.
    if (target == -1)
        return;
    if (target > numberOfCells - 1)
        target = numberOfCells - 1;
    if (!clickFunction || target == anchorCell)
        return;
    reportRun(anchorCell, target);
    anchorCell = target;
    armTimer();
}

void MotifCellList::ColumnInputCallback(XmDrawingAreaCallbackStruct *call)
{
    if (!call || !call->event)
        return;
    currentEvent = call->event;
    // A wheel notch over the header does not sort.
    if (call->event->type == ButtonPress && call->event->xbutton.button == Button1 && headerClickFunction)
        headerClickFunction(headerClickData, nullptr, 0, 1);
    currentEvent = nullptr;
}

void MotifCellList::RightScrollbarCallback()
{
    if (!verticalBar)
        return;
    int position = verticalBar->getBarPosition();
    // A position that code has already stored in firstVisibleCell causes no second repaint.
    if (position != firstVisibleCell) {
        firstVisibleCell = position;
        Refresh();
    }
}

void MotifCellList::BottomScrollbarCallback()
{
    if (!horizontalBar)
        return;
    int position = horizontalBar->getBarPosition();
    if (position != horizontalOffset) {
        horizontalOffset = position;
        Refresh();
        RefreshColumn();
    }
}

// The client data of these static callbacks must be registered as a MotifCellList pointer, since
// the cast from void * adjusts nothing.
void MotifCellList::input_CB(Widget, void *data, void *callData)
{
    static_cast<MotifCellList *>(data)->InputCallback(static_cast<XmDrawingAreaCallbackStruct *>(callData));
}

void MotifCellList::column_input_CB(Widget, void *data, void *callData)
{
    static_cast<MotifCellList *>(data)->ColumnInputCallback(static_cast<XmDrawingAreaCallbackStruct *>(callData));
}

void MotifCellList::right_scrollbar_CB(Widget, void *data, void *)
{
    static_cast<MotifCellList *>(data)->RightScrollbarCallback();
}

void MotifCellList::bottom_scrollbar_CB(Widget, void *data, void *)
{
    static_cast<MotifCellList *>(data)->BottomScrollbarCallback();
}

void MotifCellList::timeoutfunction_CB(XtPointer data, XtIntervalId *)
{
    MotifCellList *list = static_cast<MotifCellList *>(data);
    // The timeout is spent once it fires. The flag must be cleared first, or armTimer would refuse
    // the next step and InputCallback would remove a dead id.
    list->timerArmed = 0;
    list->TimerCallback();
}

void MotifCellList::popupfunction_CB(Widget, void *data, void *callData)
{
    if (callData)
        static_cast<MotifCellList *>(data)->HandlePopupCallback(*static_cast<int *>(callData));
}
