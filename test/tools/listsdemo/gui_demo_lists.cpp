// gui_demo_lists: one dialog shell with the failed-object, restartable-session and policy list boxes, the traffic-light multi-icon, a display-only scale and a plain list; for screenshots.
// Shows the dialog scrolled and highlighted, writes lists.png, selects session 1, writes
// lists-restart.png and exits 0 (1 when a picture could not be written). "--shots DIR" writes the
// pictures into DIR. It prints "where NAME X Y W H" for the lists' cell areas and "idle".
#include <Xm/Xm.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "client/comgui/dunxtext.h"
#include "client/unx/motif/dlistbox.h"
#include "client/unx/motif/motdlg.h"
#include "client/unx/motif/motdraw.h"
#include "client/unx/motif/motpopup.h"
#include "client/unx/motif/motscroll.h"
#include "client/unx/motif/motutil.h"
#include "test/gui/doubles/doubles.h"

namespace {
MotifApplication *app = nullptr;
std::string shotDir = HV_SCREENSHOT_DIR;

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
        std::fprintf(stderr, "gui_demo_lists: could not write %s\n", path.c_str());
    }
    return ok;
}

// Reason messages of the catalogue, shown with their texts.
const unsigned reasons[] = {1073, 1086, 1087, 1088, 1089};
FailedObjInfo failed[200];
char names[200][64];
RestartSessionRow sessions[3];
DPolicyRow policies[10];
char policyTexts[10][2][32];

void settle(int rounds)
{
    for (int i = 0; i < rounds; i++) {
        app->ProcessAllEventsAndReturn();
        XSync(app->getDisplay(), False);
        usleep(20000);
    }
}
}  // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], "--shots") == 0)
            shotDir = argv[i + 1];
    app = new MotifApplication(&argc, argv, "gui_demo_lists");
    if (!hvGuiOpenCatalogue())
        std::fputs("gui_demo_lists: the catalogue is missing\n", stderr);

    MotifDialogShell *dialog = new MotifDialogShell(app, "listsdialog", app, 'C');
    MotifLineForm *control = dialog->getForm();

    DReasonListBox *reasonBox = new DReasonListBox(control, "reasons", app, 560, 200);
    *control += reasonBox;
    reasonBox->ciAddColHeader(new DcgColHeadItem("Reason", 520, 1, CG_COL_TEXT, 1));
    reasonBox->ciAddColHeader(new DcgColHeadItem("Object", 200, 1, CG_COL_NAME, 1));
    reasonBox->ciForceSizeRecalc();
    // The text function answers in one buffer of its own: each text is kept.
    static char reasonTexts[5][MOT_REASON_SIZE];
    for (int r = 0; r < 5; r++)
        MotUtilCopyBounded(reasonTexts[r], sizeof reasonTexts[r], dUnxTextGetCB(app, int(reasons[r])));
    reasonBox->startAdding();
    for (int i = 0; i < 200; i++) {
        std::snprintf(names[i], sizeof names[i], i == 7 ? "//home/user/file%03d.txt" : "/home/user/dir%02d/file%03d.txt",
                      i % 10, i);
        failed[i].messageNumber = reasons[i % 5];
        failed[i].messageText = reasonTexts[i % 5];
        failed[i].objectName = names[i];
        reasonBox->ciAddItemToEnd(&failed[i], 0);
    }
    // One reason with a line break: shown up to it.
    static char twoLines[] = "The object changed while it was read.\nIt was sent again.";
    failed[9].messageText = twoLines;
    reasonBox->endAdding();

    MotifLineForm *row = nullptr;
    control->addRowForm(row, "row");
    DRestartableListBox *restartBox = new DRestartableListBox(row, "sessions", app);
    *row += restartBox;
    restartBox->ciAddColHeader(new DcgColHeadItem("File space", 100, 1, CG_COL_FIRST_TEXT, 1));
    restartBox->ciAddColHeader(new DcgColHeadItem("Path", 80, 1, CG_COL_SECOND_TEXT, 1));
    restartBox->ciAddColHeader(new DcgColHeadItem("Date", 160, 1, CG_COL_DATE, 1));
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
    DPolicyListBox *policyBox = new DPolicyListBox(row, "policies", app, 300, 160);
    *row += policyBox;
    policyBox->ciAddColHeader(new DcgColHeadItem("Setting", 140, 1, CG_COL_TEXT, 1));
    policyBox->ciAddColHeader(new DcgColHeadItem("Value", 140, 1, CG_COL_NAME, 1));
    policyBox->ciForceSizeRecalc();
    for (int i = 0; i < 10; i++) {
        std::snprintf(policyTexts[i][0], 32, "Setting %d", i + 1);
        std::snprintf(policyTexts[i][1], 32, "%d versions", i + 2);
        policies[i] = {policyTexts[i][0], policyTexts[i][1]};
        policyBox->ciAddItemToEnd(&policies[i], 0);
    }
    row->Arrange(-1);

    MotifLineForm *bottom = nullptr;
    control->addRowForm(bottom, "bottom");
    const char *lights[3] = {"lightneu", "lightrcv", "lightsnd"};
    MotifMultiIcon *light = new MotifMultiIcon(bottom, "modemlightsdrawingarea", lights, 3, app);
    *bottom += light;
    MotifScale *scale = new MotifScale(bottom, "progress", 'R', 0, 1);
    *bottom += scale;
    MotifList *plain = new MotifList(bottom, "plainlist");
    *bottom += plain;
    for (int i = 0; i < 12; i++) {
        char item[32];
        std::snprintf(item, sizeof item, "Description %d", i + 1);
        plain->addItem(item);
    }
    bottom->Arrange(-1);
    control->Arrange(static_cast<MotifComponent *>(reasonBox));
    dialog->manage();
    settle(10);
    scale->setPosition(40);

    for (int i = 3; i <= 5; i++)
        reasonBox->setHighlight(i, 1);
    XtVaSetValues(reasonBox->getVerticalScrollbar()->getWidget(), XmNvalue, 50, nullptr);
    reasonBox->RightScrollbarCallback();
    reasonBox->getHorizontalScrollbar()->setBarPosition(40);
    reasonBox->BottomScrollbarCallback();
    reasonBox->Refresh();
    for (int state = 0; state < 3; state++) {
        light->setState(state);
        settle(2);
    }
    where("reasons", reasonBox->getCellArea()->getWidget());
    where("sessions", restartBox->getCellArea()->getWidget());
    std::puts("idle");
    std::fflush(stdout);
    int status = screenshot("lists") ? 0 : 1;
    restartBox->ClickCell(&sessions[1], 1, 1);
    settle(2);
    if (!screenshot("lists-restart"))
        status = 1;
    delete dialog;
    hvGuiCloseCatalogue();
    delete app;
    return status;
}
