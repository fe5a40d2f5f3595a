// The transaction flush: passes of server transactions over the queued items, the next-state and abort-state tables, the space-shortage rule and the media-wait question.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"
#include "common/ba/txnlist.h"

// Flushes the list, re-establishing a lost session and resuming after the items the server
// already committed: 0, or the code that ended it.
RetCode PrivFlush(Transaction *txn);
// One attempt over the whole list: 0 (the list is empty again), a fatal code, or a negative
// code when the connection was lost. With txn->resumeFlush set, items already done (committed,
// or failed and reported) keep their state.
RetCode PrivFlush2(Transaction *txn);

// The state an item takes after its own send failed (item->rc); the fatal code (0: the
// operation goes on) goes to *fatalOut.
uint32 findNextState(Transaction *txn, TxnBlock *item, RetCode *fatalOut);
// The state a sent item takes when the server aborted with reason; sentCount items were sent in
// the aborted transaction.
uint32 findAbortState(Transaction *txn, TxnBlock *item, uint32 reason, uint32 sentCount,
                      RetCode *fatalOut);
// The space-shortage rule (reasons 11 and 12 with one item sent).
uint32 DetermineAbortMetric(Transaction *txn, TxnBlock *item, uint32 reason, RetCode *fatalOut);
// The media-wait question through notify id 70: 907, 144, 101 or the callback's answer.
int HandleMediaWaitCallBack(Transaction *txn, TxnBlock *item);

// The ENDTXN test flag: a value turns the vote into an abort with that reason; without one the
// terminal is asked. The line reader is swappable for tests: it fills buffer (size bytes, no
// newline) and returns 0, or non-zero at the end of input.
typedef int (*txnLineReader_t)(const char *prompt, char *buffer, size_t size);
extern txnLineReader_t txnEndTxnLineReader;
void txnEndTxnTestVote(uint8 *vote, uint8 *reason);
