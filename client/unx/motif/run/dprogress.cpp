// What every progress window does besides its fields: Stop and Skip and their states, the pacing of drawing and events during a run, the lights.
#include "client/unx/motif/run/dprogress.h"
#include <Xm/Xm.h>
#include <cstring>
#include <string>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motdraw.h"
#include "client/unx/motif/framework/motutil.h"

namespace {
enum { LIGHT_IDLE = 0, LIGHT_RECEIVE = 1, LIGHT_SEND = 2 };
enum { STOPPING_LABEL = 15023, OK_LABEL = 15021, SKIPPING_LABEL = 15025 };
// The controller's answer that starts a skip.
const int SKIP_CONFIRMED = 159;

unsigned long updateCount = 0, repaintCount = 0;
// 25 redraws a second keep the figures moving without a display round trip per object.
int drawIntervalMs = 40;

void spin(hvBool_t on)
{
    if (DCursor *c = guiCursor())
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

DProgressWindow::DProgressWindow(MotifComponent *parent, MotifApplication *application, const DProgressKind &k,
                                 const DProgressLayout &layout)
    : DBaseWindow(parent, application, k.helpName), kind(k), operation(k.operations.back().operation)
{
    setApplicationModal();
    DUnxHelp::InstallHelpCallback(getWidget());
    setTitel(k.operations.back().title);
    build(layout);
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
        showFields(flags);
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

void DProgressWindow::setState(DActivStatusVariables s)
{
    stopRequested = s.stopRequested;
    complete = s.complete;
    skipping = s.skipPending;
    if (complete && stopButton) {
        // A pending stop keeps the button as the stop left it: OK only once the run is complete.
        stopButton->setText(stopRequested ? STOPPING_LABEL : OK_LABEL);
        dSetSensitive(stopButton, !stopRequested);
        if (!stopRequested)
            escapeCloses();
    }
    if (complete && skipButton) {
        skipButton->setText(kind.skipLabel);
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
        escapeCloses();
    }
    if (skipButton) {
        skipButton->setText(kind.skipLabel);
        skipButton->insensitive();
    }
    if (bar) {
        showShare(100);
        draw(true);
    }
}

// Only the finished window's OK closes it; while the run goes on Escape does not stop it.
void DProgressWindow::escapeCloses()
{
    if (MotifDialogBoxActionArea *area = getActionArea())
        area->setCancelButton(stopButton);
}

void DProgressWindow::endSkip()
{
    if (!skipping)
        return;
    skipping = 0;
    spin(0);
    if (stopButton && !stopRequested) {
        stopButton->setText(kind.stopLabel);
        stopButton->sensitive();
    }
    if (skipButton)
        skipButton->setText(kind.skipLabel);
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
