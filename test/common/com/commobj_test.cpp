// The communication object: option blocks, generic dispatch, the loader and the end routines.
#include <memory>
#include "comm_fixture.h"
#include "common/com/commload.h"
#include "common/com/commopts.h"
#include "common/opt/optobj.h"

namespace {

// A stand-in owner: the object never looks inside it.
Sess_o *fakeSession()
{
    static int dummy;
    return reinterpret_cast<Sess_o *>(&dummy);
}

std::unique_ptr<clientOptions> tcpOptions()
{
    auto o = std::make_unique<clientOptions>();
    memset(o.get(), 0, sizeof(*o));
    o->tcpport = 1600;
    o->tcpclientport = 1601;
    strcpy(o->tcpclientaddress, "client.example");
    memcpy(o->icssname, "ICSS1234", 8);   // a full field without its NUL
    strcpy(o->tcpserveraddress, "10.1.2.3");
    o->tcpwindowsize = 65536;
    o->tcpbuffsize = 4096;
    o->tcpdebug = 1;
    o->tcpnodelay = 1;
    strcpy(o->namedpipename, "\\pipe\\x");
    return o;
}

} // namespace

TEST_F(CommTest, OptionBlockIsFoundThroughEitherReference)
{
    commObj *owned = commNewCommMethod(pool, fakeSession());
    commObj *free = commNewCommMethod(pool, nullptr);
    ASSERT_NE(nullptr, owned);
    ASSERT_NE(nullptr, free);
    EXPECT_EQ(164u, sizeofCommInfo());

    // Owned: a distance that holds wherever the pool is mapped; unowned: the address.
    commInfo *info = commGetCommInfo(owned);
    ASSERT_NE(nullptr, info);
    EXPECT_NE(reinterpret_cast<intptr_t>(info), owned->infoRef);
    EXPECT_EQ(reinterpret_cast<intptr_t>(commGetCommInfo(free)), free->infoRef);
    for (uint8 b : info->bytes)
        ASSERT_EQ(0, b);

    // A copy of the object's bytes elsewhere (another process's mapping) finds its own copy.
    alignas(16) uint8 mapped[sizeof(commObj) + 4096];
    uint8 *base = reinterpret_cast<uint8 *>(owned);
    ptrdiff_t span = reinterpret_cast<uint8 *>(info) - base + (ptrdiff_t)sizeof(commInfo);
    ASSERT_LE((size_t)span, sizeof(mapped));
    memcpy(mapped, base, (size_t)span);
    commObj *other = reinterpret_cast<commObj *>(mapped);
    EXPECT_EQ(reinterpret_cast<commInfo *>(mapped + (reinterpret_cast<uint8 *>(info) - base)),
              commGetCommInfo(other));

    owned->infoRef = 0;
    EXPECT_EQ(nullptr, commGetCommInfo(owned));

    // Changing the owner keeps the block found.
    commInfo *freeInfo = commGetCommInfo(free);
    commSetSessPtr(free, fakeSession());
    EXPECT_EQ(freeInfo, commGetCommInfo(free));
    commSetSessPtr(free, nullptr);
    EXPECT_EQ(freeInfo, commGetCommInfo(free));
}

TEST_F(CommTest, EmptyMethodTableNeverReportsSuccessForTransfers)
{
    commObj *obj = commNewCommMethod(pool, nullptr);
    ASSERT_NE(nullptr, obj);
    uint8 buf[8] = {};
    commFuncs_t &f = obj->func;
    EXPECT_EQ(RC_NO_COMM_METHOD, f.commOpen(obj));
    EXPECT_EQ(RC_NO_COMM_METHOD, f.commRead(obj, buf, 8));
    EXPECT_EQ(RC_NO_COMM_METHOD, f.commWrite(obj, buf, 8));
    EXPECT_EQ(RC_NO_COMM_METHOD, f.commFlush(obj));
    EXPECT_EQ(0u, f.commInit(obj));
    EXPECT_EQ(0u, f.commClose(obj));
    EXPECT_EQ(0u, f.commTerminate(obj));
    EXPECT_EQ(0u, f.commInitInbound(obj));
    EXPECT_EQ(0u, f.commAcceptInbound(obj, obj, 0));
    EXPECT_EQ(0u, f.commTerminateInbound(obj));
    EXPECT_EQ(0, f.commGetLastError(obj));
    RetCode rc = 0;
    EXPECT_EQ(-1, f.commReadAvailable(obj, buf, 8, &rc));
    EXPECT_EQ((RetCode)-1, rc);
    f.commAbort(obj);

    // The option routines answer 1 and leave the block as it was.
    commInfo before = *commGetCommInfo(obj);
    uint32 word = 77;
    char out[COMM_VALUE_SIZE] = "untouched";
    EXPECT_EQ(1, f.commSetCommOption(obj, 0, &word));
    EXPECT_EQ(1, f.commGetCommOption(obj, 0, out));
    EXPECT_EQ(1, f.commGetValue(obj, 2, out));
    EXPECT_STREQ("untouched", out);
    EXPECT_EQ(0, memcmp(&before, commGetCommInfo(obj), sizeof(before)));
}

namespace {
int gSelector = -1;
int gIndex = -1;
int gEndCalls = 0;
int gInitCalls = 0;

int recordValue(commObj *, uint8 selector, char *out)
{
    gSelector = selector;
    strcpy(out, "v");
    return 7;
}
int recordSet(commObj *, uint8 index, const void *)
{
    gIndex = index;
    return 5;
}
RetCode countEnd(commObj *)
{
    gEndCalls++;
    return 0;
}
RetCode countInit(commObj *obj)
{
    gInitCalls++;
    return commInit(obj);
}
} // namespace

TEST_F(CommTest, GenericRoutinesPassTheLowByteOfSelectorsAndIndexes)
{
    commObj *obj = commNewCommMethod(pool, nullptr);
    ASSERT_NE(nullptr, obj);
    obj->meth.getValue = recordValue;
    obj->meth.setCommObjOption = recordSet;
    char out[COMM_VALUE_SIZE];
    EXPECT_EQ(7, commGetValue(obj, 0x101, out));
    EXPECT_EQ(1, gSelector);
    EXPECT_EQ(5, commSetCommOption(obj, 0x305, nullptr));
    EXPECT_EQ(5, gIndex);
}

TEST_F(CommTest, EndRoutinesRunOncePerMethodAndProcess)
{
    gEndCalls = 0;
    commObj *a = commNewCommMethod(pool, nullptr);
    commObj *b = commNewCommMethod(pool, nullptr);
    ASSERT_TRUE(a && b);
    a->method = b->method = COMM_TCPIP;
    a->meth.end = b->meth.end = countEnd;
    EXPECT_EQ(1, commInstallTermFunction(a));
    EXPECT_EQ(0, commInstallTermFunction(b));
    b->method = 99;
    EXPECT_EQ(0, commInstallTermFunction(b));
    commGlobalTerminate();
    commGlobalTerminate();
    EXPECT_EQ(1, gEndCalls);
}

TEST_F(CommTest, LoaderInstallsTcpOnceAndRefusesEveryOtherMethod)
{
    commObj *obj = commNewCommMethod(pool, nullptr);
    ASSERT_NE(nullptr, obj);
    for (uint32 method : {0u, 6u, 7u, 8u, 9u, 11u, 12u, 13u}) {
        memset(&obj->meth, 0xA5, sizeof(obj->meth));
        EXPECT_EQ(RC_NO_COMM_METHOD, commLoad(obj, method)) << method;
        const uint8 *slots = reinterpret_cast<const uint8 *>(&obj->meth);
        for (size_t i = 0; i < sizeof(obj->meth); i++)
            ASSERT_EQ(0, slots[i]) << "method " << method << " byte " << i;
    }

    // The vector's init is the test's own, so the loader's calls of it can be counted.
    gInitCalls = 0;
    obj->func.commInit = countInit;
    commObj *second = commNewCommMethod(pool, nullptr);
    ASSERT_NE(nullptr, second);
    second->func.commInit = countInit;
    EXPECT_EQ(0u, commLoad(obj, COMM_TCPIP));
    EXPECT_EQ(0u, commLoad(second, COMM_TCPIP));
    EXPECT_EQ(0u, commLoad(obj, COMM_TCPIP));
    EXPECT_EQ(1, gInitCalls);
    EXPECT_EQ((uint32)COMM_TCPIP, obj->method);
    EXPECT_EQ(TcpOpen, obj->meth.open);
    EXPECT_EQ(TcpEnd, commTerminateFunctionTable[COMM_TCPIP]);
}

TEST_F(CommTest, OptionValuesFillTheBlockOfTheMethod)
{
    auto o = tcpOptions();
    commObj *obj = commNewCommMethod(pool, fakeSession());
    ASSERT_NE(nullptr, obj);
    commInfo *info = commGetCommInfo(obj);

    memset(info, 0x5A, sizeof(*info));
    commInfo before = *info;
    for (uint32 method : {0u, 2u, 3u, 4u, 5u, 10u, 13u, 14u}) {
        EXPECT_EQ(RC_NO_COMM_METHOD, setCommInfo(obj, o.get(), method)) << method;
        EXPECT_EQ(0, memcmp(&before, info, sizeof(before))) << method;
    }

    memset(info, 0, sizeof(*info));
    ASSERT_EQ(0u, setCommInfo(obj, o.get(), COMM_TCPIP_ALT));
    const commTcpInfo_t &t = info->tcp;
    EXPECT_EQ(1600u, t.serverPort);
    EXPECT_EQ(1601u, t.clientPort);
    EXPECT_STREQ("client.example", t.clientAddress);
    EXPECT_EQ(0, memcmp(t.name, "ICSS1234", 8));
    EXPECT_STREQ("10.1.2.3", t.serverAddress);
    EXPECT_EQ(65536u, t.windowSize);
    EXPECT_EQ(4096u, t.buffSize);
    EXPECT_EQ(1u, t.debug);
    EXPECT_EQ(1u, t.noDelay);

    memset(info, 0, sizeof(*info));
    ASSERT_EQ(0u, setCommInfo(obj, o.get(), COMM_NAMEDPIPE));
    EXPECT_STREQ("\\pipe\\x", info->np.pipeName);
}

TEST_F(CommTest, TcpFieldsByIndexRoundTrip)
{
    commObj *obj = commNewCommMethod(pool, nullptr);
    ASSERT_NE(nullptr, obj);
    struct Case {
        uint8 index;
        bool text;
        uint32 word;
        const char *str;
    } cases[] = {
        {0, false, 1500, nullptr}, {1, false, 1501, nullptr}, {2, false, 32768, nullptr},
        {3, false, 1, nullptr},    {4, false, 1, nullptr},    {5, false, 31744, nullptr},
        {6, true, 0, "NAME"},      {7, true, 0, "server.example"}, {8, true, 0, "10.0.0.9"},
    };
    for (const Case &c : cases) {
        const void *value = c.text ? (const void *)c.str : (const void *)&c.word;
        ASSERT_EQ(1, TcpSetCommObjOption(obj, c.index, value)) << (int)c.index;
        char out[COMM_VALUE_SIZE + 8];
        memset(out, 0x7E, sizeof(out));
        ASSERT_EQ(1, TcpGetCommObjOption(obj, c.index, out)) << (int)c.index;
        if (c.text) {
            EXPECT_STREQ(c.str, out) << (int)c.index;
        } else {
            uint32 w;
            memcpy(&w, out, sizeof(w));
            EXPECT_EQ(c.word, w) << (int)c.index;
        }
    }
    const commTcpInfo_t &t = commGetCommInfo(obj)->tcp;
    EXPECT_EQ(31744u, t.buffSize);
    EXPECT_STREQ("server.example", t.serverAddress);

    // A text longer than its field is cut to the field.
    EXPECT_EQ(1, TcpSetCommObjOption(obj, 6, "LONGER-THAN-EIGHT"));
    EXPECT_EQ(0, memcmp(t.name, "LONGER-T", 8));

    commInfo before = *commGetCommInfo(obj);
    uint32 word = 9;
    char out[COMM_VALUE_SIZE];
    EXPECT_EQ(0, TcpSetCommObjOption(obj, 9, &word));
    EXPECT_EQ(0, TcpGetCommObjOption(obj, 9, out));
    EXPECT_EQ(0, ShmSetCommObjOption(obj, 2, &word));
    EXPECT_EQ(0, NpGetCommObjOption(obj, 1, out));
    EXPECT_EQ(0, memcmp(&before, commGetCommInfo(obj), sizeof(before)));
}

TEST_F(CommTest, CopyCarriesStateAndOptionBlock)
{
    commObj *src = tcpObject("127.0.0.1", 1234);
    commObj *dst = commNewCommMethod(pool, fakeSession());
    ASSERT_TRUE(src && dst);
    tcpConnOf(src)->pollUsec = 321;
    commCopyComm(src, dst);
    EXPECT_EQ(321, tcpConnOf(dst)->pollUsec);
    EXPECT_STREQ("127.0.0.1", commGetCommInfo(dst)->tcp.serverAddress);
    EXPECT_EQ(1234u, commGetCommInfo(dst)->tcp.serverPort);
    EXPECT_NE(commGetCommInfo(src), commGetCommInfo(dst));
}
