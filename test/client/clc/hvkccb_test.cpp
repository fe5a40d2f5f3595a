// The state file of hvkc: the interrupt check and the clean-up hook the frame hands down.
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include "client/clc/hvkccb.h"

namespace {

int gNormalRuns = 0;
void normalCleanUp(hvkcCB *cb)
{
    gNormalRuns++;
    fprintf(stderr, "normal clean-up of %s\n", cb == &hvkcCb ? "hvkcCb" : "another block");
}
void interruptCleanUp(hvkcCB *)
{
    fprintf(stderr, "interrupt clean-up\n");
}

TEST(ClcState, NoSignalNoTeardown)
{
    gNormalRuns = 0;
    clcSetCleanUp(normalCleanUp, interruptCleanUp);
    clcInterrupted = 0;
    clcCheckInterrupt();
    EXPECT_EQ(0, gNormalRuns);
    clcSetCleanUp(nullptr, nullptr);
}

TEST(ClcState, SignalRunsTheInterruptTeardownAndFails)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The status is the low byte of CLC_EXIT_FAILED.
    EXPECT_EXIT(
        {
            clcSetCleanUp(normalCleanUp, interruptCleanUp);
            clcInterrupted = SIGINT;
            clcCheckInterrupt();
        },
        ::testing::ExitedWithCode(CLC_EXIT_FAILED & 0xFF), "interrupt clean-up");
    // Without a frame (as in a test program) the process still ends.
    EXPECT_EXIT(
        {
            clcSetCleanUp(nullptr, nullptr);
            clcInterrupted = SIGTERM;
            clcCheckInterrupt();
        },
        ::testing::ExitedWithCode(CLC_EXIT_FAILED & 0xFF), "");
}

TEST(ClcState, CleanUpAndExitRunsTheNormalCleanUpOnHvkcCb)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            clcSetCleanUp(normalCleanUp, interruptCleanUp);
            clcCleanUpAndExit(3);
        },
        ::testing::ExitedWithCode(3), "normal clean-up of hvkcCb");
}

}  // namespace
