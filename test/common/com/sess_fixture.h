// Shared pieces of the session tests: a session whose communication method is a socketpair the test scripts.
#pragma once
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>
#include "common/com/commobj.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/sessstate.h"
#include "common/com/sessverb.h"
#include "common/mem/hvkemi.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "test/common/opt/heapcount.h"

// The method of the tests: opens a socketpair, writes straight through, reads exact lengths, and
// counts what the session asked of it. Its failures are set by the test.
struct FakeComm {
    int fd = -1;                   // the session's end
    int peer = -1;                 // the test's end: the server
    int loads = 0, opens = 0, closes = 0, flushes = 0;
    std::vector<uint32> reads;     // lengths the session asked for, in order
    // Another process writing the buffer meanwhile: these bytes are put at scribbleAt after
    // every read, whatever the read filled.
    uint8 *scribbleAt = nullptr;
    std::string scribble;
    RetCode loadRc = 0, openRc = 0, closeRc = 0, writeRc = 0, flushRc = 0;
};
inline FakeComm gFake;

inline RetCode fakeOpen(commObj *)
{
    if (gFake.openRc != 0)
        return gFake.openRc;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        return RC_COMM_FAILED;
    gFake.fd = sv[0];
    gFake.peer = sv[1];
    gFake.opens++;
    return 0;
}

inline RetCode fakeRead(commObj *, uint8 *buffer, uint32 length)
{
    gFake.reads.push_back(length);
    uint32 done = 0;
    while (done < length) {
        ssize_t n = recv(gFake.fd, buffer + done, length - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return RC_COMM_FAILED;
        done += (uint32)n;
    }
    if (gFake.scribbleAt != nullptr)
        memcpy(gFake.scribbleAt, gFake.scribble.data(), gFake.scribble.size());
    return 0;
}

inline RetCode fakeWrite(commObj *, const uint8 *buffer, uint32 length)
{
    if (gFake.writeRc != 0)
        return gFake.writeRc;
    uint32 done = 0;
    while (done < length) {
        ssize_t n = send(gFake.fd, buffer + done, length - done, MSG_NOSIGNAL);
        if (n <= 0)
            return RC_COMM_FAILED;
        done += (uint32)n;
    }
    return 0;
}

inline RetCode fakeFlush(commObj *)
{
    gFake.flushes++;
    return gFake.flushRc;
}

inline RetCode fakeClose(commObj *)
{
    gFake.closes++;
    if (gFake.fd >= 0)
        close(gFake.fd);
    gFake.fd = -1;
    return gFake.closeRc;
}

inline RetCode fakeLoad(commObj *obj, uint32)
{
    gFake.loads++;
    if (gFake.loadRc != 0)
        return gFake.loadRc;
    memset(&obj->meth, 0, sizeof(obj->meth));
    obj->meth.open = fakeOpen;
    obj->meth.read = fakeRead;
    obj->meth.write = fakeWrite;
    obj->meth.flush = fakeFlush;
    obj->meth.close = fakeClose;
    return 0;
}

inline std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s.push_back((char)b);
    return s;
}

// Busy blocks of the tracking heap.
inline uint32 heapBusyBlocks() { return HeapBusyBlocks(); }

// A session over the fake method, and the server end of its connection.
class SessTest : public ::testing::Test {
protected:
    std::unique_ptr<clientOptions> opts{new clientOptions()};
    Sess_o *sess = nullptr;

    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        memset(trTestVec, 0, sizeof(trTestVec));
        initGlobalTerminateTable();
        gFake = FakeComm();
        sess = makeSession();
        ASSERT_NE(nullptr, sess);
    }

    void TearDown() override
    {
        delete_SessionObject(sess);
        if (gFake.fd >= 0)
            close(gFake.fd);
        if (gFake.peer >= 0)
            close(gFake.peer);
        gFake = FakeComm();
        commGlobalTerminate();
        memset(Trace, 0, sizeof(Trace));
    }

    Sess_o *makeSession()
    {
        Sess_o *s = new_SessionObject(opts.get());
        if (s != nullptr) {
            sessGetCommt(s)->func.commLoad = fakeLoad;
            s->sessSetUint16(s, SATTR_COMMMETHOD, COMM_TCPIP);
        }
        return s;
    }

    // Initialised and opened: sSignedOn, as after sessOpen.
    void openSession()
    {
        ASSERT_EQ(0u, sess->sessInit(sess));
        ASSERT_EQ(0u, sess->sessOpen(sess));
        ASSERT_TRUE(sess->sessIsSignedOn(sess));
    }

    void serverSends(const std::string &data)
    {
        ASSERT_EQ((ssize_t)data.size(), send(gFake.peer, data.data(), data.size(), MSG_NOSIGNAL));
    }

    // What the session wrote so far, without waiting for more.
    std::string serverReceived()
    {
        std::string out;
        char buf[65536];
        for (;;) {
            ssize_t n = recv(gFake.peer, buf, sizeof(buf), MSG_DONTWAIT);
            if (n <= 0)
                break;
            out.append(buf, (size_t)n);
        }
        return out;
    }

    uint32 state() const { return sess->scb->state; }
};
