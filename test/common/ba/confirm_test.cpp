// Tests of the confirm settings: the intervals for each server time-out and the timer's cycle over transactions, on a fake clock.
#include <gtest/gtest.h>
#include <cstring>
#include "common/ba/confirm.h"
#include "common/ut/timer.h"
#include "common/ut/trace.h"

namespace {

int64 fakeSeconds;
void fakeClock(timeValue *now)
{
    now->sec = fakeSeconds;
    now->usec = 0;
}

class ConfirmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        memset(trTestVec, 0, sizeof(trTestVec));
        fakeSeconds = 5000;
        hvClockSource = fakeClock;
    }
    void TearDown() override
    {
        hvClockSource = hvMonotonicClock;
        memset(trTestVec, 0, sizeof(trTestVec));
    }
    static ConfirmSettings *made(uint32 commTimeout)
    {
        ConfirmSettings *s = hvCreateConfirmSettings(1, commTimeout, 0);
        hvSetupConfirmThresholds(s);
        return s;
    }
};

// Seconds (from the start) at which the popped timer is seen when polled once a second for
// the given time, each Confirm answered and the timer restarted.
std::vector<int> confirmTimes(ConfirmSettings *s, int seconds)
{
    std::vector<int> at;
    int64 start = fakeSeconds;
    hvInitNumberOfConfirmsDone(s);
    hvStartTxnConfirmTimer(s);
    for (int t = 1; t <= seconds; t++) {
        fakeSeconds = start + t;
        if (hvHasTxnConfirmTimerPopped(s)) {
            hvIncrNumberOfConfirmsDone(s);
            hvStartTxnConfirmTimer(s);
            at.push_back(t);
        }
    }
    return at;
}

TEST_F(ConfirmTest, IntervalsByServerTimeout)
{
    struct Case {
        uint32 commTimeout;
        uint32 first;
        uint32 later;
    };
    // Short time-outs get an interval inside them: never 0 (no Confirm at all) and never a
    // wrapped subtraction; the first Confirm comes no later than the time-out either.
    const Case cases[] = {
        {0, 10, 45},  {1, 1, 1},     {2, 1, 1},     {9, 4, 4},     {10, 5, 5},
        {14, 10, 7},  {15, 10, 5},   {30, 10, 20},  {54, 10, 44},  {55, 10, 45},
        {120, 10, 45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commTimeout);
        ConfirmSettings *s = made(c.commTimeout);
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(c.first, s->firstInterval);
        EXPECT_EQ(c.later, s->laterInterval);
        EXPECT_EQ(c.later, hvConfirmLaterInterval(c.commTimeout));
        hvDestroyConfirmSettings(s);
    }
    for (uint32 t = 1; t < CONFIRM_TIMEOUT_LIMIT; t++) {
        uint32 later = hvConfirmLaterInterval(t);
        EXPECT_GE(later, 1u) << t;
        EXPECT_TRUE(later < t || t == 1) << t;
    }
}

TEST_F(ConfirmTest, TestFlagsSetTheIntervals)
{
    trTestVec[TF_CONFIRMINIT] = {1, 3};
    trTestVec[TF_CONFIRMTXNTIME] = {1, 0};
    ConfirmSettings *s = made(10);
    EXPECT_EQ(3u, s->firstInterval);
    EXPECT_EQ(45u, s->laterInterval);   // a value of 0 keeps the default
    hvDestroyConfirmSettings(s);
    trTestVec[TF_CONFIRMTXNTIME] = {1, 7};
    s = made(0);
    EXPECT_EQ(7u, s->laterInterval);
    hvDestroyConfirmSettings(s);
}

// A 110-second transfer in the first transaction: Confirms at 10, 55 and 100 seconds; the next
// transaction waits the later interval for its first; the total counts across both.
TEST_F(ConfirmTest, TimerCycleAcrossTransactions)
{
    ConfirmSettings *s = made(0);
    EXPECT_EQ((std::vector<int>{10, 55, 100}), confirmTimes(s, 110));
    EXPECT_EQ(3u, hvGetNumberOfConfirmsDone(s));
    EXPECT_EQ((std::vector<int>{45}), confirmTimes(s, 60));
    EXPECT_EQ(1u, hvGetNumberOfConfirmsDone(s));
    EXPECT_EQ(4u, hvGetTotalConfirmsDone(s));
    hvDestroyConfirmSettings(s);

    // Short transactions send none.
    s = made(0);
    EXPECT_TRUE(confirmTimes(s, 5).empty());
    EXPECT_TRUE(confirmTimes(s, 5).empty());
    EXPECT_EQ(0u, hvGetTotalConfirmsDone(s));
    hvDestroyConfirmSettings(s);

    // A server time-out of exactly 10 seconds still gets Confirms inside it.
    s = made(10);
    EXPECT_EQ((std::vector<int>{5, 10, 15, 20}), confirmTimes(s, 20));
    hvDestroyConfirmSettings(s);
}

TEST_F(ConfirmTest, NullSettingsAndTheObjectTimerDoNothing)
{
    hvSetupConfirmThresholds(nullptr);
    hvStartTxnConfirmTimer(nullptr);
    hvIncrNumberOfConfirmsDone(nullptr);
    hvInitNumberOfConfirmsDone(nullptr);
    hvStartObjConfirmTimer(nullptr);
    EXPECT_EQ(0, hvHasTxnConfirmTimerPopped(nullptr));
    EXPECT_EQ(0, hvHasObjConfirmTimerPopped(nullptr));
    EXPECT_EQ(0u, hvGetNumberOfConfirmsDone(nullptr));
    EXPECT_EQ(0u, hvGetTotalConfirmsDone(nullptr));
    hvDestroyConfirmSettings(nullptr);

    ConfirmSettings *s = made(0);
    EXPECT_EQ(nullptr, s->objTimer);
    hvStartObjConfirmTimer(s);
    fakeSeconds += 1000;
    EXPECT_EQ(0, hvHasObjConfirmTimerPopped(s));
    // Not started yet: nothing pops however long it waits.
    EXPECT_EQ(0, hvHasTxnConfirmTimerPopped(s));
    hvDestroyConfirmSettings(s);
}

} // namespace
