// What happens to an item after a failed send or a server abort: the next-state and abort-state tables, the space-shortage rule and the media-wait question.
#include "common/ba/txnflush.h"
#include "common/ba/baobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Maps a failed send or a server abort reason to an item's next state: send again, perhaps first
// or alone, report as failed, or end the operation. findNextState judges the item's rc after a
// send; findAbortState judges the server's reason and passes space shortages to
// DetermineAbortMetric and mount waits to HandleMediaWaitCallBack. A fatal state comes with its
// code in fatalOut, which is 0 otherwise. The state is returned, not stored, but item fields and
// the transaction's abort counter and media answers do change on the way.
static const char trSrcFile[] = "txnstate.cpp";

// Space-shortage aborts in a row that end the operation.
enum { TXN_METRIC_ABORT_LIMIT = 3 };
// Below three committed objects, an object larger than this is the one to blame for a shortage.
static const uint64 TXN_METRIC_SIZE = 307200;
// The callback's go-on answer.

static bool inList(uint32 value, const uint32 *list, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (list[i] == value)
            return true;
    return false;
}

uint32 findNextState(Transaction *txn, TxnBlock *item, RetCode *fatalOut)
{
    (void)txn;
    static const uint32 fatalCodes[] = {102, 113, 114, 115, 131, 136, 154, 156, 500};
    static const uint32 failedCodes[] = {104, 106, 118, 159, 192, 800, 802, 803};
    *fatalOut = 0;
    // Negative codes must be caught before the cast to uint32: -50 would become 4294967246, match
    // no list and be sent again.
    if (item->rc < 0) {
        TRACE_NLS(TR_TXN, 20266, (int)item->rc);
        *fatalOut = (RetCode)item->rc;
        return TXN_ST_FATAL;
    }
    uint32 rc = (uint32)item->rc;
    if (rc == RC_USER_QUIT || inList(rc, fatalCodes, sizeof fatalCodes / sizeof fatalCodes[0])) {
        *fatalOut = rc;
        return TXN_ST_FATAL;
    }
    if (inList(rc, failedCodes, sizeof failedCodes / sizeof failedCodes[0]))
        return TXN_ST_FAILED;
    if (rc == RC_OBJ_GREW) {
        // Compression made it larger: the next attempt goes uncompressed.
        item->compress = 0;
        return TXN_ST_PENDING | TXN_ST_FIRST;
    }
    if (rc == RC_CONFIRM_NO)
        return TXN_ST_PENDING;
    // A code found in no list counts as retryable. The item's retries are not looked at here, so
    // this function sets no limit.
    return TXN_ST_PENDING | TXN_ST_FIRST;
}

uint32 DetermineAbortMetric(Transaction *txn, TxnBlock *item, uint32 reason, RetCode *fatalOut)
{
    *fatalOut = 0;
    // With verbose 0 the item fails at once and the abort does not count towards the limit.
    if (txn->verbose == 0) {
        item->rc = (int32)reason;
        return TXN_ST_FAILED;
    }
    // Tested before the increment: three calls take the counter from 0 to 3, and the next one is
    // fatal whatever the item's size.
    if (txn->metricAborts == TXN_METRIC_ABORT_LIMIT) {
        *fatalOut = reason;
        return TXN_ST_FATAL;
    }
    txn->metricAborts++;
    bool blameItem;
    if (reason == 12) {
        blameItem = true;
    } else if (txn->objCount < 3) {
        // This branch also keeps an objCount of 0 away from the division below. A size of exactly
        // 307200 is not blamed.
        blameItem = item->attrib.size > TXN_METRIC_SIZE;
    } else {
        // With 900000 bytes over 3 objects the average is 300000: an item of 300000 bytes fails by
        // itself, while one of 299999 ends the operation.
        uint64 average = txn->totalBytes / (uint64)txn->objCount;
        blameItem = item->attrib.size >= average;
    }
    if (!blameItem) {
        *fatalOut = reason;
        return TXN_ST_FATAL;
    }
    item->rc = (int32)reason;
    return TXN_ST_FAILED;
}

int HandleMediaWaitCallBack(Transaction *txn, TxnBlock *item)
{
    // Taken before the question is put, so a user who is asked now and answers MOUNT_WAIT still
    // gets the second callback, with rc 1. Once mediaAsked is set, later calls make neither
    // callback.
    int askedBefore = txn->mediaAsked;
    int mode = txn->mediaMode;
    if (mode == MOUNT_ASK && !askedBefore) {
        item->rc = 0;  // the callback asks the user
        mode = txn->notifyFunc != nullptr
                   ? txn->notifyFunc(TXN_NOTIFY_MEDIAWAIT, item, txn->cbData) : BA_NOTIFY_GO_ON;
        txn->mediaAsked = 1;
    }
    int result;
    switch (mode) {
    case MOUNT_ASK:
    case MOUNT_WAIT:
        result = MOUNT_RETRY;
        if (!askedBefore) {
            item->rc = 1;  // the callback only tells the user that the object waits
            int answer = txn->notifyFunc != nullptr
                             ? txn->notifyFunc(TXN_NOTIFY_MEDIAWAIT, item, txn->cbData)
                             : BA_NOTIFY_GO_ON;
            txn->mediaAsked = 1;
            // An answer other than go-on replaces MOUNT_RETRY as the result of this call, while
            // mediaMode keeps the mode chosen before.
            if (answer != BA_NOTIFY_GO_ON)
                result = answer;
        }
        break;
    case MOUNT_SKIP_ALL:
        result = TXN_MEDIA_SKIPPED;
        break;
    case RC_USER_QUIT:
        result = RC_USER_QUIT;
        break;
    default:
        mode = MOUNT_ASK;
        result = MOUNT_RETRY;
        break;
    }
    txn->mediaMode = mode;
    return result;
}

static uint32 objectRelated(TxnBlock *item, uint32 reason, uint32 sentCount)
{
    // With several items sent, the reason cannot be pinned on this one, so it is tried again in a
    // transaction of its own. Sent by itself, it is the cause and fails with the reason as its rc.
    if (sentCount >= 2)
        return TXN_ST_PENDING | TXN_ST_ALONE;
    item->rc = (int32)reason;
    return TXN_ST_FAILED;
}

uint32 findAbortState(Transaction *txn, TxnBlock *item, uint32 reason, uint32 sentCount,
                      RetCode *fatalOut)
{
    static const uint32 plainFatal[] = {1, 3, 5, 7, 14, 16, 17, 18, 29, 30, 38};
    *fatalOut = 0;
    switch (reason) {
    case 0:
    case 15:
        return TXN_ST_PENDING;
    case 2:
    case 8:
    case 10:
        return objectRelated(item, reason, sentCount);
    case 4:
        if (sentCount == 1 && OBJ_KIND(item->attrib.objType) == OBJ_KIND_DIR &&
            OBJ_SUBKIND(item->attrib.objType) == OBJ_SUB_LINK)
            item->attrib.objType = OBJ_KIND_DIR | OBJ_SUB_PLAIN;
        return objectRelated(item, reason, sentCount);
    case 9: {
        // With mediaSplit set, items sent together are first separated without a question; the
        // user is involved only when an object sent by itself still needs the mount.
        if (sentCount >= 2 && txn->mediaSplit)
            return TXN_ST_PENDING | TXN_ST_ALONE;
        int answer = HandleMediaWaitCallBack(txn, item);
        if (answer == MOUNT_RETRY) {
            item->mountWait = 2;
            return txn->mediaSplit ? (TXN_ST_PENDING | TXN_ST_ALONE) : TXN_ST_PENDING;
        }
        if (answer == RC_USER_QUIT) {
            *fatalOut = RC_USER_QUIT;
            return TXN_ST_FATAL;
        }
        // Skipped, or an answer the question does not know: the object is not sent, and it
        // must still end somewhere, so it is reported as skipped.
        item->rc = TXN_RC_SKIPPED_BY_USER;
        return TXN_ST_FAILED;
    }
    case 11:
    case 12:
        if (sentCount >= 2)
            return TXN_ST_PENDING | TXN_ST_ALONE;
        return DetermineAbortMetric(txn, item, reason, fatalOut);
    case 13:
        item->bigEstimate = 1;
        return TXN_ST_PENDING;
    case 24:
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TXN, 20270);
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TXN, 20271);
        *fatalOut = reason;
        return TXN_ST_FATAL;
    case 25:
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TXN, 20267);
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TXN, 20268);
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TXN, 20269);
        *fatalOut = reason;
        return TXN_ST_FATAL;
    default:
        // The list decides only about the message: a reason outside it is logged with its number,
        // and both sorts end the operation.
        if (!inList(reason, plainFatal, sizeof plainFatal / sizeof plainFatal[0]))
            trNlsLogPrintf(trSrcFile, __LINE__, TR_TXN, 20272, reason);
        *fatalOut = reason;
        return TXN_ST_FATAL;
    }
}
