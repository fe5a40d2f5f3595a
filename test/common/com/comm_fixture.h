// Shared pieces of the communication tests: a loopback peer, communication objects, a clean state.
#pragma once
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include "common/com/commobj.h"
#include "common/com/commtcp.h"
#include "common/mem/mempool.h"
#include "common/com/commsock.h"
#include "common/ut/hvrc.h"
#include "common/ut/timer.h"
#include "common/ut/trace.h"

// A listening socket on 127.0.0.1 with a port the system chose: the server of a test.
class LoopbackPeer {
public:
    LoopbackPeer()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || bind(fd_, (struct sockaddr *)&sa, sizeof(sa)) != 0 || listen(fd_, 4) != 0)
            return;
        socklen_t len = sizeof(sa);
        getsockname(fd_, (struct sockaddr *)&sa, &len);
        port_ = ntohs(sa.sin_port);
    }
    ~LoopbackPeer()
    {
        if (conn_ >= 0)
            close(conn_);
        if (fd_ >= 0)
            close(fd_);
    }
    uint16 port() const { return port_; }
    // The connection the client made, within a few seconds: its descriptor, or -1.
    int accept(int timeoutMs = 5000)
    {
        struct pollfd p = {fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1)
            return -1;
        conn_ = ::accept(fd_, nullptr, nullptr);
        return conn_;
    }
    int conn() const { return conn_; }
    void closeConn()
    {
        if (conn_ >= 0)
            close(conn_);
        conn_ = -1;
    }
    // Exactly n bytes from the connection within the time, or fewer when it ends first.
    std::string readExactly(size_t n, int timeoutMs = 5000)
    {
        std::string out;
        while (out.size() < n) {
            struct pollfd p = {conn_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) != 1)
                break;
            char buf[65536];
            size_t want = n - out.size() < sizeof(buf) ? n - out.size() : sizeof(buf);
            ssize_t got = recv(conn_, buf, want, 0);
            if (got <= 0)
                break;
            out.append(buf, (size_t)got);
        }
        return out;
    }
    // Whatever is waiting right now (nothing when the client has sent nothing).
    size_t pending()
    {
        char buf[65536];
        ssize_t got = recv(conn_, buf, sizeof(buf), MSG_DONTWAIT | MSG_PEEK);
        return got > 0 ? (size_t)got : 0;
    }
    void send(const std::string &data)
    {
        size_t off = 0;
        while (off < data.size()) {
            ssize_t n = ::send(conn_, data.data() + off, data.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            off += (size_t)n;
        }
    }

private:
    int fd_ = -1;
    int conn_ = -1;
    uint16 port_ = 0;
};

// Every communication test starts from, and leaves, the process's default state.
class CommTest : public ::testing::Test {
protected:
    int pool = -1;

    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        memset(trTestVec, 0, sizeof(trTestVec));
        psSetRawSocketFuncs(nullptr);
        initGlobalTerminateTable();
        pool = mpCreate(8);
        ASSERT_GT(pool, 0);
    }

    void TearDown() override
    {
        psSetRawSocketFuncs(nullptr);
        commGlobalTerminate();
        hvClockSource = hvMonotonicClock;
        memset(trTestVec, 0, sizeof(trTestVec));
        memset(Trace, 0, sizeof(Trace));
        if (pool > 0)
            mpDestroy(pool);
    }

    // A TCP/IP object without an owner, its method loaded, aimed at host and port.
    commObj *tcpObject(const char *host, uint32 port, uint32 buffSize = TCP_DEFAULT_BUFFSIZE)
    {
        commObj *obj = commNewCommMethod(pool, nullptr);
        EXPECT_NE(nullptr, obj);
        if (obj == nullptr)
            return nullptr;
        EXPECT_EQ(0u, commLoad(obj, COMM_TCPIP));
        commTcpInfo_t &t = commGetCommInfo(obj)->tcp;
        snprintf(t.serverAddress, sizeof(t.serverAddress), "%s", host);
        t.serverPort = port;
        t.buffSize = buffSize;
        t.windowSize = 32768;
        return obj;
    }
};

// A temporary directory that the test removes again.
class TempDir {
public:
    TempDir()
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvcomm.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~TempDir()
    {
        if (!path_.empty())
            std::filesystem::remove_all(path_);
    }
    const std::string &path() const { return path_; }
    static std::string slurp(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::string path_;
};
