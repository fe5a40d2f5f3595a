/* The public C interface of libApiHV: the boundary records, the scalar codes and the calls. */
#ifndef HVKAPI_H
#define HVKAPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Layout rule of every record: fields in the order given, each on its natural boundary (16-bit
 * fields on 2 bytes, 32-bit fields on 4, pointers on 8 on LP64), the size rounded up to the
 * largest alignment. A 64-bit number is a pair of 32-bit halves, high half first, so that the
 * records without pointers keep one size on every platform. Text fields are NUL-terminated; a
 * field of n bytes holds at most n - 1 characters.
 */

/* A 64-bit number as two halves. */
typedef struct {
    uint32_t hi;
    uint32_t lo;
} hvkUint64;

/* Return codes of the calls of this header that a caller tests by value. */
enum {
    HVK_RC_OK = 0,
    HVK_RC_MORE_DATA = 2200,      /* a record or buffer was delivered; more may follow */
    HVK_RC_FINISHED = 121,        /* nothing is left */
    HVK_RC_BAD_HANDLE = 2014,
    HVK_RC_OUT_OF_SEQUENCE = 2041,
    HVK_RC_BAD_VERSION = 2065,
    HVK_RC_PSWD_EXPIRED = 52,     /* hvkInit: the handle stays usable for hvkChangePW */
    HVK_RC_AUTH_FAILURE = 137
};

/* hvkRCMsg writes at most this many bytes, the NUL included: the 9 characters of the message
 * id and its blank, at most 1031 characters of text, the NUL. Pass a buffer at least this big. */
#define HVK_RC_MSG_SIZE 1041

/* Send types (hvkBindMC, hvkSendObj). */
enum {
    HVK_SEND_BACKUP = 0,
    HVK_SEND_ARCHIVE = 1,
    HVK_SEND_BACKUP_MOUNTWAIT = 2,
    HVK_SEND_ARCHIVE_MOUNTWAIT = 3
};

/* Votes of hvkEndTxn. */
enum { HVK_VOTE_COMMIT = 1, HVK_VOTE_ABORT = 2 };

/* Object types of ApiObjName. */
enum { HVK_OBJ_FILE = 1, HVK_OBJ_DIRECTORY = 2 };

/* Log types of ApiLogEvent: to the server's event log, to the error log only, or both. */
enum { HVK_LOG_SERVER = 0, HVK_LOG_LOCAL = 1, HVK_LOG_BOTH = 2 };

/* The library's own version and the record versions it takes. */
enum {
    HVK_API_VERSION = 3, HVK_API_RELEASE = 1, HVK_API_LEVEL = 6,
    HVK_SESSINFO_VERSION = 1, HVK_MCBINDKEY_VERSION = 1, HVK_DATABLK_VERSION = 1,
    HVK_ARCHDATA_VERSION = 1
};

/* Text field widths. */
#define HVK_DIR_SIZE 1280
#define HVK_NAME_SIZE 65
#define HVK_FS_SIZE 1025
#define HVK_HL_SIZE 1025
#define HVK_LL_SIZE 257
#define HVK_MC_SIZE 31
#define HVK_PSWD_MAX 64
#define HVK_EVENT_MAX 1024
#define HVK_DES_KEY_SIZE 8
#define HVK_CRYPT_BLOCK_SIZE 64
/* hvkDecryptEx writes the 64 deciphered bytes and a NUL: its text buffer needs this much. */
#define HVK_CRYPT_TEXT_SIZE 65

typedef struct {
    uint16_t version;
    uint16_t release;
    uint16_t level;
} ApiVersion;

/* hvkSetUp's environment record (may be NULL). Non-empty texts replace HVKI_DIR, HVKI_CONFIG and
 * HVKI_LOG (at most 1022 characters each, else hvkSetUp returns 109); argv, when not NULL, is the
 * calling program's argument vector, which must stay valid until hvkCleanUp. */
typedef struct {
    uint16_t version;                     /* not checked */
    char hvkiDir[HVK_DIR_SIZE];
    char hvkiConfig[HVK_DIR_SIZE];
    char hvkiLog[HVK_DIR_SIZE];
    char **argv;
} ApiEnvSetUp;

/* The server's date with the year in host order. */
typedef struct {
    uint16_t year;
    uint8_t month;                        /* 1 to 12 */
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
} ApiDate;

/* hvkQuerySessInfo, version 1. */
typedef struct {
    uint16_t version;
    char serverName[HVK_NAME_SIZE];
    uint16_t serverPort;
    ApiDate serverDate;
    char serverDescr[34];
    uint16_t serverVer;
    uint16_t serverRel;
    uint16_t serverLev;
    uint16_t serverSubLev;
    char platform[17];                    /* the application type given to hvkInit, or the built-in text */
    char fsDelim;                         /* always '/' */
    char hlDelim;                         /* always '/' */
    uint8_t compression;                  /* the server's compression setting */
    uint8_t archDel;
    uint8_t backDel;
    uint8_t reserved[6];                  /* left as the caller had them */
    uint16_t maxObjPerTxn;
    char nodeName[HVK_NAME_SIZE];
    char owner[HVK_NAME_SIZE];
    char text[HVK_DIR_SIZE];              /* returned empty */
    uint8_t flag;                         /* returned 0 */
    char domainName[31];
    char policySetName[32];
    ApiDate polActDate;
    char dfltMCName[32];
    uint16_t gpBackRetn;
    uint16_t gpArchRetn;
} ApiSessInfo;

/* hvkQuerySessOptions and hvkQueryCliOptions (no version field). */
typedef struct {
    char hvkiDir[HVK_DIR_SIZE];
    char hvkiConfig[HVK_DIR_SIZE];
    char serverName[HVK_NAME_SIZE];
    uint16_t commMethod;
    char serverAddress[1024];
    char nodeName[HVK_NAME_SIZE];
    uint32_t compression;
    uint32_t compressAlways;
    uint32_t passwordAccess;              /* 1 with PASSWORDACCESS generate */
} ApiOptStruct;

/* An object's name: file space, path (high-level part) and name (low-level part). */
typedef struct {
    char fs[HVK_FS_SIZE];
    char hl[HVK_HL_SIZE];
    char ll[HVK_LL_SIZE];
    uint8_t objType;                      /* HVK_OBJ_FILE or HVK_OBJ_DIRECTORY */
} ApiObjName;

/* hvkSendObj's attributes, versions 1 and 2. */
typedef struct {
    uint16_t version;
    char owner[HVK_NAME_SIZE];            /* empty: the session's owner */
    hvkUint64 sizeEstimate;
    uint32_t objCompressed;               /* 1: the caller compressed the data itself */
    uint16_t objInfoLength;               /* at most 255 */
    char *objInfo;
    char *mcNameP;                        /* version 2 only: a class in place of the bound one */
} ApiObjAttr;

/* A data buffer of the send and get calls, version 1. */
typedef struct {
    uint16_t version;
    uint32_t bufferLen;
    uint32_t numBytes;
    char *bufferPtr;
} DataBlk;

/* The archive description of hvkSendObj with an archive send type, version 1. */
typedef struct {
    uint16_t version;
    char *descr;                          /* at most 255 characters */
} ApiSndArchiveData;

/* hvkBindMC's result, version 1. */
typedef struct {
    uint16_t version;
    char mcName[HVK_MC_SIZE];
    uint32_t backupCopyGroupExists;
    uint32_t archiveCopyGroupExists;
    char backupCopyGroupName[HVK_MC_SIZE];
    char archiveCopyGroupName[HVK_MC_SIZE];
} ApiMcBindKey;

/* hvkLogEvent's event (no version field). */
typedef struct {
    char *message;                        /* at most 1024 characters */
    uint32_t logType;                     /* HVK_LOG_SERVER, HVK_LOG_LOCAL, any other: both */
} ApiLogEvent;

/* Query types of hvkBeginQuery. */
enum { HVK_QRY_ARCHIVE = 0, HVK_QRY_BACKUP = 1, HVK_QRY_ACTIVEBACKUP = 2 };
/* Object types and states in a query: HVK_OBJ_FILE, HVK_OBJ_DIRECTORY or HVK_OBJ_ANY; active,
 * inactive or any. */
enum { HVK_OBJ_ANY = 255 };
enum { HVK_STATE_ACTIVE = 1, HVK_STATE_INACTIVE = 2, HVK_STATE_ANY = 255 };

/* hvkBeginQuery of archived objects, version 1. A lowest date with year 0 and a highest date
 * with year 65535 leave that bound open. */
typedef struct {
    uint16_t version;
    ApiObjName *objName;                  /* file space, path and name patterns, object type */
    char *owner;                          /* NULL or empty: the session's owner */
    ApiDate insDateLowerBound;
    ApiDate insDateUpperBound;
    ApiDate expDateLowerBound;
    ApiDate expDateUpperBound;
    char *descr;                          /* the description pattern */
} ApiArchQry;

/* hvkBeginQuery of backup versions, version 1 or 2 (version 2 reads pitDate: versions current
 * at that time; a year of 0 or one later than the current year asks for no point in time). */
typedef struct {
    uint16_t version;
    ApiObjName *objName;
    char *owner;
    uint8_t objState;                     /* HVK_STATE_ACTIVE, _INACTIVE or _ANY */
    ApiDate pitDate;
} ApiBackQry;

/* hvkBeginQuery of the active versions of a whole file space, version 1: only the file-space
 * name and the object type are read. Only a session without an owner may ask (2300). */
typedef struct {
    uint16_t version;
    ApiObjName *objName;
} ApiActiveBackQry;

/* hvkGetNextQObj's answer records. The caller sets the version, which decides how many bytes
 * are filled: version 1 ends where the version 2 fields begin. */
typedef struct {
    uint16_t version;                     /* 1: 2704 bytes, 2: 2732 bytes */
    ApiObjName objName;
    uint32_t copyGroup;
    char mcName[HVK_MC_SIZE];
    char owner[HVK_NAME_SIZE];
    hvkUint64 objId;
    uint32_t restoreOrderExt[2];          /* the two low words of the restore order */
    uint8_t mediaClass;
    uint8_t objState;                     /* HVK_STATE_ACTIVE or HVK_STATE_INACTIVE */
    ApiDate insDate;
    ApiDate expDate;
    uint16_t objInfolen;
    char objInfo[256];
    uint32_t restoreOrder[5];             /* version 2: the whole restore order */
    hvkUint64 sizeEstimate;               /* version 2 */
} ApiBackQryResp;

typedef struct {
    uint16_t version;                     /* 1: 2960 bytes, 2: 2988 bytes */
    ApiObjName objName;
    uint32_t copyGroup;
    char mcName[HVK_MC_SIZE];
    char owner[HVK_NAME_SIZE];
    hvkUint64 objId;
    uint32_t restoreOrderExt[2];
    uint8_t mediaClass;
    ApiDate insDate;
    ApiDate expDate;
    char descr[256];
    uint16_t objInfolen;
    char objInfo[256];
    uint32_t restoreOrder[5];             /* version 2 */
    hvkUint64 sizeEstimate;               /* version 2 */
} ApiArchQryResp;

typedef struct {
    uint16_t version;                     /* 1: 2680 bytes */
    ApiObjName objName;                   /* file space and object type are the query's */
    uint32_t copyGroup;
    char mcName[HVK_MC_SIZE];
    char owner[HVK_NAME_SIZE];
    ApiDate insDate;
    uint16_t objInfolen;
    char objInfo[256];
} ApiActiveBackQryResp;

/* Callers compiled against other layouts would read the wrong bytes: hold the sizes here. */
#ifdef __cplusplus
#define HVK_ASSERT_SIZE(type, size) static_assert(sizeof(type) == (size), #type " size")
#else
#define HVK_ASSERT_SIZE(type, size) _Static_assert(sizeof(type) == (size), #type " size")
#endif
HVK_ASSERT_SIZE(ApiVersion, 6);
HVK_ASSERT_SIZE(ApiDate, 8);
HVK_ASSERT_SIZE(ApiSessInfo, 1668);
HVK_ASSERT_SIZE(ApiOptStruct, 3732);
HVK_ASSERT_SIZE(ApiObjName, 2308);
HVK_ASSERT_SIZE(ApiMcBindKey, 108);
HVK_ASSERT_SIZE(ApiBackQryResp, 2732);
HVK_ASSERT_SIZE(ApiArchQryResp, 2988);
HVK_ASSERT_SIZE(ApiActiveBackQryResp, 2680);
#if defined(__x86_64__) || defined(__LP64__)
HVK_ASSERT_SIZE(ApiEnvSetUp, 3856);
HVK_ASSERT_SIZE(ApiObjAttr, 104);
HVK_ASSERT_SIZE(DataBlk, 24);
HVK_ASSERT_SIZE(ApiSndArchiveData, 16);
HVK_ASSERT_SIZE(ApiLogEvent, 16);
HVK_ASSERT_SIZE(ApiArchQry, 64);
HVK_ASSERT_SIZE(ApiBackQry, 40);
HVK_ASSERT_SIZE(ApiActiveBackQry, 16);
#endif
#undef HVK_ASSERT_SIZE

/*
 * The calls. Each returns 0 for success or a code that hvkRCMsg turns into its message. A call
 * that takes a handle is checked against the call sequence first (2014 unknown handle, 2041 out
 * of sequence), except hvkQuerySessInfo and hvkTrace, which only look the handle up. The library
 * runs in its caller's thread and never prompts; its messages go to the error log "hvierror.log".
 */

/* Builds the process-wide services once; then sessions may come and go until hvkCleanUp. */
int16_t hvkSetUp(uint32_t mtFlag, ApiEnvSetUp *envSetUp);
/* 2041 while a handle exists. */
int16_t hvkCleanUp(uint32_t mtFlag);
/* Signs on to the server and stores the handle in *handle. Every text may be NULL or empty.
 * 52: the password has expired, the handle stays open for hvkChangePW or hvkTerminate. Any
 * other failure leaves no handle. */
int16_t hvkInit(uint32_t *handle, ApiVersion *version, const char *nodeName,
                const char *ownerName, const char *password, const char *applType,
                const char *configFile, const char *options);
int16_t hvkTerminate(uint32_t handle);
void hvkQueryApiVersion(ApiVersion *version);
int16_t hvkQuerySessInfo(uint32_t handle, ApiSessInfo *sessInfo);
int16_t hvkQuerySessOptions(uint32_t handle, ApiOptStruct *options);
/* The option values without a session (2041 while one exists). */
int16_t hvkQueryCliOptions(ApiOptStruct *options);
/* Binds the object to a management class through the include/exclude statements; 185 when a
 * backup send type finds it excluded. */
int16_t hvkBindMC(uint32_t handle, ApiObjName *objName, uint8_t sendType, ApiMcBindKey *mcBindKey);
/* The message of a return code, "VEQnnnnX (RCnnnn)  text", into msg (HVK_RC_MSG_SIZE bytes).
 * Needs no handle and no set-up. */
int16_t hvkRCMsg(uint32_t handle, int16_t rc, char *msg);
/* Changes the node's password (also after hvkInit returned 52). 2300 when this process may
 * not change it: only a process authorised for the stored password (root) may, or one whose
 * node name came from MACHINENAME. */
int16_t hvkChangePW(uint32_t handle, const char *oldPassword, const char *newPassword);
int16_t hvkLogEvent(uint32_t handle, ApiLogEvent *logEvent);
/* A line "hvkTrace: text" in the trace when the API trace class is on. */
int16_t hvkTrace(uint32_t handle, const char *text);

/*
 * Transactions and sending. hvkBeginTxn opens a transaction; per object hvkBindMC (that very
 * object), hvkSendObj, any number of hvkSendData, hvkEndSendObj; at last hvkEndTxn. hvkSendObj
 * returns 2070 when the transaction is full or the object's storage destination differs from
 * the first file's: end the transaction and send the object in a new one. numBytes of a data
 * block tells how many of its bytes were taken.
 */
int16_t hvkBeginTxn(uint32_t handle);
/* archData is an ApiSndArchiveData for the archive send types; dataBlk may be NULL. */
int16_t hvkSendObj(uint32_t handle, uint8_t sendType, void *archData, ApiObjName *objName,
                   ApiObjAttr *objAttr, DataBlk *dataBlk);
int16_t hvkSendData(uint32_t handle, DataBlk *dataBlk);
int16_t hvkEndSendObj(uint32_t handle);
/* vote HVK_VOTE_COMMIT or HVK_VOTE_ABORT; 2302 when the server aborted the transaction (also a
 * refused commit), with the server's reason in *reason. */
int16_t hvkEndTxn(uint32_t handle, uint8_t vote, uint16_t *reason);

/*
 * Queries: hvkBeginQuery, hvkGetNextQObj while it returns 2200 (one record delivered), then
 * hvkEndQuery, which reads what is left of the answer. An answer without any object ends with
 * the server's reason 2 (nothing matched) on the first hvkGetNextQObj; a longer one ends with
 * 121. 122: an object stored by a backup-archive client, not by this library; the next call
 * goes on with the next object.
 */
int16_t hvkBeginQuery(uint32_t handle, uint32_t queryType, void *queryBuffer);
int16_t hvkGetNextQObj(uint32_t handle, DataBlk *dataBlk);
int16_t hvkEndQuery(uint32_t handle);

/*
 * Obfuscation, not encryption: DES in CBC mode over one 64-byte block with a fixed
 * initialisation vector, and keys made of eight ASCII digits. Texts enciphered by earlier
 * versions must stay readable, so the scheme does not change; do not rely on it to keep a
 * secret from anyone who has this library.
 */
/* A text of 1 to 64 characters into out (64 bytes); any other text leaves out cleared. */
void hvkEncryptEx(const uint8_t key[HVK_DES_KEY_SIZE], const char *text,
                  uint8_t out[HVK_CRYPT_BLOCK_SIZE]);
/* The 64 bytes back into text, which needs HVK_CRYPT_TEXT_SIZE bytes. */
void hvkDecryptEx(const uint8_t key[HVK_DES_KEY_SIZE], const uint8_t in[HVK_CRYPT_BLOCK_SIZE],
                  char *text);
/* A key from a text: a number below 10^8 written right-aligned in 8 characters. */
void hvkCreateDesKeyEx(uint8_t key[HVK_DES_KEY_SIZE], const char *text);

#ifdef __cplusplus
}
#endif

#endif
