// The restore dialogs in-process: file exists (its owner and margin), destination, options with forced choices, point in time and date lines, date range, restartable restores; answers from timeouts, the missing-text scan and the pictures.
#include "test/gui/guitest.h"
#include <X11/Xutil.h>
#include <Xm/Label.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/shared/dcgdatetm.h"
#include "client/comgui/shared/dcgdateln.h"
#include "client/comgui/tree/dcgrecords.h"
#include "client/comgui/restore/dcgrestdst.h"
#include "client/comgui/restore/dcgrestopt.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/restore/dfexist.h"
#include "client/unx/motif/hub/dguiseams.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/tree/dlistbox.h"
#include "client/unx/motif/restore/dpitrest.h"
#include "test/gui/doubles/boxrecorder.h"
#include "client/unx/motif/restore/drestartable.h"
#include "client/unx/motif/restore/drestdst.h"
#include "client/unx/motif/restore/drestopt.h"
#include "client/unx/motif/shared/dsetdate.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motfsel.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motradio.h"
#include "client/unx/motif/framework/mottext.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/unx/psfield.h"
#include "common/ut/hvlnklst.h"
#include "test/gui/doubles/doubles.h"

namespace {
// Runs each modal dialog to its end within one call: a test installs a shown hook and calls the
// dialog's static ciDo method; the hook checks the widgets and queues a button press, which the
// dialog's own event loop delivers, and the call returns its answer. The test then compares that
// answer and the caller's record. The hooks capture nothing, so the case at hand travels through
// static variables set before the call. A hook has to queue something that ends the dialog, or the
// call would go on waiting. Each test takes its hook out again, so it does not run in the next
// one's dialogs.
class RestDlgTest : public GuiTest {
protected:
    DcgBaseDataServer store;
    void SetUp() override
    {
        ASSERT_TRUE(hvGuiOpenCatalogue());
        MotifMessageSetFunction(dUnxTextGetCB, hvGuiApp());
        gSoup.application = hvGuiApp();
        hvGuiApp()->setBaseDataServer(&store, &dDataServerAccess);
    }
    void TearDown() override
    {
        // The application lets go of store here, before the member is destroyed together with the
        // fixture.
        hvGuiApp()->setBaseDataServer(nullptr, nullptr);
        MotifMessageSetFunction(nullptr, nullptr);
        hvGuiCloseCatalogue();
        GuiTest::TearDown();
    }
};

// Also false for a null component or one without a widget, so an expected "grey" does not prove
// that the control exists. XtIsSensitive takes the ancestors into account: greying a form greys
// what is in it.
bool sensitive(MotifComponent *c) { return c && c->getWidget() && XtIsSensitive(c->getWidget()); }

Widget find(MotifDialogShell *d, const char *path) { return hvGuiFind(d->getShellWidget(), path); }

// Runs the callbacks at once and does not look at the button's sensitivity. The restartable test
// depends on that: it presses a greyed Restart and expects the dialog itself to do nothing. When
// the button is missing, the assertion leaves press() but not its caller.
void press(MotifDialogShell *d, const char *path)
{
    Widget b = find(d, path);
    ASSERT_NE(nullptr, b) << path;
    XtCallCallbacks(b, XmNactivateCallback, nullptr);
}

// Presses from the event loop, as a user would once the dialog waits.
void pressLater(MotifDialogShell *d, const char *path)
{
    // Copied, because the press runs after this function has returned and the caller's pointer
    // need not be valid by then.
    std::string p = path;
    hvGuiAfter(0, [d, p] { press(d, p.c_str()); });
}

// Settles first, so the scan sees the finished dialog. Each text found is a failure of its own
// that does not end the hook, so the press that closes the dialog is still queued.
void noMissingTexts(MotifDialogShell *d)
{
    hvGuiSettle();
    for (const std::string &m : hvGuiMissingTexts(d->getShellWidget()))
        ADD_FAILURE() << m;
}

std::string labelOf(Widget l)
{
    // A missing widget gives a text that no label has, so the comparison fails readably instead of
    // asking a null widget for its resources.
    if (!l)
        return "<none>";
    XmString s = nullptr;
    XtVaGetValues(l, XmNlabelString, &s, nullptr);
    char *t = s ? static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0,
                                                      XmOUTPUT_ALL))
                : nullptr;
    // Motif hands out a copy of the label string, which belongs to the caller. The unparsed text
    // is a second allocation and goes back through XtFree, which accepts null.
    if (s)
        XmStringFree(s);
    std::string out = t ? t : "";
    XtFree(t);
    return out;
}

// The texts of every label and button below w, in the widget tree's order.
void labelsBelow(Widget w, std::vector<std::string> &out)
{
    // Push buttons and toggles are subclasses of the label, so one class test catches all three.
    // Gadgets belong to another class and are not collected.
    if (XtIsSubclass(w, xmLabelWidgetClass))
        out.push_back(labelOf(w));
    if (!XtIsComposite(w))
        return;
    WidgetList children = nullptr;
    Cardinal n = 0;
    // children points at the composite's own list and not at a copy, so it must not be freed.
    XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &n, nullptr);
    for (Cardinal i = 0; i < n; i++)
        labelsBelow(children[i], out);
}

// A radio button chosen as by a click: the box switches the others off and tells its owner.
void choose(MotifRadioBox *box, int i) { XmToggleButtonSetState(box->getButton(i)->getWidget(), True, True); }

// Sets raw text and not a number, so that a test can leave the field empty or out of range and see
// what the dialog makes of it when it reads the line.
void typeInto(MotifArrowedInt *f, const char *text) { XmTextFieldSetString(f->getField()->getWidget(), (char *)text); }

// How many pixels of the widget's window have its foreground colour (its text as drawn).
int foregroundPixels(Widget w)
{
    // Makes the server finish the drawing already asked for before the picture is taken. XGetImage
    // also needs the window to be mapped and within the screen.
    XSync(hvGuiDisplay(), False);
    Pixel fg = 0;
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNforeground, &fg, XmNwidth, &width, XmNheight, &height, nullptr);
    XImage *img = XGetImage(hvGuiDisplay(), XtWindow(w), 0, 0, width, height, AllPlanes, ZPixmap);
    // -1 fails both kinds of check made with this count, "more than 20" and "equal to 0", so a
    // missing picture does not pass for a grey label.
    if (!img)
        return -1;
    int n = 0;
    for (int y = 0; y < int(height); y++)
        for (int x = 0; x < int(width); x++)
            n += XGetPixel(img, x, y) == fg;
    XDestroyImage(img);
    return n;
}

// The n-th widget of that name below root, depth first (as the test channel counts "NAME#N").
Widget nth(Widget root, const char *name, int &n)
{
    if (!root)
        return nullptr;
    // n is a reference and counts down through the whole recursion, so matches in earlier subtrees
    // are used up first. With n = 1 the first match lowers it to 0 and the second is returned. The
    // name is compared before n is lowered, so other widgets do not count, and the children of a
    // passed-over match are still searched.
    if (strcmp(XtName(root), name) == 0 && n-- == 0)
        return root;
    if (XtIsComposite(root)) {
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(root, XmNchildren, &children, XmNnumChildren, &count, nullptr);
        for (Cardinal i = 0; i < count; i++)
            if (Widget w = nth(children[i], name, n))
                return w;
    }
    return nullptr;
}

// n is taken by value, so the countdown in nth() stays hidden from the caller. Counting starts at
// 0: the second widget of a name is number 1.
Widget occurrence(MotifDialogShell *d, const char *name, int n) { return nth(d->getShellWidget(), name, n); }

const char *operationOk(int operation) { return operation == RESTOPT_OP_RETRIEVE ? "*res23203" : "*res21207"; }

int optionOf(MotifOptionMenu *m)
{
    int id = -1;
    m->getActualOption(nullptr, 0, &id);
    return id;
}

// d{} zeroes whatever is not set below; the date range test compares whole structures with memcmp
// and needs that. The year goes in through SetTwo and has to be read with GetTwo.
nfDate nf(int year, int mon, int day, int hour, int min, int sec)
{
    nfDate d{};
    SetTwo(d.year, uint32_t(year));
    d.mon = uint8_t(mon);
    d.day = uint8_t(day);
    d.hour = uint8_t(hour);
    d.min = uint8_t(min);
    d.sec = uint8_t(sec);
    return d;
}

hvDate_t hv(int year, int mon, int day, int hour, int min, int sec)
{
    nfDate n = nf(year, mon, day, hour, min, sec);
    hvDate_t h{};
    dateNfdateToHvdate(&n, &h);
    return h;
}

// Compares field by field and not as memory, so that padding or further members cannot make equal
// dates differ.
bool sameDate(const hvDate_t &a, const hvDate_t &b)
{
    return a.year == b.year && a.mon == b.mon && a.day == b.day && a.hour == b.hour && a.min == b.min && a.sec == b.sec;
}

// The option object of the test: TIMEFORMAT and DATEFORMAT as given, removed at the end.
class Formats {
public:
    // Sets the global option object for as long as this object lives, so it has to be made before
    // the dialog that should follow the formats. The destructor leaves the global null and does
    // not bring back an earlier value, so two of these must not overlap.
    Formats(int timeFormat, int dateFormat)
    {
        opt = new_optionObject(ctCLBackup, nullptr);
        optionObjectP = opt;
        clientOptions *o = opt->optGetOptionP(opt);
        o->timeformat = timeFormat;
        o->dateformat = dateFormat;
    }
    ~Formats()
    {
        delete_optionObject(opt);
        optionObjectP = nullptr;
    }

private:
    optionObject *opt;
};
}  // namespace

TEST_F(RestDlgTest, FileExistsAnswersByButtonAndToggleInBothForms)
{
    // Each button is tried without and with the apply-to-all toggle. The toggle turns 142 into 905
    // and 141 into 904, while Cancel answers 101 either way.
    struct Case {
        const char *button;   // in the file-exists form; the access-denied form's by the same position
        const char *deniedButton;
        bool all;
        int code;
    } const cases[] = {
        {"*res21310", "*res21352", false, 142}, {"*res21310", "*res21352", true, 905},
        {"*res21309", "*res21351", false, 141}, {"*res21309", "*res21351", true, 904},
        {"*res1033", "*res1033", false, 101},   {"*res1033", "*res1033", true, 101},
    };
    static const Case *current;
    static bool denied;
    static std::string title, shownDir, shownServer, shownName;
    DFileExistsDialog::ciSetShownHook([](DFileExistsDialog *d) {
        noMissingTexts(d);
        char *t = nullptr;
        XtVaGetValues(d->getShellWidget(), XmNtitle, &t, nullptr);
        // The title returned is the shell's own pointer, so it is copied while the dialog is up;
        // the test compares it after the call has returned.
        title = t ? t : "";
        shownDir = labelOf(find(d, "*localDir"));
        shownServer = labelOf(find(d, "*serverName"));
        shownName = labelOf(find(d, "*fileName"));
        if (current->all)
            d->ciApplyToAll()->setState(1);
        // Holds in just one of the twelve runs, so the picture is taken once.
        if (!denied && current->code == 142 && !current->all)
            hvGuiScreenshot("restore-file-exists");
        pressLater(d, denied ? current->deniedButton : current->button);
    });
    std::string longDir = "/home/user/projects/restore/a/very/deep/directory/tree";
    for (bool d : {false, true}) {
        denied = d;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.button) + (c.all ? " all" : "") + (d ? " denied" : ""));
            current = &c;
            EXPECT_EQ(c.code, DFileExistsDialog::ciDoFileExists("notes.txt", longDir.c_str(), "12/28/2026 10:00:00",
                                                                "1,024", "//fs/server/notes.txt",
                                                                "12/27/2026 09:00:00", "2,048", d ? 1 : 0, nullptr,
                                                                nullptr));
            EXPECT_EQ(d ? dUnxTextGet(15592) : dUnxTextGet(15581), title);
        }
    }
    // The long directory is cut to the field; the server's "//" name shows from its second character.
    EXPECT_LE(shownDir.size(), size_t(FEXIST_NAME_WIDTH));
    EXPECT_NE(std::string::npos, shownDir.find("..."));
    EXPECT_EQ("/fs/server/notes.txt", shownServer);
    EXPECT_EQ("notes.txt", shownName);
    // The window manager's close stops the run.
    DFileExistsDialog::ciSetShownHook([](DFileExistsDialog *d) {
        hvGuiAfter(0, [d] { MotifDialogShell::delete_function_cb(d->getShellWidget(), d, nullptr); });
    });
    // The close button counts as Cancel: 101, the same answer as res1033.
    EXPECT_EQ(101, DFileExistsDialog::ciDoFileExists("a", "/a", "", "", "/a", "", "", 0, nullptr, nullptr));
    DFileExistsDialog::ciSetShownHook(nullptr);
}

// The prompt a run waits on is the window manager's transient of the window it was asked from (the
// progress window), so that a click on that window cannot bury it; and its contents keep the
// dialogs' shared margin from the edges, in both forms.
TEST_F(RestDlgTest, FileExistsStaysOverItsOwnerAndKeepsTheDialogMargin)
{
    DBaseWindow owner(hvGuiApp(), hvGuiApp(), "fexistOwner");
    // Managed and settled before the prompt is asked for, because the shell has an X window to
    // compare the hint with only once it is realized.
    owner.manage();
    hvGuiSettle();
    static Window transientFor;
    static Range area, rows;
    static bool found;
    for (hvBool_t denied : {hvBool_t(0), hvBool_t(1)}) {
        SCOPED_TRACE(denied ? "access denied" : "file exists");
        // Reset for each form; otherwise a hook that did not run would leave the first form's
        // values to pass the second form's checks.
        transientFor = None;
        found = false;
        DFileExistsDialog::ciSetShownHook([](DFileExistsDialog *d) {
            hvGuiSettle();
            XGetTransientForHint(hvGuiDisplay(), XtWindow(d->getShellWidget()), &transientFor);
            Widget form = d->getForm()->getWidget();
            Widget column = hvGuiFind(form, "*rows");
            found = column != nullptr;
            if (column) {
                area = hvGuiWhere(form);
                rows = hvGuiWhere(column);
            }
            pressLater(d, "*res1033");
        });
        EXPECT_EQ(101, DFileExistsDialog::ciDoFileExists("a", "/a", "", "", "/a", "", "", denied, &owner, &owner));
        EXPECT_EQ(transientFor, XtWindow(owner.getShellWidget()));
        ASSERT_TRUE(found);
        // Left and top are measured between the first edges, right and bottom between the second.
        // With the form from 100 to 500 and the rows from 112 to 488, both sides leave 12, which
        // is enough if the margin is 12 or less.
        EXPECT_GE(rows.x1 - area.x1, int(D_DIALOG_MARGIN)) << "left";
        EXPECT_GE(rows.y1 - area.y1, int(D_DIALOG_MARGIN)) << "top";
        EXPECT_GE(area.x2 - rows.x2, int(D_DIALOG_MARGIN)) << "right";
        EXPECT_GE(area.y2 - rows.y2, int(D_DIALOG_MARGIN)) << "bottom";
    }
    DFileExistsDialog::ciSetShownHook(nullptr);
    owner.unmanage();
}

TEST_F(RestDlgTest, DestinationCancelKeepsTheRecordByteForByte)
{
    DcgRestoreDestOptions o;
    // The pattern also fills padding and the unused end of destPath, so a single byte written by
    // the dialog shows in the comparison. A record of zeros would hide a written zero. The members
    // the dialog reads are set on top of it.
    memset(static_cast<void *>(&o), 0xA5, sizeof o);
    o.operation = RESTOPT_OP_RESTORE;
    o.toOriginal = 0;
    strcpy(o.destPath, "/restore/target");
    o.completePath = 0;
    o.subtreePath = 1;
    o.choice3 = 0;
    o.noBase = 0;
    DcgRestoreDestOptions before;
    memcpy(&before, &o, sizeof o);
    DRestoreDestinationDialog::ciSetShownHook([](DRestoreDestinationDialog *d) {
        noMissingTexts(d);
        EXPECT_EQ(1, d->ciLocationBox()->getActiveButton());
        EXPECT_EQ(1, d->ciPathBox()->getActiveButton());
        char shown[MOT_PATH_SIZE];
        d->ciPathEntry()->getFilename(shown, int(sizeof shown));
        EXPECT_STREQ("/restore/target/", shown);
        EXPECT_TRUE(sensitive(d->ciPathForm()));
        // Location, path choice and directory are all changed before Cancel; with nothing changed,
        // an unchanged record would prove nothing.
        choose(d->ciLocationBox(), 0);
        choose(d->ciPathBox(), 3);
        d->ciPathEntry()->setFilename("/elsewhere/");
        pressLater(d, "*res1033");
    });
    EXPECT_EQ(101, DRestoreDestinationDialog::ciDoRestoreDestination(&o, nullptr, nullptr));
    EXPECT_EQ(0, memcmp(&before, &o, sizeof o));
    DRestoreDestinationDialog::ciSetShownHook(nullptr);
}

TEST_F(RestDlgTest, DestinationOriginalPlaceGreysTheChoicesButOkStoresThem)
{
    DcgRestoreDestOptions o{};
    o.operation = RESTOPT_OP_RESTORE;
    o.toOriginal = 0;
    strcpy(o.destPath, "/restore/target");
    o.subtreePath = 1;
    DRestoreDestinationDialog::ciSetShownHook([](DRestoreDestinationDialog *d) {
        // By occurrence: the location buttons are the first and second "res21201"; the entry is the
        // first "res21202", the path choices the second to fifth.
        EXPECT_EQ(d->ciLocationBox()->getButton(1)->getWidget(), occurrence(d, "res21201", 1));
        EXPECT_EQ(d->ciPathEntry()->getWidget(), occurrence(d, "res21202", 0));
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(d->ciPathBox()->getButton(i)->getWidget(), occurrence(d, "res21202", i + 1));
        // Choice and path are set first, because the click on the original place then greys the
        // whole form. OK must store from the greyed widgets all the same: choice 2 arrives as
        // noBase, and the path loses its closing slash.
        choose(d->ciPathBox(), 2);
        d->ciPathEntry()->setFilename("/chosen/dir/");
        choose(d->ciLocationBox(), 0);
        EXPECT_FALSE(sensitive(d->ciPathForm()));
        // The Motif radio box keeps each button's own state while greyed.
        EXPECT_EQ(2, d->ciPathBox()->getActiveButton());
        pressLater(d, "*res21207");
    });
    EXPECT_EQ(0, DRestoreDestinationDialog::ciDoRestoreDestination(&o, nullptr, nullptr));
    EXPECT_EQ(1, o.toOriginal);
    EXPECT_STREQ("/chosen/dir", o.destPath);
    EXPECT_EQ(1, o.noBase);
    // The four path flags exclude each other. noBase is 1 now, so the subtreePath that the record
    // came in with must have been cleared.
    EXPECT_EQ(0, o.completePath + o.subtreePath + o.choice3);
    // Opened on the original place, the choices start greyed.
    DRestoreDestinationDialog::ciSetShownHook([](DRestoreDestinationDialog *d) {
        EXPECT_FALSE(sensitive(d->ciPathForm()));
        choose(d->ciLocationBox(), 1);
        EXPECT_TRUE(sensitive(d->ciPathForm()));
        hvGuiScreenshot("restore-destination");
        pressLater(d, "*res21207");
    });
    // The same record goes in again. The first run left toOriginal at 1, which is why this dialog
    // opens greyed; choosing the other location has to bring it back to 0.
    EXPECT_EQ(0, DRestoreDestinationDialog::ciDoRestoreDestination(&o, nullptr, nullptr));
    EXPECT_EQ(0, o.toOriginal);
    DRestoreDestinationDialog::ciSetShownHook(nullptr);
}

TEST_F(RestDlgTest, DestinationPathTextRules)
{
    char cwd[1024];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    // A path is shown with a closing slash and stored without it: /data appears as /data/ and goes
    // back as /data. The root is the exception, its only slash stays. An emptied entry is stored
    // as the root too, and an empty record opens on the working directory.
    struct Case {
        const char *destPath;   // the record's
        const char *shown;      // the entry's first text; null: the working directory with "/"
        const char *set;        // what the chooser leaves in the entry, or null to leave it
        const char *stored;
    } const cases[] = {
        {"", nullptr, "/picked/", "/picked"},
        {"/data", "/data/", nullptr, "/data"},
        {"/data", "/data/", "/", "/"},
        {"/data", "/data/", "", "/"},
    };
    static std::string shown, set;
    static bool leave;
    DRestoreDestinationDialog::ciSetShownHook([](DRestoreDestinationDialog *d) {
        char text[MOT_PATH_SIZE];
        d->ciPathEntry()->getFilename(text, int(sizeof text));
        shown = text;
        if (!leave)
            d->ciPathEntry()->setFilename(set.c_str());
        pressLater(d, "*res21207");
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.destPath);
        DcgRestoreDestOptions o{};
        o.operation = RESTOPT_OP_RESTORE;
        strcpy(o.destPath, c.destPath);
        o.subtreePath = 1;
        // Kept apart from the text, because an empty text is a case of its own: null means the
        // entry is not touched, "" means it is cleared.
        leave = c.set == nullptr;
        set = c.set ? c.set : "";
        EXPECT_EQ(0, DRestoreDestinationDialog::ciDoRestoreDestination(&o, nullptr, nullptr));
        // The root already ends in a slash; adding one would give "//".
        std::string wd = std::string(cwd) == "/" ? "/" : std::string(cwd) + "/";
        EXPECT_EQ(c.shown ? c.shown : wd, shown);
        EXPECT_STREQ(c.stored, o.destPath);
    }
    // A destination longer than the entry holds survives an OK that did not change it.
    DcgRestoreDestOptions o{};
    o.operation = RESTOPT_OP_RESTORE;
    std::string deep = "/deep";
    // Each step adds 10 characters to the first 5. At 695 the loop runs once more and stops at
    // 705, too long for the entry. OK must then keep the record's full path and not store the
    // shortened text.
    while (deep.size() < 700)
        deep += "/component";
    strcpy(o.destPath, deep.c_str());
    leave = true;
    EXPECT_EQ(0, DRestoreDestinationDialog::ciDoRestoreDestination(&o, nullptr, nullptr));
    EXPECT_EQ(deep, o.destPath);
    DRestoreDestinationDialog::ciSetShownHook(nullptr);
}


// The directory is typed: OK takes what is typed when it can name a directory, and otherwise
// says why in a box and stays open with the field focused, for the path to be put right.
TEST_F(RestDlgTest, DestinationTakesATypedDirectoryAndSaysWhyAPathCannotBeOne)
{
    char tmpl[] = "/tmp/hvrestdst-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string base = tmpl;
    FILE *f = fopen((base + "/file").c_str(), "w");
    ASSERT_NE(nullptr, f);
    fclose(f);
    struct Case {
        const char *name;
        std::string typed;
        int operation;
        bool original;       // the original place chosen: the path is kept unchecked
        unsigned refused;    // the message of the box, or 0
        std::string stored;  // after OK (after the path was put right when refused)
    } const cases[] = {
        {"a directory that is there", base + "/", RESTOPT_OP_RESTORE, false, 0, base},
        {"one the restore makes", base + "/new/deeper", RESTOPT_OP_RETRIEVE, false, 0, base + "/new/deeper"},
        {"not a full path", "restored/here", RESTOPT_OP_RESTORE, false, RESTDEST_MSG_NOT_FULL, base},
        {"a file", base + "/file", RESTOPT_OP_RETRIEVE, false, RESTDEST_MSG_NOT_DIR, base},
        {"below a file", base + "/file/sub/", RESTOPT_OP_RESTORE, false, RESTDEST_MSG_NOT_DIR, base},
        {"the original place", "restored/here", RESTOPT_OP_RESTORE, true, 0, "restored/here"},
    };
    // Takes the place of the prompts while it lives, which is why the hook can cast guiPrompts()
    // back to it. Boxes are recorded and not shown, so press() returns at once and no second
    // dialog has to be answered.
    BoxRecorder recorder;
    static const Case *now;
    static std::string fallback;
    static std::vector<std::string> seen;
    static bool focused;
    fallback = base;
    DRestoreDestinationDialog::ciSetShownHook([](DRestoreDestinationDialog *d) {
        hvGuiAfter(0, [d] {
            choose(d->ciLocationBox(), now->original ? 0 : 1);
            Widget field = d->ciPathEntry()->getPathField()->getWidget();
            XmTextFieldSetString(field, const_cast<char *>(now->typed.c_str()));
            BoxRecorder *r = static_cast<BoxRecorder *>(guiPrompts());
            press(d, operationOk(now->operation));
            // Copied after the first press and before the second, so it holds what the typed path
            // alone brought up.
            seen = r->boxes;
            // No box means that the first press was accepted and the dialog is ending, so its
            // widgets are left alone from here on.
            if (r->boxes.empty())
                return;
            // Asked straight after the refusal, before the test itself touches the field again.
            focused = XmGetFocusWidget(d->getWidget()) == field;
            XmTextFieldSetString(field, const_cast<char *>(fallback.c_str()));
            press(d, operationOk(now->operation));
        });
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        now = &c;
        recorder.boxes.clear();
        seen.clear();
        focused = false;
        DcgRestoreDestOptions o{};
        o.operation = c.operation;
        // The root is none of the expected results, so a path that was not stored shows up in the
        // comparison.
        strcpy(o.destPath, "/");
        o.subtreePath = 1;
        EXPECT_EQ(0, DRestoreDestinationDialog::ciDoRestoreDestination(&o, nullptr, nullptr));
        EXPECT_EQ(c.stored, o.destPath);
        EXPECT_EQ(c.original ? 1 : 0, o.toOriginal);
        if (!c.refused) {
            // seen[0] is evaluated only when the check fails, and then seen has at least one
            // element.
            EXPECT_TRUE(seen.empty()) << seen[0];
            continue;
        }
        ASSERT_EQ(1u, seen.size());
        char want[NL_MSGTEXT_SIZE];
        // Builds the wanted text from the same message number and the typed path. The search for
        // the path that follows catches a message that has lost its insert, which would be equal
        // on both sides.
        nlsnprintf(want, sizeof want, c.refused, c.typed.c_str());
        EXPECT_EQ(want, seen[0]);
        EXPECT_NE(std::string::npos, seen[0].find(c.typed));
        EXPECT_TRUE(focused);
    }
    DRestoreDestinationDialog::ciSetShownHook(nullptr);
    std::string cmd = "rm -rf '" + base + "'";
    EXPECT_EQ(0, std::system(cmd.c_str()));
}

TEST_F(RestDlgTest, DestinationRetrieveFormHasItsNamesAndTexts)
{
    DcgRestoreDestOptions o{};
    o.operation = RESTOPT_OP_RETRIEVE;
    o.toOriginal = 1;
    o.completePath = 1;
    static std::string okText, title;
    DRestoreDestinationDialog::ciSetShownHook([](DRestoreDestinationDialog *d) {
        noMissingTexts(d);
        EXPECT_STREQ("res23200", XtName(d->getWidget()));
        okText = labelOf(find(d, "*res23203"));
        char *t = nullptr;
        XtVaGetValues(d->getShellWidget(), XmNtitle, &t, nullptr);
        title = t ? t : "";
        EXPECT_EQ(0, d->ciPathBox()->getActiveButton());
        EXPECT_EQ(dUnxTextGet(15524), labelOf(d->ciPathBox()->getButton(0)->getWidget()));
        EXPECT_EQ(dUnxTextGet(15518), labelOf(d->ciPathBox()->getButton(3)->getWidget()));
        // Archived copies were never backed up: no text of the retrieve form says so.
        std::vector<std::string> texts;
        labelsBelow(d->getShellWidget(), texts);
        EXPECT_FALSE(texts.empty());
        // Taken by value, because the text is turned to lower case in place for the search.
        for (std::string t : texts) {
            for (char &c : t)
                c = char(tolower((unsigned char)c));
            for (const char *word : {"backed up", "back up", "backup"})
                EXPECT_EQ(std::string::npos, t.find(word)) << t;
        }
        // The caption keeps the dialogs' margin from the top edge.
        hvGuiSettle();
        EXPECT_GE(hvGuiWhere(find(d, "*caption")).y1 - hvGuiWhere(d->getWidget()).y1, int(D_DIALOG_MARGIN));
        pressLater(d, "*res23203");
    });
    EXPECT_EQ(0, DRestoreDestinationDialog::ciDoRestoreDestination(&o, nullptr, nullptr));
    EXPECT_EQ(dUnxTextGet(15521), okText);
    EXPECT_EQ(dUnxTextGet(15520), title);
    EXPECT_EQ(1, o.completePath);
    DRestoreDestinationDialog::ciSetShownHook(nullptr);
}

namespace {
// The dialog that returnIn typed into and is still waiting: set by it, cleared by the test
// once the dialog has returned; its count tells one dialog from the next at the same address.
MotifDialogShell *waiting = nullptr;
int waitingCount = 0;

// Return typed in a widget of a dialog (the key's Motif action on it); a dialog still up
// half a second later is cancelled, so that the test ends, and *stayed is set.
void returnIn(MotifDialogShell *d, std::function<Widget()> where, const char *action, bool *stayed)
{
    waiting = d;
    // The half-second timer fires whether or not the dialog is still there, so it compares both
    // pointer and count before it acts. If dialog 1 has returned and dialog 2 sits at the same
    // address, the timer of the first holds 1, finds 2 and presses nothing.
    int count = ++waitingCount;
    hvGuiAfter(0, [=] {
        Widget w = where();
        ASSERT_NE(nullptr, w);
        // Gives the widget the keyboard focus first, as it would have when a user types in it.
        XmProcessTraversal(w, XmTRAVERSE_CURRENT);
        // A key event made by hand, with nothing but type, display and window filled in.
        XEvent e{};
        e.type = KeyPress;
        e.xkey.display = XtDisplay(w);
        e.xkey.window = XtWindow(w);
        // Runs the named action directly and does not go through the widget's translations, so
        // each caller names the one that fits its widget: "activate" for the text field,
        // "PrimitiveParentActivate" for a toggle.
        XtCallActionProc(w, const_cast<char *>(action), &e, nullptr, 0);
        hvGuiAfter(500, [=] {
            if (waiting == d && waitingCount == count) {
                *stayed = true;
                press(d, "*res1033");
            }
        });
    });
}
}  // namespace

TEST_F(RestDlgTest, ReturnPressesOkInTheDestinationAndOptionsDialogs)
{
    // Static, because the hooks capture nothing and returnIn keeps its address for the timer.
    static bool stayed;
    // The typed directory of both forms of the destination dialog.
    for (int op : {RESTOPT_OP_RESTORE, RESTOPT_OP_RETRIEVE}) {
        SCOPED_TRACE(op);
        stayed = false;
        DRestoreDestinationDialog::ciSetShownHook([](DRestoreDestinationDialog *d) {
            choose(d->ciLocationBox(), 1);
            returnIn(d, [d] { return d->ciPathEntry()->getPathField()->getWidget(); }, "activate", &stayed);
        });
        DcgRestoreDestOptions o{};
        o.operation = op;
        strcpy(o.destPath, "/tmp");
        o.subtreePath = 1;
        EXPECT_EQ(0, DRestoreDestinationDialog::ciDoRestoreDestination(&o, nullptr, nullptr));
        // Cleared as soon as the dialog has returned. The timer may still be pending, and would
        // otherwise press Cancel in a dialog that has ended.
        waiting = nullptr;
        EXPECT_FALSE(stayed);
        EXPECT_EQ(0u, o.toOriginal);
    }
    DRestoreDestinationDialog::ciSetShownHook(nullptr);
    // A radio button of the options dialog.
    stayed = false;
    DRestoreOptionsDialog::ciSetShownHook([](DRestoreOptionsDialog *d) {
        returnIn(d, [d] { return d->ciKindBox()->getButton(1)->getWidget(); }, "PrimitiveParentActivate", &stayed);
    });
    DcgRestOptions r{};
    r.operation = RESTOPT_OP_RESTORE;
    r.filesAndDirs = 1;
    EXPECT_EQ(0, DRestoreOptionsDialog::ciDoRestoreOptions(&r, nullptr));
    waiting = nullptr;
    EXPECT_FALSE(stayed);
    DRestoreOptionsDialog::ciSetShownHook(nullptr);
    // Return in the file-exists prompt keeps the local file, in both of its forms.
    for (int denied : {0, 1}) {
        SCOPED_TRACE(denied);
        stayed = false;
        DFileExistsDialog::ciSetShownHook([](DFileExistsDialog *d) {
            // The focus is on the apply-to-all toggle, and Return must pass it by: 142 and not 905
            // shows that the toggle stayed off.
            returnIn(d, [d] { return d->ciApplyToAll()->getWidget(); }, "PrimitiveParentActivate", &stayed);
        });
        EXPECT_EQ(142, DFileExistsDialog::ciDoFileExists("a", "/a", "", "", "/a", "", "", denied, nullptr, nullptr));
        waiting = nullptr;
        EXPECT_FALSE(stayed);
    }
    DFileExistsDialog::ciSetShownHook(nullptr);
}

TEST_F(RestDlgTest, OptionsSensitivityRuleAndWrites)
{
    DcgRestOptions o{};
    o.operation = RESTOPT_OP_RESTORE;
    o.filesAndDirs = 1;
    o.replacePrompt = 1;   // replace 0: opens on "ask" and is written back with replace 1
    DRestoreOptionsDialog::ciSetShownHook([](DRestoreOptionsDialog *d) {
        noMissingTexts(d);
        EXPECT_EQ(0, d->ciReplaceBox()->getActiveButton());
        struct Rule {
            int button;
            bool replaceAll, ifNewer;
        } const rules[] = {{1, false, false}, {2, true, true}, {0, false, true}};
        // The order makes every step change something: from "ask", 1 closes the if-newer toggle, 2
        // opens both, and 0 closes the replace-all form again.
        for (const Rule &r : rules) {
            choose(d->ciReplaceBox(), r.button);
            EXPECT_EQ(r.replaceAll, sensitive(d->ciReplaceAllForm())) << r.button;
            EXPECT_EQ(r.ifNewer, sensitive(d->ciIfNewer())) << r.button;
            EXPECT_TRUE(sensitive(d->ciReplaceBox()));
        }
        choose(d->ciKindBox(), 1);
        pressLater(d, "*res1032");
    });
    EXPECT_EQ(0, DRestoreOptionsDialog::ciDoRestoreOptions(&o, nullptr));
    // Three buttons share two flags: "ask" is replace and replacePrompt together, "replace" is
    // replace alone, "do not replace" is neither.
    EXPECT_EQ(1u, o.replacePrompt);
    EXPECT_EQ(1u, o.replace);
    EXPECT_EQ(1u, o.filesOnly);
    // Files only has to replace the filesAndDirs that the record came in with; a sum of 0 means
    // that both other kinds are off.
    EXPECT_EQ(0u, o.filesAndDirs + o.dirsOnly);
    // Do not replace, with both toggles on although greyed: their states are written.
    DRestoreOptionsDialog::ciSetShownHook([](DRestoreOptionsDialog *d) {
        choose(d->ciReplaceBox(), 1);
        d->ciReplaceAll()->setState(1);
        d->ciIfNewer()->setState(1);
        choose(d->ciKindBox(), 2);
        pressLater(d, "*res1032");
    });
    EXPECT_EQ(0, DRestoreOptionsDialog::ciDoRestoreOptions(&o, nullptr));
    EXPECT_EQ(0u, o.replacePrompt + o.replace);
    EXPECT_EQ(1u, o.replaceAll);
    EXPECT_EQ(1u, o.ifNewer);
    EXPECT_EQ(1u, o.dirsOnly);
    // Cancel after changes leaves the record.
    DcgRestOptions before = o;
    DRestoreOptionsDialog::ciSetShownHook([](DRestoreOptionsDialog *d) {
        // Every group is moved away from what the record holds, so a write on Cancel could not go
        // unnoticed.
        choose(d->ciReplaceBox(), 2);
        choose(d->ciKindBox(), 0);
        d->ciIfNewer()->setState(0);
        pressLater(d, "*res1033");
    });
    EXPECT_EQ(101, DRestoreOptionsDialog::ciDoRestoreOptions(&o, nullptr));
    EXPECT_EQ(0, memcmp(&before, &o, sizeof o));
    DRestoreOptionsDialog::ciSetShownHook(nullptr);
}

TEST_F(RestDlgTest, OptionsGreyWhatTheServerForcesAndKeepIt)
{
    // The server forces REPLACE no: the group is grey at its value, and a change cannot get through.
    DcgRestOptions o{};
    // replace and replacePrompt stay 0 from the initialisation, which is why the forced group has
    // to show button 1.
    o.operation = RESTOPT_OP_RESTORE;
    o.forcedMask = RESTOPT_FORCED_REPLACE;
    o.filesAndDirs = 1;
    DRestoreOptionsDialog::ciSetShownHook([](DRestoreOptionsDialog *d) {
        EXPECT_EQ(1, d->ciReplaceBox()->getActiveButton());
        EXPECT_FALSE(sensitive(d->ciReplaceBox()));
        EXPECT_FALSE(sensitive(d->ciReplaceAllForm()));
        EXPECT_FALSE(sensitive(d->ciIfNewer()));   // the rule: do not replace
        // By name and occurrence: the replace group is the second "res21130", its toggles the fifth
        // and sixth.
        EXPECT_EQ(d->ciReplaceBox()->getWidget(), occurrence(d, "res21130", 1));
        EXPECT_EQ(d->ciReplaceAll()->getWidget(), occurrence(d, "res21130", 4));
        EXPECT_EQ(d->ciIfNewer()->getWidget(), occurrence(d, "res21130", 5));
        EXPECT_EQ(d->ciKindBox()->getWidget(), occurrence(d, "res21120", 1));
        hvGuiSettle();
        hvGuiScreenshot("restore-options-forced");
        // Drawn grey: the forced replace choice shows none of the text colour an open choice shows.
        EXPECT_GT(foregroundPixels(d->ciKindBox()->getButton(0)->getWidget()), 20);
        EXPECT_EQ(0, foregroundPixels(d->ciReplaceBox()->getButton(0)->getWidget()));
        // Greying keeps a user out, but these calls still move the widgets. OK therefore has to
        // leave the forced values as they are and cannot simply copy what the group shows.
        choose(d->ciReplaceBox(), 2);
        d->ciReplaceAll()->setState(1);
        pressLater(d, "*res1032");
    });
    EXPECT_EQ(0, DRestoreOptionsDialog::ciDoRestoreOptions(&o, nullptr));
    EXPECT_EQ(0u, o.replace + o.replacePrompt + o.replaceAll);
    // With replace forced to yes, the replace-all toggle stays grey even on "replace".
    DcgRestOptions yes{};
    yes.operation = RESTOPT_OP_RESTORE;
    yes.forcedMask = RESTOPT_FORCED_REPLACE;
    yes.replace = 1;
    DRestoreOptionsDialog::ciSetShownHook([](DRestoreOptionsDialog *d) {
        EXPECT_EQ(2, d->ciReplaceBox()->getActiveButton());
        EXPECT_FALSE(sensitive(d->ciReplaceAllForm()));
        // Only REPLACE is forced, so this toggle goes on following the choice and is open on
        // "replace".
        EXPECT_TRUE(sensitive(d->ciIfNewer()));
        pressLater(d, "*res1032");
    });
    EXPECT_EQ(0, DRestoreOptionsDialog::ciDoRestoreOptions(&yes, nullptr));
    EXPECT_EQ(1u, yes.replace);
    // IFNEWER forced: its toggle is grey under every replace choice and keeps the record's value.
    DcgRestOptions newer{};
    newer.operation = RESTOPT_OP_RETRIEVE;
    newer.forcedMask = RESTOPT_FORCED_IFNEWER;
    newer.replace = 1;
    newer.ifNewer = 1;
    static std::string title;
    DRestoreOptionsDialog::ciSetShownHook([](DRestoreOptionsDialog *d) {
        noMissingTexts(d);
        char *t = nullptr;
        XtVaGetValues(d->getShellWidget(), XmNtitle, &t, nullptr);
        title = t ? t : "";
        // Under 0 and 2 the ordinary rule would open the toggle, so the forced bit has to win on
        // each pass, while the replace group itself stays open.
        for (int b : {0, 1, 2}) {
            choose(d->ciReplaceBox(), b);
            EXPECT_FALSE(sensitive(d->ciIfNewer())) << b;
            EXPECT_TRUE(sensitive(d->ciReplaceBox()));
        }
        // Switched off although grey; the record must still come back with ifNewer 1.
        d->ciIfNewer()->setState(0);
        pressLater(d, "*res1032");
    });
    EXPECT_EQ(0, DRestoreOptionsDialog::ciDoRestoreOptions(&newer, nullptr));
    EXPECT_EQ(1u, newer.ifNewer);
    EXPECT_EQ(1u, newer.replace);
    EXPECT_EQ(dUnxTextGet(15483), title);
    DRestoreOptionsDialog::ciSetShownHook(nullptr);
}

TEST_F(RestDlgTest, PointInTimeOkStoresTheMinuteAndCancelNothing)
{
    DcgDateTime date(hv(2026, 1, 31, 9, 41, 0));
    hvBool_t pitOn = 0;
    DPitRestore::ciSetShownHook([](DPitRestore *d) {
        noMissingTexts(d);
        DateLineSpec_t *l = d->ciDateLine()->ciLine(0);
        EXPECT_EQ(31, l->day->getInt());
        EXPECT_EQ(1, optionOf(l->month));
        EXPECT_EQ(2026, l->year->getInt());
        EXPECT_EQ(9, l->hour->getInt());
        EXPECT_EQ(41, l->minute->getInt());
        // Without a Formats object the line shows a 24-hour clock and has no AM/PM menu.
        EXPECT_EQ(nullptr, l->amPm);
        EXPECT_FALSE(d->ciToggle()->getState());
        hvGuiScreenshot("restore-pit");
        // 31 stays typed while February is chosen: reading clamps it.
        l->month->setActualOption(2);
        d->ciToggle()->setState(1);
        hvGuiAfter(0, [d] { XtCallCallbacks(find(d, "*res1032"), XmNactivateCallback, nullptr); });
    });
    EXPECT_EQ(0, DPitRestore::ciDoPitRestore(&date, pitOn, nullptr));
    // The day is 28, the last of February 2026. The second is 59 although the date came in with 0:
    // the chosen minute counts to its end.
    EXPECT_TRUE(sameDate(hv(2026, 2, 28, 9, 41, 59), date.cgGetDateTime()));
    EXPECT_EQ(1, pitOn);
    // Cancel after changes: neither the date nor the flag moves.
    DPitRestore::ciSetShownHook([](DPitRestore *d) {
        EXPECT_TRUE(d->ciToggle()->getState());
        d->ciToggle()->setState(0);
        typeInto(d->ciDateLine()->ciLine(0)->year, "2030");
        hvGuiAfter(0, [d] { XtCallCallbacks(find(d, "*res1033"), XmNactivateCallback, nullptr); });
    });
    // The results of the first run go in again, so the toggle opens switched on, and Cancel has to
    // leave the new date and flag and not the very first ones.
    EXPECT_EQ(101, DPitRestore::ciDoPitRestore(&date, pitOn, nullptr));
    EXPECT_TRUE(sameDate(hv(2026, 2, 28, 9, 41, 59), date.cgGetDateTime()));
    EXPECT_EQ(1, pitOn);
    DPitRestore::ciSetShownHook(nullptr);
}

TEST_F(RestDlgTest, DateLineDayAndYearLimits)
{
    // The day is held to the month: 29 in February 2024, 28 in 2026, 30 in April, and an empty
    // field reads as 1. The year is held between 1970 and 2089, so 2100 gives 2089 and 1900 gives
    // 1970.
    struct Case {
        int month;
        const char *day;
        const char *year;
        int wantDay, wantYear;
    } const cases[] = {
        {2, "31", "2024", 29, 2024}, {2, "31", "2026", 28, 2026}, {4, "31", "2026", 30, 2026},
        {1, "", "2026", 1, 2026},     {3, "15", "2100", 15, 2089}, {3, "15", "1900", 15, 1970},
    };
    static const Case *current;
    static nfDate read;
    DPitRestore::ciSetShownHook([](DPitRestore *d) {
        DateLineSpec_t *l = d->ciDateLine()->ciLine(0);
        typeInto(l->year, current->year);
        // Typed while the line still shows January, where 31 is a valid day. The month changed
        // afterwards makes it too large, so the cut has to happen when the line is read.
        typeInto(l->day, current->day);
        l->month->setActualOption(current->month);
        // Read while the dialog is up and kept in a static. The run then ends with Cancel, since
        // this test is about reading the line and not about storing it.
        d->ciDateLine()->ciGetDateSettings(&read, DATELINE_SECOND_END);
        hvGuiAfter(0, [d] { d->ciPressCancel(); });
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.day) + " " + c.year);
        current = &c;
        DcgDateTime date(hv(2026, 1, 10, 0, 0, 0));
        hvBool_t on = 0;
        EXPECT_EQ(101, DPitRestore::ciDoPitRestore(&date, on, nullptr));
        EXPECT_EQ(c.wantDay, read.day);
        EXPECT_EQ(c.month, read.mon);
        EXPECT_EQ(c.wantYear, GetTwo(read.year));
    }
    DPitRestore::ciSetShownHook(nullptr);
}

TEST_F(RestDlgTest, TwelveHourClockInThePointInTimeDialog)
{
    // Made before the first dialog and alive to the end of the test: 4 gives the 12-hour clock, 2
    // puts the day first.
    Formats twelve(4, 2);
    // Covers the turns of the clock: 0 shows as 12 AM, 12 as 12 PM, 13 as 1 PM. OK without a
    // change has to turn each pair back into the hour it came from.
    struct Case {
        int hour24, shownHour, amPm;
    } const cases[] = {{0, 12, DATELINE_AM}, {11, 11, DATELINE_AM}, {12, 12, DATELINE_PM},
                       {13, 1, DATELINE_PM}, {23, 11, DATELINE_PM}};
    static const Case *current;
    static bool dayFirst;
    DPitRestore::ciSetShownHook([](DPitRestore *d) {
        DateLineSpec_t *l = d->ciDateLine()->ciLine(0);
        ASSERT_NE(nullptr, l->amPm);
        EXPECT_EQ(current->shownHour, l->hour->getInt());
        EXPECT_EQ(current->amPm, optionOf(l->amPm));
        EXPECT_EQ(12, l->hour->getField()->getMaximum());
        // DATEFORMAT 2: the day field comes before the month menu in the line.
        Range day = hvGuiWhere(l->day->getWidget()), month = hvGuiWhere(l->month->getWidget());
        dayFirst = day.x1 < month.x1;
        hvGuiAfter(0, [d] { d->ciPressOk(); });
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hour24);
        current = &c;
        DcgDateTime date(hv(2026, 6, 15, c.hour24, 30, 0));
        hvBool_t on = 1;
        EXPECT_EQ(0, DPitRestore::ciDoPitRestore(&date, on, nullptr));
        EXPECT_EQ(c.hour24, date.cgGetDateTime().hour);
        EXPECT_EQ(30, date.cgGetDateTime().min);
        EXPECT_TRUE(dayFirst);
    }
    // 12 typed with PM is noon; 0 typed with PM is noon too, with AM midnight.
    struct Typed {
        const char *hour;
        int amPm, hour24;
    } const typed[] = {{"12", DATELINE_PM, 12}, {"12", DATELINE_AM, 0}, {"0", DATELINE_PM, 12}, {"0", DATELINE_AM, 0},
                       {"7", DATELINE_PM, 19}};
    static const Typed *t;
    DPitRestore::ciSetShownHook([](DPitRestore *d) {
        DateLineSpec_t *l = d->ciDateLine()->ciLine(0);
        typeInto(l->hour, t->hour);
        l->amPm->setActualOption(t->amPm);
        hvGuiAfter(0, [d] { d->ciPressOk(); });
    });
    for (const Typed &c : typed) {
        t = &c;
        DcgDateTime date(hv(2026, 6, 15, 5, 0, 0));
        hvBool_t on = 1;
        EXPECT_EQ(0, DPitRestore::ciDoPitRestore(&date, on, nullptr));
        EXPECT_EQ(c.hour24, date.cgGetDateTime().hour) << c.hour << " " << c.amPm;
    }
    DPitRestore::ciSetShownHook(nullptr);
}

TEST_F(RestDlgTest, DateRangeWritesBothDatesAndTheModeOnlyOnOk)
{
    // Both dates start at second 30, so that the two roundings show: the first goes down to 0 and
    // the second up to 59, and the range takes in both end minutes whole.
    nfDate dates[2] = {nf(2025, 3, 1, 8, 15, 30), nf(2025, 3, 31, 17, 45, 30)};
    unsigned char mode = 2;
    DSetDateDialog::ciSetShownHook([](DSetDateDialog *s) {
        noMissingTexts(s->ciDialog());
        EXPECT_EQ(2, optionOf(s->ciModeMenu()));
        EXPECT_EQ(5, s->ciModeMenu()->getOptionCount());
        EXPECT_EQ(15, s->ciLine(0)->minute->getInt());
        EXPECT_EQ(17, s->ciLine(1)->hour->getInt());
        s->ciModeMenu()->setActualOption(5);
        // 31 is not a day of April, so the second date comes back as the 30th; the first line is
        // not touched and keeps its day.
        typeInto(s->ciLine(1)->day, "31");
        s->ciLine(1)->month->setActualOption(4);
        hvGuiAfter(0, [s] { XtCallCallbacks(find(s->ciDialog(), "*res1032"), XmNactivateCallback, nullptr); });
    });
    EXPECT_EQ(0, DSetDateDialog::ciDoSetDateDialog(nullptr, dates, "Modified", &mode));
    EXPECT_EQ(5, mode);
    nfDate first = nf(2025, 3, 1, 8, 15, 0), second = nf(2025, 4, 30, 17, 45, 59);
    EXPECT_EQ(0, memcmp(&first, &dates[0], sizeof first));
    EXPECT_EQ(0, memcmp(&second, &dates[1], sizeof second));
    // Cancel: dates and mode as they were, the answer 0 all the same.
    nfDate kept[2];
    memcpy(kept, dates, sizeof kept);
    DSetDateDialog::ciSetShownHook([](DSetDateDialog *s) {
        s->ciModeMenu()->setActualOption(1);
        typeInto(s->ciLine(0)->year, "2001");
        hvGuiAfter(0, [s] { XtCallCallbacks(find(s->ciDialog(), "*res1033"), XmNactivateCallback, nullptr); });
    });
    // Cancel answers 0 just as OK does, so a caller cannot tell the two apart by the answer. Only
    // the unchanged bytes and mode show that nothing was taken over.
    EXPECT_EQ(0, DSetDateDialog::ciDoSetDateDialog(nullptr, dates, "Modified", &mode));
    EXPECT_EQ(5, mode);
    EXPECT_EQ(0, memcmp(kept, dates, sizeof kept));
    DSetDateDialog::ciSetShownHook(nullptr);
}

TEST_F(RestDlgTest, RestartableButtonsFollowTheHighlightAndAnswerWithTheRowsIndex)
{
    char owner1[] = "alice", owner2[] = "bob", src1[] = "/home/alice/*", src2[] = "/srv/data/*", dst[] = "";
    // The first member is the index that is answered. 4 and 9 differ from the rows' positions 0
    // and 1, so an answer with the position would be noticed. The texts are pointers into the
    // arrays above, which have to stay valid while a dialog uses the rows.
    RestartSessionRow rows[2] = {
        {4, owner1, {15039, 15035, 15038}, src1, dst, nf(2026, 12, 28, 10, 5, 0)},
        {9, owner2, {15030, 15036, 15037}, src2, dst, nf(2026, 12, 29, 11, 6, 0)},
    };
    LinkedList_t *list = new_LinkedList(nullptr);
    ASSERT_NE(nullptr, list);
    list->llInsertAtBottom(list, &rows[0]);
    list->llInsertAtBottom(list, &rows[1]);
    // 77 belongs to no row: finding it afterwards means that index was not written. Only a single
    // highlighted row gives an answer with an index, 0 for Restart and 923 for Delete.
    struct Case {
        std::vector<int> highlighted;
        const char *button;
        int answer;
        unsigned int index;
    } const cases[] = {
        {{}, "*res21601", 101, 77},       // nothing highlighted: Restart does nothing, Cancel follows
        {{1}, "*res21601", 0, 9},
        {{0}, "*res21602", 923, 4},
        {{0, 1}, "*res21602", 101, 77},   // two: Delete does nothing, Cancel follows
    };
    static const Case *current;
    DRestartableDialog::ciSetShownHook([](DRestartableDialog *d) {
        noMissingTexts(d);
        EXPECT_EQ(2, d->ciList()->getNumberOfCells());
        for (int i : current->highlighted)
            d->ciList()->setHighlight(i, 1);
        d->ciList()->Refresh();
        // The highlight was set by a call and not by a click, so the test brings the buttons into
        // line itself before it looks at them.
        d->SetButtonSensitivity();
        bool one = current->highlighted.size() == 1;
        EXPECT_EQ(one, sensitive(d->ciRestartButton()));
        EXPECT_EQ(one, sensitive(d->ciDeleteButton()));
        if (one && current->answer == 0)
            hvGuiScreenshot("restore-restartable");
        std::string b = current->button;
        // With no row or two rows the first press leaves the dialog open, and Cancel has to end
        // it. With one row the first press already ends it, and a second would reach a dialog that
        // is closing.
        hvGuiAfter(0, [d, b, one] {
            press(d, b.c_str());
            if (!one)
                press(d, "*res1033");
        });
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.highlighted.size());
        current = &c;
        unsigned int index = 77;
        EXPECT_EQ(c.answer, DRestartableDialog::ciDoRestartable(nullptr, nullptr, list, &index));
        EXPECT_EQ(c.index, index);
    }
    // A click on a row highlights it alone and opens the buttons; a second click closes them.
    DRestartableDialog::ciSetShownHook([](DRestartableDialog *d) {
        d->ciList()->ClickCell(d->ciList()->getEntry(0)->data, 0, 1);
        EXPECT_TRUE(sensitive(d->ciRestartButton()));
        // Row 1 takes the highlight over from row 0. There is still exactly one, so the buttons
        // stay open; clicking row 1 once more leaves none and closes them.
        d->ciList()->ClickCell(d->ciList()->getEntry(1)->data, 1, 1);
        EXPECT_TRUE(sensitive(d->ciRestartButton()));
        d->ciList()->ClickCell(d->ciList()->getEntry(1)->data, 1, 1);
        EXPECT_FALSE(sensitive(d->ciRestartButton()));
        pressLater(d, "*res1033");
    });
    unsigned int index = 77;
    EXPECT_EQ(101, DRestartableDialog::ciDoRestartable(nullptr, nullptr, list, &index));
    // An empty list: only Cancel ends it.
    LinkedList_t *empty = new_LinkedList(nullptr);
    DRestartableDialog::ciSetShownHook([](DRestartableDialog *d) {
        EXPECT_FALSE(sensitive(d->ciRestartButton()));
        EXPECT_FALSE(sensitive(d->ciDeleteButton()));
        pressLater(d, "*res1033");
    });
    EXPECT_EQ(101, DRestartableDialog::ciDoRestartable(nullptr, nullptr, empty, &index));
    // Set to 77 before the previous dialog, so neither of the last two cancelled runs has written
    // to it.
    EXPECT_EQ(77u, index);
    DRestartableDialog::ciSetShownHook(nullptr);
    // The test owns both lists and frees them only after the last dialog that was given them.
    delete_LinkedList(empty);
    delete_LinkedList(list);
}

TEST_F(RestDlgTest, PromptSeamRunsTheDialogs)
{
    // Making the object is enough for guiPrompts() to lead to the real dialogs, so it has to live
    // through all the calls below.
    MotifPrompts prompts;
    DcgRestOptions o{};
    o.operation = RESTOPT_OP_RESTORE;
    o.filesAndDirs = 1;
    DRestoreOptionsDialog::ciSetShownHook([](DRestoreOptionsDialog *d) { pressLater(d, "*res1032"); });
    EXPECT_EQ(0, guiPrompts()->ciDoRestoreOptions(&o, nullptr));
    DRestoreOptionsDialog::ciSetShownHook(nullptr);
    DcgRestoreDestOptions dst{};
    dst.operation = RESTOPT_OP_RESTORE;
    dst.toOriginal = 1;
    DRestoreDestinationDialog::ciSetShownHook([](DRestoreDestinationDialog *d) { pressLater(d, "*res1033"); });
    // The dialogs are ended in different ways, with OK, Cancel and a button of their own, to show
    // that the seam passes each answer on unchanged.
    EXPECT_EQ(101, guiPrompts()->ciDoRestoreDestination(&dst, nullptr));
    DRestoreDestinationDialog::ciSetShownHook(nullptr);
    DFileExistsDialog::ciSetShownHook([](DFileExistsDialog *d) { pressLater(d, "*res21309"); });
    EXPECT_EQ(141, guiPrompts()->ciDoFileExists("f", "/d", "", "", "/s", "", "", 0, nullptr));
    DFileExistsDialog::ciSetShownHook(nullptr);
    DcgDateTime date(hv(2026, 1, 1, 0, 0, 0));
    hvBool_t on = 0;
    DPitRestore::ciSetShownHook([](DPitRestore *d) { hvGuiAfter(0, [d] { d->ciPressOk(); }); });
    EXPECT_EQ(0, guiPrompts()->ciDoPitRestore(&date, on, nullptr));
    // The date came in with second 0. 59 shows that the dialog wrote through the seam into the
    // caller's object and did not merely answer 0.
    EXPECT_EQ(59, date.cgGetDateTime().sec);
    DPitRestore::ciSetShownHook(nullptr);
}
