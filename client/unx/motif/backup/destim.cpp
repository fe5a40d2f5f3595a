// The estimation dialog.
#include "client/unx/motif/backup/destim.h"
#include <Xm/Xm.h>
#include <cstdio>
#include <memory>
#include <string>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/backup/dcgestim.h"
#include "client/comgui/tree/dcgfstree.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motlabel.h"
#include "common/ut/numfmt.h"

namespace {
time_t (*clockFn)(time_t *) = time;
void (*shownHook)(DEstimationDialog *) = nullptr;

std::string text(int msgno) { return dUnxTextGet(msgno); }

int titleSuffix(int operation)
{
    switch (operation) {
    case 0:
    case 1: return 15657;
    case 3: return 15658;
    case 4: return 15664;
    case 5: return 15659;
    case 6: return 15660;
    default: return 0;
    }
}

void spin(hvBool_t on)
{
    if (DCursor *c = guiCursor())
        c->ciSpinCursor(on);
}
}  // namespace

void DEstimationDialog::ciSetClock(time_t (*c)(time_t *)) { clockFn = c ? c : time; }
void DEstimationDialog::ciSetShownHook(void (*hook)(DEstimationDialog *)) { shownHook = hook; }

DEstimationDialog::DEstimationDialog(MotifComponent *p, DcgFileSystemTree *t)
    : DBaseWindow(p, dApplication(), "res3100"), tree(t), cancelled(0), count(0), totalBytes(0), parent(p),
      firstButton(nullptr), resetButton(nullptr), countValue(nullptr), bytesValue(nullptr), timeValue(nullptr), done(0),
      noEstimate(0), lastUpdate(0), displayUpdates(0)
{
    std::string title = text(15656);
    if (int suffix = titleSuffix(tree ? tree->cgGetFuncState() : -1))
        title += " " + text(suffix);
    setTitel(title.c_str());
    MotifLineForm *form = getForm();
    MotifLineForm *row = dAddRow(form, "figures");
    row->addSpace(8);
    MotifLineForm *lc = nullptr, *rc = nullptr;
    row->addColumnForm(lc, "names");
    row->addCharSpace(1);
    row->addColumnForm(rc, "values");
    row->addSpace(8);
    dAddLabel(lc, "", 15653, 'L');
    dAddLabel(lc, "", 15654, 'L');
    dAddLabel(lc, "", 15655, 'L');
    countValue = dAddText(rc, "", "12345678", 'L');
    bytesValue = dAddText(rc, "", "1234567890123", 'L');
    timeValue = dAddText(rc, "", "123:12:12", 'L');
    lc->Arrange(-1);
    rc->Arrange(-1);
    row->Arrange(rc);
    form->Arrange(-1);
    MotifDialogBoxActionArea *area = getActionArea();
    firstButton = area->AddButton("res3104", 15650, OkButtonCb, this, 1);
    area->setCancelButton(firstButton);
    resetButton = area->AddButton("res3105", 15665, ResetButtonCb, this, 0);
    dAddHelpButton(area, "res3100");
    area->Arrange();
    setWMStyle(0, 0, 0, 0);
    DUnxHelp::InstallHelpCallback(getWidget());
}

int DEstimationDialog::ciDoEstimationDialog(MotifComponent *parent, MotifComponent *, DcgFileSystemTree *tree)
{
    std::unique_ptr<DEstimationDialog> d(new DEstimationDialog(parent, tree));
    d->resetButton->insensitive();
    d->setApplicationModal();
    d->manage();
    if (shownHook)
        shownHook(d.get());
    if (d->ciCalcEstimatedTime() == 0) {
        if (!d->noEstimate)
            d->resetButton->sensitive();
        d->done = 0;
        if (MotifApplication *app = d->getApplication())
            app->ProcessEventAndWaitFor(&d->done);
    }
    d->unmanage();
    return 0;
}

void DEstimationDialog::showFigures(unsigned int n, uint64_t bytes)
{
    char t[64];
    snprintf(t, sizeof t, "%ld", long(n));
    countValue->setLabel(t);
    char b[62];
    const char *shown = numFormatUint64ToString(uint32(bytes >> 32), uint32(bytes), b, sizeof b);
    bytesValue->setLabel(shown ? shown : "");
    displayUpdates++;
}

int DEstimationDialog::ciCalcEstimatedTime()
{
    firstButton->setText(15661);
    countValue->setLabel("0");
    bytesValue->setLabel("0");
    if (tree && tree->cgGetFuncState() == 4) {
        timeValue->setLabel(text(15662).c_str());
        noEstimate = 1;
    } else {
        timeValue->setLabel("00:00:00");
        noEstimate = 0;
    }
    timeValue->insensitive();
    if (getWidget())
        XmUpdateDisplay(getWidget());
    if (MotifApplication *app = getApplication())
        app->ProcessAllEventsAndReturn();

    spin(1);
    char estimate[ESTIMATE_TEXT_SIZE] = "";
    int rc = -1;
    if (tree && !cancelled) {
        DcgEstimation e(tree);
        lastUpdate = clockFn(nullptr);
        rc = e.cgCalcEstimatedTime(estimate, ciSelFilesCb, this);
        count = e.cgGetCount();
        totalBytes = e.cgGetTotalBytes();
    }
    if (parent)
        if (DBaseWindow *w = dynamic_cast<DBaseWindow *>(parent))
            DcgStatusBar::cgCustomMessage(static_cast<GuiWindow *>(w), MSG_READY, nullptr);
    spin(0);

    showFigures(count, totalBytes);
    if (rc == 0 && !noEstimate) {
        timeValue->setLabel(estimate);
    } else {
        timeValue->setLabel(text(15662).c_str());
        noEstimate = 1;
    }
    firstButton->setText(15650);
    timeValue->sensitive();
    return cancelled ? 101 : 0;
}

int DEstimationDialog::ciSelFilesCb(unsigned int n, uint64_t bytes, void *data)
{
    DEstimationDialog *d = static_cast<DEstimationDialog *>(data);
    d->count = n;
    d->totalBytes = bytes;
    if (n % 10 == 0) {
        time_t now = clockFn(nullptr);
        if (now > d->lastUpdate) {
            d->showFigures(n, bytes);
            if (d->getWidget())
                XmUpdateDisplay(d->getWidget());
            d->lastUpdate = now;
        }
        // The first button must be able to stop a long count: what the server has sent is read
        // (XPending) and handled.
        if (MotifApplication *app = d->getApplication())
            if (XPending(app->getDisplay()))
                app->ProcessAllEventsAndReturn();
    }
    return d->cancelled ? 101 : 0;
}

void DEstimationDialog::OkButtonCb(Widget, XtPointer data, XtPointer)
{
    DEstimationDialog *d = static_cast<DEstimationDialog *>(data);
    d->done = 1;
    d->cancelled = 1;
}

void DEstimationDialog::ciHandleResetButton()
{
    DcgEstimation::cgReset();
    noEstimate = 1;
    timeValue->setLabel(text(15662).c_str());
    resetButton->insensitive();
}

void DEstimationDialog::ResetButtonCb(Widget, XtPointer data, XtPointer)
{
    static_cast<DEstimationDialog *>(data)->ciHandleResetButton();
}
