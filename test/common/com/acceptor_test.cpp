// The acceptor: listening on the client port, its fallback to any port, accepting the server.
#include <fcntl.h>
#include <memory>
#include <thread>
#include "comm_fixture.h"
#include "common/com/acceptor.h"
#include "common/opt/optobj.h"

namespace {

// Zeroes everything but the three values set here. A client port of 0 lets the system choose one,
// which a test then has to read back from the acceptor.
std::unique_ptr<clientOptions> listenOptions(int32 clientPort)
{
    auto o = std::make_unique<clientOptions>();
    memset(o.get(), 0, sizeof(*o));
    o->tcpclientport = clientPort;
    o->tcpbuffsize = 2048;
    o->tcpwindowsize = 32768;
    return o;
}

// A client that connects to the port on 127.0.0.1, says hello and waits for an answer.
struct Caller {
    std::thread thread;
    std::string answer;
    // The thread writes its result through this, so the Caller must stay in place until the thread
    // is joined, and answer may be read only after that. The delay makes the connection arrive
    // while the acceptor is already waiting.
    void start(uint16 port, int delayMs)
    {
        thread = std::thread([this, port, delayMs] {
            usleep((useconds_t)delayMs * 1000);
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            struct sockaddr_in sa = {};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(port);
            sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(fd, (struct sockaddr *)&sa, sizeof(sa)) == 0) {
                ::send(fd, "ping", 4, MSG_NOSIGNAL);
                char buf[4];
                struct pollfd p = {fd, POLLIN, 0};
                // The poll limits the wait for an answer to five seconds, so a server that never
                // replies leaves answer empty instead of hanging the join.
                if (poll(&p, 1, 5000) == 1 && recv(fd, buf, 4, MSG_WAITALL) == 4)
                    answer.assign(buf, 4);
            }
            close(fd);
        });
    }
};

int gBindCalls = 0;
int gBindErrno = 0;
psRawSocketFuncs_t gSys;
// Fails the first bind with the chosen errno and passes later ones to the system's own function.
// Each call is counted, so a count of 2 means that the acceptor tried again.
int bindFailsFirst(int fd, uint32 addr, uint16 port)
{
    if (gBindCalls++ == 0) {
        errno = gBindErrno;
        return -1;
    }
    return gSys.bind(fd, addr, port);
}

} // namespace

TEST_F(CommTest, AcceptorTakesOneServerConnection)
{
    for (int nonBlocking : {0, 1}) {
        auto o = listenOptions(0);
        AcceptorObj *acc = new_AcceptorObj(0, 0, COMM_TCPIP, nonBlocking, o.get());
        ASSERT_NE(nullptr, acc);
        ASSERT_EQ(0u, acc->acceptorInit(acc, nullptr));
        char portText[COMM_VALUE_SIZE] = {};
        // Value 2 is the bound port as text. The options asked for port 0, so a number above 0
        // shows that the real port is read back after the bind.
        ASSERT_EQ(1, acc->acceptorGetValue(acc, 2, portText));
        int port = atoi(portText);
        ASSERT_GT(port, 0) << portText;
        // Filled beforehand, so the empty string checked below must have been written by the call.
        char addr[COMM_VALUE_SIZE] = "x";
        EXPECT_EQ(1, acc->acceptorGetValue(acc, 1, addr));
        EXPECT_STREQ("", addr);
        EXPECT_EQ(0, acc->acceptorGetValue(acc, 3, addr)) << "the acceptor offers no peer address";

        // The session's object takes the connection; a non-blocking wait has to poll for it.
        commObj *conn = commNewCommMethod(pool, nullptr);
        ASSERT_NE(nullptr, conn);
        ASSERT_EQ(0u, commLoad(conn, COMM_TCPIP));
        Caller caller;
        // The longer delay makes sure a non-blocking accept finds nobody at first and has to keep
        // looking.
        caller.start((uint16)port, nonBlocking ? 1200 : 50);
        ASSERT_EQ(0u, acc->acceptOne(acc, conn)) << "non-blocking " << nonBlocking;
        uint8 buf[4];
        ASSERT_EQ(0u, commRead(conn, buf, 4));
        EXPECT_EQ(0, memcmp(buf, "ping", 4));
        char peer[COMM_VALUE_SIZE];
        EXPECT_EQ(1, commGetValue(conn, 3, peer));
        EXPECT_STREQ("127.0.0.1", peer);
        ASSERT_EQ(0u, commWrite(conn, (const uint8 *)"pong", 4));
        // The caller waits for these bytes before its thread ends, so they must be flushed out
        // before the join.
        ASSERT_EQ(0u, commFlush(conn));
        caller.thread.join();
        EXPECT_EQ("pong", caller.answer);
        commClose(conn);

        EXPECT_EQ(0u, acc->acceptorTerm(acc));
        delete_AcceptorObj(acc);
    }
    delete_AcceptorObj(nullptr);
}

TEST_F(CommTest, AcceptorFallsBackToAnyPortWhenItsPortIsTaken)
{
    // Has to live until the end of the test: it listens on the port the acceptor is told to use,
    // which makes the first bind fail.
    LoopbackPeer holder;   // keeps its port busy
    auto o = listenOptions(holder.port());
    AcceptorObj *acc = new_AcceptorObj(0, 0, COMM_TCPIP, 0, o.get());
    ASSERT_NE(nullptr, acc);
    ASSERT_EQ(0u, acceptorInit(acc, nullptr));
    char portText[COMM_VALUE_SIZE];
    ASSERT_EQ(1, acceptorGetValue(acc, 2, portText));
    EXPECT_NE(holder.port(), atoi(portText));
    EXPECT_GT(atoi(portText), 0);
    acceptorTerm(acc);
    delete_AcceptorObj(acc);
}

// EACCES stands for a failure other than a port in use. On the default port a second bind is tried
// and succeeds, giving two calls; on port 2000 the first failure is final, giving one call and
// RC_COMM_FAILED.
TEST_F(CommTest, AcceptorRetriesOtherBindFailuresOnlyOnTheDefaultPort)
{
    struct Case {
        uint32 port;
        RetCode expected;
    } cases[] = {{TCP_DEFAULT_CLIENT_PORT, 0}, {2000, RC_COMM_FAILED}};
    for (const Case &c : cases) {
        // Must be filled before the hook is installed, because bindFailsFirst hands its later
        // calls to gSys.bind.
        gSys = *psSystemSocketFuncs();
        psRawSocketFuncs_t t = gSys;
        t.bind = bindFailsFirst;
        psSetRawSocketFuncs(&t);
        gBindCalls = 0;
        gBindErrno = EACCES;
        // A ready block in place of the option values.
        commInfo block = {};
        block.tcp.clientPort = c.port;
        block.tcp.buffSize = 1024;
        AcceptorObj *acc = new_AcceptorObj(0, 0, COMM_TCPIP, 0, nullptr);
        ASSERT_NE(nullptr, acc);
        EXPECT_EQ(c.expected, acceptorInit(acc, &block)) << c.port;
        EXPECT_EQ(c.expected == 0 ? 2 : 1, gBindCalls) << c.port;
        acceptorTerm(acc);
        delete_AcceptorObj(acc);
        psSetRawSocketFuncs(nullptr);
    }
}

// Creating the object succeeds even for a method that has no transport; the refusal comes only
// from the init call.
TEST_F(CommTest, AcceptorRefusesMethodsWithoutTransport)
{
    auto o = listenOptions(0);
    AcceptorObj *acc = new_AcceptorObj(0, 0, COMM_IPXSPX, 0, o.get());
    ASSERT_NE(nullptr, acc);
    EXPECT_EQ(RC_NO_COMM_METHOD, acceptorInit(acc, nullptr));
    delete_AcceptorObj(acc);
}

namespace {
// Standard input on a pseudo-terminal for the length of a test.
class FakeTerminal {
public:
    // savedIn_ is set only once both ends of the terminal are open, so any earlier failure leaves
    // it at -1, ok() reports false and standard input is untouched.
    FakeTerminal()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (slave < 0)
            return;
        savedIn_ = dup(0);
        dup2(slave, 0);
        // Descriptor 0 keeps the terminal open from here on, so the extra one can go.
        close(slave);
    }
    ~FakeTerminal()
    {
        if (savedIn_ >= 0) {
            dup2(savedIn_, 0);
            close(savedIn_);
        }
        if (master_ >= 0)
            close(master_);
    }
    bool ok() const { return savedIn_ >= 0; }
    // Bytes written to the master end arrive as keyboard input on descriptor 0.
    void type(const char *keys) { (void)!write(master_, keys, strlen(keys)); }

private:
    int master_ = -1;
    int savedIn_ = -1;
};
} // namespace

// Nobody connects in this test, so only the keys can end the wait. The first pair is typed before
// the wait starts and stays queued in the terminal until it is read.
TEST_F(CommTest, WaitForTheServerEndsOnlyOnASecondQ)
{
    FakeTerminal term;
    ASSERT_TRUE(term.ok());
    auto o = listenOptions(0);
    AcceptorObj *acc = new_AcceptorObj(0, 0, COMM_TCPIP, 1, o.get());
    ASSERT_NE(nullptr, acc);
    ASSERT_EQ(0u, acceptorInit(acc, nullptr));
    commObj *conn = commNewCommMethod(pool, nullptr);
    ASSERT_NE(nullptr, conn);
    ASSERT_EQ(0u, commLoad(conn, COMM_TCPIP));

    // q then n: asked, and the wait goes on; q then Q: the wait ends.
    term.type("qn");
    std::thread typist([&] {
        // If "qn" had ended the wait, it would be over almost at once. The second pair comes after
        // 3.5 seconds, so the seconds must differ by at least 3.
        usleep(3500000);
        term.type("qQ");
    });
    timeValue start, end;
    hvMonotonicClock(&start);
    EXPECT_EQ((RetCode)RC_USER_QUIT, acceptOne(acc, conn));
    hvMonotonicClock(&end);
    typist.join();
    EXPECT_GE(end.sec - start.sec, 3) << "the first q did not end the wait";
    // Checked before the object is deleted and without a call to acceptorTerm, so it is the
    // abandoned wait itself that closed the socket.
    EXPECT_EQ(-1, tcpConnOf(acc->priv->listenObj)->sock) << "the listener is closed";
    delete_AcceptorObj(acc);
}
