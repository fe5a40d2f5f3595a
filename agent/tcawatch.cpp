// The agent's watch over its client while it waits for a request: the alarm's parent check and the semaphore wait.
#include "agent/tcawatch.h"
#include <cerrno>
#include <csignal>
#include <unistd.h>
#include "common/tca/tcaproto.h"
#include "common/unx/pstca.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "tcawatch.cpp";

[[noreturn]] static void exitOrphaned()
{
    _exit(TCA_EXIT_ORPHANED);
}

static const TcaWatchOps platformOps = {psGetParentPid, psAlarm, pkSemWaitZero, exitOrphaned};
static const TcaWatchOps *ops = &platformOps;
static volatile sig_atomic_t recordedClient = 0;
static volatile sig_atomic_t checkSeconds = 0;
// Set only while the agent waits: an alarm that was already due when the wait ended must not
// arm the next one, which would then interrupt the request's own calls.
static volatile sig_atomic_t waiting = 0;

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
}

// A parent other than the client that started the agent means the client is gone (under a
// subreaper the orphan's new parent is not init).
void tcaCheckForClient(int)
{
    int saved = errno;
    if (ops->parentPid() != (int32)recordedClient) {
        if (traceAgent())
            trPrintf(trSrcFile, __LINE__, "TCA: CheckForClient: client terminated, cleaning up and exiting.\n");
        ops->orphaned();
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

uint32 tcaWaitForClient(int32 semId)
{
    waiting = 1;
    ops->alarm((uint32)checkSeconds);
    uint32 rc = 0;
    for (;;) {
        int r = ops->semWaitZero(semId, 1);
        if (r == PS_SEM_OK)
            break;
        // The client removed the set: it has ended.
        if (r == PS_SEM_FAILED && (errno == EIDRM || errno == EINVAL)) {
            ops->orphaned();
            rc = TCA_EXIT_ORPHANED;
            break;
        }
    }
    waiting = 0;
    ops->alarm(0);
    return rc;
}
