// The backup object and the backup specification of one operand, the engine's entry points for backup and archive.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/ut/dates.h"
#include "common/ba/txnlist.h"
#include "common/ut/hvrc.h"

struct Sess_o;
struct fileSpec_t;
struct dirTree_t;

// What a specification asks for.
enum { BA_FUNC_INCR = 0, BA_FUNC_INCRBYDATE = 1, BA_FUNC_SELECTIVE = 2, BA_FUNC_ARCHIVE = 3 };
// How the server's inventory is loaded: all active files up front, directory by directory, or
// the files of a directory operand's whole subtree up front (its directories are loaded as in
// the directory-by-directory mode; short of memory it falls back to that mode).
enum { BA_INV_FILESPACE = 1, BA_INV_PERDIR = 2, BA_INV_SUBTREE = 3 };
// The files loaded up front (the file space's or the subtree's) during the walk: still to be
// loaded (the walk asks for them before it lists the top directory and reads them after), or
// their load failed.
enum { BA_INVLOAD_PENDING = 1, BA_INVLOAD_FAILED = 2 };
// The walk pings the server after this many examined objects so a long local walk keeps the
// session alive.
enum { BA_PING_EVERY = 500 };
// The answers of a notify callback: go on, or the user's stop. Any other answer ends the
// operation with that value.
enum { BA_NOTIFY_GO_ON = (int)RC_MORE_DATA, BA_NOTIFY_STOP = (int)RC_USER_QUIT };
// Notify id of a preparation step's status (three words 1, 0, status).
enum { BA_NOTIFY_PREPSTATUS = 83 };

typedef struct BackupObj {
    Sess_o *sess;                 // not owned
    txnNotify_t notifyFunc;       // may be null: every answer then counts as BA_NOTIFY_GO_ON
    void *cbData;
    Transaction *txn;             // owned; null only after a failed baResetBAObj
    uint16 pingCount;
    dirTree_t *dirTree;           // the running incremental's tree; null between operations
    char *pattern;                // the operand's name pattern in its wire form, owned
} BackupObj;

typedef struct backupSpec_t {
    fileSpec_t *fileSpec;
    int32 func;                   // BA_FUNC_*
    int32 allInDir;
    int32 anyWild;
    int32 subdir;
    int32 volInfo;
    int32 dirsOnly;
    int32 filesOnly;
    int32 sparseFill;
    char *descr;
    int32 deleteFiles;
    int32 processed;              // output: something was examined or selected
    int32 fullIncr;
    int32 noPath;
    uint8 invMode;                // BA_INV_*
    uint8 invLoad;                // BA_INVLOAD_*, 0 when nothing is pending
} backupSpec_t;

// Null when the object or its transaction list cannot be made.
BackupObj *baNewBackupObj(Sess_o *sess, txnNotify_t notifyFunc, void *cbData);
void baDeleteBackupObj(BackupObj *ba);
// A fresh transaction list for a new operation with new callback data. When the list cannot be
// made, txn stays null and the entry points answer RC_NO_MEMORY.
void baResetBAObj(BackupObj *ba, void *cbData);
void *baGetCallbackDataP(BackupObj *ba);
backupSpec_t *baInitDefaultSpec(backupSpec_t *spec, fileSpec_t *fileSpec, int32 func);
void baSetCompressStates(BackupObj *ba, uint8 flag, int compressAlways);
// Replaces the object's pattern with a wire-form copy of name: 0 or RC_NO_MEMORY.
RetCode baSetPattern(BackupObj *ba, const char *name);
// The notify callback's answer (BA_NOTIFY_GO_ON without a callback).
int baNotify(BackupObj *ba, int id, void *data);
// Counts one examined object; past BA_PING_EVERY a Ping goes to the server: 0 or its failure.
RetCode baCountExamined(BackupObj *ba);

// Entry points, one call per operand.
RetCode baIncremental(BackupObj *ba, backupSpec_t *spec);
RetCode baPartIncremental(BackupObj *ba, backupSpec_t *spec, nfDate *lastIncrDate);
RetCode baSelective(BackupObj *ba, backupSpec_t *spec);
