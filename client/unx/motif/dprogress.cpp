// The part every progress window shares: Stop and Skip and their states, the pacing of drawing and events during a run, the lights, the layout and text helpers.
#include "client/unx/motif/dprogress.h"
#include <Xm/Xm.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "client/comgui/dcgactivity.h"
#include "client/comgui/dcgappst.h"
#include "client/comgui/dcursor.h"
#include "client/comgui/dunxtext.h"
#include "client/unx/motif/dguiutil.h"
#include "client/unx/motif/dlayout.h"
#include "client/unx/motif/dunxhelp.h"
#include "client/unx/motif/motapp.h"
#include "client/unx/motif/motbutton.h"
#include "client/unx/motif/motdraw.h"
#include "client/unx/motif/motfixed.h"
#include "client/unx/motif/motlabel.h"
#include "client/unx/motif/motscroll.h"
#include "client/unx/motif/motutil.h"
#include "common/ut/dates.h"
#include "common/ut/numfmt.h"
#include "common/ut/strutils.h"

namespace {
// The longest path line shown.
const unsigned short PATH_WIDTH = 80;
const char *const LIGHTS[] = {"lightneu", "lightrcv", "lightsnd"};
enum { LIGHT_IDLE = 0, LIGHT_RECEIVE = 1, LIGHT_SEND = 2 };
enum { STOPPING_LABEL = 15023, OK_LABEL = 15021, SKIPPING_LABEL = 15025 };
// The controller's answer that starts a skip.
const int SKIP_CONFIRMED = 159;

unsigned long updateCount = 0, repaintCount = 0;
// 25 redraws a second keep the figures moving without a display round trip per object.
int drawIntervalMs = 40;

void spin(hvBool_t on)
{
    if (DCursor *c = soupCursor())
        c->ciSpinCursor(on);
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
        // The queue's length alone: no lock and no read, as this runs at every update.
        for (int i = 0; display && i < 1000 && XQLength(display) > 0; i++) {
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

DProgressWindow::DProgressWindow(MotifComponent *parent, MotifApplication *application, const char *helpName,
                                 const DProgressTexts &t)
    : DBaseWindow(parent, application, helpName), texts(t), stopRequested(0), complete(0), skipping(0),
      stopButton(nullptr), skipButton(nullptr), viewFailed(nullptr), lights(nullptr), undrawnFlags(0),
      lightState(LIGHT_IDLE), litSinceDraw(LIGHT_IDLE), ended(false), drawnOnce(false), lastDraw()
{
    setApplicationModal();
    DUnxHelp::InstallHelpCallback(getWidget());
}

void DProgressWindow::ciCounters(unsigned long *updates, unsigned long *repaints)
{
    if (updates)
        *updates = updateCount;
    if (repaints)
        *repaints = repaintCount;
}

void DProgressWindow::ciSetDrawInterval(int milliseconds) { drawIntervalMs = milliseconds < 0 ? 0 : milliseconds; }

void DProgressWindow::paced(unsigned int flags, bool atOnce)
{
    updateCount++;
    undrawnFlags |= flags;
    timeValue now;
    GetTod(&now);
    if (atOnce || !drawnOnce || drawIntervalMs == 0 || SubTod(&now, &lastDraw) >= drawIntervalMs * 1000.0)
        draw(false);
    // A window replaced meanwhile is deleted only after the update has returned (its
    // replacement carries the stop).
    if (MotifApplication *app = getApplication())
        processPending(app, now);
}

void DProgressWindow::draw(bool wait)
{
    bool shown = false;
    if (undrawnFlags) {
        unsigned int flags = undrawnFlags;
        undrawnFlags = 0;
        showKept(flags);
        repaintCount++;
        shown = true;
    }
    // A verb is sent and answered between two draws: the lamp shows what the session did since
    // the last draw, else its state now, so that traffic is seen at all.
    int light = litSinceDraw != LIGHT_IDLE ? litSinceDraw : lightState;
    litSinceDraw = LIGHT_IDLE;
    if (lights && lights->getState() != light) {
        lights->setState(light);
        shown = true;
    }
    // During the run the display draws while the engine goes on; before a prompt, on Stop and at
    // completion the window is drawn before anything else happens.
    if (getWidget()) {
        if (wait)
            XmUpdateDisplay(getWidget());
        else if (shown)
            MotUtilUpdateDisplayNoWait(getWidget());
    }
    GetTod(&lastDraw);
    drawnOnce = true;
}

void DProgressWindow::showSession(uint32_t state)
{
    lightState = state == 1 ? LIGHT_SEND : state == 2 ? LIGHT_RECEIVE : LIGHT_IDLE;
    if (lightState != LIGHT_IDLE)
        litSinceDraw = lightState;
}

void DProgressWindow::showShare(MotifScale *bar, MotifLabel *figure, int percent)
{
    // A record drawn after the end (a redisplay) does not take the bar back.
    if (ended)
        percent = 100;
    if (bar)
        bar->setPosition(percent < 0 ? 0 : percent);
    if (!figure)
        return;
    if (percent < 0) {
        figure->setLabel(" ");
        return;
    }
    char t[16];
    snprintf(t, sizeof t, "%d %%", percent > 100 ? 100 : percent);
    figure->setLabel(t);
}

void DProgressWindow::setState(DActivStatusVariables s)
{
    stopRequested = s.stopRequested;
    complete = s.complete;
    skipping = s.skipPending;
    if (complete && stopButton) {
        // A pending stop keeps the button as the stop left it: OK only once the run is complete.
        stopButton->setText(stopRequested ? STOPPING_LABEL : OK_LABEL);
        dSetSensitive(stopButton, !stopRequested);
    }
    if (complete && skipButton) {
        skipButton->setText(texts.skipLabel);
        skipButton->insensitive();
    }
    if (skipping && !complete) {
        if (stopButton)
            stopButton->insensitive();
        if (skipButton) {
            skipButton->setText(SKIPPING_LABEL);
            skipButton->insensitive();
        }
        spin(1);
    }
}

void DProgressWindow::finish()
{
    // What updates left undrawn is drawn first, so that it cannot undo the final state; the
    // session is over, its lamps go out.
    lightState = LIGHT_IDLE;
    litSinceDraw = LIGHT_IDLE;
    draw(true);
    ended = true;
    spin(0);
    // The engine is done: nothing is pending any more, the next press closes.
    stopRequested = 0;
    skipping = 0;
    complete = 1;
    if (stopButton) {
        stopButton->setText(OK_LABEL);
        stopButton->sensitive();
    }
    if (skipButton) {
        skipButton->setText(texts.skipLabel);
        skipButton->insensitive();
    }
}

void DProgressWindow::endSkip()
{
    if (!skipping)
        return;
    skipping = 0;
    spin(0);
    if (stopButton && !stopRequested) {
        stopButton->setText(texts.stopLabel);
        stopButton->sensitive();
    }
    if (skipButton)
        skipButton->setText(texts.skipLabel);
    updateSkip();
}

void DProgressWindow::updateSkip() {}

void DProgressWindow::HandleSkipButton()
{
    draw(true);
    std::string name = shownFile;
    if (!controller || controller->cgListenToInforms(ACTIVITY_SKIP, name.data()) != SKIP_CONFIRMED)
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

void DProgressWindow::HandleStopButton()
{
    if (complete && !stopRequested) {
        inform(ACTIVITY_CLOSE);
        return;
    }
    if (stopRequested)
        return;
    draw(true);
    stopRequested = 1;
    complete = 1;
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

void DProgressWindow::inform(unsigned short code, void *data)
{
    if (controller)
        controller->cgListenToInforms(code, data);
}

MotifLineForm *DProgressWindow::addColumns(MotifLineForm *form, const char *name, MotifLineForm *&captions,
                                           MotifLineForm *&values)
{
    MotifLineForm *row = dAddRow(form, name);
    row->addSpace(8);
    row->addColumnForm(captions, "captions");
    row->addCharSpace(1);
    row->addColumnForm(values, "values");
    row->addSpace(8);
    return row;
}

MotifLabel *DProgressWindow::valueRow(MotifLineForm *captions, MotifLineForm *values, int caption, const char *name,
                                      const char *initial)
{
    dAddLabel(captions, "", caption, 'L');
    return dAddText(values, name, initial, 'L');
}

MotifLabel *DProgressWindow::failedRow(MotifLineForm *captions, MotifLineForm *values, int caption, int viewText)
{
    dAddLabel(captions, "failedText", caption, 'L');
    MotifLineForm *row = dAddRow(values, "failedRow");
    MotifLabel *failed = dAddText(row, "failed", "0", 'L');
    row->addCharSpace(2);
    viewFailed = new MotifPushButton(row->getWidget(), "res20211", dUnxTextGet(viewText), InformCb, this);
    *row += viewFailed;
    viewFailed->insensitive();
    row->Arrange(-2);
    return failed;
}

void DProgressWindow::addStopButton(const char *name)
{
    stopButton = getActionArea()->AddButton(name, dUnxTextGet(texts.stopLabel), StopCb, this, 0);
}

void DProgressWindow::addLights(MotifLineForm *values)
{
    lights = new MotifMultiIcon(values, "modemlightsdrawingarea", LIGHTS, 3, getApplication());
    *values += lights;
}

std::string DProgressWindow::count(uint32_t value)
{
    char t[NUM_TEXT_SIZE];
    const char *s = numFormatUint32ToString(value, t, sizeof t, 0);
    while (s && *s == ' ')
        s++;
    return s ? s : "";
}

std::string DProgressWindow::megKB(uint64_t value)
{
    char t[NUM_TEXT_SIZE];
    const char *s = numFormatUint64ToMegKB(uint32_t(value >> 32), uint32_t(value), t, sizeof t, 8);
    return s ? s : "";
}

std::string DProgressWindow::rate(uint64_t bytes, double micros)
{
    char t[NUM_TEXT_SIZE];
    numCalcXferRate(uint32_t(bytes >> 32), uint32_t(bytes), micros, t, sizeof t);
    const char *s = t;
    while (*s == ' ')
        s++;
    return std::string(s) + " Kb/sec";
}

std::string DProgressWindow::pathLine(const char *dir, const char *path)
{
    std::string line = std::string(dir) + path;
    if (line.empty())
        return "/";
    // Shortened in place: the text never grows.
    strCompressPathName(line.data(), PATH_WIDTH);
    return line.c_str();
}


void dKeepText(char *to, const char *from, size_t size)
{
    size_t n = strnlen(from, size - 1);
    memcpy(to, from, n);
    to[n] = '\0';
}

void DProgressWindow::showFailed(MotifLabel *countLabel, uint32_t failed)
{
    dSetSensitive(viewFailed, failed != 0);
    if (countLabel)
        countLabel->setLabel(count(failed).c_str());
}

void DProgressWindow::showFile(MotifLabel *label, const char *fileText)
{
    const char *name = fileText;
    while (*name == '/')
        name++;
    label->setLabel(name[0] ? name : texts.blank);
    shownFile = name;
}

void DProgressWindow::showElapsed(MotifTimeDisplay *display, const nfDate &elapsed)
{
    display->setTime(elapsed.hour, elapsed.min, elapsed.sec);
}

void DProgressWindow::StopCb(Widget, XtPointer data, XtPointer) { static_cast<DProgressWindow *>(data)->HandleStopButton(); }

void DProgressWindow::SkipCb(Widget, XtPointer data, XtPointer) { static_cast<DProgressWindow *>(data)->HandleSkipButton(); }

void DProgressWindow::InformCb(Widget w, XtPointer data, XtPointer)
{
    auto *self = static_cast<DProgressWindow *>(data);
    const char *name = XtName(w);
    if (strcmp(name, "res20224") == 0)
        self->inform(ACTIVITY_MORE);
    else if (strcmp(name, "res20225") == 0)
        self->inform(ACTIVITY_LESS);
    else if (strcmp(name, "res20211") == 0)
        self->inform(ACTIVITY_VIEW_FAILED);
}
