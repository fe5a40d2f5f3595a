// Verb framing: both header forms in, split and coalesced input, every refused header, sends and feedback.
#include <thread>
#include "common/cu/cuverbs.h"
#include "sess_fixture.h"

namespace {

// Runs the verb send, receive and flush paths over a fake connection. Tests write raw bytes on the
// peer's side with serverSends, call the session, then compare the buffer, the session state and
// what serverReceived returns. The shared gFake records the size of each read the session asks
// for, counts closes and flushes, and can be set to fail a write or a flush. SetUp leaves the
// session signed on and the read list empty, so an expected list starts with the test's own first
// receive.
class SessVerbTest : public SessTest {
protected:
    uint8 *buf = nullptr;
    uint32 cap = 0;

    void SetUp() override
    {
        SessTest::SetUp();
        openSession();
        buf = sess->sessGetBufferP(sess);
        cap = sessGetBufferSize(sess);
        gFake.reads.clear();
    }
    RetCode recv() { return sess->sessRecvVerb(sess, buf, cap); }
};

// Builds the 4-byte header form: a big-endian 16-bit length that counts the header too, the code,
// then 0xA5. A 2-byte body gives length 6, so the wire starts 00 06. The length wraps for bodies
// above 65531 bytes.
std::string shortVerb(uint8 code, const std::string &body)
{
    uint16 len = (uint16)(4 + body.size());
    return bytes({len >> 8, len & 0xFF, code, 0xA5}) + body;
}

// Builds the 12-byte header form: a zero short length and the code byte 8 mark it, then the real
// code and the real length follow as big-endian 32-bit values. The length counts the 12 header
// bytes, so a 20-byte body gives 32, written 00 00 00 20.
std::string extendedVerb(uint32 code, const std::string &body)
{
    uint32 len = (uint32)(12 + body.size());
    return bytes({0, 0, 8, 0xA5, (int)(code >> 24), (int)(code >> 16) & 0xFF, (int)(code >> 8) & 0xFF,
                  (int)code & 0xFF, (int)(len >> 24), (int)(len >> 16) & 0xFF, (int)(len >> 8) & 0xFF,
                  (int)len & 0xFF}) + body;
}

struct InCase {
    const char *name;
    std::string wire;
    uint32 code;
    uint32 length;
    std::vector<uint32> reads;     // what the session asks of the connection
};

// One verb per case, whole on the wire: header first, 8 more bytes for the extended form, then
// the rest in one read; a header-only verb is complete after the header.
TEST_F(SessVerbTest, EachHeaderFormIsReadInAtMostThreeReads)
{
    const std::string payload(20, 'x');
    // The small-code case carries a code that also fits the short form, so the form must not be
    // inferred from the code. The largest short verb has length 4 + 32764 = 0x8000, which passes
    // only if the 16-bit length is read as unsigned.
    const InCase cases[] = {
        {"header only", shortVerb(VB_Ping, ""), VB_Ping, 4, {4}},
        {"short", shortVerb(VB_EndTxn, bytes({1, 0})), VB_EndTxn, 6, {4, 2}},
        {"extended 256", extendedVerb(VB_ExtendedData, payload), VB_ExtendedData, 32, {4, 8, 20}},
        {"extended small code", extendedVerb(VB_EndTxn, bytes({2, 9})), VB_EndTxn, 14, {4, 8, 2}},
        {"extended header only", extendedVerb(VB_Ping, ""), VB_Ping, 12, {4, 8}},
        {"largest short", shortVerb(VB_Data, std::string(32764, 'd')), VB_Data, 32768, {4, 32764}},
    };
    for (const InCase &c : cases) {
        SCOPED_TRACE(c.name);
        gFake.reads.clear();
        // The peer writes from its own thread because the largest verb may not fit into the
        // connection's buffers, and the write could then block until recv drains it.
        std::thread server([&] { serverSends(c.wire); });
        ASSERT_EQ(0u, recv());
        server.join();
        EXPECT_EQ(c.code, vbCode(buf));
        EXPECT_EQ(c.length, vbLength(buf));
        EXPECT_EQ(0, memcmp(c.wire.data(), buf, c.wire.size()));
        EXPECT_EQ(c.reads, gFake.reads);
        EXPECT_TRUE(sess->sessIsSignedOn(sess));
    }
}

TEST_F(SessVerbTest, SplitAndCoalescedInputGiveWholeVerbs)
{
    std::string first = extendedVerb(VB_ExtendedData, std::string(300, 'e'));
    std::string second = shortVerb(VB_EndTxn, bytes({1, 0}));
    std::string third = shortVerb(VB_Ping, "");
    std::string all = first + second + third;
    // Pieces that cut the header, the extension and the body, and one that joins two verbs.
    std::thread server([&] {
        // The first verb is 312 bytes, the second 6 and the third 4, 322 in all. The cut at 322 -
        // 6 - 2 = 314 falls two bytes into the second verb, so one piece ends the first verb and
        // starts the second, and the last piece holds the rest of the second and the whole third.
        size_t cuts[] = {1, 3, 7, 12, 100, all.size() - second.size() - 2, all.size()};
        size_t at = 0;
        for (size_t cut : cuts) {
            serverSends(all.substr(at, cut - at));
            at = cut;
            // The pause gives the receiver time to see each piece by itself; without it the pieces
            // could arrive joined and the split would go untested.
            usleep(2000);
        }
    });
    ASSERT_EQ(0u, recv());
    EXPECT_EQ(first, std::string((char *)buf, first.size()));
    ASSERT_EQ(0u, recv());
    EXPECT_EQ(second, std::string((char *)buf, second.size()));
    ASSERT_EQ(0u, recv());
    EXPECT_EQ(third, std::string((char *)buf, third.size()));
    server.join();
}

struct BadCase {
    const char *name;
    std::string wire;
    // Handed to sessRecvVerb in place of the real buffer size, so that a small limit can be tried
    // on the ordinary session buffer.
    uint32 capacity;
    std::vector<uint32> reads;
};

// Every refused header: 136, the error flag, a closed session without SignOff, and nothing read
// beyond the header.
TEST_F(SessVerbTest, HeadersThatCannotBeAVerbCloseTheSession)
{
    // The reads show when each refusal falls. Length 0x0100 = 256 against a capacity of 200 is
    // refused after 4 bytes. An extended verb needs its 8 further bytes before its length can be
    // judged, but with a capacity of 8 the 12-byte header cannot fit, so it is refused before they
    // are read.
    const BadCase cases[] = {
        {"bad magic", bytes({0x00, 0x06, 19, 0x5A, 1, 0}), SESS_BUFFER_SIZE, {4}},
        {"length 0", bytes({0x00, 0x00, 19, 0xA5}), SESS_BUFFER_SIZE, {4}},
        {"length below the header", bytes({0x00, 0x03, 19, 0xA5}), SESS_BUFFER_SIZE, {4}},
        {"extended below its header", bytes({0, 0, 8, 0xA5, 0, 0, 1, 0, 0, 0, 0, 11}), SESS_BUFFER_SIZE, {4, 8}},
        {"above the capacity", bytes({0x01, 0x00, 7, 0xA5}), 200, {4}},
        {"extended 4 GB", bytes({0, 0, 8, 0xA5, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}), SESS_BUFFER_SIZE, {4, 8}},
        {"extended into a short buffer", bytes({0, 0, 8, 0xA5, 0, 0, 1, 0, 0, 0, 0, 12}), 8, {4}},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal leaves the session closed and flagged, so each case gets a new one. The
        // explicit pair stays balanced with the framework's own SetUp before the test and TearDown
        // after it.
        TearDown();
        SetUp();
        serverSends(c.wire);
        EXPECT_EQ(RC_PROTOCOL_ERROR, sess->sessRecvVerb(sess, buf, c.capacity));
        EXPECT_EQ(c.reads, gFake.reads);
        EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_ERRORFLAG));
        EXPECT_TRUE(sess->sessIsInit(sess));
        EXPECT_EQ(1, gFake.closes);
        EXPECT_EQ("", serverReceived());
    }
}

// The agent receives into the area its user maps, which the user may write at any time: the
// receive takes the verb's form and length from the bytes that came off the wire, never from
// the buffer, and reads exactly the verb, whatever the buffer's header says meanwhile.
TEST_F(SessVerbTest, AHeaderRewrittenInTheBufferMeanwhileChangesNothing)
{
    const std::string body(40, 'b');
    struct Case {
        const char *what;
        std::string wire;
        std::string scribble;
        std::vector<uint32> reads;
    };
    // Each scribble would mislead a receive that looked at the buffer again. The short verb is 44
    // bytes long, so a length of 8 would leave 36 bytes in the stream; a 4-byte ping header would
    // end the extended verb before its body; 0x7FFFFFFF would ask for far more than was sent.
    const Case cases[] = {
        {"short verb, length made shorter", shortVerb(VB_Data, body), bytes({0x00, 0x08, VB_Data, 0xA5}), {4, 40}},
        {"short verb, magic spoilt", shortVerb(VB_Data, body), bytes({0x00, 0x2C, VB_Data, 0x00}), {4, 40}},
        {"extended verb, made short", extendedVerb(VB_ExtendedData, body), bytes({0x00, 0x04, VB_Ping, 0xA5}), {4, 8, 40}},
        {"extended verb, length made huge", extendedVerb(VB_ExtendedData, body),
         bytes({0, 0, 8, 0xA5, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF}), {4, 8, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gFake.reads.clear();
        gFake.scribbleAt = buf;
        gFake.scribble = c.scribble;
        // The ping goes out together with the verb, so any byte read too many or too few shows up
        // in the next receive.
        serverSends(c.wire + shortVerb(VB_Ping, ""));
        ASSERT_EQ(0u, recv());
        // Switched off before the next receive, so that the ping's header can be checked in the
        // buffer.
        gFake.scribbleAt = nullptr;
        EXPECT_EQ(c.reads, gFake.reads);
        // Gives 44 - 40 = 4 for the short form and 52 - 40 = 12 for the extended one. Only the
        // body is compared, as the header in the buffer may hold the scribble.
        size_t header = c.wire.size() - body.size();
        EXPECT_EQ(body, std::string((char *)buf + header, body.size()));
        // The stream is still in step: the next verb is the ping behind it.
        ASSERT_EQ(0u, recv());
        EXPECT_EQ((uint32)VB_Ping, vbCode(buf));
        EXPECT_TRUE(sess->sessIsSignedOn(sess));
    }
}

TEST_F(SessVerbTest, APeerThatClosesMidVerbGivesACleanError)
{
    // The header announces 0x64 = 100 bytes, so 96 should follow it, but only 10 do before the end
    // of the connection.
    serverSends(bytes({0x00, 0x64, VB_Data, 0xA5}) + std::string(10, 'z'));
    close(gFake.peer);
    // The descriptor number may be reused once it is closed, so the fake must not keep it.
    gFake.peer = -1;
    EXPECT_EQ(RC_COMM_FAILED, recv());
    EXPECT_FALSE(sess->sessIsOpened(sess));
    EXPECT_FALSE(sess->sessIsSignedOn(sess));
    EXPECT_TRUE(sess->sessIsInit(sess));
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_ERRORFLAG));
}

TEST_F(SessVerbTest, SendWritesTheVerbByItsOwnLength)
{
    // The two 0xEE bytes lie behind the announced length of 6 and must not reach the peer.
    uint8 shortOne[] = {0x00, 0x06, VB_EndTxn, 0xA5, 1, 0, 0xEE, 0xEE};
    ASSERT_EQ(0u, sess->sessSendVerb(sess, shortOne));
    std::string ext = extendedVerb(VB_ExtendedData, "abc");
    ASSERT_EQ(0u, sess->sessSendVerb(sess, (uint8 *)ext.data()));
    ASSERT_EQ(0u, sess->sessFlushVerb(sess));
    EXPECT_EQ(bytes({0x00, 0x06, VB_EndTxn, 0xA5, 1, 0}) + ext, serverReceived());
    EXPECT_EQ(0u, sess->sessGetBool(sess, SATTR_TRANSFER));
    EXPECT_TRUE(sess->sessIsSignedOn(sess));

    // A verb whose length does not cover its header is never written.
    uint8 broken[] = {0x00, 0x02, VB_Ping, 0xA5};
    // The refusal comes before anything is written, so the stream is still in step and the session
    // stays signed on, unlike after a refused header on receive.
    EXPECT_EQ(RC_PROTOCOL_ERROR, sess->sessSendVerb(sess, broken));
    EXPECT_EQ("", serverReceived());
    EXPECT_TRUE(sess->sessIsSignedOn(sess));
}

TEST_F(SessVerbTest, AFailedWriteClosesWithoutSignOff)
{
    gFake.writeRc = RC_COMM_FAILED;
    uint8 ping[] = {0x00, 0x04, VB_Ping, 0xA5};
    EXPECT_EQ(RC_COMM_FAILED, sess->sessSendVerb(sess, ping));
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_ERRORFLAG));
    EXPECT_TRUE(sess->sessIsInit(sess));
    EXPECT_EQ(1, gFake.closes);
    // The close after a failed write does not flush, so nothing more is pushed at a broken
    // connection.
    EXPECT_EQ(0, gFake.flushes);
}

TEST_F(SessVerbTest, AFailedFlushClosesTheSession)
{
    gFake.flushRc = RC_CONN_SHUTDOWN;
    EXPECT_EQ(RC_CONN_SHUTDOWN, sess->sessFlushVerb(sess));
    EXPECT_TRUE(sess->sessIsInit(sess));
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_ERRORFLAG));
    // The transfer flag stays set after a failed flush; a flush that succeeds clears it.
    EXPECT_EQ(1u, sess->sessGetBool(sess, SATTR_TRANSFER));
}

// Uses no fixture, because the fixture's session is already open. The first send moves the
// untouched session into the transmission error state, and later sends and receives are refused
// there without leaving it.
TEST(SessVerbState, TrafficOnAnUninitialisedSessionIsRefused)
{
    std::unique_ptr<clientOptions> opts(new clientOptions());
    Sess_o *sess = new_SessionObject(opts.get());
    ASSERT_NE(nullptr, sess);
    uint8 ping[] = {0x00, 0x04, VB_Ping, 0xA5};
    EXPECT_EQ(RC_PROTOCOL_ERROR, sess->sessSendVerb(sess, ping));
    EXPECT_TRUE(sess->sessIsTransErr(sess));
    EXPECT_EQ(RC_PROTOCOL_ERROR, sess->sessSendVerb(sess, ping));
    EXPECT_EQ(RC_PROTOCOL_ERROR, sess->sessRecvVerb(sess, sess->sessGetBufferP(sess), 4));
    EXPECT_TRUE(sess->sessIsTransErr(sess));
    delete_SessionObject(sess);
}

std::vector<uint32> gPhases;
// The list's own address is registered as the argument, which proves that the caller's pointer
// comes through unchanged.
void recordPhase(uint32 phase, void *arg)
{
    EXPECT_EQ(&gPhases, arg);
    gPhases.push_back(phase);
}

TEST_F(SessVerbTest, FeedbackSeesEachTransferStartAndEnd)
{
    uint8 ping[] = {0x00, 0x04, VB_Ping, 0xA5};
    ASSERT_EQ(0u, sess->sessSendVerb(sess, ping));   // no routine: nothing called
    sess->sessSetFeedBackRtn(sess, recordPhase, &gPhases);
    gPhases.clear();
    serverSends(shortVerb(VB_Ping, ""));
    ASSERT_EQ(0u, recv());
    // Phase 2 starts a receive, 1 starts a send or a flush, and 0 ends any of them.
    EXPECT_EQ((std::vector<uint32>{2, 0}), gPhases);
    gPhases.clear();
    ASSERT_EQ(0u, sess->sessSendVerb(sess, ping));
    ASSERT_EQ(0u, sess->sessFlushVerb(sess));
    EXPECT_EQ((std::vector<uint32>{1, 0, 1, 0}), gPhases);
    gPhases.clear();
    ASSERT_EQ(0u, sess->sessClose(sess));
    // The close reports the end, then its SignOff and flush.
    EXPECT_EQ((std::vector<uint32>{0, 1, 0, 1, 0}), gPhases);
}

TEST_F(SessVerbTest, TransfersRecordTheirStartUnlessTimeStampsAreOff)
{
    // Zeroed first, so that a start time written despite the switch would show.
    sess->scb->transferStart = {};
    sess->sessSetBool(sess, SATTR_NOTIMESTAMPS, 1);
    serverSends(shortVerb(VB_Ping, ""));
    ASSERT_EQ(0u, recv());
    EXPECT_EQ(0, sess->scb->transferStart.sec);
    sess->sessSetBool(sess, SATTR_NOTIMESTAMPS, 0);
    serverSends(shortVerb(VB_Ping, ""));
    ASSERT_EQ(0u, recv());
    timeValue now;
    GetTod(&now);
    // The same attribute gives the start time through the 32-bit getter and the in-progress flag
    // through the bool getter. The tolerance covers a second that ticks over between the receive
    // and GetTod.
    EXPECT_NEAR((double)(uint32)now.sec, (double)sess->sessGetUint32(sess, SATTR_TRANSFER), 1.0);
    EXPECT_EQ(0u, sess->sessGetBool(sess, SATTR_TRANSFER));
}

} // namespace
