// The agent's watch over its client: the alarm's parent check, an alarm that comes as the wait ends, the wait's and the release's answers to signals, failures and a removed set.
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
    std::vector<std::function<int()>> sets;    // one per release of the client, in order
    size_t setsDone = 0;
    std::vector<uint32> naps;
    int orphaned = 0;
    std::vector<int32> removed;                // sets removed, in order
    int orphanedBeforeRemoval = 0;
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
int fakeSet(int32, int num, int value)
{
    EXPECT_EQ(0, num);
    EXPECT_EQ(0, value);
    if (fake->setsDone >= fake->sets.size()) {
        ADD_FAILURE() << "more releases than the case expects";
        return PS_SEM_OK;
    }
    return fake->sets[fake->setsDone++]();
}
void fakeOrphaned() { fake->orphaned++; }
void fakeNap(uint32 usec) { fake->naps.push_back(usec); }
void fakeRemove(int32 set)
{
    fake->removed.push_back(set);
    fake->orphanedBeforeRemoval += fake->orphaned;
}

const TcaWatchOps kOps = {fakeParent, fakeAlarm, fakeWait, fakeSet, fakeOrphaned, fakeNap, fakeRemove};

// A semaphore call's answer: a failure with errno e, or an interruption.
std::function<int()> failing(int e)
{
    return [e] {
        errno = e;
        return e == EINTR ? (int)PS_SEM_INTERRUPTED : (int)PS_SEM_FAILED;
    };
}
std::function<int()> ok()
{
    return [] { return (int)PS_SEM_OK; };
}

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

// A client killed by a signal never removes its semaphore set: the agent that finds its client
// gone removes it before it ends, in the wait's check and in the release alike. A set the client
// removed itself is not touched again (its id may be another's by now).
TEST_F(TcaWatch, AGoneClientsSetIsRemoved)
{
    f.waits = {[] {
                   fake->parent = 1;
                   tcaCheckForClient(SIGALRM);
                   errno = EINTR;
                   return (int)PS_SEM_INTERRUPTED;
               },
               [] {
                   errno = EIDRM;
                   return (int)PS_SEM_FAILED;
               }};
    tcaWaitForClient(9);
    EXPECT_EQ((std::vector<int32>{9}), f.removed);
    EXPECT_EQ(0, f.orphanedBeforeRemoval);
    EXPECT_GE(f.orphaned, 1);

    f.removed.clear();
    f.parent = kClient;
    f.sets = {failing(EACCES)};
    f.setsDone = 0;
    f.parent = kClient + 1;
    tcaWakeUpClient(12);
    EXPECT_EQ((std::vector<int32>{12}), f.removed);

    f.removed.clear();
    f.parent = kClient;
    f.waitsDone = 0;
    f.waits = {[] {
        errno = EIDRM;
        return (int)PS_SEM_FAILED;
    }};
    EXPECT_EQ((uint32)TCA_EXIT_ORPHANED, tcaWaitForClient(9));
    f.setsDone = 0;
    f.sets = {failing(EINVAL)};
    tcaWakeUpClient(9);
    EXPECT_TRUE(f.removed.empty());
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

// A failure that repeats is tried again after a pause that doubles up to its limit, never at
// once; an interrupted call is tried again at once. The check stays armed for the whole wait.
TEST_F(TcaWatch, ALastingFailureIsRetriedAfterGrowingPauses)
{
    for (int i = 0; i < 9; i++)
        f.waits.push_back(failing(i == 4 ? EINTR : EACCES));
    f.waits.push_back(ok());
    EXPECT_EQ(0u, tcaWaitForClient(9));
    EXPECT_EQ(10u, f.waitsDone);
    EXPECT_EQ((std::vector<uint32>{1000, 2000, 4000, 8000, 16000, 32000, 64000, 100000}), f.naps);
    EXPECT_EQ((std::vector<uint32>{kSeconds, 0}), f.alarms);
    EXPECT_EQ(0, f.orphaned);

    // The next wait starts again from the shortest pause.
    f.naps.clear();
    f.waits.push_back(failing(ENOMEM));
    f.waits.push_back(ok());
    EXPECT_EQ(0u, tcaWaitForClient(9));
    EXPECT_EQ((std::vector<uint32>{1000}), f.naps);
}

// Releasing the client: a failure is tried again after a pause, an interruption at once; a
// removed set or a new parent ends the agent, since no alarm watches this loop.
TEST_F(TcaWatch, TheReleaseRetriesAndEndsWhenTheClientIsGone)
{
    f.sets = {failing(EACCES), failing(EINTR), failing(EACCES), ok()};
    tcaWakeUpClient(9);
    EXPECT_EQ(4u, f.setsDone);
    EXPECT_EQ((std::vector<uint32>{1000, 2000}), f.naps);
    EXPECT_EQ(0, f.orphaned);

    for (int gone : {EIDRM, EINVAL}) {
        f.orphaned = 0;
        f.setsDone = 0;
        f.sets = {failing(gone)};
        tcaWakeUpClient(9);
        EXPECT_EQ(1, f.orphaned) << gone;
    }
    f.orphaned = 0;
    f.setsDone = 0;
    f.naps.clear();
    f.sets = {failing(EACCES)};
    f.parent = 1;
    tcaWakeUpClient(9);
    EXPECT_EQ(1, f.orphaned);
    EXPECT_EQ(1u, f.setsDone);
    EXPECT_TRUE(f.naps.empty());
}

}  // namespace
