// Backup verbs: BackIns, BackUpd, BackRebind, BackDel, BackQry and BackActiveQry.
#pragma once
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"

struct Sess_o;
struct fileSpec_t;

// Fixed parts (data areas start here); BackActiveQry has none.
enum { CU_BACKINS_DATA = 43, CU_BACKUPD_DATA = 31, CU_BACKREBIND_DATA = 25, CU_BACKDEL_DATA = 21,
       CU_BACKQRY_DATA = 43, CU_BACKACTIVEQRY_LEN = 9 };
// Object types on the wire; 255 selects any type in queries.
enum { CU_OBJ_FILE = 1, CU_OBJ_DIR = 2, CU_OBJ_ANY = 255 };
// BackQry object states: anything else selects both.
enum { CU_STATE_ACTIVE = 1, CU_STATE_INACTIVE = 2 };
// BackUpd action: the attribute block.
enum { CU_BACKUPD_ATTRIBS = 2 };

// Each builds one verb in the session's buffer and sends it; the caller brackets the updates
// with BeginTxn/EndTxn and reads the queries' answers. Result: 0, RC_INVALID_PARM when the
// object's names, owner and attribute block do not fit the verb (nothing is sent: the caller
// logs and skips the object), or the send's failure. spec->ll starts with the delimiter for
// object types 1, 2 and 255.
RetCode cuBackIns(Sess_o *sess, const fileSpec_t *spec, uint8 objType, uint32 mgmtClass,
                  uint32 copyGroup, const char *owner, const uint8 *attr, uint16 attrLen,
                  uint64 size, uint8 flag);
// owner and attr may be null (not sent).
RetCode cuBackUpd(Sess_o *sess, const fileSpec_t *spec, uint8 objType, uint32 copyGroup,
                  const char *owner, const uint8 *attr, uint16 attrLen, uint16 action);
RetCode cuBackRebind(Sess_o *sess, const fileSpec_t *spec, uint8 objType, uint32 copyGroup,
                     uint32 newMgmtClass);
RetCode cuBackDel(Sess_o *sess, const fileSpec_t *spec, uint8 objType, uint32 copyGroup);
// fsName is the node whose data is asked for (upper-cased on the wire); patterns carries the
// file-space id and the path and name patterns. A null or empty owner matches every owner; a
// null pitDate asks for no point in time (the minus-infinite date).
RetCode cuBackQry(Sess_o *sess, const char *fsName, const fileSpec_t *patterns, uint8 objType,
                  uint32 firstSelector, uint32 secondSelector, const char *owner, uint8 state,
                  uint8 flag, const nfDate *pitDate);
RetCode cuBackActiveQry(Sess_o *sess, uint32 fsID, uint8 objType);

// "FILE", "DIR" or "AGGR" for traces.
const char *cuObjTypeName(uint8 objType);
