// MotifCellList: construction, entries, drawing width, scrollbar bookkeeping and painting of cells and header.
#include "client/unx/motif/framework/motcell.h"
#include <Xm/Label.h>
#include <Xm/Xm.h>
#include <cstdio>
#include <cstring>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motutil.h"

namespace {
// Composed widget names are cut to fit this buffer.
enum { CELL_NAME_SIZE = 200 };

// A null name counts as an empty string, and snprintf cuts an overlong result and still terminates
// it, so the buffer must hold at least CELL_NAME_SIZE characters.
void composeName(char *buffer, const char *name, const char *suffix)
{
    std::snprintf(buffer, CELL_NAME_SIZE, "%s%s", name ? name : "", suffix);
}

// Empty or negative ranges are dropped before the call because XFillRectangle takes unsigned
// sizes, where -1 would turn into a huge width. The foreground set here stays in the graphics
// context afterwards.
void fill(MotifDrawingContext *c, unsigned long pixel, const Range &r)
{
    if (!c || !c->display || !c->drawable || !c->gc || r.width <= 0 || r.height <= 0)
        return;
    XSetForeground(c->display, c->gc, pixel);
    XFillRectangle(c->display, c->drawable, c->gc, r.x1, r.y1, unsigned(r.width), unsigned(r.height));
}
}  // namespace

// The width starts at -1, meaning not measured; noteEntryWidth replaces it once the list has a
// width function. The entry keeps only the data pointer and never frees what it points to.
MotifCellListEntry::MotifCellListEntry(void *d, MotifCellDraw_t draw)
    : data(d), drawFunction(draw), highlighted(0), width(-1)
{
}

MotifCellList::MotifCellList(MotifComponent *parent, const char *n, MotifApplication *app, int w, int h)
    : MotifLineForm(parent, n, 'C', 0), application(app)
{
    // This first measurement only gives the header strip its height; cellHeight itself is set
    // further down by calculateCellHeight, once the cell area exists.
    int c = measureFont();
    if (app)
        app->printInfoNumber("Cell Height", c);
    char composed[CELL_NAME_SIZE];

    composeName(composed, name, ".LabelDA");
    headerArea = new ("MotifCellList", "MotifDrawingArea", "column") MotifDrawingArea(this, composed, app, 200, c);
    if (headerArea)
        *this += headerArea;
    composeName(composed, name, ".InternalForm");
    innerForm = new ("MotifCellList", "LineForm", "form for cells") MotifLineForm(this, composed, 'R', 0);
    if (innerForm)
        *this += innerForm;
    composeName(composed, name, ".GraphicDA");
    cellArea = new ("MotifCellList", "MotifDrawingArea", "cell")
        MotifDrawingArea(innerForm, composed, app, w < 1 ? 300 : w, h < 1 ? 260 : h);
    if (innerForm && cellArea)
        *innerForm += cellArea;
    composeName(composed, name, ".VerticalScrollbar");
    verticalBar = new ("MotifCellList", "MotifScrollBar", "right bar") MotifScrollbar(innerForm, composed, 'C');
    if (innerForm && verticalBar) {
        *innerForm += verticalBar;
        innerForm->Arrange(static_cast<MotifComponent *>(cellArea));
    }
    composeName(composed, name, ".BottomScrollbar");
    horizontalBar = new ("MotifCellList", "MotifScrollBar", "bottom bar") MotifScrollbar(this, composed, 'R');
    if (horizontalBar)
        *this += horizontalBar;
    Arrange(static_cast<MotifComponent *>(innerForm));
    manage();

    // The context is created before the callbacks are installed because the paint methods draw
    // nothing without it. Its drawable and graphics context are filled in later, before each
    // painting, by fillContextFor.
    drawingContext = new ("MotifCellList", "MotifDrawingContext", "context") MotifDrawingContext();
    if (drawingContext && app) {
        drawingContext->application = app;
        drawingContext->font = app->getDefaultFont();
        drawingContext->display = app->getDisplay();
    }
    // This must come before the callbacks are installed: it makes cellHeight at least 1, and
    // resize_CB divides by cellHeight.
    calculateCellHeight();
    if (cellArea) {
        cellArea->setMinimumHeight(2 * cellHeight);
        cellArea->setExposeCallback(expose_CB, this);
        cellArea->setResizeCallback(resize_CB, this);
        cellArea->setInputCallback(input_CB, this);
    }
    if (headerArea) {
        headerArea->setExposeCallback(column_expose_CB, this);
        headerArea->setResizeCallback(column_resize_CB, this);
        headerArea->setInputCallback(column_input_CB, this);
    }
    if (verticalBar)
        verticalBar->setChangeCallback(right_scrollbar_CB, this);
    if (horizontalBar)
        horizontalBar->setChangeCallback(bottom_scrollbar_CB, this);
    adjustVerticalScrollbar();
    if (horizontalBar && app) {
        horizontalBar->setArrowIncrement(app->getAverageCharWidth());
        horizontalBar->setPageIncrement(10 * app->getAverageCharWidth());
    }
    if (cellArea)
        popupMenu = new ("MotifCellList", "MotifPopupMenu", "popup") MotifPopupMenu(cellArea, "popupmenu", popupfunction_CB, this);
}

MotifCellList::~MotifCellList()
{
    // A timeout still pending would later run with a pointer to a list that no longer exists, so
    // it is removed before anything is freed.
    if (timerArmed)
        XtRemoveTimeOut(timer);
    timerArmed = 0;
    MemCheckForDelete(drawingContext, "~MotifCellList:DrawingContext");
    delete drawingContext;
    drawingContext = nullptr;
    for (int i = numberOfCells - 1; i >= 0; i--) {
        MemCheckForDelete(cellListPP[i], "~MotifCellList:cellListPP[numberOfCells-1]");
        delete cellListPP[i];
    }
    MemCheckForDelete(cellListPP, "~MotifCellList:cellListPP");
    delete[] cellListPP;
    cellListPP = nullptr;
    numberOfCells = 0;
    // The popup menu's widget goes with the cell area; its wrapper is ours to free.
    delete popupMenu;
    popupMenu = nullptr;
}

// Looks the font up through a temporary label, which is destroyed again at once, and stores font
// and fontSet as a side effect. The result is the line height plus 30 percent, in integer
// arithmetic: a character height of 20 gives 26. With neither font nor application it is 2 * 10 +
// 1 = 21, which gives 27.
int MotifCellList::measureFont()
{
    short charHeight = 0;
    font = nullptr;
    fontSet = nullptr;
    if (widget) {
        Widget label = XmCreateLabel(widget, const_cast<char *>(""), nullptr, 0);
        if (label) {
            font = GetDefaultFont(label, nullptr, &charHeight, nullptr, nullptr, nullptr, nullptr, &fontSet);
            XtDestroyWidget(label);
        }
    }
    // Without a font (an Xft rendition) a line is as high as the line forms measure it.
    int h = font ? charHeight : 2 * (application ? application->getAverageCharWidth() : 10) + 1;
    return h * 130 / 100;
}

void MotifCellList::calculateCellHeight()
{
    cellHeight = measureFont();
    if (cellHeight < 1)
        cellHeight = 1;
    int H = areaHeight();
    // fullRows counts the rows that fit completely, and partialRow is 1 when a cut-off row remains
    // at the bottom. An area height of 260 with cells of 27 gives 9 full rows and, with 17 pixels
    // left over, partialRow 1.
    fullRows = H / cellHeight;
    partialRow = H % cellHeight ? 1 : 0;
}

// Measures again and returns the result without changing cellHeight or the row counts;
// calculateCellHeight is the method that applies a new height. font and fontSet are refreshed all
// the same.
int MotifCellList::calculateFontHeight()
{
    int c = measureFont();
    if (application)
        application->printInfoNumber("Cell Height", c);
    return c;
}

// Asks the widget each time instead of keeping a copy, so the value is current inside the resize
// callback. Without a cell area the width is 0.
int MotifCellList::areaWidth()
{
    Dimension w = 0;
    if (cellArea && cellArea->getWidget())
        XtVaGetValues(cellArea->getWidget(), XmNwidth, &w, nullptr);
    return w;
}

int MotifCellList::areaHeight()
{
    Dimension h = 0;
    if (cellArea && cellArea->getWidget())
        XtVaGetValues(cellArea->getWidget(), XmNheight, &h, nullptr);
    return h;
}

int MotifCellList::getColumnHeight()
{
    Dimension h = 0;
    if (headerArea && headerArea->getWidget())
        XtVaGetValues(headerArea->getWidget(), XmNheight, &h, nullptr);
    return h;
}

bool MotifCellList::reserveEntries(int more)
{
    // The comparison is strict, so one slot always stays spare. Starting at capacity 0, adding
    // entries singly grows the array to 2, then 6, then 14; a first batch of 10 gets 11 slots.
    if (numberOfCells + more < entryCapacity)
        return true;
    int larger = 2 * entryCapacity + 2;
    if (larger <= numberOfCells + more)
        larger = numberOfCells + more + 1;
    // The new array is filled completely before the old one is released, so a failed allocation
    // leaves the list as it was. Only pointers move; the entries keep their addresses.
    MotifCellListEntry **grown = new ("MoifCellList:addCellEntry", "MotifCellListEntry *", "pointer-array")
        MotifCellListEntry *[unsigned(larger)];
    if (!grown)
        return false;
    for (int i = 0; i < numberOfCells; i++)
        grown[i] = cellListPP[i];
    MemCheckForDelete(cellListPP, "MotifCellList::addCellEntry/cellListPP");
    delete[] cellListPP;
    cellListPP = grown;
    entryCapacity = larger;
    return true;
}

// Called once for each new entry. While widthFromEntries is set, a wider entry widens the drawing
// at once. An entry whose width comes back below 1 switches the whole list to defaultCellWidth,
// until recomputeDrawingWidth finds usable widths again.
void MotifCellList::noteEntryWidth(MotifCellListEntry *entry)
{
    if (!cellWidthFunction)
        return;
    int w = cellWidthFunction(cellWidthData, entry->data);
    entry->width = w;
    if (w >= 1) {
        if (widthFromEntries && drawingWidth < w) {
            drawingWidth = w;
            if (!adding)
                adjustHorizontalScrollbar();
        }
    } else {
        widthFromEntries = 0;
        if (drawingWidth != defaultCellWidth) {
            drawingWidth = defaultCellWidth;
            adjustHorizontalScrollbar();
        }
    }
}

void MotifCellList::addCellEntry(void *data, MotifCellDraw_t draw, int index)
{
    addCellEntries(&data, 1, draw, index);
}

void MotifCellList::addCellEntries(void *const *data, int count, MotifCellDraw_t draw, int index)
{
    // Outside 0 .. numberOfCells the move below would write past the array.
    if (index < 0 || index > numberOfCells || count < 1 || !reserveEntries(count))
        return;
    // Opens a gap of count slots at index; memmove is needed because source and target overlap.
    // With 5 cells, index 2 and count 3, the pointers at 2 to 4 move to 5 to 7.
    std::memmove(cellListPP + index + count, cellListPP + index, sizeof(*cellListPP) * unsigned(numberOfCells - index));
    int made = 0;
    for (; made < count; made++) {
        MotifCellListEntry *entry =
            new ("MotifCellList:addCellEntry", "MotifCellListEntry", "new entry") MotifCellListEntry(data[made], draw);
        if (!entry)
            break;
        cellListPP[index + made] = entry;
    }
    // When memory ran out part way, the tail moves back over the unused slots so that no
    // uninitialised pointer stays inside the list. numberOfCells still holds the old count here,
    // which gives the right tail length.
    if (made < count)
        std::memmove(cellListPP + index + made, cellListPP + index + count,
                     sizeof(*cellListPP) * unsigned(numberOfCells - index));
    numberOfCells += made;
    for (int i = index; i < index + made; i++)
        noteEntryWidth(cellListPP[i]);
    if (!adding && made > 0)
        adjustVerticalScrollbar();
}

void MotifCellList::removeCellEntry(int index)
{
    if (index < 0 || index >= numberOfCells)
        return;
    MemCheckForDelete(cellListPP[index], "MotifCellList::removeCellEntry");
    delete cellListPP[index];
    std::memmove(cellListPP + index, cellListPP + index + 1, sizeof(*cellListPP) * unsigned(numberOfCells - index - 1));
    numberOfCells--;
    // Keeps the last page filled after a removal. With 10 cells, 4 full rows and first visible
    // cell 6, removing one leaves 9, and the first visible cell becomes 5. A list shorter than the
    // page goes back to 0.
    if (firstVisibleCell > 0 && firstVisibleCell + fullRows >= numberOfCells) {
        firstVisibleCell = numberOfCells - fullRows;
        if (firstVisibleCell < 0)
            firstVisibleCell = 0;
    }
    if (!adding) {
        adjustVerticalScrollbar();
        if (widthFromEntries)
            recomputeDrawingWidth();
    }
}

// Frees the entries but keeps the pointer array and its capacity for the next filling.
void MotifCellList::removeAllCellEntries()
{
    for (int i = numberOfCells - 1; i >= 0; i--) {
        MemCheckForDelete(cellListPP[i], "MotifCellList::removeAllCellEntries");
        delete cellListPP[i];
        cellListPP[i] = nullptr;
    }
    numberOfCells = 0;
    firstVisibleCell = 0;
    if (!adding) {
        adjustVerticalScrollbar();
        if (widthFromEntries) {
            // widthFromEntries stays set, so a drawing width of 1 lets the next measured entry
            // raise it to its own width.
            drawingWidth = 1;
            adjustHorizontalScrollbar();
        }
    }
}

// Swaps only the pointer: the width measured for the old data stays, and the cell is not repainted
// until a refresh.
void MotifCellList::changeData(int index, void *data)
{
    if (index >= 0 && index < numberOfCells)
        cellListPP[index]->data = data;
}

// Catches up on what the batch put off. The flag is cleared first, then the scrollbar range and
// the drawing width are computed once for all entries.
void MotifCellList::endAdding()
{
    adding = 0;
    adjustVerticalScrollbar();
    recomputeDrawingWidth();
}

void MotifCellList::setCellWidth(int w)
{
    defaultCellWidth = w;
    recomputeDrawingWidth();
}

// Takes the widest entry, but a single unmeasured one makes the list fall back to
// defaultCellWidth: widths 80 and 120 give 120, while 80 and -1 give the default. This is the only
// place that sets widthFromEntries, so until it has run with measured entries, new ones do not
// widen the drawing.
void MotifCellList::recomputeDrawingWidth()
{
    int widest = -1;
    for (int i = 0; i < numberOfCells; i++) {
        if (cellListPP[i]->width == -1) {
            widest = -1;
            break;
        }
        if (cellListPP[i]->width > widest)
            widest = cellListPP[i]->width;
    }
    if (widest >= 1) {
        widthFromEntries = 1;
        drawingWidth = widest;
    } else {
        widthFromEntries = 0;
        drawingWidth = defaultCellWidth;
    }
    adjustHorizontalScrollbar();
}

void MotifCellList::setDrawFunction(MotifCellDraw_t f, void *data)
{
    cellDrawFunction = f;
    cellDrawData = data;
}

void MotifCellList::setColumnDrawFunction(MotifCellDraw_t f, void *data)
{
    headerDrawFunction = f;
    headerDrawData = data;
}

void MotifCellList::setClickFunction(MotifCellClick_t f, void *data)
{
    clickFunction = f;
    clickData = data;
}

void MotifCellList::setColumnClickFunction(MotifCellClick_t f, void *data)
{
    headerClickFunction = f;
    headerClickData = data;
}

// Entries already in the list are not measured again, so the function has to be set before the
// entries it should measure are added.
void MotifCellList::setGetCellWidthFunction(MotifCellWidth_t f, void *data)
{
    cellWidthFunction = f;
    cellWidthData = data;
}

void MotifCellList::adjustVerticalScrollbar()
{
    if (!verticalBar)
        return;
    // With more full rows than cells there is nothing to scroll, and a range of 1 with a slider of
    // 1 fills the bar. Otherwise the bar counts in cells, not pixels.
    if (fullRows > numberOfCells)
        verticalBar->setScrollbar(1, 1, 0);
    else
        verticalBar->setScrollbar(numberOfCells, fullRows, firstVisibleCell);
}

// The horizontal bar counts in pixels. An offset that no longer fits goes back to 0 and both areas
// are repainted: width 400, area 300 and offset 150 fail the test, since 400 < 450. The offset is
// corrected before it is handed to the scrollbar.
void MotifCellList::adjustHorizontalScrollbar()
{
    if (!horizontalBar)
        return;
    int W = drawingWidth, A = areaWidth();
    if (W == 0) {
        horizontalBar->setScrollbar(1, 1, 0);
    } else if (A > W) {
        if (horizontalOffset > 0) {
            horizontalOffset = 0;
            repaintAll();
        }
        horizontalBar->setScrollbar(1, 1, 0);
    } else {
        if (W < A + horizontalOffset) {
            horizontalOffset = 0;
            repaintAll();
        }
        horizontalBar->setScrollbar(W, A, horizontalOffset);
    }
}

void MotifCellList::repaintAll()
{
    Refresh();
    RefreshColumn();
}

// Header and cells share one context, so this must run before each painting to point it at the
// right window; otherwise the owner's draw function would paint into the area used last.
void MotifCellList::fillContextFor(MotifDrawingArea *area)
{
    if (!drawingContext || !area)
        return;
    drawingContext->font = font;
    drawingContext->fontSet = fontSet;
    drawingContext->drawable = area->getWindow();
    drawingContext->application = area->getApplication();
    drawingContext->display = area->getApplication() ? area->getApplication()->getDisplay() : nullptr;
    drawingContext->gc = area->getGC();
}

// The caller must make sure that firstVisibleCell + row is a valid index, as it is not checked
// here. A null exposed range draws unconditionally.
void MotifCellList::drawRow(int row, const Range *exposed)
{
    int i = firstVisibleCell + row;
    Range r;
    // The rectangle starts left of the window by the scroll offset, so a draw function can lay out
    // from x1 without knowing about scrolling. With offset 40 and area width 300, x1 is -40 and
    // the width 340, which still ends at the area's right edge.
    r.setXYWH(-horizontalOffset, cellHeight * row, areaWidth() + horizontalOffset, cellHeight);
    if (exposed && !r.hasIntersection(*exposed))
        return;
    if (cellDrawFunction) {
        cellDrawFunction(cellDrawData, cellListPP[i]->data, &r, i);
    } else {
        drawACell(this, r);
    }
}

void MotifCellList::do_expose(const Range &e)
{
    fillContextFor(cellArea);
    if (!drawingContext || !drawingContext->drawable)
        return;
    // The partial row is included so that the cut-off cell at the bottom gets painted too.
    for (int r = 0; r < fullRows + partialRow; r++) {
        if (firstVisibleCell + r >= numberOfCells)
            break;
        drawRow(r, &e);
    }
    // y0 is the first pixel row below the last cell; with 5 cells, first visible cell 3 and height
    // 26 it is 52. The rest of the area is cleared from there, which wipes out rows left behind by
    // removed cells.
    int y0 = (numberOfCells - firstVisibleCell) * cellHeight;
    if (y0 < e.y2) {
        Range below(0, y0, areaWidth() - 1, areaHeight() - 1);
        if (below.hasIntersection(e))
            draw_white(this, below);
    }
}

void MotifCellList::Refresh()
{
    Range all;
    all.setXYWH(0, 0, areaWidth(), areaHeight());
    do_expose(all);
}

void MotifCellList::refreshCell(int i)
{
    if (i < 0 || i >= numberOfCells || i < firstVisibleCell || i - firstVisibleCell >= fullRows + partialRow)
        return;
    fillContextFor(cellArea);
    // Before the first expose there is nothing to draw on.
    if (!drawingContext || !drawingContext->drawable)
        return;
    drawRow(i - firstVisibleCell, nullptr);
}

// The header is always painted whole, whatever part was exposed. It shares the cells' horizontal
// offset so that the columns stay aligned, and its draw function gets null entry data and index 0.
void MotifCellList::do_column_expose()
{
    fillContextFor(headerArea);
    if (!drawingContext || !drawingContext->drawable || !headerDrawFunction)
        return;
    Dimension w = 0, h = 0;
    XtVaGetValues(headerArea->getWidget(), XmNwidth, &w, XmNheight, &h, nullptr);
    Range r;
    r.setXYWH(-horizontalOffset, 0, w + horizontalOffset, h);
    headerDrawFunction(headerDrawData, nullptr, &r, 0);
}

void MotifCellList::RefreshColumn()
{
    do_column_expose();
}

// Gives an empty range for a cell that is scrolled out of view or does not exist, so callers can
// tell it from a visible one.
void MotifCellList::getRangeForCellIndex(int index, Range *range)
{
    if (!range)
        return;
    if (index >= firstVisibleCell && index < numberOfCells && index - firstVisibleCell < fullRows + partialRow)
        range->setXYWH(0, cellHeight * (index - firstVisibleCell), drawingWidth, cellHeight);
    else
        range->setEmpty();
}

void MotifCellList::expose_CB(Widget, void *data, void *callData)
{
    MotifCellList *list = static_cast<MotifCellList *>(data);
    XmDrawingAreaCallbackStruct *call = static_cast<XmDrawingAreaCallbackStruct *>(callData);
    if (!call || !call->event || call->event->type != Expose)
        return;
    XExposeEvent *e = &call->event->xexpose;
    // The event is available through currentEvent only while the painting runs; it belongs to the
    // toolkit and must not be kept after the callback returns.
    list->currentEvent = call->event;
    Range exposed;
    exposed.setXYWH(e->x, e->y, e->width, e->height);
    list->do_expose(exposed);
    list->currentEvent = nullptr;
}

void MotifCellList::resize_CB(Widget, void *data, void *callData)
{
    MotifCellList *list = static_cast<MotifCellList *>(data);
    XmDrawingAreaCallbackStruct *call = static_cast<XmDrawingAreaCallbackStruct *>(callData);
    list->currentEvent = call ? call->event : nullptr;
    int H = list->areaHeight(), A = list->areaWidth();
    list->fullRows = H / list->cellHeight;
    list->partialRow = H % list->cellHeight ? 1 : 0;
    bool changed = false;
    // Enlarging the area can leave empty rows below the last cell, so the list scrolls back: 20
    // cells, first visible 12 and now 10 full rows give a first visible cell of 10.
    if (list->firstVisibleCell > 0 && list->numberOfCells < list->firstVisibleCell + list->fullRows) {
        list->firstVisibleCell = list->numberOfCells - list->fullRows;
        if (list->firstVisibleCell < 0)
            list->firstVisibleCell = 0;
        changed = true;
    }
    if (list->horizontalOffset > 0 && list->drawingWidth < A + list->horizontalOffset) {
        // Scrolls back just far enough for the right edge to meet the area. With width 400, area
        // 300 and offset 150 the offset becomes 100, which adjustHorizontalScrollbar then accepts
        // instead of resetting it to 0. That is why this comes before the scrollbar calls.
        list->horizontalOffset = list->drawingWidth - A;
        if (list->horizontalOffset < 0)
            list->horizontalOffset = 0;
        changed = true;
    }
    if (changed)
        list->repaintAll();
    list->adjustVerticalScrollbar();
    list->adjustHorizontalScrollbar();
    list->currentEvent = nullptr;
}

void MotifCellList::column_expose_CB(Widget, void *data, void *callData)
{
    XmDrawingAreaCallbackStruct *call = static_cast<XmDrawingAreaCallbackStruct *>(callData);
    if (call && call->event && call->event->type == Expose)
        static_cast<MotifCellList *>(data)->do_column_expose();
}

void MotifCellList::column_resize_CB(Widget, void *data, void *)
{
    static_cast<MotifCellList *>(data)->do_column_expose();
}

// Stands in when the owner has set no draw function. It uses the list's shared context, so
// fillContextFor must have run for the cell area first.
void drawACell(MotifCellList *list, Range &rect)
{
    if (!list)
        return;
    MotifDrawingContext *c = list->getDrawingContext();
    if (!c || !c->application)
        return;
    Range bar;
    // The two rows left out separate neighbouring cells: a cell 26 high gets a bar of 24. At a
    // height of 2 or less, fill draws nothing.
    bar.setXYWH(rect.x1, rect.y1, rect.width, rect.height - 2);
    fill(c, c->application->getPixelForIndex(3), bar);
}

void draw_white(MotifCellList *list, Range &rect)
{
    if (!list)
        return;
    MotifDrawingContext *c = list->getDrawingContext();
    if (c && c->application)
        fill(c, c->application->getPixelForIndex(0), rect);
}
