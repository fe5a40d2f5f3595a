// The library's default SwitchProcess returns at once.
#include <gtest/gtest.h>
#include "common/ut/switchp.h"

TEST(SwitchProcess, DefaultReturns)
{
    SwitchProcess(0);
    SUCCEED();
}
