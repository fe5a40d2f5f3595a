// gui_demo_lists: one dialog shell with the failed-object, restartable-session and policy list boxes, a plain cell list, the traffic-light multi-icon, a display-only scale and a plain list; for screenshots and real-input checks.
// On its own it shows the failed-object list scrolled to row 50 and 40 pixels to the right with
// rows 3 to 5 highlighted, writes lists.png, selects session 1, writes lists-restart.png and exits 0
// (1 when a picture could not be written, 4 when a window showed a missing text). "--shots DIR"
// writes the pictures into DIR. Once the window manager has placed the window it prints "where
// NAME X Y W H" (root coordinates) for the lists' cell and header areas, "rows reasons CELL-HEIGHT
// FULL PARTIAL", "colours FOREGROUND BACKGROUND WHITE" (RRGGBB), "texts listsdialog N" (N texts
// missing) and "idle", then "shot NAME" per picture.
// With --input (only in builds with the test-only input channel) the failed-object list starts at
// the top with nothing highlighted and a driver gives real input: the demo prints "top N" after
// every scroll of that list, "click INDEX MODE" for every report of its click function, "popup
// INDEX BUTTON" for its popup menu and, once that menu is on the screen, "where popup1 ..." and
// "where popup2 ..." and "menu shown". Command lines on standard input: "where" (the where lines
// again, then "idle"), "sync" (every event queued so far handled, then "idle") and "quit" (exit
// 0, 4 when a text was missing). Nobody ending it within two minutes gives 3.
#include <Xm/Xm.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/tree/dlistbox.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motdlg.h"
#include "client/unx/motif/framework/motdraw.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motpopup.h"
#include "client/unx/motif/framework/motscroll.h"
#include "client/unx/motif/framework/motutil.h"
#include "test/gui/channel.h"
#include "test/gui/doubles/doubles.h"
#include "test/gui/textscan.h"

namespace {
// Texts of the demo in the catalogue.
enum {
    MSG_TITLE = 16040, MSG_REASON = 16041, MSG_OBJECT = 16042, MSG_FILE_SPACE = 16043, MSG_PATH = 16044,
    MSG_DATE = 16045, MSG_SETTING = 16046, MSG_VERSIONS_N = 16048,
    MSG_DESCRIPTION_N = 16049, MSG_VALUE = 16050, MSG_DETAILS = 16051, MSG_TRY_AGAIN = 16052
};

// The failed-object list as the demo watches it: each scroll and each report is a line.
class DemoReasonBox : public DReasonListBox {
public:
    using DReasonListBox::DReasonListBox;
    void DrawCell(void *data, Range *rect, int index) override
    {
        if (firstVisibleCell != reportedTop) {
            reportedTop = firstVisibleCell;
            hvChannelSay("top %d", reportedTop);
        }
        DReasonListBox::DrawCell(data, rect, index);
    }
    void ClickCell(void *, int index, int mode) override
    {
        // Every gesture may scroll by itself while the pointer rests above or below.
        setDoMotionScroll(1);
        hvChannelSay("click %d %d", index, mode);
    }
    int reportedTop = 0;
};

MotifApplication *app = nullptr;
MotifDialogShell *dialog = nullptr;
DemoReasonBox *reasonBox = nullptr;
DRestartableListBox *restartBox = nullptr;
DPolicyListBox *policyBox = nullptr;
MotifCellList *cells = nullptr;
MotifMultiIcon *light = nullptr;
std::string shotDir = HV_SCREENSHOT_DIR;
bool interactive = false;
int missing = 0;
int exitStatus = 0;

// Reason messages of the catalogue, shown with their texts (each ends with a line break, where
// the list cuts it).
const int reasons[] = {1073, 1086, 1087, 1088, 1089};
char reasonTexts[5][MOT_REASON_SIZE];
FailedObjInfo failed[200];
char names[200][64];
RestartSessionRow sessions[3];
DPolicyRow policies[10];
char policyTexts[10][2][64];

// The catalogue's text of a message, copied: the text function answers in one buffer. Texts no
// label holds (titles drawn in a header, rows, list items) are checked here for the missing-text
// forms, as the labels are by the scan of the window.
std::string text(int message)
{
    std::string t = MotifMessage(message);
    if (hvGuiTextMissing(t.c_str())) {
        std::fprintf(stderr, "gui_demo_lists: missing text %d: %s\n", message, t.c_str());
        missing++;
    }
    return t;
}

DcgColHeadItem *column(int message, unsigned width, int itemType)
{
    return new DcgColHeadItem(text(message).c_str(), width, 1, itemType, 1);
}

void settle(int rounds)
{
    for (int i = 0; i < rounds; i++) {
        hvChannelDrain(app->getAppContext(), app->getDisplay());
        usleep(20000);
    }
}

// Waits until the window manager (when one runs) has framed the dialog and the dialog's place
// on the screen has stayed the same over several looks: drivers click where it says its widgets
// are, so it must not move after it said so. A manager may also start after the window is up
// (with-xvfb.sh does not wait for it): without one the place must hold for a second.
void waitPlaced()
{
    Display *d = app->getDisplay();
    Window root = app->getRootWindow();
    Widget shell = dialog->getShellWidget();
    int lastX = -100000, lastY = -100000, same = 0;
    for (int i = 0; i < 400; i++) {
        settle(1);
        usleep(25000);
        XWindowAttributes rootAttributes;
        bool manager = XGetWindowAttributes(d, root, &rootAttributes) &&
                       (rootAttributes.all_event_masks & SubstructureRedirectMask);
        if (!hvChannelViewable(shell)) {
            same = 0;
            continue;
        }
        Window rootBack, parent, *children = nullptr;
        unsigned n = 0;
        bool framed = XQueryTree(d, XtWindow(shell), &rootBack, &parent, &children, &n) && parent != root;
        if (children)
            XFree(children);
        if (manager && !framed) {
            same = 0;
            continue;
        }
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(d, XtWindow(shell), root, 0, 0, &x, &y, &child);
        same = x == lastX && y == lastY ? same + 1 : 0;
        lastX = x;
        lastY = y;
        if (same >= (framed ? 4 : 20))
            return;
    }
}

unsigned rgb(unsigned long pixel)
{
    XColor c{};
    c.pixel = pixel;
    XQueryColor(app->getDisplay(), app->getColormap(), &c);
    return unsigned(c.red >> 8) << 16 | unsigned(c.green >> 8) << 8 | unsigned(c.blue >> 8);
}

void report()
{
    hvChannelWhere("reasons", reasonBox->getCellArea()->getWidget());
    hvChannelWhere("reasonsheader", reasonBox->getHeaderArea()->getWidget());
    hvChannelWhere("sessions", restartBox->getCellArea()->getWidget());
    hvChannelWhere("policies", policyBox->getCellArea()->getWidget());
    hvChannelWhere("policiesheader", policyBox->getHeaderArea()->getWidget());
    hvChannelWhere("cells", cells->getCellArea()->getWidget());
    MotifPopupMenu *menu = reasonBox->getPopupMenu();
    for (int i = 0; menu && i < menu->getCount(); i++) {
        char name[16];
        std::snprintf(name, sizeof name, "popup%d", i + 1);
        hvChannelWhere(name, menu->getButton(i)->getWidget());
    }
    hvChannelSay("rows reasons %d %d %d", reasonBox->getCellHeight(), reasonBox->getFullRows(),
                 reasonBox->getPartialRow());
    hvChannelSay("colours %06x %06x %06x", rgb(app->getPixelForIndex(1)), rgb(app->getPixelForIndex(0)),
                 rgb(app->getPixelForIndex(3)));
}

// Every label of the dialog and its popup menu must show a text that was found.
void scanTexts()
{
    std::vector<std::string> found = hvGuiMissingTexts(dialog->getShellWidget());
    for (const std::string &m : found)
        std::fprintf(stderr, "gui_demo_lists: missing text: %s\n", m.c_str());
    missing += int(found.size());
    hvChannelSay("texts listsdialog %d", missing);
}

bool screenshot(const char *name)
{
    settle(1);
    mkdir(shotDir.c_str(), 0777);
    std::string path = shotDir + "/" + name + ".png";
    std::string tmp = path + "." + std::to_string(getpid()) + ".tmp";
    std::string cmd = "xwd -root -silent | convert xwd:- png:'" + tmp + "'";
    struct stat st;
    bool ok = std::system(cmd.c_str()) == 0 && stat(tmp.c_str(), &st) == 0 && st.st_size > 0 &&
              rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(tmp.c_str());
        std::fprintf(stderr, "gui_demo_lists: could not write %s\n", path.c_str());
        return false;
    }
    hvChannelSay("shot %s", name);
    return true;
}

int popupChosen(void *, void *, int index, int button)
{
    hvChannelSay("popup %d %d", index, button);
    return 0;
}

// Tells where the menu's entries are once every one of them is on the screen: the menu's shell
// is mapped before the entries' windows are viewable.
void announceMenu(XtPointer tries, XtIntervalId *)
{
    MotifPopupMenu *menu = reasonBox->getPopupMenu();
    bool all = true;
    for (int i = 0; i < menu->getCount(); i++)
        all = all && hvChannelViewable(menu->getButton(i)->getWidget());
    long left = long(reinterpret_cast<intptr_t>(tries));
    if (!all && left > 0) {
        XtAppAddTimeOut(app->getAppContext(), 20, announceMenu, reinterpret_cast<XtPointer>(intptr_t(left - 1)));
        return;
    }
    for (int i = 0; i < menu->getCount(); i++) {
        char name[16];
        std::snprintf(name, sizeof name, "popup%d", i + 1);
        hvChannelWhere(name, menu->getButton(i)->getWidget());
    }
    hvChannelSay("menu shown");
}

void menuMapped(Widget, XtPointer, XEvent *event, Boolean *)
{
    if (event->type == MapNotify)
        announceMenu(reinterpret_cast<XtPointer>(intptr_t(250)), nullptr);
}

void stepLight(XtPointer, XtIntervalId *)
{
    light->setState((light->getState() + 1) % light->getIconCount());
    XtAppAddTimeOut(app->getAppContext(), 500, stepLight, nullptr);
}

void command(const char *line, void *)
{
    if (std::strcmp(line, "where") == 0) {
        hvChannelDrain(app->getAppContext(), app->getDisplay());
        report();
        hvChannelSay("idle");
    } else if (std::strcmp(line, "sync") == 0) {
        hvChannelDrain(app->getAppContext(), app->getDisplay());
        hvChannelSay("idle");
    } else if (std::strcmp(line, "quit") == 0) {
        exitStatus = missing ? 4 : 0;
        app->Terminate();
    }
}

void giveUp(XtPointer, XtIntervalId *)
{
    std::fputs("gui_demo_lists: not ended within two minutes\n", stderr);
    exitStatus = 3;
    app->Terminate();
}

void build()
{
    dialog = new MotifDialogShell(app, "listsdialog", app, 'C');
    dialog->setTitel(MSG_TITLE);
    MotifLineForm *control = dialog->getForm();

    reasonBox = new DemoReasonBox(control, "reasons", app, 560, 200);
    *control += reasonBox;
    reasonBox->ciAddColHeader(column(MSG_REASON, 560, CG_COL_TEXT));
    reasonBox->ciAddColHeader(column(MSG_OBJECT, 320, CG_COL_NAME));
    reasonBox->ciForceSizeRecalc();
    for (int r = 0; r < 5; r++)
        MotUtilCopyBounded(reasonTexts[r], sizeof reasonTexts[r], text(reasons[r]).c_str());
    reasonBox->startAdding();
    for (int i = 0; i < 200; i++) {
        std::snprintf(names[i], sizeof names[i], i == 7 ? "//home/user/file%03d.txt" : "/home/user/dir%02d/file%03d.txt",
                      i % 10, i);
        failed[i].messageNumber = unsigned(reasons[i % 5]);
        failed[i].messageText = reasonTexts[i % 5];
        failed[i].objectName = names[i];
        reasonBox->ciAddItemToEnd(&failed[i], 0);
    }
    reasonBox->endAdding();
    reasonBox->enablePopupMenu(1, 3, popupChosen, nullptr);
    reasonBox->getPopupMenu()->addButton(text(MSG_DETAILS).c_str());
    reasonBox->getPopupMenu()->addButton(text(MSG_TRY_AGAIN).c_str());
    XtAddEventHandler(XtParent(reasonBox->getPopupMenu()->getWidget()), StructureNotifyMask, False, menuMapped,
                      nullptr);

    MotifLineForm *row = nullptr;
    control->addRowForm(row, "row");
    restartBox = new DRestartableListBox(row, "sessions", app);
    *row += restartBox;
    restartBox->ciAddColHeader(column(MSG_FILE_SPACE, 100, CG_COL_FIRST_TEXT));
    restartBox->ciAddColHeader(column(MSG_PATH, 80, CG_COL_SECOND_TEXT));
    restartBox->ciAddColHeader(column(MSG_DATE, 160, CG_COL_DATE));
    restartBox->ciForceSizeRecalc();
    const char *spaces[3] = {"/home", "/var", "/srv"}, *paths[3] = {"/user", "/log", "/data"};
    for (int i = 0; i < 3; i++) {
        sessions[i].firstText = const_cast<char *>(spaces[i]);
        sessions[i].secondText = const_cast<char *>(paths[i]);
        sessions[i].date.year[0] = 2026 >> 8;
        sessions[i].date.year[1] = 2026 & 255;
        sessions[i].date.mon = 12;
        sessions[i].date.day = uint8_t(20 + i);
        sessions[i].date.hour = uint8_t(8 + i);
        restartBox->ciAddItemToEnd(&sessions[i], 0);
    }
    policyBox = new DPolicyListBox(row, "policies", app, 300, 160);
    *row += policyBox;
    policyBox->ciAddColHeader(column(MSG_SETTING, 140, CG_COL_TEXT));
    policyBox->ciAddColHeader(column(MSG_VALUE, 140, CG_COL_NAME));
    policyBox->ciForceSizeRecalc();
    std::string setting = text(MSG_SETTING), versions = text(MSG_VERSIONS_N);
    for (int i = 0; i < 10; i++) {
        std::snprintf(policyTexts[i][0], sizeof policyTexts[i][0], "%s %d", setting.c_str(), i + 1);
        std::snprintf(policyTexts[i][1], sizeof policyTexts[i][1], "%d %s", i + 2, versions.c_str());
        policies[i] = {policyTexts[i][0], policyTexts[i][1]};
        policyBox->ciAddItemToEnd(&policies[i], 0);
    }
    row->Arrange(-1);

    MotifLineForm *bottom = nullptr;
    control->addRowForm(bottom, "bottom");
    // A cell list of its own with no draw function: white bars, the background between.
    cells = new MotifCellList(bottom, "cells", app, 120, 100);
    *bottom += cells;
    for (int i = 0; i < 4; i++)
        cells->addCellEntry(nullptr, nullptr, i);
    const char *lights[3] = {"lightneu", "lightrcv", "lightsnd"};
    light = new MotifMultiIcon(bottom, "modemlightsdrawingarea", lights, 3, app);
    *bottom += light;
    MotifScale *scale = new MotifScale(bottom, "progress", 'R', 0, 1);
    *bottom += scale;
    MotifList *plain = new MotifList(bottom, "plainlist");
    *bottom += plain;
    std::string description = text(MSG_DESCRIPTION_N);
    for (int i = 0; i < 12; i++) {
        char item[64];
        std::snprintf(item, sizeof item, "%s %d", description.c_str(), i + 1);
        plain->addItem(item);
    }
    bottom->Arrange(-1);
    control->Arrange(static_cast<MotifComponent *>(reasonBox));
    dialog->manage();
    scale->setPosition(40);
}
}  // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc)
            shotDir = argv[++i];
#ifdef HV_GUI_TEST_INPUT
        else if (std::strcmp(argv[i], "--input") == 0)
            interactive = true;
#endif
    }
    app = new MotifApplication(&argc, argv, "gui_demo_lists");
    if (!hvGuiOpenCatalogue())
        std::fputs("gui_demo_lists: no message catalogue; texts show as placeholders\n", stderr);
    MotifMessageSetFunction(dUnxTextGetCB, app);
    build();
    waitPlaced();
    for (int state = 0; state < 3; state++) {
        light->setState(state);
        settle(1);
    }
    cells->Refresh();

    if (interactive) {
        report();
        scanTexts();
        hvChannelSay("idle");
        hvChannelListen(app->getAppContext(), command, nullptr);
        XtAppAddTimeOut(app->getAppContext(), 500, stepLight, nullptr);
        XtAppAddTimeOut(app->getAppContext(), 120000, giveUp, nullptr);
        app->Run();
    } else {
        for (int i = 3; i <= 5; i++)
            reasonBox->setHighlight(i, 1);
        XtVaSetValues(reasonBox->getVerticalScrollbar()->getWidget(), XmNvalue, 50, nullptr);
        reasonBox->RightScrollbarCallback();
        reasonBox->getHorizontalScrollbar()->setBarPosition(40);
        reasonBox->BottomScrollbarCallback();
        reasonBox->Refresh();
        report();
        scanTexts();
        hvChannelSay("idle");
        if (!screenshot("lists"))
            exitStatus = 1;
        restartBox->ClickCell(&sessions[1], 1, 1);
        if (!screenshot("lists-restart"))
            exitStatus = 1;
        if (!exitStatus && missing)
            exitStatus = 4;
    }
    delete dialog;
    hvGuiCloseCatalogue();
    delete app;
    return exitStatus;
}
