// The agent's semaphore pair: the one-call hand-over moves both semaphores or neither, and the wait for zero runs out after its limit.
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <chrono>
#include "common/unx/psproc.h"
#include "common/unx/pstca.h"

namespace {

int value(int32 id, int num)
{
    return semctl(id, num, GETVAL);
}

class SemPair : public ::testing::Test {
protected:
    int32 id = -1;
    void SetUp() override
    {
        id = pkSemCreatePair();
        ASSERT_NE(-1, id);
    }
    void TearDown() override { pkDeleteSemaphores(id); }
};

// Only the values a served request leaves (up at 0, down at 1) are handed over; any other pair
// is left exactly as it was, so the caller can fall back to setting them one by one.
TEST_F(SemPair, TheHandOverMovesBothOrNeither)
{
    struct Case {
        int up, down;
        int rc;
        int upAfter, downAfter;
    };
    const Case cases[] = {
        {0, 1, PS_SEM_OK, 1, 0},
        {1, 1, PS_SEM_BUSY, 1, 1},
        {0, 0, PS_SEM_BUSY, 0, 0},
        {1, 0, PS_SEM_BUSY, 1, 0},
        {0, 2, PS_SEM_OK, 1, 1},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(PS_SEM_OK, pkSemSetVal(id, 1, c.up));
        ASSERT_EQ(PS_SEM_OK, pkSemSetVal(id, 0, c.down));
        EXPECT_EQ(c.rc, pkSemHandOver(id, 1, 0)) << c.up << "," << c.down;
        EXPECT_EQ(c.upAfter, value(id, 1)) << c.up << "," << c.down;
        EXPECT_EQ(c.downAfter, value(id, 0)) << c.up << "," << c.down;
    }
    // A removed set is a failure, not a busy pair.
    int32 gone = id;
    pkDeleteSemaphores(id);
    id = pkSemCreatePair();
    EXPECT_EQ(PS_SEM_FAILED, pkSemHandOver(gone, 1, 0));
}

// The agent's wait ends at once when its semaphore is 0, and after the limit when it is not.
TEST_F(SemPair, TheWaitForZeroRunsOut)
{
    ASSERT_EQ(PS_SEM_OK, pkSemSetVal(id, 1, 0));
    EXPECT_EQ(PS_SEM_OK, pkSemWaitZeroFor(id, 1, 1));
    ASSERT_EQ(PS_SEM_OK, pkSemSetVal(id, 1, 1));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PS_SEM_TIMEOUT, pkSemWaitZeroFor(id, 1, 1));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

} // namespace
