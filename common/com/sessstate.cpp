// The session state machine: the transition table and its guard, init, open, close, terminate, events.
#include "common/com/sessstate.h"
#include <cassert>
#include "common/com/commobj.h"
#include "common/com/sessattr.h"
#include "common/com/sessverb.h"
#include "common/cu/cuverbs.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "sessstate.cpp";

const uint8 sessTransition[SESS_OP_COUNT][SESS_STATE_COUNT] = {
    //  sUninit     sInit       sOpened     sSignedOn   sTRANSERR
    {sInit,     sTRANSERR, sTRANSERR, sTRANSERR, sInit},      // init
    {sTRANSERR, sOpened,   sTRANSERR, sTRANSERR, sTRANSERR},  // open, first step
    {sTRANSERR, sTRANSERR, sSignedOn, sTRANSERR, sTRANSERR},  // open, second step
    {sTRANSERR, sInit,     sOpened,   sSignedOn, sTRANSERR},  // send, receive, flush
    {sUninit,   sInit,     sInit,     sInit,     sTRANSERR},  // close
    {sUninit,   sUninit,   sTRANSERR, sTRANSERR, sTRANSERR},  // terminate
};

const char *const sessStateNames[SESS_STATE_COUNT] = {
    "sUninit", "sInit", "sOpened", "sSignedOn", "sTRANSERR"
};

const char *sessStateName(uint32 state)
{
    return state < SESS_STATE_COUNT ? sessStateNames[state] : "(invalid)";
}

uint32 sessNextState(const Sess_o *sess, int op)
{
    uint32 state = sess->scb->state;
    if (state >= SESS_STATE_COUNT)
        state = sTRANSERR;
    return sessTransition[op][state];
}

void PrintTransition(const char *operation, uint32 from, uint32 to, uint32 log)
{
    if (log)
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20051, operation, sessStateName(from),
                       sessStateName(to));
    else
        TRACE_NLS(TR_SESSION, 20051, operation, sessStateName(from), sessStateName(to));
}

void sessMoveTo(Sess_o *sess, uint32 state, const char *opName, uint32 log)
{
    uint32 from = sess->scb->state;
    sess->scb->state = state;
    if (from != state)
        PrintTransition(opName, from, state, log);
}

RetCode sessGuard(Sess_o *sess, int op, const char *opName, unsigned msgNum)
{
    if (sessNextState(sess, op) != sTRANSERR)
        return 0;
    uint32 state = sess->scb->state;
    if (state != sTRANSERR) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, msgNum, sessStateName(state));
        sessMoveTo(sess, sTRANSERR, opName, 1);
    }
    return RC_PROTOCOL_ERROR;
}

// The option values' connection settings into the communication object.
static void sessLoadCommInfo(Sess_o *sess, commObj *comm)
{
    if (setCommInfo(comm, sessGetOptions(sess), sess->scb->commMethod) != 0)
        TRACE(TR_SESSION, "Error returned from setCommInfo().\n");
}

// Closes the connection without a word to the server; the object tolerates a closed one.
static RetCode sessDropConnection(Sess_o *sess, commObj *comm)
{
    RetCode rc = comm->func.commClose(comm);
    sess->scb->connOpen = 0;
    return rc;
}

RetCode sessInit(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    sessCB_t *scb = sess->scb;
    uint32 from = scb->state;
    RetCode rc = sessGuard(sess, SESS_OP_INIT, "sessInit", 20052);
    if (rc != 0)
        return rc;
    commObj *comm = sessGetCommt(sess);
    assert(comm->func.commLoad != nullptr && "commObj->commFunc.commLoad != NULL");
    // A session left in sTRANSERR may still hold its socket (a forbidden close or terminate
    // never touched it): reloading over it would leak the descriptor and the server's session.
    if (from == sTRANSERR && scb->connOpen) {
        TRACE(TR_SESSION, "sessInit(): closing the connection left open.\n");
        sessDropConnection(sess, comm);
    }
    TRACE_NLS(TR_SESSION, 20001);
    sessLoadCommInfo(sess, comm);
    rc = comm->func.commLoad(comm, scb->commMethod);
    if (rc != 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION, "sessInit(): commLoad returned %d.\n", (int)rc);
        scb->errorFlag = 1;
        return rc;
    }
    scb->errorFlag = 0;
    sessMoveTo(sess, sessNextState(sess, SESS_OP_INIT), "sessInit", 0);
    TRACE_NLS(TR_SESSION, 20006);
    return 0;
}

RetCode sessOpen(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    sessCB_t *scb = sess->scb;
    RetCode rc = sessGuard(sess, SESS_OP_OPEN, "sessOpen", 20007);
    if (rc != 0)
        return rc;
    commObj *comm = sessGetCommt(sess);
    assert(comm->func.commOpen != nullptr && "commObj->commFunc.commOpen != NULL");
    TRACE_NLS(TR_SESSION, 20009);
    sessLoadCommInfo(sess, comm);
    rc = comm->func.commOpen(comm);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20010, (int)rc);
        sess->sessClose(sess);
        return rc;
    }
    scb->connOpen = 1;
    sessMoveTo(sess, sessNextState(sess, SESS_OP_OPEN), "sessOpen", 0);
    TRACE_NLS(TR_SESSION, 20012);
    TRACE_NLS(TR_SESSION, 20022);
    sessMoveTo(sess, sessNextState(sess, SESS_OP_OPEN2), "sessOpen", 0);
    scb->errorFlag = 0;
    return 0;
}

RetCode sessClose(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    sessCB_t *scb = sess->scb;
    RetCode rc = sessGuard(sess, SESS_OP_CLOSE, "sessClose", 20033);
    if (rc != 0)
        return rc;
    if (sess->feedBackRtn != nullptr)
        sess->feedBackRtn(SESS_FB_DONE, sess->feedBackArg);
    uint32 state = scb->state;
    if (state == sUninit || state == sInit) {
        sessMoveTo(sess, sessNextState(sess, SESS_OP_CLOSE), "sessClose", 0);
        return 0;
    }
    if (!scb->errorFlag) {
        TRACE_NLS(TR_SESSION, 20034);
        // The send of a failing SignOff closes the session itself; the rest tolerates that.
        uint8 signOff[VB_SHORT_HDR] = {0x00, 0x04, VB_SignOff, VB_MAGIC};
        sess->sessSendVerb(sess, signOff);
        sess->sessFlushVerb(sess);
    }
    sessMoveTo(sess, sessTransition[SESS_OP_CLOSE][state], "sessClose", 0);
    commObj *comm = sessGetCommt(sess);
    rc = sessDropConnection(sess, comm);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20035, (int)rc);
        scb->errorFlag = 1;
        return rc;
    }
    TRACE_NLS(TR_SESSION, 20036);
    return 0;
}

RetCode sessTerminate(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    RetCode rc = sessGuard(sess, SESS_OP_TERMINATE, "sessTerminate", 20037);
    if (rc != 0)
        return rc;
    TRACE_NLS(TR_SESSION, 20038);
    TRACE_NLS(TR_SESSION, 20040);
    sessMoveTo(sess, sessNextState(sess, SESS_OP_TERMINATE), "sessTerminate", 0);
    sess->scb->reopenCount = 0;
    return 0;
}

void sessSetOpenState(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    sess->scb->state = sOpened;
}

hvBool_t sessIsUninit(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    return sess->scb->state == sUninit;
}

hvBool_t sessIsInit(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    return sess->scb->state == sInit;
}

hvBool_t sessIsOpened(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    return sess->scb->state == sOpened;
}

hvBool_t sessIsSignedOn(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    return sess->scb->state == sSignedOn;
}

hvBool_t sessIsTransErr(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    return sess->scb->state == sTRANSERR;
}

RetCode sessCacheEvent(Sess_o *sess, void *verb)
{
    assert(sess != nullptr && "sessP != NULL");
    TRACE(TR_ENTER, "Entering function: sessCacheEvent()\n");
    LinkedList_t *cache = sess->scb->eventCache;
    if (cache->llInsertAtBottom(cache, verb) == nullptr) {
        StandardFreeDestructor(verb);
        return RC_NO_MEMORY;
    }
    return 0;
}

RetCode sessFlushEvent(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    TRACE(TR_ENTER, "Entering function: sessFlushEvent()\n");
    LinkedList_t *cache = sess->scb->eventCache;
    if (cache->llIsEmpty(cache))
        return 0;
    for (llNode_t *n = cache->llGetNextItem(cache, nullptr); n != nullptr;
         n = cache->llGetNextItem(cache, n))
        sess->sessSendVerb(sess, static_cast<uint8 *>(cache->llGetData(cache, n)));
    cache->llDeleteAllItems(cache);
    return 0;
}
