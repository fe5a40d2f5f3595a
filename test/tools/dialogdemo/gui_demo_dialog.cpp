// gui_demo_dialog: one dialog shell holding every layout form and control of the framework, then a question box; for screenshots and real-input checks.
// Without arguments it shows the dialog, writes dialog.png, shows the question box, writes
// simple-question.png, answers the box itself and exits 0. With --input (only in builds with the
// test-only input channel) it waits for real input instead, which a driver gives through
// xdotool, and exits 0 once the question box is answered, 3 when nothing answered it within two
// minutes. "--shots DIR" writes the pictures into DIR. It prints one line per event a driver waits for:
// "where NAME X Y W H" (root rectangle of a named widget once mapped), "idle", "push",
// "radio N", "values INT ARROWED RADIO PASSWORD-LENGTH TEXT", "bubble shown X Y", "bubble
// pictured" (bubble.png written), "bubble hidden", "texts WINDOW MISSING-COUNT" and "answer N".
// With --input a second and a third question box follow the first. The password itself is never
// printed.
#include <Xm/Xm.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motsimple.h"
#include "common/ut/hvwipe.h"
#include "test/gui/channel.h"
#include "test/gui/doubles/doubles.h"
#include "test/gui/textscan.h"
#include "test/tools/dialogdemo/demodialog.h"

namespace {
MotifApplication *app = nullptr;
DemoDialog demo;
bool interactive = false;
MotifBubbleElement *bubbleReported = nullptr;
bool bubblePictured = false;
int questionsAsked = 0;
int okPressed = 0;
int exitStatus = 0;
std::string shotDir = HV_SCREENSHOT_DIR;

void say(const char *line) { hvChannelSay("%s", line); }

// The widget's rectangle in root coordinates, once it is on the screen.
void where(const char *name, Widget w) { hvChannelWhere(name, w); }

// The whole screen into DIR/NAME.png, through a temporary name and a rename.
bool screenshot(const char *name)
{
    app->ProcessAllEventsAndReturn();
    XSync(app->getDisplay(), False);
    mkdir(shotDir.c_str(), 0777);
    std::string path = shotDir + "/" + name + ".png";
    std::string tmp = path + "." + std::to_string(getpid()) + ".tmp";
    std::string cmd = "xwd -root -silent | convert xwd:- png:'" + tmp + "'";
    struct stat st;
    bool ok = std::system(cmd.c_str()) == 0 && stat(tmp.c_str(), &st) == 0 && st.st_size > 0 &&
              rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(tmp.c_str());
        std::fprintf(stderr, "gui_demo_dialog: could not write %s\n", path.c_str());
    }
    return ok;
}

void pushed(Widget, XtPointer, XtPointer) { say("push"); }

void radioChanged(Widget, XtPointer, XtPointer)
{
    char line[32];
    std::snprintf(line, sizeof line, "radio %d", demo.radio->getActiveButton());
    say(line);
}

void applied(Widget, XtPointer, XtPointer)
{
    char text[64];
    demo.textLine->getText(text, sizeof text);
    char pw[64];
    demo.password->getPassword(pw, sizeof pw);
    std::size_t pwLength = std::strlen(pw);
    hvWipe(pw, sizeof pw);
    char line[160];
    std::snprintf(line, sizeof line, "values %d %d %d %zu %s", demo.intField->getInt(), demo.arrowed->getInt(),
                  demo.radio->getActiveButton(), pwLength, text);
    say(line);
}

void ok(Widget, XtPointer, XtPointer) { okPressed = 1; }
void closed(Widget, XtPointer, XtPointer) { okPressed = 1; }

// Where the element's box is on the screen, when its window is viewable.
bool bubbleOnScreen(MotifBubbleElement *e, int *x, int *y)
{
    Widget popup = e ? e->getPopupShell() : nullptr;
    if (!popup || !XtWindow(popup) || !e->isShown())
        return false;
    XWindowAttributes a;
    Window child;
    if (!XGetWindowAttributes(app->getDisplay(), XtWindow(popup), &a) || a.map_state != IsViewable)
        return false;
    XTranslateCoordinates(app->getDisplay(), XtWindow(popup), app->getRootWindow(), 0, 0, x, y, &child);
    return true;
}

// The boxes' state as a driver sees it: shown once a box's window is viewable, with its root
// position. The first box of the icon-and-text button is also pictured in bubble.png.
void watchBubble(XtPointer, XtIntervalId *)
{
    int x = 0, y = 0;
    MotifBubbleElement *visible = nullptr;
    for (MotifBubbleElement *e : {demo.iconTextBubble, demo.okBubble, demo.pushBubble})
        if (!visible && bubbleOnScreen(e, &x, &y))
            visible = e;
    if (bubbleReported && visible != bubbleReported) {
        say("bubble hidden");
        bubbleReported = nullptr;
    }
    if (visible && !bubbleReported) {
        char line[64];
        std::snprintf(line, sizeof line, "bubble shown %d %d", x, y);
        say(line);
        bubbleReported = visible;
        if (visible == demo.iconTextBubble && !bubblePictured) {
            bubblePictured = true;
            if (!screenshot("bubble"))
                exitStatus = 1;
            say("bubble pictured");
        }
    }
    XtAppAddTimeOut(app->getAppContext(), 50, watchBubble, nullptr);
}

// Every text of a window the demo shows must have been found: each window's scan is reported
// as "texts NAME N", N the number of missing texts, which also go to standard error.
void scanTexts(const char *name, Widget root)
{
    std::vector<std::string> missing = hvGuiMissingTexts(root);
    for (const std::string &m : missing)
        std::fprintf(stderr, "gui_demo_dialog: missing text in %s: %s\n", name, m.c_str());
    char line[96];
    std::snprintf(line, sizeof line, "texts %s %zu", name, missing.size());
    say(line);
    if (!missing.empty() || !root)
        exitStatus = 1;
}

void giveUp(XtPointer, XtIntervalId *)
{
    std::fputs("gui_demo_dialog: no answer within two minutes\n", stderr);
    _exit(3);
}

// Runs from the question box's wait: reports its buttons, takes its picture and, without a
// driver, answers it.
void questionShown(XtPointer, XtIntervalId *)
{
    Widget b1 = XtNameToWidget(app->getTopLevel(), "*button1");
    Widget b2 = XtNameToWidget(app->getTopLevel(), "*button2");
    if (!b1 || !b2 || !XtIsRealized(b2) || !XtIsManaged(b2)) {
        XtAppAddTimeOut(app->getAppContext(), 50, questionShown, nullptr);
        return;
    }
    // Once its window is up, so that the picture shows it.
    XWindowAttributes a;
    if (!XGetWindowAttributes(app->getDisplay(), XtWindow(b2), &a) || a.map_state != IsViewable) {
        XtAppAddTimeOut(app->getAppContext(), 50, questionShown, nullptr);
        return;
    }
    where("button1", b1);
    where("button2", b2);
    Widget box = b2;
    while (box && !XtIsShell(box))
        box = XtParent(box);
    scanTexts("question", box);
    if (questionsAsked == 1 && !screenshot("simple-question"))
        exitStatus = 1;
    if (!interactive)
        XtCallCallbacks(b1, XmNactivateCallback, nullptr);
}

// Waits until the named widgets are on the screen, then tells where they are.
void announce()
{
    Widget form = demo.dialog->getWidget();
    for (int i = 0; i < 400; i++) {
        app->ProcessAllEventsAndReturn();
        XWindowAttributes a;
        if (XtWindow(form) && XGetWindowAttributes(app->getDisplay(), XtWindow(form), &a) && a.map_state == IsViewable)
            break;
        usleep(25 * 1000);
    }
    app->ProcessAllEventsAndReturn();
    XSync(app->getDisplay(), False);
    where("textline", demo.textLine->getWidget());
    where("intfield", demo.intField->getWidget());
    where("arrowup", demo.arrowed->getUpArrow()->getWidget());
    where("password", demo.password->getWidget());
    where("push", demo.pushButton->getWidget());
    where("icontext", demo.iconText->getWidget());
    for (int i = 0; i < demo.radio->getButtonCount(); i++) {
        char name[16];
        std::snprintf(name, sizeof name, "radio%d", i + 1);
        where(name, demo.radio->getButton(i)->getWidget());
    }
    MotifDialogBoxActionArea *area = demo.dialog->getActionArea();
    where("ok", area->getButton(0)->getWidget());
    where("apply", area->getButton(1)->getWidget());
    where("close", area->getButton(2)->getWidget());
    scanTexts("demodialog", demo.dialog->getShellWidget());
    say("idle");
}
}  // namespace

int main(int argc, char **argv)
{
    app = new MotifApplication(&argc, argv, "gui_demo_dialog");
    for (int i = 1; i < argc; i++) {
#ifdef HV_GUI_TEST_INPUT
        if (std::strcmp(argv[i], "--input") == 0)
            interactive = true;
#endif
        if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc)
            shotDir = argv[++i];
    }
    if (!hvGuiOpenCatalogue())
        std::fputs("gui_demo_dialog: no message catalogue; texts show as placeholders\n", stderr);
    MotifMessageSetFunction(dUnxTextGetCB, app);
    XtAppAddTimeOut(app->getAppContext(), 120000, giveUp, nullptr);

    DemoDialogCallbacks callbacks;
    callbacks.pushed = pushed;
    callbacks.radioChanged = radioChanged;
    callbacks.ok = ok;
    callbacks.applied = applied;
    callbacks.closed = closed;
    demoDialogBuild(app, callbacks, &demo);
    demo.dialog->manageAt(40, 40, 0, 0);
    announce();
    XtAppAddTimeOut(app->getAppContext(), 50, watchBubble, nullptr);
    if (!screenshot("dialog"))
        exitStatus = 1;
    if (interactive)
        app->ProcessEventAndWaitFor(&okPressed);
    demo.dialog->unmanage();

    // Message texts share one buffer: each is copied before the next is looked up.
    std::string title = MotifMessage(15322), yes = MotifMessage(15643), no = MotifMessage(15644);
    // A driver answers a first box with a click, a second one with Return and a third with Escape.
    int answer = 0;
    for (int asked = 0; asked < (interactive ? 3 : 1); asked++) {
        questionsAsked++;
        XtAppAddTimeOut(app->getAppContext(), 50, questionShown, nullptr);
        answer = MotifDoSimpleDialog(app, "question", MOTIF_DIALOG_QUESTION, title.c_str(),
                                     "Show the question box again next time?", yes.c_str(), no.c_str(), nullptr);
        char line[32];
        std::snprintf(line, sizeof line, "answer %d", answer);
        say(line);
        if (answer <= 0)
            break;
    }

    delete demo.dialog;
    hvGuiCloseCatalogue();
    delete app;
    return answer > 0 ? exitStatus : 1;
}
