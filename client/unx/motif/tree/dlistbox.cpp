// DListBox and its failed-object, restartable-session and policy variants.
#include "client/unx/motif/tree/dlistbox.h"
#include <X11/Xlib.h>
#include <cstring>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motutil.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/dates.h"

namespace {
// Text counts as empty when it is null, has no first byte, or is empty by the language table's own
// test. That test is optional, so its pointer is checked before the call.
bool empty(const char *text)
{
    return !text || !*text || (nls.StrIsEmpty && nls.StrIsEmpty(text));
}

// The reason list's copy: bounded in bytes at a character boundary, and in single-byte mode
// cut at the first control character so that a multi-line reason shows its first line.
const char *reasonCopy(const char *text, char *buffer)
{
    MotUtilCopyBounded(buffer, MOT_REASON_SIZE, text);
    // The cast to unsigned char matters: where char is signed, accented letters above 127 would be
    // negative, pass the test for control characters and cut the text. "Access denied", a newline
    // and "Retry" come out as "Access denied".
    if (MotUtilStringMode() == NLS_KIND_SBCS)
        for (char *p = buffer; *p; p++)
            if ((unsigned char)*p < 32) {
                *p = 0;
                break;
            }
    return buffer;
}

// The result points into the caller's buffer, which must hold MOT_REASON_SIZE bytes and outlive
// its use. Null means that the column has no text for this row.
const char *reasonText(const void *data, int itemType, char *buffer)
{
    const FailedObjInfo *row = static_cast<const FailedObjInfo *>(data);
    if (!row)
        return nullptr;
    if (itemType == CG_COL_NAME)
        return reasonCopy(DReasonShownName(row->objectName), buffer);
    if (itemType == CG_COL_TEXT)
        return reasonCopy(row->messageText, buffer);
    return nullptr;
}

const char *restartText(const void *data, int itemType, char *buffer)
{
    const RestartSessionRow *row = static_cast<const RestartSessionRow *>(data);
    if (!row)
        return nullptr;
    // Only the date is written into the buffer; the two texts are returned as pointers into the
    // row itself.
    switch (itemType) {
    case CG_COL_SECOND_TEXT: return row->secondText;
    case CG_COL_DATE: return dateNfDateToString(&row->date, buffer);
    case CG_COL_FIRST_TEXT: return row->firstText;
    default: return nullptr;
    }
}

const char *policyText(const void *data, int itemType, char *)
{
    const DPolicyRow *row = static_cast<const DPolicyRow *>(data);
    if (!row)
        return nullptr;
    // The name column shows secondText and the text column firstText, so the fields do not follow
    // the column order their names suggest.
    if (itemType == CG_COL_NAME)
        return row->secondText;
    if (itemType == CG_COL_TEXT)
        return row->firstText;
    return nullptr;
}
}  // namespace

// Drops one of two leading slashes: "//home/doc" becomes "/home/doc", while "/home" and null come
// back unchanged. Nothing is copied, so the result lives as long as name does. The second
// character is read only when the first is a slash, which keeps a one-character name within
// bounds.
const char *DReasonShownName(const char *name)
{
    return name && name[0] == '/' && name[1] == '/' ? name + 1 : name;
}

DListBox::DListBox(MotifComponent *parent, const char *n, MotifApplication *app, int w, int h)
    : MotifCellList(parent, n, app, w, h), columns(nullptr), modifiedFunction(nullptr), modifiedData(nullptr)
{
    columns.reset(new ("DListBox", "DcgColumnHeaderList", "columns") DcgColumnHeaderList());
    // All four callbacks get this as their first argument and cast it back to DListBox.
    setColumnDrawFunction(draw_column_header_cb, this);
    setDrawFunction(draw_cell_cb, this);
    setClickFunction(click_cell_cb, this);
    setGetCellWidthFunction(get_width_cb, this);
}

DListBox::~DListBox()
{
    columns.reset();
}

void DListBox::ciInitialize(DBaseWindow *) {}

// Returns the header list's own code, or CG_COL_NO_MEMORY when there is no header list. Unlike
// DHierArrayView::ciAddColHeader it deletes nothing on failure, so the caller has to look at the
// result.
int DListBox::ciAddColHeader(DcgColHeadItem *item)
{
    return columns ? columns->cgAddColumn(item) : CG_COL_NO_MEMORY;
}

// Has to be called again after the columns change. Widths 120, 40 (hidden) and 80 set the cell
// width to 200; without a header list it becomes 0.
void DListBox::ciForceSizeRecalc()
{
    int sum = 0;
    if (columns) {
        columns->cgPrimeIterator();
        for (DcgColHeadItem *c = columns->cgGetNextColumn(); c; c = columns->cgGetNextColumn())
            if (c->visible)
                sum += int(c->width);
    }
    setCellWidth(sum);
}

void DListBox::ciDeleteAllItems() { removeAllCellEntries(); }

void DListBox::ciAddItem(unsigned int index, const void *data, hvBool_t refresh)
{
    // An index equal to the count appends, and one beyond it is ignored without notice: with 3
    // cells, 0 to 3 are accepted and 4 is not.
    if (index > unsigned(numberOfCells))
        return;
    // The pointer goes in without a size, so the row's data must stay valid for as long as the
    // cell is shown.
    addCellEntry(const_cast<void *>(data), nullptr, int(index));
    // Pass 0 while adding many rows and refresh once at the end, which avoids a redraw for each
    // row.
    if (refresh == 1)
        Refresh();
}

void DListBox::ciAddItemToEnd(const void *data, hvBool_t refresh)
{
    ciAddItem(unsigned(numberOfCells), data, refresh);
}

// Gives this one cell its own draw function, where ciAddItem passes null. The position is the
// current count, so no range check is needed.
void DListBox::ciAddItemToEnd(const void *data, MotifCellDraw_t draw, hvBool_t refresh)
{
    addCellEntry(const_cast<void *>(data), draw, numberOfCells);
    if (refresh == 1)
        Refresh();
}

void DListBox::ciSetModifiedCallback(DListBoxModified_t f, void *data)
{
    modifiedFunction = f;
    modifiedData = data;
}

void DListBox::ClickCell(void *, int, int) {}
int DListBox::GetCellWidth(void *) { return -1; }
void DListBox::SelectionChanged() {}

void DListBox::DrawCell(void *data, Range *rect, int index)
{
    DDrawOptions options;
    if (getHighlight(index))
        options.highlight = 1;
    DrawCellContents(data, rect, options, drawingContext, columns.get());
}

// Centres a line of text in the row and returns the y of its baseline. With ascent 12, descent 4,
// height 20 and y1 40 the result is (12 + 20 - 4) / 2 + 40 = 54: the text spans 42 to 58 and
// leaves 2 pixels above and below.
int DListBox::baseline(const Range *rect, MotifDrawingContext *c)
{
    int ascent, descent;
    if (c && c->font) {
        ascent = c->font->ascent;
        descent = c->font->descent;
    } else {
        // Without a font: a line of the fallback cell height, a fifth of it below the baseline.
        int line = 2 * (c && c->application ? c->application->getAverageCharWidth() : 10) + 1;
        // An average character width of 7 gives a line of 15, with descent 3 and ascent 12.
        // Without an application the width is taken as 10, so 21, 4 and 17.
        descent = line / 5;
        ascent = line - descent;
    }
    return (ascent + rect->height - descent) / 2 + rect->y1;
}

void DListBox::setTextColours(MotifDrawingContext *c, unsigned long foreground)
{
    XGCValues values;
    values.foreground = foreground;
    unsigned long mask = GCForeground;
    // X reads only the fields named in the mask, so without a font the unset font field does no
    // harm and the GC keeps the font it has.
    if (c->font) {
        values.font = c->font->fid;
        mask |= GCFont;
    }
    XChangeGC(c->display, c->gc, mask, &values);
}

void DListBox::DrawCellContents(void *data, Range *rect, DDrawOptions options, MotifDrawingContext *c,
                                DcgColumnHeaderList *)
{
    if (!c || !c->display || !c->gc || !c->drawable || !rect || !c->application)
        return;
    // A highlighted row swaps the two palette entries, text for background.
    unsigned long back = c->application->getPixelForIndex(options.highlight ? 1 : 0);
    unsigned long text = c->application->getPixelForIndex(options.highlight ? 0 : 1);
    DListDrawingEngineBase::FillRect(rect, unsigned(back), c);
    setTextColours(c, text);
    // The base class takes the row's data to be a plain string; the variants with structured rows
    // go through drawColumns instead.
    const char *s = static_cast<const char *>(data);
    DListDrawingEngineBase::ciSetClipRectangle(c, rect);
    if (!empty(s))
        MotUtilDrawString(c, rect->x1, baseline(rect, c), s);
    // Ends the clip set above. The same GC draws the other cells, which a clip left in place would
    // cut off.
    DListDrawingEngineBase::ciSetClipRectangle(c);
}

// Draws one row for the list variants; they differ only in textFor, which returns the text of a
// column type or null. The background is filled even when there is no column list.
void DListBox::drawColumns(void *data, Range *rect, DDrawOptions options, MotifDrawingContext *c,
                           DcgColumnHeaderList *cols, DListColumnText_t textFor)
{
    if (!c || !c->display || !c->gc || !c->drawable || !rect || !c->application)
        return;
    unsigned long back = c->application->getPixelForIndex(options.highlight ? 1 : 0);
    unsigned long text = c->application->getPixelForIndex(options.highlight ? 0 : 1);
    DListDrawingEngineBase::FillRect(rect, unsigned(back), c);
    if (cols) {
        int x = 0, y = baseline(rect, c);
        cols->cgPrimeIterator();
        for (DcgColHeadItem *col = cols->cgGetNextColumn(); col; col = cols->cgGetNextColumn()) {
            // A hidden column takes no room, as x moves on for visible ones only. With x1 5 and
            // visible widths 120 and 80 the texts start at 5 and 125.
            if (!col->visible)
                continue;
            setTextColours(c, text);
            Range clip;
            // Each text is clipped to its own column, so a long one ends at the border instead of
            // running into its neighbour.
            clip.setXYWH(rect->x1 + x, rect->y1, int(col->width), rect->height);
            DListDrawingEngineBase::ciSetClipRectangle(c, &clip);
            // textFor may return a pointer into this buffer, so the text is drawn before the pass
            // ends.
            char buffer[MOT_REASON_SIZE];
            const char *s = textFor(data, col->itemType, buffer);
            if (!empty(s))
                MotUtilDrawString(c, rect->x1 + x, y, s);
            x += int(col->width);
        }
    }
    DListDrawingEngineBase::ciSetClipRectangle(c);
}

void DListBox::DrawColumnHeader(Range *rect)
{
    MotifDrawingContext *c = drawingContext;
    if (!c || !c->display || !c->gc || !c->drawable || !rect || !c->application)
        return;
    DListDrawingEngineBase::FillRect(rect, unsigned(c->application->getPixelForIndex(0)), c);
    setTextColours(c, c->application->getPixelForIndex(1));
    if (!columns)
        return;
    int x = 0, y = baseline(rect, c);
    bool first = true;
    columns->cgPrimeIterator();
    for (DcgColHeadItem *col = columns->cgGetNextColumn(); col; col = columns->cgGetNextColumn()) {
        if (!col->visible)
            continue;
        int cx = rect->x1 + x;
        char title[CG_COL_TITLE_SIZE];
        MotUtilCopyBounded(title, sizeof title, col->title);
        // The line separates a column from the one before it, so the first visible column has
        // none.
        if (!first)
            XDrawLine(c->display, c->drawable, c->gc, cx, rect->y1, cx, rect->y2);
        first = false;
        XDrawLine(c->display, c->drawable, c->gc, rect->x1, rect->y2, rect->x2, rect->y2);
        if (!empty(title)) {
            Range clip;
            clip.setXYWH(cx, rect->y1, int(col->width), rect->height);
            DListDrawingEngineBase::ciSetClipRectangle(c, &clip);
            // Titles are indented by a third of the header's height, 6 pixels at a height of 18,
            // while the cell texts below start right at the column's edge.
            MotUtilDrawString(c, cx + rect->height / 3, y, title);
            // The clip has to go before the next pass, because the next separator and the line
            // along the bottom lie outside this column.
            DListDrawingEngineBase::ciSetClipRectangle(c);
        }
        x += int(col->width);
    }
}

void DListBox::draw_column_header_cb(void *self, void *, Range *rect, int)
{
    static_cast<DListBox *>(self)->DrawColumnHeader(rect);
}

void DListBox::draw_cell_cb(void *self, void *data, Range *rect, int index)
{
    static_cast<DListBox *>(self)->DrawCell(data, rect, index);
}

void DListBox::click_cell_cb(void *self, void *data, int index, int mode)
{
    static_cast<DListBox *>(self)->ClickCell(data, index, mode);
}

int DListBox::get_width_cb(void *self, void *data)
{
    return static_cast<DListBox *>(self)->GetCellWidth(data);
}

DReasonListBox::DReasonListBox(MotifComponent *parent, const char *n, MotifApplication *app, int w, int h)
    : DListBox(parent, n, app, w, h)
{
}

DReasonListBox::~DReasonListBox() = default;

// Measuring also changes the header: a name wider than its column widens the column for all rows,
// and it is never narrowed again. A name of 143 pixels in a column of 100 makes it 148; with a
// text column of 300 the result is 448. Columns of other types are not counted.
int DReasonListBox::GetCellWidth(void *data)
{
    const FailedObjInfo *row = static_cast<const FailedObjInfo *>(data);
    int sum = 0;
    if (!columns)
        return sum;
    columns->cgPrimeIterator();
    for (DcgColHeadItem *col = columns->cgGetNextColumn(); col; col = columns->cgGetNextColumn()) {
        if (col->itemType == CG_COL_NAME) {
            char buffer[MOT_REASON_SIZE];
            // Measures the same shortened and cut text that reasonText draws, so that width and
            // drawing agree. A null row counts as 0 wide.
            int w = row ? MotUtilTextWidth(drawingContext, reasonCopy(DReasonShownName(row->objectName), buffer)) : 0;
            // Widens the item only: the header list's total stays as it was.
            if (int(col->width) < w + 5)
                col->width = unsigned(w + 5);
            sum += int(col->width);
        } else if (col->itemType == CG_COL_TEXT) {
            sum += int(col->width);
        }
    }
    return sum;
}

void DReasonListBox::DrawCellContents(void *data, Range *rect, DDrawOptions options, MotifDrawingContext *c,
                                      DcgColumnHeaderList *cols)
{
    drawColumns(data, rect, options, c, cols, reasonText);
}

DRestartableListBox::DRestartableListBox(MotifComponent *parent, const char *n, MotifApplication *app)
    : DListBox(parent, n, app, -1, -1)
{
}

DRestartableListBox::~DRestartableListBox() = default;

void DRestartableListBox::ciInitialize(DBaseWindow *) {}

void DRestartableListBox::ClickCell(void *, int index, int)
{
    // Read before the loop clears the row, so that a click on the highlighted row turns it off.
    // With row 2 highlighted, a click on 5 moves the highlight there, and a second click on 5
    // leaves no row highlighted.
    char was = getHighlight(index);
    setDoMotionScroll(0);
    for (int i = 0; i < numberOfCells; i++)
        if (getHighlight(i)) {
            setHighlight(i, 0);
            refreshCell(i);
        }
    setHighlight(index, was ? 0 : 1);
    refreshCell(index);
    // Called last, so the owner finds the final highlight when it asks the list.
    if (modifiedFunction)
        modifiedFunction(modifiedData, was ? DLISTBOX_UNHIGHLIGHTED : DLISTBOX_HIGHLIGHTED);
}

void DRestartableListBox::DrawCellContents(void *data, Range *rect, DDrawOptions options, MotifDrawingContext *c,
                                           DcgColumnHeaderList *cols)
{
    drawColumns(data, rect, options, c, cols, restartText);
}

DPolicyListBox::DPolicyListBox(MotifComponent *parent, const char *n, MotifApplication *app, int w, int h)
    : DListBox(parent, n, app, w, h)
{
}

DPolicyListBox::~DPolicyListBox() = default;

// Columns of types other than name and text get null from policyText: they stay blank but keep
// their width.
void DPolicyListBox::DrawCellContents(void *data, Range *rect, DDrawOptions options, MotifDrawingContext *c,
                                      DcgColumnHeaderList *cols)
{
    drawColumns(data, rect, options, c, cols, policyText);
}
