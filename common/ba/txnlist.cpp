// The transaction list's life: creation, set-up, pools, flush, end, abort and deletion.
#include "common/ba/txnlist.h"
#include <cstring>
#include "common/ba/confirm.h"
#include "common/ba/dirtree.h"
#include "common/ba/txnflush.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/cu/cutxn.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Manages a Transaction from allocation to deletion and wraps the flush with error reporting and
// statistics. tlNewTransaction reads the session and options, tlInitialzeEx provides the item
// array and tlInit the pool. tlFlush sends the list and keeps the statistics for further
// transactions, while tlEnd also closes the operation and resets them. A failed flush goes through
// tlReportAddFailure to tlAbort, which clears the list. Pool handles of -1 and null pointers mark
// what is not there, so the clean-up functions can run repeatedly.
static const char trSrcFile[] = "txnlist.cpp";

// Server function whose presence brings BeginTxnEnhanced, the time-out and media waits.
enum { TXN_FUNC_ENHANCED = 6 };
// Client type that never waits for media inside a multi-object transaction.
enum { TXN_CLIENTTYPE_NOMEDIAWAIT = 6 };
// Session compression setting: 1 compress, 2 do not, 3 the client decides.
enum { TXN_SRVCOMPRESS_YES = 1, TXN_SRVCOMPRESS_CLIENT = 3 };
// Pool chunks of the list, in KB.
enum { TXN_POOL_KB = 4 };
// Start value for the smallest object size, high enough for the first ordinary object to replace
// it.
static const uint64 TXN_MIN_START = 2147483647ull;

// Gives 2 to compress and 0 not to. Setting 1 yields 2 whatever the client says, setting 3 with
// flag 1 also yields 2, and setting 2 yields 0. Just the low byte of the flag counts, so 0x100 is
// taken as off.
static uint8 compressStateFor(uint8 serverSetting, uint32 clientFlag)
{
    if (serverSetting == TXN_SRVCOMPRESS_CLIENT)
        return (clientFlag & 0xFF) ? 2 : 0;
    return serverSetting == TXN_SRVCOMPRESS_YES ? 2 : 0;
}

Transaction *tlNewTransaction(Sess_o *sess, txnNotify_t notifyFunc, int sparseMode, void *cbData)
{
    Transaction *txn = (Transaction *)HV_CALLOC(1, sizeof(Transaction));
    if (txn == nullptr)
        return nullptr;
    txn->sess = sess;
    txn->notifyFunc = notifyFunc;
    txn->cbData = cbData;
    txn->sparseMode = sparseMode;
    txn->txnType = TXN_TYPE_INCR;
    // The zeroed block would show pool handle 0, so both are set to -1, the mark for no pool.
    txn->txnPool = -1;
    txn->sparsePool = -1;
    txn->minObjBytes = TXN_MIN_START;

    clientOptions *opt = sess != nullptr ? sess->sessGetOptions(sess) : nullptr;
    uint8 srvCompress = sess != nullptr ? sess->sessGetUint8(sess, SATTR_COMPRESSION) : 0;
    txn->compressState = compressStateFor(srvCompress, opt != nullptr && opt->compression);
    txn->compressAlways = opt != nullptr && opt->compressalways;
    txn->mediaMode = (opt != nullptr && opt->tapeprompt) ? MOUNT_ASK : MOUNT_WAIT;

    // On a server without this function commTimeout and mediaWaitTxn stay 0, and PrivFlush2 then
    // begins plain transactions and sets mediaSplit when the server aborts.
    if (sess != nullptr && sess->sessTestFuncMap(sess, TXN_FUNC_ENHANCED)) {
        txn->enhancedTxn = 1;
        txn->commTimeout = sess->sessGetUint32(sess, SATTR_DATACONFIRM);
        int32 clientType = 0;
        if (opt != nullptr && opt->optObjP != nullptr)
            optGetClientType(opt->optObjP, &clientType);
        txn->mediaWaitTxn = clientType != TXN_CLIENTTYPE_NOMEDIAWAIT;
    }
    uint32 extended = sess != nullptr ? sess->sessGetBool(sess, SATTR_LARGEBUFFERS) : 0;
    // Has to follow the block above, since it takes the commTimeout read there.
    txn->confirmSettings = hvCreateConfirmSettings(opt != nullptr && opt->compression,
                                                   txn->commTimeout, extended);
    if (txn->confirmSettings == nullptr) {
        HV_FREE(txn);
        return nullptr;
    }
    hvSetupConfirmThresholds(txn->confirmSettings);
    txn->idObj = new_idObject();
    // Each failure releases what was created before it, so the caller gets a complete list or
    // null.
    if (txn->idObj == nullptr) {
        hvDestroyConfirmSettings(txn->confirmSettings);
        HV_FREE(txn);
        return nullptr;
    }
    TRACE_NLS(TR_TXN, 20220, sparseMode);
    return txn;
}

TxnBlock *tlInitialzeEx(Transaction *txn, uint32 byteLimit, uint16 maxItems, uint8 verbose)
{
    txn->byteLimit = byteLimit;
    txn->maxItems = maxItems;
    txn->verbose = verbose;
    // A second call replaces the array and its items are lost. itemCount is not touched here;
    // tlInit resets it. A null result means either no memory or a maxItems of 0.
    if (txn->items != nullptr)
        HV_FREE(txn->items);
    txn->items = maxItems != 0 ? (TxnBlock *)HV_CALLOC(maxItems, sizeof(TxnBlock)) : nullptr;
    return txn->items;
}

void tlDestroyMP(Transaction *txn)
{
    if (txn->txnPool != -1)
        mpDestroy(txn->txnPool);
    txn->txnPool = -1;
}

RetCode tlInit(Transaction *txn)
{
    // The old pool goes first, so repeated calls do not pile up pools. The item array and the
    // statistics stay, as they serve several transactions.
    tlDestroyMP(txn);
    txn->itemCount = 0;
    txn->txnBytes = 0;
    txn->lastDest = nullptr;
    txn->migrFileSpace = nullptr;
    txn->txnOpen = 0;
    txn->txnPool = mpCreate(TXN_POOL_KB);
    return txn->txnPool == -1 ? (RetCode)RC_NO_MEMORY : 0;
}

void tlSetTxnType(Transaction *txn, uint32 type) { txn->txnType = type & 0xFF; }
void tlSetSparseTree(Transaction *txn, int flag) { txn->sparseMode = flag; }

void tlSetCompressStates(Transaction *txn, uint32 clientFlag, int compressAlways)
{
    uint8 srvCompress = txn->sess != nullptr ? txn->sess->sessGetUint8(txn->sess, SATTR_COMPRESSION) : 0;
    txn->compressState = compressStateFor(srvCompress, clientFlag);
    txn->compressAlways = compressAlways;
}

idObject *tlGetIdObject(Transaction *txn) { return txn->idObj; }
Sess_o *tlGetSessP(Transaction *txn) { return txn->sess; }
void **tlGetbmLL(Transaction *txn) { return &txn->bmLL; }

RetCode tlRegMigrCB(Transaction *txn, txnNotify_t callBack)
{
    // Needs tlInit first for the pool and tlSetTxnType first for the type: for a type other than
    // SM it returns 0 without storing the callback.
    if (txn->txnPool == -1)
        return RC_NO_MEMORY;
    if (txn->txnType == TXN_TYPE_SM)
        txn->migrCallBack = callBack;
    return 0;
}

void SpTrDestroy(Transaction *txn)
{
    // The trees are destroyed one by one while the list is still linked, and the pool goes after
    // the walk.
    for (txnSparseNode_t *n = txn->sparseTrees; n != nullptr; n = n->next)
        dtDestroy(n->tree);
    txn->sparseTrees = nullptr;
    if (txn->sparsePool != -1)
        mpDestroy(txn->sparsePool);
    txn->sparsePool = -1;
}

// The statistics of one operation; kept over its transactions.
static void resetStatistics(Transaction *txn)
{
    txn->metricAborts = 0;
    txn->minObjBytes = TXN_MIN_START;
    txn->maxObjBytes = 0;
    txn->totalBytes = 0;
    txn->objCount = 0;
    txn->itemCount = 0;
    txn->txnBytes = 0;
    txn->origBytes = 0;
    // The callback goes too, so it must be registered again after tlEnd or tlAbort.
    txn->migrCallBack = nullptr;
}

static void traceStatistics(const Transaction *txn)
{
    if (txn->objCount == 0 || !Trace[TR_TXN])
        return;
    TRACE_NLS(TR_TXN, 20235);
    TRACE_NLS(TR_TXN, 20236, (unsigned long)txn->maxObjBytes);
    TRACE_NLS(TR_TXN, 20237, (unsigned long)txn->minObjBytes);
    TRACE_NLS(TR_TXN, 20238, (unsigned long)txn->origBytes);
    TRACE_NLS(TR_TXN, 20239, (unsigned long)txn->totalBytes);
    TRACE_NLS(TR_TXN, 20240, txn->objCount);
    if (txn->objCount >= 2)
        TRACE_NLS(TR_TXN, 20241, (unsigned long)(txn->totalBytes / (uint64)txn->objCount));
    // The percentage saved: 1000 bytes read and 250 sent give 100 - 250 / 10 = 75. It turns
    // negative when more was sent than read.
    if (txn->origBytes > 100)
        TRACE_NLS(TR_TXN, 20242,
                  100.0 - (double)txn->totalBytes / ((double)txn->origBytes / 100.0));
    TRACE_NLS(TR_TXN, 20243, txn->metricAborts);
}

void tlReportAddFailure(Transaction *txn, RetCode rc)
{
    // The abort comes first, so the callback finds the list already emptied. After a stop that has
    // already aborted, this second tlAbort finds no items and no open transaction.
    tlAbort(txn);
    txn->failInfo[0] = 0;
    txn->failInfo[1] = 0;
    txn->failInfo[2] = rc;
    if (txn->notifyFunc != nullptr)
        txn->notifyFunc(TXN_NOTIFY_ADDFAILED, txn->failInfo, txn->cbData);
}

RetCode tlFlush(Transaction *txn)
{
    TRACE_NLS(TR_TXN, 20233, (unsigned)txn->itemCount);
    RetCode rc = PrivFlush(txn);
    if (rc != 0) {
        TRACE_NLS(TR_TXN, 20234, (int)rc);
        tlReportAddFailure(txn, rc);
        return rc;
    }
    // Traced but not reset, so the figures grow over all flushes until tlEnd or tlAbort.
    traceStatistics(txn);
    return 0;
}

RetCode tlEnd(Transaction *txn)
{
    TRACE_NLS(TR_TXN, 20233, (unsigned)txn->itemCount);
    SpTrDestroy(txn);
    RetCode rc = PrivFlush(txn);
    // A successful flush of a filled list ends in tlInit with a new pool, which is not needed
    // after the end. Adding items for another operation calls for tlInit again.
    tlDestroyMP(txn);
    if (rc != 0) {
        TRACE_NLS(TR_TXN, 20234, (int)rc);
        tlReportAddFailure(txn, rc);
        return rc;
    }
    traceStatistics(txn);
    resetStatistics(txn);
    return 0;
}

RetCode tlAbort(Transaction *txn)
{
    TRACE_NLS(TR_TXN, 20222, (unsigned)txn->itemCount);
    SpTrDestroy(txn);
    // Must run before resetStatistics, which clears both itemCount and migrCallBack.
    if (txn->txnType == TXN_TYPE_SM && txn->notifyFunc != nullptr && txn->migrCallBack != nullptr)
        for (uint16 i = 0; i < txn->itemCount && txn->items != nullptr; i++)
            txn->migrCallBack(TXN_NOTIFY_FAILED, &txn->items[i], txn->cbData);
    tlDestroyMP(txn);
    txn->lastDest = nullptr;
    txn->migrFileSpace = nullptr;
    resetStatistics(txn);
    // Skipped when PrivFlush2 has already ended the transaction or the connection was lost. The
    // vote is abort with the client's reason; a failure of the call is just traced, and tlAbort
    // returns 0 regardless.
    if (txn->txnOpen) {
        uint8 vote = 2, reason = 3;
        RetCode rc = cuEndTxn(txn->sess, &vote, &reason);
        TRACE(TR_TXN, "tlAbort(): cuEndTxn(): rc=%d .\n", (int)rc);
        TRACE(TR_TXN, "tlAbort(): Number of cuConfirms this txn: %d .\n",
              (int)hvGetNumberOfConfirmsDone(txn->confirmSettings));
        if (rc != 0)
            TRACE_NLS(TR_TXN, 20257, (int)rc);
        txn->txnOpen = 0;
    }
    return 0;
}

void tlDeleteTransaction(Transaction *txn)
{
    // Accepts null. An open server transaction is not ended here and no item is reported; that is
    // the work of tlAbort, before this call.
    if (txn == nullptr)
        return;
    SpTrDestroy(txn);
    tlDestroyMP(txn);
    if (txn->items != nullptr)
        HV_FREE(txn->items);
    hvDestroyConfirmSettings(txn->confirmSettings);
    if (txn->idObj != nullptr)
        delete_idObject(txn->idObj);
    HV_FREE(txn);
}
