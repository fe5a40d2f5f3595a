// Tests of hvk's windows in-process: message boxes, window geometry, the directory chooser, the login dialogs, connection facts, about box, help, trace console and the hub with its menus' letters.
#include "test/gui/guitest.h"
#include <Xm/CascadeB.h>
#include <Xm/FileSB.h>
#include <Xm/PushB.h>
#include <Xm/Text.h>
#include <X11/Xutil.h>
#include <Xm/Xm.h>
#include <signal.h>
#include <sys/stat.h>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/hub/dcgtrace.h"
#include "client/comgui/shared/dcgtxtstore.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/hub/dabout.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/hub/dconninfo.h"
#include "client/unx/motif/hub/dguiseams.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/shared/dhelpview.h"
#include "client/unx/motif/hub/dhub.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/hub/dlogin.h"
#include "client/unx/motif/shared/devpump.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/hub/dtracewin.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/mot3line.h"
#include "client/unx/motif/framework/motfsel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motsimple.h"
#include "client/unx/motif/framework/mottext.h"
#include "common/com/loginhook.h"
#include "common/nls/nllog.h"
#include "common/nls/veqnls.h"
#include "common/ut/trace.h"
#include "test/gui/doubles/doubles.h"

namespace {

// Every window a test opened, for the missing-text scan at its end.
std::vector<std::string> missing;
// Help locations read once from the help volume in SetUpTestSuite. Tests look a window's name up
// here to prove that the window has a help section.
std::set<std::string> helpSections;

// The hits are only collected here. TearDownTestSuite expects the list to be empty, so a missing
// text is reported after the last test and not by the test that opened the window.
void scan(Widget w)
{
    for (const std::string &m : hvGuiMissingTexts(w))
        missing.push_back(m);
}

// Runs the activate callbacks directly, without an X event. Xt does not look at sensitivity on
// this path, so a greyed button's callbacks run too. The ASSERT leaves only this function; the
// caller goes on.
void press(Widget w)
{
    ASSERT_NE(w, nullptr);
    XmPushButtonCallbackStruct cbs{};
    cbs.reason = XmCR_ACTIVATE;
    XtCallCallbacks(w, XmNactivateCallback, &cbs);
}

// The message box shown last (a simple dialog), or null.
MotifSimpleDialog *topBox()
{
    MotifApplication *app = hvGuiApp();
    // Searches from the newest shell back, so with nested windows the innermost box is found.
    // Shells of other types fail the cast and are passed over.
    for (int i = app->getShellCount() - 1; i >= 0; i--)
        if (auto *d = dynamic_cast<MotifSimpleDialog *>(app->getShell(i)))
            return d;
    return nullptr;
}

// The shown window of that name made last.
MotifDialogShell *shellNamed(const char *name)
{
    MotifApplication *app = hvGuiApp();
    for (int i = app->getShellCount() - 1; i >= 0; i--)
        if (auto *d = dynamic_cast<MotifDialogShell *>(app->getShell(i)))
            if (d->getName() && strcmp(d->getName(), name) == 0)
                return d;
    return nullptr;
}

std::string title(MotifDialogShell *d)
{
    char *t = nullptr;
    // A shell hands out its own title pointer here, so the string is copied into the result and
    // not freed, unlike the compound string in label().
    XtVaGetValues(d->getShellWidget(), XmNtitle, &t, nullptr);
    return t ? t : "";
}

// Turns a widget's compound string label into plain text. Motif gives out a copy of the label and
// XmStringUnparse allocates its result, so both are released here. A widget without a label yields
// "".
std::string label(Widget w)
{
    XmString s = nullptr;
    XtVaGetValues(w, XmNlabelString, &s, nullptr);
    char *t = s ? (char *)XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL) : nullptr;
    std::string out = t ? t : "";
    XtFree(t);
    if (s)
        XmStringFree(s);
    return out;
}

// Answers the next box with its button n, noting what it showed.
struct BoxSeen {
    // The strings describe the box answered last, while shown counts the boxes answered. A test
    // that expects exactly one box checks shown for 1.
    std::string title, button1, button2, text;
    int shown = 0;
};
void answerBox(int button, BoxSeen *seen, unsigned long ms = 100)
{
    // Has to be armed before the call that opens the box, because that call returns only once a
    // button is pressed; the timer runs inside the box's event loop. seen is kept as a bare
    // pointer and must live until the box is answered.
    hvGuiAfter(ms, [button, seen] {
        MotifSimpleDialog *d = topBox();
        if (!d) {
            // No box is up yet, so it looks again every 100 ms. The first delay is therefore the
            // earliest moment of an answer, not a deadline.
            answerBox(button, seen, 100);
            return;
        }
        seen->shown++;
        // Everything is noted before the press, since the press ends the box and its widgets may
        // go with it.
        seen->title = title(d);
        Widget b1 = hvGuiFind(d->getWidget(), "*button1");
        Widget b2 = hvGuiFind(d->getWidget(), "*button2");
        seen->button1 = b1 ? label(b1) : "";
        seen->button2 = b2 ? label(b2) : "";
        scan(d->getShellWidget());
        // Any number other than 1 means button2.
        press(button == 1 ? b1 : b2);
    });
}

class SpineTest : public GuiTest {
protected:
    // One set of prompts, windows and help serves all tests of the suite. Only dir is made anew
    // for each test.
    static MotifPrompts *prompts;
    static MotifWindows *windows;
    static DUnxHelp *help;
    std::string dir;

    static void SetUpTestSuite()
    {
        // The catalogue is opened first, ahead of the objects and windows that show its texts. If
        // it cannot be opened the ASSERT leaves this function and nothing below is set up.
        ASSERT_TRUE(hvGuiOpenCatalogue());
        MotifMessageSetFunction(dUnxTextGetCB, hvGuiApp());
        gSoup.application = hvGuiApp();
        applicationBaseWidget = hvGuiApp()->getTopLevel();
        prompts = new MotifPrompts();
        windows = new MotifWindows();
        // The 1 overwrites a value inherited from the environment, so the tests do not depend on
        // the user's own setting. It is set before the help object is made and asked for its path.
        setenv("HVK_DIR", HV_TEST_CATALOG_DIR, 1);
        help = new DUnxHelp(HELP_VOLUME_PATTERN, HELP_GETTING_STARTED_PATTERN);
        // gSoup only borrows the pointer; the suite owns the help object and deletes it in
        // TearDownTestSuite.
        gSoup.help = help;
        for (auto &[location, section] : DHelpReadVolume(help->LocateNLSVolume(help->cgHelpPath())))
            helpSections.insert(location);
    }

    static void TearDownTestSuite()
    {
        // The shared pointer is cleared before the object is deleted, so that gSoup does not point
        // at freed memory.
        gSoup.help = nullptr;
        delete help;
        delete windows;
        delete prompts;
        gSoup.application = nullptr;
        // Judged once for the whole suite. The printed list names every missing text that scan()
        // gathered from the windows.
        EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
        hvGuiCloseCatalogue();
    }

    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X's in place, so it needs the string's own
        // writable buffer. Afterwards pattern holds the real directory name.
        std::string pattern = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/hvspine.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }

    void TearDown() override
    {
        // Takes the log, trace and pid files of the test with it, whatever the test's outcome.
        std::filesystem::remove_all(dir);
        GuiTest::TearDown();
    }
};
MotifPrompts *SpineTest::prompts = nullptr;
MotifWindows *SpineTest::windows = nullptr;
DUnxHelp *SpineTest::help = nullptr;

TEST_F(SpineTest, MessageBoxesAnswerByKind)
{
    // Each row gives the kind, the button pressed, the expected answer and the two labels. Kinds 1
    // and 3 have a single button and answer 1. Kinds 2 and 4 have two, where the first answers 1
    // and the second 0: kind 4 with button 2 is "No" and gives 0.
    struct Case {
        int kind, button, answer;
        const char *b1, *b2;
    } cases[] = {
        {1, 1, 1, "OK", ""}, {2, 1, 1, "OK", "Cancel"}, {2, 2, 0, "OK", "Cancel"},
        {3, 1, 1, "OK", ""}, {4, 1, 1, "Yes", "No"},    {4, 2, 0, "Yes", "No"},
    };
    for (const Case &c : cases) {
        BoxSeen seen;
        // Armed before the box is opened in the next line, which blocks until this answer arrives.
        answerBox(c.button, &seen);
        EXPECT_EQ(msgAlertBoxString("A question or a notice", c.kind, nullptr), c.answer) << c.kind;
        EXPECT_EQ(seen.shown, 1);
        EXPECT_EQ(seen.title, "Backup Client");
        EXPECT_EQ(seen.button1, c.b1);
        EXPECT_EQ(seen.button2, c.b2);
    }
    // An empty text or an unknown kind shows nothing.
    int before = hvGuiApp()->getShellCount();
    // Without a box the result is that of the kind's last button: 1 for the one-button kinds 1 and
    // 3, 0 for kinds 2 and 4. The unknown kind 7 gives 0 although it has a text. No answer is
    // armed here, so a box that did show would block the test.
    EXPECT_EQ(msgAlertBoxString("", 1, nullptr), 1);
    EXPECT_EQ(msgAlertBoxString("", 2, nullptr), 0);
    EXPECT_EQ(msgAlertBoxString("", 3, nullptr), 1);
    EXPECT_EQ(msgAlertBoxString("", 4, nullptr), 0);
    EXPECT_EQ(msgAlertBoxString("text", 7, nullptr), 0);
    // An unchanged number of shells shows that none of the five calls left a window behind.
    EXPECT_EQ(hvGuiApp()->getShellCount(), before);

    // A catalogue message, and the box of a catalogue that cannot be read.
    BoxSeen nls;
    answerBox(1, &nls);
    EXPECT_EQ(msgAlertBoxNLS(5009, 1, "Own title"), 1);
    EXPECT_EQ(nls.title, "Own title");
    BoxSeen broken;
    answerBox(1, &broken);
    msgAlertString("VEQ0101E The message catalogue cannot be opened.");
    // The two titles differ in case only: "error" for the VEQ0101E text, "Error" for the VEQ1038E
    // text further down. The comparisons are exact, so a change of case fails here.
    EXPECT_EQ(broken.title, "error");
    EXPECT_EQ(broken.button1, "OK");
    BoxSeen severe;
    answerBox(1, &severe);
    msgAlertString("VEQ1038E Not valid here: 'x'");
    EXPECT_EQ(severe.title, "Error");
}

TEST_F(SpineTest, InformationTextsGoToTheTraceOrElseTheErrorLog)
{
    std::string log = dir + "/hvkerror.log";
    // Moves the error log into the test's directory. The name and the options are global to the
    // process, so both are put back at the end of the test.
    nlResetErrorLogName(log.c_str());
    nlOptionValues_t v = {};
    v.clientType = 2;
    v.errorLogRetention = NL_NO_PRUNING;
    v.dateFormat = 1;
    v.timeFormat = 1;
    nlSetOptionValues(&v);
    // Opens the file again on each call, so it sees what was written since the last look. A log
    // that does not exist reads as "".
    auto slurp = [&] {
        std::ifstream in(log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // The flag is global. It is saved here and restored after the trace part; 0 makes sure that
    // the first texts cannot go to the trace.
    int traced = Trace[TR_GENERAL];
    Trace[TR_GENERAL] = 0;
    // Keeps the texts out of the test's output. Googletest allows one capture at a time, so each
    // is ended before the next begins.
    testing::internal::CaptureStderr();
    msgInfoString("VEQ0999I Kept in the error log");
    // Empty and null texts must be accepted without a crash; only the first text is looked for in
    // the log.
    msgInfoString("");
    msgInfoString(nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(slurp().find("VEQ0999I Kept in the error log"), std::string::npos) << slurp();
    // While the trace is written the text goes there instead.
    std::string tracePath = dir + "/trace.out";
    // The trace object exists before the file is begun, the file before tracing starts, and the
    // flag is raised last, so the next text finds a trace that is ready to take it.
    ASSERT_EQ(new_TraceObject(), 0u);
    ASSERT_EQ(trBegin(tracePath.c_str()), 0);
    trStartTracing();
    Trace[TR_GENERAL] = 1;
    testing::internal::CaptureStderr();
    msgInfoString("VEQ0998I Kept in the trace");
    testing::internal::GetCapturedStderr();
    // Closed before the file is read back, so that the text is no longer held in the trace's own
    // buffers.
    trClose();
    Trace[TR_GENERAL] = traced;
    std::ifstream t(tracePath);
    std::stringstream traceText;
    traceText << t.rdbuf();
    EXPECT_NE(traceText.str().find("VEQ0998I Kept in the trace"), std::string::npos) << traceText.str();
    // The text must be in one place only: finding it in the log as well would mean it was written
    // twice.
    EXPECT_EQ(slurp().find("VEQ0998I"), std::string::npos) << slurp();
    // Puts the global options and the log name back for the tests that follow in this process.
    nlSetOptionValues(nullptr);
    nlResetErrorLogName(NL_DEFAULT_ERRORLOG);
}

TEST_F(SpineTest, WindowGeometryInThousandthsOfTheScreen)
{
    // The arguments are thousandths, screen size and smallest result: 500 of 1280 is 500 * 1280 /
    // 1000 = 640. Zero or less gives the smallest result (0 becomes 20, -5 becomes 1), and more
    // than 1000 is cut to the screen, so 1500 gives 1280.
    EXPECT_EQ(DBaseWindowToPixels(500, 1280, 20), 640);
    EXPECT_EQ(DBaseWindowToPixels(500, 1024, 20), 512);
    EXPECT_EQ(DBaseWindowToPixels(0, 1280, 20), 20);
    EXPECT_EQ(DBaseWindowToPixels(-5, 1024, 1), 1);
    EXPECT_EQ(DBaseWindowToPixels(1500, 1280, 1), 1280);
    EXPECT_EQ(DBaseWindowToThousandths(640, 1280), 500);
    EXPECT_EQ(DBaseWindowToThousandths(1, 1280), 1);   // 0.78 rounds up
    EXPECT_EQ(DBaseWindowToThousandths(0, 1280), 0);

    MotifApplication *app = hvGuiApp();
    DcgBaseDataServer store;
    app->setBaseDataServer(&store, &dDataServerAccess);
    // Three remembered windows: "Win" is complete, "Half" holds values out of range at both ends,
    // and "Only" has a width without a height.
    hvDataStoreSetLines(&store, {"Win.Width=500", "Win.Height=300", "Win.PositionX=100", "Win.PositionY=50",
                                 "Half.Width=0", "Half.Height=0", "Half.PositionX=0", "Half.PositionY=2000",
                                 "Only.Width=400"});
    DBaseWindow *w = new DBaseWindow(app, app, "geometry");
    int x, y, width, height;
    // Values out of range are clamped on reading. Sizes of 0 become 20, position 0 becomes 1, and
    // 2000 thousandths of the height end at the screen's 1024.
    w->ciStoredGeometry("Half", &x, &y, &width, &height);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 20);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1024);
    w->ciStoredGeometry("Only", &x, &y, &width, &height);
    EXPECT_EQ(width, -1);   // no height: the natural size
    EXPECT_EQ(x, -1);
    w->manageAt("Win");
    hvGuiSettle();
    int gx = 0, gy = 0, gw = 0, gh = 0;
    w->getPosition(&gx, &gy, &gw, &gh);
    // On the 1280 x 1024 screen "Win" becomes 500 -> 640 wide, 300 -> 307.2 -> 307 high, 100 ->
    // 128 across and 50 -> 51.2 -> 51 down.
    EXPECT_EQ(gw, 640);
    EXPECT_EQ(gh, 307);
    EXPECT_EQ(gx, 128);
    EXPECT_EQ(gy, 51);
    // Hiding stores where it is.
    w->ciHideWindow();
    int stored = 0;
    // The way back must give the same numbers, or a window would drift each time it is hidden and
    // shown: 640 of 1280 is 500 again, and 128 is 100.
    EXPECT_EQ(store.getInt("Win.Width", &stored), 1);
    EXPECT_EQ(stored, 500);
    EXPECT_EQ(store.getInt("Win.PositionX", &stored), 1);
    EXPECT_EQ(stored, 100);
    delete w;
    // The application only holds the address of store, which is a local variable, so it is
    // detached before the test returns. The window is deleted first, while the store is still
    // attached.
    app->setBaseDataServer(nullptr, nullptr);
}

// A remembered geometry that does not fit the screen (a maximised window, a smaller screen, a
// window dragged past an edge) is shrunk to what the screen leaves beside the frame and moved in
// so that the frame lies on the screen.
TEST_F(SpineTest, StoredGeometryIsPulledOntoTheScreen)
{
    // The measured frame is 7 pixels at the left, right and bottom and 30 at the top. On 1280 x
    // 1024 that leaves 1280 - 14 = 1266 by 1024 - 37 = 987 for the contents.
    const DBaseWindowFrame none{0, 0, 0, 0}, mwm{7, 30, 7, 7};
    // A size that fits is kept and only the position moves: 400 x 300 at 1000,900 goes to x = 1280
    // - 7 - 400 = 873 and y = 1024 - 7 - 300 = 717. A position of -1 stays -1, though the size is
    // still shrunk. A size of -1 also stays, and counts as the minimum of 20 when the position is
    // worked out: 1280 - 7 - 20 = 1253.
    const struct {
        const char *what;
        DBaseWindowFrame frame;
        int x, y, w, h;              // asked for
        int fx, fy, fw, fh;          // fitted
    } cases[] = {
        {"fits as it is", mwm, 100, 100, 640, 480, 100, 100, 640, 480},
        {"maximised: inside of the whole screen", mwm, 7, 30, 1266, 987, 7, 30, 1266, 987},
        {"larger than the screen less the frame", mwm, 13, 48, 1266, 993, 7, 30, 1266, 987},
        {"off the right and bottom edges", mwm, 1000, 900, 400, 300, 873, 717, 400, 300},
        {"frame off the top left corner", mwm, 1, 1, 400, 300, 7, 30, 400, 300},
        {"the window manager places it", mwm, -1, -1, 1400, 1100, -1, -1, 1266, 987},
        {"natural size near the edge", mwm, 1270, 1020, -1, -1, 1253, 997, -1, -1},
        {"no frame measured", none, 1000, 900, 1400, 300, 0, 724, 1280, 300},
        {"never below the minimum", mwm, 5, 5, 40, 40, 7, 30, 40, 40},
    };
    for (const auto &c : cases) {
        // The function changes all four values in place, so it works on copies and the table keeps
        // what was asked for.
        int x = c.x, y = c.y, w = c.w, h = c.h;
        DBaseWindowFitToScreen(&x, &y, &w, &h, 1280, 1024, c.frame, DBASEWIN_MIN_SIZE);
        EXPECT_EQ(x, c.fx) << c.what;
        EXPECT_EQ(y, c.fy) << c.what;
        EXPECT_EQ(w, c.fw) << c.what;
        EXPECT_EQ(h, c.fh) << c.what;
    }
    // A screen too small for the minimum beside the frame keeps the minimum, at the frame's edge.
    int x = 50, y = 50, w = 100, h = 100;
    // Beside the frame this screen leaves 30 - 14 = 16 across and 30 - 37 = -7 down, both under
    // the minimum. The minimum wins, and the position falls back to the frame's left and top
    // widths, 7 and 30.
    DBaseWindowFitToScreen(&x, &y, &w, &h, 30, 30, mwm, DBASEWIN_MIN_SIZE);
    EXPECT_EQ(w, DBASEWIN_MIN_SIZE);
    EXPECT_EQ(h, DBASEWIN_MIN_SIZE);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 30);
}

TEST_F(SpineTest, DirectoryChooser)
{
    std::filesystem::create_directories(dir + "/sub");
    // Arms one press of OK or Cancel. Unlike answerBox() it looks a single time, so the chooser
    // has to be up within 300 ms.
    auto answer = [](bool ok) {
        hvGuiAfter(300, [ok] {
            MotifFileSelectionDialog *box = MotifFileSelectionDialog::getOpenDialog();
            ASSERT_NE(box, nullptr);
            scan(box->getShellWidget());
            // The path fields and so the box are wide enough for a path of 60 characters.
            std::string sixty(60, 'x');
            XmString sample = XmStringCreateLocalized(sixty.data());
            XmFontList fonts = nullptr;
            for (unsigned char child : {XmDIALOG_FILTER_TEXT, XmDIALOG_TEXT}) {
                Widget text = XmFileSelectionBoxGetChild(box->getWidget(), child);
                ASSERT_NE(text, nullptr);
                Dimension width = 0;
                // The sample is measured in the field's own font, so the check holds whatever font
                // the display gives.
                XtVaGetValues(text, XmNwidth, &width, XmNfontList, &fonts, nullptr);
                EXPECT_GE(int(width), int(XmStringWidth(fonts, sample))) << int(child);
            }
            XmStringFree(sample);
            press(XmFileSelectionBoxGetChild(box->getWidget(), ok ? XmDIALOG_OK_BUTTON : XmDIALOG_CANCEL_BUTTON));
        });
    };
    // path goes in as the starting directory and comes out as the choice. The root is answered as
    // an empty string, not as "/".
    char path[1024] = "/";
    answer(true);
    EXPECT_EQ(DGuiUtil::ciSelectPath(path, ""), 0);
    EXPECT_STREQ(path, "");
    snprintf(path, sizeof path, "%s/sub", dir.c_str());
    answer(true);
    EXPECT_EQ(DGuiUtil::ciSelectPath(path, ""), 0);
    EXPECT_EQ(std::string(path), dir + "/sub");
    answer(false);
    // Cancel answers 101 and also clears the buffer, so a caller cannot take the old path for a
    // choice.
    EXPECT_EQ(DGuiUtil::ciSelectPath(path, ""), 101);
    EXPECT_STREQ(path, "");
}

// Types into a dialog's fields and presses one of its buttons once it shows.
void fillAndPress(const char *window, std::vector<std::pair<const char *, const char *>> fields, const char *button,
                  unsigned long ms = 100)
{
    // Everything is captured by value, so the list of fields lives on through the retries. The
    // strings themselves are only pointed to and must outlast the timer; the callers pass
    // literals.
    hvGuiAfter(ms, [=] {
        MotifDialogShell *d = shellNamed(window);
        // A window may exist without being shown, so the name alone is not enough. Until it is
        // managed the same request is armed again every 100 ms.
        if (!d || !d->isManagedShell()) {
            fillAndPress(window, fields, button, 100);
            return;
        }
        scan(d->getShellWidget());
        for (auto &[name, text] : fields) {
            Widget f = hvGuiFind(d->getWidget(), (std::string("*") + name).c_str());
            ASSERT_NE(f, nullptr) << name;
            // Replaces the whole content, so "" empties a field. Fields that are not listed keep
            // what they hold, which the password change test relies on between its attempts.
            XmTextSetString(f, const_cast<char *>(text));
        }
        press(hvGuiFind(d->getWidget(), (std::string("*") + button).c_str()));
    });
}

TEST_F(SpineTest, LoginDialogsFillTheBuffers)
{
    // The sign-on window's name is also the name of its help section.
    EXPECT_TRUE(helpSections.count("res2000"));
    char user[LOGIN_NAME_SIZE] = "node1", pw[LOGIN_PASSWORD_SIZE] = "";
    fillAndPress("res2000", {{"res2004", "MixedCase"}}, "res2003");
    // The user name is not typed, so the one passed in must come back. The password keeps its
    // mixed case here.
    EXPECT_EQ(DoLoginDialog(user, sizeof user, pw, sizeof pw, 1), 0);
    EXPECT_STREQ(user, "node1");
    EXPECT_STREQ(pw, "MixedCase");
    fillAndPress("res2000", {{"res2004", "typed"}}, "res1033");
    EXPECT_EQ(DoLoginDialog(user, sizeof user, pw, sizeof pw, 1), 101);
    // Cancel must wipe the buffer to its last byte. It still held "MixedCase" from the sign-on
    // before, and clearing only the first character would leave the rest in memory.
    for (char c : pw)
        EXPECT_EQ(c, '\0');

    char node[] = "NODE1";
    fillAndPress("res2100", {{"res2004", "asTyped"}}, "res2003");
    EXPECT_EQ(DoPassword(node, pw, sizeof pw), 0);
    EXPECT_STREQ(pw, "asTyped");

    // Change password: different new passwords show 5009 and keep the dialog, an empty one 5144.
    char oldPw[LOGIN_PASSWORD_SIZE], newPw[LOGIN_PASSWORD_SIZE];
    // One call of DoChangePassword goes through three attempts, so all five steps are armed
    // beforehand. Their delays keep the order: mismatch at 100 ms, its box answered from 400,
    // empty fields at 800, that box from 1200, a valid pair at 1600. The dialog stays managed
    // under a box, so a fill with too short a delay would run before the box is answered.
    BoxSeen mismatch, empty;
    fillAndPress("res2200", {{"res2201", "old"}, {"res2202", "one"}, {"res2203", "two"}}, "res2205");
    answerBox(1, &mismatch, 400);
    fillAndPress("res2200", {{"res2202", ""}, {"res2203", ""}}, "res2205", 800);
    answerBox(1, &empty, 1200);
    fillAndPress("res2200", {{"res2202", "new1"}, {"res2203", "new1"}}, "res2205", 1600);
    EXPECT_EQ(DoChangePassword(node, oldPw, newPw, sizeof oldPw, 0), 0);
    EXPECT_EQ(mismatch.shown, 1);
    EXPECT_EQ(empty.shown, 1);
    // This dialog hands both passwords back in capitals, unlike the two sign-on dialogs above. The
    // old password was typed in the first attempt only, so it has survived both refusals.
    EXPECT_STREQ(oldPw, "OLD");
    EXPECT_STREQ(newPw, "NEW1");
    fillAndPress("res2200", {{"res2201", "old"}, {"res2202", "x"}, {"res2203", "x"}}, "res1033");
    // Cancelled after all fields were filled: the answer is 101 and nothing typed may be left in
    // either buffer.
    EXPECT_EQ(DoChangePassword(node, oldPw, newPw, sizeof oldPw, 1), 101);
    EXPECT_STREQ(oldPw, "");
    EXPECT_STREQ(newPw, "");

    char contact[LOGIN_CONTACT_SIZE];
    fillAndPress("res2800", {{"res2801", "Jo at 123"}, {"res2802", "pass"}, {"res2804", "pass"}}, "res2803");
    EXPECT_EQ(DoOpenRegDialog(node, pw, sizeof pw, contact, sizeof contact), 0);
    // Registration also returns the password in capitals, while the contact text keeps its case.
    EXPECT_STREQ(pw, "PASS");
    EXPECT_STREQ(contact, "Jo at 123");
    for (const char *s : {"res2100", "res2200", "res2800"})
        EXPECT_TRUE(helpSections.count(s)) << s;
}

// Escape typed in a field of a dialog once it shows (Motif's cancel action of the field). When
// the dialog is still up a moment later its Cancel is pressed, so that the test ends, and
// *stayed is set.
void escapeIn(const char *window, const char *field, const char *cancel, bool *stayed, unsigned long ms = 100)
{
    hvGuiAfter(ms, [=] {
        MotifDialogShell *d = shellNamed(window);
        if (!d || !d->isManagedShell()) {
            escapeIn(window, field, cancel, stayed, 100);
            return;
        }
        Widget f = hvGuiFind(d->getWidget(), (std::string("*") + field).c_str());
        ASSERT_NE(f, nullptr) << field;
        // The form knows its cancel button once the focus is inside it, as when a person types.
        XmProcessTraversal(f, XmTRAVERSE_CURRENT);
        // The action is called by name, past the translation table, but it still expects an event.
        // A zeroed key press with the field's display and window is enough for it.
        XEvent e{};
        e.type = KeyPress;
        e.xkey.display = XtDisplay(f);
        e.xkey.window = XtWindow(f);
        XtCallActionProc(f, (char *)"process-cancel", &e, nullptr, 0);
        // After a successful Escape no managed window of that name is left and this look does
        // nothing. Without the press a dialog that ignored Escape would block the test for good.
        hvGuiAfter(500, [=] {
            MotifDialogShell *still = shellNamed(window);
            if (still && still->isManagedShell()) {
                *stayed = true;
                press(hvGuiFind(still->getWidget(), (std::string("*") + cancel).c_str()));
            }
        });
    });
}

TEST_F(SpineTest, EscapeCancelsEachSignOnDialog)
{
    char user[LOGIN_NAME_SIZE] = "node1", pw[LOGIN_PASSWORD_SIZE] = "", newPw[LOGIN_PASSWORD_SIZE] = "";
    char contact[LOGIN_CONTACT_SIZE];
    char node[] = "NODE1";
    // run wraps the blocking call so that one loop serves dialogs with different arguments. The
    // cancel button is "cancel" in the registration window and "res1033" in the other three.
    struct Case {
        const char *window, *field, *cancel;
        std::function<int()> run;
    } cases[] = {
        {"res2000", "res2004", "res1033", [&] { return DoLoginDialog(user, sizeof user, pw, sizeof pw, 1); }},
        {"res2100", "res2004", "res1033", [&] { return DoPassword(node, pw, sizeof pw); }},
        {"res2200", "res2201", "res1033", [&] { return DoChangePassword(node, pw, newPw, sizeof pw, 1); }},
        {"res2800", "res2801", "cancel",
         [&] { return DoOpenRegDialog(node, pw, sizeof pw, contact, sizeof contact); }},
    };
    for (const Case &c : cases) {
        bool stayed = false;
        escapeIn(c.window, c.field, c.cancel, &stayed);
        // The answer 101 alone proves nothing, since the fallback press of Cancel gives it too.
        // Only stayed tells whether Escape itself closed the dialog.
        EXPECT_EQ(c.run(), 101) << c.window;
        EXPECT_FALSE(stayed) << c.window << " stayed after Escape";
    }
}

// Escape on target in the shown window find gives; if the window is still up a moment later,
// its button is pressed, so that the test ends, and *stayed is set. Once the caller has set
// *over (its dialog returned) the late look does nothing.
void escapeCloses(std::function<MotifDialogShell *()> find, const char *target, const char *button,
                  std::shared_ptr<bool> over, bool *stayed, unsigned long ms = 100)
{
    // find is called afresh at each look, so no window pointer is kept across the half second in
    // which the window may be destroyed. over is shared by pointer because the timers can outlast
    // the loop pass that armed them.
    hvGuiAfter(ms, [=] {
        // Needed because different cases can match the same search: the notice and the error are
        // both found as the top box. A late look from the notice could otherwise press the button
        // of the error's box.
        if (*over)
            return;
        MotifDialogShell *d = find();
        if (!d || !d->isManaged()) {
            escapeCloses(find, target, button, over, stayed, 100);
            return;
        }
        Widget t = hvGuiFind(d->getWidget(), (std::string("*") + target).c_str());
        ASSERT_NE(t, nullptr) << target;
        hvGuiEscape(t);
        hvGuiAfter(500, [=] {
            if (*over)
                return;
            MotifDialogShell *still = find();
            if (still && still->isManaged()) {
                *stayed = true;
                press(hvGuiFind(still->getWidget(), (std::string("*") + button).c_str()));
            }
        });
    });
}

// A window whose only way out is OK or Close goes away on Escape as by that button, whichever
// of its buttons has the focus.
TEST_F(SpineTest, EscapePressesTheOnlyOkOrCloseOfEachWindow)
{
    loginStruct_t facts{};
    auto named = [](const char *n) { return std::function<MotifDialogShell *()>([n] { return shellNamed(n); }); };
    std::function<MotifDialogShell *()> box = [] { return static_cast<MotifDialogShell *>(topBox()); };
    // target is the widget that gets Escape, either the window's own form or a button; button is
    // pressed only if the window stays. answer is what the call returns when left by OK, so Escape
    // has to give the same: 1 for the two message boxes.
    struct Case {
        const char *what;
        std::function<MotifDialogShell *()> find;
        const char *target, *button;
        std::function<int()> run;
        int answer;
    } cases[] = {
        {"connection information", named("res3700"), "res3700", "ok-button",
         [&] { return DoConnectionInfo(&facts); }, 0},
        {"option file error", named("res3900"), "res3900", "ok-button",
         [] {
             DPreferencesError::ciDoPreferencesError("dsm.opt", "a", "b", "wrong", "3", hvGuiApp());
             return 0;
         },
         0},
        {"about box", named("DBaseWindow"), "ok-button", "ok-button",
         [] { return DAboutDialog::ciDoAboutBox(1) == nullptr ? 0 : -1; }, 0},
        {"notice", box, "button1", "button1", [] { return msgAlertBoxString("A notice", 1, nullptr); }, 1},
        {"error", box, "button1", "button1", [] { return msgAlertBoxString("An error", 3, nullptr); }, 1},
    };
    for (const Case &c : cases) {
        bool stayed = false;
        auto over = std::make_shared<bool>(false);
        escapeCloses(c.find, c.target, c.button, over, &stayed);
        EXPECT_EQ(c.run(), c.answer) << c.what;
        *over = true;
        EXPECT_FALSE(stayed) << c.what << " stayed after Escape";
    }

    // The help viewer is not modal: Escape in its text closes it as Close does.
    DUnxHelp::HandleMenuEntry(nullptr, HELP_MENU_WINDOW, "res30006");
    // The call has already returned, so no timer is needed: the viewer is settled, sent Escape and
    // checked in plain sequence.
    hvGuiSettle();
    MotifDialogShell *quick = help->getViewer()->getQuick();
    ASSERT_NE(quick, nullptr);
    ASSERT_TRUE(quick->isManaged());
    hvGuiEscape(hvGuiFind(quick->getWidget(), "*helptext"));
    EXPECT_FALSE(quick->isManaged()) << "quick help stayed after Escape";
}

TEST_F(SpineTest, ConnectionFactsShowRootForAnEmptyOwner)
{
    loginStruct_t b{};
    b.u.connInfo.serverName = "HVKSERV";
    b.u.connInfo.serverType = "STAND-IN";
    b.u.connInfo.serverVersion = "Version 3";
    b.u.connInfo.lastAccess = "today";
    b.u.connInfo.backupDelete = "Yes";
    b.u.connInfo.archiveDelete = "No";
    b.u.connInfo.nodeName = "NODE1";
    b.u.connInfo.owner = "";
    std::vector<std::string> values;
    // The labels are copied while the dialog is up, since DoConnectionInfo returns only after OK
    // and the widgets may be gone by then.
    hvGuiAfter(200, [&values] {
        MotifDialogShell *d = shellNamed("res3700");
        ASSERT_NE(d, nullptr);
        scan(d->getShellWidget());
        for (const char *n : {"*res3701", "*res3707", "*res3708"})
            values.push_back(label(hvGuiFind(d->getWidget(), n)));
        press(hvGuiFind(d->getWidget(), "*ok-button"));
    });
    EXPECT_EQ(DoConnectionInfo(&b), 0);
    // In the order read: server, node, owner. The owner was passed as "" and must be shown as
    // "root".
    EXPECT_EQ(values, (std::vector<std::string>{"HVKSERV", "NODE1", "root"}));
    EXPECT_TRUE(helpSections.count("res3700"));
}

TEST_F(SpineTest, AboutBoxIsModalUntilOk)
{
    unsigned char style = 0;
    std::string line;
    Widget def = nullptr, ok = nullptr;
    // Runs while ciDoAboutBox is waiting. It only notes values, which are compared after the call
    // has returned.
    hvGuiAfter(200, [&] {
        MotifDialogShell *d = shellNamed("DBaseWindow");
        ASSERT_NE(d, nullptr);
        scan(d->getShellWidget());
        XtVaGetValues(d->getWidget(), XmNdialogStyle, &style, nullptr);
        line = label(hvGuiFind(d->getWidget(), "*msgline"));
        XtVaGetValues(d->getWidget(), XmNdefaultButton, &def, nullptr);
        ok = hvGuiFind(d->getWidget(), "*ok-button");
        press(ok);
    });
    EXPECT_EQ(DAboutDialog::ciDoAboutBox(1), nullptr);
    EXPECT_EQ(style, XmDIALOG_FULL_APPLICATION_MODAL);
    EXPECT_EQ(line, "Version 3, Release 1, Level 0.6  (Linux)");
    EXPECT_NE(ok, nullptr);
    // Motif activates the form's default button on Return, so this comparison stands for pressing
    // the key. The two pointers are only compared, never used, because the box is gone.
    EXPECT_EQ(def, ok) << "Return presses OK";

    // With 0 the call does not wait: it returns the dialog so that its message line can be changed
    // during startup. The caller keeps it and must end it with ciDestroyAboutDialog. With 1, as
    // above, it waits for OK and returns null.
    DAboutDialog *start = DAboutDialog::ciDoAboutBox(0);
    ASSERT_NE(start, nullptr);
    start->ciChangeMsgLine("Reading Options...");
    EXPECT_EQ(title(start->getWindow()), "HOLV Startup");
    scan(start->getWindow()->getShellWidget());
    DAboutDialog::ciDestroyAboutDialog(start);
}

// The small dialogs open at the size of their contents (no large empty areas), keep a margin
// round them, and their fields start in one column whatever the length of their labels.
TEST_F(SpineTest, SmallDialogsFitTheirContentsAndAlignTheirFields)
{
    // What look() measures in a shown window, kept for checks after the dialog is gone. firstTop
    // stays -1 in a window without a heading.
    struct Seen {
        int width = 0, height = 0, naturalWidth = 0, naturalHeight = 0, firstTop = -1, top = 0;
        std::vector<int> fieldX;
    };
    auto look = [](const char *window, std::vector<const char *> fields, const char *button, Seen *seen) {
        hvGuiAfter(300, [=] {
            MotifDialogShell *d = shellNamed(window);
            ASSERT_NE(d, nullptr) << window;
            Range shell = hvGuiWhere(d->getShellWidget());
            seen->width = shell.width;
            seen->height = shell.height;
            seen->top = shell.y1;
            XtWidgetGeometry natural{};
            // Asks the form for the size it would choose by itself. Comparing that with the
            // shell's real size shows any empty area.
            XtQueryGeometry(d->getWidget(), nullptr, &natural);
            seen->naturalWidth = natural.width;
            seen->naturalHeight = natural.height;
            if (Widget heading = hvGuiFind(d->getWidget(), "*heading"))
                seen->firstTop = hvGuiWhere(heading).y1;
            // The position of each field's left edge. The first becomes the reference for the
            // others, so the order of the names does not matter to the check.
            for (const char *f : fields)
                seen->fieldX.push_back(hvGuiWhere(hvGuiFind(d->getWidget(), f)).x1);
            press(hvGuiFind(d->getWidget(), button));
        });
    };
    char user[LOGIN_NAME_SIZE] = "node1", pw[LOGIN_PASSWORD_SIZE] = "", other[LOGIN_PASSWORD_SIZE];
    Seen signOn, change, facts;
    look("res2000", {"*res2002", "*res2004"}, "*res1033", &signOn);
    EXPECT_EQ(DoLoginDialog(user, sizeof user, pw, sizeof pw, 1), 101);
    look("res2200", {"*res2204", "*res2201", "*res2202", "*res2203"}, "*res1033", &change);
    EXPECT_EQ(DoChangePassword("NODE1", pw, other, sizeof pw, 1), 101);
    loginStruct_t b{};
    b.u.connInfo.serverName = "HVKSERV";
    b.u.connInfo.nodeName = "NODE1";
    look("res3700", {"*res3701", "*res3702", "*res3703", "*res3704", "*res3705", "*res3706"}, "*ok-button", &facts);
    EXPECT_EQ(DoConnectionInfo(&b), 0);
    for (const Seen *s : {&signOn, &change, &facts}) {
        ASSERT_FALSE(s->fieldX.empty());
        for (int x : s->fieldX)
            EXPECT_EQ(x, s->fieldX[0]);
        // One pixel of difference is allowed; anything wider or higher than the contents need
        // counts as empty space.
        EXPECT_LE(s->width, s->naturalWidth + 1);
        EXPECT_LE(s->height, s->naturalHeight + 1);
    }
    // Only these two are checked for the margin above their heading; the connection window is left
    // out.
    for (const Seen *s : {&signOn, &change})
        EXPECT_GE(s->firstTop - s->top, int(D_DIALOG_MARGIN));

    // The about box's lines follow each other, not spread over cells as tall as its picture, and
    // the box is the window manager's transient of the window it was asked from, so that a click
    // on that window cannot raise it over the box.
    DBaseWindow owner(hvGuiApp(), hvGuiApp(), "aboutOwner");
    // The owner must be shown first: only a realized shell has the X window that the box's
    // transient hint is compared with.
    owner.manage();
    hvGuiSettle();
    int gap = -1, line = 0;
    Window transientFor = None;
    hvGuiAfter(200, [&] {
        MotifDialogShell *d = shellNamed("DBaseWindow");
        ASSERT_NE(d, nullptr);
        Range product = hvGuiWhere(hvGuiFind(d->getWidget(), "*product"));
        Range kind = hvGuiWhere(hvGuiFind(d->getWidget(), "*kind"));
        // The free space between the bottom of the first line and the top of the second. It may
        // not be negative, which would be an overlap, and must be less than the height of a line.
        gap = kind.y1 - (product.y1 + product.height);
        line = product.height;
        // Read from the X server while the box is up, as the window manager would see it.
        XGetTransientForHint(hvGuiDisplay(), XtWindow(d->getShellWidget()), &transientFor);
        press(hvGuiFind(d->getWidget(), "*ok-button"));
    });
    EXPECT_EQ(DAboutDialog::ciDoAboutBox(1, &owner), nullptr);
    EXPECT_GE(gap, 0);
    EXPECT_LT(gap, line);
    EXPECT_EQ(transientFor, XtWindow(owner.getShellWidget()));
    owner.unmanage();
}

TEST_F(SpineTest, HelpFollowsTheWidgetNamesAndBooksRunInTheBackground)
{
    DLoginWindow *w = new DLoginWindow(hvGuiApp());
    Widget field = hvGuiFind(w->getWidget(), "*res2002");
    Widget unnamed = XtParent(field);   // the row holding the field has no "res" name
    char section[64];
    // A widget without a "res" name takes the section of the nearest named parent, here the
    // window's res2000. A field with a name of its own, res2002, gives that.
    DUnxHelp::ciSectionForWidget(unnamed, "", "", section, sizeof section);
    EXPECT_STREQ(section, "res2000");
    DUnxHelp::ciSectionForWidget(field, "", "", section, sizeof section);
    EXPECT_STREQ(section, "res2002");
    // The two names redirect one section to another: what would be res2002 is answered as res2000.
    // Empty strings, as above, leave the section as found.
    DUnxHelp::ciSectionForWidget(field, "res2002", "res2000", section, sizeof section);
    EXPECT_STREQ(section, "res2000");
    help->cgDisplayHelpOnItem(unnamed);
    hvGuiSettle();
    DHelpViewer *viewer = help->getViewer();
    ASSERT_NE(viewer->getQuick(), nullptr);
    EXPECT_EQ(viewer->quickLocation(), "res2000");
    EXPECT_EQ(label(hvGuiFind(viewer->getQuick()->getWidget(), "*helptitle")), "Sign On");
    // "More" carries the same topic from the quick window into the full one, which exists only
    // from then on.
    press(hvGuiFind(viewer->getQuick()->getWidget(), "*more"));
    hvGuiSettle();
    ASSERT_NE(viewer->getFull(), nullptr);
    EXPECT_EQ(label(hvGuiFind(viewer->getFull()->getWidget(), "*helptitle")), "Sign On");
    scan(viewer->getQuick()->getShellWidget());
    scan(viewer->getFull()->getShellWidget());
    DUnxHelp::HandleMenuEntry(nullptr, HELP_MENU_ON_HELP, "");
    // The full window is used again for the new topic and shows another title.
    EXPECT_EQ(label(hvGuiFind(viewer->getFull()->getWidget(), "*helptitle")), "Help on Help");
    DUnxHelp::HandleMenuEntry(nullptr, HELP_MENU_WINDOW, "res30006");
    EXPECT_EQ(viewer->quickLocation(), "res30006");
    for (const char *s : {"_hometopic", "Help4Help", "res30006", "res30000"})
        EXPECT_TRUE(helpSections.count(s)) << s;
    delete w;

    // The command runs unchanged, in the background: hvk does not wait for it.
    std::string pidFile = dir + "/books.pid";
    auto start = std::chrono::steady_clock::now();
    // The shell writes its own process number to the file, which proves that the command ran with
    // its redirection and semicolon intact. The sleep outlasts the two-second limit below, so a
    // call that waited for the command would be noticed.
    int pid = DUnxHelp::ciRunBooks(("echo $$ > " + pidFile + "; sleep 30").c_str());
    EXPECT_GT(pid, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Waits at most 100 times 20 ms, 2 seconds, for the background shell to write its file.
    for (int i = 0; i < 100 && !std::filesystem::exists(pidFile); i++)
        usleep(20000);
    EXPECT_TRUE(std::filesystem::exists(pidFile));
    // The test on pid matters: kill with 0 or -1 would reach the test's own process group or every
    // process it may signal.
    if (pid > 0)
        kill(pid, SIGKILL);
    // The ended child is reaped by hvk's own timer: no zombie stays behind.
    XtAppContext ctx = hvGuiApp()->getAppContext();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Signal 0 only asks whether the process exists, and a zombie still does. The loop therefore
    // ends only when the child has been reaped, or after 5 seconds.
    while (pid > 0 && kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
        // Only timers are handled here, because the reaping hangs on one. Nothing else would run
        // it while the test waits.
        if (XtAppPending(ctx) & XtIMTimer)
            XtAppProcessEvent(ctx, XtIMTimer);
        else
            usleep(20000);
    }
    EXPECT_NE(kill(pid, 0), 0) << "the books command's process was not reaped";
}

TEST_F(SpineTest, TraceConsoleStartStopSaveAndFailure)
{
    DcgTraceController trace(nullptr);
    // The init message makes the console window, so it comes before cgGetWindow and before any
    // text is sent.
    ASSERT_EQ(trace.cgMsgInit(trConsInit, nullptr), 0);
    DTraceWindow *w = static_cast<DTraceWindow *>(trace.cgGetWindow());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(title(w), "Trace Console");
    trace.cgMsgString(trConsText, (char *)"first line\n");
    trace.cgMsgString(trConsText, (char *)"second\n");
    char *shown = XmTextGetString(w->getText()->getTextWidget());
    EXPECT_STREQ(shown, "first line\nsecond\n");
    XtFree(shown);
    // The button names what a press would do, not the present state: "Stop" while the trace runs.
    // The window starts in that state, and two presses bring it back.
    EXPECT_EQ(label(w->getStartStop()->getWidget()), "Stop");
    w->HandleStartStop();
    EXPECT_EQ(label(w->getStartStop()->getWidget()), "Start");
    w->HandleStartStop();
    EXPECT_EQ(label(w->getStartStop()->getWidget()), "Stop");
    scan(w->getShellWidget());

    std::string saved = dir + "/trace.log";
    EXPECT_EQ(w->ciSaveTo(saved.c_str()), 0);
    std::ifstream in(saved);
    std::stringstream s;
    s << in.rdbuf();
    // The saved form differs from the screen: each line gets a blank before its newline, and an
    // empty line follows at the end. The screen text above has neither.
    EXPECT_EQ(s.str(), "first line \nsecond \n\n");
    struct stat st;
    ASSERT_EQ(stat(saved.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Saved over a file others could read, the trace is still the user's alone.
    ASSERT_EQ(chmod(saved.c_str(), 0644), 0);
    EXPECT_EQ(w->ciSaveTo(saved.c_str()), 0);
    ASSERT_EQ(stat(saved.c_str(), &st), 0);
    // The file was opened up to 0644 in between, so this fails if saving keeps the mode of an
    // existing file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    BoxSeen failed;
    answerBox(1, &failed);
    // The directory does not exist, so the save fails with -1 and reports it in a box, which has
    // to be answered for the call to return.
    EXPECT_EQ(w->ciSaveTo((dir + "/missing/trace.log").c_str()), -1);
    EXPECT_EQ(failed.shown, 1);
}

// Takes the place of the hub's controller and keeps each inform in order of arrival. It answers 0
// to all of them.
struct Recorder : DcgBaseController {
    std::vector<std::pair<unsigned short, void *>> got;
    int cgListenToInforms(unsigned short code, void *data) override
    {
        got.push_back({code, data});
        return 0;
    }
    // Drops the data pointers so that a whole sequence can be compared with a plain list of codes.
    std::vector<unsigned short> codes() const
    {
        std::vector<unsigned short> c;
        for (auto &g : got)
            c.push_back(g.first);
        return c;
    }
};

TEST_F(SpineTest, HubFormsSendTheirInforms)
{
    MotifApplication *app = hvGuiApp();
    DcgBaseDataServer store;
    app->setBaseDataServer(&store, &dDataServerAccess);
    int appObject = 0;
    // appObject only lends its address as a marker; the informs must carry the same address as
    // their data.
    DHubNormalView *large = DHubNormalView::ciCreateHubNormalView(&appObject);
    Recorder rec;
    large->ciSetController(&rec);
    hvGuiSettle();
    scan(large->getShellWidget());
    EXPECT_EQ(title(large), "Backup Client");
    // Functions without a controller are greyed; getting started is not.
    EXPECT_FALSE(XtIsSensitive(large->getTask(0)->getButton()->getWidget()));
    EXPECT_TRUE(XtIsSensitive(large->getTask(4)->getButton()->getWidget()));
    // The preferences need no controller.
    EXPECT_TRUE(XtIsSensitive(large->getMenu()->getWidget(HUB_MENU_PREFERENCES)));
    EXPECT_TRUE(XtIsSensitive(large->getMenu()->getWidget(HUB_MENU_PASSWORD)));
    large->ciMenuEntry(HUB_MENU_CONNINFO);
    large->ciMenuEntry(HUB_MENU_PASSWORD);
    large->ciMenuEntry(HUB_MENU_BACKUP);
    large->ciMenuEntry(HUB_MENU_RESTARTABLE);
    press(large->getTask(4)->getButton()->getWidget());
    press(hvGuiFind(large->getWidget(), "*res15321"));
    // One code for each step above, in order: connection information 3020, password 3021, backup
    // 3002, restartable 4000, task 4 gives 3010 and the res15321 button 3101. Both the codes and
    // their order are checked.
    EXPECT_EQ(rec.codes(), (std::vector<unsigned short>{3020, 3021, 3002, 4000, 3010, 3101}));
    EXPECT_EQ(rec.got[0].second, &appObject);
    // The window manager's close switches to the small form (storing the position), then ends.
    rec.got.clear();
    large->ciWindowClosed();
    // Closing the window gives the same 3101 as the res15321 button, so both ways out of the large
    // form lead to one handling.
    EXPECT_EQ(rec.codes(), std::vector<unsigned short>{3101});

    DHubSmallView *small = DHubSmallView::ciCreateHubSmallView(&appObject);
    small->ciSetController(&rec);
    hvGuiSettle();
    scan(small->getShellWidget());
    rec.got.clear();
    // The four buttons give 3002, 3004, 3006 and 3008. Button 0 is greyed, as checked below, but
    // press() runs its callbacks all the same, so its code is in the list too.
    for (int i = 0; i < 4; i++)
        press(small->getButton(i)->getWidget());
    press(hvGuiFind(small->getWidget(), "*res15311"));
    small->ciDoCmd_Backup();
    EXPECT_EQ(rec.codes(), (std::vector<unsigned short>{3002, 3004, 3006, 3008, 3100, 3002}));
    EXPECT_FALSE(XtIsSensitive(small->getButton(0)->getWidget()));
    large->ciHideWindow();
    int x = 0;
    // Only the presence of a stored position is checked, not its value, under the "HubWindow"
    // name.
    EXPECT_EQ(store.getInt("HubWindow.PositionX", &x), 1);
    // Both forms go before the store is detached, so they never outlive the data server they were
    // made with.
    delete small;
    delete large;
    app->setBaseDataServer(nullptr, nullptr);
}

// In each of the hub's menus (its help menu is every window's) a letter picks one entry only: a
// letter two entries share reaches only the first, the other cannot be chosen by keyboard.
TEST_F(SpineTest, EachHubMenuGivesEveryEntryALetterOfItsOwn)
{
    MotifApplication *app = hvGuiApp();
    DcgBaseDataServer store;
    app->setBaseDataServer(&store, &dDataServerAccess);
    int appObject = 0;
    DHubNormalView *large = DHubNormalView::ciCreateHubNormalView(&appObject);
    hvGuiSettle();
    Widget bar = hvGuiFind(large->getWidget(), "*menubar");
    ASSERT_NE(bar, nullptr);
    WidgetList titles = nullptr;
    Cardinal titleCount = 0;
    // The array of children belongs to the menu bar: it is only read here and must not be freed.
    XtVaGetValues(bar, XmNchildren, &titles, XmNnumChildren, &titleCount, nullptr);
    int menus = 0;
    for (Cardinal i = 0; i < titleCount; i++) {
        Widget pulldown = nullptr;
        if (!XmIsCascadeButton(titles[i]))
            continue;
        XtVaGetValues(titles[i], XmNsubMenuId, &pulldown, nullptr);
        if (!pulldown)
            continue;
        menus++;
        WidgetList entries = nullptr;
        Cardinal count = 0;
        XtVaGetValues(pulldown, XmNchildren, &entries, XmNnumChildren, &count, nullptr);
        // Made afresh for each menu, so the same letter may serve in two different menus.
        std::map<int, std::string> taken;
        for (Cardinal k = 0; k < count; k++) {
            KeySym m = NoSymbol;
            XtVaGetValues(entries[k], XmNmnemonic, &m, nullptr);
            // Entries without a letter are skipped, whether that shows as NoSymbol or as 0xffffff,
            // X's void key symbol. Otherwise two such entries would count as sharing a letter.
            if (m == NoSymbol || m == 0xffffff)
                continue;
            // Motif matches mnemonics without regard to case, so 'B' and 'b' count as one letter.
            int letter = std::tolower(int(m));
            // emplace leaves an existing entry alone and returns it, so the failure can name both
            // the earlier entry and the one that repeats its letter.
            auto [at, added] = taken.emplace(letter, XtName(entries[k]));
            EXPECT_TRUE(added) << XtName(titles[i]) << ": " << XtName(entries[k]) << " and " << at->second
                               << " share '" << char(letter) << "'";
        }
    }
    // Guards against a loop that found nothing: with no menus reached, the checks above would pass
    // without having compared anything.
    EXPECT_EQ(menus, 4);
    delete large;
    app->setBaseDataServer(nullptr, nullptr);
}
}  // namespace
