// The session object Sess_o: its 72 method slots, the session control block and the object's own operations.
#pragma once
#include <cstdint>
#include "common/ut/hvtypes.h"
#include "common/ut/dates.h"
#include "common/ut/timer.h"

struct Sess_o;
struct commObj;
struct clientOptions;
struct LinkedList_t;
struct PolicyObject;
struct pswdFI;

// Session states (the state word; attribute 32 reads its low byte).
enum { sUninit = 0, sInit = 1, sOpened = 2, sSignedOn = 3, sTRANSERR = 4 };

// Attribute numbers of the typed accessors (sessattr.h).
enum {
    SATTR_MATCHALL = 1, SATTR_MATCHONE = 2, SATTR_TEXT = 3, SATTR_NODENAME = 5,
    SATTR_LANGUAGE = 6, SATTR_PLATFORM = 7, SATTR_OWNER = 8, SATTR_SERVERADDRESS = 9,
    SATTR_CODESET = 10, SATTR_SIGNON_B11 = 11, SATTR_ADMINSETTING = 12, SATTR_ARCHDELETE = 13,
    SATTR_BACKDELETE = 14, SATTR_SIGNON_B14 = 15, SATTR_AUTHENTICATION = 16,
    SATTR_STOREDPSWD = 17, SATTR_SERVERID = 18, SATTR_SESSIONTYPE = 19, SATTR_COMPRESSION = 20,
    SATTR_REGISTRATION = 21, SATTR_SIGNONKIND = 22, SATTR_AUTHENTICATED = 23,
    SATTR_AGENTNEEDED = 24, SATTR_ITEMLIMIT = 25, SATTR_COMMMETHOD = 26, SATTR_SERVERDATE = 27,
    SATTR_LASTACCESS = 30, SATTR_ERRORFLAG = 31, SATTR_STATE = 32, SATTR_SERVERTYPE = 33,
    SATTR_SERVERNAME = 34, SATTR_SIGNONNAME = 35, SATTR_TRANSFER = 36, SATTR_SPAREFLAG = 37,
    SATTR_ACCESSNODE = 38, SATTR_ACCESSOWNER = 39, SATTR_LARGEBUFFERS = 40,
    SATTR_CLIENTMAP = 41, SATTR_DATACONFIRM = 42, SATTR_NQRFLAG = 43, SATTR_RESULT19 = 45,
    SATTR_REOPENCOUNT = 46, SATTR_SCHEDULERP = 47, SATTR_SERVERMAP = 48,
    SATTR_ADMINVALUE = 49, SATTR_NOTIMESTAMPS = 50, SATTR_SPARESETTING = 51
};

// Sizes of the session's verb buffer and of its pool chunk.
enum : uint32 {
    SESS_BUFFER_SIZE = 32776,          // 32 KB + 8
    SESS_LARGE_BUFFER_SIZE = 1048584,  // 1 MB + 8, with LARGECOMMBUFFERS
    SESS_POOL_KB = 85,
    SESS_LARGE_POOL_KB = 1077,
    SESS_POOL_EXTRA_KB = 25,           // what psCreateSessionPool adds to a chunk
    SESS_AGENT_POOL_KB = 656,          // room in every session's pool for the agent's area
    SESS_FUNCMAP_SIZE = 16,
    SESS_EVENT_VECTOR_SIZE = 125,      // events 14000 to 14999, one bit each
    SESS_SESSKEY_SIZE = 8,
    SESS_PASSWORD_SIZE = 65,
    SESS_TEXT3_SIZE = 1025
};
#define SESS_PLATFORM_NAME "OMBREL Tessaro"
// PASSWORDACCESS values of the option record.
enum { SESS_PASSWORD_PROMPT = 0, SESS_PASSWORD_GENERATE = 1 };

// The session control block, in the session's pool. Fields that the agent process follows into
// the pool are offsets from the pool base (0 = none); the pointer fields mean something only in
// the client process. Both processes compile this same struct (SESS_CB_LAYOUT checks it).
struct sessCB_t {
    uint32 cbLayout;                   // SESS_CB_LAYOUT
    int32 shmId;                       // segment of a shared pool, -1 for a private one
    uint32 poolHandle;
    uint32 bufferSize;                 // bytes of the verb buffer
    uint32 poolKB;                     // chunk size of the pool
    uint32 reserved;
    void *clientUseP;                  // the calling program's, handed to the login hook
    intptr_t nodeName;                 // offsets: attributes 5, 7, 6, 9
    intptr_t platform;
    intptr_t language;
    intptr_t serverAddress;
    intptr_t pswdFIoff;
    intptr_t verbBuffer;
    intptr_t commObject;
    intptr_t agentSem;                 // an int32 semaphore-set id, set once the agent's set exists
    intptr_t tcaArea;                  // the agent area (offset), 0 without one
    char serverName[65];               // attribute 34
    char serverType[33];               // attribute 33
    char signOnName[17];               // attribute 35
    char accessNode[65];               // attribute 38
    char accessOwner[65];              // attribute 39
    char owner[65];                    // attribute 8
    uint32 serverPort;
    uint8 signOnKind;                  // attribute 22
    uint8 sessionType;                 // attribute 19
    uint16 commMethod;                 // attribute 26
    uint8 adminSetting;                // attribute 12
    uint8 matchAll;                    // attribute 1
    uint8 matchOne;                    // attribute 2
    uint32 agentNeeded;                // attribute 24
    uint32 storedPassword;             // attribute 17
    char password[SESS_PASSWORD_SIZE];
    uint8 clientFuncMap[SESS_FUNCMAP_SIZE];
    uint8 serverId;                    // attribute 18
    uint8 codeSet;                     // attribute 10
    nfDate serverDate;                 // attribute 27
    uint16 serverLevel[4];             // version, release, level, sublevel
    uint8 serverFuncMap[SESS_FUNCMAP_SIZE];
    uint8 signOnSettings[7];           // attributes 21, 20, 11, 13, 14, 15, 16
    uint16 itemLimit;                  // attribute 25
    uint16 adminValue;                 // attribute 49
    uint8 eventVector[SESS_EVENT_VECTOR_SIZE];
    uint32 dataConfirm;                // attribute 42
    nfDate lastAccess;                 // attribute 30
    uint32 largeBuffers;               // attribute 40
    uint8 authenticated;               // attribute 23
    uint8 sessKey[SESS_SESSKEY_SIZE];
    uint32 state;
    uint8 errorFlag;                   // attribute 31
    uint16 commVecIndex;
    timeValue transferStart;           // attribute 36 as u32 is its seconds
    uint32 transferActive;             // attribute 36 as boolean
    uint32 noTimeStamps;               // attribute 50
    uint32 spareFlag;                  // attribute 37
    uint32 nqrFlag;                    // attribute 43
    LinkedList_t *eventCache;          // heap verbs owned by the cache
    uint32 result19;                   // attribute 45
    uint32 reopenCount;                // attribute 46
    void *schedulerP;                  // attribute 47
    PolicyObject *policy;
    intptr_t options;                  // clientOptions*, or its offset once optionsMoved
    uint32 optionsMoved;
    uint8 spareSetting;                // attribute 51
    char text3[SESS_TEXT3_SIZE];       // attribute 3
    uint16 lastCall[3];
    uint32 connOpen;                   // the communication object holds an open connection
};
static_assert(sizeof(sessCB_t) < 0x10000, "control block layout word holds its size");
constexpr uint32 SESS_CB_LAYOUT = 0x01000000u | (uint32)sizeof(sessCB_t);

// Called with phase 1 before a send or flush, 2 before a receive, 0 when a transfer is done.
typedef void (*sessFeedBackRtn_t)(uint32 phase, void *argument);
typedef const char *(*sessVerbName_t)(uint32 code);
typedef RetCode (*sessOp_t)(Sess_o *sess);

// The method slots, in their fixed order. Every caller goes through them: the agent binding
// replaces slots 0 to 6, 11, 12 and 71 with routines of the same contract.
struct Sess_o {
    sessOp_t sessInit;                                                        // 0
    sessOp_t sessOpen;                                                        // 1
    // One verb into buffer, which holds capacity bytes.
    RetCode (*sessRecvVerb)(Sess_o *sess, uint8 *buffer, uint32 capacity);    // 2
    RetCode (*sessSendVerb)(Sess_o *sess, uint8 *verb);                       // 3
    sessOp_t sessFlushVerb;                                                   // 4
    sessOp_t sessClose;                                                       // 5
    sessOp_t sessTerminate;                                                   // 6
    RetCode (*sessCacheEvent)(Sess_o *sess, void *verb);                      // 7
    sessOp_t sessFlushEvent;                                                  // 8
    sessOp_t sessPswdFetch;                                                   // 9
    sessOp_t GetPassword;                                                     // 10
    sessOp_t NegotiateSession;                                                // 11
    sessOp_t PasswordExpiredGenerate;                                         // 12
    sessOp_t afterReopen;                                                     // 13
    char (*sessGetChar)(Sess_o *sess, uint8 id);                              // 14
    char *(*sessGetString)(Sess_o *sess, uint8 id);                           // 15
    char *(*sessGetCharP)(Sess_o *sess, uint8 id);                            // 16
    uint32 (*sessGetBool)(Sess_o *sess, uint8 id);                            // 17
    uint8 (*sessGetUint8)(Sess_o *sess, uint8 id);                            // 18
    uint16 (*sessGetUint16)(Sess_o *sess, uint8 id);                          // 19
    uint32 (*sessGetUint32)(Sess_o *sess, uint8 id);                          // 20
    nfDate *(*sessGetDate)(nfDate *out, Sess_o *sess, uint8 id);              // 21
    void *(*sessGetVoid)(Sess_o *sess, uint8 id);                             // 22
    uint8 *(*sessGetSessKey)(Sess_o *sess);                                   // 23
    uint32 (*sessGetServerPort)(Sess_o *sess);                                // 24
    uint8 *(*sessGetBufferP)(Sess_o *sess);                                   // 25
    void *(*sessGetClientUseP)(Sess_o *sess);                                 // 26
    commObj *(*sessGetCommt)(Sess_o *sess);                                   // 27
    int (*sessGetCommAddrString)(Sess_o *sess, char *out);                    // 28
    void (*sessSetOpenState)(Sess_o *sess);                                   // 29
    void (*sessSetClientUseP)(Sess_o *sess, void *p);                         // 30
    void (*sessSetString)(Sess_o *sess, uint8 id, const char *value);         // 31
    void (*sessSetBool)(Sess_o *sess, uint8 id, uint32 value);                // 32
    void (*sessSetUint8)(Sess_o *sess, uint8 id, uint8 value);                // 33
    void (*sessSetUint16)(Sess_o *sess, uint8 id, uint16 value);              // 34
    void (*sessSetUint32)(Sess_o *sess, uint8 id, uint32 value);              // 35
    void (*sessSetDate)(Sess_o *sess, uint8 id, nfDate value);                // 36
    void (*sessSetVoid)(Sess_o *sess, uint8 id, void *value);                 // 37
    void (*sessSetCommFuncVecIndx)(Sess_o *sess, uint16 index);               // 38
    void (*sessSetSessKey)(Sess_o *sess, const uint8 *key);                   // 39
    void (*sessGetServerLevel)(Sess_o *sess, uint16 *version, uint16 *release,
                               uint16 *level, uint16 *sublevel);              // 40
    void (*sessSetServerLevel)(Sess_o *sess, uint16 version, uint16 release,
                               uint16 level, uint16 sublevel);                // 41
    void (*sessSetEventVector)(Sess_o *sess, const uint8 *data, uint32 size); // 42
    hvBool_t (*sessTestEventVector)(Sess_o *sess, uint16 event);              // 43
    void (*sessCopyFuncMap)(Sess_o *sess, const uint8 *map);                  // 44
    hvBool_t (*sessTestFuncMap)(Sess_o *sess, uint8 bit);                     // 45
    void (*sessResetClientFuncMap)(Sess_o *sess, uint8 bit);                  // 46
    char *(*sessGetPasswordAddr)(Sess_o *sess);                               // 47
    void (*sessSetPassword)(Sess_o *sess, const char *password);              // 48
    void (*sessClearPassword)(Sess_o *sess);                                  // 49
    sessOp_t sessNewpswdFI;                                                   // 50
    pswdFI *(*sessGetpswdFIp)(Sess_o *sess);                                  // 51
    void (*sessSetFeedBackRtn)(Sess_o *sess, sessFeedBackRtn_t routine,
                               void *argument);                               // 52
    sessFeedBackRtn_t feedBackRtn;                                            // 53
    void *feedBackArg;                                                        // 54
    int (*sessTcpShutDown)(Sess_o *sess);                                     // 55
    void (*sessFillSCBstartUp)(Sess_o *sess, const char *serverAddress, uint32 serverPort,
                               const char *nodeName, uint16 commMethod, uint32 largeBuffers,
                               const char *language);                         // 56
    void (*sessFillSCBadmin)(Sess_o *sess, uint8 matchAll, uint8 matchOne,
                             uint8 setting);                                  // 57
    void (*sessFillSCBsignon)(Sess_o *sess, uint8 registration, uint8 compression, uint8 b11,
                              uint8 archiveDelete, uint8 backupDelete, uint8 b15,
                              uint8 authentication, uint16 itemLimit);        // 58
    void (*sessFillSCBsignonE)(Sess_o *sess, uint32 value);                   // 59
    void (*sessFillSCBlastCall)(Sess_o *sess, uint16 a, uint16 b, uint16 c);  // 60
    hvBool_t (*sessIsOpened)(Sess_o *sess);                                   // 61
    hvBool_t (*sessIsInit)(Sess_o *sess);                                     // 62
    hvBool_t (*sessIsSignedOn)(Sess_o *sess);                                 // 63
    hvBool_t (*sessIsUninit)(Sess_o *sess);                                   // 64
    hvBool_t (*sessIsTransErr)(Sess_o *sess);                                 // 65
    PolicyObject *(*sessGetPolicy)(Sess_o *sess);                             // 66
    void (*sessSetPolicy)(Sess_o *sess, PolicyObject *policy);                // 67
    sessVerbName_t SessVerbType;                                              // 68
    void (*SessSetVBXlate)(Sess_o *sess, sessVerbName_t routine);             // 69
    clientOptions *(*sessGetOptions)(Sess_o *sess);                           // 70
    sessOp_t NewTcaObj;                                                       // 71
    uint8 *poolBase;                   // the pool's first chunk when the object was made
    sessCB_t *scb;
};
static_assert(offsetof(Sess_o, poolBase) == 72 * sizeof(void *), "72 method slots");

// The control block address of a session, and pool offsets in both directions.
inline void *sessAddrOf(const Sess_o *sess, intptr_t offset)
{
    return offset == 0 ? nullptr : sess->poolBase + offset;
}
inline intptr_t sessOffsetOf(const Sess_o *sess, const void *address)
{
    return address == nullptr ? 0 : (intptr_t)address - (intptr_t)sess->poolBase;
}

// The session, or null when memory runs out. options may be null (defaults of a zeroed record).
Sess_o *new_SessionObject(clientOptions *options);
void delete_SessionObject(Sess_o *sess);
// Fills every method slot but 13, 54 and 71, which start empty.
void sessPtrsInit(Sess_o *sess);
RetCode sessNewpswdFI(Sess_o *sess);
clientOptions *sessGetOptions(Sess_o *sess);
PolicyObject *sessGetPolicy(Sess_o *sess);
void sessSetPolicy(Sess_o *sess, PolicyObject *policy);
uint8 *sessGetBufferP(Sess_o *sess);
// Bytes the verb buffer holds: SESS_BUFFER_SIZE or SESS_LARGE_BUFFER_SIZE.
uint32 sessGetBufferSize(Sess_o *sess);
commObj *sessGetCommt(Sess_o *sess);
pswdFI *sessGetpswdFIp(Sess_o *sess);
void *sessGetClientUseP(Sess_o *sess);
void sessSetClientUseP(Sess_o *sess, void *p);
uint32 sessGetServerPort(Sess_o *sess);
void sessSetCommFuncVecIndx(Sess_o *sess, uint16 index);
// The peer's address as text into out (COMM_VALUE_SIZE bytes): the get-value answer (1 known).
int sessGetCommAddrString(Sess_o *sess, char *out);
// Shuts both directions of the session's socket; safe from a signal handler.
int sessTcpShutDown(Sess_o *sess);
void sessFillSCBstartUp(Sess_o *sess, const char *serverAddress, uint32 serverPort,
                        const char *nodeName, uint16 commMethod, uint32 largeBuffers,
                        const char *language);
void sessFillSCBadmin(Sess_o *sess, uint8 matchAll, uint8 matchOne, uint8 setting);
void sessFillSCBsignon(Sess_o *sess, uint8 registration, uint8 compression, uint8 b11,
                       uint8 archiveDelete, uint8 backupDelete, uint8 b15, uint8 authentication,
                       uint16 itemLimit);
void sessFillSCBsignonE(Sess_o *sess, uint32 value);
void sessFillSCBlastCall(Sess_o *sess, uint16 a, uint16 b, uint16 c);
// A copy of text in the session's pool (never the pools' shared empty string, which another
// process could not find): its address, or null when the pool has no room.
char *sessPoolStrDup(Sess_o *sess, const char *text);
