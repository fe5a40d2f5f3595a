// Verb framing: the session's send, receive and flush of whole verbs, with the feedback routine.
#include "common/com/sessverb.h"
#include <cassert>
#include <cstring>
#include "common/com/commobj.h"
#include "common/com/sessstate.h"
#include "common/ut/hvrc.h"
#include "common/ut/timer.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "sessverb.cpp";

static void sessFeedBack(Sess_o *sess, uint32 phase)
{
    if (sess->feedBackRtn != nullptr)
        sess->feedBackRtn(phase, sess->feedBackArg);
}

// Marks the start of a transfer, unless time stamps are suppressed.
static void sessStampStart(Sess_o *sess)
{
    sessCB_t *scb = sess->scb;
    if (scb->noTimeStamps)
        return;
    GetTod(&scb->transferStart);
    scb->transferActive = 1;
}

// The prologue of every transfer: the communication object with the routine it needs, or 136
// (and sTRANSERR) when the state forbids traffic.
static RetCode sessTrafficGuard(Sess_o *sess, const char *opName, unsigned msgNum, commObj **comm)
{
    *comm = sessGetCommt(sess);
    return sessGuard(sess, SESS_OP_TRAFFIC, opName, msgNum);
}

// A failed transfer: the error flag, so that the close skips SignOff, and the close itself.
static RetCode sessTransferFailed(Sess_o *sess, unsigned msgNum, RetCode rc)
{
    trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, msgNum, (int)rc);
    sess->scb->errorFlag = 1;
    sess->sessClose(sess);
    return rc;
}

static const char *sessVerbName(Sess_o *sess, uint32 code)
{
    return sess->SessVerbType != nullptr ? sess->SessVerbType(code) : "(Unknown)";
}

RetCode sessSendVerb(Sess_o *sess, uint8 *verb)
{
    assert(sess != nullptr && "sessP != NULL");
    commObj *comm;
    RetCode rc = sessTrafficGuard(sess, "sessSendVerb", 20027, &comm);
    if (rc != 0)
        return rc;
    assert(comm->func.commWrite != nullptr && "commObj->commFunc.commWrite != NULL");
    uint32 code = vbCode(verb);
    uint32 length = vbLength(verb);
    // A length that does not even cover its header would put the stream out of step with the
    // server for good: such a verb is never written.
    if (length < vbHeaderSize(verb) || verb[3] != VB_MAGIC) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                    "sessSendVerb(): refusing a malformed verb: length=%u, verb=%u.\n", length, code);
        return RC_PROTOCOL_ERROR;
    }
    sessFeedBack(sess, SESS_FB_SEND);
    sessStampStart(sess);
    if (Trace[TR_INSTR_CLIENT])
        trPrintInstr(TRI_BEFORE_SEND);
    const char *name = sessVerbName(sess, code);
    TRACE_NLS(TR_SESSVERB, 20768, length, code, name);

    rc = comm->func.commWrite(comm, verb, length);
    if (Trace[TR_INSTR_CLIENT])
        trPrintInstr(TRI_AFTER_SEND);
    sess->scb->transferActive = 0;
    if (rc != 0) {
        if (trIsCommTracingEnabled())
            TRACE_NLS(TR_SESSVERB, 20772);
        TRACE_NLS(TR_SESSVERB, 20773);
        return sessTransferFailed(sess, 20028, rc);
    }
    if (trIsCommTracingEnabled())
        TRACE_NLS(TR_SESSVERB, 20770, length, code, name);
    else
        TRACE_NLS(TR_SESSVERB, 20771, length, code, name);
    sessFeedBack(sess, SESS_FB_DONE);
    sessMoveTo(sess, sessNextState(sess, SESS_OP_TRAFFIC), "sessSendVerb", 0);
    return 0;
}

RetCode sessRecvVerb(Sess_o *sess, uint8 *buffer, uint32 capacity)
{
    assert(sess != nullptr && "sessP != NULL");
    commObj *comm;
    RetCode rc = sessTrafficGuard(sess, "sessRecvVerb", 20023, &comm);
    if (rc != 0)
        return rc;
    assert(comm->func.commRead != nullptr && "commObj->commFunc.commRead != NULL");
    if (buffer == nullptr || capacity < VB_SHORT_HDR)
        return RC_INVALID_PARM;
    sessStampStart(sess);
    if (Trace[TR_INSTR_CLIENT])
        trPrintInstr(TRI_BEFORE_RECV);
    hvBool_t commTrace = trIsCommTracingEnabled();
    if (commTrace)
        TRACE_NLS(TR_SESSVERB, 20761);
    else
        TRACE_NLS(TR_SESSVERB, 20762);
    sessFeedBack(sess, SESS_FB_RECV);

    // The header is read into a copy of our own and every check and length is taken from it:
    // the buffer may be memory another process writes meanwhile (the agent receives into the
    // area its user maps), and is only ever written here.
    uint8 head[VB_EXT_HDR];
    rc = comm->func.commRead(comm, head, VB_SHORT_HDR);
    if (rc != 0) {
        if (commTrace)
            TRACE_NLS(TR_SESSVERB, 20762);
        TRACE_NLS(TR_SESSVERB, 20763);
        return sessTransferFailed(sess, 20024, rc);
    }
    TRACE(TR_SESSION, "sessRecvVerb(): length=%04x, verb=%02x, magic=%02x\n",
          (unsigned)GetTwo(head), (unsigned)head[2], (unsigned)head[3]);
    if (head[3] != VB_MAGIC) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSVERB, "sessRecvVerb(): Invalid verb received.\n");
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION, "sessRecvVerb(): length=%04x, verb=%02x,magic=%02x\n",
                    (unsigned)GetTwo(head), (unsigned)head[2], (unsigned)head[3]);
        memcpy(buffer, head, VB_SHORT_HDR);
        sess->scb->errorFlag = 1;
        sess->sessClose(sess);
        return RC_PROTOCOL_ERROR;
    }
    uint32 header = vbHeaderSize(head);
    if (header > capacity) {
        // Not even the extended header fits: refused like a length above the capacity.
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                    "sessRecvVerb(): an extended verb does not fit a buffer of %u bytes.\n", capacity);
        memcpy(buffer, head, VB_SHORT_HDR);
        sess->scb->errorFlag = 1;
        sess->sessClose(sess);
        return RC_PROTOCOL_ERROR;
    }
    if (header == VB_EXT_HDR) {
        rc = comm->func.commRead(comm, head + VB_SHORT_HDR, VB_EXT_HDR - VB_SHORT_HDR);
        if (rc != 0) {
            if (commTrace)
                TRACE_NLS(TR_SESSVERB, 20762);
            TRACE_NLS(TR_SESSVERB, 20763);
            return sessTransferFailed(sess, 20024, rc);
        }
    }
    memcpy(buffer, head, header);
    uint32 code = vbCode(head);
    uint32 length = vbLength(head);
    // The declared length is the peer's word: below the header it would wrap the remainder,
    // above the buffer it would write past it.
    if (length < header || length > capacity) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                    "sessRecvVerb(): verb %u declares %u bytes, outside %u to %u.\n", code, length,
                    header, capacity);
        sess->scb->errorFlag = 1;
        sess->sessClose(sess);
        return RC_PROTOCOL_ERROR;
    }
    if (length > header)
        rc = comm->func.commRead(comm, buffer + header, length - header);
    if (Trace[TR_INSTR_CLIENT])
        trPrintInstr(TRI_AFTER_RECV);
    sess->scb->transferActive = 0;
    if (rc != 0) {
        if (commTrace)
            TRACE_NLS(TR_SESSVERB, 20762);
        TRACE_NLS(TR_SESSVERB, 20764);
        return sessTransferFailed(sess, 20025, rc);
    }
    if (commTrace)
        TRACE_NLS(TR_SESSVERB, 20762);
    TRACE_NLS(TR_SESSVERB, 20765, length, code, sessVerbName(sess, code));
    sessFeedBack(sess, SESS_FB_DONE);
    sessMoveTo(sess, sessNextState(sess, SESS_OP_TRAFFIC), "sessRecvVerb", 0);
    return 0;
}

RetCode sessFlushVerb(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    commObj *comm;
    RetCode rc = sessTrafficGuard(sess, "sessFlushVerb", 20030, &comm);
    if (rc != 0)
        return rc;
    assert(comm->func.commFlush != nullptr && "commObj->commFunc.commFlush != NULL");
    sessFeedBack(sess, SESS_FB_SEND);
    sessStampStart(sess);
    rc = comm->func.commFlush(comm);
    if (rc != 0)
        return sessTransferFailed(sess, 20031, rc);
    sess->scb->transferActive = 0;
    TRACE_NLS(TR_SESSION, 20032);
    sessFeedBack(sess, SESS_FB_DONE);
    sessMoveTo(sess, sessNextState(sess, SESS_OP_TRAFFIC), "sessFlushVerb", 0);
    return 0;
}

void sessSetFeedBackRtn(Sess_o *sess, sessFeedBackRtn_t routine, void *argument)
{
    assert(sess != nullptr && "sessP != NULL");
    sess->feedBackRtn = routine;
    sess->feedBackArg = argument;
}

void SessSetVBXlate(Sess_o *sess, sessVerbName_t routine)
{
    assert(sess != nullptr && "sessP != NULL");
    sess->SessVerbType = routine;
}
