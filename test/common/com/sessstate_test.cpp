// The session state machine: every (state, operation) of the transition table, close, re-init and the event cache.
#include "common/cu/cuverbs.h"
#include "common/mem/hvkem.h"
#include "common/ut/hvlnklst.h"
#include "sess_fixture.h"

static const char trSrcFile[] = "sessstate_test.cpp";

namespace {

// Rows: init, open (first step), open (second step), traffic, close, terminate.
const uint8 kExpectedTable[6][5] = {
    {1, 4, 4, 4, 1},
    {4, 2, 4, 4, 4},
    {4, 4, 3, 4, 4},
    {4, 1, 2, 3, 4},
    {0, 1, 1, 1, 4},
    {0, 0, 4, 4, 4},
};

TEST(SessTransition, TableHasTheSpecifiedThirtyEntries)
{
    for (int op = 0; op < 6; op++) {
        for (int s = 0; s < 5; s++)
            EXPECT_EQ(kExpectedTable[op][s], sessTransition[op][s]) << "row " << op << " state " << s;
    }
    EXPECT_STREQ("sTRANSERR", sessStateName(sTRANSERR));
    EXPECT_STREQ("(invalid)", sessStateName(9));
}

class SessStateTest : public SessTest {
protected:
    // A session really in state s: states 2 and 3 have an open connection.
    void enter(uint32 s)
    {
        if (s == sInit || s == sOpened || s == sSignedOn) {
            ASSERT_EQ(0u, sess->sessInit(sess));
        }
        if (s == sOpened || s == sSignedOn) {
            ASSERT_EQ(0u, sess->sessOpen(sess));
        }
        if (s == sOpened)
            sess->sessSetOpenState(sess);
        if (s == sTRANSERR)
            sess->sessSetUint8(sess, SATTR_STATE, sTRANSERR);
        ASSERT_EQ(s, state());
    }
};

struct OpCase {
    const char *name;
    int row;
    RetCode (*run)(Sess_o *);
};

// Every operation in every state: a forbidden one gives 136 and sTRANSERR, an allowed one its
// row's next state (an open goes on by its second row to sSignedOn).
TEST_F(SessStateTest, EveryOperationInEveryStateFollowsTheTable)
{
    const OpCase ops[] = {
        {"init", SESS_OP_INIT, [](Sess_o *s) { return s->sessInit(s); }},
        {"open", SESS_OP_OPEN, [](Sess_o *s) { return s->sessOpen(s); }},
        {"flush", SESS_OP_TRAFFIC, [](Sess_o *s) { return s->sessFlushVerb(s); }},
        {"close", SESS_OP_CLOSE, [](Sess_o *s) { return s->sessClose(s); }},
        {"terminate", SESS_OP_TERMINATE, [](Sess_o *s) { return s->sessTerminate(s); }},
    };
    for (const OpCase &op : ops) {
        for (uint32 s = sUninit; s <= sTRANSERR; s++) {
            SCOPED_TRACE(std::string(op.name) + " in " + sessStateName(s));
            TearDown();
            SetUp();
            enter(s);
            uint32 next = kExpectedTable[op.row][s];
            RetCode rc = op.run(sess);
            if (next == sTRANSERR) {
                EXPECT_EQ(RC_PROTOCOL_ERROR, rc);
                EXPECT_EQ((uint32)sTRANSERR, state());
            } else {
                EXPECT_EQ(0u, rc);
                uint32 expected = op.row == SESS_OP_OPEN ? kExpectedTable[SESS_OP_OPEN2][next] : next;
                EXPECT_EQ(expected, state());
            }
        }
    }
}

TEST_F(SessStateTest, OpenOfAnUninitialisedSessionIsRefused)
{
    EXPECT_EQ(RC_PROTOCOL_ERROR, sess->sessOpen(sess));
    EXPECT_TRUE(sess->sessIsTransErr(sess));
    EXPECT_EQ(0, gFake.opens);
    // Only an init leaves sTRANSERR.
    EXPECT_EQ(RC_PROTOCOL_ERROR, sess->sessOpen(sess));
    EXPECT_EQ(0u, sess->sessInit(sess));
    EXPECT_TRUE(sess->sessIsInit(sess));
}

TEST_F(SessStateTest, OpenSignsOnBeforeAnyVerbAndCloseSignsOff)
{
    openSession();
    EXPECT_EQ("", serverReceived());
    EXPECT_EQ(0u, sess->sessClose(sess));
    EXPECT_EQ(bytes({0x00, 0x04, 0x14, 0xA5}), serverReceived());
    EXPECT_EQ(1, gFake.flushes);
    EXPECT_EQ(1, gFake.closes);
    EXPECT_TRUE(sess->sessIsInit(sess));
    // A closed session opens again without a new init.
    EXPECT_EQ(0u, sess->sessOpen(sess));
    EXPECT_TRUE(sess->sessIsSignedOn(sess));
}

TEST_F(SessStateTest, CloseOfANewSessionTouchesNothing)
{
    EXPECT_EQ(0u, sess->sessClose(sess));
    EXPECT_TRUE(sess->sessIsUninit(sess));
    EXPECT_EQ(0, gFake.closes);
    EXPECT_EQ(0, gFake.flushes);
}

TEST_F(SessStateTest, CloseAfterAFailedReceiveSendsNoSignOff)
{
    openSession();
    close(gFake.peer);
    gFake.peer = -1;
    uint8 *buf = sess->sessGetBufferP(sess);
    EXPECT_EQ(RC_COMM_FAILED, sess->sessRecvVerb(sess, buf, sessGetBufferSize(sess)));
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_ERRORFLAG));
    EXPECT_TRUE(sess->sessIsInit(sess));
    EXPECT_EQ(1, gFake.closes);
    EXPECT_EQ(0, gFake.flushes);
}

TEST_F(SessStateTest, OpenFailureLeavesTheSessionInitialised)
{
    ASSERT_EQ(0u, sess->sessInit(sess));
    gFake.openRc = RC_HOST_UNKNOWN;
    EXPECT_EQ(RC_HOST_UNKNOWN, sess->sessOpen(sess));
    EXPECT_TRUE(sess->sessIsInit(sess));
    EXPECT_EQ(0, gFake.closes);
}

TEST_F(SessStateTest, InitLoadFailureKeepsTheStateAndSetsTheErrorFlag)
{
    gFake.loadRc = RC_NO_COMM_METHOD;
    EXPECT_EQ(RC_NO_COMM_METHOD, sess->sessInit(sess));
    EXPECT_TRUE(sess->sessIsUninit(sess));
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_ERRORFLAG));
    gFake.loadRc = 0;
    EXPECT_EQ(0u, sess->sessInit(sess));
    EXPECT_EQ(0, sess->sessGetUint8(sess, SATTR_ERRORFLAG));
}

// A terminate of a signed-on session is forbidden and leaves the socket open; the close is
// refused too in sTRANSERR. The next init must not reload over that socket: it closes it,
// without a SignOff.
TEST_F(SessStateTest, InitOutOfTransErrClosesTheConnectionLeftOpen)
{
    openSession();
    EXPECT_EQ(RC_PROTOCOL_ERROR, sess->sessTerminate(sess));
    EXPECT_TRUE(sess->sessIsTransErr(sess));
    EXPECT_EQ(RC_PROTOCOL_ERROR, sess->sessClose(sess));
    EXPECT_EQ(0, gFake.closes);
    EXPECT_EQ(RC_PROTOCOL_ERROR, sess->sessFlushVerb(sess));

    EXPECT_EQ(0u, sess->sessInit(sess));
    EXPECT_EQ(1, gFake.closes);
    EXPECT_EQ(-1, gFake.fd);
    EXPECT_TRUE(sess->sessIsInit(sess));
    EXPECT_EQ("", serverReceived());
    EXPECT_EQ(0u, sess->sessTerminate(sess));
    EXPECT_TRUE(sess->sessIsUninit(sess));
}

TEST_F(SessStateTest, TerminateResetsTheReopenCount)
{
    ASSERT_EQ(0u, sess->sessInit(sess));
    sess->sessSetUint32(sess, SATTR_REOPENCOUNT, 3);
    EXPECT_EQ(0u, sess->sessTerminate(sess));
    EXPECT_EQ(0u, sess->sessGetUint32(sess, SATTR_REOPENCOUNT));
}

uint8 *heapVerb(uint8 code, uint8 payload)
{
    uint8 *v = static_cast<uint8 *>(HV_MALLOC(5));
    const uint8 bytes5[5] = {0x00, 0x05, code, 0xA5, payload};
    memcpy(v, bytes5, 5);
    return v;
}

TEST_F(SessStateTest, CachedEventsGoOutInOrderAndLeaveTheCacheEmpty)
{
    openSession();
    EXPECT_EQ(0u, sess->sessFlushEvent(sess));
    EXPECT_EQ("", serverReceived());
    for (uint8 i = 1; i <= 3; i++)
        ASSERT_EQ(0u, sess->sessCacheEvent(sess, heapVerb(VB_EventLog, i)));
    EXPECT_EQ(0u, sess->sessFlushEvent(sess));
    EXPECT_EQ(bytes({0, 5, 224, 0xA5, 1, 0, 5, 224, 0xA5, 2, 0, 5, 224, 0xA5, 3}), serverReceived());
    EXPECT_TRUE(sess->scb->eventCache->llIsEmpty(sess->scb->eventCache));
}

TEST_F(SessStateTest, AFailingEventSendStillEmptiesTheCache)
{
    openSession();
    for (uint8 i = 1; i <= 3; i++)
        ASSERT_EQ(0u, sess->sessCacheEvent(sess, heapVerb(VB_EventLog, i)));
    gFake.writeRc = RC_COMM_FAILED;
    EXPECT_EQ(0u, sess->sessFlushEvent(sess));
    EXPECT_TRUE(sess->scb->eventCache->llIsEmpty(sess->scb->eventCache));
    EXPECT_TRUE(sess->sessIsInit(sess));
}

} // namespace
