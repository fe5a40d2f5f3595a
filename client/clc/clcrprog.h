// Restore progress of hvkc: the status record of one RESTORE or RETRIEVE and the notify callback the restore engine calls (ids 1 to 24).
#pragma once
#include "common/ut/hvtypes.h"
#include "common/ut/timer.h"

struct rCallBackData;
struct hvkcStat_t;

enum { CLC_OPNAME_SIZE = 40 };

// Zeroed by the command before cgInitRestoreStatus fills it.
typedef struct restoreStatus {
    char opName[CLC_OPNAME_SIZE];  // "Restore" or "Retrieve", written by id 1
    uint64 objectSize;             // the object being restored
    uint64 bytesReceived;          // of it, so far
    int32 patternIndex;            // 0 to 3
    uint8 patternShown;            // columns of the last pattern, still under the cursor
    hvTimer_t *progressTimer;
    hvTimer_t *keyTimer;
    uint8 displayLevel;            // QUIET/VERBOSE; 0 quiet
    int32 retrieve;                // the command is RETRIEVE
    int32 redirected;              // standard output is a file or a pipe: no progress, no keys
    int32 cols;
    uint32 failed;                 // objects this command counted as failed
    hvkcStat_t *stats;
} restoreStatus;

// Display level from the options, redirection and screen width from hvkcCB; null is ignored.
void cgInitRestoreStatus(restoreStatus *status);
// Releases the timers (id 9 does so too; the command calls this on every way out).
void cgTermRestoreStatus(restoreStatus *status);
// The engine's callback: 101 when the user stopped the restore, else the handler's reply. An
// id outside 1 to 24 ends the process (event 14027, exit -1).
int RestNotifyFunc(int msgId, rCallBackData *data, void *status, int code, uint64 bytes,
                   double micros, int kind);
