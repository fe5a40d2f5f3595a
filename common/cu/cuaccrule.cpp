// Access-rule verbs: AuthDef, AuthDel, AuthQry and the reader of the rules the server lists.
#include "common/cu/cuaccrule.h"
#include <cstring>
#include "common/com/sessobj.h"
#include "common/cu/cubody.h"
#include "common/cu/cucvt.h"
#include "common/cu/cuobjio.h"
#include "common/cu/cuspec.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cuaccrule.cpp";

static const char *kindName(uint8 kind)
{
    return kind == CU_RULE_ARCHIVE ? "Archive" : "Backup";
}

static RetCode updateResult(RetCode rc, int step, unsigned msgBegin, unsigned msgSend, unsigned msgEnd)
{
    unsigned msg = step == CU_STEP_BEGIN ? msgBegin : step == CU_STEP_SEND ? msgSend
                 : step == CU_STEP_END ? msgEnd : 0;
    if (msg != 0)
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, msg, (int)rc);
    return rc;
}

// The rule's path and name patterns: wildcards encoded, never converted, the delimiter at the
// path's end (one is put in when the name pattern has none of its own).
static void putRulePatterns(cuVerbWriter *w, const char *hl, const char *ll, char delim)
{
    if (hl == nullptr)
        hl = "";
    if (ll == nullptr)
        ll = "";
    uint32 adjust = cuDelimAdjust(CU_ADJUST_ALWAYS);
    size_t hlLen = strlen(hl), llLen = strlen(ll);
    if (hlLen + llLen + 1 > 0xFFFF) {
        if (w->rc == 0)
            w->rc = RC_INVALID_PARM;
        return;
    }
    uint32 offset = cuDataOffset(w);
    uint8 *at = cuAppend(w, hl, (uint32)hlLen);
    if (at == nullptr)
        return;
    EncodePattern(at, (int32)hlLen);
    uint32 hlItem = (uint32)hlLen, shift = 0;
    if (adjust && ll[0] != delim) {
        if (cuAppend(w, &delim, 1) == nullptr)
            return;
        hlItem++;
    } else if (adjust) {
        hlItem++;
        shift = 1;
    }
    at = cuAppend(w, ll, (uint32)llLen);
    if (at == nullptr)
        return;
    EncodePattern(at, (int32)llLen);
    cuPutPair(w, 17, offset, hlItem);
    cuPutPair(w, 21, offset + hlItem, (uint32)llLen - shift);
}

RetCode cuAuthDef(Sess_o *sess, uint8 kind, const char *node, const char *user, const fileSpec_t *spec)
{
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_AUTHDEF_DATA);
    cuPutU8(&w, 4, kind);
    cuPutText(&w, 5, node, CU_TEXT_UPPER | CU_TEXT_PATTERN | CU_TEXT_CONVERT, codeSet);
    cuPutText(&w, 9, user, CU_TEXT_PATTERN | CU_TEXT_CONVERT, codeSet);
    cuPutU32(&w, 13, spec->fsID);
    putRulePatterns(&w, spec->hl, spec->ll, spec->dirDelimiter != '\0' ? spec->dirDelimiter : '/');
    TRACE_NLS(TR_VERBINFO, 20066, w.pos, kindName(kind));
    int step;
    RetCode rc = cuSingleUpdate(sess, &w, VB_AuthDef, &step);
    return updateResult(rc, step, 20065, 20067, 20068);
}

RetCode cuAuthDel(Sess_o *sess, uint32 ruleId)
{
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_AUTHDEL_LEN);
    cuPutU32(&w, 4, ruleId);
    TRACE_NLS(TR_VERBINFO, 20070, (uint32)CU_AUTHDEL_LEN, ruleId);
    int step;
    RetCode rc = cuSingleUpdate(sess, &w, VB_AuthDel, &step);
    return updateResult(rc, step, 20069, 20071, 20072);
}

RetCode cuAuthQry(Sess_o *sess)
{
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_AUTHQRY_LEN);
    RetCode rc = cuWriterFinish(&w, VB_AuthQry, nullptr);
    if (rc != 0)
        return rc;
    rc = cuBeginTxn(sess);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20073, (int)rc);
        return rc;
    }
    TRACE_NLS(TR_VERBINFO, 20074);
    return cuSendVerb(sess, w.verb, 20075);
}

// A node or user name: copied, converted, wildcards back; RC_PROTOCOL_ERROR when it leaves the
// verb or is longer than the limit or the buffer.
static RetCode takeName(cuVerbReader *r, uint32 pairAt, char *dst, size_t dstSize, uint8 codeSet)
{
    char work[CU_RULE_NAME_MAX + 1];
    uint32 len = 0;
    if (cuCopyItem(r, pairAt, work, sizeof(work), &len) != 0)
        return RC_PROTOCOL_ERROR;
    Cvt2ClientCS(codeSet, reinterpret_cast<uint8 *>(work), len);
    DecodePattern(reinterpret_cast<uint8 *>(work), (int32)len);
    if (dst != nullptr) {
        if (len >= dstSize)
            return RC_PROTOCOL_ERROR;
        memcpy(dst, work, len + 1);
    }
    return 0;
}

static RetCode takeRule(Sess_o *sess, cuVerbReader *r, uint32 *ruleId, uint8 *kind, char *node,
                        size_t nodeSize, char *user, size_t userSize, cuRuleObjects_t *objects)
{
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    if (cuReaderFixed(r, CU_AUTHQRYRESP_DATA) != 0 ||
        takeName(r, 9, node, nodeSize, codeSet) != 0 || takeName(r, 13, user, userSize, codeSet) != 0)
        return RC_PROTOCOL_ERROR;
    const uint8 *hl, *ll;
    uint32 hlOff, hlLen, llOff, llLen;
    if (cuGetItem(r, 21, &hl, &hlLen) != 0 || cuGetItem(r, 25, &ll, &llLen) != 0)
        return RC_PROTOCOL_ERROR;
    cuGetPair(r, 21, &hlOff, &hlLen);
    cuGetPair(r, 25, &llOff, &llLen);
    // The delimiter ends the path on the wire and starts the name here.
    uint32 adjust = cuDelimAdjust(CU_ADJUST_ALWAYS);
    if (hlLen < adjust || llOff < adjust || hlLen - adjust >= CU_RULE_PATH_SIZE ||
        llLen + adjust >= CU_RULE_FILE_SIZE)
        return RC_PROTOCOL_ERROR;
    char *path = objects->path, *name = objects->name;
    memcpy(path, hl, hlLen - adjust);
    path[hlLen - adjust] = '\0';
    memcpy(name, ll - adjust, llLen + adjust);
    name[llLen + adjust] = '\0';
    DecodePattern(reinterpret_cast<uint8 *>(path), (int32)strlen(path));
    DecodePattern(reinterpret_cast<uint8 *>(name), (int32)strlen(name));
    objects->fsID = cuGetU32(r, 17);
    if (ruleId != nullptr)
        *ruleId = cuGetU32(r, 4);
    if (kind != nullptr)
        *kind = cuGetU8(r, 8);
    TRACE_NLS(TR_VERBINFO, 20080, cuGetU32(r, 4), kindName(cuGetU8(r, 8)), node != nullptr ? node : "",
              user != nullptr ? user : "", cuGetU32(r, 17), path, name);
    return r->rc;
}

RetCode cuGetAuthQryRule(Sess_o *sess, uint32 *ruleId, uint8 *kind, char *node, size_t nodeSize,
                         char *user, size_t userSize, cuRuleObjects_t *objects)
{
    TRACE_NLS(TR_VERBINFO, 20076);
    cuVerbReader r;
    RetCode rc = cuRecvOne(sess, &r);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20077, (int)rc);
        return rc;
    }
    uint8 vote, reason;
    if (r.code == VB_EndTxn && cuEndTxnFields(&r, &vote, &reason) == 0) {
        if (vote != VB_VOTE_ABORT)
            return RC_FINISHED;
        if (reason != VB_REASON_NO_MATCH)
            trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20078, (int)reason);
        return reason != 0 ? (RetCode)reason : (RetCode)RC_PROTOCOL_ERROR;
    }
    if (r.code == VB_AuthQryResp) {
        rc = takeRule(sess, &r, ruleId, kind, node, nodeSize, user, userSize, objects);
        if (rc == 0)
            return rc;
    }
    trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20079, r.code);
    trLogVerb(trSrcFile, __LINE__, TR_SESSION, r.verb);
    return RC_PROTOCOL_ERROR;
}
