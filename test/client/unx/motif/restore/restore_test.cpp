// The restore progress windows and the restore selection window in-process: View failed, Skip and Stop rules, the path line, the state carried across More and Less, the active/inactive switch, the point-in-time label, rebuilds that keep the window and forget the old tree, the pictures and the missing-text scan.
#include "test/gui/guitest.h"
#include <Xm/Label.h>
#include <Xm/Xm.h>
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/shared/dcgdatetm.h"
#include "client/comgui/find/dcgfilter.h"
#include "client/comgui/restore/dcgrestctl.h"
#include "client/comgui/run/dcgreststat.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/tree/darrview.h"
#include "client/unx/motif/hub/dguiseams.h"
#include "client/unx/motif/tree/dlistview.h"
#include "client/unx/motif/tree/dobjinfo.h"
#include "client/unx/motif/run/drestprog.h"
#include "client/unx/motif/restore/drestwin.h"
#include "client/unx/motif/tree/dtoolbar.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motscroll.h"
#include "common/nls/nlmsg.h"
#include "common/unx/psattrib.h"
#include "test/gui/doubles/doubles.h"

namespace {
// Keeps the codes in the order in which they arrive, so a test can compare the whole list and also
// notice a code too many. The answer is 0 except for ACTIVITY_SKIP.
class Informs : public DcgBaseController {
public:
    int cgListenToInforms(unsigned short code, void *) override
    {
        codes.push_back(code);
        return code == ACTIVITY_SKIP ? skipAnswer : 0;
    }
    std::vector<unsigned short> codes;
    // With 159 here the window takes the skip as confirmed and waits for the next object; the
    // default 0 is what the other tests run with.
    int skipAnswer = 0;
};

// An application that does nothing except queue deferred deletions. An object handed to
// deferDelete stays alive until run() is called, so a test decides when a replaced window really
// goes.
class TestApp : public GuiApp {
public:
    void startWaitingCursor() override {}
    void endWaitingCursor() override {}
    void update(int) override {}
    void processAllEvents() override {}
    void switchProcess() override {}
    void deferDelete(void (*destroy)(void *), void *object) override { deferred.push_back({destroy, object}); }
    void *applicationData() override { return nullptr; }
    void run()
    {
        // Works on a copy and empties the queue first: a destroy function may itself call
        // deferDelete, which would otherwise change the vector during the loop. Such a new entry
        // waits for the next run().
        auto d = deferred;
        deferred.clear();
        for (auto &p : d)
            p.first(p.second);
    }
    std::vector<std::pair<void (*)(void *), void *>> deferred;
};

// The Motif windows with message boxes that answer from a queue (1: the first button).
class QueuedPrompts : public MotifPrompts {
public:
    // Notes the message number, then takes the next answer from the queue. With answers = {0} the
    // first question gets 0 and any later one gets 1, the answer of an empty queue.
    int alertNLS(unsigned short msgno, int, const char *) override
    {
        asked.push_back(msgno);
        int a = answers.empty() ? 1 : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    }
    // Plays the point-in-time dialog. A pitAnswer of 0 is OK: the caller's date and pitOn are
    // written. With any other value, such as the default 101 for Cancel, both stay untouched.
    int ciDoPitRestore(DcgDateTime *date, hvBool_t &pitOn, GuiWindow *) override
    {
        if (pitAnswer == 0) {
            date->cgSetDateTime(pitValue);
            pitOn = 1;
        }
        return pitAnswer;
    }
    std::deque<int> answers;
    std::vector<int> asked;
    int pitAnswer = 101;
    hvDate_t pitValue{2026, 12, 24, 18, 30, 59};
};

// A server tree whose nodes the test makes: no session, nothing to load.
class StandInTree : public DcgServerFileSystemTree {
public:
    // Builds NODE1, /data, /home and the file /report.txt, which is attached to /home with
    // cgInsPet and not inserted as a child. Both Attrib records start zeroed, so what is not set
    // here, such as the dates, is zero.
    StandInTree() : DcgServerFileSystemTree(nullptr, FUNC_RESTORE)
    {
        machineNode = cgInsSibling(nullptr, cgCreateMachineNode(const_cast<char *>("NODE1"), SEL_NONE));
        fs = cgInsChild(machineNode, cgCreateVolNode(const_cast<char *>("/data"), SEL_NONE));
        Attrib a{};
        a.objType = 2;
        home = cgInsChild(fs, cgCreateDirNode(const_cast<char *>("/home"), &a, nullptr, 1, SEL_NONE));
        Attrib f{};
        f.objType = 1;
        f.size = 1234;
        file = cgInsPet(home, cgCreateFileNode(const_cast<char *>("/report.txt"), &f, nullptr, SEL_NONE));
    }
    // No session stands behind this tree, so a request to load entries must end here with 0.
    unsigned int cgGetNodeEntries(void *, unsigned char) override { return 0; }
    void *machineNode, *fs, *home, *file;
};

// What one update shows: its flags and the fields that change, with what they show; every other
// field keeps what it showed.
struct FieldCase {
    // The flags of one update; several may be combined, as in the first row for the compact
    // window.
    unsigned int flags;
    // Pairs of widget name and text, the name without the "*" that fieldsShown puts before it. An
    // empty list means that the update must change none of the fields looked at.
    std::vector<std::pair<std::string, std::string>> shows;
};

// Sets up texts, application and data server for each test. The members outlive the test body and
// TearDown, so windows made in a test may keep pointers to informs and store until they are
// destroyed.
class RestoreGuiTest : public GuiTest {
protected:
    DcgBaseDataServer store;
    Informs informs;
    TestApp app;
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no window is built without
        // its texts.
        ASSERT_TRUE(hvGuiOpenCatalogue());
        MotifMessageSetFunction(dUnxTextGetCB, hvGuiApp());
        gSoup.application = hvGuiApp();
        hvGuiApp()->setBaseDataServer(&store, &dDataServerAccess);
    }
    void TearDown() override
    {
        // Deferred windows go first, while the data server, the message function and the catalogue
        // are still in place for their destructors.
        app.run();
        hvGuiApp()->setBaseDataServer(nullptr, nullptr);
        MotifMessageSetFunction(nullptr, nullptr);
        hvGuiCloseCatalogue();
        GuiTest::TearDown();
    }
    static std::string label(Widget root, const char *name)
    {
        Widget l = hvGuiFind(root, name);
        if (!l)
            return "<none>";
        XmString s = nullptr;
        // Motif hands out a copy of the label string, to be freed with XmStringFree; the unparsed
        // text is a second allocation for XtFree, which accepts null.
        XtVaGetValues(l, XmNlabelString, &s, nullptr);
        char *t = nullptr;
        if (s) {
            t = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
            XmStringFree(s);
        }
        std::string out = t ? t : "";
        XtFree(t);
        return out;
    }
    // XtIsSensitive also looks at the ancestors, so a button in a grey parent counts as grey. So
    // does a component that is null or has no widget.
    static bool sensitive(MotifComponent *c) { return c && c->getWidget() && XtIsSensitive(c->getWidget()); }
    static std::map<std::string, std::string> fieldsShown(Widget shell, const std::vector<std::string> &names)
    {
        std::map<std::string, std::string> now;
        // The "*" is the loose binding of Xt names: the field is found at whatever depth the
        // window's layout puts it.
        for (const std::string &n : names)
            now[n] = label(shell, ("*" + n).c_str());
        return now;
    }
    // Every label text below w.
    static void labelTexts(Widget w, std::vector<std::string> &out)
    {
        // True for subclasses of the label too, such as push buttons, so button texts are
        // collected as well. The widget w itself is looked at before its children.
        if (XmIsLabel(w)) {
            XmString s = nullptr;
            XtVaGetValues(w, XmNlabelString, &s, nullptr);
            if (s) {
                char *t = static_cast<char *>(
                    XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
                out.push_back(t ? t : "");
                XtFree(t);
                XmStringFree(s);
            }
        }
        // XmNchildren exists for composite widgets alone; the recursion ends at the others.
        if (!XtIsComposite(w))
            return;
        WidgetList children = nullptr;
        Cardinal n = 0;
        // This is the widget's own child list and not a copy, so it is not freed.
        XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &n, nullptr);
        for (Cardinal i = 0; i < n; i++)
            labelTexts(children[i], out);
    }
    static bool showsText(Widget shell, const char *text)
    {
        std::vector<std::string> texts;
        labelTexts(shell, texts);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    static std::string title(Widget shell)
    {
        char *t = nullptr;
        // The title points into the shell's own storage and is not freed; the returned string is a
        // copy.
        XtVaGetValues(shell, XmNtitle, &t, nullptr);
        return t ? t : "";
    }
    static void noMissingTexts(Widget shell)
    {
        // Settles first, so that the scan sees the window with its pending events handled. Each
        // text found adds a failure of its own and one run names them all.
        hvGuiSettle();
        for (const std::string &m : hvGuiMissingTexts(shell))
            ADD_FAILURE() << m;
    }
    // An update drawn at once: the window draws at most 25 times a second by itself.
    static int drawn(DRestActivityWindow *w, const DcgRestoreStatus &r, unsigned int flags)
    {
        // The answer comes from the update, not from the flush: the tests expect 140 while the run
        // goes on and 101 as long as a pressed Stop is pending.
        int answer = w->ciUpdateRestoreStatus(r, flags);
        w->ciFlushDisplay();
        return answer;
    }
    // A zeroed record with the three parts of a path. The text is message 15180, the status under
    // which Skip can be offered; a test that needs another one overwrites statusText.
    static DcgRestoreStatus record(const char *dir, const char *path, const char *file)
    {
        DcgRestoreStatus r{};
        r.operation = RSTAT_OP_RESTORE;
        // The "%s" keeps a percent sign in a name from being read as a format, and snprintf cuts
        // and terminates what is too long for the field.
        snprintf(r.dirText, sizeof r.dirText, "%s", dir);
        snprintf(r.pathText, sizeof r.pathText, "%s", path);
        snprintf(r.fileText, sizeof r.fileText, "%s", file);
        snprintf(r.statusText, sizeof r.statusText, "%s", nlmessage(15180));
        return r;
    }
};
}  // namespace

// Takes one window through a whole run. The steps build on each other: each starts from the button
// states and texts the step before left behind, so they can't be reordered freely.
TEST_F(RestoreGuiTest, DetailedWindowOffersViewFailedAndSkipOnlyWhenTheyMeanSomething)
{
    DRestActivityHigh *w = DRestActivityHigh::ciCreateRestActivityHigh(nullptr, nullptr);
    w->ciSetController(&informs);
    w->ciAdjustNLS(RSTAT_OP_RESTORE);
    noMissingTexts(w->getShellWidget());
    Widget shell = w->getShellWidget();
    // Nothing has been reported yet, so there is nothing to view, skip or stop.
    EXPECT_FALSE(sensitive(w->ciViewFailedButton()));
    EXPECT_FALSE(sensitive(w->ciSkipButton()));
    EXPECT_FALSE(sensitive(w->ciStopButton()));
    // The status alone offers no skip before the first object.
    DcgRestoreStatus r = record("", "", "");
    drawn(w, r, RSTAT_STATUS);
    EXPECT_FALSE(sensitive(w->ciSkipButton()));
    // An empty path shows "/".
    drawn(w, r, RSTAT_DIR_HIGH);
    EXPECT_EQ("/", label(shell, "*pathname"));
    // The first object: Stop and Skip.
    r = record("/data", "/home/user", "/report.txt");
    EXPECT_EQ(140, drawn(w, r, 0x53e0));
    EXPECT_TRUE(sensitive(w->ciStopButton()));
    EXPECT_TRUE(sensitive(w->ciSkipButton()));
    // The leading slash of "/report.txt" is dropped in the file field.
    EXPECT_EQ("report.txt", label(shell, "*filename"));
    // Restoring after a wait: no skip while that is the status.
    snprintf(r.statusText, sizeof r.statusText, "%s", nlmessage(15181));
    // RSTAT_FILE goes along with the status on purpose: a new object alone must not bring Skip
    // back while the text is message 15181.
    drawn(w, r, RSTAT_STATUS | RSTAT_FILE);
    EXPECT_FALSE(sensitive(w->ciSkipButton()));
    snprintf(r.statusText, sizeof r.statusText, "%s", nlmessage(15180));
    drawn(w, r, RSTAT_STATUS);
    EXPECT_TRUE(sensitive(w->ciSkipButton()));
    // The first failure opens View failed.
    r.failed = 1;
    r.processed = 3;
    r.restored = 2;
    drawn(w, r, RSTAT_FAILED | RSTAT_PROCESSED | RSTAT_RESTORED);
    EXPECT_TRUE(sensitive(w->ciViewFailedButton()));
    EXPECT_EQ("1", label(shell, "*failed"));
    EXPECT_EQ("2", label(shell, "*restored"));
    // A path of 81 characters is shortened to 80 at most.
    std::string longPath = "/" + std::string(40, 'a') + "/" + std::string(20, 'b') + "/" + std::string(18, 'c');
    // The pieces add up: 1 + 40 + 1 + 20 + 1 + 18 = 81, one more than the field takes. The
    // assertion keeps the case at that limit if a piece is changed.
    ASSERT_EQ(81u, longPath.size());
    // The directory part is empty, so the text to be shortened is this path alone.
    r = record("", longPath.c_str(), "/x");
    drawn(w, r, RSTAT_DIR_HIGH);
    std::string shown = label(shell, "*pathname");
    EXPECT_LE(shown.size(), 80u) << shown;
    EXPECT_NE(std::string::npos, shown.find("...")) << shown;
    // The end: no skip, OK closes.
    r.failed = 1;
    r.processed = 42;
    r.restored = 41;
    r.bytes = 5 << 20;
    r.networkMicros = 1e6;
    r.elapsedMicros = 2e6;
    snprintf(r.statusText, sizeof r.statusText, "%s", nlmessage(15185));
    drawn(w, r, RSTAT_ALL);
    w->ciActionComplete();
    // A further file update after completion must not offer Skip again.
    drawn(w, r, RSTAT_STATUS | RSTAT_FILE);
    EXPECT_FALSE(sensitive(w->ciSkipButton()));
    // The button that was Stop carries message 15021 from now on, and a press sends
    // ACTIVITY_CLOSE.
    EXPECT_EQ(dUnxTextGet(15021), label(shell, "*res20218"));
    // The record's percent is still 0, so the full bar does not come from that figure.
    EXPECT_EQ(100, w->ciScale()->getPosition());
    hvGuiSettle();
    hvGuiScreenshot("restore-progress-detailed");
    // Calls the callbacks directly: no pointer event is needed, and the widget's sensitivity is
    // not looked at.
    XtCallCallbacks(w->ciStopButton()->getWidget(), XmNactivateCallback, nullptr);
    EXPECT_EQ(std::vector<unsigned short>{ACTIVITY_CLOSE}, informs.codes);
    delete w;
}

// Sends one row of flags at a time and compares all the listed fields, so a flag that fills a
// wrong field fails just like one that fills none.
TEST_F(RestoreGuiTest, EachFlagFillsItsOwnFieldsFromItsOwnFigure)
{
    // The file has two leading slashes, and the field must show "file" without either.
    DcgRestoreStatus r = record("/dir", "/path", "//file");
    // The counts differ from one another, so a field filled from its neighbour's figure shows up.
    // 2004 is in no expected text: no row may display it.
    r.processed = 2001;
    r.restored = 2002;
    r.failed = 2003;
    r.reserved = 2004;
    // 5 << 20 bytes are 5.00 MB or 5,120 Kb. Over 1e6 microseconds on the network that makes
    // 5,120.00 Kb/sec, over the 2e6 elapsed it makes 2,560.00 Kb/sec.
    r.bytes = 5 << 20;
    r.objectSize = 7 << 20;
    r.networkMicros = 1e6;
    r.elapsedMicros = 2e6;
    r.percent = 40;
    snprintf(r.lastError, sizeof r.lastError, "%s", "broken");
    snprintf(r.statusText, sizeof r.statusText, "%s", "Restoring");
    // The rows run in this order on one window and their effects add up. RSTAT_PERCENT_ZERO
    // follows RSTAT_PERCENT so that the blank has to replace a visible "40 %".
    const std::vector<FieldCase> high = {
        {RSTAT_PROCESSED, {{"inspected", "2,001"}}},
        {RSTAT_RESTORED, {{"restored", "2,002"}}},
        {RSTAT_FAILED, {{"failed", "2,003"}}},
        {RSTAT_LASTERROR, {{"lastErrorMessage", "broken"}}},
        {RSTAT_DIR_LOW, {}},
        {RSTAT_DIR_HIGH, {{"pathname", "/dir/path"}}},
        {RSTAT_FILE, {{"filename", "file"}}},
        {RSTAT_SIZE, {}},
        {RSTAT_BYTES, {{"transferByte", "5.00 MB"}}},
        {RSTAT_RATES, {{"transferRate", "5,120.00 Kb/sec"}, {"aggregateRate", "2,560.00 Kb/sec"}}},
        {RSTAT_PERCENT, {{"fileSize", "40 %"}}},
        {RSTAT_PERCENT_ZERO, {{"fileSize", " "}}},
        {RSTAT_STATUS, {{"statusMessage", "Restoring"}}},
    };
    // The first row sends flags that the compact window must ignore. RSTAT_DIR_HIGH is among them
    // although there is a pathname field, which here follows RSTAT_DIR_LOW and shows the directory
    // part without the path.
    const std::vector<FieldCase> low = {
        {RSTAT_DIR_HIGH | RSTAT_FILE | RSTAT_PROCESSED | RSTAT_LASTERROR | RSTAT_RESTORED, {}},
        {RSTAT_DIR_LOW, {{"pathname", "/dir"}}},
        {RSTAT_FAILED, {{"failed", "2,003"}}},
        {RSTAT_STATUS, {{"statusMessage", "Restoring"}}},
    };
    const std::vector<std::string> highFields = {"inspected", "restored", "failed", "lastErrorMessage",
                                                 "pathname", "filename", "transferByte", "transferRate",
                                                 "aggregateRate", "fileSize", "statusMessage"};
    const std::vector<std::string> lowFields = {"pathname", "failed", "statusMessage"};
    for (bool detailed : {true, false}) {
        DRestActivityWindow *w = detailed ? static_cast<DRestActivityWindow *>(DRestActivityHigh::ciCreateRestActivityHigh(nullptr, nullptr))
                                          : DRestActivityLow::ciCreateRestActivityLow(nullptr, nullptr);
        const std::vector<std::string> &names = detailed ? highFields : lowFields;
        // The texts of a fresh window are taken as they are; the test is about changes from here
        // on.
        std::map<std::string, std::string> before = fieldsShown(w->getShellWidget(), names);
        for (const FieldCase &c : detailed ? high : low) {
            SCOPED_TRACE(std::string(detailed ? "detailed" : "compact") + " flags " + std::to_string(c.flags));
            drawn(w, r, c.flags);
            // What was shown before, with this row's changes laid over it: a field the row does
            // not name has to keep its text.
            std::map<std::string, std::string> expected = before;
            for (const auto &s : c.shows)
                expected[s.first] = s.second;
            std::map<std::string, std::string> now = fieldsShown(w->getShellWidget(), names);
            EXPECT_EQ(expected, now);
            // Goes on from what is really shown, not from what was expected, so one wrong field is
            // reported for its own row and not again for those after it.
            before = now;
        }
        // No error to show: the field keeps a blank, not an empty line.
        if (detailed) {
            // The record is shared by both windows, so the error text stays empty for the compact
            // run that follows; there RSTAT_LASTERROR must change nothing anyway.
            r.lastError[0] = '\0';
            drawn(w, r, RSTAT_LASTERROR);
            EXPECT_EQ(" ", label(w->getShellWidget(), "*lastErrorMessage"));
        }
        DRestActivityWindow::ciDestroyActivityView(w);
    }
}

TEST_F(RestoreGuiTest, TitleAndRestoredCaptionFollowTheOperation)
{
    struct Case {
        int operation;
        int title;
        int caption;       // of the restored count, in the detailed window
        // The caption of the other operation, which must not be left standing after a change.
        int otherCaption;
    };
    // Retrieve comes first because a new window already has the restore title; the second row then
    // proves the way back.
    const Case cases[] = {
        {RSTAT_OP_RETRIEVE, 15571, 15570, 15562},
        {RSTAT_OP_RESTORE, 15564, 15562, 15570},
    };
    for (bool detailed : {true, false}) {
        DRestActivityWindow *w = detailed ? static_cast<DRestActivityWindow *>(DRestActivityHigh::ciCreateRestActivityHigh(nullptr, nullptr))
                                          : DRestActivityLow::ciCreateRestActivityLow(nullptr, nullptr);
        Widget shell = w->getShellWidget();
        EXPECT_EQ(dUnxTextGet(15564), title(shell));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(detailed ? "detailed" : "compact") + " operation " + std::to_string(c.operation));
            w->ciAdjustNLS(c.operation);
            EXPECT_EQ(c.operation, w->ciOperation());
            EXPECT_EQ(dUnxTextGet(c.title), title(shell));
            // Compared with detailed, not with true: the compact window has no restored count and
            // must show neither caption.
            EXPECT_EQ(detailed, showsText(shell, dUnxTextGet(c.caption)));
            EXPECT_FALSE(showsText(shell, dUnxTextGet(c.otherCaption)));
        }
        DRestActivityWindow::ciDestroyActivityView(w);
    }
}

// Stop and close share one button. Until completion a press may request the stop but must never be
// sent on as ACTIVITY_CLOSE.
TEST_F(RestoreGuiTest, StopPressedTwiceSendsNoCloseBeforeTheRunIsComplete)
{
    DRestActivityHigh *w = DRestActivityHigh::ciCreateRestActivityHigh(nullptr, nullptr);
    w->ciSetController(&informs);
    DcgRestoreStatus r = record("/data", "/home", "/f");
    drawn(w, r, RSTAT_FILE);
    Widget stop = w->ciStopButton()->getWidget();
    XtCallCallbacks(stop, XmNactivateCallback, nullptr);
    EXPECT_EQ(dUnxTextGet(15023), label(w->getShellWidget(), "*res20218"));
    EXPECT_FALSE(XtIsSensitive(stop));
    // The button is grey by now, yet XtCallCallbacks runs its handler all the same, so this proves
    // that the handler itself ignores a second press.
    XtCallCallbacks(stop, XmNactivateCallback, nullptr);
    EXPECT_TRUE(informs.codes.empty());
    // Every update answers the stop until the engine is done.
    EXPECT_EQ(101, drawn(w, r, RSTAT_PROCESSED));
    EXPECT_EQ(101, drawn(w, r, RSTAT_PROCESSED));
    // Completion makes the button usable again, and the next press is the one that closes.
    w->ciActionComplete();
    EXPECT_TRUE(XtIsSensitive(stop));
    XtCallCallbacks(stop, XmNactivateCallback, nullptr);
    EXPECT_EQ(std::vector<unsigned short>{ACTIVITY_CLOSE}, informs.codes);
    delete w;
}

// Escape leaves the restore windows alone while they run and closes them, as OK, once finished.
TEST_F(RestoreGuiTest, EscapeClosesOnlyTheFinishedWindow)
{
    struct Case {
        bool detailed, finished;
    } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.detailed ? "detailed" : "compact") + (c.finished ? " finished" : " running"));
        DRestActivityWindow *w = nullptr;
        if (c.detailed)
            w = DRestActivityHigh::ciCreateRestActivityHigh(nullptr, nullptr);
        else
            w = DRestActivityLow::ciCreateRestActivityLow(nullptr, nullptr);
        w->ciSetController(&informs);
        // One informs serves all four cases, so the codes of the case before are dropped.
        informs.codes.clear();
        if (c.finished)
            w->ciActionComplete();
        hvGuiSettle();
        hvGuiEscape(w->ciStopButton()->getWidget());
        EXPECT_EQ(c.finished ? std::vector<unsigned short>{ACTIVITY_CLOSE} : std::vector<unsigned short>{},
                  informs.codes);
        DRestActivityWindow::ciDestroyActivityView(w);
    }
}

// After a confirmed skip both buttons are grey until an update for another object arrives, which
// resets the skip and enables them again.
TEST_F(RestoreGuiTest, SkipConfirmedWaitsForTheNextObject)
{
    DRestActivityHigh *w = DRestActivityHigh::ciCreateRestActivityHigh(nullptr, nullptr);
    w->ciSetController(&informs);
    DcgRestoreStatus r = record("/data", "/home", "/big");
    drawn(w, r, 0x53e0);
    informs.skipAnswer = 159;
    XtCallCallbacks(w->ciSkipButton()->getWidget(), XmNactivateCallback, nullptr);
    EXPECT_EQ(1u, w->ciSkipping());
    EXPECT_FALSE(sensitive(w->ciSkipButton()));
    EXPECT_FALSE(sensitive(w->ciStopButton()));
    EXPECT_EQ(dUnxTextGet(15025), label(w->getShellWidget(), "*res20217"));
    r = record("/data", "/home", "/next");
    // These flags are 0x53e0 without the bit 0x4000; the wait ends without it.
    drawn(w, r, 0x13e0);
    EXPECT_EQ(0u, w->ciSkipping());
    EXPECT_TRUE(sensitive(w->ciSkipButton()));
    EXPECT_TRUE(sensitive(w->ciStopButton()));
    delete w;
}

// Less and More replace the window, not just its layout. The stop, complete and skip words have to
// travel from the old window to the new one, in the middle of a stop and again after completion.
TEST_F(RestoreGuiTest, MoreAndLessCarryTheStateWords)
{
    // The controller is not handed the factory, yet its windows are to be Motif ones. Being
    // declared first, the factory is destroyed after the controller.
    MotifWindows factory;
    DcgActivityController a(&informs);
    a.cgCreateActivityWindow(ACTIVITY_RESTORE_KIND, nullptr);
    auto *high = dynamic_cast<DRestActivityHigh *>(a.cgGetWindowAsOwner());
    ASSERT_NE(nullptr, high);
    DcgRestoreStatus r = record("/data", "/home", "/f");
    a.cgUpdateStatus(r, RSTAT_FILE);
    XtCallCallbacks(high->ciStopButton()->getWidget(), XmNactivateCallback, nullptr);
    // A copy by value, taken before the switch; after ACTIVITY_LESS the test no longer uses high
    // and asks the controller for its window again.
    DActivStatusVariables before = high->ciGetState();
    EXPECT_EQ(1u, before.stopRequested);
    a.cgListenToInforms(ACTIVITY_LESS, nullptr);
    auto *low = dynamic_cast<DRestActivityLow *>(a.cgGetWindowAsOwner());
    ASSERT_NE(nullptr, low);
    noMissingTexts(low->getShellWidget());
    DActivStatusVariables after = low->ciGetState();
    EXPECT_EQ(before.stopRequested, after.stopRequested);
    EXPECT_EQ(before.complete, after.complete);
    EXPECT_EQ(before.skipPending, after.skipPending);
    // The compact window still answers the pending stop, and its Stop does not close.
    EXPECT_EQ(101, a.cgUpdateStatus(r, RSTAT_STATUS));
    EXPECT_FALSE(sensitive(low->ciStopButton()));
    // The run completes while the compact window is up, so the detailed one made next must learn
    // of it from the state words.
    a.cgActionComplete();
    a.cgListenToInforms(ACTIVITY_MORE, nullptr);
    auto *again = dynamic_cast<DRestActivityHigh *>(a.cgGetWindowAsOwner());
    ASSERT_NE(nullptr, again);
    // Completion has settled the stop: the request is gone, finished is set, and the button is
    // sensitive again so the window can be closed.
    EXPECT_EQ(0u, again->ciStopRequested());
    EXPECT_EQ(1u, again->ciFinished());
    EXPECT_TRUE(sensitive(again->ciStopButton()));
    // Every switch asked for a redisplay.
    EXPECT_EQ(2, std::count(informs.codes.begin(), informs.codes.end(), ACTIVITY_REDISPLAY));
    a.cgDestroyActivityWindow();
    // Carries out the queued deletions while the factory and the controller still exist.
    app.run();
}

// Two guarantees in one run: a question answered with the second button leaves the window as it
// was, and a rebuild changes the tree while shell, position and layout stay.
TEST_F(RestoreGuiTest, RestoreWindowSwitchesVersionsAndKeepsItselfAcrossRebuilds)
{
    // Not passed to the window: constructing it is enough for the window's questions to arrive
    // here, as the asked list shows.
    QueuedPrompts prompts;
    DRestoreByTree *w = DRestoreByTree::ciCreateRestoreByTree(hvGuiApp(), nullptr);
    w->ciSetController(&informs);
    DcgRestOptions options{};
    DcgDateTime date;
    hvBool_t pitOn = 0;
    w->ciInitializeOptions(&options);
    // The window gets the addresses of date and pitOn and writes to them when a point in time is
    // chosen, so both must outlive it. The 1 makes the point-in-time button usable.
    w->ciInitializeWindowItems(&date, &pitOn, 1);
    auto *tree = new StandInTree;
    w->ciInitializeListboxes(tree, 0);
    noMissingTexts(w->getShellWidget());
    EXPECT_EQ(" ", std::string(w->getPitLabel()->getLabel()));
    EXPECT_TRUE(sensitive(w->getPitButton()));
    EXPECT_STREQ("tbactiv", w->getActiveIcon());
    EXPECT_EQ(0, w->getActiveEntry()->getIndicatorState());

    // The second button of the question: nothing changes, nothing is sent.
    prompts.answers = {0};
    w->HandleActiveInactive(1, 0);
    EXPECT_EQ(std::vector<int>{5156}, prompts.asked);
    EXPECT_EQ(0u, w->getShowInactive());
    EXPECT_STREQ("tbactiv", w->getActiveIcon());
    EXPECT_TRUE(informs.codes.empty());
    // The first button: 3604, the other icon and a set indicator.
    prompts.answers = {1};
    w->HandleActiveInactive(1, 0);
    EXPECT_EQ(std::vector<unsigned short>{RESTORE_TOGGLE_INACTIVE}, informs.codes);
    EXPECT_STREQ("tbinact", w->getActiveIcon());
    EXPECT_EQ(1, w->getActiveEntry()->getIndicatorState());
    // Asking for what is shown already does nothing, not even the question.
    w->HandleActiveInactive(0, 1);
    // The two calls before asked one question each; the third must not have added another.
    EXPECT_EQ(2u, prompts.asked.size());

    // An information window open across a rebuild, then Info and the filter button.
    w->getTreeView()->setToHighlight(0, 1);
    // Info works on the highlighted row, which is why one was highlighted first. The window it
    // opens then refers to a node of the tree about to be deleted.
    w->HandleInfoButton();
    ASSERT_NE(nullptr, w->getInfoWindow());
    w->ciUpdateFilterStatusButton(1);
    EXPECT_EQ(1, w->getFilterActive());
    Position x0 = 0, y0 = 0;
    XtVaGetValues(w->getShellWidget(), XmNx, &x0, XmNy, &y0, nullptr);
    DLayoutWindow *layout = w->getLayoutWindow();
    // Has to come before the delete: the window lets go of the old nodes here, and the filter
    // state set above falls back to 0 with them.
    w->ciClearListboxes();
    EXPECT_EQ(0, w->getFilterActive());
    delete tree;
    tree = new StandInTree;
    w->ciInitializeListboxes(tree, 1);
    // The same pointer as before the rebuild: the layout window was kept, not made anew.
    EXPECT_EQ(layout, w->getLayoutWindow());
    EXPECT_EQ(static_cast<DcgFileSystemTree *>(tree), w->getTree());
    Position x1 = 0, y1 = 0;
    XtVaGetValues(w->getShellWidget(), XmNx, &x1, XmNy, &y1, nullptr);
    EXPECT_EQ(x0, x1);
    EXPECT_EQ(y0, y1);
    // Neither touches the old tree (the sanitizer build would see it).
    w->HandleInfoButton();
    w->HandleFilterStatusButton();
    hvGuiSettle();
    hvGuiScreenshot("restore-window-inactive");

    // Point in time: the dialog's date shows beside the button and the tree is rebuilt.
    informs.codes.clear();
    prompts.pitAnswer = 0;
    w->HandlePitRestoreButton();
    EXPECT_EQ(1u, pitOn);
    // This controller merely records the code, so no rebuild follows and tree is still the object
    // to delete at the end.
    EXPECT_EQ(std::vector<unsigned short>{RESTORE_PIT_CHANGED}, informs.codes);
    // Compared with the date's own string, so the check does not depend on the date format in use.
    EXPECT_EQ(std::string(date.cgGetDateTimeString()), std::string(w->getPitLabel()->getLabel()));
    // Cancel changes nothing.
    informs.codes.clear();
    prompts.pitAnswer = 101;
    w->HandlePitRestoreButton();
    EXPECT_TRUE(informs.codes.empty());

    w->ciClearListboxes();
    delete tree;
    DRestoreByTree::ciDestroyRestoreByTree(w);
}

// The third argument of ciInitializeWindowItems decides: with 0 the button is grey from the start.
// No tree is needed for that, so none is made or cleared.
TEST_F(RestoreGuiTest, PointInTimeButtonIsInsensitiveOnAClassicServer)
{
    DRestoreByTree *w = DRestoreByTree::ciCreateRestoreByTree(hvGuiApp(), nullptr);
    DcgDateTime date;
    hvBool_t pitOn = 0;
    w->ciInitializeWindowItems(&date, &pitOn, 0);
    EXPECT_FALSE(sensitive(w->getPitButton()));
    DRestoreByTree::ciDestroyRestoreByTree(w);
}

// The test calls ciUpdateRestoreStatus directly, since drawn() flushes and would hide the waiting.
// At 25 draws a second one draw holds back the next for 1000 / 25 = 40 ms, so the second update
// has to follow the first closely.
TEST_F(RestoreGuiTest, LabelsOfAFastRunAreDrawnAtMost25TimesASecondButNeverLost)
{
    DRestActivityHigh *w = DRestActivityHigh::ciCreateRestActivityHigh(nullptr, nullptr);
    w->ciSetController(&informs);
    DcgRestoreStatus r = record("/data", "/home", "/one");
    r.processed = 1;
    w->ciUpdateRestoreStatus(r, RSTAT_FILE | RSTAT_PROCESSED);
    EXPECT_EQ("1", label(w->getShellWidget(), "*inspected"));
    // Right after a draw a count waits; a failure is drawn at once, with every field left over.
    r.processed = 2;
    w->ciUpdateRestoreStatus(r, RSTAT_PROCESSED);
    EXPECT_EQ("1", label(w->getShellWidget(), "*inspected"));
    r.processed = 3;
    r.failed = 1;
    // Just RSTAT_FAILED is flagged, yet the count must appear too: its flag was still waiting from
    // the update before. It shows 3 and not 2, as the waiting field is filled from the newest
    // record.
    w->ciUpdateRestoreStatus(r, RSTAT_FAILED);
    EXPECT_EQ("3", label(w->getShellWidget(), "*inspected"));
    EXPECT_EQ("1", label(w->getShellWidget(), "*failed"));
    // Completion draws the last record.
    r.processed = 9;
    w->ciUpdateRestoreStatus(r, RSTAT_PROCESSED);
    w->ciActionComplete();
    EXPECT_EQ("9", label(w->getShellWidget(), "*inspected"));
    delete w;
}
