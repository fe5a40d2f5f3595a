// gui_demo_hub: a hub-like window of the framework's menus, large buttons, displays, notebook, paned form and file button.
// On its own it writes hub.png, hub-menu.png (File pulldown open), notebook-p3.png (page 3 shown) and filesel.png
// (the selection box open on the file button's directory) into the screenshot directory and exits 0 (4 when a
// label showed a missing text, 1 when a picture could not be written). In builds with the test-only input
// channel, --input leaves it to a driver (test/gui/input_hub.py): it prints "where NAME X Y W H" (root
// coordinates) for its named widgets that are shown, then "idle", once mapped and again for each "where" line
// read from standard input; "pulldown NAME", "entry N", "menu id N", "page N", "split N", "file PATH" and
// "pathlabel TEXT" as things happen, and "missing TEXT" for a label showing a missing-text form. Exit from the
// File menu ends it with 0 (4 when a text was missing). Nobody ending it within three minutes gives 3.
// --path PATH gives the file button its first path (the box opens on its directory).
#include "test/gui/guitest.h"
#include <Xm/FileSB.h>
#include <Xm/PushB.h>
#include <Xm/Xm.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sys/stat.h>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/framework/mot3line.h"
#include "client/unx/motif/framework/motdlg.h"
#include "client/unx/motif/framework/motfixed.h"
#include "client/unx/motif/framework/motfsel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motnote.h"
#include "client/unx/motif/framework/motpaned.h"
#include "test/gui/channel.h"
#include "test/gui/doubles/doubles.h"

namespace {
// The menu hands these to its callbacks as call data, a pointer to int. Only ID_EXIT has an
// effect; the others are just reported.
enum { ID_OPEN = 1, ID_SAVE = 2, ID_EXIT = 3, ID_TOOLBAR = 11, ID_STATUS = 12, ID_CONTENTS = 21, ID_ABOUT = 22 };

MotifApplication *app = nullptr;
MotifDialogShell *hub = nullptr;
MotifMenu *menu = nullptr;
MotifNoteBook *book = nullptr;
MotifPanedForm *paned = nullptr;
MotifFileWithSelectionButton *fileButton = nullptr;
MotifTimeDisplay *elapsed = nullptr;
MotifFixedLabel *ratio = nullptr;
// Filled by build and walked by report, so the "where" lines come out in the order of the
// push_back calls.
std::vector<std::pair<std::string, Widget>> named;
// Texts already reported. It keeps repeated scans from printing the same text twice, and being
// non-empty at the end turns the exit status into 4.
std::set<std::string> missingSeen;
// 3 means that nothing has decided the result yet. finish replaces only this value, so a 1 set by
// a failed picture survives.
int exitStatus = 3;
int seconds = 7;
int ratioValue = 0;
// Set at the first MapNotify, so that the report and the self-run are started once.
bool mapped = false;
bool interactive = false;
// Kept apart from named because the self-run needs both: it opens the menu through fileCascade and
// finds the pulldown's shell through openWidget.
Widget fileCascade = nullptr;
Widget openWidget = nullptr;

void where(const std::string &name, Widget w) { hvChannelWhere(name.c_str(), w); }

void scan(Widget root)
{
    // insert().second is true only for a text not seen before, so a text missing in both the hub
    // and the selection box gives one line.
    for (const std::string &text : hvGuiMissingTexts(root))
        if (missingSeen.insert(text).second)
            hvChannelSay("missing %s", text.c_str());
}

// "idle" has to stay the last line: a driver reads up to it and then knows that the positions and
// missing texts before it are complete.
void report()
{
    for (auto &[name, w] : named)
        where(name, w);
    if (MotifFileSelectionDialog *box = MotifFileSelectionDialog::getOpenDialog()) {
        Widget text = XmFileSelectionBoxGetChild(box->getWidget(), XmDIALOG_TEXT);
        // The box can exist before its window is on the screen, so its text field is reported and
        // its texts scanned only once the field is viewable.
        if (hvChannelViewable(text)) {
            where("fsbtext", text);
            scan(box->getShellWidget());
        }
    }
    scan(hub->getShellWidget());
    hvChannelSay("idle");
}

void command(const char *line, void *)
{
    // Lines other than "where" are ignored without an answer.
    if (std::strcmp(line, "where") == 0)
        report();
}

bool screenshot(const char *name)
{
    // The sync brings in the events the server still owes, and handling them draws pending
    // exposures, so the picture does not show half-drawn windows.
    XSync(app->getDisplay(), False);
    app->ProcessAllEventsAndReturn();
    std::string dir = HV_SCREENSHOT_DIR;
    mkdir(dir.c_str(), 0777);
    std::string path = dir + "/" + name + ".png";
    std::string cmd = "xwd -root -silent | convert xwd:- 'png:" + path + "'";
    struct stat st;
    // The shell returns the status of the last command in the pipe, so the file itself is also
    // checked for being there and not empty. The mkdir result needs no look, since the directory
    // usually exists already.
    if (std::system(cmd.c_str()) != 0 || stat(path.c_str(), &st) != 0 || st.st_size == 0) {
        hvChannelSay("screenshot %s failed", name);
        exitStatus = 1;
        return false;
    }
    hvChannelSay("screenshot %s", name);
    return true;
}

// A pointer press as the toolkit's menu actions expect it.
XEvent pressOn(Widget w)
{
    // Fields not set below stay zero. The action procedures called with this event read it as a
    // real button press, so it needs a window, a time and a button; the position 3,3 lies just
    // inside the widget's corner.
    XEvent e{};
    e.xbutton.type = ButtonPress;
    e.xbutton.display = XtDisplay(w);
    e.xbutton.window = XtWindow(w);
    e.xbutton.root = app->getRootWindow();
    e.xbutton.time = CurrentTime;
    e.xbutton.x = e.xbutton.y = 3;
    e.xbutton.button = 1;
    e.xbutton.same_screen = True;
    return e;
}

void finish(XtPointer, XtIntervalId *)
{
    // A 1 from a failed picture is kept; only the undecided 3 becomes 0, or 4 when a text was
    // missing.
    if (exitStatus == 3)
        exitStatus = missingSeen.empty() ? 0 : 4;
    app->Terminate();
}

// Runs from the event loop inside the modal call in openBox. It tries again every 200 ms until the
// box exists, then takes the picture and cancels.
void shootBox(XtPointer, XtIntervalId *)
{
    MotifFileSelectionDialog *box = MotifFileSelectionDialog::getOpenDialog();
    if (!box) {
        XtAppAddTimeOut(app->getAppContext(), 200, shootBox, nullptr);
        return;
    }
    scan(box->getShellWidget());
    screenshot("filesel");
    XmPushButtonCallbackStruct cbs{};
    cbs.reason = XmCR_ACTIVATE;
    // Calling the Cancel button's own callbacks closes the box as a click would, which lets the
    // waiting call in openBox return.
    XtCallCallbacks(XmFileSelectionBoxGetChild(box->getWidget(), XmDIALOG_CANCEL_BUTTON), XmNactivateCallback, &cbs);
}

void openBox(XtPointer, XtIntervalId *)
{
    screenshot("notebook-p3");
    // Set before the box opens, because the call below does not return while the box is up; set
    // after it, the timer would never get to cancel the box.
    XtAppAddTimeOut(app->getAppContext(), 800, shootBox, nullptr);
    // Modal until the box is cancelled.
    fileButton->PushButtonCB(fileButton->getButton()->getWidget(), nullptr);
    // Reached only after the box has gone.
    XtAppAddTimeOut(app->getAppContext(), 100, finish, nullptr);
}

void showPage(XtPointer, XtIntervalId *)
{
    // The entry's parent is the pulldown's row column, and that one's parent is the menu shell,
    // which is what has to be popped down. Left open, the menu would cover part of the later
    // pictures and hold the pointer grab.
    Widget shell = openWidget ? XtParent(XtParent(openWidget)) : nullptr;
    if (shell && hvChannelViewable(shell)) {
        XEvent e = pressOn(shell);
        XtCallActionProc(shell, (char *)"MenuShellPopdownDone", &e, nullptr, 0);
    }
    // Pages count from 0, so 3 is the fourth page, the one with message 16031.
    book->setActivePage(3);
    hvChannelSay("page %d", book->getActivePage());
    XtAppAddTimeOut(app->getAppContext(), 500, openBox, nullptr);
}

void shootMenu(XtPointer, XtIntervalId *)
{
    // The pulldown line is printed only if the menu really opened; the picture is taken either
    // way, so a failure can be seen in it.
    if (hvChannelViewable(openWidget)) {
        hvChannelSay("pulldown File");
        scan(XtParent(openWidget));
    }
    screenshot("hub-menu");
    XtAppAddTimeOut(app->getAppContext(), 200, showPage, nullptr);
}

// Starts a chain of timers, each step arming the next: the hub picture, 600 ms to shootMenu, 200
// ms to showPage, 500 ms to openBox, 800 ms to shootBox and, once the box is cancelled, 100 ms to
// finish. Timers rather than sleeps let the event loop draw each change before it is pictured.
void selfRun()
{
    screenshot("hub");
    XEvent e = pressOn(fileCascade);
    // Posts the File pulldown through Motif's own menu action, so no real pointer is needed.
    XtCallActionProc(fileCascade, (char *)"MenuBarSelect", &e, nullptr, 0);
    XtAppAddTimeOut(app->getAppContext(), 600, shootMenu, nullptr);
}

void firstReport(XtPointer, XtIntervalId *)
{
    report();
    if (!interactive)
        selfRun();
}

void shellMapped(Widget, XtPointer, XEvent *event, Boolean *)
{
    // StructureNotifyMask also brings events such as ConfigureNotify, and a window can be mapped
    // more than once; both are dropped here.
    if (event->type != MapNotify || mapped)
        return;
    mapped = true;
    // The window manager's framing settles first.
    XtAppAddTimeOut(app->getAppContext(), 700, firstReport, nullptr);
}

void tick(XtPointer, XtIntervalId *)
{
    elapsed->setTime(++seconds);
    // Steps 0, 7, 14 and so on up to 98, then wraps: 98 + 7 = 105 gives 5. The value stays below
    // 100, and "%3d" pads it, so the text is five characters long each time.
    ratioValue = (ratioValue + 7) % 100;
    char text[32];
    std::snprintf(text, sizeof text, "%3d %%", ratioValue);
    ratio->setLabel(text);
    // An Xt timeout fires once, so each tick arms the next.
    XtAppAddTimeOut(app->getAppContext(), 1000, tick, nullptr);
}

void giveUp(XtPointer, XtIntervalId *)
{
    exitStatus = 3;
    app->Terminate();
}

// Given to the Open entry alone, while menuCb is set for the menu as a whole.
void openCb(Widget, XtPointer, XtPointer call) { hvChannelSay("entry %d", *static_cast<int *>(call)); }

void menuCb(Widget, XtPointer, XtPointer call)
{
    int id = *static_cast<int *>(call);
    hvChannelSay("menu id %d", id);
    if (id == ID_EXIT) {
        // The status is settled before Terminate, because main returns it as soon as the loop
        // ends.
        exitStatus = missingSeen.empty() ? 0 : 4;
        app->Terminate();
    }
}

void cascading(Widget, XtPointer data, XtPointer) { hvChannelSay("pulldown %s", static_cast<const char *>(data)); }
void pageCb(Widget, XtPointer, XtPointer) { hvChannelSay("page %d", book->getActivePage()); }
void splitCb(Widget, XtPointer, XEvent *, Boolean *) { hvChannelSay("split %d", paned->getScaleValue()); }
void taskCb(Widget, XtPointer data, XtPointer) { hvChannelSay("task %s", static_cast<const char *>(data)); }

// Hangs on the button's activate callback. The self-run calls PushButtonCB directly and so does
// not come through here.
void fileCb(Widget, XtPointer, XtPointer)
{
    char path[MOT_PATH_SIZE];
    fileButton->getFilename(path, int(sizeof path));
    hvChannelSay("file %s", path);
    hvChannelSay("pathlabel %s", fileButton->getPathLabel()->getLabel());
}

MotifLabel *caption(MotifLineForm *row, const char *name, int message)
{
    MotifLabel *label = new MotifLabel(row, name, message, 'L');
    *row += label;
    return label;
}

// Creates the window from top to bottom and records the widgets a driver needs. It has to run
// before any timer or command that uses hub, book, paned, elapsed or ratio, as those are null
// until then.
void build(const char *startPath)
{
    hub = new MotifDialogShell(app, "hub", app, 'C');
    hub->setTitel(15322);
    MotifLineForm *form = hub->getForm();

    menu = new MotifMenu(form, "menubar");
    *form += menu;
    // AddMenuEntry names no parent: entries belong to the pulldown added last, so the order of
    // these calls is the menu's structure.
    fileCascade = menu->AddMenuPulldown(16000, "File");
    named.push_back({"File", fileCascade});
    // back() is the pulldown just recorded, so the callback has to be added before the next
    // push_back.
    XtAddCallback(named.back().second, XmNcascadingCallback, cascading, (XtPointer) "File");
    openWidget = menu->AddMenuEntry(16001, ID_OPEN, openCb, nullptr, "open")->widget;
    named.push_back({"open", openWidget});
    named.push_back({"save", menu->AddMenuEntry(16002, ID_SAVE, nullptr, nullptr, "save")->widget});
    menu->AddSeparator();
    named.push_back({"exit", menu->AddMenuEntry(16003, ID_EXIT, nullptr, nullptr, "exit")->widget});
    named.push_back({"View", menu->AddMenuPulldown(16004, "View")});
    XtAddCallback(named.back().second, XmNcascadingCallback, cascading, (XtPointer) "View");
    MotifMenuEntry *toolbar = menu->AddMenuEntry(16005, ID_TOOLBAR, nullptr, nullptr, "toolbar");
    toolbar->EnableIndicator(1, 1);
    MotifMenuEntry *status = menu->AddMenuEntry(16006, ID_STATUS, nullptr, nullptr, "status");
    status->EnableIndicator(1, 0);
    named.push_back({"toolbar", toolbar->widget});
    named.push_back({"Help", menu->AddHelpMenuPulldown(16007, "Help")});
    XtAddCallback(named.back().second, XmNcascadingCallback, cascading, (XtPointer) "Help");
    menu->AddMenuEntry(16008, ID_CONTENTS, nullptr, nullptr, "contents");
    menu->AddMenuEntry(16009, ID_ABOUT, nullptr, nullptr, "about");
    menu->setCallback(menuCb, nullptr);

    MotifLineForm *options = nullptr;
    form->addRowForm(options, "options");
    MotifOptionMenu *level = new MotifOptionMenu(options, "compression", 16010);
    // Messages 16011 to 16014 get the values 0 to 3; the choice of 2 below is the option with
    // message 16013.
    for (int i = 0; i < 4; i++)
        level->addOption(16011 + i, i);
    level->setActualOption(2);
    *options += level;
    options->Arrange(-2);
    named.push_back({"compression", level->getWidget()});

    MotifLineForm *tasks = nullptr;
    form->addRowForm(tasks, "tasks");
    // The callback data is a string literal, which lives as long as the program, so the button may
    // keep the bare pointer.
    auto *backup = new Motif3LinePushButton(tasks, "backup", app, "bkup", "bkupp", "bkupx", 16015, 16016, 16017,
                                            taskCb, (XtPointer) "backup");
    *tasks += backup;
    auto *restore = new Motif3LinePushButton(tasks, "restore", app, "rest", "restp", "restx", 16018, 16019, 16020,
                                             taskCb, (XtPointer) "restore");
    *tasks += restore;
    tasks->Arrange(-1);
    named.push_back({"backup", backup->getButton()->getWidget()});

    MotifLineForm *displays = nullptr;
    form->addRowForm(displays, "displays");
    caption(displays, "elapsedCaption", 16021);
    displays->addCharSpace(1);
    elapsed = new MotifTimeDisplay(displays, "elapsed Time", seconds, 'L');
    *displays += elapsed;
    displays->addCharSpace(3);
    caption(displays, "ratioCaption", 16022);
    displays->addCharSpace(1);
    ratio = new MotifFixedLabel(displays, "commpressionRatio", "^0^0^0 %", "  0 %", 'L');
    *displays += ratio;
    displays->Arrange(-2);

    book = new MotifNoteBook(form, "notebook", 6);
    *form += book;
    const int pageTexts[6] = {16030, 16015, 16018, 16031, 16032, 16033};
    // One text serves as both the tab's label and the page's content, which shows at a glance that
    // a tab opens its own page. The widgets are recorded as page0 to page5, matching the numbers
    // pageCb prints.
    for (int i = 0; i < 6; i++) {
        book->setPageButton(i, pageTexts[i]);
        MotifLineForm *page = book->getPageForm(i);
        MotifLabel *label = new MotifLabel(page, "pageText", pageTexts[i], 'C');
        *page += label;
        page->Arrange(0);
        named.push_back({"page" + std::to_string(i), book->getPageButton(i)->getWidget()});
        XtAddCallback(book->getPageButton(i)->getWidget(), XmNactivateCallback, pageCb, nullptr);
    }
    book->setActivePage(0);

    paned = new MotifPanedForm(form, "split", 'R');
    *form += paned;
    for (int i = 0; i < 2; i++) {
        MotifLineForm *pane = paned->getForm(i);
        // Pane 0 gets message 16034 and pane 1 gets 16035.
        MotifLabel *label = new MotifLabel(pane, i ? "listText" : "treeText", 16034 + i, 'C');
        *pane += label;
        pane->Arrange(0);
    }
    XtVaSetValues(paned->getWidget(), XmNheight, 60, nullptr);
    named.push_back({"separator", paned->getSeparator()->getWidget()});
    named.push_back({"inner", paned->getInnerForm()->getWidget()});
    // A drag ends with the button's release on the separator, so the split is reported once per
    // drag and not for each movement.
    XtAddEventHandler(paned->getSeparator()->getWidget(), ButtonReleaseMask, False, splitCb, nullptr);

    fileButton = new MotifFileWithSelectionButton(form, "destination", app, startPath, 0, 16023, 16024, 16025, 16026,
                                                  16027, 16028, 16029, 15641, 16026, 15642);
    *form += fileButton;
    named.push_back({"filebutton", fileButton->getButton()->getWidget()});
    named.push_back({"pathlabel", fileButton->getPathLabel()->getWidget()});
    XtAddCallback(fileButton->getButton()->getWidget(), XmNactivateCallback, fileCb, nullptr);

    form->Arrange(book);
    // Added before manage, so that the first MapNotify cannot be missed; without it neither the
    // report nor the self-run would start.
    XtAddEventHandler(hub->getShellWidget(), StructureNotifyMask, False, shellMapped, nullptr);
    hub->manage();
}
}  // namespace

int main(int argc, char **argv)
{
    app = new MotifApplication(&argc, argv, "gui_demo_hub");
    // Without a path of its own the box opens on a scratch directory made here.
    char scratch[] = "/tmp/hvhub-XXXXXX";
    std::string made;
    std::string startFile;
    const char *startPath = nullptr;
    for (int i = 1; i < argc; i++) {
#ifdef HV_GUI_TEST_INPUT
        if (std::strcmp(argv[i], "--input") == 0)
            interactive = true;
#endif
        if (std::strcmp(argv[i], "--path") == 0 && i + 1 < argc)
            startPath = argv[++i];
    }
    // mkdtemp replaces the X characters in place, which is why scratch is a writable array. It is
    // skipped when --path was given, so made stays empty and the cleanup below leaves the user's
    // directory alone.
    if (!startPath && mkdtemp(scratch)) {
        made = scratch;
        // A subdirectory and a file give both lists of the selection box something to show.
        mkdir((made + "/sub").c_str(), 0700);
        startFile = made + "/notes.txt";
        if (FILE *f = std::fopen(startFile.c_str(), "w"))
            std::fclose(f);
        // Points into startFile's own buffer, so that string must not change while startPath is in
        // use.
        startPath = startFile.c_str();
    }
    if (!startPath)
        startPath = "/tmp";
    if (!hvGuiOpenCatalogue())
        std::fputs("gui_demo_hub: no message catalogue; texts show as placeholders\n", stderr);
    MotifMessageSetFunction(dUnxTextGetCB, app);
    build(startPath);
    // Listening starts after build, because a "where" line makes report walk the finished widgets.
    if (interactive)
        hvChannelListen(app->getAppContext(), command, nullptr);
    XtAppAddTimeOut(app->getAppContext(), 1000, tick, nullptr);
    // 180000 ms is the three-minute limit, which holds for the self-run as well.
    XtAppAddTimeOut(app->getAppContext(), 180000, giveUp, nullptr);
    app->Run();
    // The hub goes before the application it was created with, and app is deleted last.
    delete hub;
    hvGuiCloseCatalogue();
    // rmdir removes only empty directories, so the file and the subdirectory go first.
    if (!made.empty()) {
        std::remove(startFile.c_str());
        rmdir((made + "/sub").c_str());
        rmdir(made.c_str());
    }
    delete app;
    return exitStatus;
}
