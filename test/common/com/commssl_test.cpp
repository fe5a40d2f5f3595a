// The SSL objects: their absence on this platform, the keyring path, and their use of a kit.
#include "comm_fixture.h"
#include "common/com/commload.h"
#include "common/com/commssl.h"
#include "common/mem/hvkem.h"

static const char trSrcFile[] = "commssl_test.cpp";

TEST_F(CommTest, SslIsReportedAbsent)
{
    EXPECT_EQ(nullptr, new_SslGlobalObj());
    EXPECT_EQ(nullptr, new_SslSocketObj(3, SslRecvCallback, SslSendCallback));
    tcpGlobalData_t global = {};
    EXPECT_EQ(RC_COMM_FAILED, psTcpInit(&global, COMM_TCPIP_SSL));
    EXPECT_EQ(0u, psTcpEnd(&global));
    commObj *obj = commNewCommMethod(pool, nullptr);
    ASSERT_NE(nullptr, obj);
    EXPECT_EQ(RC_NO_COMM_METHOD, commLoad(obj, COMM_TCPIP_SSL));
    delete_SslSocketObj(nullptr);
}

TEST_F(CommTest, KeyringPathRule)
{
    struct Case {
        const char *dir;
        const char *path;
    } cases[] = {{"", "certkey.kyr"}, {nullptr, "certkey.kyr"}, {"/opt/hv", "/opt/hv/certkey.kyr"},
                 {"/opt/hv/", "/opt/hv/certkey.kyr"}, {"/", "/certkey.kyr"}};
    for (const Case &c : cases) {
        char *p = sslKeyringPath(c.dir);
        ASSERT_NE(nullptr, p);
        EXPECT_STREQ(c.path, p) << (c.dir ? c.dir : "(null)");
        HV_FREE(p);
    }
}

namespace {

// A kit of the test's own: its set-up answers gInitResult; its sockets echo through a buffer.
int gInitResult = 0;
int gOpenError = 0;
int gCloses = 0;
int gTerms = 0;
long gReadResult = 0;
sslGlobalParms_t *gSeenParms = nullptr;
sslSocketParms_t gSeenSocket;
int gHandle;

int kitInit(sslGlobalParms_t *parms)
{
    gSeenParms = parms;
    return gInitResult;
}
void *kitOpen(sslSocketParms_t *parms)
{
    gSeenSocket = *parms;
    parms->error = gOpenError;
    return gOpenError ? nullptr : &gHandle;
}
long kitRead(void *, void *buffer, size_t length)
{
    if (gReadResult < 0)
        return gReadResult;
    memset(buffer, 'r', length);
    return (long)length;
}
long kitWrite(void *, const void *, size_t length)
{
    return (long)length;
}
int kitClose(void *handle)
{
    if (handle == &gHandle)
        gCloses++;
    return 0;
}
int fakeSkitInit(sslKitTable_t *kit)
{
    kit->init = kitInit;
    kit->open = kitOpen;
    kit->read = kitRead;
    kit->write = kitWrite;
    kit->close = kitClose;
    return 0;
}
int fakeSkitTerm()
{
    gTerms++;
    return 0;
}

} // namespace

class SslKitTest : public CommTest {
protected:
    TempDir dir;
    std::string traceFile;

    void SetUp() override
    {
        CommTest::SetUp();
        psSkitHooks_t hooks = {fakeSkitInit, fakeSkitTerm};
        psSetSkitHooks(&hooks);
        ASSERT_EQ(0u, new_TraceObject());
        traceFile = dir.path() + "/trace.out";
        ASSERT_EQ(0, trBegin(traceFile.c_str()));
        Trace[TR_COMM] = 1;
        gInitResult = gOpenError = gCloses = gTerms = 0;
        gReadResult = 0;
    }
    void TearDown() override
    {
        trClose();
        delete_TraceObject();
        psSetSkitHooks(nullptr);
        CommTest::TearDown();
    }
    std::string trace() const { return TempDir::slurp(traceFile); }
};

TEST_F(SslKitTest, KitSetUpFailuresAreLoggedByNumber)
{
    struct Case {
        int result;
        const char *text;
    } cases[] = {
        {2, "new_SslGlobalObj(): Error opening keyring file 'certkey.kyr'."},
        {6, "An error occurred while processing keyring file 'certkey.kyr'. RC = 6"},
        {105, "has expired."},
    };
    for (const Case &c : cases) {
        gInitResult = c.result;
        EXPECT_EQ(nullptr, new_SslGlobalObj()) << c.result;
        EXPECT_NE(std::string::npos, trace().find(c.text)) << c.result << "\n" << trace();
    }
}

TEST_F(SslKitTest, SecureSocketsMoveBytesThroughTheKit)
{
    ASSERT_NE(nullptr, new_SslGlobalObj());
    ASSERT_NE(nullptr, gSeenParms);
    EXPECT_STREQ("ALL", gSeenParms->cipherTypes);
    EXPECT_STREQ("certkey.kyr", gSeenParms->keyringPath);
    EXPECT_EQ(100, gSeenParms->v2Timeout);
    EXPECT_EQ(100, gSeenParms->v3Timeout);

    SslSocketObj *s = new_SslSocketObj(42, SslRecvCallback, SslSendCallback);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(42, gSeenSocket.socket);
    EXPECT_EQ(1, gSeenSocket.one);
    EXPECT_STREQ("24", gSeenSocket.v2Ciphers);
    EXPECT_STREQ("030609", gSeenSocket.v3Ciphers);
    EXPECT_EQ(gSeenParms, gSeenSocket.globalParms);
    char buf[8];
    EXPECT_EQ(8, s->sslSocketRecv(s, buf, 8, 0));
    EXPECT_EQ('r', buf[7]);
    EXPECT_EQ(5, s->sslSocketSend(s, "hello", 5, 0));
    gReadResult = -7;
    EXPECT_EQ(-50, s->sslSocketRecv(s, buf, 8, 0));
    EXPECT_NE(std::string::npos, trace().find("sslSocketRead(): Error -7 reading data."));
    delete_SslSocketObj(s);
    EXPECT_EQ(1, gCloses);

    gOpenError = 3;
    EXPECT_EQ(nullptr, new_SslSocketObj(43, SslRecvCallback, SslSendCallback));
    EXPECT_NE(std::string::npos, trace().find("new_SslSocketObj(): Error 3 obtaining sslhandle."));

    delete_SslGlobalObj();
    EXPECT_EQ(1, gTerms);
}
