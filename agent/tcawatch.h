// The agent's watch over its client while it waits for a request: the parent check when a wait runs out, the semaphore wait and the client's release, each retried after growing pauses when it fails.
#pragma once
#include "common/ut/hvtypes.h"

// The platform routines the watch uses; tests swap them.
struct TcaWatchOps {
    int32 (*parentPid)();
    // Waits until semaphore num is 0, for at most seconds: PS_SEM_OK, PS_SEM_TIMEOUT,
    // PS_SEM_INTERRUPTED or PS_SEM_FAILED.
    int (*semWaitZeroFor)(int32 semId, int num, uint32 seconds);
    int (*semSetVal)(int32 semId, int num, int value);
    // Semaphore up from 0 to 1 and down from 1 to 0 in one call (pkSemHandOver).
    int (*semHandOver)(int32 semId, int up, int down);
    // Ends the agent: its client is gone. The platform's never returns.
    void (*orphaned)();
    // Sleeps microseconds, between the tries of a semaphore call that failed.
    void (*nap)(uint32 microseconds);
    // Removes the semaphore set of a client that is gone (it can no longer do so itself); null
    // removes nothing.
    void (*removeSet)(int32 semId);
};

// The longest pause between two tries of a failing semaphore call: the first is 1 ms, each
// next one twice as long.
enum { TCA_RETRY_MAX_USEC = 100000 };

// Records the client (the parent that started the agent) and the check's period; ops null takes
// the platform's routines.
void tcaWatchInit(int32 client, uint32 seconds, const TcaWatchOps *ops);
// Looks for the client: when the parent is no longer the client, removes the client's semaphore
// set and ends the agent. Run whenever a wait for a request has lasted a whole period, and as
// the SIGALRM handler (no alarm is armed by the agent itself).
void tcaCheckForClient(int signal);
// Waits until the client hands over a request (semaphore 1 of semId at 0), looking for the
// client after every period without one: no timer is armed or cancelled per request. 0 when
// released; TCA_EXIT_ORPHANED after calling orphaned when the client removed the set.
uint32 tcaWaitForClient(int32 semId);
// Releases the waiting client: semaphore 1 back to 1 and semaphore 0 to 0, in one call when they
// hold what a served request leaves, else one by one, trying again after a failure; ends the
// agent (orphaned) when the client removed the set or is no longer its parent (then the set is
// removed first).
void tcaWakeUpClient(int32 semId);
