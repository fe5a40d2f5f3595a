// The activity controller: the detailed window of a new run, switching to compact and back with the button state carried, a switch from inside the old window's update, and informs passed to the function controller.
#include <algorithm>
#include "client/comgui/run/dcgactivity.h"
#include "test/client/comgui/comguifix.h"
#include "test/client/comgui/runfakes.h"

namespace {
// Tests the controller that stands between a run and its activity window, using a fake factory
// that logs window events and a parent sink that records the informs it gets. Status updates go
// down through the controller to the current window, whose answer comes back up; button informs go
// the other way, and the controller handles the level switches itself. A replaced window may still
// be in use on the call stack, so its deletion can be left to the event loop, which the tests run
// by hand.
class ActivityTest : public GuiLogicTest {
protected:
    RunWindows *factory = nullptr;
    InformSink parent;
    void SetUp() override
    {
        GuiLogicTest::SetUp();
        factory = new RunWindows;
    }
    void TearDown() override
    {
        // Windows still waiting for deletion log into the factory's list when they go, so they
        // must be freed while the factory exists.
        app.runDeferred();
        delete factory;
        GuiLogicTest::TearDown();
    }
    bool called(const std::string &c) const
    {
        return std::find(factory->calls.begin(), factory->calls.end(), c) != factory->calls.end();
    }
};
}  // namespace

TEST_F(ActivityTest, ANewRunStartsDetailedAndOtherInformsReachTheParent)
{
    DcgActivityController a(&parent);
    EXPECT_EQ(nullptr, a.cgGetWindowAsOwner());
    // With no window there is nobody to ask, and the answer is 0.
    EXPECT_EQ(0, a.cgUpdateStatus(DcgBackupStatus(), BSTAT_ALL));
    a.cgCreateActivityWindow(ACTIVITY_BACKUP_KIND, nullptr);
    FakeActivityWindow *high = factory->last;
    ASSERT_NE(nullptr, high);
    EXPECT_EQ("high", high->kind);
    EXPECT_EQ(ACTIVITY_LEVEL_HIGH, a.cgGetLevel());
    EXPECT_EQ(static_cast<GuiWindow *>(high), a.cgGetWindowAsOwner());
    EXPECT_EQ(a.cgAsController(), high->controller);
    // The window's answer must reach the run unchanged, as 101 is how a stop gets there.
    high->answers.push_back(101);
    EXPECT_EQ(101, a.cgUpdateStatus(DcgBackupStatus(), 1));
    // Only skip is given an answer of its own, to show that the parent's return value comes back
    // through the controller.
    parent.handler = [](unsigned short code, void *) { return code == ACTIVITY_SKIP ? 159 : 0; };
    EXPECT_EQ(159, a.cgListenToInforms(ACTIVITY_SKIP, nullptr));
    a.cgListenToInforms(ACTIVITY_VIEW_FAILED, nullptr);
    a.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
    EXPECT_EQ((std::vector<unsigned short>{ACTIVITY_SKIP, ACTIVITY_VIEW_FAILED, ACTIVITY_CLOSE}), parent.codes);
    // Run again: the old window goes, the new one is detailed.
    a.cgCreateActivityWindow(ACTIVITY_BACKUP_KIND, nullptr);
    EXPECT_TRUE(called("high destroyed"));
    // The window is made anew although a detailed one was already open.
    EXPECT_EQ(2, std::count(factory->calls.begin(), factory->calls.end(), "high made"));
}

TEST_F(ActivityTest, SwitchingCarriesTheStateAndAsksForARedisplay)
{
    DcgActivityController a(&parent);
    a.cgCreateActivityWindow(ACTIVITY_BACKUP_KIND, nullptr);
    // Set before the switch: the new window has to be given the operation too, although this call
    // is not repeated.
    a.cgAdjustNLS(3);
    FakeActivityWindow *high = factory->last;
    high->state = {1, 1, 0};
    a.cgListenToInforms(ACTIVITY_LESS, nullptr);
    FakeActivityWindow *low = factory->last;
    ASSERT_NE(high, low);
    EXPECT_EQ("low", low->kind);
    EXPECT_EQ(ACTIVITY_LEVEL_LOW, a.cgGetLevel());
    EXPECT_EQ(1u, low->state.stopRequested);
    EXPECT_EQ(1u, low->state.complete);
    EXPECT_EQ(3, low->operation);
    EXPECT_EQ(a.cgAsController(), low->controller);
    // Less again finds the compact window: only a redisplay.
    a.cgListenToInforms(ACTIVITY_LESS, nullptr);
    EXPECT_EQ(low, factory->last);
    // One redisplay comes from the switch and one from the repeated press. The parent does not see
    // ACTIVITY_LESS itself.
    EXPECT_EQ((std::vector<unsigned short>{ACTIVITY_REDISPLAY, ACTIVITY_REDISPLAY}), parent.codes);
    a.cgListenToInforms(ACTIVITY_MORE, nullptr);
    EXPECT_EQ("high", factory->last->kind);
    EXPECT_EQ(3u, parent.codes.size());
}

TEST_F(ActivityTest, ASwitchDuringTheOldWindowsUpdateFreesItOnlyAfterwards)
{
    DcgActivityController a(&parent);
    a.cgCreateActivityWindow(ACTIVITY_BACKUP_KIND, nullptr);
    FakeActivityWindow *high = factory->last;
    FakeActivityWindow *low = nullptr;
    // Less pressed while the update processes events.
    high->during = [&] {
        // Here the old window's update is still on the call stack; deleting the window now would
        // make the call return into freed memory.
        a.cgListenToInforms(ACTIVITY_LESS, nullptr);
        low = factory->last;
    };
    EXPECT_EQ(140, a.cgUpdateStatus(DcgBackupStatus(), 1));
    ASSERT_NE(nullptr, low);
    // Hidden at once, so the user sees one window, but destroyed only when the deferred work runs.
    EXPECT_TRUE(called("high hide"));
    EXPECT_FALSE(called("high destroyed"));
    // Its update is over: the event loop frees it; the next update goes to the new window.
    app.runDeferred();
    EXPECT_TRUE(called("high destroyed"));
    a.cgUpdateStatus(DcgBackupStatus(), 2);
    // Just the second update arrives; the one during which the switch happened is not repeated to
    // the new window.
    ASSERT_EQ(1u, low->updates.size());
    EXPECT_EQ(2u, low->updates[0].flags);
    a.cgDestroyActivityWindow();
    EXPECT_EQ(nullptr, a.cgGetWindowAsOwner());
    EXPECT_TRUE(called("low hide"));
}

TEST_F(ActivityTest, FeedbackLightsReachTheCurrentWindow)
{
    DcgActivityController a(&parent);
    // Sent before there is a window: it must do no harm, and it is not kept for later, as the list
    // below holds only the three lights that follow.
    DcgActivityController::cgSessionFeedBack(1, &a);
    a.cgCreateActivityWindow(ACTIVITY_BACKUP_KIND, nullptr);
    DcgActivityController::cgSessionFeedBack(1, &a);
    DcgActivityController::cgSessionFeedBack(2, &a);
    DcgActivityController::cgSessionFeedBack(0, &a);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 0}), factory->last->lights);
}
