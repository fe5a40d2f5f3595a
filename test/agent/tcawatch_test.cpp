// The agent's watch over its client: the alarm's parent check, an alarm that comes as the wait ends, and the wait's answers to signals and a removed set.
#include <gtest/gtest.h>
#include <cerrno>
#include <functional>
#include <vector>
#include "agent/tcawatch.h"
#include "common/tca/tcaproto.h"
#include "common/unx/pstca.h"

namespace {

const int32 kClient = 4711;
const uint32 kSeconds = 2;

// A fake platform: the parent, the alarm's state, the semaphore's answers, and the exit.
struct Fake {
    int32 parent = kClient;
    uint32 armed = 0;
    std::vector<uint32> alarms;
    std::vector<std::function<int()>> waits;   // one per semaphore wait, in order
    size_t waitsDone = 0;
    int orphaned = 0;
};
Fake *fake = nullptr;

int32 fakeParent() { return fake->parent; }
void fakeAlarm(uint32 s)
{
    fake->armed = s;
    fake->alarms.push_back(s);
}
int fakeWait(int32, int num)
{
    EXPECT_EQ(1, num);
    if (fake->waitsDone >= fake->waits.size()) {
        ADD_FAILURE() << "more semaphore waits than the case expects";
        return PS_SEM_OK;
    }
    return fake->waits[fake->waitsDone++]();
}
void fakeOrphaned() { fake->orphaned++; }

const TcaWatchOps kOps = {fakeParent, fakeAlarm, fakeWait, fakeOrphaned};

class TcaWatch : public ::testing::Test {
protected:
    Fake f;
    void SetUp() override
    {
        fake = &f;
        tcaWatchInit(kClient, kSeconds, &kOps);
    }
    void TearDown() override
    {
        tcaWatchInit(0, 0, nullptr);
        fake = nullptr;
    }
};

// An alarm that came while the agent waited looks at the parent and arms the next check; the
// interrupted wait goes on.
TEST_F(TcaWatch, AnAlarmDuringTheWaitChecksAndWaitsOn)
{
    f.waits = {[] {
                   tcaCheckForClient(SIGALRM);
                   errno = EINTR;
                   return (int)PS_SEM_INTERRUPTED;
               },
               [] { return (int)PS_SEM_OK; }};
    EXPECT_EQ(0u, tcaWaitForClient(9));
    EXPECT_EQ(2u, f.waitsDone);
    EXPECT_EQ(0, f.orphaned);
    EXPECT_EQ((std::vector<uint32>{kSeconds, kSeconds, 0}), f.alarms);
    EXPECT_EQ(0u, f.armed);
}

// The alarm was due as the wait ended and is handled after it: the request that follows must run
// without a check armed (its SIGALRM would interrupt the request's own calls every period).
TEST_F(TcaWatch, AnAlarmDueAsTheWaitEndsArmsNoOther)
{
    f.waits = {[] { return (int)PS_SEM_OK; }};
    EXPECT_EQ(0u, tcaWaitForClient(9));
    tcaCheckForClient(SIGALRM);
    EXPECT_EQ(0u, f.armed);
    EXPECT_EQ(0, f.orphaned);
    // The next wait arms it again.
    f.waits.push_back([] { return (int)PS_SEM_OK; });
    f.alarms.clear();
    EXPECT_EQ(0u, tcaWaitForClient(9));
    EXPECT_EQ((std::vector<uint32>{kSeconds, 0}), f.alarms);
}

// A new parent (init, or a subreaper's pid) means the client is gone, during the wait or not.
TEST_F(TcaWatch, ANewParentEndsTheAgent)
{
    for (int32 parent : {1, kClient + 1}) {
        f.orphaned = 0;
        f.parent = parent;
        tcaCheckForClient(SIGALRM);
        EXPECT_EQ(1, f.orphaned) << parent;
    }
}

// Only a removed set ends the wait early; any other failure is retried.
TEST_F(TcaWatch, ARemovedSetEndsTheWait)
{
    for (int gone : {EIDRM, EINVAL}) {
        f.orphaned = 0;
        f.waitsDone = 0;
        f.waits = {[] {
                       errno = EAGAIN;
                       return (int)PS_SEM_FAILED;
                   },
                   [gone] {
                       errno = gone;
                       return (int)PS_SEM_FAILED;
                   }};
        EXPECT_EQ((uint32)TCA_EXIT_ORPHANED, tcaWaitForClient(9)) << gone;
        EXPECT_EQ(2u, f.waitsDone);
        EXPECT_EQ(1, f.orphaned);
        EXPECT_EQ(0u, f.armed);
    }
}

}  // namespace
