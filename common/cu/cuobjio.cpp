// Steps shared by the object verbs: one answer verb received, the single-update transaction, the server's closing EndTxn.
#include "common/cu/cuobjio.h"
#include "common/com/sessobj.h"
#include "common/com/sessverb.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbs.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cuobjio.cpp";

RetCode cuRecvOne(Sess_o *sess, cuVerbReader *r)
{
    uint8 *buffer = sess->sessGetBufferP(sess);
    uint32 capacity = sessGetBufferSize(sess);
    RetCode rc = sess->sessRecvVerb(sess, buffer, capacity);
    if (rc != 0)
        return rc;
    if (cuReaderInit(r, buffer, capacity) != 0 || r->headerSize != VB_SHORT_HDR) {
        TRACE(TR_VERBINFO, "cuRecvOne: the bytes received are no verb of an answer stream.\n");
        return RC_PROTOCOL_ERROR;
    }
    return 0;
}

RetCode cuSingleUpdate(Sess_o *sess, cuVerbWriter *w, uint32 code, int *step)
{
    *step = CU_STEP_NONE;
    uint32 length = 0;
    RetCode rc = cuWriterFinish(w, code, &length);
    if (rc != 0) {
        TRACE(TR_VERBINFO, "cuSingleUpdate: verb %u does not fit its buffer, nothing sent.\n", code);
        return rc;
    }
    // BeginTxn goes out of a buffer of its own: the verb built in the session's buffer stays.
    rc = cuBeginTxn(sess);
    if (rc != 0) {
        *step = CU_STEP_BEGIN;
        return rc;
    }
    rc = sess->sessSendVerb(sess, w->verb);
    if (rc != 0) {
        *step = CU_STEP_SEND;
        return rc;
    }
    uint8 vote = VB_VOTE_COMMIT, reason = 0;
    rc = cuEndTxn(sess, &vote, &reason);
    if (rc != 0) {
        *step = CU_STEP_END;
        return rc;
    }
    if (vote == VB_VOTE_ABORT) {
        TRACE(TR_VERBINFO, "cuSingleUpdate: the server voted abort on verb %u, reason %d.\n", code, (int)reason);
        return reason != 0 ? (RetCode)reason : (RetCode)RC_PROTOCOL_ERROR;
    }
    return 0;
}

RetCode cuEndTxnFields(cuVerbReader *r, uint8 *vote, uint8 *reason)
{
    *vote = 0;
    *reason = 0;
    if (cuReaderFixed(r, CU_ENDTXN_LEN) != 0)
        return RC_PROTOCOL_ERROR;
    *vote = cuGetU8(r, 4);
    *reason = cuGetU8(r, 5);
    return 0;
}
