// The tool bar and the column layout window.
#include "client/unx/motif/tree/dtoolbar.h"
#include <string>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/tree/darrview.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/tree/dlistview.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/tree/lists/dviewcalc.h"
#include "client/unx/motif/framework/motbform.h"
#include "client/unx/motif/framework/motradio.h"

// Builds a row of icon buttons and a window for editing the widths and visibility of columns. A
// tool bar takes its buttons in call order and is laid out by Arrange after the last one. The
// layout window makes one line of fields per column when constructed; Popup copies the columns
// into the fields, and OK copies the fields back and refreshes the views or calls the apply
// callback. Fields and columns are matched by position, so the columns must keep their order while
// the window exists.
DToolBar::DToolBar(MotifLineForm *parent, void *data)
    : application(static_cast<MotifApplication *>(gSoup.application)), row(nullptr), defaultData(data)
{
    parent->addRowForm(row, nullptr);
}

// A null data means the default given to the constructor, so a button cannot ask for null to reach
// its callback. The space added after each button separates it from the next.
MotifIconButton *DToolBar::AddButton(const char *icon, const char *widgetName, XtCallbackProc callback, void *data)
{
    MotifIconButton *b = new MotifIconButton(row, widgetName, icon, application, callback, data ? data : defaultData);
    *row += b;
    row->addSpace(10);
    return b;
}

void DToolBar::Arrange()
{
    row->Arrange(-2);
    row->setBorderAndMargin(1, 6);
}

// ---------------------------------------------------------------- the layout window

DLayoutWindow::DLayoutWindow(MotifComponent *parent, MotifApplication *app, DHierArrayView *dv, DListArrayView *lv)
    : DBaseWindow(parent, app, "res3420"), columns(nullptr), application(app), dirView(dv), listView(lv),
      dirEntries(nullptr), listEntries(nullptr), entries(nullptr), allowHide(1), applyData(nullptr),
      applyCallback(nullptr), dirCount(0), listCount(0), count(0), averageCharWidth(app ? app->getAverageCharWidth() : 7)
{
    MotifLineForm *form = getForm();
    form->addCharSpace(0.5f);
    dAddLabel(form, "res15600", 15600, 'C');
    form->addCharSpace(0.5f);
    // Either view may be null. Its section is then left out, and the same test skips it in Popup
    // and handleOkButton.
    if (dirView)
        addView(form, dirView->ciGetColumnHeaders(), dirEntries, dirCount, "res3421", 15603);
    if (listView)
        addView(form, listView->ciGetColumnHeaders(), listEntries, listCount, "res3422", 15604);
    form->Arrange(-2);
    buttons("res3420");
    setTitel(std::string(dUnxTextGet(15600)).c_str());
}

// Edits a bare column list instead of a view. The list is used through a plain pointer and must
// outlive the window. As no view is known to redraw, the caller's function is run after OK. With
// hide off, only widths can be changed.
DLayoutWindow::DLayoutWindow(MotifComponent *parent, MotifApplication *app, DcgColumnHeaderList *cols, int titleMsg,
                             int frameMsg, hvBool_t hide, void (*apply)(void *), void *data, const char *windowName,
                             const char *frameName)
    : DBaseWindow(parent, app, windowName), columns(cols), application(app), dirView(nullptr), listView(nullptr),
      dirEntries(nullptr), listEntries(nullptr), entries(nullptr), allowHide(hide ? 1 : 0), applyData(data),
      applyCallback(apply), dirCount(0), listCount(0), count(0), averageCharWidth(app ? app->getAverageCharWidth() : 7)
{
    MotifLineForm *form = getForm();
    if (columns)
        addView(form, columns, entries, count, frameName, frameMsg);
    form->Arrange(-2);
    buttons(windowName);
    setTitel(std::string(dUnxTextGet(titleMsg)).c_str());
}

// Shared by both constructors. OK is added first and is made the default by its index, 0, so a
// button put before it would take over that role.
void DLayoutWindow::buttons(const char *helpName)
{
    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton("res1032", 15601, ok_cb, this, 0);
    // Close leaves the layout as it was, as Cancel would: Escape presses it.
    area->setCancelButton(area->AddButton("res1041", 15602, close_cb, this, 1));
    dAddHelpButton(area, helpName);
    area->setDefaultButton(0);
    area->Arrange();
    DUnxHelp::InstallHelpCallback(getWidget());
    setWMStyle(0, 0, 0, 0);
}

DLayoutWindow::~DLayoutWindow() = default;

// Walks the list twice: once to count the columns for the array, once to create the widgets. A
// null list leaves the entries null and the count as it was, which the copy methods below accept.
void DLayoutWindow::addView(MotifLineForm *form, DcgColumnHeaderList *cols, std::unique_ptr<DLayoutEntry[]> &out,
                            int &n, const char *frameName, int frameMsg)
{
    if (!cols)
        return;
    n = 0;
    cols->cgPrimeIterator();
    while (cols->cgGetNextColumn())
        n++;
    // At least one entry is allocated, even for an empty list. make_unique clears the entries, so
    // a toggle that is not created below stays null.
    out = std::make_unique<DLayoutEntry[]>(size_t(n > 0 ? n : 1));
    MotifLineForm *inner = nullptr;
    MotifBorderLineForm *frame = new MotifBorderLineForm(form, frameName, 'R', frameMsg, inner);
    *form += frame;
    MotifLineForm *toggles = nullptr, *titles = nullptr, *widths = nullptr;
    inner->addColumnForm(toggles, "toggles");
    inner->addColumnForm(titles, "titles");
    inner->addColumnForm(widths, "widths");
    int i = 0;
    cols->cgPrimeIterator();
    while (DcgColHeadItem *c = cols->cgGetNextColumn()) {
        // The first column cannot be hidden, nor can the others when hiding is off. The blank text
        // takes the toggle's place, so the three side-by-side columns keep the same number of
        // rows.
        if (i == 0 || !allowHide) {
            dAddText(toggles, "toggle", " ");
        } else {
            out[i].visibleToggle = new MotifToggleButton(toggles, "toggle", "", c->visible == 1 ? 1 : 0, nullptr, nullptr, 'L');
            *toggles += out[i].visibleToggle;
        }
        dAddText(titles, "title", c->title, 'L');
        MotifArrowedInt *w = new MotifArrowedInt(widths, "width", 5, viewWidthToChars(int(c->width), averageCharWidth),
                                                 nullptr, nullptr);
        // Limits the width to 1 to 99 characters, the range the selection window also accepts when
        // it reads the stored widths.
        w->setMinimum(1);
        w->setMaximum(99);
        w->setRangeCheck(1);
        *widths += w;
        out[i].widthField = w;
        i++;
    }
    toggles->Arrange(-1);
    titles->Arrange(-1);
    widths->Arrange(-1);
    inner->Arrange(titles);
}

// Copies the columns into the fields, overwriting whatever was typed. The walk stops at n, so
// columns added after construction have no field and are passed over.
void DLayoutWindow::reloadWidgets(DcgColumnHeaderList *cols, DLayoutEntry *e, int n)
{
    if (!cols || !e)
        return;
    int i = 0;
    cols->cgPrimeIterator();
    for (DcgColHeadItem *c = cols->cgGetNextColumn(); c && i < n; c = cols->cgGetNextColumn(), i++) {
        if (e[i].visibleToggle)
            e[i].visibleToggle->setState(c->visible == 1 ? 1 : 0);
        if (e[i].widthField)
            e[i].widthField->setInt(viewWidthToChars(int(c->width), averageCharWidth));
    }
}

// The reverse of reloadWidgets: characters become pixels again and toggles become 0 or 1. A column
// without a toggle keeps its visibility. Only the list changes here; redrawing is left to the
// caller.
void DLayoutWindow::getColumnWidth(DcgColumnHeaderList *cols, DLayoutEntry *e, int n)
{
    if (!cols || !e)
        return;
    int i = 0;
    cols->cgPrimeIterator();
    for (DcgColHeadItem *c = cols->cgGetNextColumn(); c && i < n; c = cols->cgGetNextColumn(), i++) {
        if (e[i].widthField)
            c->width = unsigned(viewCharsToWidth(e[i].widthField->getInt(), averageCharWidth));
        if (e[i].visibleToggle)
            c->visible = e[i].visibleToggle->getState() != 0 ? 1 : 0;
    }
}

// Reloads on each opening, so edits abandoned with Close do not reappear and widths changed
// elsewhere since then are shown.
void DLayoutWindow::Popup()
{
    manage();
    if (dirView)
        reloadWidgets(dirView->ciGetColumnHeaders(), dirEntries.get(), dirCount);
    if (listView)
        reloadWidgets(listView->ciGetColumnHeaders(), listEntries.get(), listCount);
    if (columns)
        reloadWidgets(columns, entries.get(), count);
}

// Applies the fields without closing the window, so several layouts can be tried in turn.
void DLayoutWindow::handleOkButton()
{
    if (dirView) {
        getColumnWidth(dirView->ciGetColumnHeaders(), dirEntries.get(), dirCount);
        // The new widths are already in the headers, so the sizes are recomputed from them before
        // anything is redrawn.
        dirView->ciForceSizeRecalc();
        dirView->Refresh();
        dirView->RefreshColumn();
    }
    if (listView) {
        getColumnWidth(listView->ciGetColumnHeaders(), listEntries.get(), listCount);
        listView->ciForceSizeRecalc();
        listView->Refresh();
        listView->RefreshColumn();
    }
    if (columns) {
        getColumnWidth(columns, entries.get(), count);
        if (applyCallback)
            applyCallback(applyData);
    }
}

// Only hides the window. The fields keep their values until the next Popup replaces them, and the
// columns are not touched.
void DLayoutWindow::handleCloseButton() { unmanage(); }

void DLayoutWindow::ok_cb(Widget, XtPointer d, XtPointer) { static_cast<DLayoutWindow *>(d)->handleOkButton(); }

void DLayoutWindow::close_cb(Widget, XtPointer d, XtPointer) { static_cast<DLayoutWindow *>(d)->handleCloseButton(); }
