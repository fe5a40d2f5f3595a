// The agent's watch over its client: a wait that runs out looks at the parent and waits on, no timer per request, the wait's and the release's answers to signals, failures and a removed set, and the set of a client that is gone.
#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <functional>
#include <utility>
#include <vector>
#include "agent/tcawatch.h"
#include "common/tca/tcaproto.h"
#include "common/unx/pstca.h"

namespace {

const int32 kClient = 4711;
const uint32 kSeconds = 2;

// A fake platform: the parent, the semaphore's answers, and the exit.
struct Fake {
    int32 parent = kClient;
    std::vector<uint32> waitLimits;            // the limit of every wait, in order
    std::vector<std::function<int()>> waits;   // one per semaphore wait, in order
    size_t waitsDone = 0;
    std::vector<std::function<int()>> sets;    // one per setting of semaphore 0, in order
    size_t setsDone = 0;
    std::vector<std::pair<int, int>> otherSets; // settings of semaphore 1: (num, value)
    std::vector<int> handOvers;                // answers of the one-call release, in order
    size_t handOversDone = 0;
    std::vector<uint32> naps;
    int orphaned = 0;
    std::vector<int32> removed;                // sets removed, in order
    int orphanedBeforeRemoval = 0;
};
Fake *fake = nullptr;

int32 fakeParent() { return fake->parent; }
int fakeWait(int32, int num, uint32 seconds)
{
    EXPECT_EQ(1, num);
    fake->waitLimits.push_back(seconds);
    if (fake->waitsDone >= fake->waits.size()) {
        ADD_FAILURE() << "more semaphore waits than the case expects";
        return PS_SEM_OK;
    }
    return fake->waits[fake->waitsDone++]();
}
int fakeSet(int32, int num, int value)
{
    if (num != 0) {
        fake->otherSets.emplace_back(num, value);
        return PS_SEM_OK;
    }
    EXPECT_EQ(0, value);
    if (fake->setsDone >= fake->sets.size()) {
        ADD_FAILURE() << "more releases than the case expects";
        return PS_SEM_OK;
    }
    return fake->sets[fake->setsDone++]();
}
int fakeHandOver(int32, int up, int down)
{
    EXPECT_EQ(1, up);
    EXPECT_EQ(0, down);
    if (fake->handOversDone >= fake->handOvers.size())
        return PS_SEM_BUSY;
    int r = fake->handOvers[fake->handOversDone++];
    if (r == PS_SEM_FAILED)
        errno = EIDRM;
    return r;
}
void fakeOrphaned() { fake->orphaned++; }
void fakeNap(uint32 usec) { fake->naps.push_back(usec); }
void fakeRemove(int32 set)
{
    fake->removed.push_back(set);
    fake->orphanedBeforeRemoval += fake->orphaned;
}

const TcaWatchOps kOps = {fakeParent, fakeWait, fakeSet, fakeHandOver, fakeOrphaned, fakeNap, fakeRemove};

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
std::function<int()> timedOut()
{
    return [] {
        errno = EAGAIN;
        return (int)PS_SEM_TIMEOUT;
    };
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

// Each wait lasts at most one period; a period without a request looks at the parent and waits
// on. No timer is armed or cancelled around a request.
TEST_F(TcaWatch, AWaitThatRunsOutChecksAndWaitsOn)
{
    f.waits = {timedOut(), timedOut(), ok()};
    EXPECT_EQ(0u, tcaWaitForClient(9));
    EXPECT_EQ(3u, f.waitsDone);
    EXPECT_EQ((std::vector<uint32>{kSeconds, kSeconds, kSeconds}), f.waitLimits);
    EXPECT_EQ(0, f.orphaned);
    EXPECT_TRUE(f.naps.empty());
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
// gone removes it before it ends, in the wait and in the release alike. A set the client removed
// itself is not touched again (its id may be another's by now).
TEST_F(TcaWatch, AGoneClientsSetIsRemoved)
{
    f.waits = {[] {
                   fake->parent = 1;
                   errno = EAGAIN;
                   return (int)PS_SEM_TIMEOUT;
               },
               failing(EIDRM)};
    tcaWaitForClient(9);
    EXPECT_EQ((std::vector<int32>{9}), f.removed);
    EXPECT_EQ(0, f.orphanedBeforeRemoval);
    EXPECT_GE(f.orphaned, 1);

    // A wait that keeps failing never runs out: the parent is looked at on every try.
    f.removed.clear();
    f.parent = kClient + 1;
    f.waitsDone = 0;
    f.waits = {failing(EACCES), failing(EIDRM)};
    tcaWaitForClient(10);
    EXPECT_EQ((std::vector<int32>{10}), f.removed);

    f.removed.clear();
    f.sets = {failing(EACCES)};
    f.setsDone = 0;
    tcaWakeUpClient(12);
    EXPECT_EQ((std::vector<int32>{12}), f.removed);

    f.removed.clear();
    f.parent = kClient;
    f.waitsDone = 0;
    f.waits = {failing(EIDRM)};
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
        f.waits = {failing(EAGAIN), failing(gone)};
        EXPECT_EQ((uint32)TCA_EXIT_ORPHANED, tcaWaitForClient(9)) << gone;
        EXPECT_EQ(2u, f.waitsDone);
        EXPECT_EQ(1, f.orphaned);
    }
}

// A failure that repeats is tried again after a pause that doubles up to its limit, never at
// once; an interrupted call is tried again at once.
TEST_F(TcaWatch, ALastingFailureIsRetriedAfterGrowingPauses)
{
    for (int i = 0; i < 9; i++)
        f.waits.push_back(failing(i == 4 ? EINTR : EACCES));
    f.waits.push_back(ok());
    EXPECT_EQ(0u, tcaWaitForClient(9));
    EXPECT_EQ(10u, f.waitsDone);
    EXPECT_EQ((std::vector<uint32>{1000, 2000, 4000, 8000, 16000, 32000, 64000, 100000}), f.naps);
    EXPECT_EQ(0, f.orphaned);

    // The next wait starts again from the shortest pause.
    f.naps.clear();
    f.waits.push_back(failing(ENOMEM));
    f.waits.push_back(ok());
    EXPECT_EQ(0u, tcaWaitForClient(9));
    EXPECT_EQ((std::vector<uint32>{1000}), f.naps);
}

// A served request leaves semaphore 1 at 0 and semaphore 0 at 1: one call releases the client.
TEST_F(TcaWatch, TheUsualReleaseIsOneCall)
{
    f.handOvers = {PS_SEM_OK};
    tcaWakeUpClient(9);
    EXPECT_EQ(1u, f.handOversDone);
    EXPECT_EQ(0u, f.setsDone);
    EXPECT_TRUE(f.otherSets.empty());
    EXPECT_EQ(0, f.orphaned);

    // A set removed under it ends the agent at once.
    f.handOvers.push_back(PS_SEM_FAILED);
    tcaWakeUpClient(9);
    EXPECT_EQ(1, f.orphaned);
    EXPECT_EQ(0u, f.setsDone);
}

// Other values (the start, or a set the user changed): semaphore 1 is set to 1, then semaphore 0
// to 0, a failure tried again after a pause, an interruption at once; a removed set or a new
// parent ends the agent, since no wait watches this loop.
TEST_F(TcaWatch, TheReleaseRetriesAndEndsWhenTheClientIsGone)
{
    f.sets = {failing(EACCES), failing(EINTR), failing(EACCES), ok()};
    tcaWakeUpClient(9);
    EXPECT_EQ(4u, f.setsDone);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 1}}), f.otherSets);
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
