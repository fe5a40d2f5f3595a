// The agent's watch over its client while it waits for a request: the alarm's parent check, the semaphore wait and the client's release, each retried after growing pauses when it fails.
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

static const TcaWatchOps platformOps = {psGetParentPid, psAlarm, pkSemWaitZero, pkSemSetVal,
                                        exitOrphaned, psDelay, pkDeleteSemaphores};
static const TcaWatchOps *ops = &platformOps;
static volatile sig_atomic_t recordedClient = 0;
static volatile sig_atomic_t checkSeconds = 0;
// Set only while the agent waits: an alarm that was already due when the wait ended must not
// arm the next one, which would then interrupt the request's own calls.
static volatile sig_atomic_t waiting = 0;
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
    waiting = 0;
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
        errno = saved;
        return;
    }
    if (waiting) {
        if (traceAgent())
            trPrintf(trSrcFile, __LINE__, "TCA: CheckForClient: client is still around, reinstalling alarm.\n");
        ops->alarm((uint32)checkSeconds);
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
    waiting = 1;
    ops->alarm((uint32)checkSeconds);
    uint32 rc = 0;
    uint32 usec = 1000;
    for (;;) {
        int r = ops->semWaitZero(semId, 1);
        if (r == PS_SEM_OK)
            break;
        // The client removed the set: it has ended.
        if (setRemoved(r)) {
            watchedSet = -1;
            ops->orphaned();
            rc = TCA_EXIT_ORPHANED;
            break;
        }
        // The alarm stays armed meanwhile: an orphan is still found within the period.
        if (r == PS_SEM_FAILED)
            usec = pauseBeforeRetry(usec);
    }
    waiting = 0;
    ops->alarm(0);
    return rc;
}

void tcaWakeUpClient(int32 semId)
{
    if (Trace[TR_TRUSTED])
        trPrintf(trSrcFile, __LINE__, "TCA: Waking up client process.\n");
    watchedSet = semId;
    uint32 usec = 1000;
    for (;;) {
        int r = ops->semSetVal(semId, 0, 0);
        if (r == PS_SEM_OK)
            return;
        // No alarm runs here: the parent is looked at on every failed try instead.
        if (setRemoved(r)) {
            watchedSet = -1;
            ops->orphaned();
            return;
        }
        if (ops->parentPid() != (int32)recordedClient) {
            clientGone();
            return;
        }
        if (r == PS_SEM_FAILED)
            usec = pauseBeforeRetry(usec);
    }
}
