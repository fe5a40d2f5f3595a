// Transaction verbs and the answer-stream step against a scripted server end of the session.
#include "../com/sess_fixture.h"
#include "common/cu/cubody.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbs.h"

namespace {

class TxnTest : public SessTest {
protected:
    void SetUp() override
    {
        SessTest::SetUp();
        openSession();
    }
};

struct SmallCase {
    const char *name;
    RetCode (*build)(Sess_o *);
    std::string wire;
};

TEST_F(TxnTest, SmallVerbsGoOutByteForByte)
{
    const SmallCase cases[] = {
        {"BeginTxn", [](Sess_o *s) { return cuBeginTxn(s); }, bytes({0x00, 0x04, 0x12, 0xA5})},
        {"BeginTxnEnhanced", [](Sess_o *s) { return cuBeginTxnEnhanced(s, (1ull << 32) + 5); },
         bytes({0x00, 0x14, 0xC4, 0xA5, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"ConfirmResp", [](Sess_o *s) { return cuConfirmResp(s, 1); }, bytes({0x00, 0x05, 0x0A, 0xA5, 1})},
        {"ConfirmRespNum", [](Sess_o *s) { return cuConfirmRespNum(s, 2, 0); },
         bytes({0x00, 0x07, 0x56, 0xA5, 2, 0, 0})},
        {"ConfirmRespNum 300", [](Sess_o *s) { return cuConfirmRespNum(s, 1, 300); },
         bytes({0x00, 0x07, 0x56, 0xA5, 1, 1, 44})},
        {"MediaMountResp", [](Sess_o *s) { return cuMediaMountResp(s, 2); }, bytes({0x00, 0x05, 0x58, 0xA5, 2})},
        {"EndTxnResp", [](Sess_o *s) { return cuEndTxnResp(s, 2, 7); }, bytes({0x00, 0x06, 0x54, 0xA5, 2, 7})},
    };
    for (const SmallCase &c : cases) {
        ASSERT_EQ(0u, c.build(sess)) << c.name;
        EXPECT_EQ(c.wire, serverReceived()) << c.name;
    }
}

// The small verbs never touch what the caller holds in the session's buffer.
TEST_F(TxnTest, SmallVerbsLeaveTheSessionBufferAlone)
{
    uint8 *buf = sess->sessGetBufferP(sess);
    memset(buf, 0x5C, 64);
    cuBeginTxn(sess);
    cuConfirmRespNum(sess, 1, 2);
    serverSends(bytes({0x00, 0x05, VB_ConfirmResp, 0xA5, 1}));
    EXPECT_EQ(0u, cuConfirm(sess));
    for (int i = 0; i < 64; i++)
        ASSERT_EQ(0x5C, buf[i]) << i;
}

TEST_F(TxnTest, EndTxnSendsTheVoteAndReturnsTheServers)
{
    serverSends(bytes({0x00, 0x06, VB_EndTxn, 0xA5, 2, 5}));
    uint8 vote = 1, reason = 0;
    ASSERT_EQ(0u, cuEndTxn(sess, &vote, &reason));
    EXPECT_EQ(bytes({0x00, 0x06, 0x13, 0xA5, 0x01, 0x00}), serverReceived());
    EXPECT_EQ(2, vote);
    EXPECT_EQ(5, reason);
}

TEST_F(TxnTest, EndTxnWithAPauseStillReadsTheAnswer)
{
    opts->endtxnwait = 2000;
    serverSends(bytes({0x00, 0x06, VB_EndTxn, 0xA5, 1, 0}));
    uint8 vote = 1, reason = 0;
    ASSERT_EQ(0u, cuEndTxn(sess, &vote, &reason));
    EXPECT_EQ(1, vote);
}

struct OutOfStep {
    const char *name;
    std::string answer;
};

TEST_F(TxnTest, EndTxnAnsweredWithAnythingElseIsOutOfSequence)
{
    const OutOfStep cases[] = {
        {"Ping", bytes({0x00, 0x04, VB_Ping, 0xA5})},
        {"EndTxn without its vote", bytes({0x00, 0x04, VB_EndTxn, 0xA5})},
    };
    for (const OutOfStep &c : cases) {
        serverSends(c.answer);
        uint8 vote = 1, reason = 0;
        EXPECT_EQ(RC_PROTOCOL_ERROR, cuEndTxn(sess, &vote, &reason)) << c.name;
        EXPECT_EQ(1, vote) << c.name;
        serverReceived();
    }
    serverSends(bytes({0x00, 0x04, VB_Ping, 0xA5}));
    uint8 vote, reason;
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuGetEndTxn(sess, &vote, &reason));
    serverSends(bytes({0x00, 0x06, VB_EndTxn, 0xA5, 1, 3}));
    EXPECT_EQ(0u, cuGetEndTxn(sess, &vote, &reason));
    EXPECT_EQ(3, reason);
}

TEST_F(TxnTest, EndTxnToAServerThatHasGoneFails)
{
    close(gFake.peer);
    gFake.peer = -1;
    uint8 vote = 1, reason = 0;
    EXPECT_EQ(RC_COMM_FAILED, cuEndTxn(sess, &vote, &reason));
    EXPECT_TRUE(sess->sessIsInit(sess));
}

TEST_F(TxnTest, ConfirmIsYesNoOrOutOfSequence)
{
    const struct {
        const char *name;
        std::string answer;
        RetCode rc;
    } cases[] = {
        {"yes", bytes({0x00, 0x05, VB_ConfirmResp, 0xA5, 1}), 0},
        {"no", bytes({0x00, 0x05, VB_ConfirmResp, 0xA5, 2}), RC_CONFIRM_NO},
        {"Ping", bytes({0x00, 0x04, VB_Ping, 0xA5}), RC_PROTOCOL_ERROR},
        {"answer missing", bytes({0x00, 0x04, VB_ConfirmResp, 0xA5}), RC_PROTOCOL_ERROR},
    };
    for (const auto &c : cases) {
        serverSends(c.answer);
        EXPECT_EQ(c.rc, cuConfirm(sess)) << c.name;
        EXPECT_EQ(bytes({0x00, 0x04, 0x09, 0xA5}), serverReceived()) << c.name;
    }
}

// A query's answer stream: answers, then the server's EndTxn; each step is classified.
TEST_F(TxnTest, AnswerStreamStepsEndWithTheServersVote)
{
    ASSERT_EQ(0u, cuBeginTxn(sess));
    serverSends(bytes({0x00, 0x08, VB_FSQryResp, 0xA5, 1, 2, 3, 4}) + bytes({0x00, 0x06, VB_EndTxn, 0xA5, 1, 0}));
    cuVerbReader r;
    uint32 code;
    ASSERT_EQ(0u, cuRecvAnswer(sess, VB_FSQryResp, &r, &code));
    EXPECT_EQ(VB_FSQryResp, code);
    EXPECT_EQ(0x01020304u, cuGetU32(&r, 4));
    EXPECT_EQ(RC_FINISHED, cuRecvAnswer(sess, VB_FSQryResp, &r, &code));
    EXPECT_EQ(VB_EndTxn, code);

    const struct {
        const char *name;
        std::string verb;
        RetCode rc;
    } ends[] = {
        {"nothing matched", bytes({0x00, 0x06, VB_EndTxn, 0xA5, 2, 2}), 2},
        {"other reason", bytes({0x00, 0x06, VB_EndTxn, 0xA5, 2, 9}), 9},
        {"abort without a reason", bytes({0x00, 0x06, VB_EndTxn, 0xA5, 2, 0}), RC_PROTOCOL_ERROR},
        {"short EndTxn", bytes({0x00, 0x05, VB_EndTxn, 0xA5, 1}), RC_PROTOCOL_ERROR},
        {"another verb", bytes({0x00, 0x04, VB_Ping, 0xA5}), RC_PROTOCOL_ERROR},
    };
    for (const auto &e : ends) {
        serverSends(e.verb);
        EXPECT_EQ(e.rc, cuRecvAnswer(sess, VB_FSQryResp, &r, &code)) << e.name;
    }
    EXPECT_EQ(bytes({0x00, 0x04, 0x12, 0xA5}), serverReceived());
}

} // namespace
