// Tests of the polled timers, the callback sleep and the interval times, on a fake clock.
#include <gtest/gtest.h>
#include <csignal>
#include <sys/time.h>
#include <string>
#include <vector>
#include "common/ut/timer.h"

static int64 fakeSeconds;
static void fakeClock(timeValue *now)
{
    now->sec = fakeSeconds;
    now->usec = 0;
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeSeconds = 1000;
        hvClockSource = fakeClock;
    }
    void TearDown() override { hvClockSource = hvMonotonicClock; }
};

TEST_F(TimerTest, PopsAndRestartsItsInterval)
{
    hvTimer_t *t = hvCreateTimer();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(hvHasTimerPopped(t), 0);   // not running yet
    hvStartTimer(t, 5);
    fakeSeconds += 4;
    EXPECT_EQ(hvHasTimerPopped(t), 0);
    EXPECT_DOUBLE_EQ(hvTimeRemaining(t), 1.0);
    fakeSeconds += 3;   // polled late, at 7 s
    EXPECT_EQ(hvHasTimerPopped(t), 1);
    // The next interval begins at that poll, not at the original start.
    EXPECT_DOUBLE_EQ(hvElapsedTime(t), 0.0);
    fakeSeconds += 4;
    EXPECT_EQ(hvHasTimerPopped(t), 0);
    fakeSeconds += 1;
    EXPECT_EQ(hvHasTimerPopped(t), 1);
    fakeSeconds += 60;
    EXPECT_DOUBLE_EQ(hvTimeRemaining(t), 0.0);   // past its interval
    hvStopTimer(t);
    EXPECT_EQ(hvHasTimerPopped(t), 0);
    EXPECT_DOUBLE_EQ(hvTimeRemaining(t), 0.0);
    hvDestroyTimer(t);
}

TEST_F(TimerTest, ZeroIntervalAndNullTimer)
{
    hvTimer_t *t = hvCreateTimer();
    hvStartTimer(t, 0);
    fakeSeconds += 100000;
    EXPECT_EQ(hvHasTimerPopped(t), 0);
    EXPECT_DOUBLE_EQ(hvTimeRemaining(t), 0.0);
    EXPECT_DOUBLE_EQ(hvElapsedTime(t), 100000.0);
    hvDestroyTimer(t);

    hvStartTimer(nullptr, 5);
    hvStopTimer(nullptr);
    hvDestroyTimer(nullptr);
    EXPECT_EQ(hvHasTimerPopped(nullptr), 0);
    EXPECT_DOUBLE_EQ(hvElapsedTime(nullptr), 0.0);
    EXPECT_DOUBLE_EQ(hvTimeRemaining(nullptr), 0.0);
}

TEST(Timer, FormatTime)
{
    struct { double secs; uint32 h, m, s; } cases[] = {
        {3725.9, 1, 2, 5}, {0, 0, 0, 0}, {59.999, 0, 0, 59}, {86400, 24, 0, 0},
        {-1, 1193046, 28, 15},            // does not fit: 4294967295
        {4294967295.0, 1193046, 28, 15},
        {4294967296.0, 1193046, 28, 15},
        {1e300, 1193046, 28, 15},
        {__builtin_nan(""), 1193046, 28, 15},
    };
    for (auto &c : cases) {
        uint32 h = 7, m = 7, s = 7;
        hvFormatTime(c.secs, &h, &m, &s);
        EXPECT_EQ(h, c.h) << c.secs;
        EXPECT_EQ(m, c.m) << c.secs;
        EXPECT_EQ(s, c.s) << c.secs;
    }
}

// Records the phases; answers 101 at the phase-1 call numbered stopAt (0 = never), and lets the
// fake clock run one second per phase-1 call.
struct SleepLog {
    std::vector<int> phases;
    int waits = 0;
    int stopAt = 0;
};

static RetCode sleepCallback(int phase, hvTimer_t *, void *data)
{
    SleepLog *log = (SleepLog *)data;
    log->phases.push_back(phase);
    if (phase == SLEEP_PHASE_WAIT) {
        fakeSeconds++;
        if (++log->waits == log->stopAt)
            return SLEEP_ANSWER_STOP;
    }
    return 140;
}

TEST_F(TimerTest, SleepPhases)
{
    SleepLog cut;
    cut.stopAt = 1;
    EXPECT_EQ(hvkSleep(10, &cut, sleepCallback), 0);
    EXPECT_EQ(cut.phases, (std::vector<int>{0, 1, 3}));

    // A zero interval never pops: rounds of 1, 2, 5 until the callback stops it.
    SleepLog zero;
    zero.stopAt = 3;
    EXPECT_EQ(hvkSleep(0, &zero, sleepCallback), 0);
    EXPECT_EQ(zero.phases, (std::vector<int>{0, 1, 2, 5, 1, 2, 5, 1, 3}));

    SleepLog out;
    EXPECT_EQ(hvkSleep(2, &out, sleepCallback), 1);
    // t=0: wait (clock 1), after, loop; t=1: wait (clock 2), after, loop; popped: after, ran out.
    EXPECT_EQ(out.phases, (std::vector<int>{0, 1, 2, 5, 1, 2, 5, 2, 4}));
}

TEST(Timer, SubTodNeverNegativeAndLeavesItsArguments)
{
    timeValue end = {10, 500}, start = {9, 999500};
    EXPECT_DOUBLE_EQ(SubTod(&end, &start), 1000.0);
    EXPECT_DOUBLE_EQ(SubTod(&start, &end), 0.0);
    EXPECT_EQ(start.sec, 9);
    EXPECT_EQ(end.sec, 10);
    timeValue far = {5000000000LL, 0}, zero = {0, 0};   // past 2038 in 32-bit seconds
    EXPECT_DOUBLE_EQ(SubTod(&far, &zero), 5e15);

    timeValue a, b;
    GetTod(&a);
    GetTod(&b);
    EXPECT_GE(SubTod(&b, &a), 0.0);
    EXPECT_LT(a.usec, 1000000);
}

static void ignoreAlarm(int) {}

TEST(Timer, SleepOutlastsASignal)
{
    struct sigaction sa = {}, old;
    sa.sa_handler = ignoreAlarm;
    sigaction(SIGALRM, &sa, &old);
    struct itimerval it = {}, oldIt;
    it.it_value.tv_usec = 200000;
    setitimer(ITIMER_REAL, &it, &oldIt);

    timeValue a, b;
    GetTod(&a);
    EXPECT_EQ(timerSleep(1), 1);
    GetTod(&b);
    EXPECT_GE(SubTod(&b, &a), 990000.0);

    setitimer(ITIMER_REAL, &oldIt, nullptr);
    sigaction(SIGALRM, &old, nullptr);
    EXPECT_EQ(timerSleep(0), 1);
}
