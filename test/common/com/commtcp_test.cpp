// The TCP/IP method over loopback: connect, buffered writes, exact reads, what a connection holds, failures and time-outs.
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include "comm_fixture.h"

namespace {

// Raw socket functions of a test: the system's, with the entries a test replaces.
psRawSocketFuncs_t gSys;
std::atomic<int> gRecvCalls{0};
std::atomic<size_t> gLargestAsk{0};
int gZeroReads = 0;
int gConnectErrno = 0;
int gSockError = 0;

long countingRecv(int fd, void *buf, size_t len, int flags)
{
    gRecvCalls++;
    size_t prev = gLargestAsk.load();
    while (len > prev && !gLargestAsk.compare_exchange_weak(prev, len)) {
    }
    return gSys.recv(fd, buf, len, flags);
}

// The first receives find nothing, as on a stack that reports an empty read once.
long zeroThenRealRecv(int fd, void *buf, size_t len, int flags)
{
    if (gZeroReads > 0) {
        gZeroReads--;
        return 0;
    }
    return gSys.recv(fd, buf, len, flags);
}

// Receives that would not wait (the awake poll) are counted.
std::atomic<int> gNoWaitCalls{0};
long noWaitCountingRecv(int fd, void *buf, size_t len, int flags)
{
    if (flags == psRecvNoWaitFlag())
        gNoWaitCalls++;
    return gSys.recv(fd, buf, len, flags);
}

int failingConnect(int, uint32, uint16)
{
    errno = gConnectErrno;
    return -1;
}
int pendingReady(int, int, int32, int32)
{
    return 1;
}
int sockErrorIs(int, int *err)
{
    *err = gSockError;
    return 0;
}

// A clock that runs 4 seconds per reading, so that waits of 10 seconds pass in a few steps.
int64 gFakeSec = 0;
void fastClock(timeValue *now)
{
    gFakeSec += 4;
    now->sec = gFakeSec;
    now->usec = 0;
}

void installRaw(void (*edit)(psRawSocketFuncs_t &))
{
    gSys = *psSystemSocketFuncs();
    psRawSocketFuncs_t t = gSys;
    edit(t);
    psSetRawSocketFuncs(&t);
}

} // namespace

TEST_F(CommTest, WritesStayBufferedUntilFullOrFlushed)
{
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port(), 1024);
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);

    std::string full(1024, 'a');
    ASSERT_EQ(0u, commWrite(obj, (const uint8 *)full.data(), 1024));
    usleep(50000);
    EXPECT_EQ(0u, peer.pending()) << "a full buffer is not sent before more comes";

    ASSERT_EQ(0u, commWrite(obj, (const uint8 *)"b", 1));
    EXPECT_EQ(full, peer.readExactly(1024));
    usleep(50000);
    EXPECT_EQ(0u, peer.pending());
    ASSERT_EQ(0u, commFlush(obj));
    EXPECT_EQ("b", peer.readExactly(1));
    EXPECT_EQ(0u, commFlush(obj)) << "nothing pending";

    // A write larger than the buffer goes out in buffer-sized pieces, all of it in order.
    std::string big;
    for (int i = 0; i < 5000; i++)
        big += (char)('0' + i % 10);
    ASSERT_EQ(0u, commWrite(obj, (const uint8 *)big.data(), (uint32)big.size()));
    ASSERT_EQ(0u, commFlush(obj));
    EXPECT_EQ(big, peer.readExactly(big.size()));
    EXPECT_EQ(0u, commClose(obj));
}

std::atomic<int> gSendCalls{0};
long countingSend(int fd, const void *buf, size_t len, int flags)
{
    gSendCalls++;
    return gSys.send(fd, buf, len, flags);
}

TEST_F(CommTest, AWriteLargerThanTheBufferGoesStraightOutAfterWhatIsHeld)
{
    installRaw([](psRawSocketFuncs_t &t) { t.send = countingSend; });
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port(), 1024);
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);
    std::string big(256 * 1024, 0);
    for (size_t i = 0; i < big.size(); i++)
        big[i] = (char)('a' + i % 23);
    gSendCalls = 0;
    std::string got;
    std::thread reader([&] { got = peer.readExactly(3 + big.size()); });
    ASSERT_EQ(0u, commWrite(obj, (const uint8 *)"hdr", 3));
    ASSERT_EQ(0u, commWrite(obj, (const uint8 *)big.data(), (uint32)big.size()));
    reader.join();
    EXPECT_EQ("hdr" + big, got) << "what was held goes first, then all of the large write";
    // Copied through the 1 KiB buffer it would take 256 sends; sent from where it is, a few.
    EXPECT_LT(gSendCalls.load(), 64) << gSendCalls.load();
    EXPECT_EQ(0u, commFlush(obj)) << "nothing left held";
    commClose(obj);
    psSetRawSocketFuncs(nullptr);
}

TEST_F(CommTest, ReadsExactLengthsAcrossSplitAndCoalescedInput)
{
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port());
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);

    // A request waiting in the send buffer goes out before the read waits for its answer.
    ASSERT_EQ(0u, commWrite(obj, (const uint8 *)"\x00\x04\x18\xA5", 4));
    std::thread server([&] {
        std::string req = peer.readExactly(4);
        if (req.size() != 4)
            return;
        // One answer in three pieces, then two answers in one piece.
        peer.send(std::string("\x00\x09", 2));
        usleep(30000);
        peer.send("\x18\xA5" "ab");
        usleep(30000);
        peer.send("c");
        peer.send(std::string("\x00\x04\x18\xA5\x00\x05\x0A\xA5\x01", 9));
    });
    uint8 buf[16] = {};
    ASSERT_EQ(0u, commRead(obj, buf, 7));
    EXPECT_EQ(0, memcmp(buf, "\x00\x09\x18\xA5" "abc", 7));
    ASSERT_EQ(0u, commRead(obj, buf, 4));
    EXPECT_EQ(0, memcmp(buf, "\x00\x04\x18\xA5", 4));
    memset(buf, 0xEE, sizeof(buf));
    ASSERT_EQ(0u, commRead(obj, buf, 5));
    EXPECT_EQ(0, memcmp(buf, "\x00\x05\x0A\xA5\x01", 5));
    EXPECT_EQ(0xEE, buf[5]) << "nothing beyond the length asked for";
    server.join();
    commClose(obj);
}

// What a connection holds is shown without being taken, topped up from the socket without ever
// waiting for it, and the reads then take it in order.
TEST_F(CommTest, HeldBytesAreShownWithoutWaitingAndReadAfter)
{
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port());
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);
    uint8 head[8] = {};
    EXPECT_EQ(0, commHeld(obj, head, sizeof(head))) << "nothing before the first short read";
    peer.send(std::string("\x00\x06\x18\xA5" "ab", 6));
    uint8 buf[16] = {};
    ASSERT_EQ(0u, commRead(obj, buf, 4));
    EXPECT_EQ(2, commHeld(obj, head, sizeof(head)));
    EXPECT_EQ(0, memcmp(head, "ab", 2));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(2, commHeld(obj, head, sizeof(head))) << "an empty socket adds nothing";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    peer.send(std::string("\x00\x05\x0A\xA5\x01", 5));
    int32 held = 0;
    for (int i = 0; i < 200 && held < 7; i++) {
        held = commHeld(obj, head, sizeof(head));
        if (held < 7)
            usleep(5000);
    }
    EXPECT_EQ(7, held) << "the socket's bytes join what is held";
    EXPECT_EQ(0, memcmp(head, "ab\x00\x05\x0A\xA5\x01", 7));
    ASSERT_EQ(0u, commRead(obj, buf, 2));
    EXPECT_EQ(0, memcmp(buf, "ab", 2));
    ASSERT_EQ(0u, commRead(obj, buf, 5));
    EXPECT_EQ(0, memcmp(buf, "\x00\x05\x0A\xA5\x01", 5));
    EXPECT_EQ(0, commHeld(obj, head, sizeof(head)));
    commClose(obj);
}

// Bytes beyond the receive buffer that the system already has are counted apart from those
// held, and a read then takes them all without waiting; a closed connection counts none.
TEST_F(CommTest, BytesTheSystemHoldsBeyondTheBufferAreCounted)
{
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port());
    EXPECT_EQ(0, commQueued(obj)) << "nothing before the open";
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);
    EXPECT_EQ(0, commQueued(obj));
    // More than the buffer holds, less than the system takes in before the peer must wait.
    const uint32 total = TCP_RECV_BUFSIZE + 16384;
    std::string data(total, 'q');
    for (uint32 i = 0; i < total; i++)
        data[i] = (char)(i * 7);
    peer.send(data);
    uint8 first[4];
    ASSERT_EQ(0u, commRead(obj, first, sizeof(first)));
    uint8 head[8];
    int64 counted = 0;
    for (int i = 0; i < 200 && counted < total - 4; i++) {
        int32 held = commHeld(obj, head, sizeof(head));
        counted = (int64)held + commQueued(obj);
        EXPECT_LE(held, (int32)TCP_RECV_BUFSIZE);
        if (counted < total - 4)
            usleep(5000);
    }
    EXPECT_EQ((int64)total - 4, counted) << "held and queued together are what the peer sent";
    std::vector<uint8> rest(total - 4);
    ASSERT_EQ(0u, commRead(obj, rest.data(), total - 4));
    EXPECT_EQ(0, memcmp(rest.data(), data.data() + 4, total - 4));
    EXPECT_EQ(0, commQueued(obj));
    commClose(obj);
    EXPECT_EQ(0, commQueued(obj)) << "nothing once closed";
}

// A look at what is held takes from the socket only what its copy lacks: a long read after it
// then receives the rest straight into its own buffer, not through the connection's.
TEST_F(CommTest, ALookTakesFromTheSocketOnlyWhatItsCopyLacks)
{
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port());
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);
    peer.send("abcd");
    uint8 first[4];
    ASSERT_EQ(0u, commRead(obj, first, sizeof(first)));
    const std::string data(20000, 'r');
    peer.send(data);
    for (int i = 0; i < 200 && commQueued(obj) < (int32)data.size(); i++)
        usleep(5000);
    ASSERT_EQ((int32)data.size(), commQueued(obj));
    uint8 head[12];
    EXPECT_EQ((int32)sizeof(head), commHeld(obj, head, sizeof(head)));
    EXPECT_EQ((int32)(data.size() - sizeof(head)), commQueued(obj));
    EXPECT_EQ((int32)sizeof(head), commHeld(obj, head, sizeof(head))) << "a second look takes nothing more";
    std::vector<uint8> all(data.size());
    ASSERT_EQ(0u, commRead(obj, all.data(), (uint32)all.size()));
    EXPECT_EQ(0, memcmp(all.data(), data.data(), data.size()));
    commClose(obj);
}

TEST_F(CommTest, NoReceiveAsksForMoreThanTheLimit)
{
    struct Case {
        bool flag;
        int32 value;
        size_t limit;
    } cases[] = {{false, 0, TCP_DEFAULT_RECV_LIMIT}, {true, 4096, 4096}, {true, 0, TCP_DEFAULT_RECV_LIMIT}};
    for (const Case &c : cases) {
        trTestVec[TF_MAXTCPRECVSIZE].set = c.flag;
        trTestVec[TF_MAXTCPRECVSIZE].value = c.value;
        installRaw([](psRawSocketFuncs_t &t) { t.recv = countingRecv; });
        gLargestAsk = 0;
        gRecvCalls = 0;
        LoopbackPeer peer;
        commObj *obj = tcpObject("127.0.0.1", peer.port());
        ASSERT_EQ(0u, commOpen(obj));
        ASSERT_GE(peer.accept(), 0);
        const size_t total = 2 * 1024 * 1024 + 17;
        std::string data(total, 'x');
        std::thread server([&] { peer.send(data); });
        std::vector<uint8> buf(total);
        ASSERT_EQ(0u, commRead(obj, buf.data(), (uint32)total));
        server.join();
        EXPECT_LE(gLargestAsk.load(), c.limit);
        EXPECT_GE(gRecvCalls.load(), (int)(total / c.limit));
        commClose(obj);
        psSetRawSocketFuncs(nullptr);
    }
}

TEST_F(CommTest, ShortReadsShareOneReceiveAndLongOnesGoStraightThrough)
{
    installRaw([](psRawSocketFuncs_t &t) { t.recv = countingRecv; });
    gRecvCalls = 0;
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port());
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);
    // Many short reads, as of verb headers and small bodies, over bytes that are all there.
    std::string small;
    for (int i = 0; small.size() < 40000; i++)
        small += std::string(1 + (i * 37) % 300, (char)('a' + i % 26));
    std::thread first([&] { peer.send(small); });
    first.join();
    std::vector<uint8> buf(200000);
    size_t at = 0;
    int reads = 0;
    for (int i = 0; at < small.size(); i++, reads++) {
        size_t n = std::min<size_t>(1 + (i * 53) % 700, small.size() - at);
        ASSERT_EQ(0u, commRead(obj, buf.data(), (uint32)n));
        ASSERT_EQ(0, memcmp(buf.data(), small.data() + at, n)) << "read " << i;
        at += n;
    }
    EXPECT_LE(gRecvCalls.load(), 4) << reads << " reads";
    // Then reads on both sides of the buffer's size, some starting inside what it holds.
    std::string mixed;
    for (int i = 0; i < 64; i++)
        mixed += std::string((i % 3 == 0) ? 70000 + i : 1 + i * 11, (char)('A' + i % 26));
    std::thread second([&] { peer.send(mixed); });
    at = 0;
    for (int i = 0; at < mixed.size(); i++) {
        size_t n = std::min<size_t>((i % 4 == 0) ? 90000 : 1 + (i * 7919) % 5000, mixed.size() - at);
        ASSERT_EQ(0u, commRead(obj, buf.data(), (uint32)n));
        ASSERT_EQ(0, memcmp(buf.data(), mixed.data() + at, n)) << "read " << i;
        at += n;
    }
    second.join();
    commClose(obj);
    psSetRawSocketFuncs(nullptr);
}

TEST_F(CommTest, EmptyReadRecoversWhenDataFollows)
{
    installRaw([](psRawSocketFuncs_t &t) { t.recv = zeroThenRealRecv; });
    gZeroReads = 1;
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port());
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);
    peer.send("data");
    uint8 buf[4];
    ASSERT_EQ(0u, commRead(obj, buf, 4));
    EXPECT_EQ(0, memcmp(buf, "data", 4));
    commClose(obj);
}

TEST_F(CommTest, PeerClosingMidVerbEndsTheReadWithConnectionLost)
{
    hvClockSource = fastClock;
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port());
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);
    peer.send("\x00\x10");
    peer.closeConn();
    uint8 buf[16];
    EXPECT_EQ(RC_COMM_FAILED, commRead(obj, buf, 16));
    commClose(obj);
}

TEST_F(CommTest, WritingToAClosedPeerFailsWithoutSigpipe)
{
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port(), 4096);
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);
    peer.closeConn();
    usleep(20000);
    std::string chunk(4096, 'z');
    RetCode rc = 0;
    // The first sends may still be taken; once the peer has reset the connection they fail.
    for (int i = 0; i < 200 && rc == 0; i++) {
        rc = commWrite(obj, (const uint8 *)chunk.data(), (uint32)chunk.size());
        if (rc == 0)
            rc = commFlush(obj);
    }
    EXPECT_EQ(RC_COMM_FAILED, rc);
    commClose(obj);
}

TEST_F(CommTest, ShutDownConnectionGivesShutDownAtOnce)
{
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port());
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);
    EXPECT_EQ(0, psTcpShutDown(obj));
    uint8 buf[4];
    timeValue start, end;
    hvMonotonicClock(&start);
    EXPECT_EQ(RC_CONN_SHUTDOWN, commRead(obj, buf, 4));
    hvMonotonicClock(&end);
    EXPECT_LT(end.sec - start.sec, 3) << "a shut-down of our own is not waited out";
    ASSERT_EQ(0u, commWrite(obj, (const uint8 *)"x", 1));
    EXPECT_EQ(RC_CONN_SHUTDOWN, commFlush(obj));
    EXPECT_EQ(0u, commClose(obj));

    // An aborted connection is closed without trying to send what is pending.
    commObj *other = tcpObject("127.0.0.1", peer.port());
    ASSERT_EQ(0u, commOpen(other));
    ASSERT_EQ(0u, commWrite(other, (const uint8 *)"pending", 7));
    commAbort(other);
    EXPECT_EQ(-1, tcpConnOf(other)->sock);
    EXPECT_EQ(nullptr, tcpConnOf(other)->sendBuf);
}

TEST_F(CommTest, ConnectFailuresAreNeverTakenForSuccess)
{
    // A port nobody listens on: the listener is closed again before the connect.
    uint16 deadPort;
    {
        LoopbackPeer gone;
        deadPort = gone.port();
    }
    commObj *refused = tcpObject("127.0.0.1", deadPort);
    EXPECT_EQ(RC_COMM_FAILED, commOpen(refused));
    EXPECT_EQ(-1, tcpConnOf(refused)->sock);
    EXPECT_EQ(nullptr, tcpConnOf(refused)->sendBuf);

    commObj *unknown = tcpObject("nosuchhost.invalid", 1500);
    EXPECT_EQ(RC_HOST_UNKNOWN, commOpen(unknown));
    commObj *empty = tcpObject("", 1500);
    EXPECT_EQ(RC_HOST_UNKNOWN, commOpen(empty));

    // What the connect and the socket's own error say, and what the open must make of it.
    struct Case {
        int connectErrno;
        int sockError;
        RetCode expected;
    } cases[] = {
        {0, 0, RC_COMM_FAILED},                  // failed although errno says nothing
        {ECONNREFUSED, 0, RC_COMM_FAILED},
        {EINPROGRESS, ECONNREFUSED, RC_COMM_FAILED},  // ready, but the attempt failed
        {EINPROGRESS, 0, 0},                     // ready and connected
        {EINTR, 0, 0},                           // interrupted, then completed
    };
    for (const Case &c : cases) {
        gConnectErrno = c.connectErrno;
        gSockError = c.sockError;
        installRaw([](psRawSocketFuncs_t &t) {
            t.connect = failingConnect;
            t.poll = pendingReady;
            t.getsockerror = sockErrorIs;
        });
        commObj *obj = tcpObject("127.0.0.1", deadPort);
        EXPECT_EQ(c.expected, commOpen(obj)) << c.connectErrno << "/" << c.sockError;
        EXPECT_EQ(c.expected == 0 ? 1 : 0, (int)tcpConnOf(obj)->connected);
        commClose(obj);
        psSetRawSocketFuncs(nullptr);
    }
}

TEST_F(CommTest, NeverOpenedConnectionFailsAndLeavesDescriptorsAlone)
{
    commObj *obj = tcpObject("127.0.0.1", 1);
    uint8 buf[4];
    EXPECT_EQ(RC_COMM_FAILED, commRead(obj, buf, 4));
    EXPECT_EQ(RC_COMM_FAILED, commWrite(obj, buf, 4));
    EXPECT_EQ(0u, commFlush(obj));
    EXPECT_EQ(0u, commClose(obj));
    // The cleared state's descriptor 0 is not ours to close.
    EXPECT_NE(-1, fcntl(0, F_GETFD));
}

static int openDescriptors()
{
    int n = 0;
    for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)e;
        n++;
    }
    return n;
}

TEST_F(CommTest, OpeningAgainReleasesTheConnectionLeftOpen)
{
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port());
    // The peer takes every connection, so that no connect waits for room in its queue.
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);
    peer.closeConn();
    int before = openDescriptors();
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(0u, commOpen(obj));
        ASSERT_GE(peer.accept(), 0);
        peer.closeConn();
    }
    EXPECT_EQ(before, openDescriptors());
    commClose(obj);
}

TEST_F(CommTest, ConnectionValuesAsText)
{
    LoopbackPeer peer;
    commObj *obj = tcpObject("localhost", peer.port());
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);
    char out[COMM_VALUE_SIZE];
    ASSERT_EQ(1, commGetValue(obj, 3, out));
    EXPECT_STREQ("127.0.0.1", out);

    struct Case {
        const char *configured;
        const char *shown;
    } cases[] = {{"", ""}, {"10.9.8.7", "10.9.8.7"}, {"localhost", "127.0.0.1"}, {"nosuchhost.invalid", ""}};
    for (const Case &c : cases) {
        snprintf(commGetCommInfo(obj)->tcp.clientAddress, 65, "%s", c.configured);
        memset(out, 'q', sizeof(out));
        ASSERT_EQ(1, commGetValue(obj, 1, out));
        EXPECT_STREQ(c.shown, out) << c.configured;
    }
    EXPECT_EQ(0, commGetValue(obj, 4, out));
    commClose(obj);
}

TEST_F(CommTest, ReadsWaitForTheServerWithoutBusyFailing)
{
    // The peer answers after a while: the blocking read simply waits.
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port());
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);
    std::thread server([&] {
        usleep(300000);
        peer.send("late");
    });
    uint8 buf[4];
    EXPECT_EQ(0u, commRead(obj, buf, 4));
    server.join();
    EXPECT_EQ(0, memcmp(buf, "late", 4));
    commClose(obj);
}

TEST_F(CommTest, ReadsPollAwakeOnlyWhileTheWaitsAreShort)
{
    installRaw([](psRawSocketFuncs_t &t) { t.recv = noWaitCountingRecv; });
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port());
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);
    // Each read's byte is there before the read (a short wait) or comes 5 ms after it (a
    // long one, far past the poll): after a long wait the next read blocks at once, and a
    // short one brings the poll back.
    struct Step {
        int delayMs;
        bool polls;
    } steps[] = {{0, true}, {5, true}, {5, false}, {0, false}, {0, true}, {0, true}};
    int i = 0;
    for (const Step &st : steps) {
        gNoWaitCalls = 0;
        std::thread server;
        if (st.delayMs == 0) {
            peer.send("x");
            usleep(2000);    // arrived before the read starts
        } else {
            server = std::thread([&] {
                usleep(st.delayMs * 1000);
                peer.send("y");
            });
        }
        uint8 b = 0;
        EXPECT_EQ(0u, commRead(obj, &b, 1)) << "step " << i;
        if (server.joinable())
            server.join();
        EXPECT_EQ(st.polls, gNoWaitCalls.load() > 0) << "step " << i;
        i++;
    }
    commClose(obj);
    psSetRawSocketFuncs(nullptr);
}

TEST_F(CommTest, DetailTraceDumpsOnlyTheEndsOfLongData)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    ASSERT_EQ(0u, new_TraceObject());
    std::string file = dir.path() + "/trace.out";
    ASSERT_EQ(0, trBegin(file.c_str()));
    LoopbackPeer peer;
    commObj *obj = tcpObject("127.0.0.1", peer.port());
    ASSERT_EQ(0u, commOpen(obj));
    ASSERT_GE(peer.accept(), 0);

    std::string data = std::string(96, 'A') + std::string(8, 'M') + std::string(96, 'Z');
    Trace[TR_COMMDETAIL] = 1;
    ASSERT_EQ(0u, commWrite(obj, (const uint8 *)data.data(), (uint32)data.size()));
    Trace[TR_COMMDETAIL] = 0;
    Trace[TR_COMMFULL] = 1;
    std::string whole = std::string(100, 'F') + std::string(8, 'W') + std::string(92, 'F');
    ASSERT_EQ(0u, commWrite(obj, (const uint8 *)whole.data(), (uint32)whole.size()));
    Trace[TR_COMMFULL] = 0;
    commClose(obj);
    trClose();
    delete_TraceObject();

    std::string out = TempDir::slurp(file);
    EXPECT_NE(std::string::npos, out.find("AAAAAAAA"));
    EXPECT_NE(std::string::npos, out.find("ZZZZZZZZ"));
    EXPECT_EQ(std::string::npos, out.find("MMMM")) << out;
    EXPECT_NE(std::string::npos, out.find("WWWWWWWW")) << out;
}
