// The transaction list: the Transaction object, its items (TxnBlock), item kinds and states, and the operations that fill, flush, end and abort it.
#pragma once
#include "common/ut/hvrc.h"
#include "common/ut/hvtypes.h"
#include "common/ut/timer.h"
#include "common/fio/fioattr.h"

struct Sess_o;
struct fileSpec_t;
struct idObject;
struct ConfirmSettings;
struct dirTree_t;

// Item kinds.
enum {
    TXN_KIND_FILE = 1,           // file backup
    TXN_KIND_DIR = 2,            // directory backup
    TXN_KIND_SYMLINK = 4,        // symbolic link backup; the target is the data
    TXN_KIND_EXPIRE = 5,         // BackDel
    TXN_KIND_ARCHFILE = 6,       // file archive
    TXN_KIND_ARCHDEL = 7,        // ArchDel
    TXN_KIND_REBIND = 8,         // BackRebind
    TXN_KIND_UPDATTR = 9,        // BackUpd
    TXN_KIND_SM_OBJ = 21,        // space-management object (no caller in this system)
    TXN_KIND_SM_DEL = 22,
    TXN_KIND_FILE_VARIANT = 23,  // handled like a file backup; nothing queues it
    TXN_KIND_SM_ARCH = 24,       // space-management object read under the archive copy group
    TXN_KIND_ARCHFILE2 = 25,     // file archive of the second archive variant
    TXN_KIND_SM_OBJ_VARIANT = 26,  // handled like TXN_KIND_SM_OBJ but for its estimate
    TXN_KIND_UPDATTR_VARIANT = 27, // shown and sent like an attribute update; nothing queues it
    TXN_KIND_SM_ARCH_VARIANT = 28, // handled like TXN_KIND_SM_ARCH
    TXN_KIND_ARCHDIR = 29,       // directory archive
    TXN_KIND_MOUNTPOINT = 30     // mount point backup; its target is the data
};
// Kinds of the sparse fill.
enum { TXN_SPARSE_ARCHIVE = 10, TXN_SPARSE_BACKUP = 11 };

// Transaction types.
enum { TXN_TYPE_INCR = 1, TXN_TYPE_SELECTIVE = 2, TXN_TYPE_ARCHIVE = 3, TXN_TYPE_ARCHDEL = 5,
       TXN_TYPE_SM = 6 };

// Item state bits.
enum : uint32 {
    TXN_ST_PENDING = 0x01,       // still has to go to the server
    TXN_ST_DONE = 0x02,          // committed, or failed and reported
    TXN_ST_FIRST = 0x04,         // may only be the first item of a server transaction
    TXN_ST_ALONE = 0x08,         // goes in a server transaction of its own
    TXN_ST_FAILED = 0x10,        // to be reported with id 66, then done
    TXN_ST_FATAL = 0x40,         // goes with a code that ends the whole operation
    TXN_ST_SENT = 0x80           // sent in the current server transaction, awaiting the vote
};

// Notify ids of the backup side.
enum {
    TXN_NOTIFY_START = 64, TXN_NOTIFY_COMMITTED = 65, TXN_NOTIFY_FAILED = 66,
    TXN_NOTIFY_TIMER = 67, TXN_NOTIFY_SPARSEDIR = 68, TXN_NOTIFY_SENT = 69,
    TXN_NOTIFY_MEDIAWAIT = 70, TXN_NOTIFY_ADDFAILED = 71,
    TXN_NOTIFY_REOPEN_START = 72, TXN_NOTIFY_REOPEN_WAIT = 73, TXN_NOTIFY_REOPEN_ATTEMPT = 74,
    TXN_NOTIFY_REOPEN_NOTICE = 80,
    TXN_NOTIFY_REOPEN_DONE = 81, TXN_NOTIFY_REOPEN_GAVEUP = 82
};

// The answers to a media mount wait, of backup and restore alike: how to wait (from the options
// or the user) and what the wait comes to. They are answers, not return codes.
enum {
    MOUNT_RETRY = 907,        // result: wait for the mount, then send or request again
    MOUNT_ASK = 908,          // wait for the mount, and ask again next time
    MOUNT_WAIT = 909,         // wait, and ask no more
    MOUNT_SKIP_OBJECT = 910,  // skip the object
    MOUNT_SKIP_VOLUME = 911,  // skip every later object on this volume (restore without query)
    MOUNT_SKIP_ALL = 912      // skip the object, and later unmounted ones without asking
};
// The backup's media wait ends a skipped object with this result (refused items carry return
// codes of common/ut/hvrc.tbl).
enum { TXN_MEDIA_SKIPPED = 144 };

// Timer report kinds and flags.
enum { TXN_REPORT_DATAVERB = 16, TXN_REPORT_TXNEND = 17, TXN_REPORT_READ = 18 };
enum { TXN_REPORT_UNCOMPRESSED = 1, TXN_REPORT_FROMFILE = 2, TXN_REPORT_COMPRESSED = 3 };

// The block passed with notify id 67.
typedef struct txnTimerReport_t {
    uint32 kind;                 // TXN_REPORT_*
    uint32 zero;
    uint64 bytes;
    double micros;               // SubTod of two time-of-day readings
    uint8 flag;                  // kinds 16 and 18 only
} txnTimerReport_t;

// The caller's notify callback: id, a TxnBlock (or a block laid out like its leading fields, or
// a txnTimerReport_t for id 67) and the caller's data; BA_NOTIFY_GO_ON (baobj.h) goes on, anything
// else ends the operation with that value (BA_NOTIFY_STOP is the user's stop).
typedef int (*txnNotify_t)(int id, void *data, void *cbData);

// One item of the list.
typedef struct TxnBlock {
    int32 kind;
    int32 retries;               // attempts that did not end with the object changed
    fileSpec_t *fileSpec;        // copy in txnPool
    char *reopenText;            // only in the reconnection reports
    Attrib attrib;               // copy of the object's attributes
    int32 callerData;
    uint32 newMgmtClass;         // rebind items
    int32 rc;                    // result of the last attempt
    uint64 bytesSent;
    uint64 bytesRead;
    char *description;           // archive description in txnPool, or NULL
    uint64 objId;                // archive-delete items
    uint8 compress;              // 2 sent compressed, else 0
    uint32 state;                // TXN_ST_*
    int32 mountWait;             // 1 the server must not wait for a tape mount, 2 it may
    int32 changeRetries;         // attempts that ended with rc 153
    uint8 serialization;         // 1 static, 2 shared static, 3 shared dynamic, 4 dynamic
    int32 bigEstimate;           // 1: announce a larger size next time
} TxnBlock;

// One file space's tree of directories known to be on the server or already queued.
typedef struct txnSparseNode_t {
    struct txnSparseNode_t *next;
    uint32 fsID;
    dirTree_t *tree;
} txnSparseNode_t;

typedef struct Transaction {
    Sess_o *sess;
    txnNotify_t notifyFunc;
    void *cbData;
    txnNotify_t migrCallBack;    // space management only; never set in this system
    uint32 txnType;
    uint32 failInfo[3];          // 0, 0, the return code; passed with id 71
    txnTimerReport_t txnReport;  // kind 17 at the end of each server transaction
    TxnBlock *items;             // maxItems entries
    uint16 itemCount;
    uint64 txnBytes;
    int32 txnPool;               // -1 when none
    char *lastDest;
    char *migrFileSpace;
    int32 txnOpen;
    uint32 byteLimit;
    uint16 maxItems;
    uint8 verbose;
    uint8 compressState;
    int32 compressAlways;
    uint64 maxObjBytes;
    uint64 minObjBytes;
    int32 metricAborts;
    uint64 totalBytes;
    int32 objCount;
    uint64 origBytes;
    uint32 commTimeout;
    int32 mediaWaitTxn;
    int32 mediaSplit;
    int32 enhancedTxn;
    int32 mediaMode;
    int32 mediaAsked;
    ConfirmSettings *confirmSettings;
    int32 sparseMode;
    txnSparseNode_t *sparseTrees;
    int32 sparsePool;
    idObject *idObj;
    void *bmLL;                  // held for the caller; the list never uses it
    // Set while a flush resumes after a reconnection: items already done keep their state.
    int32 resumeFlush;
} Transaction;

// Creation and set-up.
Transaction *tlNewTransaction(Sess_o *sess, txnNotify_t notifyFunc, int sparseMode, void *cbData);
TxnBlock *tlInitialzeEx(Transaction *txn, uint32 byteLimit, uint16 maxItems, uint8 verbose);
RetCode tlInit(Transaction *txn);
void tlSetTxnType(Transaction *txn, uint32 type);
void tlSetSparseTree(Transaction *txn, int flag);
void tlSetCompressStates(Transaction *txn, uint32 clientFlag, int compressAlways);
idObject *tlGetIdObject(Transaction *txn);
Sess_o *tlGetSessP(Transaction *txn);
void **tlGetbmLL(Transaction *txn);
RetCode tlRegMigrCB(Transaction *txn, txnNotify_t callBack);
void tlDestroyMP(Transaction *txn);
void tlDeleteTransaction(Transaction *txn);

// Adding items; each may flush first.
RetCode tlBackObj(Transaction *txn, int kind, fileSpec_t *fileSpec, Attrib *attrib);
RetCode tlBackUpdAttr(Transaction *txn, int kind, fileSpec_t *fileSpec, Attrib *attrib,
                      int32 callerData);
RetCode tlArchFile(Transaction *txn, int kind, fileSpec_t *fileSpec, Attrib *attrib,
                   const char *description);
RetCode tlArchDel(Transaction *txn, fileSpec_t *fileSpec, Attrib *attrib, uint64 objId);
RetCode tlBackRebind(Transaction *txn, fileSpec_t *fileSpec, Attrib *attrib, uint32 newMgmtClass);
// The flush-first rule of an add with this estimate and destination: 0 none, 1 the byte
// limit, 2 the item limit, 3 another destination.
int tlFlushRule(const Transaction *txn, uint64 estimate, const char *dest);
// 1 when the session's user may back the just-initialised item up.
int AuthToBackup(Transaction *txn, Sess_o *sess, TxnBlock *item);
// Fills the item at index itemCount (not yet counted): 0 or 102.
RetCode InitializeTxnItem(Transaction *txn, int kind, fileSpec_t *fileSpec, Attrib *attrib,
                          uint64 estimate, const char *description, uint64 objId,
                          uint32 newMgmtClass, int32 callerData);
// Queues the parent directories of fileSpec not yet known to be on the server.
// Records in the sparse tree that the directory fileSpec names (path and name) is queued, so
// that a later fill does not queue it again: one the server hides from this session (another
// user's) would otherwise be sent once more for every object below it. 0 or RC_NO_MEMORY.
RetCode tlNoteSparseDir(Transaction *txn, const fileSpec_t *fileSpec, const Attrib *attrib);
RetCode tlSolveSparseTree(Transaction *txn, Sess_o *sess, fileSpec_t *fileSpec, int kind,
                          const char *description);
void SpTrDestroy(Transaction *txn);

// Ending.
RetCode tlFlush(Transaction *txn);
RetCode tlEnd(Transaction *txn);
RetCode tlAbort(Transaction *txn);
// An add or flush failed: aborts the list, fills failInfo and raises notify id 71.
void tlReportAddFailure(Transaction *txn, RetCode rc);

// Reconnection phases 1-6 as notify ids 72, 73, 80, 81, 82, 74 (handed to ReopenSess).
uint32 tlHandleReopenCallBack(Sess_o *sess, uint8 phase, void *txn, char *timeText);
