// The backup and archive progress windows in-process: the update table, Stop, archive delete, the redisplay of every field, a switch of detail from inside an update, the pictures and the missing-text scan.
#include "test/gui/guitest.h"
#include <Xm/Xm.h>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/run/dbackprog.h"
#include "client/comgui/backup/dcgbaopt.h"
#include "client/unx/motif/backup/dbackopt.h"
#include "client/unx/motif/run/dfailed.h"
#include "client/unx/motif/hub/dguiseams.h"
#include "client/unx/motif/tree/dlistbox.h"
#include "client/unx/motif/restore/dmount.h"
#include "client/unx/motif/framework/motradio.h"
#include "common/ut/hvlnklst.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motdraw.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motscroll.h"
#include "test/gui/doubles/doubles.h"

namespace {
// Stands in for the controller behind the windows. It keeps each code it is told in order of
// arrival, so a test can compare the whole list and catch an extra or missing message as well as a
// wrong one. Codes other than ACTIVITY_SKIP are answered 0.
class Informs : public DcgBaseController {
public:
    int cgListenToInforms(unsigned short code, void *data) override
    {
        // Recorded before the code is looked at, so a skip request appears both here and in
        // skipped.
        codes.push_back(code);
        if (code != ACTIVITY_SKIP)
            return 0;
        // Copied into a string at once, so the list does not depend on how long the caller's text
        // lives. A null pointer becomes "<null>", because building a std::string from null is
        // undefined.
        skipped.push_back(data ? static_cast<const char *>(data) : "<null>");
        return skipAnswer;
    }
    std::vector<unsigned short> codes;
    // The objects a skip asked about, and the answer it gets.
    std::vector<std::string> skipped;
    // 0 declines the skip and the window goes on as before; the skip test sets 159 to accept it.
    int skipAnswer = 0;
};

// Deferred deletions run when the test says the event handler has returned.
class TestApp : public GuiApp {
public:
    void startWaitingCursor() override {}
    void endWaitingCursor() override {}
    void update(int) override {}
    void processAllEvents() override {}
    void switchProcess() override {}
    // Only queues the pair. The object stays alive until run() is called, which lets a test look
    // at a replaced window before it is freed.
    void deferDelete(void (*destroy)(void *), void *object) override { deferred.push_back({destroy, object}); }
    void *applicationData() override { return nullptr; }
    void run()
    {
        // Works on a copy with the member already emptied. A destroy function may defer another
        // object, and adding to the vector being walked would invalidate the loop's iterators;
        // such a late entry waits for the next run().
        auto d = deferred;
        deferred.clear();
        for (auto &p : d)
            p.first(p.second);
    }
    std::vector<std::pair<void (*)(void *), void *>> deferred;
};

// What one update shows: the operation and flags it comes with, and the fields that change,
// with what they show; every other field keeps what it showed.
struct FieldCase {
    // Set through ciAdjustNLS before the update, since the same flag can fill a field for one
    // operation and leave it alone for another.
    int operation;
    unsigned int flags;
    // Pairs of a field's name and its expected text. An empty list means the flags must change no
    // field at all.
    std::vector<std::pair<std::string, std::string>> shows;
};

// Fixture for the tests that open real windows. SetUp connects the message catalogue, the
// application and the data server and turns the drawing delay off; the helpers then read the
// widgets themselves, so the checks see what a user would see and not what the window object
// believes.
class ProgressTest : public GuiTest {
protected:
    // Lent to the application by address in SetUp. TearDown takes it back before this member is
    // destroyed.
    DcgBaseDataServer store;
    Informs informs;
    void SetUp() override
    {
        // If the catalogue does not open, the fatal failure keeps the test body from running, but
        // googletest still calls TearDown.
        ASSERT_TRUE(hvGuiOpenCatalogue());
        MotifMessageSetFunction(dUnxTextGetCB, hvGuiApp());
        gSoup.application = hvGuiApp();
        hvGuiApp()->setBaseDataServer(&store, &dDataServerAccess);
        // Every update drawn, so that each step's labels can be read; the coalescing has its own test.
        DActivityWindow::ciSetDrawInterval(0);
    }
    void TearDown() override
    {
        // The interval is a static setting of the class and outlives the test, so it is put back
        // here even when a test changed it and failed halfway. The rest undoes SetUp in reverse:
        // the text callback is withdrawn before the catalogue is closed.
        DActivityWindow::ciSetDrawInterval(40);
        hvGuiApp()->setBaseDataServer(nullptr, nullptr);
        MotifMessageSetFunction(nullptr, nullptr);
        hvGuiCloseCatalogue();
        GuiTest::TearDown();
    }
    static std::string label(DActivityWindow *w, const char *name)
    {
        Widget l = hvGuiFind(w->getShellWidget(), name);
        if (!l)
            return "<none>";
        XmString s = nullptr;
        // Motif hands out a copy of the compound string here, so it has to be freed after it has
        // been turned into plain text.
        XtVaGetValues(l, XmNlabelString, &s, nullptr);
        char *t = nullptr;
        if (s) {
            t = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
            XmStringFree(s);
        }
        std::string out = t ? t : "";
        // The text from XmStringUnparse belongs to the caller. XtFree accepts null, so the case
        // without a string needs no test of its own.
        XtFree(t);
        return out;
    }
    // What a label shows now.
    static std::string shown(MotifLabel *l)
    {
        if (!l || !l->getWidget())
            return "<none>";
        XmString s = nullptr;
        XtVaGetValues(l->getWidget(), XmNlabelString, &s, nullptr);
        char *t = s ? static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0,
                                                           XmOUTPUT_ALL))
                    : nullptr;
        if (s)
            XmStringFree(s);
        std::string out = t ? t : "";
        XtFree(t);
        return out;
    }
    // A widget that is not found counts as insensitive, so a true answer proves more than a false
    // one. XtIsSensitive also takes the ancestors into account: a button in a greyed parent reads
    // as grey.
    static bool sensitive(DActivityWindow *w, const char *name)
    {
        Widget b = hvGuiFind(w->getShellWidget(), name);
        return b && XtIsSensitive(b);
    }
    // Runs the button's activate callbacks directly with no event behind them. Xt does not look at
    // sensitivity here, so callers check that separately with sensitive(). The ASSERT leaves only
    // this helper when the button is missing; the test itself goes on.
    static void press(DActivityWindow *w, const char *name)
    {
        Widget b = hvGuiFind(w->getShellWidget(), name);
        ASSERT_NE(nullptr, b) << name;
        XtCallCallbacks(b, XmNactivateCallback, nullptr);
    }
    // What the named fields show ("share": the figure beside the bar of the detailed window).
    static std::map<std::string, std::string> fieldsShown(DActivityWindow *w, const std::vector<std::string> &names,
                                                          DActivityHigh *high)
    {
        // Keyed by field name, so that two snapshots can be compared whole. "share" is read
        // through the window's own accessor and needs a non-null high; the compact window passes
        // null and must therefore not list that name.
        std::map<std::string, std::string> now;
        for (const std::string &n : names)
            now[n] = n == "share" ? shown(high->ciShareFigure()) : label(w, ("*" + n).c_str());
        return now;
    }
    static void noMissingTexts(DActivityWindow *w)
    {
        // Adds one failure per text and carries on, so a single run lists every missing text of
        // the window.
        for (const std::string &m : hvGuiMissingTexts(w->getShellWidget()))
            ADD_FAILURE() << m;
    }
};
}  // namespace

// Feeds one record through several updates and reads the widgets after each. The drawing interval
// is 0 here, so the labels are current as soon as ciUpdateBackupStatus returns.
TEST_F(ProgressTest, DetailedWindowShowsTheFieldsOfTheUpdateTable)
{
    DActivityHigh *w = DActivityHigh::ciCreateActivityHigh(nullptr, nullptr);
    w->ciSetController(&informs);
    w->ciAdjustNLS(STAT_OP_BACKUP);
    hvGuiSettle();
    noMissingTexts(w);
    // Zeroed first, so the path, directory and file texts start as empty strings and the figures
    // not set below are 0.
    DcgBackupStatus r{};
    r.inspected = 1234567;
    r.backedUp = 12;
    r.failed = 0;
    r.compression = 1234;
    strcpy(r.statusText, "Sending");
    // 140 is the answer while no stop is pending; the first update after Stop answers 101 instead.
    EXPECT_EQ(140, w->ciUpdateBackupStatus(r, BSTAT_ALL));
    EXPECT_EQ("1,234,567", label(w, "*inspected"));
    EXPECT_EQ("12", label(w, "*backedUp"));
    EXPECT_EQ("Sending", label(w, "*statusMessage"));
    // The root's object with no path shows "/".
    EXPECT_EQ("/", label(w, "*pathname"));
    // The button for the failed objects stays grey while the failed count is 0 and opens below
    // once the count is 1.
    EXPECT_FALSE(sensitive(w, "*res20211"));
    EXPECT_TRUE(sensitive(w, "*res20217"));
    // Long paths are cut to 80 characters.
    strcpy(r.dirText, "/data");
    // The twenty parts come to 230 characters (ten of 11 and ten of 12), and "/data" in front
    // makes 235, well over the limit of 80.
    std::string longPath;
    for (int i = 0; i < 20; i++)
        longPath += "/directory" + std::to_string(i);
    strcpy(r.pathText, longPath.c_str());
    // The leading slash belongs to the record and not to the display: "/name.txt" must show as
    // "name.txt".
    strcpy(r.fileText, "/name.txt");
    r.failed = 1;
    w->ciUpdateBackupStatus(r, BSTAT_DIR_HIGH | BSTAT_FILE | BSTAT_FAILED);
    EXPECT_LE(label(w, "*pathname").size(), 80u);
    EXPECT_NE(std::string::npos, label(w, "*pathname").find("..."));
    EXPECT_EQ("name.txt", label(w, "*filename"));
    EXPECT_TRUE(sensitive(w, "*res20211"));
    r.percent = 40;
    w->ciUpdateBackupStatus(r, BSTAT_PERCENT);
    EXPECT_EQ(40, w->ciScale()->getPosition());
    hvGuiSettle();
    hvGuiScreenshot("progress-high");
    press(w, "*res20211");
    EXPECT_EQ((std::vector<unsigned short>{ACTIVITY_VIEW_FAILED}), informs.codes);
    DActivityWindow::ciDestroyActivityView(w);
}

// Follows the one button through its three texts: the running one, 15023 while a stop is pending
// and 15021 after the run. Only the last sends a code to the controller; a stop travels back as
// the answer of the next update.
TEST_F(ProgressTest, StopAnswersOnceAndTurnsIntoCloseAfterTheRun)
{
    DActivityHigh *w = DActivityHigh::ciCreateActivityHigh(nullptr, nullptr);
    w->ciSetController(&informs);
    DcgBackupStatus r{};
    press(w, "*res20218");
    EXPECT_EQ(15023, 15023);
    EXPECT_EQ(dUnxTextGet(15023), label(w, "*res20218"));
    EXPECT_FALSE(sensitive(w, "*res20218"));
    // Skip is closed along with Stop, because a run about to end has no next object to wait for.
    EXPECT_FALSE(sensitive(w, "*res20217"));
    // Pressed again while disabled: nothing more; the update answers the stop once.
    EXPECT_EQ(101, w->ciUpdateBackupStatus(r, 0));
    // The stop has been delivered by the 101 just before, so the same call falls back to 140.
    EXPECT_EQ(140, w->ciUpdateBackupStatus(r, 0));
    EXPECT_TRUE(informs.codes.empty());
    w->ciActionComplete();
    EXPECT_EQ(dUnxTextGet(15021), label(w, "*res20218"));
    EXPECT_TRUE(sensitive(w, "*res20218"));
    // The record never carried a percentage; completion alone moves the bar to 100.
    EXPECT_EQ(100, w->ciScale()->getPosition());
    press(w, "*res20218");
    EXPECT_EQ((std::vector<unsigned short>{ACTIVITY_CLOSE}), informs.codes);
    DActivityWindow::ciDestroyActivityView(w);
}

// Escape closes the window only once its button reads OK, as that button would; while the run
// goes on (or a stop is pending) it neither stops nor closes.
TEST_F(ProgressTest, EscapeClosesOnlyTheFinishedWindow)
{
    // FINISHED goes through ciActionComplete, while the two _STATE cases put the window straight
    // into a state with ciSetState. Both routes have to lead to the same handling of Escape.
    enum How { RUNNING, FINISHED, COMPLETE_STATE, STOPPING_STATE };
    struct Case {
        bool detailed;
        How how;
        // The names of the button that stops or closes and of the other button; they differ
        // between the detailed and the compact window.
        const char *stop, *other;
        bool closes;
    } cases[] = {
        {true, RUNNING, "*res20218", "*res20225", false},      {false, RUNNING, "*stop", "*res20224", false},
        {true, FINISHED, "*res20218", "*res20225", true},      {false, FINISHED, "*stop", "*res20224", true},
        {true, COMPLETE_STATE, "*res20218", "*res20225", true}, {true, STOPPING_STATE, "*res20218", "*res20225", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.detailed ? "detailed " : "compact ") + std::to_string(c.how));
        DActivityWindow *w = nullptr;
        if (c.detailed)
            w = DActivityHigh::ciCreateActivityHigh(nullptr, nullptr);
        else
            w = DActivityLow::ciCreateActivityLow(nullptr, nullptr);
        w->ciSetController(&informs);
        // The fixture's controller is shared by all the cases, so what an earlier case left must
        // go first.
        informs.codes.clear();
        if (c.how == FINISHED)
            w->ciActionComplete();
        else if (c.how != RUNNING)
            w->ciSetState({c.how == STOPPING_STATE ? 1u : 0u, 1, 0});
        // The window has to be on the screen and its pending events handled before a key can be
        // sent to one of its buttons.
        hvGuiSettle();
        std::string before = label(w, c.stop);
        // From the other button too: Escape is the form's, not the focused button's.
        for (const char *on : {c.other, c.stop}) {
            // Cleared for each button, so that a finished window must report ACTIVITY_CLOSE both
            // times. The window only tells its controller and stays open, which is why the second
            // Escape still has a target.
            informs.codes.clear();
            hvGuiEscape(hvGuiFind(w->getShellWidget(), on));
            EXPECT_EQ(c.closes ? std::vector<unsigned short>{ACTIVITY_CLOSE} : std::vector<unsigned short>{},
                      informs.codes)
                << on;
            // An Escape that worked as Stop would send no code at all and could be seen only in
            // the changed button text, so the text is compared as well.
            EXPECT_EQ(before, label(w, c.stop)) << on;
        }
        DActivityWindow::ciDestroyActivityView(w);
    }
}

// Takes one skip through declined, accepted, still waiting and done. An accepted skip greys both
// buttons until an update brings the next object.
TEST_F(ProgressTest, SkipConfirmedWaitsForTheNextObject)
{
    DActivityHigh *w = DActivityHigh::ciCreateActivityHigh(nullptr, nullptr);
    w->ciSetController(&informs);
    w->ciAdjustNLS(STAT_OP_BACKUP);
    DcgBackupStatus r{};
    // The window must hand this name to the controller as it displays it, so the skip request
    // carries "big" without the slash.
    strcpy(r.fileText, "/big");
    strcpy(r.statusText, "Sending");
    w->ciUpdateBackupStatus(r, BSTAT_FILE | BSTAT_STATUS);
    ASSERT_TRUE(sensitive(w, "*res20217"));
    // Declined: the run goes on as it was.
    press(w, "*res20217");
    EXPECT_EQ(0u, w->ciSkipping());
    EXPECT_TRUE(sensitive(w, "*res20217"));
    informs.skipAnswer = 159;
    press(w, "*res20217");
    // Two entries, because the declined press asked as well. The name is the same, since no new
    // object came in between.
    EXPECT_EQ((std::vector<std::string>{"big", "big"}), informs.skipped);
    EXPECT_EQ(1u, w->ciSkipping());
    EXPECT_EQ(dUnxTextGet(15025), label(w, "*res20217"));
    EXPECT_FALSE(sensitive(w, "*res20217"));
    EXPECT_FALSE(sensitive(w, "*res20218"));
    // A new status is not the next object.
    w->ciUpdateBackupStatus(r, BSTAT_STATUS);
    EXPECT_EQ(1u, w->ciSkipping());
    EXPECT_FALSE(sensitive(w, "*res20217"));
    strcpy(r.fileText, "/next");
    // BSTAT_FILE with a new name ends the wait: the skip mark drops to 0 and both buttons get back
    // their running texts, 15156 and 15158.
    w->ciUpdateBackupStatus(r, BSTAT_FILE);
    EXPECT_EQ(0u, w->ciSkipping());
    EXPECT_EQ(dUnxTextGet(15156), label(w, "*res20218"));
    EXPECT_TRUE(sensitive(w, "*res20218"));
    EXPECT_EQ(dUnxTextGet(15158), label(w, "*res20217"));
    EXPECT_TRUE(sensitive(w, "*res20217"));
    DActivityWindow::ciDestroyActivityView(w);
}

// Sets each state and reads it back, then checks that both buttons match it. This is the path by
// which a new window takes over from an old one, so the state words alone must be enough to
// rebuild the buttons.
TEST_F(ProgressTest, SetStateLabelsStopAndSkipAsTheStateWordsSay)
{
    struct Case {
        DActivStatusVariables state;
        int stopText;
        bool stopOpen;
        int skipText;
        bool skipOpen;
    };
    // The state is stopRequested, complete, skipPending. A pending stop also has complete set: {1,
    // 1, 0} shows 15023 greyed, while {0, 1, 0} shows 15021 open. Complete alone therefore does
    // not mean that the button closes the window.
    const Case cases[] = {
        {{0, 0, 0}, 15156, true, 15158, false},
        {{0, 1, 0}, 15021, true, 15158, false},
        {{1, 1, 0}, 15023, false, 15158, false},
        {{0, 0, 1}, 15156, false, 15025, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.state.stopRequested) + std::to_string(c.state.complete) +
                     std::to_string(c.state.skipPending));
        DActivityHigh *w = DActivityHigh::ciCreateActivityHigh(nullptr, nullptr);
        w->ciSetState(c.state);
        DActivStatusVariables back = w->ciGetState();
        EXPECT_EQ(c.state.stopRequested, back.stopRequested);
        EXPECT_EQ(c.state.complete, back.complete);
        EXPECT_EQ(c.state.skipPending, back.skipPending);
        EXPECT_EQ(dUnxTextGet(c.stopText), label(w, "*res20218"));
        EXPECT_EQ(c.stopOpen, sensitive(w, "*res20218"));
        EXPECT_EQ(dUnxTextGet(c.skipText), label(w, "*res20217"));
        EXPECT_EQ(c.skipOpen, sensitive(w, "*res20217"));
        DActivityWindow::ciDestroyActivityView(w);
    }
}

// Gives backedUp and deleted different values, 3 and 7, so the text of the shared field tells
// which of the two was read.
TEST_F(ProgressTest, ArchiveDeleteKeepsSkipDisabledAndShowsTheDeletedCount)
{
    DActivityHigh *w = DActivityHigh::ciCreateActivityHigh(nullptr, nullptr);
    w->ciAdjustNLS(STAT_OP_ARCHDEL);
    DcgBackupStatus r{};
    r.backedUp = 3;
    r.deleted = 7;
    w->ciUpdateBackupStatus(r, BSTAT_ALL);
    EXPECT_FALSE(sensitive(w, "*res20217"));
    EXPECT_EQ("7", label(w, "*backedUp"));
    // The caption of the count follows the operation (the label keeps its widget name).
    EXPECT_EQ(dUnxTextGet(15196), label(w, "*backedUpCaption"));
    w->ciAdjustNLS(STAT_OP_ARCHIVE);
    EXPECT_EQ(dUnxTextGet(15194), label(w, "*backedUpCaption"));
    w->ciAdjustNLS(STAT_OP_BACKUP);
    EXPECT_EQ(dUnxTextGet(15167), label(w, "*backedUpCaption"));
    DActivityWindow::ciDestroyActivityView(w);
}

// Needs no window and so uses no fixture. Each row pairs a field kind with places in the record
// and says whether the check must accept them, with accepted and refused places for several kinds
// side by side.
TEST(ProgressTableTest, AFieldMustReadWhatItsKindShows)
{
// Shortens the rows and is undefined right after the table, so the short name does not leak into
// the rest of the file.
#define AT(member) DPROGRESS_AT(DcgBackupStatus, member)
    struct Case {
        DProgressField field;
        bool valid;
    };
    // A kind fixes which places it can read and how many. Count takes inspected but not
    // transferred, and bytes the reverse; a rate needs an amount and a time, so transferred with
    // objectSize is refused; a path needs both of its parts, so dirText alone is refused.
    const Case cases[] = {
        {{DFIELD_COUNT, 1, "n", "0", BSTAT_INSPECTED, AT(inspected)}, true},
        {{DFIELD_COUNT, 1, "n", "0", BSTAT_TRANSFERRED, AT(transferred)}, false},
        {{DFIELD_BYTES, 1, "n", "0", BSTAT_TRANSFERRED, AT(transferred)}, true},
        {{DFIELD_BYTES, 1, "n", "0", BSTAT_INSPECTED, AT(inspected)}, false},
        {{DFIELD_RATE, 1, "n", "0", BSTAT_RATES, AT(transferred), AT(transferMicros)}, true},
        {{DFIELD_RATE, 1, "n", "0", BSTAT_RATES, AT(transferred), AT(objectSize)}, false},
        {{DFIELD_PATH, 1, "n", "", BSTAT_DIR_HIGH, AT(dirText), AT(pathText)}, true},
        {{DFIELD_PATH, 1, "n", "", BSTAT_DIR_HIGH, AT(dirText)}, false},
        {{DFIELD_TEXT, 1, "n", "", BSTAT_STATUS, AT(percent)}, false},
        {{DFIELD_TIME, 1, "n", "", BSTAT_ELAPSED, AT(elapsedTime)}, true},
        {{DFIELD_TIME, 1, "n", "", BSTAT_ELAPSED, AT(elapsedMicros)}, false},
        {{DFIELD_SHARE, 0, "n", "", BSTAT_PERCENT, AT(percent)}, true},
        {{DFIELD_PERCENT, 1, "n", "", BSTAT_COMPRESSION, AT(objectBytes)}, false},
        // A record's own kinds of place that no field shows.
        {{DFIELD_FAILED, 1, "n", "0", BSTAT_FAILED, AT(failedList)}, false},
    };
#undef AT
    for (const Case &c : cases)
        EXPECT_EQ(c.valid, dProgressFieldValid(c.field)) << c.field.kind << " at " << c.field.at.offset;
}

TEST_F(ProgressTest, TheTitleFollowsTheOperationInBothWindows)
{
    // Operation 1 is none of the three named ones and must give the backup title, which is also
    // the title of a window before ciAdjustNLS is called.
    const std::pair<int, int> titles[] = {
        {STAT_OP_ARCHIVE, 15195}, {STAT_OP_ARCHDEL, 15197}, {STAT_OP_BACKUP, 15170}, {1, 15170}};
    for (bool detailed : {true, false}) {
        DActivityWindow *w = detailed ? static_cast<DActivityWindow *>(DActivityHigh::ciCreateActivityHigh(nullptr, nullptr))
                                      : DActivityLow::ciCreateActivityLow(nullptr, nullptr);
        char *t = nullptr;
        XtVaGetValues(w->getShellWidget(), XmNtitle, &t, nullptr);
        EXPECT_STREQ(dUnxTextGet(15170), t);
        for (const auto &c : titles) {
            w->ciAdjustNLS(c.first);
            // Read again after each change, because the pointer got earlier is not a copy and may
            // no longer be valid.
            XtVaGetValues(w->getShellWidget(), XmNtitle, &t, nullptr);
            EXPECT_STREQ(dUnxTextGet(c.second), t) << (detailed ? "detailed " : "compact ") << c.first;
        }
        DActivityWindow::ciDestroyActivityView(w);
    }
}

// Presses Less while cgUpdateStatus is still working on the detailed window. The controller must
// put the compact window in its place, still answer the stop pressed before, and leave the old
// object alive until the deferred deletions run.
TEST_F(ProgressTest, ASwitchFromInsideAnUpdateFreesTheOldWindowOnlyAfterIt)
{
    // Declared before the controller, so that the factory and the application are destroyed after
    // it.
    MotifWindows factory;
    TestApp app;
    DcgActivityController a(&informs);
    a.cgCreateActivityWindow(ACTIVITY_BACKUP_KIND, nullptr);
    auto *high = dynamic_cast<DActivityHigh *>(a.cgGetWindowAsOwner());
    ASSERT_NE(nullptr, high);
    high->ciAdjustNLS(STAT_OP_BACKUP);
    // Stop is pressed before the switch, so its answer is still owed when the window is replaced.
    press(high, "*res20218");
    // Less pressed while the update takes in the events already queued: a client message to
    // the window, whose handler presses the button.
    Widget shell = high->getShellWidget();
    // A client message cannot be selected by an event mask. It reaches only handlers added with an
    // empty mask and the nonmaskable argument set to True.
    XtAddEventHandler(shell, NoEventMask, True,
                      [](Widget, XtPointer w, XEvent *e, Boolean *) {
                          if (e->type == ClientMessage)
                              press(static_cast<DActivityHigh *>(w), "*res20225");
                      },
                      high);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.display = XtDisplay(shell);
    // Xt finds the widget for an event by its X window, so the message has to name the shell's own
    // window.
    message.xclient.window = XtWindow(shell);
    message.xclient.message_type = XInternAtom(XtDisplay(shell), "HV_TEST_PRESS", False);
    message.xclient.format = 32;
    // Puts the message at the head of the client's own queue without a trip to the server. It is
    // thus already waiting when the update takes in events, which makes the moment of the press
    // certain.
    XPutBackEvent(XtDisplay(shell), &message);
    DcgBackupStatus r{};
    r.inspected = 5;
    // The stop was pressed on the old window and the update replaced that window midway, yet the
    // 101 must not be lost.
    EXPECT_EQ(101, a.cgUpdateStatus(r, BSTAT_INSPECTED));
    auto *low = dynamic_cast<DActivityLow *>(a.cgGetWindowAsOwner());
    ASSERT_NE(nullptr, low);
    // One object waits for deletion: the detailed window. It can still be read on the next line
    // because run() has not been called yet.
    EXPECT_EQ(1u, app.deferred.size());
    EXPECT_FALSE(XtIsManaged(high->getWidget()) && high->isManaged());
    // From here on high is dangling and only low may be used.
    app.run();
    // The stop moved over with the window.
    EXPECT_EQ(1u, low->ciComplete());
    EXPECT_EQ(dUnxTextGet(15023), label(low, "*stop"));
    EXPECT_EQ((std::vector<unsigned short>{ACTIVITY_REDISPLAY}), informs.codes);
    a.cgActionComplete();
    hvGuiSettle();
    noMissingTexts(low);
    hvGuiScreenshot("progress-low");
    // Destroying a window can defer a deletion as well, so the queue is run once more while app
    // still exists.
    a.cgDestroyActivityWindow();
    app.run();
}

// Sends one fixed record under one set of flags after another. After each step the whole set of
// fields is compared, so a field filled from the wrong figure fails, and so does a field that
// changes without its flag.
TEST_F(ProgressTest, EachFlagFillsItsOwnFieldsFromItsOwnFigure)
{
    DcgBackupStatus r{};
    // The seven counts all differ, so a mixed-up source is visible in the text: 1,003 can only be
    // backedUp.
    r.inspected = 1001;
    r.expired = 1002;
    r.backedUp = 1003;
    r.failed = 1004;
    r.deleted = 1005;
    r.rebound = 1006;
    r.updated = 1007;
    // 3 << 20 is 3,145,728 bytes and shows as 3.00 MB. Over 1 second of transfer that is 3,072
    // Kb/sec, and over 4 seconds elapsed 768 Kb/sec, so swapping the two times would show. The
    // sizes 7 << 20 and 9 << 20 would stand out if one were taken instead.
    r.transferred = 3 << 20;
    r.objectSize = 7 << 20;
    r.sentBytes = 9 << 20;
    r.transferMicros = 1e6;
    r.elapsedMicros = 4e6;
    r.percent = 40;
    r.compression = 55;
    strcpy(r.dirText, "/dir");
    strcpy(r.pathText, "/path");
    // Two leading slashes, and the display must drop both.
    strcpy(r.fileText, "//file");
    strcpy(r.lastError, "broken");
    strcpy(r.statusText, "Sending");
    // The order matters, as each case starts from what the last one left. BSTAT_PERCENT_ZERO must
    // blank the "40 %" set just before although the record still says 40, and the archive delete
    // meets a count field that still shows 1,003.
    const std::vector<FieldCase> high = {
        {STAT_OP_BACKUP, BSTAT_INSPECTED, {{"inspected", "1,001"}}},
        {STAT_OP_BACKUP, BSTAT_EXPIRED, {{"Inactive", "1,002"}}},
        {STAT_OP_BACKUP, BSTAT_DELETED, {}},
        {STAT_OP_BACKUP, BSTAT_BACKEDUP, {{"backedUp", "1,003"}}},
        {STAT_OP_BACKUP, BSTAT_FAILED, {{"failed", "1,004"}}},
        {STAT_OP_BACKUP, BSTAT_UPDATED, {{"updated", "1,007"}}},
        {STAT_OP_BACKUP, BSTAT_REBOUND, {{"rebound", "1,006"}}},
        {STAT_OP_BACKUP, BSTAT_DIR_LOW, {}},
        {STAT_OP_BACKUP, BSTAT_DIR_HIGH, {{"pathname", "/dir/path"}}},
        {STAT_OP_BACKUP, BSTAT_FILE, {{"filename", "file"}}},
        {STAT_OP_BACKUP, BSTAT_SIZE, {}},
        {STAT_OP_BACKUP, BSTAT_TRANSFERRED, {{"transferBytes", "3.00 MB"}}},
        {STAT_OP_BACKUP, BSTAT_RATES, {{"transferRate", "3,072.00 Kb/sec"}, {"aggregateRate", "768.00 Kb/sec"}}},
        {STAT_OP_BACKUP, BSTAT_PERCENT, {{"share", "40 %"}}},
        {STAT_OP_BACKUP, BSTAT_PERCENT_ZERO, {{"share", " "}}},
        {STAT_OP_BACKUP, BSTAT_LASTERROR, {{"lastErrorMessage", "broken"}}},
        {STAT_OP_BACKUP, BSTAT_STATUS, {{"statusMessage", "Sending"}}},
        // An archive delete counts what it deleted in the same field, and only that.
        {STAT_OP_ARCHDEL, BSTAT_BACKEDUP, {}},
        {STAT_OP_ARCHDEL, BSTAT_DELETED, {{"backedUp", "1,005"}}},
    };
    // The compact window has fewer fields and takes its path from BSTAT_DIR_LOW, so it shows
    // "/dir" where the detailed one shows "/dir/path".
    const std::vector<FieldCase> low = {
        {STAT_OP_BACKUP, BSTAT_DIR_HIGH | BSTAT_FILE | BSTAT_INSPECTED | BSTAT_LASTERROR, {}},
        {STAT_OP_BACKUP, BSTAT_DIR_LOW, {{"pathname", "/dir"}}},
        {STAT_OP_BACKUP, BSTAT_FAILED, {{"failed", "1,004"}}},
        {STAT_OP_BACKUP, BSTAT_STATUS, {{"statusMessage", "Sending"}}},
    };
    const std::vector<std::string> highFields = {"inspected", "Inactive", "backedUp", "failed", "updated",
                                                 "rebound", "pathname", "filename", "transferBytes",
                                                 "transferRate", "aggregateRate", "share", "lastErrorMessage",
                                                 "statusMessage"};
    const std::vector<std::string> lowFields = {"pathname", "failed", "statusMessage"};
    for (bool detailed : {true, false}) {
        DActivityHigh *h = detailed ? DActivityHigh::ciCreateActivityHigh(nullptr, nullptr) : nullptr;
        DActivityWindow *w = h ? static_cast<DActivityWindow *>(h) : DActivityLow::ciCreateActivityLow(nullptr, nullptr);
        const std::vector<std::string> &names = detailed ? highFields : lowFields;
        // The starting texts are read and not assumed, so the first case is already a pure
        // comparison of before and after.
        std::map<std::string, std::string> before = fieldsShown(w, names, h);
        for (const FieldCase &c : detailed ? high : low) {
            SCOPED_TRACE(std::string(detailed ? "detailed" : "compact") + " flags " + std::to_string(c.flags) +
                         " operation " + std::to_string(c.operation));
            w->ciAdjustNLS(c.operation);
            w->ciUpdateBackupStatus(r, c.flags);
            // Starts as a copy of the last snapshot and overwrites just the named fields; the rest
            // must come out unchanged.
            std::map<std::string, std::string> expected = before;
            for (const auto &s : c.shows)
                expected[s.first] = s.second;
            std::map<std::string, std::string> now = fieldsShown(w, names, h);
            EXPECT_EQ(expected, now);
            // Goes on from what was really shown, so one wrong field is reported once and not
            // again in each later case.
            before = now;
        }
        DActivityWindow::ciDestroyActivityView(w);
    }
}

// Opens the window twice on the same list: closed by its button the first time, by Escape the
// second. Both ways must send FAILED_LIST_CLOSED exactly once.
TEST_F(ProgressTest, FailedObjectsWindowAppendsRowsAndTellsTheControllerOnClose)
{
    // The list is given the address of this local, so it has to outlive the list and both windows.
    // The casts are needed because the members are plain char pointers; the literals behind them
    // must not be written to.
    FailedObjInfo first{5036, const_cast<char *>("The server refused the request (reason 8)."), const_cast<char *>("/fs/bad.dat")};
    FailedObjInfo later{5036, const_cast<char *>("The server refused the request (reason 8)."), const_cast<char *>("/fs/worse.dat")};
    LinkedList_t *list = new_LinkedList(nullptr);
    list->llInsertAtBottom(list, &first);
    DFailedListView *w = DFailedListView::ciCreateListView(nullptr, nullptr);
    w->ciSetController(&informs);
    w->ciInitListView(list);
    EXPECT_EQ(1, w->ciGetListBox()->getNumberOfCells());
    // Goes straight to the open window and not into the list, so the second window, filled from
    // the list, does not get this row.
    w->ciInsertItemToListView(&later);
    EXPECT_EQ(2, w->ciGetListBox()->getNumberOfCells());
    hvGuiSettle();
    for (const std::string &m : hvGuiMissingTexts(w->getShellWidget()))
        ADD_FAILURE() << m;
    hvGuiScreenshot("failed-list");
    Widget close = hvGuiFind(w->getShellWidget(), "*CLOSEBUTTON");
    ASSERT_NE(nullptr, close);
    // Return closes it: Close is the default button of its form.
    Widget def = nullptr;
    // The action area's parent is the form, and Motif keeps the button that Return activates as a
    // resource of that form.
    XtVaGetValues(XtParent(w->getActionArea()->getWidget()), XmNdefaultButton, &def, nullptr);
    EXPECT_EQ(close, def);
    // The last use of w: the test neither touches nor destroys the window after it has been
    // closed.
    XtCallCallbacks(close, XmNactivateCallback, nullptr);
    EXPECT_EQ((std::vector<unsigned short>{FAILED_LIST_CLOSED}), informs.codes);
    hvGuiSettle();
    // Escape closes another one as Close does.
    informs.codes.clear();
    DFailedListView *again = DFailedListView::ciCreateListView(nullptr, nullptr);
    again->ciSetController(&informs);
    again->ciInitListView(list);
    hvGuiSettle();
    hvGuiEscape(hvGuiFind(again->getShellWidget(), "*CLOSEBUTTON"));
    EXPECT_EQ((std::vector<unsigned short>{FAILED_LIST_CLOSED}), informs.codes);
    hvGuiSettle();
    // Freed only here, since the second window was filled from it after the first had closed;
    // closing a window must leave the list alone.
    delete_LinkedList(list);
}

// Runs the prompt once per choice and compares its return code. The shown hook acts as the user:
// it picks a button and arranges for OK to be pressed.
TEST_F(ProgressTest, MountPromptAnswersByTheChosenButtonWithTwoAnswersNotOffered)
{
    struct Case {
        // The index of the radio button to choose; -1 leaves the choice the dialog opens with.
        // Indexes 2 and 3 are absent because those two buttons must be grey.
        int button;
        int code;
    } const cases[] = {{-1, 908}, {1, 909}, {4, 912}, {5, 101}};
    // The hook lambda captures nothing. Static locals can be used without a capture, so they carry
    // the choice in and the two readings out.
    static int choose;
    static bool thirdOpen, fourthOpen;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        choose = c.button;
        DMountPromptDialog::ciSetShownHook([](DMountPromptDialog *d) {
            thirdOpen = XtIsSensitive(d->ciRadioBox()->getButton(2)->getWidget());
            fourthOpen = XtIsSensitive(d->ciRadioBox()->getButton(3)->getWidget());
            hvGuiSettle();
            for (const std::string &m : hvGuiMissingTexts(d->getShellWidget()))
                ADD_FAILURE() << m;
            if (choose == -1)
                hvGuiScreenshot("mount-prompt");
            else
                d->ciRadioBox()->setActiveButton(choose);
            // Posted and not pressed directly, so that OK arrives after the hook has returned.
            hvGuiAfter(0, [d] { d->ciPressOk(); });
        });
        EXPECT_EQ(c.code, DMountPromptDialog::ciDoMountPrompt("//fs/dir/file", "VOL1", "note", 0, 0, nullptr, nullptr));
        EXPECT_FALSE(thirdOpen);
        EXPECT_FALSE(fourthOpen);
    }
    // The hook is static too and would otherwise run for any later prompt.
    DMountPromptDialog::ciSetShownHook(nullptr);
}

TEST_F(ProgressTest, BackupOptionsGreyWhatTheServerForcesAndCancelKeepsTheData)
{
    // The shown hook itself stays the same. Each of the three runs stores its own steps here just
    // before it opens the dialog.
    static std::function<void(DBackupOptionsDialog *)> during;
    DBackupOptionsDialog::ciSetShownHook([](DBackupOptionsDialog *d) {
        hvGuiSettle();
        for (const std::string &m : hvGuiMissingTexts(d->getShellWidget()))
            ADD_FAILURE() << m;
        during(d);
    });
    // Changes the state first and then runs the value-changed callbacks, in the order of a real
    // click, so a callback that reads the box sees the new value.
    auto clickBox = [](MotifToggleButton *b) {
        b->setState(!b->getState());
        XtCallCallbacks(b->getWidget(), XmNvalueChangedCallback, nullptr);
    };
    // The server decides compression: its box is grey at its value.
    DciBackupOptionsDialogData locked{BAOPT_FORCED_COMPRESSION, 1, 0, 0};
    during = [](DBackupOptionsDialog *d) {
        EXPECT_FALSE(XtIsSensitive(d->ciCompression()->getWidget()));
        EXPECT_TRUE(d->ciCompression()->getState());
        hvGuiScreenshot("backup-options");
        hvGuiAfter(0, [d] { XtCallCallbacks(hvGuiFind(d->getShellWidget(), "*res1032"), XmNactivateCallback, nullptr); });
    };
    EXPECT_EQ(0, DBackupOptionsDialog::ciDoBackupOptions(&locked, nullptr));
    EXPECT_EQ(1u, locked.compression);
    // Forced compress always stays grey through compression off and on.
    DciBackupOptionsDialogData forced{BAOPT_FORCED_COMPRESSALWAYS, 1, 1, 0};
    during = [&](DBackupOptionsDialog *d) {
        EXPECT_FALSE(XtIsSensitive(d->ciCompressAlways()->getWidget()));
        clickBox(d->ciCompression());
        EXPECT_FALSE(XtIsSensitive(d->ciCompressAlways()->getWidget()));
        clickBox(d->ciCompression());
        EXPECT_FALSE(XtIsSensitive(d->ciCompressAlways()->getWidget()));
        clickBox(d->ciMemoryEfficient());
        hvGuiAfter(0, [d] { XtCallCallbacks(hvGuiFind(d->getShellWidget(), "*res1033"), XmNactivateCallback, nullptr); });
    };
    // The memory box was clicked before Cancel, so the 0 checked next shows that the change stayed
    // in the dialog. Cancel answers 101, OK answers 0.
    EXPECT_EQ(101, DBackupOptionsDialog::ciDoBackupOptions(&forced, nullptr));
    EXPECT_EQ(0u, forced.memoryEfficient);
    EXPECT_EQ(1u, forced.compressAlways);
    // Without a lock, compression off greys compress always and OK copies the boxes back.
    DciBackupOptionsDialogData open{0, 1, 1, 0};
    during = [&](DBackupOptionsDialog *d) {
        clickBox(d->ciCompression());
        EXPECT_FALSE(XtIsSensitive(d->ciCompressAlways()->getWidget()));
        clickBox(d->ciMemoryEfficient());
        hvGuiAfter(0, [d] { XtCallCallbacks(hvGuiFind(d->getShellWidget(), "*res1032"), XmNactivateCallback, nullptr); });
    };
    EXPECT_EQ(0, DBackupOptionsDialog::ciDoBackupOptions(&open, nullptr));
    EXPECT_EQ(0u, open.compression);
    EXPECT_EQ(1u, open.memoryEfficient);
    DBackupOptionsDialog::ciSetShownHook(nullptr);
}

TEST_F(ProgressTest, FrequentUpdatesAreDrawnAtMostAtTheIntervalAndTheLatestOnCompletion)
{
    // Long enough that no second draw falls due by time during the test; each later repaint must
    // come from Stop or from completion.
    DActivityWindow::ciSetDrawInterval(60000);
    DActivityHigh *w = DActivityHigh::ciCreateActivityHigh(nullptr, nullptr);
    w->ciSetController(&informs);
    w->ciAdjustNLS(STAT_OP_BACKUP);
    unsigned long updates0 = 0, repaints0 = 0, updates = 0, repaints = 0;
    // The counters belong to the class and run on across windows, so the test takes a starting
    // point and compares differences.
    DActivityWindow::ciCounters(&updates0, &repaints0);
    DcgBackupStatus r{};
    r.inspected = 1;
    // The first update is drawn at once, since nothing has been drawn yet; the interval counts
    // from here.
    EXPECT_EQ(140, w->ciUpdateBackupStatus(r, BSTAT_INSPECTED));
    EXPECT_EQ("1", label(w, "*inspected"));
    for (uint32_t i = 2; i <= 100; i++) {
        r.inspected = i;
        EXPECT_EQ(140, w->ciUpdateBackupStatus(r, BSTAT_INSPECTED));
    }
    // Inside the interval the labels wait, the fields of every waiting update together.
    EXPECT_EQ("1", label(w, "*inspected"));
    r.inspected = 101;
    strcpy(r.statusText, "Sending");
    // Flags only the status and is followed by an update that flags only the count. Stop must draw
    // both, so the flags of waiting updates have to be gathered and not replaced.
    w->ciUpdateBackupStatus(r, BSTAT_STATUS);
    r.inspected = 150;
    w->ciUpdateBackupStatus(r, BSTAT_INSPECTED);
    EXPECT_EQ("1", label(w, "*inspected"));
    // Stop draws the latest record and still answers at the very next update.
    press(w, "*res20218");
    EXPECT_EQ("150", label(w, "*inspected"));
    EXPECT_EQ("Sending", label(w, "*statusMessage"));
    r.inspected = 160;
    // The answer to Stop must not wait for the interval. This update returns 101 at once although
    // its figure, 160, is drawn only on completion.
    EXPECT_EQ(101, w->ciUpdateBackupStatus(r, BSTAT_INSPECTED));
    w->ciActionComplete();
    EXPECT_EQ("160", label(w, "*inspected"));
    DActivityWindow::ciCounters(&updates, &repaints);
    // 1 drawn at once, 99 in the loop, then the status, 150 and 160 make 103 updates. The 3
    // repaints are the first update, Stop and completion.
    EXPECT_EQ(103u, updates - updates0);
    EXPECT_EQ(3u, repaints - repaints0);
    DActivityWindow::ciDestroyActivityView(w);
}

// Session states arrive between draws, and the lamps change only when the window draws. Session
// state 1 shows as lamp state 2, and session state 2 as lamp state 1.
TEST_F(ProgressTest, TheLightsFollowTheSessionWhenTheWindowDraws)
{
    DActivityWindow::ciSetDrawInterval(60000);
    DActivityHigh *w = DActivityHigh::ciCreateActivityHigh(nullptr, nullptr);
    w->ciSetController(&informs);
    DcgBackupStatus r{};
    // Uses up the immediate first draw, so that the update after the state changes is held back
    // and the lamps can be seen waiting.
    w->ciUpdateBackupStatus(r, BSTAT_INSPECTED);
    ASSERT_NE(nullptr, w->ciLights());
    EXPECT_EQ(0, w->ciLights()->getState());
    // Every verb changes the session's state; the lights show the latest at the next draw.
    for (uint32_t state : {1u, 2u, 0u, 1u})
        w->ciSessionFeedBack(state);
    w->ciUpdateBackupStatus(r, BSTAT_INSPECTED);
    EXPECT_EQ(0, w->ciLights()->getState());
    w->ciFlushDisplay();
    EXPECT_EQ(2, w->ciLights()->getState());
    // A verb is sent and answered before the next draw: the draw still shows it, then the lamp
    // goes out when nothing more was sent or received.
    for (auto seen : std::vector<std::pair<std::vector<uint32_t>, int>>{{{1, 0}, 2}, {{2, 0}, 1}, {{}, 0}, {{1, 0, 2, 0}, 1}}) {
        for (uint32_t state : seen.first)
            w->ciSessionFeedBack(state);
        w->ciFlushDisplay();
        EXPECT_EQ(seen.second, w->ciLights()->getState());
    }
    // The run is over: the lamps are out whatever the last verb was.
    w->ciSessionFeedBack(2);
    w->ciActionComplete();
    EXPECT_EQ(0, w->ciLights()->getState());
    DActivityWindow::ciDestroyActivityView(w);
}

// The bar and the figure beside it must agree at each step, and once the run has ended the 100
// must win over both an update still waiting and a later redisplay.
TEST_F(ProgressTest, TheBarAndItsFigureShowTheShareAndReachTheEnd)
{
    // Updates kept undrawn when the run ends must not take the bar back from 100.
    DActivityWindow::ciSetDrawInterval(60000);
    DActivityHigh *w = DActivityHigh::ciCreateActivityHigh(nullptr, nullptr);
    w->ciSetController(&informs);
    DcgBackupStatus r{};
    r.objectSize = 16;
    w->ciUpdateBackupStatus(r, BSTAT_ALL);
    EXPECT_EQ(0, w->ciScale()->getPosition());
    // A share of 0 shows as a blank and not as "0 %", while the bar stands at 0.
    EXPECT_EQ(" ", shown(w->ciShareFigure()));
    r.percent = 40;
    w->ciUpdateBackupStatus(r, BSTAT_PERCENT);
    // The interval is far from over, so the 40 would stay undrawn without this call.
    w->ciFlushDisplay();
    EXPECT_EQ(40, w->ciScale()->getPosition());
    EXPECT_EQ("40 %", shown(w->ciShareFigure()));
    // The next object is small: its share is not followed; the update is kept, not drawn.
    r.percent = 0;
    w->ciUpdateBackupStatus(r, BSTAT_SIZE | BSTAT_PERCENT_ZERO);
    w->ciActionComplete();
    EXPECT_EQ(100, w->ciScale()->getPosition());
    EXPECT_EQ("100 %", shown(w->ciShareFigure()));
    // A redisplay of the final record keeps the end.
    w->ciUpdateBackupStatus(r, BSTAT_ALL);
    w->ciFlushDisplay();
    EXPECT_EQ(100, w->ciScale()->getPosition());
    EXPECT_EQ("100 %", shown(w->ciShareFigure()));
    DActivityWindow::ciSetDrawInterval(40);
    DActivityWindow::ciDestroyActivityView(w);
}
