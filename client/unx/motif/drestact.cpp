// The restore and retrieve progress windows: their layout, the update of the fields a status record changed, Stop, Skip, More and Less.
#include "client/unx/motif/drestact.h"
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
#include "common/nls/nlmsg.h"
#include "common/ut/numfmt.h"
#include "common/ut/strutils.h"

namespace {
// The longest path line shown.
const unsigned short PATH_WIDTH = 80;
const char *const LIGHTS[] = {"lightneu", "lightrcv", "lightsnd"};
enum { LIGHT_IDLE = 0, LIGHT_RECEIVE = 1, LIGHT_SEND = 2 };
enum { STOP_LABEL = 15552, SKIP_LABEL = 15553, STOPPING_LABEL = 15023, OK_LABEL = 15021, SKIPPING_LABEL = 15025 };
const char *const HELP_NAME = "res21400";
const int DRAWS_PER_SECOND = 25;

void spin(hvBool_t on)
{
    if (DCursor *c = soupCursor())
        c->ciSpinCursor(on);
}

std::string count(uint32_t value)
{
    char t[21];
    const char *s = numFormatUint32ToString(value, t, sizeof t, 0);
    while (s && *s == ' ')
        s++;
    return s ? s : "";
}

std::string megKB(uint64_t value)
{
    char t[NUM_TEXT_SIZE];
    const char *s = numFormatUint64ToMegKB(uint32_t(value >> 32), uint32_t(value), t, sizeof t, 8);
    return s ? s : "";
}

std::string rate(uint64_t bytes, double micros)
{
    char t[NUM_TEXT_SIZE];
    numCalcXferRate(uint32_t(bytes >> 32), uint32_t(bytes), micros, t, sizeof t);
    const char *s = t;
    while (*s == ' ')
        s++;
    return std::string(s) + " Kb/sec";
}

// dirText (and pathText) as one line: "/" for nothing, long paths shortened in the middle.
std::string pathLine(const DcgRestoreStatus &r, bool withPath)
{
    char line[RSTAT_DIR_SIZE + RSTAT_PATH_SIZE];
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

void setSensitive(MotifComponent *c, bool on)
{
    if (!c)
        return;
    if (on)
        c->sensitive();
    else
        c->insensitive();
}

// The connection and the program's other inputs are read at most this often during a run: a
// read per update cost a run of small files more than its drawing.
const double READ_MICROS = 5000;

// Every event already queued, and every 5 ms also those that have arrived on the connection (not
// only those already queued) and the program's other inputs: a press made while the engine keeps
// this handler busy is seen within 5 ms.
void processPending(MotifApplication *app, const timeValue &now)
{
    XtAppContext context = app->getAppContext();
    if (!context)
        return;
    static timeValue lastRead;
    double since = SubTod(&now, &lastRead);
    // A clock set back reads at once rather than never.
    if (since >= 0 && since < READ_MICROS) {
        Display *display = app->getDisplay();
        for (int i = 0; display && i < 1000 && XEventsQueued(display, QueuedAlready); i++) {
            XEvent event;
            XNextEvent(display, &event);
            XtDispatchEvent(&event);
        }
        return;
    }
    lastRead = now;
    // Bounded: a flood of events must not keep the run from going on.
    for (int i = 0; i < 1000; i++) {
        XtInputMask pending = XtAppPending(context) & (XtIMXEvent | XtIMAlternateInput);
        if (!pending)
            break;
        XtAppProcessEvent(context, pending);
    }
}
}  // namespace

// ---------------------------------------------------------------- the common part

DRestActivityWindow::DRestActivityWindow(MotifComponent *parent, MotifApplication *application)
    : DBaseWindow(parent, application, HELP_NAME), stopRequested(0), finished(0), skipping(0), stopButton(nullptr),
      skipButton(nullptr), viewFailed(nullptr), operation(RSTAT_OP_RESTORE), undrawn(), undrawnFlags(0), lastDraw(),
      drawnOnce(false)
{
    setTitel(15564);
    setApplicationModal();
    DUnxHelp::InstallHelpCallback(getWidget());
}

DRestActivityWindow::~DRestActivityWindow() = default;

int DRestActivityWindow::ciDestroyActivityView(DRestActivityWindow *window)
{
    delete window;
    return 1;
}

void DRestActivityWindow::inform(unsigned short code, void *data)
{
    if (controller)
        controller->cgListenToInforms(code, data);
}

void DRestActivityWindow::addStopButton(const char *name)
{
    stopButton = getActionArea()->AddButton(name, dUnxTextGet(STOP_LABEL), StopCb, this, 0);
}

void DRestActivityWindow::showFailed(MotifLabel *countLabel, const DcgRestoreStatus &r)
{
    setSensitive(viewFailed, r.failed != 0);
    if (countLabel)
        countLabel->setLabel(count(r.failed).c_str());
}

void DRestActivityWindow::endSkip()
{
    if (!skipping)
        return;
    skipping = 0;
    spin(0);
    if (stopButton && !stopRequested) {
        stopButton->setText(STOP_LABEL);
        stopButton->sensitive();
    }
    if (skipButton)
        skipButton->setText(SKIP_LABEL);
    updateSkip();
}

void DRestActivityWindow::draw(bool wait)
{
    if (undrawnFlags) {
        showFields(undrawn, undrawnFlags);
        undrawnFlags = 0;
        // During the run the display draws while the engine goes on; before a prompt, on Stop
        // and at completion the window is drawn before anything else happens.
        if (getWidget() && !wait)
            MotUtilUpdateDisplayNoWait(getWidget());
    }
    if (getWidget() && wait)
        XmUpdateDisplay(getWidget());
    GetTod(&lastDraw);
    drawnOnce = true;
}

void DRestActivityWindow::ciFlushDisplay() { draw(true); }

int DRestActivityWindow::ciUpdateRestoreStatus(const DcgRestoreStatus &record, unsigned int flags)
{
    // The record carries every field; the flags say which changed since it was last drawn.
    undrawn = record;
    undrawnFlags |= flags;
    timeValue now;
    GetTod(&now);
    // Failures and new status texts are drawn at once; the counts and names of a fast run
    // would otherwise cost more drawing than restoring.
    const unsigned int urgent = RSTAT_FAILED | RSTAT_LASTERROR | RSTAT_STATUS;
    // So is the next object after a skip: it gives Stop and Skip back.
    if (!drawnOnce || (flags & urgent) || (skipping && (flags & RSTAT_FILE)) ||
        SubTod(&now, &lastDraw) >= 1e6 / DRAWS_PER_SECOND)
        draw(false);
    MotifApplication *app = getApplication();
    // Stop, Skip and More or Less act here; a window replaced meanwhile is deleted only after
    // this returns (its replacement carries the stop). A pending stop answers every update, so
    // the engine sees it however many events it still reports while it winds down.
    if (app)
        processPending(app, now);
    return stopRequested ? 101 : 140;
}

void DRestActivityWindow::ciActionComplete()
{
    draw(true);
    spin(0);
    // The engine is done: nothing is pending any more, the next press closes.
    stopRequested = 0;
    skipping = 0;
    finished = 1;
    if (stopButton) {
        stopButton->setText(OK_LABEL);
        stopButton->sensitive();
    }
    if (skipButton) {
        skipButton->setText(SKIP_LABEL);
        skipButton->insensitive();
    }
}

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

void DRestActivityWindow::ciSessionFeedBack(uint32_t) {}

DRestActivStatusVariables DRestActivityWindow::ciGetState() { return {stopRequested, finished, skipping}; }

void DRestActivityWindow::ciSetState(DRestActivStatusVariables s)
{
    stopRequested = s.stopRequested;
    finished = s.complete;
    skipping = s.skipPending;
    if (finished && stopButton) {
        // A pending stop keeps the button as the stop left it: OK only once the run is complete.
        stopButton->setText(stopRequested ? STOPPING_LABEL : OK_LABEL);
        setSensitive(stopButton, !stopRequested);
    }
    if (finished && skipButton) {
        skipButton->setText(SKIP_LABEL);
        skipButton->insensitive();
    }
    if (skipping && !finished) {
        if (stopButton)
            stopButton->insensitive();
        if (skipButton) {
            skipButton->setText(SKIPPING_LABEL);
            skipButton->insensitive();
        }
        spin(1);
    }
}

void DRestActivityWindow::HandleStopButton()
{
    if (finished && !stopRequested) {
        inform(ACTIVITY_CLOSE);
        return;
    }
    if (stopRequested)
        return;
    draw(true);
    stopRequested = 1;
    finished = 1;
    if (stopButton) {
        stopButton->setText(STOPPING_LABEL);
        stopButton->insensitive();
    }
    if (skipButton)
        skipButton->insensitive();
    spin(1);
    if (MotifApplication *app = getApplication())
        app->Update(1);
}

void DRestActivityWindow::HandleSkipButton() { inform(ACTIVITY_SKIP, const_cast<char *>("")); }

void DRestActivityWindow::StopCb(Widget, XtPointer data, XtPointer) { static_cast<DRestActivityWindow *>(data)->HandleStopButton(); }

void DRestActivityWindow::SkipCb(Widget, XtPointer data, XtPointer) { static_cast<DRestActivityWindow *>(data)->HandleSkipButton(); }

// The button's widget name says what it sends.
void DRestActivityWindow::InformCb(Widget w, XtPointer data, XtPointer)
{
    auto *self = static_cast<DRestActivityWindow *>(data);
    const char *name = XtName(w);
    if (strcmp(name, "res20224") == 0)
        self->inform(ACTIVITY_MORE);
    else if (strcmp(name, "res20225") == 0)
        self->inform(ACTIVITY_LESS);
    else if (strcmp(name, "res20211") == 0)
        self->inform(ACTIVITY_VIEW_FAILED);
}

// ---------------------------------------------------------------- the compact window

DRestActivityLow::DRestActivityLow(MotifComponent *parent, MotifApplication *application)
    : DRestActivityWindow(parent, application), pathname(nullptr), failed(nullptr), statusMessage(nullptr)
{
    MotifLineForm *form = getForm();
    MotifLineForm *row = dAddRow(form, "RestoreLow");
    MotifLineForm *captions = nullptr, *values = nullptr;
    row->addSpace(8);
    row->addColumnForm(captions, "captions");
    row->addCharSpace(1);
    row->addColumnForm(values, "values");
    row->addSpace(8);
    pathname = valueRow(captions, values, 15157, "pathname", "the-pathname");
    dAddLabel(captions, "failedText", 15563, 'L');
    MotifLineForm *failedRow = dAddRow(values, "failedRow");
    failed = dAddText(failedRow, "failed", "0", 'L');
    failedRow->addCharSpace(2);
    viewFailed = new MotifPushButton(failedRow->getWidget(), "res20211", dUnxTextGet(15565), InformCb, this);
    *failedRow += viewFailed;
    viewFailed->insensitive();
    failedRow->Arrange(-2);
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
        showFailed(failed, r);
    if (flags & RSTAT_DIR_LOW)
        pathname->setLabel(pathLine(r, false).c_str());
    if (flags & RSTAT_STATUS)
        statusMessage->setLabel(r.statusText);
    if (flags & RSTAT_FILE)
        endSkip();
}

// ---------------------------------------------------------------- the detailed window

DRestActivityHigh::DRestActivityHigh(MotifComponent *parent, MotifApplication *application)
    : DRestActivityWindow(parent, application), objectShown(0), waitStatus(false), elapsedTime(nullptr),
      statusMessage(nullptr), lights(nullptr), transferRate(nullptr), aggregateRate(nullptr), transferBytes(nullptr),
      inspected(nullptr), restored(nullptr), restoredCaption(nullptr), failed(nullptr), lastError(nullptr),
      pathname(nullptr), filename(nullptr), objectSize(nullptr), scale(nullptr)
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
    dAddLabel(c1, "", 15556, 'L');
    elapsedTime = new MotifTimeDisplay(v1, "elapsed Time", 0, 'L');
    *v1 += elapsedTime;
    statusMessage = valueRow(c1, v1, 15569, "statusMessage", "-----------------");
    dAddText(c1, "", " ", 'L');
    lights = new MotifMultiIcon(v1, "modemlightsdrawingarea", LIGHTS, 3, getApplication());
    *v1 += lights;
    transferRate = valueRow(c1, v1, 15558, "transferRate", "  0 Kb/sec");
    aggregateRate = valueRow(c1, v1, 15568, "aggregateRate", "  0 Kb/sec");
    transferBytes = valueRow(c1, v1, 15559, "transferByte", "0 KBytes");
    c1->Arrange(-1);
    v1->Arrange(-1);
    top->Arrange(v1);
    form->addSeparator('S');

    MotifLineForm *c2 = nullptr, *v2 = nullptr;
    MotifLineForm *work = block("workArea", c2, v2);
    inspected = valueRow(c2, v2, 15561, "inspected", "0");
    restoredCaption = dAddLabel(c2, "", 15562, 'L');
    restored = dAddText(v2, "restored", "0", 'L');
    dAddLabel(c2, "failedText", 15563, 'L');
    MotifLineForm *failedRow = dAddRow(v2, "failedRow");
    failed = dAddText(failedRow, "failed", "0", 'L');
    failedRow->addCharSpace(2);
    viewFailed = new MotifPushButton(failedRow->getWidget(), "res20211", dUnxTextGet(15565), InformCb, this);
    *failedRow += viewFailed;
    viewFailed->insensitive();
    failedRow->Arrange(-2);
    lastError = valueRow(c2, v2, 15566, "lastErrorMessage", " ");
    c2->Arrange(-1);
    v2->Arrange(-1);
    work->Arrange(v2);
    form->addSeparator('S');

    MotifLineForm *c3 = nullptr, *v3 = nullptr;
    MotifLineForm *object = block("object", c3, v3);
    pathname = valueRow(c3, v3, 15554, "pathname", " ");
    filename = valueRow(c3, v3, 15555, "filename", " ");
    objectSize = dAddText(c3, "fileSize", "MMMMMMMMMMMM", 'L');
    objectSize->setLabel(" ");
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
    skipButton = area->AddButton("res20217", dUnxTextGet(SKIP_LABEL), SkipCb, this, 0);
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
    if (scale)
        scale->setPosition(100);
    DRestActivityWindow::ciActionComplete();
}

void DRestActivityHigh::ciAdjustNLS(int op)
{
    DRestActivityWindow::ciAdjustNLS(op);
    restoredCaption->setLabel(op == RSTAT_OP_RETRIEVE ? 15570 : 15562);
}

void DRestActivityHigh::ciSessionFeedBack(uint32_t state)
{
    if (!lights)
        return;
    lights->setState(state == 1 ? LIGHT_SEND : state == 2 ? LIGHT_RECEIVE : LIGHT_IDLE);
}

void DRestActivityHigh::HandleSkipButton()
{
    std::string name = shownFile;
    if (!controller || controller->cgListenToInforms(ACTIVITY_SKIP, name.data()) != 159)
        return;
    if (skipButton) {
        skipButton->setText(SKIPPING_LABEL);
        skipButton->insensitive();
    }
    if (stopButton)
        stopButton->insensitive();
    spin(1);
    skipping = 1;
}

void DRestActivityHigh::updateSkip()
{
    setSensitive(skipButton, objectShown && !finished && !skipping && !stopRequested && !waitStatus);
}

void DRestActivityHigh::showFields(const DcgRestoreStatus &r, unsigned int flags)
{
    if (flags & RSTAT_PROCESSED)
        inspected->setLabel(count(r.processed).c_str());
    if (flags & RSTAT_RESTORED)
        restored->setLabel(count(r.restored).c_str());
    if (flags & RSTAT_FAILED)
        showFailed(failed, r);
    if (flags & RSTAT_LASTERROR)
        lastError->setLabel(r.lastError[0] ? r.lastError : " ");
    if (flags & RSTAT_ELAPSED)
        elapsedTime->setTime(r.elapsedTime.hour, r.elapsedTime.min, r.elapsedTime.sec);
    if (flags & RSTAT_DIR_HIGH)
        pathname->setLabel(pathLine(r, true).c_str());
    if (flags & RSTAT_FILE) {
        const char *name = r.fileText;
        while (*name == '/')
            name++;
        filename->setLabel(name[0] ? name : " ");
        shownFile = name;
        char full[RSTAT_DIR_SIZE + RSTAT_PATH_SIZE + RSTAT_FILE_SIZE];
        snprintf(full, sizeof full, "%s%s%s", r.dirText, r.pathText, r.fileText);
        fullName = full;
        if (!objectShown && full[0]) {
            objectShown = 1;
            if (stopButton && !finished)
                stopButton->sensitive();
        }
        if (skipping)
            endSkip();
        updateSkip();
    }
    if (flags & RSTAT_SIZE)
        objectSize->setLabel(megKB(r.objectSize).c_str());
    if (flags & RSTAT_RATES) {
        transferRate->setLabel(rate(r.bytes, r.networkMicros).c_str());
        aggregateRate->setLabel(rate(r.bytes, r.elapsedMicros).c_str());
    }
    if (flags & RSTAT_BYTES)
        transferBytes->setLabel(megKB(r.bytes).c_str());
    if (flags & RSTAT_PERCENT_ZERO)
        scale->setPosition(0);
    if (flags & RSTAT_PERCENT)
        scale->setPosition(r.percent);
    if (flags & RSTAT_STATUS) {
        statusMessage->setLabel(r.statusText);
        waitStatus = strcmp(r.statusText, nlmessage(15181)) == 0;
        updateSkip();
    }
}
