// The transaction flush: passes of server transactions over the queued items, and the recovery of a lost connection around them.
#include "common/ba/txnflush.h"
#include <cstring>
#include "common/ba/baobj.h"
#include "common/ba/confirm.h"
#include "common/ba/sendobj.h"
#include "common/com/reopen.h"
#include "common/com/sessobj.h"
#include "common/cu/cutxn.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/timer.h"
#include "common/ut/trace.h"

// Brings the queued items of a Transaction to the server in one or more server transactions until
// each is committed or reported failed. PrivFlush repeats attempts of PrivFlush2 and reopens the
// session after a negative code. PrivFlush2 works in passes: each opens at most one server
// transaction, sends pending items, ends it and applies the outcome to the item states. Those
// state bits carry an item from pending through sent to done, and an abort can put it back for a
// later pass. Callback answers can stop the work on the way, which aborts the whole list.
static const char trSrcFile[] = "txnflush.cpp";

// The first two are votes exchanged with cuEndTxn. The third is the client's own abort reason, by
// which PrivFlush2 tells an abort after its failed send from one decided by the server.
enum { TXN_VOTE_COMMIT = 1, TXN_VOTE_ABORT = 2, TXN_REASON_CLIENT = 3 };
// An item with this many retries only goes first in a pass; with the second it fails.
enum { TXN_RETRIES_FIRST = 3, TXN_RETRIES_FAIL = 5 };
// Decides what TXN_RC_CHANGED means for an object: 1 fails it without another send, 2 lets it be
// sent again until the change limit is passed and then fails it, 3 does the same but then accepts
// the last copy, 4 accepts the first copy. The value 0 is treated like 2.
enum { TXN_SER_STATIC = 1, TXN_SER_SHSTATIC = 2, TXN_SER_SHDYNAMIC = 3, TXN_SER_DYNAMIC = 4 };
// The limit is tested with greater than: with 4, the fifth send that ends in a change raises
// changeRetries to 5 and passes it.
enum { TXN_CHANGINGRETRIES_DEFAULT = 4 };

static int notify(Transaction *txn, int id, void *data)
{
    // Without a callback the answer is to go on, so such a list runs through without questions.
    return txn->notifyFunc != nullptr ? txn->notifyFunc(id, data, txn->cbData) : BA_NOTIFY_GO_ON;
}

// The server aborted a transaction for good and the operation ends with it: nothing the list
// still holds is stored (the objects sent with the aborted transaction and waiting to be sent
// again alone included), so each object not yet ended is reported failed, with the server's
// reason where it has no failure of its own, rather than left as sent.
static void failAbortedItems(Transaction *txn, int32 reason)
{
    // Covers the whole list, unsent items included, and ignores the callback's answers because the
    // operation is ending anyway.
    for (int i = 0; i < (int)txn->itemCount; i++) {
        TxnBlock *item = &txn->items[i];
        if (item->state & TXN_ST_DONE)
            continue;
        // A pending item takes the server's reason even if rc still holds a code from an earlier
        // send. With reason 11, a pending item with rc 0 is reported with 11, while a failed item
        // with a non-zero rc keeps its own.
        if (!(item->state & TXN_ST_FAILED) || item->rc == 0)
            item->rc = reason;
        item->state = TXN_ST_DONE;
        notify(txn, TXN_NOTIFY_FAILED, item);
    }
}

static void migrNotify(Transaction *txn, int id, TxnBlock *item)
{
    // The callback's answer is not used, so it cannot stop the flush; that is left to notify.
    if (txn->txnType == TXN_TYPE_SM && txn->migrCallBack != nullptr)
        txn->migrCallBack(id, item, txn->cbData);
}

// Gives an empty string for a missing spec or part, so the trace gets no null pointer. which
// selects fs for 0, hl for 1 and ll for other values.
static const char *nameOf(const TxnBlock *item, int which)
{
    if (item->fileSpec == nullptr)
        return "";
    const char *s = which == 0 ? item->fileSpec->fs : which == 1 ? item->fileSpec->hl
                                                                  : item->fileSpec->ll;
    return s != nullptr ? s : "";
}

// Kinds whose committed objects enter the statistics.
static bool countsInStatistics(int kind)
{
    switch (kind) {
    case TXN_KIND_FILE: case TXN_KIND_DIR: case TXN_KIND_ARCHFILE: case TXN_KIND_FILE_VARIANT:
    case TXN_KIND_SM_ARCH: case TXN_KIND_ARCHFILE2: case TXN_KIND_SM_ARCH_VARIANT:
    case TXN_KIND_ARCHDIR:
        return true;
    default:
        return false;
    }
}

static uint32 changingRetries(Transaction *txn)
{
    clientOptions *opt = txn->sess != nullptr ? txn->sess->sessGetOptions(txn->sess) : nullptr;
    return opt != nullptr ? (uint32)opt->changingretries : (uint32)TXN_CHANGINGRETRIES_DEFAULT;
}

// Aborts the list for a stop from the callback.
static RetCode stopped(Transaction *txn, unsigned traceMsg)
{
    // tlAbort sets itemCount to 0 and ends the server transaction if txnOpen is still set, so a
    // caller inside an item loop must return this code at once.
    TRACE_NLS(TR_TXN, traceMsg, RC_USER_QUIT);
    tlAbort(txn);
    return RC_USER_QUIT;
}

// Items of an attempt: all pending on a fresh flush; after a reconnection, those already done
// stay done so that nothing the server committed is sent again as a new version.
static uint32 prepareItems(Transaction *txn)
{
    uint32 remaining = 0;
    for (uint16 i = 0; i < txn->itemCount; i++) {
        TxnBlock *item = &txn->items[i];
        // Left out of the count too: remaining has to equal the number of items the passes still
        // bring to done, as the loop in PrivFlush2 ends when it reaches 0.
        if (txn->resumeFlush && (item->state & TXN_ST_DONE))
            continue;
        if (txn->resumeFlush && (item->state & TXN_ST_FAILED)) {
            remaining++;  // still to be reported; its rc says why
            continue;
        }
        // An item sent in a lost transaction has no known outcome and starts again as pending.
        // retries and changeRetries are not reset, so their limits hold across reconnections.
        // FIRST and ALONE survive a resume, but a fresh flush drops them.
        item->rc = 0;
        item->state = TXN_ST_PENDING |
                      (txn->resumeFlush ? item->state & (TXN_ST_FIRST | TXN_ST_ALONE) : 0);
        remaining++;
    }
    return remaining;
}

RetCode PrivFlush2(Transaction *txn)
{
    if (txn->itemCount == 0)
        return 0;
    TRACE_NLS(TR_TXN, 20244, (unsigned)txn->itemCount, (unsigned long)txn->txnBytes);
    txn->txnOpen = 0;
    uint32 remaining = prepareItems(txn);
    const uint32 maxChange = changingRetries(txn);

    // Each pass starts again at the first item. If the second of three items fails its send for
    // good, pass one sends two items and aborts, pass two sends the first again, reports the
    // second and commits, and pass three sends and commits the third.
    while (remaining != 0) {
        TRACE_NLS(TR_TXN, 20245, remaining);
        uint8 vote = TXN_VOTE_COMMIT, reason = 0;
        uint32 sentCount = 0, nextState = 0;
        uint64 passBytes = 0;
        timeValue start{}, end{};
        hvInitNumberOfConfirmsDone(txn->confirmSettings);
        hvStartTxnConfirmTimer(txn->confirmSettings);
        TRACE(TR_TXN, "PrivFlush2(): Starting txn Confirm Timer .\n");
        // The last item this pass dealt with; early exits from the loop lower it. After the
        // transaction it tells which item takes nextState or the delayed SENT notice.
        int lastItem = (int)txn->itemCount - 1;

        for (int i = 0; i < (int)txn->itemCount; i++) {
            TxnBlock *item = &txn->items[i];
            TRACE_NLS(TR_TXN, 20246, i, nameOf(item, 0), nameOf(item, 1), nameOf(item, 2));
            TRACE(TR_TXN, "retries: %d rc: %d state: 0%02o\n", item->retries, item->rc,
                  item->state);
            if (item->state & TXN_ST_PENDING) {
                // An ALONE item cannot join an open transaction, so the pass ends before it. Once
                // the items ahead are done, a later pass reaches it with no transaction open.
                if ((item->state & TXN_ST_ALONE) && txn->txnOpen) {
                    lastItem = i - 1;
                    break;
                }
                if (sentCount != 0) {
                    TRACE_NLS(TR_TXN, 20247, i);
                    if (item->state & TXN_ST_FIRST) {
                        lastItem = i - 1;
                        break;
                    }
                    // The item is passed over but stays pending, and later items may still join
                    // this transaction. Through the FIRST mark a following pass stops before it if
                    // anything was sent, so it finally gets to start a transaction itself.
                    if (item->retries >= TXN_RETRIES_FIRST) {
                        item->state |= TXN_ST_FIRST;
                        continue;
                    }
                }
                // An object that keeps changing without a copy group's serialization is
                // given up like shared static, or it would be sent again for ever.
                bool fail = (item->rc == (int32)TXN_RC_CHANGED &&
                             (item->serialization == TXN_SER_STATIC ||
                              ((uint32)item->changeRetries > maxChange &&
                               (item->serialization == TXN_SER_SHSTATIC ||
                                item->serialization == 0)))) ||
                            item->retries >= TXN_RETRIES_FAIL;
                // A given-up item is not sent; it drops to the FAILED branch at the end of the
                // loop body, in the same pass, to be reported and counted off. With retries at 5
                // there is no further send.
                if (fail) {
                    item->state = TXN_ST_FAILED;
                } else {
                    // Opened when the first item to send turns up, so a pass that just reports
                    // failures needs no server transaction. The clock starts before the begin call
                    // and its time is therefore part of the report.
                    if (!txn->txnOpen) {
                        GetTod(&start);
                        RetCode rc = txn->enhancedTxn ? cuBeginTxnEnhanced(txn->sess, txn->txnBytes)
                                                      : cuBeginTxn(txn->sess);
                        TRACE(TR_TXN, "PrivFlush2(): cuBeginTxn(): rc=%d.\n", (int)rc);
                        passBytes = 0;
                        // A positive code ends the operation, so the list is aborted. A negative
                        // one must leave the items untouched, because PrivFlush reopens the
                        // session and resumes with them.
                        if ((int32)rc > 0) {
                            TRACE_NLS(TR_TXN, 20248, (int)rc);
                            tlAbort(txn);
                            return rc;
                        }
                        if (rc != 0)
                            return rc;  // the connection is lost
                        txn->txnOpen = 1;
                    }
                    // Clamped times are said once per object that stores them, before its
                    // line, not at every scan that only compares them.
                    if ((item->attrib.attrFlags & ATTR_FLAG_TIME_CLAMPED) &&
                        item->retries == 0 && item->changeRetries == 0) {
                        const char *name = fmGetFullName(item->fileSpec);
                        nlprintf(1827, name != nullptr ? name : "");
                    }
                    int answer = notify(txn, TXN_NOTIFY_START, item);
                    if (answer == BA_NOTIFY_GO_ON) {
                        item->rc = (int32)sendIt(txn, item);
                        if (item->rc == (int32)RC_USER_QUIT) {
                            tlAbort(txn);
                            return RC_USER_QUIT;
                        }
                    } else if (answer == (int)RC_USER_QUIT) {
                        return stopped(txn, 20249);
                    } else if (answer == TXN_RC_SKIPPED_BY_USER) {
                        // The item goes on to the FAILED branch without having been sent. As the
                        // transaction is open, the pass ends there and the items sent before it
                        // are put to the commit vote.
                        item->rc = TXN_RC_SKIPPED_BY_USER;
                        item->state = TXN_ST_FAILED;
                    } else {
                        // Any other answer ends the operation with that value.
                        TRACE_NLS(TR_TXN, 20249, answer);
                        tlAbort(txn);
                        return (RetCode)answer;
                    }
                    if (!(item->state & TXN_ST_FAILED)) {
                        // SENT is added to PENDING instead of replacing it, so after an abort it
                        // is enough to clear SENT to have the item sent again.
                        item->state |= TXN_ST_SENT;
                        bool staticChanged = false;
                        if (item->rc == (int32)TXN_RC_CHANGED) {
                            if (item->serialization == TXN_SER_DYNAMIC)
                                item->rc = 0;
                            else if (item->serialization == TXN_SER_STATIC)
                                staticChanged = true;
                        }
                        // Changed sends have a counter of their own, so a busy object does not run
                        // into the general retry limit. The count must rise before the shared
                        // dynamic test: with a limit of 4, the fifth changed copy gets rc 0 and is
                        // accepted.
                        if (item->rc == (int32)TXN_RC_CHANGED)
                            item->changeRetries++;
                        else
                            item->retries++;
                        if (item->rc == (int32)TXN_RC_CHANGED &&
                            (uint32)item->changeRetries > maxChange &&
                            item->serialization == TXN_SER_SHDYNAMIC)
                            item->rc = 0;
                        passBytes += item->bytesSent;
                        sentCount++;
                        // Failed sends and items sharing a transaction are announced at once. A
                        // good send of a sole or ALONE item is announced after cuEndTxn, when its
                        // result includes the server's vote.
                        if (item->rc != 0 || (txn->itemCount > 1 && !(item->state & TXN_ST_ALONE)))
                            if (notify(txn, TXN_NOTIFY_SENT, item) == (int)RC_USER_QUIT)
                                return stopped(txn, 20250);
                        if (item->rc != 0) {
                            TRACE_NLS(TR_TXN, 20251, i, item->rc);
                            migrNotify(txn, TXN_NOTIFY_FAILED, item);
                            RetCode fatal = 0;
                            // Kept aside until the transaction has ended, since the item must
                            // still pass through that step as sent.
                            nextState = staticChanged ? TXN_ST_FAILED
                                                      : findNextState(txn, item, &fatal);
                            // An object cut short must never be committed, so the client
                            // votes abort after every failed send, a refused Confirm included.
                            vote = TXN_VOTE_ABORT;
                            reason = TXN_REASON_CLIENT;
                            if (fatal != 0) {
                                TRACE_NLS(TR_TXN, 20252, (int)fatal);
                                // txnOpen stays set here. For a positive code, the tlAbort that
                                // tlFlush and tlEnd reach through tlReportAddFailure ends the
                                // server transaction; for a negative one, PrivFlush clears the
                                // flag and reconnects.
                                return fatal;
                            }
                            lastItem = i;
                            break;
                        }
                        if (item->state & TXN_ST_ALONE) {
                            // A transaction of its own: nothing joins it.
                            lastItem = i;
                            break;
                        }
                    }
                }
            }
            if (item->state & TXN_ST_FAILED) {
                if (notify(txn, TXN_NOTIFY_FAILED, item) == (int)RC_USER_QUIT)
                    return stopped(txn, 20253);
                TRACE_NLS(TR_TXN, 20254, i, item->rc);
                item->state = TXN_ST_DONE;
                remaining--;
                // The open transaction is closed before the list goes on. The vote is still commit
                // at this point, because a failed send leaves the loop before reaching here.
                if (txn->txnOpen) {
                    lastItem = i;
                    break;
                }
            }
        }

        TRACE(TR_TXN, "PrivFlush2(): Number of CuConfirms issued this txn: %ld\n",
              (long)hvGetNumberOfConfirmsDone(txn->confirmSettings));
        TRACE_NLS(TR_TXN, 20255, sentCount);
        // Nothing was sent: the items met were done already or have just been reported, and
        // remaining has gone down accordingly.
        if (!txn->txnOpen)
            continue;

        TRACE_NLS(TR_TXN, 20256, (unsigned)vote, (unsigned)reason);
        // Cleared before the call so that a later tlAbort does not end the same transaction twice.
        txn->txnOpen = 0;
        RetCode rc = cuEndTxn(txn->sess, &vote, &reason);
        TRACE(TR_TXN, "PrivFlush2(): cuEndTxn(): rc=%d .\n", (int)rc);
        TRACE(TR_TXN, "PrivFlush2(): Number of cuConfirms this txn: %d .\n",
              (int)hvGetNumberOfConfirmsDone(txn->confirmSettings));
        // No vote can be relied on, so the sent items are not marked done. After a negative code
        // the resumed attempt sends them again.
        if (rc != 0) {
            if (lastItem >= 0)
                migrNotify(txn, TXN_NOTIFY_FAILED, &txn->items[lastItem]);
            TRACE_NLS(TR_TXN, 20257, (int)rc);
            return rc;
        }
        GetTod(&end);
        // Can overwrite vote and reason, so each decision on the outcome has to come after it.
        txnEndTxnTestVote(&vote, &reason);
        TRACE_NLS(TR_TXN, 20258, (int)rc, (unsigned)vote, (unsigned)reason);
        txn->txnReport.kind = TXN_REPORT_TXNEND;
        txn->txnReport.zero = 0;
        txn->txnReport.bytes = passBytes;
        txn->txnReport.micros = SubTod(&end, &start);
        txn->txnReport.flag = 0;
        if (notify(txn, TXN_NOTIFY_TIMER, &txn->txnReport) == (int)RC_USER_QUIT)
            return stopped(txn, 20259);

        if (lastItem >= 0) {
            TxnBlock *last = &txn->items[lastItem];
            if ((txn->itemCount == 1 || (last->state & TXN_ST_ALONE)) &&
                (last->state & TXN_ST_SENT) && last->rc == 0) {
                // The delayed notice: a send that went well still turns into RC_CONFIRM_NO when
                // the transaction was not committed.
                last->rc = vote == TXN_VOTE_COMMIT ? 0 : (int32)RC_CONFIRM_NO;
                if (notify(txn, TXN_NOTIFY_SENT, last) == (int)RC_USER_QUIT)
                    return stopped(txn, 20260);
            }
        }

        if (vote == TXN_VOTE_COMMIT) {
            for (int i = 0; i < (int)txn->itemCount; i++) {
                TxnBlock *item = &txn->items[i];
                if (!(item->state & TXN_ST_SENT))
                    continue;
                item->state = TXN_ST_DONE;
                item->rc = 0;
                remaining--;
                TRACE_NLS(TR_TXN, 20261, i);
                migrNotify(txn, TXN_NOTIFY_COMMITTED, item);
                if (notify(txn, TXN_NOTIFY_COMMITTED, item) == (int)RC_USER_QUIT) {
                    TRACE_NLS(TR_TXN, 21217, i);
                    return stopped(txn, 20262);
                }
                // Counted at commit, so copies sent in aborted transactions do not enter these
                // totals, unlike the bytes in txnReport. totalBytes adds what was sent, origBytes
                // what was read.
                if (countsInStatistics(item->kind)) {
                    if (item->bytesSent > txn->maxObjBytes)
                        txn->maxObjBytes = item->bytesSent;
                    if (item->bytesSent < txn->minObjBytes)
                        txn->minObjBytes = item->bytesSent;
                    txn->totalBytes += item->bytesSent;
                    txn->origBytes += item->bytesRead;
                    txn->objCount++;
                }
                if (txn->metricAborts > 0)
                    txn->metricAborts--;
            }
        } else if (reason == TXN_REASON_CLIENT) {
            // The item that caused the abort takes the state chosen after its send. The others
            // just lose SENT and go again through the PENDING bit they kept.
            if (lastItem >= 0 && !(txn->items[lastItem].state & TXN_ST_FAILED))
                txn->items[lastItem].state = nextState != 0 ? nextState : TXN_ST_PENDING;
            for (int i = 0; i < (int)txn->itemCount; i++)
                txn->items[i].state &= ~TXN_ST_SENT;
        } else {
            // Set once for each transaction the server aborts, before findAbortState sees the
            // first of its items.
            txn->mediaSplit = txn->mediaWaitTxn == 0;
            txn->mediaAsked = 0;
            for (int i = 0; i < (int)txn->itemCount; i++) {
                TxnBlock *item = &txn->items[i];
                if (!(item->state & TXN_ST_SENT))
                    continue;
                migrNotify(txn, TXN_NOTIFY_FAILED, item);
                RetCode fatal = 0;
                // sentCount lets the decision depend on how many items shared the transaction. A
                // fatal code leaves the loop early, so failAbortedItems also settles the items
                // that have not had their turn.
                item->state = findAbortState(txn, item, reason, sentCount, &fatal);
                if (fatal != 0) {
                    TRACE_NLS(TR_TXN, 20263, (int)fatal);
                    failAbortedItems(txn, (int32)reason);
                    return fatal;
                }
            }
        }
    }
    TRACE_NLS(TR_TXN, 20264);
    // Creates a new pool for the next items, so RC_NO_MEMORY can be returned even though all items
    // are done.
    return tlInit(txn);
}

RetCode PrivFlush(Transaction *txn)
{
    txn->resumeFlush = 0;
    // Kept because it names the original loss; later attempts overwrite rc.
    RetCode first = PrivFlush2(txn);
    RetCode rc = first;
    while ((int32)rc < 0) {
        // The server transaction went with the session. A flag left set would make tlAbort try to
        // end a transaction that the reopened session does not have.
        txn->txnOpen = 0;
        RetCode reopen = ReopenSess(txn->sess, tlHandleReopenCallBack, txn);
        if (reopen != 0) {
            rc = reopen;
            break;
        }
        txn->resumeFlush = 1;
        rc = PrivFlush2(txn);
    }
    // The next flush must treat its items as fresh, otherwise states left from this one would be
    // taken as done.
    txn->resumeFlush = 0;
    // The caller gets the code of the first loss, not the one saying that reopening was
    // impossible. Other reopen failures are returned as they are.
    if (rc == RC_REOPEN_IMPOSSIBLE) {
        tlAbort(txn);
        return first;
    }
    return rc;
}
