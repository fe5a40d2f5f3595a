// Restore and retrieve verbs: NoQueryRestore, the restartable-restore query and cancel, ObjRtrv and the drains of unwanted streams.
#pragma once
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"

struct Sess_o;
struct fileSpec_t;

enum { CU_NQR_DATA = 58, CU_RESTQRY_DATA = 20, CU_RESTQRYRESP_DATA = 65, CU_CANCELRESTORE_LEN = 26,
       CU_OBJRTRV_DATA = 10 };
// Object type of a no-query restore that selects every type.
enum { CU_NQR_ANY_TYPE = 5 };

// The options of a no-query restore, as the client sends them and as the server lists a
// restartable one.
typedef struct nqrOptions_t {
    nfDate identDate;              // answers: the date by which the server knows the restore
    nfDate pitDate;                // point in time
    uint8 objType;
    uint8 opt1;
    uint8 opt2;
    uint8 opt3;
    uint8 opt4;
    uint8 opt5;
    uint32 txnByteLimit;
    uint32 confirmFileSize;
    uint32 restartId;              // answers only
} nqrOptions_t;

// Builds and sends NoQueryRestore for the objects of spec (file space id, path and name
// patterns) owned by owner (null or empty: any) of the node fsName. info is carried as given.
// 0, RC_INVALID_PARM when the items do not fit (nothing sent), or the send's failure.
RetCode cuNoQryRestore(Sess_o *sess, const fileSpec_t *spec, const char *fsName,
                       const char *owner, const nqrOptions_t *options, uint32 restartFlag,
                       const uint8 *info, uint16 infoLen, const nfDate *pitDate);
// VB_RestoreQry for node's restartable restores (the caller has sent BeginTxn).
RetCode cuRestQry(Sess_o *sess, const char *node, const char *owner);
// The next restartable restore: file space name and owner (fsNameSize and ownerSize bytes, NUL
// included), its options, and the restore-information item in the session's buffer (valid until
// the next receive). Results: 0 one entry; 121 end; 2 nothing matched; another abort reason; 136
// an unexpected verb, or an entry whose items leave the verb or exceed the buffers; a receive
// failure.
RetCode cuGetRestQryResp(Sess_o *sess, char *fsName, size_t fsNameSize, char *owner,
                         size_t ownerSize, nqrOptions_t *record, const uint8 **info, uint16 *infoLen);
// Cancels the restartable restore with this id and identifying date (both from its answer), in
// a transaction of its own: 0, the server's reason on abort, or the failed step's code.
RetCode cuCancelRestore(Sess_o *sess, uint32 restartId, const nfDate *identDate);
// Asks for the data of count objects by id. RC_INVALID_PARM (nothing sent) for no ids or more
// than one verb holds.
RetCode cuObjRtrv(Sess_o *sess, const uint64 *ids, uint16 count, uint8 copyType, uint8 flag);

// Reads and discards the rest of an answer stream up to its EndTxn, declining Confirms: 0, or the
// failed receive's or answer's code.
RetCode cuFlushServerStream(Sess_o *sess);
// The same for a no-query restore stream, up to EndNoQueryRestore.
RetCode cuFlushServer(Sess_o *sess);
