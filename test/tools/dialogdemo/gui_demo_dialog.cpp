// gui_demo_dialog: one dialog shell holding every layout form and control of the framework, then a question box; for screenshots and real-input checks.
// Without arguments it shows the dialog, writes dialog.png, shows the question box, writes
// simple-question.png, answers the box itself and exits 0. With --input (only in builds with the
// test-only input channel) it waits for real input instead, which a driver gives through
// xdotool, and exits 0 once the question box is answered, 3 when nothing answered it within two
// minutes. "--shots DIR" writes the pictures into DIR. It prints one line per event a driver waits for:
// "where NAME X Y W H" (root rectangle of a named widget once mapped), "idle", "push",
// "radio N", "values INT ARROWED RADIO PASSWORD-LENGTH TEXT", "bubble shown X Y",
// "bubble hidden" and "answer N". The password itself is never printed.
#include <Xm/Xm.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "client/comgui/dunxtext.h"
#include "client/unx/motif/motaction.h"
#include "client/unx/motif/motbform.h"
#include "client/unx/motif/motbubble.h"
#include "client/unx/motif/motbutton.h"
#include "client/unx/motif/motdlg.h"
#include "client/unx/motif/motint.h"
#include "client/unx/motif/motlabel.h"
#include "client/unx/motif/motmsg.h"
#include "client/unx/motif/motradio.h"
#include "client/unx/motif/motsimple.h"
#include "client/unx/motif/mottext.h"
#include "common/ut/hvwipe.h"
#include "test/gui/doubles/doubles.h"

namespace {
MotifApplication *app = nullptr;
MotifDialogShell *dialog = nullptr;
MotifIntField *intField = nullptr;
MotifArrowedInt *arrowed = nullptr;
MotifTextPassword *password = nullptr;
MotifTextLine *textLine = nullptr;
MotifRadioBox *radio = nullptr;
MotifPushButton *pushButton = nullptr;
MotifBubbleElement *bubble = nullptr;
bool interactive = false;
bool bubbleReported = false;
int okPressed = 0;
int exitStatus = 0;
std::string shotDir = HV_SCREENSHOT_DIR;

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The widget's rectangle in root coordinates, as the test utilities report it.
void where(const char *name, Widget w)
{
    if (!w)
        return;
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    XtTranslateCoords(w, 0, 0, &x, &y);
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    std::printf("where %s %d %d %d %d\n", name, int(x), int(y), int(width), int(height));
    std::fflush(stdout);
}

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
    std::snprintf(line, sizeof line, "radio %d", radio->getActiveButton());
    say(line);
}

void applied(Widget, XtPointer, XtPointer)
{
    char text[64];
    textLine->getText(text, sizeof text);
    char pw[64];
    password->getPassword(pw, sizeof pw);
    std::size_t pwLength = std::strlen(pw);
    hvWipe(pw, sizeof pw);
    char line[160];
    std::snprintf(line, sizeof line, "values %d %d %d %zu %s", intField->getInt(), arrowed->getInt(),
                  radio->getActiveButton(), pwLength, text);
    say(line);
}

void ok(Widget, XtPointer, XtPointer) { okPressed = 1; }
void closed(Widget, XtPointer, XtPointer) { okPressed = 1; }

// The box's state as a driver sees it: shown once its window is viewable, with its root position.
void watchBubble(XtPointer, XtIntervalId *)
{
    Widget popup = bubble ? bubble->getPopupShell() : nullptr;
    bool viewable = false;
    int x = 0, y = 0;
    if (popup && XtWindow(popup) && bubble->isShown()) {
        XWindowAttributes a;
        Window child;
        if (XGetWindowAttributes(app->getDisplay(), XtWindow(popup), &a) && a.map_state == IsViewable) {
            viewable = true;
            XTranslateCoordinates(app->getDisplay(), XtWindow(popup), app->getRootWindow(), 0, 0, &x, &y, &child);
        }
    }
    if (viewable && !bubbleReported) {
        char line[64];
        std::snprintf(line, sizeof line, "bubble shown %d %d", x, y);
        say(line);
        bubbleReported = true;
    } else if (!viewable && bubbleReported) {
        say("bubble hidden");
        bubbleReported = false;
    }
    XtAppAddTimeOut(app->getAppContext(), 50, watchBubble, nullptr);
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
    if (!screenshot("simple-question"))
        exitStatus = 1;
    if (!interactive)
        XtCallCallbacks(b1, XmNactivateCallback, nullptr);
}

MotifLabel *label(MotifLineForm *form, const char *name, const char *text, char alignment)
{
    MotifLabel *l = new MotifLabel(form, name, text, alignment);
    *form += l;
    return l;
}

void build()
{
    dialog = new MotifDialogShell(app, "demodialog", app, 'C');
    dialog->setTitel(15322);
    MotifLineForm *control = dialog->getForm();

    MotifLineForm *inner = nullptr;
    MotifBorderLineForm *frame = new 
        MotifBorderLineForm(control, "frame", 'C', "Rows and columns", inner);
    *control += frame;

    MotifLineForm *aligned = nullptr;
    frame->addRowForm(aligned, "aligned");
    label(aligned, "left", "Left", 'L');
    label(aligned, "centre", "Centre", 'C');
    label(aligned, "right", "Right", 'R');
    aligned->Arrange(-1);

    MotifLineForm *labels = nullptr;
    frame->addRowForm(labels, "labels");
    MotifLabelForm *labelForm = new 
        MotifLabelForm(labels, "labelform", "A framed label", 'L');
    *labels += labelForm;
    labels->addCharSpace(2);
    MotifIcon *info = new MotifIcon(labels, "info", "info32", app);
    *labels += info;
    labels->addCharSpace(2);
    MotifMultiLineLabel *multi = new 
        MotifMultiLineLabel(labels, "multiline",
                            "A longer text is broken into lines at white space once a line holds a fifth of the "
                            "screen's width in average characters.\nA newline always starts a new line.",
                            app, 20);
    *labels += multi;
    labels->Arrange(-2);

    frame->addSeparator('S');

    MotifLineForm *buttons = nullptr;
    frame->addRowForm(buttons, "buttons");
    pushButton = new MotifPushButton(buttons, "push", "Push", pushed, nullptr);
    *buttons += pushButton;
    buttons->addSpace(8);
    *buttons += new 
        MotifToggleButton(buttons, "toggle", "Toggle", 1, nullptr, nullptr, 'L');
    buttons->addSpace(8);
    *buttons += new MotifArrowButton(buttons, "arrow", 'L', nullptr, nullptr);
    buttons->addSpace(8);
    *buttons += new 
        MotifIconButton(buttons, "iconbutton", "bkup", "bkupp", "bkupx", app, nullptr, nullptr);
    buttons->addSpace(8);
    *buttons += new 
        MotifIconTextButton(buttons, "icontext", "backup", "Back up", app, nullptr, nullptr);
    buttons->addSpace(8);
    MotifIconTextButton *faded = new 
        MotifIconTextButton(buttons, "icontextoff", "restore", "Restore", app, nullptr, nullptr);
    *buttons += faded;
    faded->insensitive();
    buttons->Arrange(-2);

    MotifLineForm *fields = nullptr;
    frame->addRowForm(fields, "fields");
    label(fields, "textlabel", "Text", 'L');
    textLine = new MotifTextLine(fields, "textline", nullptr, nullptr);
    *fields += textLine;
    fields->addCharSpace(1);
    label(fields, "intlabel", "1 to 10", 'L');
    intField = new MotifIntField(fields, "intfield", 4, 5, nullptr, nullptr);
    intField->setMinimum(1);
    intField->setMaximum(10);
    intField->setRangeCheck(1);
    *fields += intField;
    fields->addCharSpace(1);
    arrowed = new MotifArrowedInt(fields, "arrowed", 4, 5, nullptr, nullptr);
    *fields += arrowed;
    fields->addCharSpace(1);
    label(fields, "pwlabel", "Password", 'L');
    password = new MotifTextPassword(fields, "password", 20, nullptr, nullptr);
    password->setText("abc");
    *fields += password;
    fields->Arrange(-2);

    MotifText *log = new MotifText(inner, "log", 0);
    *inner += log;
    for (int i = 1; i <= 30; i++) {
        char line[64];
        std::snprintf(line, sizeof line, "Appended line %d\n", i);
        log->appendText(line, 0);
    }
    log->scrollToLine(1);
    if (log->getTextWidget())
        XtVaSetValues(log->getTextWidget(), XmNrows, 5, nullptr);

    radio = new MotifRadioBox(inner, "radio", radioChanged, nullptr, 'R');
    radio->addRadioButton("radio1", "First");
    radio->addRadioButton("radio2", "Second");
    radio->addRadioButton("radio3", "Third");
    radio->setActiveButton(0);
    *inner += radio;
    frame->Arrange(log);
    control->Arrange(0);

    MotifDialogBoxActionArea *area = dialog->getActionArea();
    area->AddButton("ok", 15601, ok, nullptr, 0);
    area->AddButton("apply", 15402, applied, nullptr, 0);
    area->AddButton("close", 15602, closed, nullptr, 1);
    area->setDefaultButton(0);
    area->Arrange();
    bubble = dialog->addToBubble(pushButton, "Press to say push");
}

// Waits until the named widgets are on the screen, then tells where they are.
void announce()
{
    Widget form = dialog->getWidget();
    for (int i = 0; i < 400; i++) {
        app->ProcessAllEventsAndReturn();
        XWindowAttributes a;
        if (XtWindow(form) && XGetWindowAttributes(app->getDisplay(), XtWindow(form), &a) && a.map_state == IsViewable)
            break;
        usleep(25 * 1000);
    }
    app->ProcessAllEventsAndReturn();
    XSync(app->getDisplay(), False);
    where("textline", textLine->getWidget());
    where("intfield", intField->getWidget());
    where("arrowup", arrowed->getUpArrow()->getWidget());
    where("password", password->getWidget());
    where("push", pushButton->getWidget());
    for (int i = 0; i < radio->getButtonCount(); i++) {
        char name[16];
        std::snprintf(name, sizeof name, "radio%d", i + 1);
        where(name, radio->getButton(i)->getWidget());
    }
    MotifDialogBoxActionArea *area = dialog->getActionArea();
    where("ok", area->getButton(0)->getWidget());
    where("apply", area->getButton(1)->getWidget());
    where("close", area->getButton(2)->getWidget());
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

    build();
    dialog->manageAt(40, 40, 0, 0);
    announce();
    XtAppAddTimeOut(app->getAppContext(), 50, watchBubble, nullptr);
    if (!screenshot("dialog"))
        exitStatus = 1;
    if (interactive)
        app->ProcessEventAndWaitFor(&okPressed);
    dialog->unmanage();

    XtAppAddTimeOut(app->getAppContext(), 50, questionShown, nullptr);
    // Message texts share one buffer: each is copied before the next is looked up.
    std::string title = MotifMessage(15322), yes = MotifMessage(15643), no = MotifMessage(15644);
    int answer = MotifDoSimpleDialog(app, "question", MOTIF_DIALOG_QUESTION, title.c_str(),
                                     "Show the question box again next time?", yes.c_str(), no.c_str(), nullptr);
    char line[32];
    std::snprintf(line, sizeof line, "answer %d", answer);
    say(line);

    delete dialog;
    hvGuiCloseCatalogue();
    delete app;
    return answer > 0 ? exitStatus : 1;
}
