// Platform calls of the trusted agent and its client: semaphores, segment facts, starting and reaping the agent, the child-death chain, descriptors, alarms.
#pragma once
#include "common/ut/hvtypes.h"

// Results of a semaphore wait.
enum { PS_SEM_OK = 0, PS_SEM_INTERRUPTED = 1, PS_SEM_TIMEOUT = 2, PS_SEM_BUSY = 3, PS_SEM_FAILED = -1 };

// A private set of two semaphores, mode 0600: its id, or -1 (errno kept).
int32 pkSemCreatePair();
// SETVAL of semaphore num: 0, PS_SEM_INTERRUPTED, or PS_SEM_FAILED (errno kept).
int pkSemSetVal(int32 semId, int num, int value);
// Waits until semaphore num is 0: PS_SEM_OK, PS_SEM_INTERRUPTED (a signal came), PS_SEM_FAILED.
int pkSemWaitZero(int32 semId, int num);
// The same wait for at most seconds (0: no limit): PS_SEM_TIMEOUT when it ran out.
int pkSemWaitZeroFor(int32 semId, int num, uint32 seconds);
// One hand-over in one call, without waiting: semaphore up from 0 to 1 and semaphore down from 1
// to 0 together, or neither. PS_SEM_OK; PS_SEM_BUSY when they did not hold 0 and 1 (nothing
// changed); PS_SEM_INTERRUPTED; PS_SEM_FAILED (errno kept).
int pkSemHandOver(int32 semId, int up, int down);

// What IPC_STAT tells of a segment or a semaphore set.
struct psIpcStat_t {
    uint32 creatorUid;
    uint32 ownerUid;
    uint32 mode;
    int32 creatorPid;                  // segments only, -1 for semaphores
    uint64 size;                       // segments only
};
// 0, or -1 when the object does not exist or cannot be looked at.
int pkShmStat(int32 shmId, psIpcStat_t *out);
int pkSemStat(int32 semId, psIpcStat_t *out);
// Attaches a segment read-write: its address, or null.
void *pkShmAttach(int32 shmId);

// Exit codes of the forked child when the agent cannot be started.
enum { PS_SPAWN_NOT_FOUND = 160, PS_SPAWN_NO_ACCESS = 161, PS_SPAWN_OTHER = 115 };
// Forks and runs path with argv (null-terminated) in the child, which first stores its pid in
// *childPid (shared memory) and keeps every descriptor the caller did not mark close-on-exec.
// The child's pid in the parent, or -1 (errno kept). A child that cannot run path logs why and
// exits with one of the codes above.
int32 psSpawnAgent(const char *path, char *const argv[], volatile int32 *childPid);
// Collects the status of child pid (no other): with noHang 1 returns 0 when it has not ended.
// pid when collected (*status filled), -1 on error. Interrupted waits are repeated.
int32 psWaitChild(int32 pid, int *status, int noHang);
// A wait status decoded: 1 with *code when the child exited, 2 with *code = signal number when
// a signal ended it, 0 otherwise.
int psChildEnd(int status, int32 *code);
// Sends SIGKILL to pid; for tests and for an agent that must not outlive a failed start.
void psKillChild(int32 pid);

typedef void (*psChildHandler_t)(int);
// Installs handler for SIGCHLD (SA_RESTART, SIGCHLD blocked inside) and keeps the handler that
// was there, so that psChainChildHandler can pass the signal on. 0 or -1. A second install of
// the same handler keeps the first one's predecessor.
int psInstallChildHandler(psChildHandler_t handler);
// Calls the SIGCHLD handler that was installed before ours, when it was a function.
void psChainChildHandler(int signal);

// Closes every descriptor from 3 up, except keep (ignored when below 3).
void psCloseDescriptorsFrom3(int keep);
// alarm(2).
void psAlarm(uint32 seconds);
// Waits for any signal (pause(2)).
void psPause();
int32 psGetParentPid();
int32 psGetProcessId();

// The agent program at path may be started: 0; 160 missing; 161 no access to the path or not
// executable for the caller; 138 any other failure, or not owned by root with the set-user-id bit.
RetCode psCheckAgentFile(const char *path);
