// Option and policy-set query verbs: the two queries and the readers of their answers.
#include "common/cu/cuoptpol.h"
#include "common/com/sessobj.h"
#include "common/com/sessverb.h"
#include "common/cu/cubody.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cuoptpol.cpp";

// BeginTxn, then the query verb the caller built in the session's buffer.
static RetCode sendQuery(Sess_o *sess, cuVerbWriter *w, uint32 code)
{
    // BeginTxn goes out of a buffer of its own, so the query built in the session's buffer
    // survives it.
    RetCode rc = cuBeginTxn(sess);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20135, (int)rc);
        return rc;
    }
    rc = cuWriterFinish(w, code, nullptr);
    if (rc != 0)
        return rc;
    return cuSendVerb(sess, w->verb, 20137);
}

RetCode cuOptQry(Sess_o *sess)
{
    TRACE(TR_ENTER, "Entering function: cuOptQry\n");
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_OPTQRY_LEN);
    return sendQuery(sess, &w, VB_OptQry);
}

RetCode cuGetOptQryResp(Sess_o *sess, const uint8 **item, uint16 *length)
{
    *item = nullptr;
    *length = 0;
    TRACE(TR_ENTER, "Entering function: cuGetOptQryResp\n");
    cuVerbReader r;
    RetCode rc = cuRecvShort(sess, &r);
    if (rc != 0) {
        TRACE(TR_VERBINFO, "cuGetOptQryResp: Received rc: %d from sessRecvVerb\n", (int)rc);
        return rc;
    }
    if (r.code == VB_OptQryResp) {
        const uint8 *data = nullptr;
        uint32 len = 0;
        if (cuReaderFixed(&r, CU_OPTQRYRESP_DATA) != 0 || cuGetItem(&r, 4, &data, &len) != 0) {
            TRACE(TR_VERBINFO, "cuGetOptQryResp: the option item lies outside its verb.\n");
            return RC_PROTOCOL_ERROR;
        }
        *item = data;
        *length = (uint16)len;
        TRACE(TR_VERBINFO, "cuGetOptQryResp: Got a OptQryResp of length: %u\n", len);
        return RC_MORE_DATA;
    }
    if (r.code == VB_EndTxn && cuReaderFixed(&r, CU_ENDTXN_LEN) == 0) {
        uint8 vote = cuGetU8(&r, 4), reason = cuGetU8(&r, 5);
        if (vote != VB_VOTE_ABORT)
            return 0;
        if (reason != VB_REASON_NO_MATCH)
            TRACE(TR_SESSION, "cuGetOptQryResp(): received reason code %d from server.\n", (int)reason);
        return reason;
    }
    TRACE(TR_VERBINFO, "cuGetOptQryResp: Out of sequence verb received; EndTxn wanted\n");
    trLogVerb(trSrcFile, __LINE__, TR_VERBINFO, r.verb);
    return RC_PROTOCOL_ERROR;
}

RetCode cuPSQry(Sess_o *sess, const char *name)
{
    if (name == nullptr)
        name = "";
    TRACE_NLS(TR_VERBINFO, 20136, name);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_PSQRY_DATA);
    cuPutText(&w, 4, name, CU_TEXT_UPPER | CU_TEXT_CONVERT, sess->sessGetUint8(sess, SATTR_CODESET));
    return sendQuery(sess, &w, VB_PSQry);
}

RetCode cuGetPSQryResp(Sess_o *sess, const uint8 **item, uint16 *length)
{
    *item = nullptr;
    *length = 0;
    hvBool_t haveSet = bFalse;
    uint32 setStart = 0;               // where the policy-set bytes begin in the buffer
    cuVerbReader r;
    RetCode rc;
    while ((rc = cuRecvShort(sess, &r)) == 0) {
        if (r.code == VB_EndTxn && cuReaderFixed(&r, CU_ENDTXN_LEN) == 0) {
            uint8 vote = cuGetU8(&r, 4), reason = cuGetU8(&r, 5);
            if (vote == VB_VOTE_ABORT) {
                trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20140, (int)reason);
                *item = nullptr;
                *length = 0;
                return reason == VB_REASON_NO_MATCH ? (RetCode)RC_POL_NO_SET : (RetCode)reason;
            }
            // The EndTxn came into the buffer that holds the set: it must not have reached it.
            if (haveSet && *length > 0 && r.length > setStart) {
                trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20141, (int)r.code);
                *item = nullptr;
                *length = 0;
                return RC_PROTOCOL_ERROR;
            }
            break;
        }
        if (r.code == VB_PSQryResp) {
            if (haveSet) {
                trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20139);
                *item = nullptr;
                *length = 0;
                return RC_PROTOCOL_ERROR;
            }
            const uint8 *data = nullptr;
            uint32 len = 0;
            if (cuReaderFixed(&r, CU_PSQRYRESP_DATA) == 0 && cuGetItem(&r, 4, &data, &len) == 0) {
                haveSet = bTrue;
                setStart = (uint32)(data - r.verb);
                *item = data;
                *length = (uint16)len;
                continue;
            }
        }
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20141, (int)r.code);
        trLogVerb(trSrcFile, __LINE__, TR_VERBINFO, r.verb);
        *item = nullptr;
        *length = 0;
        return RC_PROTOCOL_ERROR;
    }
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20142, (int)rc);
        *item = nullptr;
        *length = 0;
        return rc;
    }
    TRACE_NLS(TR_VERBINFO, 20143, (unsigned)*length);
    return 0;
}
