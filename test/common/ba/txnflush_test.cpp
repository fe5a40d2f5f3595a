// The flush's passes over a scripted server: notify order, serialization of objects that change while sent, retries, object-related aborts and the resume after a lost connection.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "common/ba/txnflush.h"
#include "common/ba/txnlist.h"
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/filem/fmspec.h"
#include "common/opt/optobj.h"
#include "common/pol/polbind.h"
#include "common/pol/polobj.h"
#include "common/com/sessattr.h"
#include "common/unx/psfile.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

namespace {

// The server's side: archive-delete items (one verb each, no files) stand for any item.
struct FakeServer {
    std::map<uint64, std::vector<RetCode>> sendResults;  // per object id, per attempt
    std::map<uint64, size_t> attempts;
    std::vector<std::pair<uint8, uint8>> votes;          // answers to commit votes; then 1, 0
    int dropAtEndTxn = 0;                                // this EndTxn's answer is lost
    int endTxns = 0;
    std::vector<std::string> log;
    uint8 replyVote = 0, replyReason = 0;
    bool lost = false;
};
FakeServer gServer;

uint64 be64(const uint8 *p)
{
    uint64 v = 0;
    for (int i = 0; i < 8; i++)
        v = v << 8 | p[i];
    return v;
}

RetCode fakeSend(Sess_o *, uint8 *verb)
{
    FakeServer &s = gServer;
    if (s.lost)
        return RC_COMM_FAILED;
    switch (verb[2]) {
    case 18:
        s.log.push_back("begin");
        return 0;
    case 136: {
        uint64 id = be64(verb + 4);
        size_t k = s.attempts[id]++;
        const std::vector<RetCode> &r = s.sendResults[id];
        RetCode rc = k < r.size() ? r[k] : r.empty() ? 0 : r.back();
        s.log.push_back("del " + std::to_string(id) + (rc ? " rc " + std::to_string((int)rc) : ""));
        return rc;
    }
    case 19: {
        s.endTxns++;
        uint8 vote = verb[4], reason = verb[5];
        s.log.push_back("end " + std::to_string(vote) + " " + std::to_string(reason));
        if (s.dropAtEndTxn == s.endTxns) {
            s.lost = true;
            return 0;
        }
        if (vote != 1) {
            s.replyVote = vote;
            s.replyReason = reason;
        } else if (!s.votes.empty()) {
            s.replyVote = s.votes.front().first;
            s.replyReason = s.votes.front().second;
            s.votes.erase(s.votes.begin());
        } else {
            s.replyVote = 1;
            s.replyReason = 0;
        }
        if (s.replyVote == 1)
            s.log.back() += " commit";
        return 0;
    }
    default:
        return 0;
    }
}

RetCode fakeRecv(Sess_o *, uint8 *buffer, uint32 capacity)
{
    if (gServer.lost || capacity < 6)
        return RC_COMM_FAILED;
    const uint8 v[6] = {0, 6, 19, 0xA5, gServer.replyVote, gServer.replyReason};
    memcpy(buffer, v, sizeof v);
    return 0;
}

RetCode fakeFlush(Sess_o *) { return 0; }

struct Seen {
    std::vector<std::string> ids;
    int failedAnswer = 140;
};
int recordNotify(int id, void *data, void *cbData)
{
    Seen *s = (Seen *)cbData;
    if (id == TXN_NOTIFY_TIMER) {
        s->ids.push_back("67");
        return 140;
    }
    const TxnBlock *b = (const TxnBlock *)data;
    std::string e = std::to_string(id) + ":" + std::to_string(b->objId);
    if (id == TXN_NOTIFY_FAILED || id == TXN_NOTIFY_SENT)
        e += " rc " + std::to_string(b->rc);
    s->ids.push_back(e);
    return id == TXN_NOTIFY_FAILED ? s->failedAnswer : 140;
}

class TxnFlush : public ::testing::Test {
protected:
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    Transaction *txn = nullptr;
    fileSpec_t *spec = nullptr;
    Seen seen;

    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        memset(trTestVec, 0, sizeof(trTestVec));
        gServer = FakeServer{};
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        optionObjectP = opt;
        opt->values->changingretries = 4;
        opt->values->commrestartduration = 0;
        sess = new_SessionObject(opt->values);
        ASSERT_NE(nullptr, sess);
        sess->sessSendVerb = fakeSend;
        sess->sessRecvVerb = fakeRecv;
        sess->sessFlushVerb = fakeFlush;
        txn = tlNewTransaction(sess, recordNotify, 0, &seen);
        ASSERT_NE(nullptr, txn);
        ASSERT_NE(nullptr, tlInitialzeEx(txn, 1u << 20, 16, 1));
        ASSERT_EQ(0u, tlInit(txn));
        spec = fmNewFileSpec("/fs", "/d", "/f");
    }
    void TearDown() override
    {
        fmDeleteFileSpec(spec);
        tlDeleteTransaction(txn);
        delete_SessionObject(sess);
        delete_optionObject(opt);
        optionObjectP = nullptr;
        commGlobalTerminate();
    }
    void queue(uint64 id, uint8 serialization = 0)
    {
        Attrib a{};
        ASSERT_EQ(0u, tlArchDel(txn, spec, &a, id));
        txn->items[txn->itemCount - 1].serialization = serialization;
    }
};

using Strings = std::vector<std::string>;

TEST_F(TxnFlush, ThreeItemsInOneTransaction)
{
    queue(1), queue(2), queue(3);
    ASSERT_EQ(0u, PrivFlush(txn));
    EXPECT_EQ((Strings{"begin", "del 1", "del 2", "del 3", "end 1 0 commit"}), gServer.log);
    EXPECT_EQ((Strings{"64:1", "69:1 rc 0", "64:2", "69:2 rc 0", "64:3", "69:3 rc 0", "67",
                       "65:1", "65:2", "65:3"}),
              seen.ids);
    EXPECT_EQ(0, txn->itemCount);  // the list starts afresh
}

// A lone item is reported sent after the server's vote: rc 0 when committed, 157 when not.
TEST_F(TxnFlush, LoneItemIsReportedSentAfterTheVote)
{
    gServer.votes = {{2, 15}};
    queue(7);
    ASSERT_EQ(0u, PrivFlush(txn));
    EXPECT_EQ((Strings{"begin", "del 7", "end 1 0", "begin", "del 7", "end 1 0 commit"}),
              gServer.log);
    EXPECT_EQ((Strings{"64:7", "67", "69:7 rc 157", "64:7", "67", "69:7 rc 0", "65:7"}), seen.ids);
}

// An object that changes at every send (153), by the serialization of its copy group.
TEST_F(TxnFlush, ChangingObjectBySerialization)
{
    struct Case { const char *what; uint8 ser; size_t sends; bool committed; };
    const std::vector<Case> cases = {
        {"static: fails after the first attempt", 1, 1, false},
        {"shared static: five attempts, then failed", 2, 5, false},
        {"shared dynamic: the fifth attempt is kept", 3, 5, true},
        {"dynamic: the first attempt is kept", 4, 1, true},
        {"no serialization: given up like shared static", 0, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gServer = FakeServer{};
        gServer.sendResults[9] = {TXN_RC_CHANGED};
        seen.ids.clear();
        ASSERT_EQ(0u, tlInit(txn));
        queue(9, c.ser);
        ASSERT_EQ(0u, PrivFlush(txn));
        EXPECT_EQ(c.sends, gServer.attempts[9]);
        size_t aborts = 0, commits = 0;
        for (const std::string &l : gServer.log) {
            aborts += l == "end 2 3";
            commits += l == "end 1 0 commit";
        }
        EXPECT_EQ(c.committed ? 1u : 0u, commits);
        EXPECT_EQ(c.committed ? c.sends - 1 : c.sends, aborts);
        EXPECT_EQ(c.committed ? "65:9" : "66:9 rc 153", seen.ids.back());
    }
}

// An object that fails to be read every time is tried five times, then reported failed.
TEST_F(TxnFlush, RetriesEndAfterFiveAttempts)
{
    gServer.sendResults[4] = {RC_READ_ERROR};
    queue(3), queue(4), queue(5);
    ASSERT_EQ(0u, PrivFlush(txn));
    EXPECT_EQ(5u, gServer.attempts[4]);
    // Item 3 went in the first transaction, which the client aborted for item 4.
    EXPECT_EQ(2u, gServer.attempts[3]);
    EXPECT_EQ(1u, gServer.attempts[5]);
    size_t failed4 = 0, committed3 = 0, committed5 = 0;
    for (const std::string &e : seen.ids) {
        failed4 += e == "66:4 rc 152";
        committed3 += e == "65:3";
        committed5 += e == "65:5";
    }
    EXPECT_EQ(1u, failed4);
    EXPECT_EQ(1u, committed3);
    EXPECT_EQ(1u, committed5);
}

// Reason 2 for three items: each alone; the first, refused alone again, fails with rc 2.
TEST_F(TxnFlush, ObjectRelatedAbortSendsEachAlone)
{
    gServer.votes = {{2, 2}, {2, 2}};
    queue(1), queue(2), queue(3);
    ASSERT_EQ(0u, PrivFlush(txn));
    EXPECT_EQ((Strings{"begin", "del 1", "del 2", "del 3", "end 1 0", "begin", "del 1", "end 1 0",
                       "begin", "del 2", "end 1 0 commit", "begin", "del 3", "end 1 0 commit"}),
              gServer.log);
    int failed1 = 0;
    for (const std::string &e : seen.ids)
        failed1 += e == "66:1 rc 2";
    EXPECT_EQ(1, failed1);
}

// A fatal reason ends the flush with it and leaves nothing committed; what the aborted
// transaction carried is not stored, so each of its objects is reported failed, once, with the
// server's reason.
TEST_F(TxnFlush, FatalReasonEndsTheFlush)
{
    gServer.votes = {{2, 40}};
    queue(1), queue(2);
    EXPECT_EQ(40u, PrivFlush(txn));
    for (const std::string &e : seen.ids)
        EXPECT_EQ(std::string::npos, e.find("65:")) << e;
    for (const char *failed : {"66:1 rc 40", "66:2 rc 40"})
        EXPECT_EQ(1, std::count(seen.ids.begin(), seen.ids.end(), std::string(failed))) << failed;
}

// A full store (reason 11) with several objects sent: the first, sent alone, is refused again
// and ends the flush; the others, sent with the aborted transaction and waiting for their own,
// fail with it rather than stay counted as sent.
TEST_F(TxnFlush, FullStoreFailsEachObject)
{
    gServer.votes = {{2, 11}, {2, 11}, {2, 11}, {2, 11}};
    queue(1), queue(2), queue(3);
    EXPECT_EQ(11u, PrivFlush(txn));
    for (const std::string &e : seen.ids)
        EXPECT_EQ(std::string::npos, e.find("65:")) << e;
    for (const char *failed : {"66:1 rc 11", "66:2 rc 11", "66:3 rc 11"})
        EXPECT_EQ(1, std::count(seen.ids.begin(), seen.ids.end(), std::string(failed))) << failed;
}

// Without re-opening, a connection lost at EndTxn ends the flush with the loss, and nothing is
// reported committed.
TEST_F(TxnFlush, LostConnectionWithoutReopen)
{
    gServer.dropAtEndTxn = 1;
    queue(1), queue(2);
    EXPECT_EQ(RC_COMM_FAILED, PrivFlush(txn));
    for (const std::string &e : seen.ids)
        EXPECT_EQ(std::string::npos, e.find("65:")) << e;
}

// Resuming after a reconnection keeps what was done: committed items are not sent again.
TEST_F(TxnFlush, ResumeSendsOnlyItemsNotDone)
{
    gServer.votes = {{2, 2}};
    gServer.dropAtEndTxn = 3;              // pass 3 (item 2 alone) loses its answer
    queue(1), queue(2), queue(3);
    RetCode first = PrivFlush2(txn);
    EXPECT_EQ(RC_COMM_FAILED, first);
    // What the reconnection leaves: a new connection, the transaction gone.
    gServer.lost = false;
    gServer.dropAtEndTxn = 0;
    txn->txnOpen = 0;
    txn->resumeFlush = 1;
    ASSERT_EQ(0u, PrivFlush2(txn));
    txn->resumeFlush = 0;
    EXPECT_EQ(2u, gServer.attempts[1]);    // the first pass and its own commit, never after
    EXPECT_EQ(3u, gServer.attempts[2]);    // the first pass, the lost pass, the resend
    EXPECT_EQ(2u, gServer.attempts[3]);
    size_t commits1 = 0;
    for (const std::string &e : seen.ids)
        commits1 += e == "65:1";
    EXPECT_EQ(1u, commits1);
}

// Items the list refuses: reported with id 66 and dropped, or the list aborted when the
// callback does not go on.
TEST_F(TxnFlush, RefusedItems)
{
    bcgEntry_t bcg{};
    bcg.destination = (char *)"BACKUPPOOL";
    mcEntry_t withBackup{}, archiveOnly{};
    withBackup.bcg = &bcg;
    struct Case {
        const char *what; uint32 type; int kind; mcEntry_t *mc; uint32 bind; uint32 cgId;
        bool otherOwner; int32 wantRc;
    };
    const std::vector<Case> cases = {
        {"selective, another user's file", TXN_TYPE_SELECTIVE, TXN_KIND_FILE, &withBackup,
         PB_KIND_DEFAULT, 21, true, TXN_RC_NOT_OWNER},
        {"selective, excluded", TXN_TYPE_SELECTIVE, TXN_KIND_FILE, &withBackup, PB_KIND_EXCLUDED,
         21, false, RC_EXCLUDED},
        {"selective, no backup copy group", TXN_TYPE_SELECTIVE, TXN_KIND_FILE, &archiveOnly,
         PB_KIND_DEFAULT, 21, false, RC_NO_BACKUP_CG},
        {"selective, excluded directory", TXN_TYPE_SELECTIVE, TXN_KIND_DIR, &withBackup,
         PB_KIND_EXCLUDED, 21, false, RC_EXCLUDED},
        {"incremental, no class", TXN_TYPE_INCR, TXN_KIND_FILE, nullptr, PB_KIND_DEFAULT, 21,
         false, RC_NO_BACKUP_CG},
        {"archive, no archive copy group", TXN_TYPE_ARCHIVE, TXN_KIND_ARCHFILE, &withBackup,
         PB_KIND_DEFAULT, 0, false, RC_NO_ARCHIVE_CG},
        {"selective, accepted", TXN_TYPE_SELECTIVE, TXN_KIND_FILE, &withBackup, PB_KIND_DEFAULT,
         21, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int answer : {140, 101}) {
            seen.ids.clear();
            seen.failedAnswer = answer;
            ASSERT_EQ(0u, tlInit(txn));
            tlSetTxnType(txn, c.type);
            sess->sessSetString(sess, SATTR_OWNER, c.otherOwner ? "someone" : "");
            Attrib a{};
            a.objType = c.kind == TXN_KIND_DIR ? OBJ_KIND_DIR : OBJ_KIND_FILE;
            a.size = 100;
            a.mcEntry = c.mc;
            a.cgId = c.cgId;
            a.dep.uid = psGetRuid() + 1;
            pbSetBindKind(&a, c.bind);
            RetCode rc = c.type == TXN_TYPE_ARCHIVE ? tlArchFile(txn, c.kind, spec, &a, "d")
                                                    : tlBackObj(txn, c.kind, spec, &a);
            if (c.wantRc == 0) {
                EXPECT_EQ(0u, rc);
                EXPECT_EQ(1, txn->itemCount);
                EXPECT_TRUE(seen.ids.empty());
                break;
            }
            ASSERT_EQ(1u, seen.ids.size());
            EXPECT_EQ("66:0 rc " + std::to_string(c.wantRc), seen.ids[0]);
            EXPECT_EQ(0, txn->itemCount);
            EXPECT_EQ(answer == 140 ? 0u : 101u, rc);
            // A stop aborts the list: no pool until the next tlInit.
            EXPECT_EQ(answer == 140, txn->txnPool != -1);
        }
    }
    sess->sessSetString(sess, SATTR_OWNER, "");
}

}  // namespace
