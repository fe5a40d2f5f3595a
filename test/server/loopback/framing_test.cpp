// Framing against the live server: split and coalesced verbs, bad lengths and magic bytes,
// the verb log, and verbs it does not support.
#include "test/server/loopback/live.h"

#include <chrono>
#include <thread>

using namespace tcli;

TEST_F(Live, VerbsSplitIntoSingleBytesAndCoalescedAreServed)
{
    addNode("NODE1", "secret");
    Client c;
    ASSERT_TRUE(c.connect(server.port()));
    // Identify and SignOn dribble in one byte at a time; the server waits for the
    // declared lengths and answers only whole verbs.
    Bytes out = identify();
    for (uint8_t b : out) {
        ASSERT_TRUE(c.sendRaw({b}));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Verb v;
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 30u);
    // Three pings and half a fourth in one write: three answers, then the fourth when its
    // second half comes.
    Bytes burst;
    for (int i = 0; i < 4; i++) {
        Bytes p = ping();
        burst.insert(burst.end(), p.begin(), p.end());
    }
    // Ping before sign-on is answered as well.
    ASSERT_TRUE(c.sendRaw(Bytes(burst.begin(), burst.end() - 2)));
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(c.recv(v));
        EXPECT_EQ(v.code, 24u);
    }
    EXPECT_FALSE(c.recv(v, 300));
    ASSERT_TRUE(c.sendRaw(Bytes(burst.end() - 2, burst.end())));
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 24u);
}

TEST_F(Live, BadHeadersEndOnlyTheirSession)
{
    struct Case {
        const char *what;
        Bytes header;
    };
    const Case cases[] = {
        {"length below the header", {0x00, 0x02, 0x1D, 0xA5}},
        {"length zero", {0x00, 0x00, 0x18, 0xA5}},
        {"length above the limit", {0x80, 0x09, 0x07, 0xA5}},
        {"extended length above the limit", {0, 0, 8, 0xA5, 0, 0, 1, 0, 0x7F, 0xFF, 0xFF, 0xFF}},
        {"extended length below its header", {0, 0, 8, 0xA5, 0, 0, 1, 0, 0, 0, 0, 4}},
        {"bad magic", {0x00, 0x04, 0x1D, 0x5A}},
    };
    Client keeper;
    ASSERT_TRUE(keeper.connect(server.port()));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Client c;
        ASSERT_TRUE(c.connect(server.port()));
        ASSERT_TRUE(c.sendRaw(k.header));
        EXPECT_TRUE(c.closedByServer());
    }
    // The server goes on, and so does a session that was open all along.
    keeper.send(identify());
    Verb v;
    ASSERT_TRUE(keeper.recv(v));
    EXPECT_EQ(v.code, 30u);
    std::string log = server.serverLogText();
    EXPECT_NE(log.find("length below the header"), std::string::npos);
    EXPECT_NE(log.find("length above the limit"), std::string::npos);
    EXPECT_NE(log.find("bad magic byte"), std::string::npos);
}

TEST_F(Live, VerbLogShowsBothDirections)
{
    addNode("NODE1", "secret");
    Client c;
    signOn(c);
    c.send(signOff());
    ASSERT_TRUE(c.closedByServer());
    std::string log = server.verbLogText();
    EXPECT_NE(log.find("recv code=29 name=Identify len=4 bytes=00041da5"), std::string::npos)
        << log;
    EXPECT_NE(log.find("send code=30 name=IdentifyResp"), std::string::npos);
    EXPECT_NE(log.find("recv code=27 name=SignOnEnhanced"), std::string::npos);
    EXPECT_NE(log.find("send code=31 name=SignOnEResp"), std::string::npos);
    EXPECT_NE(log.find("send code=17 name=AuthResult len=12"), std::string::npos);
    EXPECT_NE(log.find("recv code=20 name=SignOff"), std::string::npos);
    // Challenge bytes stay out of the log: SignOnAuth lines stop after the header.
    size_t at = 0;
    int seen = 0;
    while ((at = log.find("name=SignOnAuth", at)) != std::string::npos) {
        std::string line = log.substr(at, log.find('\n', at) - at);
        EXPECT_NE(line.find(" bytes=00"), std::string::npos);
        EXPECT_EQ(line.substr(line.find("bytes=") + 6).size(), 8u + 2) << line;
        at++;
        seen++;
    }
    EXPECT_EQ(seen, 3);
}

TEST_F(Live, UnsupportedVerbsEndTheirTransactionWithAReason)
{
    addNode("NODE1", "secret");
    Client c;
    signOn(c);
    Verb v;
    // A query the server does not answer (the administrator command): its stream ends at once.
    Bytes schedQry(4, 0);
    schedQry[1] = 4;
    schedQry[2] = 240;
    schedQry[3] = 0xA5;
    c.send(beginTxn());
    c.send(schedQry);
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 19u);
    EXPECT_EQ(v.u8(4), 2);
    EXPECT_EQ(v.u8(5), 136);
    // An update it does not take (ArchUpd), followed by data: the transaction can only
    // abort, and a Confirm inside it tells the client to stop sending.
    Bytes archUpd(43, 0);
    archUpd[1] = 43;
    archUpd[2] = 138;
    archUpd[3] = 0xA5;
    c.send(beginTxn());
    c.send(archUpd);
    Bytes data = header(7, 104);
    data.resize(104, 0x55);
    c.send(data);
    c.send(confirm());
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 10u);
    EXPECT_EQ(v.u8(4), 2);
    c.send(endTxn(1, 0));
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 19u);
    EXPECT_EQ(v.u8(4), 2);
    EXPECT_EQ(v.u8(5), 136);
    // A restore without query (here without its name-pattern entry) ends its stream with
    // a status.
    Bytes nqr(58, 0);
    nqr[1] = 58;
    nqr[2] = 83;
    nqr[3] = 0xA5;
    c.send(nqr);
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 85u);
    EXPECT_EQ(v.u8(4), 136);
    // An update outside any transaction is refused at the EndTxn that follows.
    c.send(fsAdd("/x", "UFS", {}, '/', 0, 0));
    c.send(endTxn(1, 0));
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.u8(4), 2);
    EXPECT_EQ(v.u8(5), 136);
    // The session is still good.
    c.send(ping());
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 24u);
    EXPECT_EQ(ctlOut({"filespace", "list", "NODE1"}), "");
}

TEST_F(Live, VerbsBeforeSignOnAreRefused)
{
    Client c;
    ASSERT_TRUE(c.connect(server.port()));
    c.send(beginTxn());
    EXPECT_TRUE(c.closedByServer());
    EXPECT_NE(server.serverLogText().find("not allowed before sign-on"), std::string::npos);
}
