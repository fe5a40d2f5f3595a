// The failed-objects window: a reason list over the run's failed list, rows appended while the run goes on, and its closing.
#include "client/unx/motif/run/dfailed.h"
#include <Xm/Xm.h>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/tree/dlistbox.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/framework/motaction.h"
#include "client/unx/motif/framework/motutil.h"
#include "common/ut/hvlnklst.h"

namespace {
// Widths in average characters: the list, and its reason column.
const int LIST_CHARS = 42;
const int REASON_CHARS = 40;
}  // namespace

DFailedListView::DFailedListView(MotifComponent *parent, MotifApplication *application)
    : DBaseWindow(parent, application, "DBaseWindow"), box(nullptr)
{
    setTitel(15900);
    MotifLineForm *form = getForm();
    // Sized for the usual fixed font; the columns follow the font's own width below.
    box = new DReasonListBox(form, "FailedListView", application, LIST_CHARS * 8, 240);
    *form += box;
    // The width of "0" stands for the average character. If the font yields no positive width, 7
    // pixels are assumed, which gives columns of 40 * 7 = 280 and 20 * 7 = 140 instead of none.
    int charWidth = MotUtilTextWidth(box->getDrawingContext(), "0");
    if (charWidth <= 0)
        charWidth = 7;
    box->ciAddColHeader(new DcgColHeadItem(dUnxTextGet(15902), unsigned(REASON_CHARS * charWidth), 1, CG_COL_TEXT, 1));
    box->ciAddColHeader(new DcgColHeadItem(dUnxTextGet(15903), unsigned(20 * charWidth), 1, CG_COL_NAME, 1));
    box->ciForceSizeRecalc();
    form->Arrange(-2);
    MotifDialogBoxActionArea *area = getActionArea();
    area->setCancelButton(area->AddButton("CLOSEBUTTON", 15901, CloseCb, this, 0));
    area->setDefaultButton(0);
    area->Arrange();
    setWMStyle(1, 0, 0, 0);
    setApplicationModal();
}

DFailedListView::~DFailedListView() = default;

DFailedListView *DFailedListView::ciCreateListView(MotifComponent *, MotifComponent *)
{
    // The window must come from new, as ciDestroyListView() ends with delete this. The two
    // parameters are ignored in favour of the application.
    auto *w = new DFailedListView(dApplication(), dApplication());
    w->manageAt("FailedListView");
    return w;
}

// A null list leaves the window as it is. The rows are added with 0 and followed by one size
// calculation and one refresh for the whole list, whereas a row that arrives later is added with 1
// and has neither after it here.
void DFailedListView::ciInitListView(LinkedList_t *list)
{
    if (!list)
        return;
    for (llNode_t *n = list->llGetNextItem(list, nullptr); n; n = list->llGetNextItem(list, n))
        box->ciAddItemToEnd(list->llGetData(list, n), 0);
    box->ciForceSizeRecalc();
    box->Refresh();
}

void DFailedListView::ciInsertItemToListView(FailedObjInfo *row)
{
    if (row)
        box->ciAddItemToEnd(row, 1);
}

// The controller pointer is moved to a local and cleared before the notice, so code that reaches
// this window during that call finds no controller to inform again. Deletion comes last, and the
// caller must not use the window afterwards.
int DFailedListView::ciDestroyListView()
{
    unmanage();
    DcgBaseController *c = controller;
    controller = nullptr;
    if (c)
        c->cgListenToInforms(FAILED_LIST_CLOSED, nullptr);
    delete this;
    return 1;
}

// The window is gone when this returns, so nothing may follow the call.
void DFailedListView::CloseCb(Widget, XtPointer data, XtPointer) { static_cast<DFailedListView *>(data)->ciDestroyListView(); }
