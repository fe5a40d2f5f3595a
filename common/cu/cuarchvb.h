// Archive verbs: ArchIns, ArchDel, ArchQry and ArchDescQry.
#pragma once
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"

struct Sess_o;
struct fileSpec_t;

enum { CU_ARCHINS_DATA = 47, CU_ARCHDEL_LEN = 12, CU_ARCHQRY_DATA = 67, CU_ARCHDESCQRY_DATA = 46 };

// As the backup verbs: one verb in the session's buffer, sent; 0, RC_INVALID_PARM when the
// object does not fit the verb (nothing sent), or the send's failure. A null owner or
// description goes as an empty item; the description is never converted.
RetCode cuArchIns(Sess_o *sess, const fileSpec_t *spec, uint8 objType, uint32 mgmtClass,
                  uint32 copyGroup, const char *owner, const char *description,
                  const uint8 *attr, uint16 attrLen, uint64 size, uint8 flag);
RetCode cuArchDel(Sess_o *sess, uint64 objectId);
// fsName is the node whose data is asked for; a null or empty owner matches every owner; null
// dates are open bounds (minus infinity for the low, plus infinity for the high ones).
RetCode cuArchQry(Sess_o *sess, const char *fsName, const fileSpec_t *patterns, uint8 objType,
                  uint32 firstSelector, uint32 secondSelector, const char *owner, uint8 flag,
                  const nfDate *insLow, const nfDate *insHigh, const nfDate *secondLow,
                  const nfDate *secondHigh, const char *description);
RetCode cuArchDescQry(Sess_o *sess, const char *fsName, const char *owner, const nfDate *insLow,
                      const nfDate *insHigh, const char *description);
