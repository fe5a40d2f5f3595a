// The backup and archive progress windows: their layout, the update of the fields a status record changed, More and Less.
#include "client/unx/motif/dactivity.h"
#include <cstdio>
#include <cstring>
#include <string>
#include "client/comgui/dcgappst.h"
#include "client/comgui/dunxtext.h"
#include "client/unx/motif/dlayout.h"
#include "client/unx/motif/dmsgbox.h"
#include "client/unx/motif/dunxhelp.h"
#include "client/unx/motif/motapp.h"
#include "client/unx/motif/motbutton.h"
#include "client/unx/motif/motfixed.h"
#include "client/unx/motif/motlabel.h"
#include "client/unx/motif/motscroll.h"
#include "common/ba/baobj.h"

namespace {
const int MAX_COMPRESSION = 999;
const DProgressTexts BACKUP_TEXTS = {15156, 15158, ""};
// Updates with no flags still repaint and take the events in.
const unsigned int REPAINT_ONLY = 0x80000000u;
}  // namespace

// ---------------------------------------------------------------- the common part

DActivityWindow::DActivityWindow(MotifComponent *parent, MotifApplication *application)
    : DProgressWindow(parent, application, "res20200", BACKUP_TEXTS), pending(new DcgBackupStatus()),
      operation(STAT_OP_BACKUP)
{
    setTitel(15170);
}

DActivityWindow::~DActivityWindow() { delete pending; }

void DActivityWindow::ciDestroyActivityView(DActivityWindow *window) { delete window; }

int DActivityWindow::ciUpdateBackupStatus(const DcgBackupStatus &record, unsigned int flags)
{
    dKeepRecord(pending, record);
    paced(flags ? flags : REPAINT_ONLY, false);
    // A stop answers once: the engine winds down from there.
    if (stopRequested) {
        stopRequested = 0;
        return BA_NOTIFY_STOP;
    }
    return BA_NOTIFY_GO_ON;
}

void DActivityWindow::ciActionComplete() { finish(); }

void DActivityWindow::updateSkip()
{
    if (skipButton && !complete && operation != STAT_OP_ARCHDEL)
        skipButton->sensitive();
}

void DActivityWindow::ciAdjustNLS(int op)
{
    operation = op;
    DUnxHelp *help = static_cast<DUnxHelp *>(soupHelp());
    switch (op) {
    case STAT_OP_ARCHIVE:
        setTitel(15195);
        if (help)
            help->RedirectHook("res20200", "res22200");
        break;
    case STAT_OP_ARCHDEL:
        setTitel(15197);
        if (help)
            help->RedirectHook("res20200", "res25100");
        break;
    default:
        setTitel(15170);
        if (help)
            help->RedirectHook("res20200", "res20200");
        break;
    }
}

// ---------------------------------------------------------------- the compact window

DActivityLow::DActivityLow(MotifComponent *parent, MotifApplication *application)
    : DActivityWindow(parent, application), pathname(nullptr), failed(nullptr), statusMessage(nullptr)
{
    MotifLineForm *form = getForm();
    MotifLineForm *captions = nullptr, *values = nullptr;
    MotifLineForm *row = addColumns(form, "DActivityLow", captions, values);
    pathname = valueRow(captions, values, 15157, "pathname", "the-pathname");
    failed = failedRow(captions, values, 15168, 15171);
    statusMessage = valueRow(captions, values, 15174, "statusMessage", "---------------");
    captions->Arrange(-1);
    values->Arrange(-1);
    row->Arrange(values);
    form->Arrange(-2);
    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton("res20224", dUnxTextGet(15155), InformCb, this, 0);
    addStopButton("stop");
    area->Arrange();
    setWMStyle(0, 1, 0, 1);
}

DActivityLow::~DActivityLow() { unmanage(); }

DActivityLow *DActivityLow::ciCreateActivityLow(MotifComponent *, MotifComponent *)
{
    auto *w = new DActivityLow(dApplication(), dApplication());
    w->manageAtPosition("ActivityLow");
    return w;
}

void DActivityLow::showFields(const DcgBackupStatus &r, unsigned int flags)
{
    if (flags & BSTAT_FAILED)
        showFailed(failed, r.failed);
    if (flags & BSTAT_DIR_LOW)
        pathname->setLabel(pathLine(r.dirText, "").c_str());
    if (flags & BSTAT_STATUS)
        statusMessage->setLabel(r.statusText);
    if (flags & BSTAT_FILE)
        endSkip();
}

// ---------------------------------------------------------------- the detailed window

DActivityHigh::DActivityHigh(MotifComponent *parent, MotifApplication *application)
    : DActivityWindow(parent, application), elapsedTime(nullptr), statusMessage(nullptr), transferRate(nullptr),
      aggregateRate(nullptr), transferBytes(nullptr), compression(nullptr), inspected(nullptr), backedUp(nullptr),
      backedUpCaption(nullptr), inactive(nullptr), failed(nullptr), lastError(nullptr), updated(nullptr),
      rebound(nullptr), pathname(nullptr), filename(nullptr), shareFigure(nullptr), scale(nullptr)
{
    MotifLineForm *form = getForm();
    MotifLineForm *c1 = nullptr, *v1 = nullptr;
    MotifLineForm *top = addColumns(form, "transfer", c1, v1);
    dAddLabel(c1, "", 15161, 'L');
    elapsedTime = new MotifTimeDisplay(v1, "elapsedTime", 0, 'L');
    *v1 += elapsedTime;
    statusMessage = valueRow(c1, v1, 15174, "statusMessage", "---------------");
    dAddText(c1, "", " ", 'L');
    addLights(v1);
    transferRate = valueRow(c1, v1, 15163, "transferRate", "  0 Kb/sec");
    aggregateRate = valueRow(c1, v1, 15173, "aggregateRate", "  0 Kb/sec");
    transferBytes = valueRow(c1, v1, 15164, "transferBytes", "0 KBytes");
    dAddLabel(c1, "", 15165, 'L');
    compression = new MotifFixedLabel(v1, "commpressionRatio", "^0^0^0 %", "  0 %", 'L');
    *v1 += compression;
    c1->Arrange(-1);
    v1->Arrange(-1);
    top->Arrange(v1);

    MotifLineForm *c2 = nullptr, *v2 = nullptr;
    MotifLineForm *work = addColumns(form, "workArea", c2, v2);
    inspected = valueRow(c2, v2, 15166, "inspected", "0");
    backedUpCaption = dAddLabel(c2, "backedUpCaption", 15167, 'L');
    backedUp = dAddText(v2, "backedUp", "0", 'L');
    inactive = valueRow(c2, v2, 15169, "Inactive", "0");
    failed = failedRow(c2, v2, 15168, 15171);
    lastError = valueRow(c2, v2, 15172, "lastErrorMessage", "");
    updated = valueRow(c2, v2, 15175, "updated", "0");
    rebound = valueRow(c2, v2, 15176, "rebound", "0");
    c2->Arrange(-1);
    v2->Arrange(-1);
    work->Arrange(v2);

    MotifLineForm *c3 = nullptr, *v3 = nullptr;
    MotifLineForm *object = addColumns(form, "object", c3, v3);
    pathname = valueRow(c3, v3, 15159, "pathname", "");
    filename = valueRow(c3, v3, 15160, "filename", "");
    shareFigure = dAddText(c3, "", "MMMMMMMMMMMM", 'L');
    shareFigure->setLabel(" ");
    scale = new MotifScale(v3, "fileSizeScale", 'R', 0, 1);
    *v3 += scale;
    c3->Arrange(-1);
    v3->Arrange(-1);
    object->Arrange(v3);
    form->Arrange(-2);

    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton("res20225", dUnxTextGet(15154), InformCb, this, 0);
    addStopButton("res20218");
    skipButton = area->AddButton("res20217", dUnxTextGet(15158), SkipCb, this, 0);
    skipButton->insensitive();
    dAddHelpButton(area, "res20200");
    area->Arrange();
}

DActivityHigh::~DActivityHigh() { unmanage(); }

DActivityHigh *DActivityHigh::ciCreateActivityHigh(MotifComponent *, MotifComponent *)
{
    auto *w = new DActivityHigh(dApplication(), dApplication());
    w->manageAtPosition("ActivityHigh");
    return w;
}

void DActivityHigh::ciActionComplete()
{
    DActivityWindow::ciActionComplete();
    showShare(scale, shareFigure, 100);
    draw(true);
}

void DActivityHigh::ciAdjustNLS(int op)
{
    DActivityWindow::ciAdjustNLS(op);
    backedUpCaption->setLabel(op == STAT_OP_ARCHIVE ? 15194 : op == STAT_OP_ARCHDEL ? 15196 : 15167);
    if (op == STAT_OP_ARCHDEL && skipButton)
        skipButton->insensitive();
}

void DActivityHigh::showFields(const DcgBackupStatus &r, unsigned int flags)
{
    if (flags & BSTAT_INSPECTED)
        inspected->setLabel(count(r.inspected).c_str());
    if (flags & BSTAT_EXPIRED)
        inactive->setLabel(count(r.expired).c_str());
    // One label: the deleted count where the caption says deleted, else what was sent, so that
    // a redisplay of a backup does not show its deleted count as the objects backed up.
    if ((flags & BSTAT_BACKEDUP) && operation != STAT_OP_ARCHDEL)
        backedUp->setLabel(count(r.backedUp).c_str());
    if ((flags & BSTAT_DELETED) && operation == STAT_OP_ARCHDEL)
        backedUp->setLabel(count(r.deleted).c_str());
    if (flags & BSTAT_FAILED)
        showFailed(failed, r.failed);
    if (flags & BSTAT_UPDATED)
        updated->setLabel(count(r.updated).c_str());
    if (flags & BSTAT_REBOUND)
        rebound->setLabel(count(r.rebound).c_str());
    if (flags & BSTAT_ELAPSED)
        showElapsed(elapsedTime, r.elapsedTime);
    if (flags & BSTAT_DIR_HIGH)
        pathname->setLabel(pathLine(r.dirText, r.pathText).c_str());
    if (flags & BSTAT_FILE) {
        showFile(filename, r.fileText);
        endSkip();
    }
    if (flags & BSTAT_RATES) {
        transferRate->setLabel(rate(r.transferred, r.transferMicros).c_str());
        aggregateRate->setLabel(rate(r.transferred, r.elapsedMicros).c_str());
    }
    if (flags & BSTAT_TRANSFERRED)
        transferBytes->setLabel(megKB(r.transferred).c_str());
    if (flags & BSTAT_COMPRESSION) {
        char t[16];
        snprintf(t, sizeof t, "%3d %%", r.compression > MAX_COMPRESSION ? MAX_COMPRESSION : r.compression);
        compression->setLabel(t);
    }
    if (flags & BSTAT_PERCENT_ZERO)
        showShare(scale, shareFigure, -1);
    if (flags & BSTAT_PERCENT)
        showShare(scale, shareFigure, r.percent > 0 ? r.percent : -1);
    if (flags & BSTAT_LASTERROR)
        lastError->setLabel(r.lastError);
    if (flags & BSTAT_STATUS) {
        statusMessage->setLabel(r.statusText);
        if (operation != STAT_OP_ARCHDEL && !complete && !skipping && skipButton)
            skipButton->sensitive();
    }
}
