// Tests of signal handler installation.
#include <gtest/gtest.h>
#include <csignal>
#include "common/unx/pssigmask.h"

static volatile sig_atomic_t gotSignal;
static void onSignal(int) { gotSignal = 1; }

TEST(SigHandler, InstallSigHandler)
{
    struct sigaction old;
    sigaction(SIGUSR1, nullptr, &old);
    ASSERT_EQ(install_sig_handler(SIGUSR1, onSignal), 0);
    struct sigaction now;
    sigaction(SIGUSR1, nullptr, &now);
    EXPECT_TRUE(now.sa_flags & SA_NOCLDSTOP);
    gotSignal = 0;
    raise(SIGUSR1);
    EXPECT_EQ(gotSignal, 1);
    sigaction(SIGUSR1, &old, nullptr);
}
