// API transactions: hvkBeginTxn, hvkEndTxn and the release of a transaction's and an object's information.
#include <cstring>
#include "api/apisend.h"
#include "common/ba/confirm.h"
#include "common/ba/odwrite.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbs.h"
#include "common/filem/fmspec.h"
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Opens and closes a transaction on a session and owns the memory that goes with it. hvkBeginTxn
// hangs an ApiTxnInfo on the session block before it sends the begin, and hvkEndTxn exchanges
// votes with the server and then releases it. The release functions set the block's pointers to
// null, so they can be called again at any stage, including after a begin that failed halfway.
static const char trSrcFile[] = "apitxn.cpp";

// Server function 6: the server takes Confirms within its communication time-out.
enum { API_FUNC_DATACONFIRM = 6 };

static int16 InitTxnInfo(ApiSessBlock *blk)
{
    Sess_o *sess = blk->sess;
    ApiTxnInfo *ti = static_cast<ApiTxnInfo *>(HV_CALLOC(1, sizeof(ApiTxnInfo)));
    if (ti == nullptr)
        return (int16)RC_NO_MEMORY;
    // Stays 0 when the server does not offer the function, and that 0 also goes into the confirm
    // settings below.
    ti->commTimeout = sess->sessTestFuncMap(sess, API_FUNC_DATACONFIRM)
                          ? sess->sessGetUint32(sess, SATTR_DATACONFIRM)
                          : 0;
    clientOptions *opts = sessGetOptions(sess);
    ti->confirm = hvCreateConfirmSettings(opts != nullptr ? (uint32)opts->compression : 0,
                                          ti->commTimeout,
                                          sess->sessGetBool(sess, SATTR_LARGEBUFFERS));
    if (ti->confirm == nullptr) {
        HV_FREE(ti);
        return (int16)RC_NO_MEMORY;
    }
    hvSetupConfirmThresholds(ti->confirm);
    hvStartTxnConfirmTimer(ti->confirm);
    // Attached only when complete, so a failure above leaves txnInfo null and nothing for
    // apiEndTxn to release.
    blk->txnInfo = ti;
    return 0;
}

void apiFreeSendInfo(ApiSessBlock *blk)
{
    ApiSendInfo *si = static_cast<ApiSendInfo *>(blk->sendInfo);
    if (si == nullptr)
        return;
    delete_odWriter(si->writer);
    if (si->attrBlock != nullptr)
        HV_FREE(si->attrBlock);
    // The spec is still set here when hvkSendObj did not get to its end. The pointers inside
    // obj->attr belong to the caller and are not freed.
    if (si->obj != nullptr) {
        if (si->obj->spec != nullptr)
            fmDeleteFileSpec(si->obj->spec);
        if (si->obj->descr != nullptr)
            HV_FREE(si->obj->descr);
        HV_FREE(si->obj);
    }
    HV_FREE(si);
    blk->sendInfo = nullptr;
}

void apiEndTxn(ApiSessBlock *blk)
{
    // The object's information goes too, so ending a transaction in the middle of an object leaves
    // nothing of it behind.
    apiFreeSendInfo(blk);
    ApiTxnInfo *ti = static_cast<ApiTxnInfo *>(blk->txnInfo);
    if (ti == nullptr)
        return;
    if (ti->confirm != nullptr)
        hvDestroyConfirmSettings(ti->confirm);
    if (ti->destination != nullptr)
        HV_FREE(ti->destination);
    HV_FREE(ti);
    blk->txnInfo = nullptr;
}

extern "C" int16_t hvkBeginTxn(uint32_t handle)
{
    Anchor *anchor = nullptr;
    int16 rc = anEnterCall(handle, EV_BEGIN_TXN, &anchor);
    if (rc != 0)
        return rc;
    if (Trace[TR_INSTR_API])
        trPrintInstrAPI(1);
    ApiSessBlock *blk = anchor->sessBlk;
    Sess_o *sess = blk->sess;
    rc = (int16)CheckSession(sess, 1);
    if (rc != 0)
        return rc;
    // A transaction left over from a failed begin is replaced.
    apiEndTxn(blk);
    rc = InitTxnInfo(blk);
    if (rc != 0)
        return rc;
    rc = (int16)cuBeginTxn(sess);
    if (rc != 0) {
        TRACE(TR_API, "hvkBeginTxn: cuBeginTxn rc = %d\n", (int)rc);
        apiEndTxn(blk);
        return rc;
    }
    return anFinishStateMachine(anchor);
}

extern "C" int16_t hvkEndTxn(uint32_t handle, uint8_t vote, uint16_t *reason)
{
    if (Trace[TR_INSTR_API])
        trPrintInstrAPI(2);
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    uint8 sendVote, sendReason;
    int16 event;
    // The vote is checked before the state machine runs, so a bad one leaves the transaction open
    // and the call can be repeated.
    if (vote == HVK_VOTE_COMMIT) {
        sendVote = VB_VOTE_COMMIT;
        sendReason = 0;
        event = EV_END_TXN_COMMIT;
    } else if (vote == HVK_VOTE_ABORT) {
        sendVote = VB_VOTE_ABORT;
        sendReason = 3;
        event = EV_END_TXN_ABORT;
    } else {
        return (int16)API_RC_BAD_VOTE;
    }
    rc = anRunStateMachine(anchor, event);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    // Both variables go in with the caller's vote and come back with the answer, which is why they
    // are kept apart from the values sent.
    uint8 answerVote = sendVote, answerReason = sendReason;
    RetCode sent = cuEndTxn(blk->sess, &answerVote, &answerReason);
    if (reason != nullptr)
        *reason = answerReason;
    if ((sent != 0 || answerReason != 0))
        TRACE(TR_API, "cuEndTxn: rc = %d, reason code = %d\n", (int)sent, (int)answerReason);
    // A failed exchange comes first, then an abort in the answer. A refused commit, for example,
    // has sent 0 and answerVote VB_VOTE_ABORT, and gives API_RC_TXN_ABORTED.
    int16 result = sent != 0 ? (int16)sent
                   : answerVote == VB_VOTE_ABORT ? (int16)API_RC_TXN_ABORTED
                                                 : (int16)0;
    // Runs whatever the result was: the transaction is over either way, and the handle must be
    // able to begin a new one. The state machine's own code is returned only when the exchange
    // gave none.
    apiEndTxn(blk);
    int16 commit = anFinishStateMachine(anchor);
    return result != 0 ? result : commit;
}
