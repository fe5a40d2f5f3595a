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

/* Query types of the file-space and management-class queries. */
enum { HVK_QRY_FILESPACE = 3, HVK_QRY_MGMTCLASS = 4 };

/*
 * Restore and retrieve. hvkBeginGetData asks for objects by the ids the queries delivered; the
 * server answers with one stream holding them in the order asked. Per object: hvkGetObj, then
 * hvkGetData while it returns 2200, then hvkEndGetObj; at last hvkEndGetData, which may come at
 * any time and reads what is left of the stream. A block may be of any size down to 1 byte.
 */
enum { HVK_GET_BACKUP = 0, HVK_GET_ARCHIVE = 1 };
enum { HVK_GETLIST_VERSION = 2, HVK_GETLIST_PARTIAL_VERSION = 3 };
/* Most ids in one hvkBeginGetData (2029 beyond): 4080, or 1300 with ranges. */
enum { HVK_GET_MAX_OBJ = 4080, HVK_GET_MAX_PARTIAL = 1300 };

/* One range of one object: offset 0 and length 0 ask for the whole object. */
typedef struct {
    uint16_t reserved;                    /* not read */
    hvkUint64 partialObjOffset;
    hvkUint64 partialObjLength;
} ApiPartialObj;

/* The objects of hvkBeginGetData: version 1 or 2, or 3 with one range per object. */
typedef struct {
    uint16_t version;
    uint32_t numObjId;                    /* at least 1 */
    hvkUint64 *objId;
    ApiPartialObj *partialObj;            /* read in version 3 only */
} hvkGetList;

/* The management-class query (type 4), version 1. className must be writable: the call
 * upper-cases it in place. Empty: every class. detail 1 asks for ApiMCQryRespDetail records. */
typedef struct {
    uint16_t version;
    char *className;                      /* at most 31 characters */
    uint32_t detail;
} ApiMCQry;

typedef struct {
    uint16_t version;                     /* 1 */
    char className[HVK_MC_SIZE];
    char description[257];
} ApiMCQryResp;

/* A copy group's details; all zero when the class has none of that kind. Serialization: 1
 * static, 2 shared static, 3 shared dynamic, 4 dynamic. Mode: 1 modified, 2 absolute. */
typedef struct {
    char cgName[HVK_MC_SIZE];
    uint16_t frequency;
    uint16_t retainVersion;
    uint8_t serialization;
    uint8_t mode;
    char destination[HVK_MC_SIZE];
} ApiArchCGDetail;

typedef struct {
    char cgName[HVK_MC_SIZE];
    uint16_t frequency;
    uint16_t verDataExst;
    uint16_t verDataDltd;
    uint16_t retXtraVers;
    uint16_t retOnlyVers;
    uint8_t serialization;
    uint8_t mode;
    char destination[HVK_MC_SIZE];
} ApiBackCGDetail;

typedef struct {
    uint16_t version;                     /* 1 */
    char className[HVK_MC_SIZE];
    char description[257];
    ApiArchCGDetail archDet;
    ApiBackCGDetail backDet;
} ApiMCQryRespDetail;

/* File spaces. The library marks the ones it registers ("API:" before the type, a 12-byte
 * header before the information) and its query takes both off again. */
enum { HVK_FSINFO_REG_MAX = 480, HVK_FSINFO_UPD_MAX = 500, HVK_FSTYPE_MAX = 27 };
enum { HVK_FSQRYRESP_V1_SIZE = 1580, HVK_FSQRYRESP_V2_SIZE = 1596 };
/* hvkDeleteFS's repositories. */
enum { HVK_REPOS_ALL = 1, HVK_REPOS_ARCHIVE = 10, HVK_REPOS_BACKUP = 11 };
/* hvkUpdateFS's actions: at least one of 0x02 to 0x40. */
enum {
    HVK_FSUPD_TYPE = 0x02, HVK_FSUPD_INFO = 0x04, HVK_FSUPD_BACKSTART = 0x08,
    HVK_FSUPD_BACKCOMPLETE = 0x10, HVK_FSUPD_OCCUPANCY = 0x20, HVK_FSUPD_CAPACITY = 0x40
};

/* hvkRegisterFS, version 1. fsType holds at most 27 characters (2106 beyond). */
typedef struct {
    uint16_t version;
    char *fsName;                         /* begins with '/' */
    char *fsType;
    hvkUint64 occupancy;
    hvkUint64 capacity;
    uint16_t fsInfoLength;                /* at most 480 */
    char fsInfo[HVK_FSINFO_REG_MAX];
} ApiRegFSData;

/* hvkUpdateFS, version 1. The type goes as given (without "API:"); NULL leaves it out. */
typedef struct {
    uint16_t version;
    char *fsType;
    hvkUint64 occupancy;
    hvkUint64 capacity;
    uint16_t fsInfoLength;                /* at most 500 */
    char fsInfo[HVK_FSINFO_UPD_MAX];
} ApiUpdFSData;

/* The file-space query (type 3), version 1: the name pattern goes to the server as given. */
typedef struct {
    uint16_t version;
    char *fsName;
} ApiFSQry;

/* Version 1 fills 1580 bytes and gives the type without "API:"; version 2 fills 1596 bytes
 * and keeps the type as the server holds it. */
typedef struct {
    uint16_t version;
    char fsName[HVK_FS_SIZE];
    char fsType[33];
    hvkUint64 occupancy;
    hvkUint64 capacity;
    uint16_t fsInfoLength;
    char fsInfo[502];
    ApiDate backStartDate;                /* version 2 */
    ApiDate backCompleteDate;             /* version 2 */
} ApiFSQryResp;

/* hvkDeleteObj's types and its record, passed by value. */
enum { HVK_DEL_ARCHIVE = 0, HVK_DEL_BACKUP = 1 };
typedef struct {
    uint16_t version;                     /* 1 */
    ApiObjName *objNameP;
    uint32_t copyGroup;                   /* the answer's copy group; not 0 */
} hvkDelBack;
typedef struct {
    uint16_t version;                     /* 1 */
    hvkUint64 objId;
} hvkDelArch;
typedef union {
    hvkDelBack backInfo;
    hvkDelArch archInfo;
} ApiDelInfo;

/* hvkUpdateObj's actions: bit 1 the owner, bit 2 the object information. */
enum { HVK_UPD_OWNER = 1, HVK_UPD_INFO = 2 };

/* Access rules. */
enum { HVK_ACCESS_BACKUP = 0, HVK_ACCESS_ARCHIVE = 1 };
typedef struct {
    uint16_t version;                     /* 1 */
    char node[HVK_NAME_SIZE];
    char owner[HVK_NAME_SIZE];            /* "root": every user */
    ApiObjName objName;                   /* objType 0 */
    uint32_t accessType;                  /* HVK_ACCESS_BACKUP or HVK_ACCESS_ARCHIVE */
    uint32_t ruleNumber;                  /* the argument of hvkDeleteAccess */
} ApiAccessRule;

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
HVK_ASSERT_SIZE(ApiPartialObj, 20);
HVK_ASSERT_SIZE(ApiMCQryResp, 290);
HVK_ASSERT_SIZE(ApiArchCGDetail, 70);
HVK_ASSERT_SIZE(ApiBackCGDetail, 76);
HVK_ASSERT_SIZE(ApiMCQryRespDetail, 436);
HVK_ASSERT_SIZE(ApiFSQryResp, 1596);
HVK_ASSERT_SIZE(ApiAccessRule, 2448);
#if defined(__x86_64__) || defined(__LP64__)
HVK_ASSERT_SIZE(ApiEnvSetUp, 3856);
HVK_ASSERT_SIZE(ApiObjAttr, 104);
HVK_ASSERT_SIZE(DataBlk, 24);
HVK_ASSERT_SIZE(ApiSndArchiveData, 16);
HVK_ASSERT_SIZE(ApiLogEvent, 16);
HVK_ASSERT_SIZE(ApiArchQry, 64);
HVK_ASSERT_SIZE(ApiBackQry, 40);
HVK_ASSERT_SIZE(ApiActiveBackQry, 16);
HVK_ASSERT_SIZE(hvkGetList, 24);
HVK_ASSERT_SIZE(ApiMCQry, 24);
HVK_ASSERT_SIZE(ApiRegFSData, 528);
HVK_ASSERT_SIZE(ApiUpdFSData, 536);
HVK_ASSERT_SIZE(ApiFSQry, 16);
HVK_ASSERT_SIZE(ApiDelInfo, 24);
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
 * goes on with the next object. Type 3 (ApiFSQry) lists file spaces into ApiFSQryResp records;
 * type 4 (ApiMCQry) lists the session's management classes without asking the server, 2025 at
 * the first hvkGetNextQObj for a class that does not exist.
 */
int16_t hvkBeginQuery(uint32_t handle, uint32_t queryType, void *queryBuffer);
int16_t hvkGetNextQObj(uint32_t handle, DataBlk *dataBlk);
int16_t hvkEndQuery(uint32_t handle);

/*
 * Restore and retrieve (see hvkGetList). 2029: too many ids; 2231: the server offers no ranges.
 * hvkGetObj and hvkGetData return 2200 when the buffer was filled and the object has more,
 * 121 when its last bytes are in the buffer; numBytes tells how many were filled. hvkGetObj with
 * a NULL block, or one without buffer or length, only positions: 2200, and hvkGetData delivers
 * from the first byte. An object the stream has already passed, or one it does not hold, gives
 * 121 at once. 150: data this library did not store; another code: the server cut the object.
 */
int16_t hvkBeginGetData(uint32_t handle, uint32_t mountWait, uint32_t getType,
                        hvkGetList *getList);
int16_t hvkGetObj(uint32_t handle, hvkUint64 *objId, DataBlk *dataBlk);
int16_t hvkGetData(uint32_t handle, DataBlk *dataBlk);
int16_t hvkEndGetObj(uint32_t handle);
int16_t hvkEndGetData(uint32_t handle);

/* Changes the owner (HVK_UPD_OWNER) and the information (HVK_UPD_INFO) of the active backup
 * version of an object, in a transaction of its own on an idle handle. A size estimate of 0
 * in objAttr is replaced by the active version's. sendType HVK_SEND_BACKUP or _MOUNTWAIT. */
int16_t hvkUpdateObj(uint32_t handle, uint32_t sendType, void *sendBuff, ApiObjName *objName,
                     ApiObjAttr *objAttr, uint32_t updAction);
/* Inside a transaction: expires a backup version by name (backInfo) or deletes an archived
 * object by id (archInfo). */
int16_t hvkDeleteObj(uint32_t handle, uint32_t delType, ApiDelInfo delInfo);

/* File spaces, each in a transaction of its own. hvkRegisterFS: 2062 when already registered.
 * hvkDeleteFS: only a process authorised for the stored password (root) may (2300). */
int16_t hvkRegisterFS(uint32_t handle, ApiRegFSData *regFilespace);
int16_t hvkUpdateFS(uint32_t handle, char *fsName, ApiUpdFSData *updFilespace,
                    uint32_t fsUpdAct);
int16_t hvkDeleteFS(uint32_t handle, char *fsName, uint8_t repository);

/* Access rules. hvkSetAccess: fs "*" grants the whole server; an owner of "root" stands for
 * every user and is sent empty, and the call empties the caller's owner text in place (it must
 * be writable). hvkQueryAccess: the rules stay valid until the next hvkQueryAccess or the end
 * of the handle; no rule gives 0 with a count of 0. */
int16_t hvkSetAccess(uint32_t handle, uint32_t accessType, ApiObjName *objName, char *node,
                     char *owner);
int16_t hvkDeleteAccess(uint32_t handle, uint32_t ruleNum);
int16_t hvkQueryAccess(uint32_t handle, ApiAccessRule **accessList, uint16_t *numberOfRules);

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
