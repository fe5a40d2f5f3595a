// The restore object, the restore specification, the notify protocol of restore and retrieve (ids 1 to 24 and their replies) and the restartable-restore list.
#pragma once
#include "common/ut/hvrc.h"
#include "common/ba/baobj.h"
#include "common/ba/restlist.h"
#include "common/cu/curestvb.h"
#include "common/fio/fioattr.h"
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"

struct Sess_o;
struct fileSpec_t;
struct HashTable;
struct odReader_t;
struct dirTree_t;
struct idObject;
struct CorrSTable;
struct LinkedList_t;
struct llNode_t;

// Copy types of a restore object.
enum { RM_COPY_BACKUP = 0, RM_COPY_ARCHIVE = 1 };
// Kinds of a specification.
enum { RM_KIND_RESTORE = 0, RM_KIND_RETRIEVE = 1, RM_KIND_ARCHDEL = 2 };
// REPLACE values and the replace modes derived from them.
enum { RM_REPLACE_PROMPT = 1, RM_REPLACE_YES = 2, RM_REPLACE_NO = 3, RM_REPLACE_ALL = 4 };
enum { RM_OVERWRITE_NO = 0, RM_OVERWRITE_YES = 1, RM_OVERWRITE_READONLY = 2 };
// PRESERVEPATH values.
enum { RM_PRESERVE_NONE = 0, RM_PRESERVE_SUBTREE = 1, RM_PRESERVE_COMPLETE = 2,
       RM_PRESERVE_NOBASE = 3 };
// Display levels.
enum { RM_DISPLAY_VERBOSE = 1, RM_DISPLAY_QUIET = 2 };
// Object states and types of the queries.
enum { RM_STATE_ACTIVE = 1, RM_STATE_ANY = 255 };
enum { RM_TYPE_FILES = 1, RM_TYPE_DIRS = 2, RM_TYPE_ANY = 255 };

// Notify message ids of restore and retrieve.
enum {
    RN_START = 1, RN_RESTORING = 2, RN_RESTORED = 3, RN_FAILED = 4, RN_FILE_EXISTS = 5,
    RN_DISK_FULL = 6, RN_ACCESS_DENIED = 7, RN_WAIT = 8, RN_FINISHED = 9, RN_WAKEUP = 10,
    RN_DATA_UNAVAILABLE = 11, RN_FILE_READONLY = 12, RN_DIR_REST = 13, RN_SIZE_EXCEEDED = 14,
    RN_WAIT_MSG = 15, RN_WAIT_FOR_FILES = 16, RN_RESTART_NOT_POSSIBLE = 17,
    RN_FILES_PROCESSED = 18, RN_NULL_SYMLINK = 19,
    RN_REOPEN_FIRST = 20, RN_REOPEN_LAST = 25   // phases 1 to 6 of a session re-open
};
// Replies of the front end, and the results the engine derives from them.
enum {
    RR_CANCEL = BA_NOTIFY_STOP,       // stop the whole run
    RR_CONTINUE = BA_NOTIFY_GO_ON,    // go on as planned
    RR_REPLACE = 141,       // replace this object
    RR_SKIP = 142,          // skip this object
    RR_RETRY = 143,         // try again
    RR_ABANDON = 144,       // skip after access denied or disk full
    RR_SKIPPED = 159,       // result: the object was skipped
    RR_REPLACE_ALL = 904,   // replace this and every later object
    RR_SKIP_ALL = 905,      // skip this and every later object of the same conflict
    // The mount wait's answers and results are the MOUNT_* of common/ba/txnlist.h.
};

// Filled before each notification.
typedef struct rCallBackData {
    uint32 fsID;
    const char *path;              // the object's names on the server
    const char *name;
    const char *destFs;            // its local destination
    const char *destPath;
    const char *destName;
    Attrib *attrib;
    uint64 count;                  // objects processed so far (RN_FILES_PROCESSED)
    uint8 replaceShown;            // see the replace rules of the writer and the receive loop
    uint32 skipAccessDenied;       // later access-denied objects are skipped without asking
    uint32 volSkipAllowed;         // the mount prompt may offer MOUNT_SKIP_VOLUME
    uint32 flagWord;
    const char *volume;
    const char *devClass;
    Sess_o *sess;
    const char *reconnText;        // a session re-open's time left (phase 2) or attempt (phase 6)
    uint32 destGiven;
    fileSpec_t *destSpec;
} rCallBackData;

// The notify callback: message id, the data block, the caller's user data, a value, and for
// RN_WAKEUP a byte count, a time (microseconds, SubTod) and a report kind. Returns the reply.
typedef int (*rNotifyFunc_t)(int msgId, rCallBackData *data, void *userData, int value,
                             uint64 bytes, double micros, int kind);

struct RestoreObj;
struct restSpec_t;
struct ServerAttrib;

// What the link restore needs from the list builder and the receive loop. The restore run
// points the restore object at its table; a test puts its own in place.
typedef struct rpRunOps_t {
    // Restores one entry (retried by the caller on RR_RETRY and MOUNT_RETRY).
    RetCode (*processFile)(struct RestoreObj *obj, struct restSpec_t *spec, restEntry_t *entry);
    // Fills the callback data from the entry.
    void (*setupCallback)(struct RestoreObj *obj, struct restSpec_t *spec, restEntry_t *entry);
    // 1 when the entry and the attributes describe the same hard-linked file.
    int (*sameLink)(restEntry_t *entry, const Attrib *attrib, uint32 fsID);
    // Makes one entry in the list's pool.
    RetCode (*makeRestList)(struct RestoreObj *obj, struct restSpec_t *spec, uint32 fsID,
                            const char *path, const char *name, uint32 connection, uint8 tsaType,
                            uint8 nameSpace, const char *destFs, const char *destPath,
                            const char *destName, const Attrib *attrib,
                            const ServerAttrib *sAttr, restEntry_t **entry);
} rpRunOps_t;

typedef struct RestoreObj {
    Sess_o *sess;
    uint32 copyType;               // RM_COPY_*
    uint32 objState;               // RM_STATE_*
    uint32 objType;                // RM_TYPE_*
    restEntry_t **entries;         // room for capacity, grown by RM_ENTRY_STEP
    HashTable *hashTable;          // names of the list while it is built
    rCallBackData *cbData;
    void *userData;
    // The hard-link groups, hashed by their key; the buckets live in the list's pool.
    hlGroup_t **linkBuckets;
    uint32 linkBucketCount;        // a power of two, 0 before the first group
    uint32 numLinkGroups;
    uint32 busy;
    uint32 numEntries;
    uint32 capacity;
    uint32 numChained;             // hard-link members hanging on array entries
    int32 pool;                    // the list's pool, -1 when none
    // The data verbs of the object in hand, plain or expanded, into its file (made with the
    // object, so that a restore without memory for the expander fails before it starts).
    odReader_t *reader;
    dirTree_t *dirTree;
    uint32 unavailCount;
    uint32 mountWaitMode;          // MOUNT_ASK or MOUNT_WAIT, then the user's answers
    char mountVolume[101];
    char mountDevClass[107];
    idObject *idObj;
    rNotifyFunc_t notify;
    // Directories whose stale restore temporary files were already swept in this run.
    HashTable *sweptDirs;
    int32 sweptPool;
    char reconnText[64];           // the text rCallBackData's reconnText points at
    const rpRunOps_t *runOps;      // null until the restore run sets it
} RestoreObj;

enum { RM_ENTRY_STEP = 1024, RM_POOL_KB = 52 };
enum : uint32 { RM_EXPAND_BUF_LARGE = 1048564, RM_EXPAND_BUF = 32768 };

typedef struct restSpec_t {
    fileSpec_t *source;
    fileSpec_t *dest;
    uint32 kind;                   // RM_KIND_*
    uint8 replace;                 // RM_REPLACE_*
    uint8 replaceMode;             // RM_OVERWRITE_*
    uint32 displayLevel;           // RM_DISPLAY_*
    uint32 subdir;
    uint32 volInfo;
    uint32 wholeFs;
    uint32 pick;
    uint32 latest;
    uint32 noQuery;
    uint32 inactive;
    uint32 filesOnly;
    uint32 dirsOnly;
    uint8 accessLetter;
    uint32 detail;
    uint32 ifNewer;
    uint32 restart;
    uint32 followSymbolic;
    uint32 wildcard;
    uint32 allFiles;
    uint32 fromDateGiven;
    uint32 toDateGiven;
    uint32 pitDateGiven;
    nfDate fromDate;
    nfDate toDate;
    nfDate pitDate;
    uint32 preservePath;           // RM_PRESERVE_*
    uint32 listNotEmpty;
    uint32 singleObject;
    uint32 collectDirs;
    uint32 existingPathLen;
    char description[255];
    char node[65];
    char owner[65];
    char fsFullName[1027];
} restSpec_t;

// The restartable-restore list.
enum { RM_RESTART_SOURCE_SIZE = 1025, RM_RESTART_DEST_SIZE = 1027 };

typedef struct RestartEntry_t {
    llNode_t *item;
    char node[65];
    char owner[65];
    nfDate pitDate;                // minus infinity when none
    nfDate startDate;
    uint8 bytes2[2];               // the object selector, then the display level
    uint8 bytes4[4];
    uint32 words2[2];              // transaction byte limit and confirm file size
    uint8 preservePath;
    uint8 replace;
    uint8 subdir;
    uint32 word;                   // the restartable restore's id (cuCancelRestore)
    char source[RM_RESTART_SOURCE_SIZE];
    char dest[RM_RESTART_DEST_SIZE];
} RestartEntry_t;

typedef struct restartPriv_t {
    LinkedList_t *list;
    int32 pool;
} restartPriv_t;

typedef struct RestartList_t RestartList_t;
struct RestartList_t {
    uint16 (*GetNumEntries)(RestartList_t *list);
    RestartEntry_t *(*GetItemAt)(RestartList_t *list, uint32 index);
    // The entry made from an answer's record and its operand block (blockLen bytes), appended at
    // the bottom; null when the pool has no room, or when the block is malformed or an operand
    // does not fit its field (logged, message 22248).
    RestartEntry_t *(*AddRestartItem)(RestartList_t *list, const nqrOptions_t *record,
                                      const uint8 *block, uint32 blockLen, const char *node,
                                      const char *owner);
    restartPriv_t *privData;
};

// Restore object and specification.
RestoreObj *new_RestoreObj(Sess_o *sess, uint32 copyType, rNotifyFunc_t notify, void *userData);
void delete_RestoreObj(RestoreObj *obj);
void rmSetrpType(RestoreObj *obj, uint32 copyType);
// Drops the hash table and the list's pool (the entry array stays for rpAbort).
void rmDestroyMemPool(RestoreObj *obj);
// 0, or RC_NO_MEMORY when a copy is missing. The copies live in the caller's specifications'
// pools: the caller deletes those only through rmDestroyRestSpec.
RetCode rmInitDefaultSpec(RestoreObj *obj, restSpec_t *spec, fileSpec_t *source,
                          fileSpec_t *dest, uint32 kind);
RetCode rmInitFinalSpec(RestoreObj *obj, restSpec_t *spec);
void rmDestroyRestSpec(restSpec_t *spec);
int DoesTargetPathExist(fileSpec_t *source, fileSpec_t *dest, uint32 *existingLength);

// Restart list.
RestartList_t *new_RestartList();
void delete_RestartList(RestartList_t *list);
void RemTable(RestartList_t *list);
// 0 at least one entry read, 2 none, the query's send error, or (RetCode)-1 when an entry
// could not be stored. Malformed answers are left out (logged).
RetCode rmGetRestartList(Sess_o *sess, const char *node, const char *owner, RestartList_t *list);
// 0, or 133 when the source operand names no file space the server knows.
RetCode rmInitRestartObjs(RestoreObj *obj, restSpec_t *spec, RestartEntry_t *entry,
                          CorrSTable *serverTable);

// Raises a notification with the object's callback data and user data (RR_CONTINUE when the
// object has no callback).
int rmNotify(RestoreObj *obj, int msgId, int value, uint64 bytes = 0, double micros = 0,
             int kind = 0);
