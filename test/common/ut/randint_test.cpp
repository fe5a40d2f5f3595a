// Tests of the seeded pseudo-random sequence.
#include <gtest/gtest.h>
#include "common/ut/randint.h"

// The product is taken in 32 bits (as the generator always did), so the sequence leaves the
// textbook one at its third step; stored seeds depend on this one.
TEST(RandInt, RandIntKeepsItsThirtyTwoBitProduct)
{
    int32 seed = 1;
    EXPECT_EQ(RandInt(&seed), 16807);
    EXPECT_EQ(RandInt(&seed), 282475249);
    EXPECT_EQ(RandInt(&seed), 1622647863);
    EXPECT_EQ(seed, 1622647863);
    int64 model = 1622647863;
    for (int i = 0; i < 10000; i++) {
        int32 low = (int32)(uint32)((uint64)model * 16807u);
        model = low % 2147483647;
        ASSERT_EQ(RandInt(&seed), model);
    }
    seed = -5;   // negative seeds stay on the signed remainder
    EXPECT_EQ(RandInt(&seed), -84035);
}
