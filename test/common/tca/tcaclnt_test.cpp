// The client side of the agent without an agent: the private-verb room, requests after the agent's end, the state guard of the start, the queued sends, the verbs received ahead and the checks of the agent's file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "common/com/sessobj.h"
#include "common/tca/tcaclnt.h"
#include "common/tca/tcaproto.h"
#include "common/unx/pstca.h"

namespace {

class TcaClient : public ::testing::Test {
protected:
    Sess_o *sess = nullptr;
    TcaObj *area = nullptr;

    void SetUp() override
    {
        sess = new_SessionObject(nullptr);
        ASSERT_NE(nullptr, sess);
        ASSERT_EQ(0u, NewTcaObj(sess));
        psPtrsInitTCA(sess);
        area = tcaAreaOf(sess);
        ASSERT_NE(nullptr, area);
        // An agent that has ended: every request answers 294 without waiting.
        area->ended = 1;
    }
    void TearDown() override { delete_SessionObject(sess); }
};

// A short verb of n bytes, or an extended one when n does not fit 16 bits.
std::string verb(uint32 n, bool extended = false)
{
    std::string v(n < 12 ? 12 : n, '\0');
    if (extended) {
        v[2] = 8;
        v[8] = (char)(n >> 24);
        v[9] = (char)(n >> 16);
        v[10] = (char)(n >> 8);
        v[11] = (char)n;
    } else {
        v[0] = (char)(n >> 8);
        v[1] = (char)n;
        v[2] = 0x30;
    }
    v[3] = (char)0xA5;
    return v;
}

TEST_F(TcaClient, PrivateVerbsUpToTheRoomTravelAndLongerOnesAreRefused)
{
    struct Case {
        uint32 length;
        bool extended;
        uint32 rc;
    } cases[] = {
        {256, false, 294}, {3030, false, 294}, {3031, false, 131},
        {3030, true, 294}, {3031, true, 131}, {0x7FFFFFFF, true, 131},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        std::string v = verb(c.length, c.extended);
        area->requestId = 0;
        EXPECT_EQ(c.rc, TcaSessSendVerb(sess, reinterpret_cast<uint8 *>(v.data())));
        if (c.rc == 294) {
            EXPECT_EQ(0, memcmp(area->smallVerb, v.data(), c.length)) << "the verb went to the area";
        }
        EXPECT_EQ(0u, area->requestId) << "no request was written";
    }
    // The session's own buffer never goes through the small one.
    EXPECT_EQ(294u, TcaSessSendVerb(sess, sessGetBufferP(sess)));
    EXPECT_EQ(0u, area->smallBuffer);
}

TEST_F(TcaClient, AfterTheAgentsEnd)
{
    EXPECT_EQ(294u, TcaSessOpen(sess));
    EXPECT_EQ(294u, TcaSessNegotiate(sess));
    uint8 buffer[64];
    EXPECT_EQ(294u, TcaSessRecvVerb(sess, buffer, sizeof(buffer)));
    sess->scb->state = sSignedOn;
    EXPECT_EQ(0u, TcaSessClose(sess));
    EXPECT_EQ((uint32)sUninit, sess->scb->state);
    EXPECT_EQ(1, sess->scb->errorFlag);
    EXPECT_EQ(0u, TcaSessTerminate(sess));
    EXPECT_EQ(0, WaitForTCA(area)) << "an ended agent ends the wait";
}

TEST_F(TcaClient, OnlyAnUninitialisedOrBrokenSessionStartsTheAgent)
{
    for (uint32 state : {(uint32)sInit, (uint32)sOpened, (uint32)sSignedOn}) {
        sess->scb->state = state;
        EXPECT_EQ(136u, TcaSessInit(sess)) << state;
        EXPECT_EQ(0, sess->scb->agentSem) << "no semaphores were made";
    }
}

// A live agent whose semaphore set is gone: whatever is handed over answers 294 at once, so a
// call that returns anything else did not hand over.
class TcaClientLive : public TcaClient {
protected:
    void SetUp() override
    {
        TcaClient::SetUp();
        area->ended = 0;
        area->semId = -1;
        sess->scb->agentSem = 1;
    }
    void TearDown() override
    {
        area->ended = 1;
        sess->scb->agentSem = 0;
        TcaClient::TearDown();
    }
    std::string queued() const
    {
        return std::string(reinterpret_cast<const char *>(area->batch), area->batchUsed);
    }
};

// Well-formed verbs wait in the area, copied whole, until a request goes to the agent anyway; a
// verb that does not fit, or that the session would refuse, goes at once and takes the queued
// ones with it, which are then gone from the area.
TEST_F(TcaClientLive, SendsWaitForTheNextHandOver)
{
    std::string a = verb(100), b = verb(3000);
    EXPECT_EQ(0u, TcaSessSendVerb(sess, reinterpret_cast<uint8 *>(a.data())));
    EXPECT_EQ(0u, TcaSessSendVerb(sess, reinterpret_cast<uint8 *>(b.data())));
    uint8 *own = sessGetBufferP(sess);
    std::string c = verb(20000);
    memcpy(own, c.data(), c.size());
    EXPECT_EQ(0u, TcaSessSendVerb(sess, own));
    memset(own, 0, c.size());
    EXPECT_EQ(0u, area->requestId) << "nothing was handed over";
    EXPECT_EQ(3u, area->batchCount);
    EXPECT_EQ(a + b + c, queued()) << "the session's buffer is free again at once";

    std::string bad = verb(100);
    bad[3] = 0x5A;
    EXPECT_EQ(294u, TcaSessSendVerb(sess, reinterpret_cast<uint8 *>(bad.data())));
    EXPECT_EQ((uint32)TCA_REQ_BATCH, area->requestId);
    EXPECT_EQ((uint32)TCA_REQ_SEND, area->batchThen);
    EXPECT_EQ(0u, area->batchCount);
    EXPECT_EQ(0u, area->batchUsed);

    // Up to the room, then the one that does not fit goes with them.
    std::string part = verb(3000);
    uint32 fit = TCA_BATCH_ROOM / 3000;
    area->requestId = 0;
    for (uint32 i = 0; i < fit; i++)
        EXPECT_EQ(0u, TcaSessSendVerb(sess, reinterpret_cast<uint8 *>(part.data()))) << i;
    EXPECT_EQ(0u, area->requestId);
    EXPECT_EQ(294u, TcaSessSendVerb(sess, reinterpret_cast<uint8 *>(part.data())));
    EXPECT_EQ((uint32)TCA_REQ_BATCH, area->requestId);

    // A flush carries them; a close goes after a hand-over of their own.
    EXPECT_EQ(0u, TcaSessSendVerb(sess, reinterpret_cast<uint8 *>(a.data())));
    EXPECT_EQ(294u, TcaSessFlushVerb(sess));
    EXPECT_EQ((uint32)TCA_REQ_FLUSH, area->batchThen);
    EXPECT_EQ(0u, TcaSessSendVerb(sess, reinterpret_cast<uint8 *>(a.data())));
    TcaSessClose(sess);
    EXPECT_EQ(0u, area->batchThen);
    EXPECT_EQ(0u, area->batchCount);
}

// Verbs the agent received ahead are taken in order without a hand-over, then the failure that
// ended them, if any; one that does not fit the caller's buffer is refused and ends the session,
// as the agent's own receive would.
TEST_F(TcaClientLive, VerbsReceivedAheadNeedNoHandOver)
{
    auto ahead = [&](const std::vector<std::string> &verbs, uint32 result) {
        std::string all;
        for (const std::string &v : verbs)
            all += v;
        memcpy(area->ahead, all.data(), all.size());
        area->aheadCount = (uint32)verbs.size();
        area->aheadUsed = (uint32)all.size();
        area->aheadResult = result;
        area->aheadNext = 0;
        area->aheadPos = 0;
    };
    std::string a = verb(40), b = verb(200);
    uint8 buffer[256];
    ahead({a, b}, 0);
    EXPECT_EQ(0u, TcaSessRecvVerb(sess, buffer, sizeof(buffer)));
    EXPECT_EQ(0, memcmp(buffer, a.data(), a.size()));
    EXPECT_EQ(0u, TcaSessRecvVerb(sess, buffer, sizeof(buffer)));
    EXPECT_EQ(0, memcmp(buffer, b.data(), b.size()));
    EXPECT_EQ(0u, area->requestId);
    EXPECT_EQ(294u, TcaSessRecvVerb(sess, buffer, sizeof(buffer))) << "the next one is asked for";
    EXPECT_EQ((uint32)TCA_REQ_RECV, area->requestId);

    ahead({a}, 121);
    area->requestId = 0;
    EXPECT_EQ(0u, TcaSessRecvVerb(sess, buffer, sizeof(buffer)));
    EXPECT_EQ(121u, TcaSessRecvVerb(sess, buffer, sizeof(buffer)));
    EXPECT_EQ(0u, area->requestId);

    ahead({b, a}, 0);
    sess->scb->errorFlag = 0;
    EXPECT_EQ(136u, TcaSessRecvVerb(sess, buffer, 100));
    EXPECT_EQ(1, sess->scb->errorFlag);
    EXPECT_EQ((uint32)TCA_REQ_CLOSE, area->requestId);
    EXPECT_EQ(0u, area->aheadCount) << "nothing of the ended session is taken later";
}

TEST(TcaAgentFile, OwnerModeAndPresence)
{
    char dir[] = "/tmp/tcafile-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    std::string path = std::string(dir) + "/hvktca";
    EXPECT_EQ(160u, psCheckAgentFile(path.c_str()));
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, f);
    fclose(f);
    chmod(path.c_str(), 0755);
    EXPECT_EQ(138u, psCheckAgentFile(path.c_str())) << "no set-user-id bit";
    if (geteuid() == 0) {
        chmod(path.c_str(), 04755);
        EXPECT_EQ(0u, psCheckAgentFile(path.c_str()));
        chmod(path.c_str(), 04644);
        EXPECT_EQ(161u, psCheckAgentFile(path.c_str())) << "not executable";
        ASSERT_EQ(0, chown(path.c_str(), 1, 1));
        chmod(path.c_str(), 04755);
        EXPECT_EQ(138u, psCheckAgentFile(path.c_str())) << "set-uid of another user";
    }
    unlink(path.c_str());
    rmdir(dir);
}

} // namespace
