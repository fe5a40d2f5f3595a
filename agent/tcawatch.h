// The agent's watch over its client while it waits for a request: the alarm's parent check, the semaphore wait and the client's release, each retried after growing pauses when it fails.
#pragma once
#include "common/ut/hvtypes.h"

// The platform routines the watch uses; tests swap them.
struct TcaWatchOps {
    int32 (*parentPid)();
    void (*alarm)(uint32 seconds);
    int (*semWaitZero)(int32 semId, int num);
    int (*semSetVal)(int32 semId, int num, int value);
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
// the platform's routines. Does not install the handler.
void tcaWatchInit(int32 client, uint32 seconds, const TcaWatchOps *ops);
// The SIGALRM handler: ends the agent when its parent is no longer the client, removing the
// client's semaphore set first, and looks again only while the agent waits for the client,
// never during a request.
void tcaCheckForClient(int signal);
// Waits until the client releases the agent (semaphore 1 of semId at 0), looking for the client
// meanwhile. 0 when released; TCA_EXIT_ORPHANED after calling orphaned when the client removed
// the set.
uint32 tcaWaitForClient(int32 semId);
// Releases the waiting client (semaphore 0 of semId to 0), trying again after a failure, and
// ends the agent (orphaned) when the client removed the set or is no longer its parent (then
// the set is removed first).
void tcaWakeUpClient(int32 semId);
