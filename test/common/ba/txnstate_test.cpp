// The transaction list's decision tables: flush-first rule, item set-up, next state after a failed send, state after a server abort, the space-shortage rule, the media-wait question and the ENDTXN test flag.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "common/ba/txnflush.h"
#include "common/ba/txnlist.h"
#include "common/filem/fmspec.h"
#include "common/mem/mempool.h"
#include "common/pol/polobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

namespace {

// The notify callback's script for id 70 and what it saw.
struct MediaScript {
    std::vector<int> answers;          // answers in order; 140 once they run out
    std::vector<int> seenRc;           // the item's rc at each call
};
// Records the item's rc before it looks for an answer, so a call that finds the script empty still
// shows up in seenRc. With answers {908}, the first call returns 908 and a second one returns 140.
// Any id other than TXN_NOTIFY_MEDIAWAIT gets 140 and leaves no record.
int mediaNotify(int id, void *data, void *cbData)
{
    MediaScript *s = (MediaScript *)cbData;
    if (id != TXN_NOTIFY_MEDIAWAIT)
        return 140;
    s->seenRc.push_back(((TxnBlock *)data)->rc);
    if (s->answers.empty())
        return 140;
    int a = s->answers.front();
    s->answers.erase(s->answers.begin());
    return a;
}

// Gives each test a zeroed transaction and a plain file item, with mediaNotify wired to this
// fixture's own script. The tables change both objects as they run, so a row must set again
// whatever an earlier row may have altered.
class TxnTables : public ::testing::Test {
protected:
    Transaction txn{};
    TxnBlock item{};
    MediaScript script;
    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        memset(trTestVec, 0, sizeof(trTestVec));
        txn.verbose = 1;
        txn.mediaMode = MOUNT_WAIT;
        txn.notifyFunc = mediaNotify;
        // The callback casts cbData back to MediaScript, so this must stay a pointer to that type.
        txn.cbData = &script;
        txn.txnPool = -1;
        item.kind = TXN_KIND_FILE;
        item.attrib.objType = OBJ_KIND_FILE;
    }
    void TearDown() override { memset(trTestVec, 0, sizeof(trTestVec)); }
};

// Three outcomes are told apart: fatal codes are handed out through the last argument, failed ones
// concern this object only, and the rest leave it pending. Code 157 is pending without
// TXN_ST_FIRST, while 153, 152, 155 and the otherwise unlisted 999 carry it.
TEST_F(TxnTables, NextStateAfterAFailedSend)
{
    struct Case { int32 rc; uint32 state; RetCode fatal; };
    const std::vector<Case> cases = {
        {-50, TXN_ST_FATAL, (RetCode)-50},
        {101, TXN_ST_FATAL, 101}, {102, TXN_ST_FATAL, 102}, {113, TXN_ST_FATAL, 113},
        {114, TXN_ST_FATAL, 114}, {115, TXN_ST_FATAL, 115}, {131, TXN_ST_FATAL, 131},
        {136, TXN_ST_FATAL, 136}, {154, TXN_ST_FATAL, 154}, {156, TXN_ST_FATAL, 156},
        {500, TXN_ST_FATAL, 500},
        {104, TXN_ST_FAILED, 0}, {106, TXN_ST_FAILED, 0}, {118, TXN_ST_FAILED, 0},
        {159, TXN_ST_FAILED, 0}, {192, TXN_ST_FAILED, 0}, {800, TXN_ST_FAILED, 0},
        {802, TXN_ST_FAILED, 0}, {803, TXN_ST_FAILED, 0},
        {157, TXN_ST_PENDING, 0},
        {153, TXN_ST_PENDING | TXN_ST_FIRST, 0}, {152, TXN_ST_PENDING | TXN_ST_FIRST, 0},
        {155, TXN_ST_PENDING | TXN_ST_FIRST, 0}, {999, TXN_ST_PENDING | TXN_ST_FIRST, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rc);
        item.rc = c.rc;
        // Set again in each round because rc 155 clears it, which would spoil the check in the row
        // after it.
        item.compress = 2;
        // A start value that no row expects shows that the call writes the fatal code itself,
        // including the 0 of the rows that do not end the operation.
        RetCode fatal = 12345;
        EXPECT_EQ(c.state, findNextState(&txn, &item, &fatal));
        EXPECT_EQ(c.fatal, fatal);
        // Only an object that compression made larger goes plain next time.
        EXPECT_EQ(c.rc == 155 ? 0 : 2, item.compress);
    }
}

// The number of objects sent decides who is to blame. For reasons 2, 4, 8 and 10, several objects
// go back to pending, each to be sent alone, and a lone object fails with the reason as its rc. So
// {2, 3} gives PENDING and ALONE with rc 0, and {2, 1} gives FAILED with rc 2. Reasons 11 and 12
// appear here only with several objects, since a lone one falls under the space-shortage rule
// tested below.
TEST_F(TxnTables, StateAfterAServerAbort)
{
    struct Case { uint32 reason; uint32 sent; uint32 state; RetCode fatal; int32 rc; };
    const std::vector<Case> cases = {
        {0, 1, TXN_ST_PENDING, 0, 0}, {15, 3, TXN_ST_PENDING, 0, 0},
        {2, 3, TXN_ST_PENDING | TXN_ST_ALONE, 0, 0}, {2, 1, TXN_ST_FAILED, 0, 2},
        {8, 2, TXN_ST_PENDING | TXN_ST_ALONE, 0, 0}, {8, 1, TXN_ST_FAILED, 0, 8},
        {10, 2, TXN_ST_PENDING | TXN_ST_ALONE, 0, 0}, {10, 1, TXN_ST_FAILED, 0, 10},
        {4, 2, TXN_ST_PENDING | TXN_ST_ALONE, 0, 0}, {4, 1, TXN_ST_FAILED, 0, 4},
        {11, 2, TXN_ST_PENDING | TXN_ST_ALONE, 0, 0}, {12, 5, TXN_ST_PENDING | TXN_ST_ALONE, 0, 0},
        {13, 1, TXN_ST_PENDING, 0, 0}, {13, 4, TXN_ST_PENDING, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.reason) + "/" + std::to_string(c.sent));
        // A failed row leaves its reason in rc and reason 13 sets bigEstimate, so both are cleared
        // before the next row is judged.
        item.rc = 0;
        item.bigEstimate = 0;
        RetCode fatal = 12345;
        EXPECT_EQ(c.state, findAbortState(&txn, &item, c.reason, c.sent, &fatal));
        EXPECT_EQ(c.fatal, fatal);
        EXPECT_EQ(c.rc, item.rc);
        // Reason 13 marks the estimate whether one object or four were sent, and the object simply
        // stays pending.
        EXPECT_EQ(c.reason == 13 ? 1 : 0, item.bigEstimate);
    }
    // Every reason the tables do not place ends the operation with the reason.
    for (uint32 reason : {1u, 3u, 5u, 6u, 7u, 14u, 16u, 17u, 18u, 19u, 23u, 24u, 25u, 26u, 28u,
                          29u, 30u, 31u, 37u, 38u, 39u, 40u, 255u}) {
        SCOPED_TRACE(reason);
        // Starts at 0, which is not among the listed reasons, so a match can only come from the
        // call.
        RetCode fatal = 0;
        EXPECT_EQ(TXN_ST_FATAL, findAbortState(&txn, &item, reason, 1, &fatal));
        EXPECT_EQ(reason, fatal);
    }
}

// Reason 4 for a lone directory reached through a link: it is sent as a plain directory.
TEST_F(TxnTables, Reason4TurnsALinkedDirectoryIntoAPlainOne)
{
    item.kind = TXN_KIND_DIR;
    item.attrib.objType = OBJ_KIND_DIR | OBJ_SUB_LINK;
    RetCode fatal = 0;
    // With two objects sent the cause is still open and the type must stay as it is. This call has
    // to come first, because the lone send below rewrites objType in the same item.
    findAbortState(&txn, &item, 4, 2, &fatal);
    EXPECT_EQ(OBJ_KIND_DIR | OBJ_SUB_LINK, item.attrib.objType);
    findAbortState(&txn, &item, 4, 1, &fatal);
    EXPECT_EQ(0x0A, item.attrib.objType);
}

// A lone object that meets reason 11 either fails by itself or ends the operation, depending on
// how its size compares with what has been committed. Ten objects with 1,024,000 bytes average
// 102,400: an object of 1,048,576 bytes is above that and fails alone, while one of 10,240 is
// below it and the shortage is fatal. An object equal to the average, 4,000 / 4 = 1,000, also
// fails alone.
TEST_F(TxnTables, SpaceShortageRule)
{
    struct Case {
        const char *what; uint8 verbose; int32 aborts; int32 objCount; uint64 total;
        uint64 size; uint32 reason; uint32 state; RetCode fatal; int32 abortsAfter;
    };
    // With only two commits the average is not used: 200 / 2 = 100, yet an object of 307,200 bytes
    // is still fatal and only 307,201 is large enough to take the blame. The abort count goes
    // before the size: at 3 the operation ends although 5,000,000 bytes is far above the average
    // of 100.
    const std::vector<Case> cases = {
        {"quiet: the object fails", 0, 0, 0, 0, 10, 11, TXN_ST_FAILED, 0, 0},
        {"third abort in a row is fatal", 1, 3, 10, 1000, 5000000, 11, TXN_ST_FATAL, 11, 3},
        {"reason 12 blames the object", 1, 0, 0, 0, 10, 12, TXN_ST_FAILED, 0, 1},
        {"few commits, small object", 1, 1, 2, 200, 307200, 11, TXN_ST_FATAL, 11, 2},
        {"few commits, large object", 1, 0, 2, 200, 307201, 11, TXN_ST_FAILED, 0, 1},
        {"1 MB after ten of 100 KB", 1, 0, 10, 1024000, 1048576, 11, TXN_ST_FAILED, 0, 1},
        {"10 KB after ten of 100 KB", 1, 0, 10, 1024000, 10240, 11, TXN_ST_FATAL, 11, 1},
        {"exactly the average", 1, 0, 4, 4000, 1000, 11, TXN_ST_FAILED, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        txn.verbose = c.verbose;
        // Both input and result: the call adds one to it, except in quiet mode or when it already
        // stands at 3. It is therefore set again for each row.
        txn.metricAborts = c.aborts;
        txn.objCount = c.objCount;
        txn.totalBytes = c.total;
        item.attrib.size = c.size;
        item.rc = 0;
        RetCode fatal = 12345;
        // Through the abort table, as the flush reaches it: one object sent.
        EXPECT_EQ(c.state, findAbortState(&txn, &item, c.reason, 1, &fatal));
        EXPECT_EQ(c.fatal, fatal);
        EXPECT_EQ(c.abortsAfter, txn.metricAborts);
        // Only a failed object carries the reason in its rc; for the fatal rows the reason is
        // checked in fatal instead.
        if (c.state == TXN_ST_FAILED) {
            EXPECT_EQ((int32)c.reason, item.rc);
        }
    }
}

// Reason 9 can call the callback twice: first as a question with rc 0, then as a notice with rc 1.
// In the first row 908 answers the question, and the notice then finds the script empty and gets
// 140, which lets the wait go ahead: rc stays 1, mountWait goes from 1 to 2 and the object is
// pending. Mode 909 skips the question, and mode 912 skips both calls and fails the object with
// 159.
TEST_F(TxnTables, MediaWaitQuestion)
{
    struct Case {
        const char *what; int mode; int asked; uint32 sent; int split;
        std::vector<int> answers;
        std::vector<int> wantSeen;     // rc at each callback call
        uint32 wantState; int32 wantRc; int wantMountWait; int wantModeAfter; RetCode wantFatal;
    };
    const int P = TXN_ST_PENDING, A = TXN_ST_ALONE, F = TXN_ST_FAILED;
    // An answer that is recognised becomes the new mode, as 909, 912 and 101 show in
    // wantModeAfter. The split flag matters in two ways: with two objects sent it avoids the
    // question altogether, and with one sent it adds ALONE to the pending state after the wait.
    const std::vector<Case> cases = {
        {"prompt, wait", 908, 0, 1, 0, {908}, {0, 1}, (uint32)P, 1, 2, 908, 0},
        {"prompt, wait, split", 908, 0, 1, 1, {908}, {0, 1}, (uint32)(P | A), 1, 2, 908, 0},
        {"prompt, wait for good", 908, 0, 1, 0, {909}, {0, 1}, (uint32)P, 1, 2, 909, 0},
        {"prompt, skip", 908, 0, 1, 0, {912}, {0}, (uint32)F, 159, 1, 912, 0},
        {"prompt, stop", 908, 0, 1, 0, {101}, {0}, TXN_ST_FATAL, 0, 1, 101, 101},
        {"no prompt: told only", 909, 0, 1, 0, {}, {1}, (uint32)P, 1, 2, 909, 0},
        {"asked already this abort", 908, 1, 1, 0, {}, {}, (uint32)P, 0, 2, 908, 0},
        {"skipping: nobody asked", 912, 0, 1, 0, {}, {}, (uint32)F, 159, 1, 912, 0},
        {"two sent, split", 908, 0, 2, 1, {}, {}, (uint32)(P | A), 0, 1, 908, 0},
        {"two sent, no split: asked", 908, 0, 2, 0, {908}, {0, 1}, (uint32)P, 1, 2, 908, 0},
        // An answer the question does not know resets the mode and waits.
        {"unknown first answer", 908, 0, 1, 0, {555}, {0}, (uint32)P, 0, 2, 908, 0},
        // An unknown answer to the notice leaves the object failed, never stateless.
        {"unknown notice answer", 909, 0, 1, 0, {777}, {1}, (uint32)F, 159, 1, 909, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The call can write the answer back into mediaMode, so a row ending in 912 would keep the
        // next one from asking at all. The flags after it are set again for the same reason: a
        // mediaAsked left at 1 silences the question.
        txn.mediaMode = c.mode;
        txn.mediaAsked = c.asked;
        txn.mediaSplit = c.split;
        item.rc = 0;
        item.mountWait = 1;
        // A new script also empties seenRc; otherwise the calls of earlier rows would be counted
        // in this one.
        script = MediaScript{};
        script.answers = c.answers;
        RetCode fatal = 12345;
        EXPECT_EQ(c.wantState, findAbortState(&txn, &item, 9, c.sent, &fatal));
        EXPECT_EQ(c.wantFatal, fatal);
        EXPECT_EQ(c.wantSeen, script.seenRc);
        EXPECT_EQ(c.wantRc, item.rc);
        EXPECT_EQ(c.wantMountWait, item.mountWait);
        EXPECT_EQ(c.wantModeAfter, txn.mediaMode);
    }
}

// The result names the rule that fired: 1 for bytes, 2 for items, 3 for destination, 0 for no
// flush. The byte limit is inclusive: 400 + 600 = 1,000 still fits and 400 + 601 does not. The
// item rule fires once the list already holds maxItems entries, so 3 flushes and 2 does not.
TEST(TxnFlushRule, BytesItemsAndDestination)
{
    Transaction txn{};
    txn.byteLimit = 1000;
    txn.maxItems = 3;
    // An array of its own, so the row that passes the literal "BACKUPPOOL" has a different address
    // with the same text. Its result of 0 shows that destinations are compared by content and not
    // by pointer.
    char dest[] = "BACKUPPOOL";
    struct Case {
        const char *what; uint64 queued; uint16 items; const char *last; uint64 estimate;
        const char *dest; int want;
    };
    const std::vector<Case> cases = {
        {"empty list, object alone passes the limit", 0, 0, nullptr, 5000, dest, 1},
        {"exactly the limit", 400, 1, dest, 600, dest, 0},
        {"one byte more", 400, 1, dest, 601, dest, 1},
        {"item limit", 0, 3, nullptr, 0, nullptr, 2},
        {"below the item limit", 0, 2, nullptr, 0, nullptr, 0},
        {"another destination", 10, 1, dest, 10, "BIGPOOL", 3},
        {"same destination", 10, 1, dest, 10, "BACKUPPOOL", 0},
        {"no data: destination does not count", 10, 1, dest, 0, "BIGPOOL", 0},
        {"no destination yet", 10, 1, nullptr, 10, "BIGPOOL", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        txn.txnBytes = c.queued;
        txn.itemCount = c.items;
        txn.lastDest = (char *)c.last;
        EXPECT_EQ(c.want, tlFlushRule(&txn, c.estimate, c.dest));
    }
}

// Compression is taken from the transaction only above an estimate of 1,024. Serialization comes
// from the backup group for files and from the archive group for archived files, and is 0 for
// kinds such as REBIND. The two groups hold different values, 2 and 1, so that a mix-up would
// show.
TEST(TxnItemInit, CompressionThresholdAndSerialization)
{
    mpPoolInit();
    Transaction txn{};
    TxnBlock items[2]{};
    txn.items = items;
    txn.maxItems = 2;
    txn.txnPool = mpCreate(4);
    ASSERT_NE(-1, txn.txnPool);
    txn.compressState = 2;
    txn.verbose = 1;
    bcgEntry_t bcg{};
    bcg.serialization = 2;
    acgEntry_t acg{};
    acg.serialization = 1;
    mcEntry_t mc{};
    mc.bcg = &bcg;
    mc.acg = &acg;
    fileSpec_t *spec = fmNewFileSpec("/fs", "/d", "/f");
    ASSERT_NE(nullptr, spec);
    struct Case { int kind; uint64 estimate; uint8 compress; uint8 ser; int mountWait; };
    const std::vector<Case> cases = {
        {TXN_KIND_FILE, 1024, 0, 2, 1},          // a file of 1,014 bytes
        {TXN_KIND_FILE, 1025, 2, 2, 1},          // one of 1,015
        {TXN_KIND_DIR, 0, 0, 3, 1},              // shared static is dynamic for a directory
        {TXN_KIND_ARCHFILE, 5000, 2, 1, 1},
        {TXN_KIND_ARCHDEL, 5000, 0, 0, 1},
        {TXN_KIND_REBIND, 5000, 0, 0, 1},
        {TXN_KIND_MOUNTPOINT, 5000, 2, 0, 1},
    };
    Attrib a{};
    a.mcEntry = &mc;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(0u, InitializeTxnItem(&txn, c.kind, spec, &a, c.estimate, "desc", 7, 3, 9));
        // Each round finds its result in slot 0, so the set-up call does not move on to the next
        // slot by itself.
        const TxnBlock &it = items[0];
        EXPECT_EQ(c.compress, it.compress);
        EXPECT_EQ(c.ser, it.serialization);
        EXPECT_EQ(c.mountWait, it.mountWait);
        EXPECT_EQ(0u, it.state);
        EXPECT_STREQ("desc", it.description);
        EXPECT_STREQ("/f", it.fileSpec->ll);
        EXPECT_EQ(7u, it.objId);
    }
    // Without verbose the same kind of item starts with mountWait 2 instead of 1, and a null
    // description is accepted and stays null.
    txn.verbose = 0;
    ASSERT_EQ(0u, InitializeTxnItem(&txn, TXN_KIND_FILE, spec, &a, 10, nullptr, 0, 0, 0));
    EXPECT_EQ(2, items[0].mountWait);
    EXPECT_EQ(nullptr, items[0].description);
    fmDeleteFileSpec(spec);
    mpDestroy(txn.txnPool);
}

// The ENDTXN test flag: a value aborts with that reason; without one the terminal decides.
std::vector<std::string> gLines;
// Stands in for the terminal: 0 means a line was delivered and 1 means there is no more input.
// Lines longer than the caller's buffer are cut to fit.
int scriptedLines(const char *, char *buffer, size_t size)
{
    if (gLines.empty())
        return 1;
    snprintf(buffer, size, "%s", gLines.front().c_str());
    gLines.erase(gLines.begin());
    return 0;
}

TEST(TxnEndTxnFlag, ValueOrPrompt)
{
    memset(trTestVec, 0, sizeof(trTestVec));
    // The reader is a global hook, so the saved one must be put back at the end or later tests
    // would read from the script.
    txnLineReader_t saved = txnEndTxnLineReader;
    txnEndTxnLineReader = scriptedLines;
    struct Case {
        uint8 set; int32 value; std::vector<std::string> lines; uint8 vote; uint8 reason;
    };
    // A set flag with a nonzero value votes 2 with that value and needs no input. With value 0 the
    // first line is the yes or no, in either case, and the second is the reason; "junk" still
    // aborts, with reason 0. A "n" or the end of input leaves the vote at 1.
    const std::vector<Case> cases = {
        {0, 0, {}, 1, 0},
        {1, 11, {}, 2, 11},
        {1, 0, {"y", "12"}, 2, 12},
        {1, 0, {"Y", "junk"}, 2, 0},
        {1, 0, {"n"}, 1, 0},
        {1, 0, {}, 1, 0},
    };
    for (const Case &c : cases) {
        trTestVec[TF_ENDTXN].set = c.set;
        trTestVec[TF_ENDTXN].value = c.value;
        gLines = c.lines;
        // These are also the results expected when nothing aborts, so the rows with vote 1 pass if
        // the call leaves both alone.
        uint8 vote = 1, reason = 0;
        txnEndTxnTestVote(&vote, &reason);
        EXPECT_EQ(c.vote, vote);
        EXPECT_EQ(c.reason, reason);
    }
    txnEndTxnLineReader = saved;
    memset(trTestVec, 0, sizeof(trTestVec));
}

}  // namespace
