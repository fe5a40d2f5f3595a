// Transaction verbs. The small ones are built in a buffer of their own, so that answering the
// server never overwrites the verb a caller holds in the session's buffer.
#include "common/cu/cutxn.h"
#include <cstdio>
#include "common/com/sessobj.h"
#include "common/cu/cubody.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/unx/psproc.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cutxn.cpp";

// A small verb: header and fixed part, written through the writer so reserved bytes are zero.
struct smallVerb_t {
    uint8 bytes[CU_BEGINTXNE_LEN];
    cuVerbWriter w;
    explicit smallVerb_t(uint32 length) { cuWriterInit(&w, bytes, sizeof(bytes), length); }
    RetCode send(Sess_o *sess, uint32 code)
    {
        RetCode rc = cuWriterFinish(&w, code, nullptr);
        return rc != 0 ? rc : sess->sessSendVerb(sess, bytes);
    }
};

RetCode cuBeginTxn(Sess_o *sess)
{
    TRACE_NLS(TR_VERBINFO, 20439);
    smallVerb_t v(CU_BEGINTXN_LEN);
    return v.send(sess, VB_BeginTxn);
}

RetCode cuBeginTxnEnhanced(Sess_o *sess, uint64 value)
{
    TRACE(TR_VERBINFO, "cuBeginTxnEnhanced(%d.%d): Sending a BeginTxnEnhanced Verb.\n",
          (int)(uint32)(value >> 32), (int)(uint32)value);
    smallVerb_t v(CU_BEGINTXNE_LEN);
    cuPutU64(&v.w, 4, value);
    return v.send(sess, VB_BeginTxnEnhanced);
}

// ENDTXNWAIT: a pause before the server's answer is read, longer for a larger value.
static void endTxnPause(Sess_o *sess)
{
    const clientOptions *options = sessGetOptions(sess);
    if (options == nullptr || options->endtxnwait <= 0)
        return;
    psDelay((uint32)options->endtxnwait);
    fflush(stdout);
}

// Reads the server's EndTxn into the session's buffer: 0 with vote and reason, 136 (code in
// *code) for another verb, or the receive failure.
static RetCode recvEndTxn(Sess_o *sess, uint8 *vote, uint8 *reason, uint32 *code)
{
    uint8 *buffer = sess->sessGetBufferP(sess);
    uint32 capacity = sessGetBufferSize(sess);
    *code = 0;
    RetCode rc = sess->sessRecvVerb(sess, buffer, capacity);
    if (rc != 0)
        return rc;
    cuVerbReader r;
    if (cuReaderInit(&r, buffer, capacity) != 0)
        return RC_PROTOCOL_ERROR;
    *code = r.code;
    if (r.code != VB_EndTxn || cuReaderFixed(&r, CU_ENDTXN_LEN) != 0)
        return RC_PROTOCOL_ERROR;
    *vote = cuGetU8(&r, 4);
    *reason = cuGetU8(&r, 5);
    return 0;
}

RetCode cuEndTxn(Sess_o *sess, uint8 *vote, uint8 *reason)
{
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_ENDTXN_LEN);
    cuPutU8(&w, 4, *vote);
    cuPutU8(&w, 5, *reason);
    TRACE_NLS(TR_VERBINFO, 20440, (int)*vote, (int)*reason);
    RetCode rc = cuWriterFinish(&w, VB_EndTxn, nullptr);
    if (rc == 0)
        rc = sess->sessSendVerb(sess, w.verb);
    if (rc != 0)
        return rc;
    endTxnPause(sess);
    uint8 v = 0, why = 0;
    uint32 code;
    rc = recvEndTxn(sess, &v, &why, &code);
    if (rc == RC_PROTOCOL_ERROR) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20441, code);
        return rc;
    }
    if (rc != 0)
        return rc;
    TRACE_NLS(TR_VERBINFO, 20442, (int)v, (int)why);
    *vote = v;
    *reason = why;
    return 0;
}

RetCode cuGetEndTxn(Sess_o *sess, uint8 *vote, uint8 *reason)
{
    uint8 v = 0, why = 0;
    uint32 code;
    RetCode rc = recvEndTxn(sess, &v, &why, &code);
    if (rc == RC_PROTOCOL_ERROR) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION, "cuGetEndTxn: Out of sequence verb: verb: %X\n", code);
        return rc;
    }
    if (rc != 0)
        return rc;
    TRACE(TR_VERBINFO, "cuGetEndTxn: Received vote: %d, reason: %d\n", (int)v, (int)why);
    *vote = v;
    *reason = why;
    return 0;
}

RetCode cuConfirm(Sess_o *sess)
{
    TRACE_NLS(TR_VERBINFO, 20100);
    smallVerb_t v(CU_CONFIRM_LEN);
    RetCode rc = v.send(sess, VB_Confirm);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20101, (int)rc);
        return rc;
    }
    // Any verb may come back, so the answer needs a buffer as large as the session's; the
    // session's own holds the caller's verb.
    uint32 capacity = sessGetBufferSize(sess);
    uint8 *answer = static_cast<uint8 *>(HV_MALLOC((int32)capacity));
    if (answer == nullptr)
        return RC_NO_MEMORY;
    rc = sess->sessRecvVerb(sess, answer, capacity);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20102, (int)rc);
        HV_FREE(answer);
        return rc;
    }
    cuVerbReader r;
    cuReaderInit(&r, answer, capacity);
    if (r.code == VB_ConfirmResp && cuReaderFixed(&r, CU_CONFIRMRESP_LEN) == 0) {
        uint8 yes = cuGetU8(&r, 4);
        TRACE_NLS(TR_VERBINFO, 20104, yes == VB_ANSWER_YES ? "Confirm=Yes" : "Confirm=No");
        HV_FREE(answer);
        return yes == VB_ANSWER_YES ? (RetCode)0 : (RetCode)RC_CONFIRM_NO;
    }
    trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20103, r.code);
    trLogVerb(trSrcFile, __LINE__, TR_SESSION, answer);
    HV_FREE(answer);
    return RC_PROTOCOL_ERROR;
}

RetCode cuConfirmResp(Sess_o *sess, uint8 answer)
{
    TRACE_NLS(TR_VERBINFO, 20296, (int)answer);
    smallVerb_t v(CU_CONFIRMRESP_LEN);
    cuPutU8(&v.w, 4, answer);
    return v.send(sess, VB_ConfirmResp);
}

RetCode cuConfirmRespNum(Sess_o *sess, uint8 answer, uint16 number)
{
    TRACE_NLS(TR_VERBINFO, 22182, (int)answer, (int)number);
    smallVerb_t v(CU_CONFIRMRESPNUM_LEN);
    cuPutU8(&v.w, 4, answer);
    cuPutU16(&v.w, 5, number);
    return v.send(sess, VB_ConfirmRespNum);
}

RetCode cuMediaMountResp(Sess_o *sess, uint8 answer)
{
    TRACE_NLS(TR_VERBINFO, 22183, (int)answer);
    smallVerb_t v(CU_MEDIAMOUNTRESP_LEN);
    cuPutU8(&v.w, 4, answer);
    return v.send(sess, VB_MediaMountResp);
}

RetCode cuEndTxnResp(Sess_o *sess, uint8 vote, uint8 reason)
{
    TRACE_NLS(TR_VERBINFO, 22184, (int)vote, (int)reason);
    smallVerb_t v(CU_ENDTXNRESP_LEN);
    cuPutU8(&v.w, 4, vote);
    cuPutU8(&v.w, 5, reason);
    return v.send(sess, VB_EndTxnResp);
}
