// The restore and retrieve progress windows: their layout, the update of the fields a status record changed, More and Less.
#include "client/unx/motif/drestact.h"
#include <cstring>
#include <string>
#include "client/comgui/dcgappst.h"
#include "client/comgui/dunxtext.h"
#include "client/unx/motif/dguiutil.h"
#include "client/unx/motif/dlayout.h"
#include "client/unx/motif/dmsgbox.h"
#include "client/unx/motif/dunxhelp.h"
#include "client/unx/motif/motapp.h"
#include "client/unx/motif/motbutton.h"
#include "client/unx/motif/motfixed.h"
#include "client/unx/motif/motlabel.h"
#include "client/unx/motif/motscroll.h"
#include "common/nls/nlmsg.h"

namespace {
const char *const HELP_NAME = "res21400";
const DProgressTexts RESTORE_TEXTS = {15552, 15553, " "};
// Failures and new status texts are drawn at once; the counts and names of a fast run would
// otherwise cost more drawing than restoring.
const unsigned int DRAWN_AT_ONCE = RSTAT_FAILED | RSTAT_LASTERROR | RSTAT_STATUS;
}  // namespace

// ---------------------------------------------------------------- the common part

DRestActivityWindow::DRestActivityWindow(MotifComponent *parent, MotifApplication *application)
    : DProgressWindow(parent, application, HELP_NAME, RESTORE_TEXTS), operation(RSTAT_OP_RESTORE), kept()
{
    setTitel(15564);
}

DRestActivityWindow::~DRestActivityWindow() = default;

int DRestActivityWindow::ciDestroyActivityView(DRestActivityWindow *window)
{
    delete window;
    return 1;
}

int DRestActivityWindow::ciUpdateRestoreStatus(const DcgRestoreStatus &record, unsigned int flags)
{
    // The record carries every field; the flags say which changed since it was last drawn.
    dKeepRecord(&kept, record);
    // The next object after a skip is drawn at once too: it gives Stop and Skip back.
    paced(flags, (flags & DRAWN_AT_ONCE) || (skipping && (flags & RSTAT_FILE)));
    // A pending stop answers every update, so the engine sees it however many events it still
    // reports while it winds down.
    return stopRequested ? 101 : 140;
}

void DRestActivityWindow::ciActionComplete() { finish(); }

void DRestActivityWindow::ciAdjustNLS(int op)
{
    operation = op;
    DUnxHelp *help = static_cast<DUnxHelp *>(soupHelp());
    if (op == RSTAT_OP_RETRIEVE) {
        setTitel(15571);
        if (help)
            help->RedirectHook(HELP_NAME, "res23300");
    } else {
        setTitel(15564);
        if (help)
            help->RedirectHook(HELP_NAME, HELP_NAME);
    }
}

// ---------------------------------------------------------------- the compact window

DRestActivityLow::DRestActivityLow(MotifComponent *parent, MotifApplication *application)
    : DRestActivityWindow(parent, application), pathname(nullptr), failed(nullptr), statusMessage(nullptr)
{
    MotifLineForm *form = getForm();
    MotifLineForm *captions = nullptr, *values = nullptr;
    MotifLineForm *row = addColumns(form, "RestoreLow", captions, values);
    pathname = valueRow(captions, values, 15157, "pathname", "the-pathname");
    failed = failedRow(captions, values, 15563, 15565);
    statusMessage = valueRow(captions, values, 15569, "statusMessage", "---------------");
    captions->Arrange(-1);
    values->Arrange(-1);
    row->Arrange(values);
    form->Arrange(-2);
    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton("res20224", dUnxTextGet(15155), InformCb, this, 0);
    addStopButton("stop");
    area->Arrange();
    // Not resizable.
    setWMStyle(0, -1, -1, -1);
}

DRestActivityLow::~DRestActivityLow() { unmanage(); }

DRestActivityLow *DRestActivityLow::ciCreateRestActivityLow(MotifComponent *, MotifComponent *)
{
    auto *w = new DRestActivityLow(dApplication(), dApplication());
    w->manageAtPosition("RestoreLow");
    return w;
}

void DRestActivityLow::showFields(const DcgRestoreStatus &r, unsigned int flags)
{
    if (flags & RSTAT_FAILED)
        showFailed(failed, r.failed);
    if (flags & RSTAT_DIR_LOW)
        pathname->setLabel(pathLine(r.dirText, "").c_str());
    if (flags & RSTAT_STATUS)
        statusMessage->setLabel(r.statusText);
    if (flags & RSTAT_FILE)
        endSkip();
}

// ---------------------------------------------------------------- the detailed window

DRestActivityHigh::DRestActivityHigh(MotifComponent *parent, MotifApplication *application)
    : DRestActivityWindow(parent, application), objectShown(0), waitStatus(false), elapsedTime(nullptr),
      statusMessage(nullptr), transferRate(nullptr), aggregateRate(nullptr), transferBytes(nullptr),
      inspected(nullptr), restored(nullptr), restoredCaption(nullptr), failed(nullptr), lastError(nullptr),
      pathname(nullptr), filename(nullptr), shareFigure(nullptr), scale(nullptr)
{
    MotifLineForm *form = getForm();
    MotifLineForm *c1 = nullptr, *v1 = nullptr;
    MotifLineForm *top = addColumns(form, "transfer", c1, v1);
    dAddLabel(c1, "", 15556, 'L');
    elapsedTime = new MotifTimeDisplay(v1, "elapsed Time", 0, 'L');
    *v1 += elapsedTime;
    statusMessage = valueRow(c1, v1, 15569, "statusMessage", "-----------------");
    dAddText(c1, "", " ", 'L');
    addLights(v1);
    transferRate = valueRow(c1, v1, 15558, "transferRate", "  0 Kb/sec");
    aggregateRate = valueRow(c1, v1, 15568, "aggregateRate", "  0 Kb/sec");
    transferBytes = valueRow(c1, v1, 15559, "transferByte", "0 KBytes");
    c1->Arrange(-1);
    v1->Arrange(-1);
    top->Arrange(v1);
    form->addSeparator('S');

    MotifLineForm *c2 = nullptr, *v2 = nullptr;
    MotifLineForm *work = addColumns(form, "workArea", c2, v2);
    inspected = valueRow(c2, v2, 15561, "inspected", "0");
    restoredCaption = dAddLabel(c2, "", 15562, 'L');
    restored = dAddText(v2, "restored", "0", 'L');
    failed = failedRow(c2, v2, 15563, 15565);
    lastError = valueRow(c2, v2, 15566, "lastErrorMessage", " ");
    c2->Arrange(-1);
    v2->Arrange(-1);
    work->Arrange(v2);
    form->addSeparator('S');

    MotifLineForm *c3 = nullptr, *v3 = nullptr;
    MotifLineForm *object = addColumns(form, "object", c3, v3);
    pathname = valueRow(c3, v3, 15554, "pathname", " ");
    filename = valueRow(c3, v3, 15555, "filename", " ");
    shareFigure = dAddText(c3, "fileSize", "MMMMMMMMMMMM", 'L');
    shareFigure->setLabel(" ");
    scale = new MotifScale(v3, "progressBar", 'R', 0, 1);
    *v3 += scale;
    c3->Arrange(-1);
    v3->Arrange(-1);
    object->Arrange(v3);
    form->Arrange(-2);

    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton("res20225", dUnxTextGet(15154), InformCb, this, 0);
    addStopButton("res20218");
    stopButton->insensitive();
    skipButton = area->AddButton("res20217", dUnxTextGet(texts.skipLabel), SkipCb, this, 0);
    skipButton->insensitive();
    dAddHelpButton(area, HELP_NAME);
    area->Arrange();
}

DRestActivityHigh::~DRestActivityHigh() { unmanage(); }

DRestActivityHigh *DRestActivityHigh::ciCreateRestActivityHigh(MotifComponent *, MotifComponent *)
{
    auto *w = new DRestActivityHigh(dApplication(), dApplication());
    w->manageAtPosition("RestoreHigh");
    return w;
}

void DRestActivityHigh::ciActionComplete()
{
    DRestActivityWindow::ciActionComplete();
    showShare(scale, shareFigure, 100);
    draw(true);
}

void DRestActivityHigh::ciAdjustNLS(int op)
{
    DRestActivityWindow::ciAdjustNLS(op);
    restoredCaption->setLabel(op == RSTAT_OP_RETRIEVE ? 15570 : 15562);
}

void DRestActivityHigh::updateSkip()
{
    dSetSensitive(skipButton, objectShown && !complete && !skipping && !stopRequested && !waitStatus);
}

void DRestActivityHigh::showFields(const DcgRestoreStatus &r, unsigned int flags)
{
    if (flags & RSTAT_PROCESSED)
        inspected->setLabel(count(r.processed).c_str());
    if (flags & RSTAT_RESTORED)
        restored->setLabel(count(r.restored).c_str());
    if (flags & RSTAT_FAILED)
        showFailed(failed, r.failed);
    if (flags & RSTAT_LASTERROR)
        lastError->setLabel(r.lastError[0] ? r.lastError : texts.blank);
    if (flags & RSTAT_ELAPSED)
        showElapsed(elapsedTime, r.elapsedTime);
    if (flags & RSTAT_DIR_HIGH)
        pathname->setLabel(pathLine(r.dirText, r.pathText).c_str());
    if (flags & RSTAT_FILE) {
        showFile(filename, r.fileText);
        // Stop is offered once there is an object to stop at.
        if (!objectShown && (r.dirText[0] || r.pathText[0] || r.fileText[0])) {
            objectShown = 1;
            if (stopButton && !complete)
                stopButton->sensitive();
        }
        if (skipping)
            endSkip();
        updateSkip();
    }
    if (flags & RSTAT_RATES) {
        transferRate->setLabel(rate(r.bytes, r.networkMicros).c_str());
        aggregateRate->setLabel(rate(r.bytes, r.elapsedMicros).c_str());
    }
    if (flags & RSTAT_BYTES)
        transferBytes->setLabel(megKB(r.bytes).c_str());
    if (flags & RSTAT_PERCENT_ZERO)
        showShare(scale, shareFigure, -1);
    if (flags & RSTAT_PERCENT)
        showShare(scale, shareFigure, r.percent > 0 ? r.percent : -1);
    if (flags & RSTAT_STATUS) {
        statusMessage->setLabel(r.statusText);
        waitStatus = strcmp(r.statusText, nlmessage(15181)) == 0;
        updateSkip();
    }
}
