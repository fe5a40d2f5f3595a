// Backup progress of hvkc: the status record of one command and the notify callback the backup engine calls.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/ut/timer.h"

struct Sess_o;
struct hvkcStat_t;

typedef struct backupStatus {
    hvkcStat_t *stats;
    uint64 objectSize;             // the object being sent
    uint64 bytesSent;              // of it, so far
    uint8 displayLevel;            // QUIET/VERBOSE; 0 quiet
    int32 redirected;              // standard output is a file or a pipe
    int32 lastMountAnswer;
    uint32 failedCount;
    hvTimer_t *progressTimer;
    hvTimer_t *keyTimer;
    int32 patternIndex;            // 0 to 3
    int32 rows, cols;
    int32 *allSucceeded;           // the command's flag in hvkcCB
    Sess_o *sess;
} backupStatus;

// Counters and sizes zero, display level, redirection and screen from hvkcCB, timers created.
void cgInitBackupStatus(backupStatus *status);
// Releases the timers.
void cgTermBackupStatus(backupStatus *status);
// The engine's callback (ids 64 to 83): BA_NOTIFY_GO_ON goes on, BA_NOTIFY_STOP the user
// stopped, RC_UNKNOWN_ERROR for ids the engine never raises; id 70 answers the mount choice.
int BackNotifyFunc(int msgId, void *data, void *status);
// Archive with DELETEFILES, at the server's commit: the local file is deleted only when its size
// and times are still those of the copy that was read (message 11548 when it changed). 1 deleted.
int clcDeleteArchivedFile(struct TxnBlock *item);
// Inserts naming an object as the messages show it: file space, path, name.
void clcObjectName(const char *fs, const char **shownFs);
