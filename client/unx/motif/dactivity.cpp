// The backup and archive progress windows: their layout, the update of the fields a status record changed, Stop, Skip, More and Less.
#include "client/unx/motif/dactivity.h"
#include <chrono>
#include <cstddef>
#include <cstring>
#include <Xm/Xm.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "client/comgui/dcgactivity.h"
#include "client/comgui/dcgappst.h"
#include "client/comgui/dcursor.h"
#include "client/comgui/dunxtext.h"
#include "client/unx/motif/dlayout.h"
#include "client/unx/motif/dmsgbox.h"
#include "client/unx/motif/dunxhelp.h"
#include "client/unx/motif/motapp.h"
#include "client/unx/motif/motbutton.h"
#include "client/unx/motif/motdraw.h"
#include "client/unx/motif/motfixed.h"
#include "client/unx/motif/motlabel.h"
#include "client/unx/motif/motscroll.h"
#include "client/unx/motif/motutil.h"
#include "common/ut/numfmt.h"
#include "common/ut/strutils.h"

namespace {
// The longest path line shown.
const unsigned short PATH_WIDTH = 80;
const int MAX_COMPRESSION = 999;
const char *const LIGHTS[] = {"lightneu", "lightrcv", "lightsnd"};
enum { LIGHT_IDLE = 0, LIGHT_RECEIVE = 1, LIGHT_SEND = 2 };

void spin(hvBool_t on)
{
    if (DCursor *c = soupCursor())
        c->ciSpinCursor(on);
}

std::string count(uint32_t value)
{
    char t[20];
    const char *s = numFormatUint32ToString(value, t, sizeof t, 0);
    while (s && *s == ' ')
        s++;
    return s ? s : "";
}

std::string megKB(uint64_t value)
{
    char t[64];
    const char *s = numFormatUint64ToMegKB(uint32_t(value >> 32), uint32_t(value), t, sizeof t, 8);
    return s ? s : "";
}

std::string rate(uint64_t bytes, double micros)
{
    char t[64];
    numCalcXferRate(uint32_t(bytes >> 32), uint32_t(bytes), micros, t, sizeof t);
    const char *s = t;
    while (*s == ' ')
        s++;
    return std::string(s) + " Kb/sec";
}

// dirText and pathText as one line: "/" for nothing, long paths shortened in the middle.
std::string pathLine(const DcgBackupStatus &r, bool withPath)
{
    char line[BSTAT_DIR_SIZE + BSTAT_PATH_SIZE];
    snprintf(line, sizeof line, "%s%s", r.dirText, withPath ? r.pathText : "");
    if (!line[0])
        return "/";
    strCompressPathName(line, PATH_WIDTH);
    return line;
}

MotifLabel *valueRow(MotifLineForm *captions, MotifLineForm *values, int caption, const char *name, const char *initial)
{
    dAddLabel(captions, "", caption, 'L');
    return dAddText(values, name, initial, 'L');
}
}  // namespace

// ---------------------------------------------------------------- the common part

DActivityWindow::DActivityWindow(MotifComponent *parent, MotifApplication *application)
    : DBaseWindow(parent, application, "res20200"), stopRequested(0), complete(0), skipping(0),
      pending(new DcgBackupStatus()), pendingFlags(0), lastDraw(-1e9), stopButton(nullptr), skipButton(nullptr),
      operation(STAT_OP_BACKUP)
{
    setTitel(15170);
    setApplicationModal();
    DUnxHelp::InstallHelpCallback(getWidget());
}

DActivityWindow::~DActivityWindow() { delete pending; }

void DActivityWindow::ciDestroyActivityView(DActivityWindow *window) { delete window; }

void DActivityWindow::inform(unsigned short code, void *data)
{
    if (controller)
        controller->cgListenToInforms(code, data);
}

void DActivityWindow::addStopButton(const char *name)
{
    stopButton = getActionArea()->AddButton(name, dUnxTextGet(15156), StopCb, this, 0);
}

void DActivityWindow::showFailed(MotifLabel *countLabel, MotifPushButton *view, const DcgBackupStatus &r)
{
    if (view) {
        if (r.failed)
            view->sensitive();
        else
            view->insensitive();
    }
    if (countLabel)
        countLabel->setLabel(count(r.failed).c_str());
}

void DActivityWindow::endSkip()
{
    if (!skipping)
        return;
    skipping = 0;
    spin(0);
    if (stopButton) {
        stopButton->setText(15156);
        stopButton->sensitive();
    }
    if (skipButton) {
        skipButton->setText(15158);
        if (!complete)
            skipButton->sensitive();
    }
}

namespace {
unsigned long updateCount = 0, repaintCount = 0;
// 25 redraws a second keep the figures moving without a display round trip per object.
int drawIntervalMs = 40;

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// The record without the unused ends of its text fields: most updates are kept, not drawn, and
// the texts are short beside their buffers.
static void keepRecord(DcgBackupStatus *to, const DcgBackupStatus &from)
{
    static_assert(sizeof(DcgBackupStatus) - offsetof(DcgBackupStatus, compression) <= 8,
                  "a field after the texts would not be kept");
    memcpy(static_cast<void *>(to), &from, offsetof(DcgBackupStatus, dirText));
    auto text = [](char *dst, const char *src, size_t size) {
        size_t n = strnlen(src, size - 1);
        memcpy(dst, src, n);
        dst[n] = '\0';
    };
    text(to->dirText, from.dirText, sizeof to->dirText);
    text(to->pathText, from.pathText, sizeof to->pathText);
    text(to->fileText, from.fileText, sizeof to->fileText);
    text(to->lastError, from.lastError, sizeof to->lastError);
    text(to->statusText, from.statusText, sizeof to->statusText);
    to->percent = from.percent;
    to->compression = from.compression;
}

void DActivityWindow::ciSetDrawInterval(int milliseconds) { drawIntervalMs = milliseconds < 0 ? 0 : milliseconds; }

void DActivityWindow::draw(bool wait)
{
    unsigned int flags = pendingFlags;
    pendingFlags = 0;
    showFields(*pending, flags);
    lastDraw = steadySeconds();
    if (getWidget()) {
        // During the run the display draws while the engine goes on; before a prompt, on Stop
        // and at completion the window is drawn before anything else happens.
        if (wait)
            XmUpdateDisplay(getWidget());
        else
            MotUtilUpdateDisplayNoWait(getWidget());
        repaintCount++;
    }
}

void DActivityWindow::ciFlushDisplay()
{
    if (pendingFlags)
        draw(true);
    else if (getWidget())
        XmUpdateDisplay(getWidget());
}

void DActivityWindow::ciCounters(unsigned long *updates, unsigned long *repaints)
{
    if (updates)
        *updates = updateCount;
    if (repaints)
        *repaints = repaintCount;
}

int DActivityWindow::ciUpdateBackupStatus(const DcgBackupStatus &record, unsigned int flags)
{
    updateCount++;
    keepRecord(pending, record);
    // A zero flags word still repaints and takes the events in.
    pendingFlags |= flags ? flags : 0x80000000u;
    MotifApplication *app = getApplication();
    if (drawIntervalMs == 0 || steadySeconds() - lastDraw >= drawIntervalMs / 1000.0)
        draw(false);
    // Stop, Skip and More or Less act here; the window may be replaced meanwhile, so only the
    // answer is read afterwards.
    uint32_t *stop = &stopRequested;
    if (app)
        app->ProcessAllEventsAndReturn();
    if (*stop) {
        *stop = 0;
        return 101;
    }
    return 140;
}

void DActivityWindow::ciActionComplete()
{
    ciFlushDisplay();
    spin(0);
    if (stopButton) {
        stopButton->setText(15021);
        stopButton->sensitive();
    }
    if (skipButton) {
        skipButton->setText(15158);
        skipButton->insensitive();
    }
    complete = 1;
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

void DActivityWindow::ciSessionFeedBack(uint32_t) {}

DActivStatusVariables DActivityWindow::ciGetState() { return {stopRequested, complete, skipping}; }

void DActivityWindow::ciSetState(DActivStatusVariables s)
{
    stopRequested = s.stopRequested;
    complete = s.complete;
    skipping = s.skipPending;
    if (complete) {
        if (stopButton) {
            // A stop still pending keeps the button as the stop left it.
            stopButton->setText(stopRequested ? 15023 : 15021);
            if (stopRequested)
                stopButton->insensitive();
            else
                stopButton->sensitive();
        }
        if (skipButton) {
            skipButton->setText(15158);
            skipButton->insensitive();
        }
    }
    if (skipping) {
        if (stopButton)
            stopButton->insensitive();
        if (skipButton) {
            skipButton->setText(15025);
            skipButton->insensitive();
        }
        spin(1);
    }
}

void DActivityWindow::HandleStopButton()
{
    if (complete) {
        inform(ACTIVITY_CLOSE);
        return;
    }
    ciFlushDisplay();
    stopRequested = 1;
    complete = 1;
    if (stopButton) {
        stopButton->setText(15023);
        stopButton->insensitive();
    }
    if (skipButton)
        skipButton->insensitive();
    spin(1);
    if (MotifApplication *app = getApplication())
        app->Update(1);
}

void DActivityWindow::HandleSkipButton() {}

void DActivityWindow::StopCb(Widget, XtPointer data, XtPointer) { static_cast<DActivityWindow *>(data)->HandleStopButton(); }

void DActivityWindow::SkipCb(Widget, XtPointer data, XtPointer) { static_cast<DActivityWindow *>(data)->HandleSkipButton(); }

// The button's widget name says what it sends.
void DActivityWindow::InformCb(Widget w, XtPointer data, XtPointer)
{
    auto *self = static_cast<DActivityWindow *>(data);
    const char *name = XtName(w);
    if (strcmp(name, "res20224") == 0)
        self->inform(ACTIVITY_MORE);
    else if (strcmp(name, "res20225") == 0)
        self->inform(ACTIVITY_LESS);
    else if (strcmp(name, "res20211") == 0)
        self->inform(ACTIVITY_VIEW_FAILED);
}

// ---------------------------------------------------------------- the compact window

DActivityLow::DActivityLow(MotifComponent *parent, MotifApplication *application)
    : DActivityWindow(parent, application), pathname(nullptr), failed(nullptr), viewFailed(nullptr),
      statusMessage(nullptr)
{
    MotifLineForm *form = getForm();
    MotifLineForm *row = dAddRow(form, "DActivityLow");
    MotifLineForm *captions = nullptr, *values = nullptr;
    row->addSpace(8);
    row->addColumnForm(captions, "captions");
    row->addCharSpace(1);
    row->addColumnForm(values, "values");
    row->addSpace(8);
    pathname = valueRow(captions, values, 15157, "pathname", "the-pathname");
    dAddLabel(captions, "failedText", 15168, 'L');
    MotifLineForm *failedRow = dAddRow(values, "failedRow");
    failed = dAddText(failedRow, "failed", "0", 'L');
    failedRow->addCharSpace(2);
    viewFailed = new MotifPushButton(failedRow->getWidget(), "res20211", dUnxTextGet(15171), InformCb, this);
    *failedRow += viewFailed;
    viewFailed->insensitive();
    failedRow->Arrange(-2);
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
        showFailed(failed, viewFailed, r);
    if (flags & BSTAT_DIR_LOW)
        pathname->setLabel(pathLine(r, false).c_str());
    if (flags & BSTAT_STATUS)
        statusMessage->setLabel(r.statusText);
    if (flags & BSTAT_FILE)
        endSkip();
}

// ---------------------------------------------------------------- the detailed window

DActivityHigh::DActivityHigh(MotifComponent *parent, MotifApplication *application)
    : DActivityWindow(parent, application), elapsedTime(nullptr), statusMessage(nullptr), lights(nullptr),
      transferRate(nullptr), aggregateRate(nullptr), transferBytes(nullptr), compression(nullptr), inspected(nullptr),
      backedUp(nullptr), backedUpCaption(nullptr), inactive(nullptr), failed(nullptr), lastError(nullptr),
      updated(nullptr), rebound(nullptr), viewFailed(nullptr), pathname(nullptr), filename(nullptr),
      objectSize(nullptr), scale(nullptr)
{
    MotifLineForm *form = getForm();
    auto block = [&](const char *name, MotifLineForm *&captions, MotifLineForm *&values) {
        MotifLineForm *row = dAddRow(form, name);
        row->addSpace(8);
        row->addColumnForm(captions, "captions");
        row->addCharSpace(1);
        row->addColumnForm(values, "values");
        row->addSpace(8);
        return row;
    };
    MotifLineForm *c1 = nullptr, *v1 = nullptr;
    MotifLineForm *top = block("transfer", c1, v1);
    dAddLabel(c1, "", 15161, 'L');
    elapsedTime = new MotifTimeDisplay(v1, "elapsedTime", 0, 'L');
    *v1 += elapsedTime;
    statusMessage = valueRow(c1, v1, 15174, "statusMessage", "---------------");
    dAddText(c1, "", " ", 'L');
    lights = new MotifMultiIcon(v1, "modemlightsdrawingarea", LIGHTS, 3, getApplication());
    *v1 += lights;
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
    MotifLineForm *work = block("workArea", c2, v2);
    inspected = valueRow(c2, v2, 15166, "inspected", "0");
    backedUpCaption = dAddLabel(c2, "backedUpCaption", 15167, 'L');
    backedUp = dAddText(v2, "backedUp", "0", 'L');
    inactive = valueRow(c2, v2, 15169, "Inactive", "0");
    dAddLabel(c2, "failedText", 15168, 'L');
    MotifLineForm *failedRow = dAddRow(v2, "failedRow");
    failed = dAddText(failedRow, "failed", "0", 'L');
    failedRow->addCharSpace(2);
    viewFailed = new MotifPushButton(failedRow->getWidget(), "res20211", dUnxTextGet(15171), InformCb, this);
    *failedRow += viewFailed;
    viewFailed->insensitive();
    failedRow->Arrange(-2);
    lastError = valueRow(c2, v2, 15172, "lastErrorMessage", "");
    updated = valueRow(c2, v2, 15175, "updated", "0");
    rebound = valueRow(c2, v2, 15176, "rebound", "0");
    c2->Arrange(-1);
    v2->Arrange(-1);
    work->Arrange(v2);

    MotifLineForm *c3 = nullptr, *v3 = nullptr;
    MotifLineForm *object = block("object", c3, v3);
    pathname = valueRow(c3, v3, 15159, "pathname", "");
    filename = valueRow(c3, v3, 15160, "filename", "");
    objectSize = dAddText(c3, "", "MMMMMMMMMMMM", 'L');
    objectSize->setLabel("");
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
    if (scale)
        scale->setPosition(100);
    DActivityWindow::ciActionComplete();
}

void DActivityHigh::ciAdjustNLS(int op)
{
    DActivityWindow::ciAdjustNLS(op);
    backedUpCaption->setLabel(op == STAT_OP_ARCHIVE ? 15194 : op == STAT_OP_ARCHDEL ? 15196 : 15167);
    if (op == STAT_OP_ARCHDEL && skipButton)
        skipButton->insensitive();
}

void DActivityHigh::ciSessionFeedBack(uint32_t state)
{
    if (!lights)
        return;
    lights->setState(state == 1 ? LIGHT_SEND : state == 2 ? LIGHT_RECEIVE : LIGHT_IDLE);
}

void DActivityHigh::HandleSkipButton()
{
    // The question names the object being sent now.
    ciFlushDisplay();
    std::string name = shownFile;
    if (!controller || controller->cgListenToInforms(ACTIVITY_SKIP, name.data()) != 159)
        return;
    if (skipButton) {
        skipButton->setText(15025);
        skipButton->insensitive();
    }
    if (stopButton)
        stopButton->insensitive();
    spin(1);
    skipping = 1;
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
        showFailed(failed, viewFailed, r);
    if (flags & BSTAT_UPDATED)
        updated->setLabel(count(r.updated).c_str());
    if (flags & BSTAT_REBOUND)
        rebound->setLabel(count(r.rebound).c_str());
    if (flags & BSTAT_ELAPSED)
        elapsedTime->setTime(r.elapsedTime.hour, r.elapsedTime.min, r.elapsedTime.sec);
    if (flags & BSTAT_DIR_HIGH)
        pathname->setLabel(pathLine(r, true).c_str());
    if (flags & BSTAT_FILE) {
        const char *name = r.fileText;
        while (*name == '/')
            name++;
        filename->setLabel(name);
        shownFile = name;
        endSkip();
    }
    if (flags & BSTAT_SIZE)
        objectSize->setLabel(megKB(r.objectSize).c_str());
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
        scale->setPosition(0);
    if (flags & BSTAT_PERCENT)
        scale->setPosition(r.percent);
    if (flags & BSTAT_LASTERROR)
        lastError->setLabel(r.lastError);
    if (flags & BSTAT_STATUS) {
        statusMessage->setLabel(r.statusText);
        if (operation != STAT_OP_ARCHDEL && !complete && !skipping && skipButton)
            skipButton->sensitive();
    }
}
