// Tests of the hub controller's form switch, the trace controller's line store and the busy cursor.
#include "test/client/comgui/comguifix.h"
#include <sys/stat.h>
#include "client/comgui/hub/dcghubctl.h"
#include "client/comgui/hub/dcgtrace.h"
#include "client/comgui/shared/dcgtxtstore.h"
#include "client/comgui/shared/dcursor.h"

namespace {

// Answers 42, a value the hub controller would hardly give itself, so a test can tell that an
// answer came from above.
struct Parent : DcgBaseController {
    std::vector<std::pair<unsigned short, void *>> got;
    int cgListenToInforms(unsigned short code, void *data) override
    {
        got.push_back({code, data});
        return 42;
    }
};

class HubTraceTest : public GuiLogicTest {};

TEST_F(HubTraceTest, HubFormsAreMadeOnFirstUseAndSwitched)
{
    Parent parent;
    DcgHubController hub(&parent);
    // Only its address matters: it has to arrive in the new window as its data.
    int appObject = 0;
    // Small first: the large form does not exist yet.
    hub.cgListenToInforms(HUB_SHOW_SMALL, &appObject);
    EXPECT_EQ(windows.made, std::vector<std::string>{"hubSmall"});
    FakeWindow *small = static_cast<FakeWindow *>(hub.cgGetCurrentHubView());
    EXPECT_EQ(small->controller, &hub);
    EXPECT_EQ(small->data, &appObject);
    EXPECT_EQ(hub.cgGetLargeView(), nullptr);

    hub.cgListenToInforms(HUB_SHOW_LARGE, &appObject);
    FakeWindow *large = static_cast<FakeWindow *>(hub.cgGetCurrentHubView());
    EXPECT_EQ(large->kind, "hubLarge");
    // The old form is hidden and kept, not deleted, so switching back needs no new window.
    EXPECT_EQ(small->hides, 1);
    // Shown again, not made again.
    hub.cgListenToInforms(HUB_SHOW_LARGE, &appObject);
    EXPECT_EQ(windows.made, (std::vector<std::string>{"hubSmall", "hubLarge"}));
    // One show after two requests: making a window does not call its show method, only asking for
    // an existing one does.
    EXPECT_EQ(large->shows, 1);
    hub.cgListenToInforms(HUB_SHOW_SMALL, &appObject);
    EXPECT_EQ(large->hides, 1);
    EXPECT_EQ(small->shows, 1);
    EXPECT_EQ(hub.cgGetCurrentHubView(), small);

    // Every other code goes up without the window's data.
    EXPECT_EQ(hub.cgListenToInforms(3002, &appObject), 42);
    // A single entry also proves that the form codes sent before were handled by the hub
    // controller and not passed up.
    ASSERT_EQ(parent.got.size(), 1u);
    EXPECT_EQ(parent.got[0].first, 3002);
    EXPECT_EQ(parent.got[0].second, nullptr);
}

TEST_F(HubTraceTest, TraceLinesJoinPiecesAndStartAfterANewLine)
{
    DcgTraceController trace(nullptr);
    // Nothing before the console opens; saving then does nothing.
    EXPECT_EQ(trace.cgTraceCallbackRoutine(trConsText, (char *)"early"), 0);
    EXPECT_EQ(trace.cgSaveTraceMessages(path("none.log").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(path("none.log")));

    // The static routine finds its controller through the last argument. Together with the direct
    // call below, two initialisations make one window and set it up once.
    EXPECT_EQ(DcgTraceController::cgTraceCallbackInterface(trConsInit, nullptr, &trace), 0);
    EXPECT_EQ(trace.cgMsgInit(trConsInit, nullptr), 0);
    EXPECT_EQ(windows.made, std::vector<std::string>{"trace"});
    ASSERT_NE(windows.lastTrace, nullptr);
    EXPECT_EQ(windows.lastTrace->initialised, 1);
    EXPECT_EQ(windows.lastTrace->controller, &trace);

    // The window gets each piece unchanged, while the store joins pieces until one of them ends in
    // a newline.
    DcgTraceController::cgTraceCallbackInterface(trConsText, (char *)"first piece ", &trace);
    DcgTraceController::cgTraceCallbackInterface(trConsText, (char *)"ends here\n", &trace);
    DcgTraceController::cgTraceCallbackInterface(trConsText, (char *)"two\nlines\n", &trace);
    DcgTraceController::cgTraceCallbackInterface(trConsText, (char *)"open", &trace);
    EXPECT_EQ(DcgTraceController::cgTraceCallbackInterface(trConsEnd, nullptr, &trace), 0);
    EXPECT_EQ(windows.lastTrace->output, "first piece ends here\ntwo\nlines\nopen");
    TextStoreClass *store = trace.cgGetStore();
    ASSERT_EQ(store->getNumberOfLines(), 3);
    // Newlines become blanks in the store. One inside a piece does not split the line, so
    // "two\nlines\n" is the single line "two lines ", and the four pieces give three lines.
    EXPECT_STREQ(store->getLine(0), "first piece ends here ");
    EXPECT_STREQ(store->getLine(1), "two lines ");
    EXPECT_STREQ(store->getLine(2), "open");

    std::string saved = path("trace.log");
    EXPECT_EQ(trace.cgSaveTraceMessages(saved.c_str()), 0);
    // Saving adds a newline after every stored line, also after "open", which never had one.
    EXPECT_EQ(slurp(saved), "first piece ends here \ntwo lines \nopen\n");
    struct stat st;
    ASSERT_EQ(stat(saved.c_str(), &st), 0);
    // Only the owner may read or write the saved trace.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The missing directory is not created; the call answers -1.
    EXPECT_EQ(trace.cgSaveTraceMessages(path("missing/trace.log").c_str()), -1);
}

TEST_F(HubTraceTest, TraceWindowThatCannotBeMadeAnswers102)
{
    windows.failTraceWindow = true;
    DcgTraceController trace(nullptr);
    EXPECT_EQ(trace.cgMsgInit(trConsInit, nullptr), 102);
    // Text that arrives without a window is dropped and still answers 0.
    EXPECT_EQ(trace.cgMsgString(trConsText, (char *)"lost"), 0);
}

TEST_F(HubTraceTest, StartStopSwitchesTracing)
{
    DcgTraceController trace(nullptr);
    // Tracing counts as on from the start, so the first call switches it off and the second one on
    // again.
    EXPECT_EQ(trace.cgGetTracingState(), 1);
    EXPECT_EQ(trace.cgStartStopTracing(), 0);
    EXPECT_EQ(trace.cgStartStopTracing(), 1);
}

TEST_F(HubTraceTest, BusyCursorDoesNotNest)
{
    DCursor cursor;
    cursor.ciSpinCursor(1);
    // Repeating a state does not reach the application, so each start is matched by one end.
    cursor.ciSpinCursor(1);
    EXPECT_EQ(app.cursorOn, 1);
    cursor.ciSpinCursor(0);
    EXPECT_EQ(cursor.ciGetCursorState(), 0);
    EXPECT_EQ(app.cursorOff, 1);
    // Values other than 0 and 1 change neither the state nor the counts.
    cursor.ciSpinCursor(2);
    cursor.ciSpinCursor(-1);
    EXPECT_EQ(app.cursorOn, 1);
    EXPECT_EQ(cursor.ciGetCursorState(), 0);
    // These three calls together start the cursor once more, taking the count from 1 to 2.
    cursor.ciSetCursorState(1);
    cursor.ciSetCursorState(1);
    cursor.ciSpinCursorIfSpun();
    EXPECT_EQ(app.cursorOn, 2);
    EXPECT_EQ(cursor.ciGetCursorState(), 1);
    cursor.ciSetCursorState(0);
    EXPECT_EQ(app.cursorOff, 2);
}
}  // namespace
