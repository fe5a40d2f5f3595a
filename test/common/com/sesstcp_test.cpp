// A session over the real TCP/IP method against a loopback peer: a transaction, SignOff, and the error paths.
#include <thread>
#include "comm_fixture.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/sessstate.h"
#include "common/com/sessverb.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbs.h"
#include "common/opt/optobj.h"

namespace {

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s.push_back((char)b);
    return s;
}

// A clock that runs 4 seconds per reading, so that the 10-second wait for a lost peer passes in
// a few real seconds.
int64 gFakeSec = 0;
void fastClock(timeValue *now)
{
    gFakeSec += 4;
    now->sec = gFakeSec;
    now->usec = 0;
}

class SessTcpTest : public ::testing::Test {
protected:
    LoopbackPeer peer;
    std::unique_ptr<clientOptions> opts{new clientOptions()};
    Sess_o *sess = nullptr;

    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        memset(trTestVec, 0, sizeof(trTestVec));
        psSetRawSocketFuncs(nullptr);
        initGlobalTerminateTable();
        ASSERT_NE(0, peer.port());
        snprintf(opts->tcpserveraddress, sizeof(opts->tcpserveraddress), "127.0.0.1");
        opts->tcpport = peer.port();
        opts->tcpbuffsize = 31744;
        opts->commmethod = COMM_TCPIP;
        sess = new_SessionObject(opts.get());
        ASSERT_NE(nullptr, sess);
        sess->sessFillSCBstartUp(sess, "127.0.0.1", peer.port(), "NODE", COMM_TCPIP, 0, "");
        ASSERT_EQ(0u, sess->sessInit(sess));
        ASSERT_EQ(0u, sess->sessOpen(sess));
        ASSERT_GE(peer.accept(), 0);
    }

    void TearDown() override
    {
        delete_SessionObject(sess);
        commGlobalTerminate();
        hvClockSource = hvMonotonicClock;
    }
};

// The client's output stays in its buffer until it reads; the server must go by lengths only.
TEST_F(SessTcpTest, TransactionThenSignOff)
{
    std::thread server([&] {
        EXPECT_EQ(bytes({0x00, 0x04, 0x12, 0xA5, 0x00, 0x06, 0x13, 0xA5, 1, 0}), peer.readExactly(10));
        // The answer in two pieces, the second after a pause.
        peer.send(bytes({0x00, 0x06, 0x13}));
        usleep(20000);
        peer.send(bytes({0xA5, 1, 0}));
    });
    ASSERT_EQ(0u, cuBeginTxn(sess));
    uint8 vote = 1, reason = 0;
    ASSERT_EQ(0u, cuEndTxn(sess, &vote, &reason));
    server.join();
    EXPECT_EQ(1, vote);
    EXPECT_EQ(0, reason);

    char addr[COMM_VALUE_SIZE];
    EXPECT_EQ(1, sess->sessGetCommAddrString(sess, addr));
    EXPECT_STREQ("127.0.0.1", addr);

    ASSERT_EQ(0u, sess->sessClose(sess));
    EXPECT_EQ(bytes({0x00, 0x04, 0x14, 0xA5}), peer.readExactly(4));
    EXPECT_EQ("", peer.readExactly(1, 2000));   // then the end of the connection
    EXPECT_TRUE(sess->sessIsInit(sess));
}

TEST_F(SessTcpTest, CoalescedVerbsAreReadOneByOne)
{
    std::string ext = bytes({0, 0, 8, 0xA5, 0, 0, 1, 0, 0, 0, 0, 16, 'd', 'a', 't', 'a'});
    peer.send(bytes({0x00, 0x04, VB_Ping, 0xA5}) + ext + bytes({0x00, 0x06, VB_EndTxn, 0xA5, 2, 2}));
    uint8 *buf = sess->sessGetBufferP(sess);
    uint32 cap = sessGetBufferSize(sess);
    ASSERT_EQ(0u, sess->sessRecvVerb(sess, buf, cap));
    EXPECT_EQ(VB_Ping, vbCode(buf));
    ASSERT_EQ(0u, sess->sessRecvVerb(sess, buf, cap));
    EXPECT_EQ(VB_ExtendedData, vbCode(buf));
    EXPECT_EQ(ext, std::string((char *)buf, 16));
    uint8 vote, reason;
    ASSERT_EQ(0u, cuGetEndTxn(sess, &vote, &reason));
    EXPECT_EQ(2, vote);
    EXPECT_EQ(2, reason);
}

// After a transfer error the session closes on the spot and the server sees no SignOff.
TEST_F(SessTcpTest, ABadVerbEndsTheSessionWithoutSignOff)
{
    peer.send(bytes({0x00, 0x06, VB_EndTxn, 0x5A, 1, 0}));
    uint8 vote = 1, reason = 0;
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuEndTxn(sess, &vote, &reason));
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_ERRORFLAG));
    EXPECT_TRUE(sess->sessIsInit(sess));
    EXPECT_EQ(bytes({0x00, 0x06, 0x13, 0xA5, 1, 0}), peer.readExactly(6));
    EXPECT_EQ("", peer.readExactly(1, 2000));
    EXPECT_EQ(0u, sess->sessClose(sess));
}

TEST_F(SessTcpTest, APeerThatClosesMidVerbGivesAConnectionError)
{
    hvClockSource = fastClock;
    peer.send(bytes({0x00, 0x40, VB_Data, 0xA5, 'p', 'a', 'r', 't'}));
    peer.closeConn();
    uint8 *buf = sess->sessGetBufferP(sess);
    EXPECT_EQ(RC_COMM_FAILED, sess->sessRecvVerb(sess, buf, sessGetBufferSize(sess)));
    EXPECT_TRUE(sess->sessIsInit(sess));
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_ERRORFLAG));
    // The session opens again without a new init.
    EXPECT_EQ(0u, sess->sessOpen(sess));
    EXPECT_GE(peer.accept(), 0);
}

} // namespace
