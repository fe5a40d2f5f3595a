// The agent's watch over its client while it waits for a request: the parent check when a wait runs out, the semaphore wait and the client's release, each retried after growing pauses when it fails.
#include "agent/tcawatch.h"
#include <cerrno>
#include <csignal>
#include <unistd.h>
#include "common/tca/tcaproto.h"
#include "common/unx/psproc.h"
#include "common/unx/pstca.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "tcawatch.cpp";

[[noreturn]] static void exitOrphaned()
{
    _exit(TCA_EXIT_ORPHANED);
}

static const TcaWatchOps platformOps = {psGetParentPid, pkSemWaitZeroFor, pkSemSetVal, pkSemHandOver,
                                        exitOrphaned, psDelay, pkDeleteSemaphores};
static const TcaWatchOps *ops = &platformOps;
static volatile sig_atomic_t recordedClient = 0;
static volatile sig_atomic_t checkSeconds = 0;
// The client's semaphore set, once the agent uses it: a client killed by a signal leaves it
// behind, and the agent that finds it gone removes it.
static volatile sig_atomic_t watchedSet = -1;

static bool traceAgent()
{
    return Trace[TR_TRUSTED] || Trace[TR_GENERAL];
}

void tcaWatchInit(int32 client, uint32 seconds, const TcaWatchOps *swapped)
{
    ops = swapped != nullptr ? swapped : &platformOps;
    recordedClient = client;
    checkSeconds = (sig_atomic_t)seconds;
    watchedSet = -1;
}

// The client is gone: its set goes with it, then the agent.
static void clientGone()
{
    int32 set = (int32)watchedSet;
    watchedSet = -1;
    if (set >= 0 && ops->removeSet != nullptr)
        ops->removeSet(set);
    ops->orphaned();
}

// A parent other than the client that started the agent means the client is gone (under a
// subreaper the orphan's new parent is not init).
void tcaCheckForClient(int)
{
    int saved = errno;
    if (ops->parentPid() != (int32)recordedClient) {
        if (traceAgent())
            trPrintf(trSrcFile, __LINE__, "TCA: CheckForClient: client terminated, cleaning up and exiting.\n");
        clientGone();
    } else if (traceAgent()) {
        trPrintf(trSrcFile, __LINE__, "TCA: CheckForClient: client is still around, waiting on.\n");
    }
    errno = saved;
}

// A failure that a try at once would only repeat (a set whose rights were taken away, no
// memory in the kernel): the next try comes after a pause that doubles up to its limit, so a
// lasting failure costs no processor. An interrupted call is tried again at once.
static uint32 pauseBeforeRetry(uint32 usec)
{
    ops->nap(usec);
    return usec * 2 > TCA_RETRY_MAX_USEC ? (uint32)TCA_RETRY_MAX_USEC : usec * 2;
}

static bool setRemoved(int r)
{
    return r == PS_SEM_FAILED && (errno == EIDRM || errno == EINVAL);
}

uint32 tcaWaitForClient(int32 semId)
{
    watchedSet = semId;
    uint32 usec = 1000;
    for (;;) {
        int r = ops->semWaitZeroFor(semId, 1, (uint32)checkSeconds);
        if (r == PS_SEM_OK)
            return 0;
        // The client removed the set: it has ended.
        if (setRemoved(r)) {
            watchedSet = -1;
            ops->orphaned();
            return TCA_EXIT_ORPHANED;
        }
        // A period without a request: is the client still there?
        if (r == PS_SEM_TIMEOUT)
            tcaCheckForClient(0);
        if (r == PS_SEM_FAILED) {
            // A failing wait never runs out: the parent is looked at on every try instead.
            if (ops->parentPid() != (int32)recordedClient) {
                clientGone();
                return TCA_EXIT_ORPHANED;
            }
            usec = pauseBeforeRetry(usec);
        }
    }
}

// A set removed under the hand-over: the client is gone and the agent ends as an orphan.
static bool orphanedBy(int r)
{
    if (!setRemoved(r))
        return false;
    watchedSet = -1;
    ops->orphaned();
    return true;
}

void tcaWakeUpClient(int32 semId)
{
    if (Trace[TR_TRUSTED])
        trPrintf(trSrcFile, __LINE__, "TCA: Waking up client process.\n");
    watchedSet = semId;
    // The usual case: one call moves both semaphores.
    int r = ops->semHandOver(semId, 1, 0);
    if (r == PS_SEM_OK)
        return;
    if (orphanedBy(r))
        return;
    // Values the hand-over does not expect (the start, or a set the user changed): set them.
    ops->semSetVal(semId, 1, 1);
    uint32 usec = 1000;
    for (;;) {
        r = ops->semSetVal(semId, 0, 0);
        if (r == PS_SEM_OK)
            return;
        if (orphanedBy(r))
            return;
        // No wait runs here: the parent is looked at on every failed try instead.
        if (ops->parentPid() != (int32)recordedClient) {
            clientGone();
            return;
        }
        if (r == PS_SEM_FAILED)
            usec = pauseBeforeRetry(usec);
    }
}
