// The library's internal records and functions: the handle, its session block, the call-sequence check and the shared steps of the calls.
#pragma once
#include "common/ut/hvrc.h"
#include "api/hvkapi.h"
#include "common/unx/pssigmask.h"
#include "common/ut/hvtypes.h"

struct Sess_o;
struct CorrSTable;
struct optionObject;
struct optError;

// The published codes of hvkapi.h are the table's numbers under the names callers compile against.
static_assert(unsigned(HVK_RC_OK) == RC_OK);
static_assert(unsigned(HVK_RC_FINISHED) == RC_FINISHED);
static_assert(unsigned(HVK_RC_BAD_HANDLE) == RC_API_BAD_HANDLE);
static_assert(unsigned(HVK_RC_OUT_OF_SEQUENCE) == RC_API_OUT_OF_SEQ);
static_assert(unsigned(HVK_RC_BAD_VERSION) == API_RC_BAD_VERSION);
static_assert(unsigned(HVK_RC_AUTH_FAILURE) == RC_AUTH_FAILURE);
static_assert(unsigned(HVK_RC_PSWD_EXPIRED) == RC_SIGNON_PSWD_EXPIRED);
static_assert(unsigned(HVK_RC_MORE_DATA) == API_RC_MORE_DATA);

enum : uint32 { AN_MAGIC = 0x22222222u, SB_MAGIC = 0x11111111u };

// States of the call-sequence table.
enum {
    ST_TERMINATED = 1, ST_REST_NOMC = 2, ST_REST_MC = 3, ST_RESTOBJ_NOMC = 4, ST_RESTOBJ_MC = 5,
    ST_QRY_NOMC = 6, ST_QRY_MC = 7, ST_IN_SEND = 8, ST_IDLE_NOMC = 9, ST_IDLE_MC = 10,
    ST_TXN_NOMC = 11, ST_TXN_MC = 12, ST_PSWD_EXPIRED = 13,
    ST_TABLE_END = -1            // the row that ends the table
};

// Events, named by the call that raises each.
enum {
    EV_BEGIN_GET_DATA = 1, EV_BEGIN_QUERY = 2, EV_BEGIN_TXN = 3, EV_BIND_MC = 4,
    EV_CHANGE_PW = 5, EV_DELETE_FS = 6, EV_DELETE_OBJ = 7, EV_END_GET_DATA = 8,
    EV_END_GET_OBJ = 9, EV_END_QUERY = 10, EV_END_SEND_OBJ = 11, EV_END_TXN_COMMIT = 12,
    EV_GET_DATA = 13, EV_GET_NEXT_QOBJ = 14, EV_GET_OBJ = 15, EV_NONE_17 = 17,
    EV_REGISTER_FS = 18, EV_SEND_DATA = 19, EV_SEND_OBJ = 20, EV_TERMINATE = 21,
    EV_UPDATE_FS = 22, EV_NONE_23 = 23, EV_END_TXN_ABORT = 24, EV_UPDATE_OBJ = 25,
    EV_LOG_EVENT = 26, EV_QUERY_SESS_OPTIONS = 28, EV_SET_ACCESS = 29, EV_QUERY_ACCESS = 30,
    EV_DELETE_ACCESS = 31
};

// The password copy: at most 64 characters and the NUL.
enum { API_PSWD_SIZE = 65 };

// The copy-group facts of the last binding.
struct ApiCgEntry {
    uint32 cgId;
    char *cgName;                      // 31 bytes: the copy group's policy item 4010
    char *cgDest;                      // 31 bytes: its destination, policy item 4110
};

// The result of the last hvkBindMC, kept until the handle goes.
struct ApiBindInfo {
    ApiObjName *boundObj;
    uint32 mcId;
    char *mcName;                      // 31 bytes
    uint32 bindResult;                 // the binding kind: 0 excluded
    ApiCgEntry *cgEntry;               // null when the class has no copy group for the send type
};

// The session block of a handle. Members stay null until the call that owns them fills them.
struct ApiSessBlock {
    uint32 magic;
    uint16 curState;
    uint16 pendState;                  // 0 when no call is pending
    char *password;                    // wiped before it is freed
    psSigMask_t sigMask;               // the caller's mask while the agent carries the session
    Sess_o *sess;
    CorrSTable *corrTable;
    ApiBindInfo *bindInfo;
    void *restInfo;
    void *sendInfo;
    void *qryInfo;
    optionObject *optObj;              // the process-wide one, not owned
    void *txnInfo;
    void *accQryInfo;
};

struct Anchor {
    uint32 magic;
    uint32 handle;
    ApiSessBlock *sessBlk;
    Anchor *next;
    Anchor *prev;
};

extern Anchor *globalAnchor;
extern uint32 globalSetup;

// Handles and the call sequence.
int16 anCreateAnchor(Anchor **out);
int16 anFindAnchor(uint32 handle, Anchor **out);
int16 anDeleteAnchor(uint32 handle);
int16 anRunStateMachine(Anchor *anchor, int16 event);
int16 anFinishStateMachine(Anchor *anchor);
// The first steps of a call that takes a handle: the handle looked up (RC_API_BAD_HANDLE), then
// the event checked against the call sequence (anRunStateMachine's code); *out is set when both pass.
int16 anEnterCall(uint32 handle, int16 event, Anchor **out);
// The same, then the session signed on (CheckSession with the server's options and policy):
// its code when the sign-on fails.
int16 anEnterSignedOn(uint32 handle, int16 event, Anchor **out);
void anMutexInit();
void anMutexDestroy();

// Set-up and clean-up of the process-wide services.
int16 ApiSetUp(uint32 mtFlag, const ApiEnvSetUp *env, const char *configFile,
               const char *options);
int16 ApiCleanUp(uint32 *handle, int16 rc);
// Registers the library's host record: sign-on requests answered from hvkInit's password.
void apiInstallHost();
void ApiUnblockSigChild(psSigMask_t *saved);
void ApiRestoreSigMask(const psSigMask_t *saved);
// Points the nine message-output hooks at the error log.
void apiRouteMessagesToLog();
// Hands the option values the message layer needs to it, as the library's own client type: no
// console output, the error log written.
void apiMessageValues();
int16 GetMyFSTable(ApiSessBlock *blk);

// Options.
int16 SetAPIConfigOptions(optionObject *obj, const char *configFile, const char *options);
int16 ParseOptString(optionObject *obj, const char *options, optError *err);
// token holds strlen(*cursor) + 1 bytes.
int16 GetFullToken(char **cursor, char *token);
void ApiReportOptionError(int16 rc, optError *err);
void apiFillOptStruct(ApiOptStruct *out);
// The options string as the error text takes it: cut to size - 1 bytes, every PASSWORD value
// replaced by asterisks.
void apiMaskOptString(const char *options, char *out, size_t size);

// Object names.
int16 checkDirDel(const ApiObjName *name);
// out holds at least API_FULL_PATH_SIZE bytes.
enum { API_FULL_PATH_SIZE = 2307 };
int16 getFullPath(char *out, const ApiObjName *name);
int psIsEntryAllowed(int x);

// Dates.
void Date2HvkDate(const struct nfDate *in, ApiDate *out);
void HvkDate2Date(const ApiDate *in, struct nfDate *out);

// Return-code messages.
// The message number of a return code: 302 for 0, 322 for a code the table lacks.
uint32 apiRcToMsgNum(int16 rc);
void ItoA(int16 value, char *out);
void SwapMsgNumWithRC(int16 rc, char *text);
// The mapped codes in table order, for the tests: *count gets their number.
const int16 *apiRcTableCodes(uint32 *count);

// hvkCreateDesKeyEx's modulus: below 10^8, so that "%8d" always gives exactly 8 characters.
enum : uint32 { API_DESKEY_MODULUS = 99999989u };
