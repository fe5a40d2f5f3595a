// Backup verbs: BackIns, BackUpd, BackRebind, BackDel, BackQry and BackActiveQry.
#include "common/cu/cubackvb.h"
#include <cassert>
#include <cstring>
#include "common/com/sessobj.h"
#include "common/cu/cubody.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/cu/cuspec.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Builds the backup verbs and sends them; no answer is read here. The verbs about one object start
// with the same fields, which putObject writes, and then add their own fields at fixed offsets
// with variable items behind. The two queries lay out their fields themselves. All of them end in
// finishAndSend, where an error kept by the writer stops the verb before it is sent.
static const char trSrcFile[] = "cubackvb.cpp";

// Used for trace lines only in this code; any type other than file or directory reads as AGGR.
const char *cuObjTypeName(uint8 objType)
{
    return objType == CU_OBJ_FILE ? "FILE" : objType == CU_OBJ_DIR ? "DIR" : "AGGR";
}

// Finishes and sends the verb, or reports why it was not built: the object does not fit.
static RetCode finishAndSend(Sess_o *sess, cuVerbWriter *w, uint32 code, unsigned failMsg)
{
    RetCode rc = cuWriterFinish(w, code, nullptr);
    if (rc != 0) {
        TRACE(TR_VERBINFO, "%s: the object's names and items do not fit the verb, nothing sent.\n",
              SessVerbType(code));
        return rc;
    }
    return cuSendVerb(sess, w->verb, failMsg);
}

// The names of spec by the delimiter rule, as one run of bytes without conversion.
static void putNamesRaw(cuVerbWriter *w, const char *hl, const char *ll, uint32 adjust)
{
    size_t hlLen = strlen(hl), llLen = strlen(ll);
    // A low-level name shorter than adjust would make llLen - adjust wrap around, and the sum has
    // to fit a 16-bit length. The writer keeps its first error, so an earlier one is not
    // overwritten.
    if (llLen < adjust || hlLen + llLen > 0xFFFF) {
        if (w->rc == 0)
            w->rc = RC_INVALID_PARM;
        return;
    }
    // Taken before the appends, because they move the position at which data is placed.
    uint32 offset = cuDataOffset(w);
    if (cuAppend(w, hl, (uint32)hlLen) == nullptr || cuAppend(w, ll, (uint32)llLen) == nullptr)
        return;
    // Both names lie in one run and only the split moves: adjust bytes pass from the low-level to
    // the high-level name. With "/home/u", "/a.txt" and adjust 1 the first entry covers 8 bytes,
    // "/home/u/", and the second the 5 bytes "a.txt" at offset + 8.
    cuPutPair(w, 9, offset, (uint32)hlLen + adjust);
    cuPutPair(w, 13, offset + (uint32)hlLen + adjust, (uint32)llLen - adjust);
}

// The fields every object verb starts with: file space id, type, the two names, copy group.
static void putObject(cuVerbWriter *w, const fileSpec_t *spec, uint8 objType, uint32 copyGroup,
                      hvBool_t convert)
{
    uint32 adjust = cuDelimAdjust(objType);
    cuPutU32(w, 4, spec->fsID);
    cuPutU8(w, 8, objType);
    // The raw path measures the names with strlen, so null names are replaced by empty strings
    // before that call.
    if (convert)
        cuPutObjName(w, 9, 13, spec->hl, spec->ll, adjust);
    else
        putNamesRaw(w, spec->hl != nullptr ? spec->hl : "", spec->ll != nullptr ? spec->ll : "", adjust);
    cuPutU32(w, 17, copyGroup);
}

RetCode cuBackIns(Sess_o *sess, const fileSpec_t *spec, uint8 objType, uint32 mgmtClass,
                  uint32 copyGroup, const char *owner, const uint8 *attr, uint16 attrLen,
                  uint64 size, uint8 flag)
{
    // Nonzero ids are the caller's duty; these checks are gone when NDEBUG is defined.
    assert(spec->fsID != 0 && "fileSpec->fsID != NULL_FSID");
    assert(mgmtClass != 0 && "mgmtClass != NULL_MGMTCLASS");
    assert(copyGroup != 0 && "copyGroup != NULL_COPYGROUP");
    TRACE_NLS(TR_VERBINFO, 20085, spec->fsID, spec->hl, spec->ll, cuObjTypeName(objType));
    TRACE_NLS(TR_VERBINFO, 20086, mgmtClass, copyGroup, owner != nullptr ? owner : "");
    // The size is traced as high and low 32-bit halves, so 0x200000001 shows as 2 and 1.
    TRACE_NLS(TR_VERBINFO, 20087, (unsigned)(size >> 32), (unsigned)size, (unsigned)attrLen,
              flag == 2 ? "true" : "false");
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_BACKINS_DATA);
    putObject(&w, spec, objType, copyGroup, bTrue);
    cuPutU32(&w, 21, mgmtClass);
    cuPutText(&w, 25, owner, CU_TEXT_CONVERT, sess->sessGetUint8(sess, SATTR_CODESET));
    // A null attr is sent as an empty item even if attrLen is not 0.
    cuAppendItem(&w, 29, attr, attr != nullptr ? attrLen : 0);
    cuPutU64(&w, 33, size);
    cuPutU8(&w, 42, flag);
    return finishAndSend(sess, &w, VB_BackIns, 20090);
}

// Null for owner or attr means that this part is not being updated; the trace line then shows "-"
// in place of "UPDATING".
RetCode cuBackUpd(Sess_o *sess, const fileSpec_t *spec, uint8 objType, uint32 copyGroup,
                  const char *owner, const uint8 *attr, uint16 attrLen, uint16 action)
{
    assert(spec->fsID != 0 && "fileSpec->fsID != NULL_FSID");
    assert(copyGroup != 0 && "copyGroup != NULL_COPYGROUP");
    TRACE_NLS(TR_VERBINFO, 20097, spec->fsID, spec->hl, spec->ll, cuObjTypeName(objType));
    TRACE_NLS(TR_VERBINFO, 20098, copyGroup, (unsigned)action, owner != nullptr ? "UPDATING" : "-",
              attr != nullptr ? "UPDATING" : "-");
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_BACKUPD_DATA);
    putObject(&w, spec, objType, copyGroup, bTrue);
    cuPutU16(&w, 21, action);
    if (owner != nullptr)
        cuPutText(&w, 23, owner, CU_TEXT_CONVERT, sess->sessGetUint8(sess, SATTR_CODESET));
    else
        cuPutPair(&w, 23, cuDataOffset(&w), 0);
    if (attr != nullptr)
        cuAppendItem(&w, 27, attr, attrLen);
    else
        cuPutPair(&w, 27, cuDataOffset(&w), 0);
    return finishAndSend(sess, &w, VB_BackUpd, 20099);
}

RetCode cuBackRebind(Sess_o *sess, const fileSpec_t *spec, uint8 objType, uint32 copyGroup,
                     uint32 newMgmtClass)
{
    assert(spec->fsID != 0 && "fileSpec->fsID != NULL_FSID");
    assert(copyGroup != 0 && "copyGroup != NULL_COPYGROUP");
    assert(newMgmtClass != 0 && "newMgmtClass != NULL_MGMTCLASS");
    TRACE_NLS(TR_VERBINFO, 20093, spec->fsID, spec->hl, spec->ll, cuObjTypeName(objType));
    TRACE_NLS(TR_VERBINFO, 20094, copyGroup, newMgmtClass);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_BACKREBIND_DATA);
    // The rebind's names go as the client holds them.
    putObject(&w, spec, objType, copyGroup, bFalse);
    // The new class goes at 21, the offset that the insert uses for its management class; the
    // object itself is named by the common fields before it.
    cuPutU32(&w, 21, newMgmtClass);
    return finishAndSend(sess, &w, VB_BackRebind, 20096);
}

// Needs nothing beyond the common fields: the object is identified by file space, type, names and
// copy group.
RetCode cuBackDel(Sess_o *sess, const fileSpec_t *spec, uint8 objType, uint32 copyGroup)
{
    assert(spec->fsID != 0 && "fileSpec->fsID != NULL_FSID");
    assert(copyGroup != 0 && "copyGroup != NULL_COPYGROUP");
    TRACE_NLS(TR_VERBINFO, 20083, spec->fsID, spec->hl, spec->ll, cuObjTypeName(objType));
    TRACE_NLS(TR_VERBINFO, 20088, copyGroup);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_BACKDEL_DATA);
    putObject(&w, spec, objType, copyGroup, bTrue);
    return finishAndSend(sess, &w, VB_BackDel, 20084);
}

RetCode cuBackQry(Sess_o *sess, const char *fsName, const fileSpec_t *patterns, uint8 objType,
                  uint32 firstSelector, uint32 secondSelector, const char *owner, uint8 state,
                  uint8 flag, const nfDate *pitDate)
{
    char pit[DATE_STRING_SIZE];
    // Declared at function level because pitDate may point to it until the date is written near
    // the end.
    nfDate none;
    if (pitDate == nullptr) {
        // Without a point in time the field carries minus infinity, so the verb has a date in
        // either case.
        dateSetMinusInfinite(&none);
        pitDate = &none;
    }
    TRACE_NLS(TR_VERBINFO, 20089, fsName != nullptr ? fsName : "", patterns->fsID, patterns->hl,
              patterns->ll, cuObjTypeName(objType));
    // A null or empty owner is shown as "*", and so is a state that is neither active nor
    // inactive.
    TRACE_NLS(TR_VERBINFO, 20091, owner != nullptr && owner[0] != '\0' ? owner : "*",
              state == CU_STATE_ACTIVE ? "A" : state == CU_STATE_INACTIVE ? "I" : "*",
              flag == 1 ? "true" : "false");
    TRACE_NLS(TR_VERBINFO, 20095, dateNfDateToString(pitDate, pit));
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_BACKQRY_DATA);
    cuPutText(&w, 4, fsName, CU_TEXT_UPPER | CU_TEXT_CONVERT, codeSet);
    cuPutU32(&w, 8, patterns->fsID);
    cuPutU8(&w, 12, objType);
    // The pattern needs a delimiter, so a file spec without one uses '/'.
    cuPutObjPattern(&w, 13, 17, patterns->hl, patterns->ll, cuDelimAdjust(objType),
                    patterns->dirDelimiter != '\0' ? patterns->dirDelimiter : '/');
    // As in the archive query, the second selector comes before the first.
    cuPutU32(&w, 21, secondSelector);
    cuPutU32(&w, 25, firstSelector);
    cuPutOwnerPattern(&w, 29, owner, codeSet);
    cuPutU8(&w, 33, state);
    cuPutU8(&w, 35, flag);
    cuPutDate(&w, 36, pitDate);
    return finishAndSend(sess, &w, VB_BackQry, 20092);
}

// Asks by file space and type alone, without names, owner or dates. The verb therefore has no
// variable items, and the writer is set up with the verb's full length.
RetCode cuBackActiveQry(Sess_o *sess, uint32 fsID, uint8 objType)
{
    assert(fsID != 0 && "fsID != NULL_FSID");
    TRACE_NLS(TR_VERBINFO, 20081, fsID, cuObjTypeName(objType));
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_BACKACTIVEQRY_LEN);
    cuPutU32(&w, 4, fsID);
    cuPutU8(&w, 8, objType);
    return finishAndSend(sess, &w, VB_BackActiveQry, 20082);
}
