// Archive verbs: ArchIns, ArchDel, ArchQry and ArchDescQry.
#include "common/cu/cuarchvb.h"
#include <cassert>
#include "common/com/sessobj.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cubody.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/cu/cuspec.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Builds the archive verbs and sends them; no answer is read here. Each function traces its
// arguments, writes fixed fields at their byte offsets, places variable items behind the fixed
// part where the verb has them, and then finishes and sends. A writer's error surfaces at the
// finish step, so the put calls before it are not checked one by one. The two queries first
// replace missing dates with infinite bounds, so their date fields are filled either way.
static const char trSrcFile[] = "cuarchvb.cpp";

// Shared last step of the insert, the delete and the object query. A verb that cannot be finished
// returns here with a trace line, and failMsg is the message number handed on for the send.
static RetCode finishAndSend(Sess_o *sess, cuVerbWriter *w, uint32 code, unsigned failMsg)
{
    RetCode rc = cuWriterFinish(w, code, nullptr);
    if (rc != 0) {
        TRACE(TR_VERBINFO, "%s: the items do not fit the verb, nothing sent.\n", SessVerbType(code));
        return rc;
    }
    return cuSendVerb(sess, w->verb, failMsg);
}

// Open bounds for dates not given.
static const nfDate *lowBound(const nfDate *d, nfDate *work)
{
    // The caller supplies work because the returned pointer may refer to it, so it has to live as
    // long as the bound is used. A given date is passed through and work stays unset.
    if (d != nullptr)
        return d;
    dateSetMinusInfinite(work);
    return work;
}
static const nfDate *highBound(const nfDate *d, nfDate *work)
{
    if (d != nullptr)
        return d;
    dateSetPlusInfinite(work);
    return work;
}

RetCode cuArchIns(Sess_o *sess, const fileSpec_t *spec, uint8 objType, uint32 mgmtClass,
                  uint32 copyGroup, const char *owner, const char *description,
                  const uint8 *attr, uint16 attrLen, uint64 size, uint8 flag)
{
    // Callers must pass nonzero file space, management class and copy group ids; these asserts
    // vanish when NDEBUG is defined.
    assert(spec->fsID != 0 && "fileSpec->fsID != NULL_FSID");
    assert(mgmtClass != 0 && "mgmtClass != NULL_MGMTCLASS");
    assert(copyGroup != 0 && "copyGroup != NULL_COPYGROUP");
    TRACE_NLS(TR_VERBINFO, 20056, spec->fsID, spec->hl, spec->ll, cuObjTypeName(objType));
    TRACE_NLS(TR_VERBINFO, 20057, owner != nullptr ? owner : "", description != nullptr ? description : "");
    // The 64-bit size is traced as two 32-bit halves: 0x100000005 appears as 1 and 5.
    TRACE_NLS(TR_VERBINFO, 20058, mgmtClass, copyGroup, (unsigned)(size >> 32), (unsigned)size,
              flag == 2 ? "true" : "false");
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_ARCHINS_DATA);
    cuPutU32(&w, 4, spec->fsID);
    cuPutU8(&w, 8, objType);
    cuPutObjName(&w, 9, 13, spec->hl, spec->ll, cuDelimAdjust(objType));
    cuPutU32(&w, 17, copyGroup);
    cuPutU32(&w, 21, mgmtClass);
    cuPutText(&w, 25, owner, CU_TEXT_CONVERT, sess->sessGetUint8(sess, SATTR_CODESET));
    cuPutText(&w, 29, description, 0, 0);
    // A null attr forces the length to 0, whatever attrLen says.
    cuAppendItem(&w, 33, attr, attr != nullptr ? attrLen : 0);
    cuPutU64(&w, 37, size);
    cuPutU8(&w, 46, flag);
    return finishAndSend(sess, &w, VB_ArchIns, 20061);
}

// The object is named by its id alone, so the verb is all fixed part: 4 header bytes and the
// 8-byte id make the 12 of CU_ARCHDEL_LEN.
RetCode cuArchDel(Sess_o *sess, uint64 objectId)
{
    TRACE_NLS(TR_VERBINFO, 20053, (unsigned)(objectId >> 32), (unsigned)objectId);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_ARCHDEL_LEN);
    cuPutU64(&w, 4, objectId);
    return finishAndSend(sess, &w, VB_ArchDel, 20055);
}

RetCode cuArchQry(Sess_o *sess, const char *fsName, const fileSpec_t *patterns, uint8 objType,
                  uint32 firstSelector, uint32 secondSelector, const char *owner, uint8 flag,
                  const nfDate *insLow, const nfDate *insHigh, const nfDate *secondLow,
                  const nfDate *secondHigh, const char *description)
{
    assert(patterns->fsID != 0 && "fileSpec->fsID != NULL_FSID");
    // One work date per bound, because all four may be missing at once and each is still needed
    // when the date fields are written.
    nfDate w1, w2, w3, w4;
    insLow = lowBound(insLow, &w1);
    insHigh = highBound(insHigh, &w2);
    secondLow = lowBound(secondLow, &w3);
    secondHigh = highBound(secondHigh, &w4);
    // Two text buffers serve four dates: the first pair is traced before the second pair
    // overwrites it.
    char a[DATE_STRING_SIZE], b[DATE_STRING_SIZE];
    TRACE_NLS(TR_VERBINFO, 20054, fsName != nullptr ? fsName : "", patterns->fsID, patterns->hl,
              patterns->ll, cuObjTypeName(objType));
    TRACE_NLS(TR_VERBINFO, 20057, owner != nullptr && owner[0] != '\0' ? owner : "*",
              description != nullptr ? description : "");
    TRACE_NLS(TR_VERBINFO, 20059, flag == 1 ? "true" : "false");
    TRACE_NLS(TR_VERBINFO, 20060, dateNfDateToString(insLow, a), dateNfDateToString(insHigh, b));
    TRACE_NLS(TR_VERBINFO, 20062, dateNfDateToString(secondLow, a), dateNfDateToString(secondHigh, b));
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_ARCHQRY_DATA);
    cuPutText(&w, 4, fsName, CU_TEXT_UPPER | CU_TEXT_CONVERT, codeSet);
    cuPutU32(&w, 8, patterns->fsID);
    cuPutU8(&w, 12, objType);
    // A file spec with no delimiter set falls back to '/'.
    cuPutObjPattern(&w, 13, 17, patterns->hl, patterns->ll, cuDelimAdjust(objType),
                    patterns->dirDelimiter != '\0' ? patterns->dirDelimiter : '/');
    // The selectors go in the reverse of the parameter order, the second at 21 and the first at
    // 25.
    cuPutU32(&w, 21, secondSelector);
    cuPutU32(&w, 25, firstSelector);
    cuPutOwnerPattern(&w, 29, owner, codeSet);
    cuPutU8(&w, 33, flag);
    // Each date takes 7 bytes, which gives the steps 34, 41, 48 and 55 and puts the description's
    // entry at 62.
    cuPutDate(&w, 34, insLow);
    cuPutDate(&w, 41, insHigh);
    cuPutDate(&w, 48, secondLow);
    cuPutDate(&w, 55, secondHigh);
    cuPutText(&w, 62, description, CU_TEXT_PATTERN, codeSet);
    return finishAndSend(sess, &w, VB_ArchQry, 20063);
}

// Asks by node, owner, description and insert dates, with no file space id or name patterns. It
// finishes and sends on its own rather than through finishAndSend, so a failed send is logged here
// and a verb that cannot be finished just returns its code.
RetCode cuArchDescQry(Sess_o *sess, const char *fsName, const char *owner, const nfDate *insLow,
                      const nfDate *insHigh, const char *description)
{
    nfDate w1, w2;
    insLow = lowBound(insLow, &w1);
    insHigh = highBound(insHigh, &w2);
    char lo[DATE_TEXT_SIZE], loT[DATE_TEXT_SIZE], hi[DATE_TEXT_SIZE], hiT[DATE_TEXT_SIZE];
    dateFmt(insLow, lo, loT);
    dateFmt(insHigh, hi, hiT);
    TRACE(TR_VERBINFO, "cuArchDescQry: owner: '%s', descr: '%s'\n", owner != nullptr ? owner : "",
          description != nullptr ? description : "");
    TRACE(TR_VERBINFO, "           insDateLower: %s %s, insDateUpper: %s %s\n", lo, loT, hi, hiT);
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_ARCHDESCQRY_DATA);
    cuPutText(&w, 4, fsName, CU_TEXT_UPPER | CU_TEXT_CONVERT, codeSet);
    cuPutText(&w, 8, description, CU_TEXT_PATTERN, codeSet);
    cuPutOwnerPattern(&w, 12, owner, codeSet);
    cuPutDate(&w, 16, insLow);
    cuPutDate(&w, 23, insHigh);
    RetCode rc = cuWriterFinish(&w, VB_ArchDescQry, nullptr);
    if (rc != 0)
        return rc;
    rc = sess->sessSendVerb(sess, w.verb);
    if (rc != 0)
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION, "cuArchDescQry: Received rc: %d trying to send ArchQry verb\n", (int)rc);
    return rc;
}
