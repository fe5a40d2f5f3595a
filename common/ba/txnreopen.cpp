// Reconnection reports of a flush, and the ENDTXN test flag that turns a commit into an abort.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "common/ba/txnflush.h"
#include "common/ba/baobj.h"
#include "common/ut/trace.h"

// Turns reconnection phases into calls of the transaction's notify callback and, for testing, lets
// a flag or a terminal answer force an abort vote. The two halves share no state: the first works
// from the Transaction handed over as data, the second from the ENDTXN test flag. Terminal input
// goes through a replaceable reader, which the vote code calls up to twice.
static const char trSrcFile[] = "txnreopen.cpp";

// Longest answer taken from the terminal.
enum { TXN_PROMPT_LINE = 32 };

uint32 tlHandleReopenCallBack(Sess_o *sess, uint8 phase, void *data, char *timeText)
{
    (void)sess;
    // Indexed by phase - 1, so the order matters, and the ids do not ascend: phase 3 gives 80 and
    // phase 6 gives 74.
    static const int ids[] = {TXN_NOTIFY_REOPEN_START, TXN_NOTIFY_REOPEN_WAIT,
                              TXN_NOTIFY_REOPEN_NOTICE, TXN_NOTIFY_REOPEN_DONE,
                              TXN_NOTIFY_REOPEN_GAVEUP, TXN_NOTIFY_REOPEN_ATTEMPT};
    Transaction *txn = (Transaction *)data;
    if (txn == nullptr || txn->notifyFunc == nullptr || phase < 1 || phase > 6)
        return BA_NOTIFY_GO_ON;
    TxnBlock block;
    memset(&block, 0, sizeof block);
    block.reopenText = timeText;
    TRACE(TR_TXN, "tlHandleReopenCallBack: phase %u\n", (unsigned)phase);
    return (uint32)txn->notifyFunc(ids[phase - 1], &block, txn->cbData);
}

static int readTerminalLine(const char *prompt, char *buffer, size_t size)
{
    fputs(prompt, stdout);
    fflush(stdout);
    if (fgets(buffer, (int)size, stdin) == nullptr)
        return 1;
    size_t n = strlen(buffer);
    if (n > 0 && buffer[n - 1] == '\n')
        buffer[n - 1] = '\0';
    else {
        // Drop the rest of an over-long line so it is not read as the next answer.
        int c;
        // With a 32-byte buffer fgets takes at most 31 characters, so the newline after a
        // 31-character answer is dropped here too.
        while ((c = fgetc(stdin)) != EOF && c != '\n') {
        }
    }
    return 0;
}

txnLineReader_t txnEndTxnLineReader = readTerminalLine;

void txnEndTxnTestVote(uint8 *vote, uint8 *reason)
{
    const trTestFlag_t &flag = trTestVec[TF_ENDTXN];
    if (!flag.set)
        return;
    if (flag.value != 0) {
        *vote = 2;
        *reason = (uint8)flag.value;
        return;
    }
    char line[TXN_PROMPT_LINE];
    if (txnEndTxnLineReader("\nAbort txn? (y/n):", line, sizeof line) != 0)
        return;
    if (line[0] != 'y' && line[0] != 'Y')
        return;
    *vote = 2;
    // The vote is already 2 here, so a missing, non-numeric or out-of-range answer such as 300
    // keeps the abort vote and leaves the caller's reason unchanged.
    if (txnEndTxnLineReader("\n   abortReasonCode:", line, sizeof line) != 0)
        return;
    char *endp = nullptr;
    long v = strtol(line, &endp, 10);
    if (endp != line && v >= 0 && v <= 255)
        *reason = (uint8)v;
}
