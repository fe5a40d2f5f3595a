// Fault injection: each knob changes what the live server answers, once or until changed.
#include "test/server/loopback/live.h"

#include <chrono>
#include <thread>

using namespace tcli;

namespace {

// Sends verbs and returns the first n bytes of the answer as they came.
Bytes rawAnswerTo(Client &c, const Bytes &verbs, size_t n)
{
    // The result of readBytes is not looked at here, so a short answer comes back as a short
    // buffer. The caller has to check the size before it indexes into it.
    c.send(verbs);
    Bytes b;
    c.readBytes(b, n, 3000);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST_F(Live, ClassicServerWithoutBit6AnswersSignOnDirectly)
{
    addNode("NODE1", "secret");
    ASSERT_EQ(ctl({"knob", "function-map-bit6", "off"}), 0);
    ASSERT_EQ(ctl({"knob", "large-buffers", "off"}), 0);
    Client c;
    ASSERT_TRUE(c.connect(server.port()));
    SignOnOutcome o = signOnNode(c, "NODE1", "secret");
    ASSERT_TRUE(o.ok) << o.failure;
    EXPECT_FALSE(o.gotEResp);
    EXPECT_EQ(o.identifyResp.u8(29), 0x18);  // bits 3 and 4 only
    // Without large buffers an extended verb above 32 KB ends the session.
    Bytes big(12 + 40000, 0);
    // The extended header takes 12 bytes, with the code in bytes 4 to 7 and the length in bytes 8
    // to 11, both high byte first. The length counts the header too: 40012 is 0x9C4C, so bytes 9
    // to 11 become 00 9C 4C.
    big[2] = 8;
    big[3] = 0xA5;
    big[6] = 1;  // code 256
    big[9] = static_cast<uint8_t>(big.size() >> 16);
    big[10] = static_cast<uint8_t>(big.size() >> 8);
    big[11] = static_cast<uint8_t>(big.size());
    c.send(beginTxn());
    c.send(big);
    EXPECT_TRUE(c.closedByServer());
}

TEST_F(Live, LargeBuffersAcceptExtendedVerbsUpToOneMegabyte)
{
    addNode("NODE1", "secret");
    Client c;
    signOn(c);  // the client map asks for large buffers (bit 7)
    Bytes big(1048576, 0x33);
    // The fill covers the whole buffer, so each of the 12 header bytes has to be set, zeros
    // included. The length 0x00100000 is 1048576, header and data together.
    big[0] = big[1] = 0;
    big[2] = 8;
    big[3] = 0xA5;
    big[4] = 0, big[5] = 0, big[6] = 1, big[7] = 0;
    big[8] = 0, big[9] = 0x10, big[10] = 0, big[11] = 0;
    c.send(beginTxn());
    c.send(big);
    c.send(endTxn(1, 0));
    Verb v;
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 19u);  // taken by the framing, refused as data outside an object
    EXPECT_EQ(v.u8(4), 2);
}

TEST_F(Live, SignOnKnobs)
{
    addNode("NODE1", "secret");
    struct Case {
        const char *what;
        std::vector<std::string> knob;
        bool ok;
        uint8_t authByte;
        uint8_t authResult;
        bool echoOk;
    };
    // The second row fails on the result alone, with a right echo. The third fails on the echo,
    // and its result of 0 means not compared. The echo itself is compared only where the
    // authentication byte is 1.
    const Case cases[] = {
        {"authentication off", {"knob", "auth", "off"}, true, 0, 1, false},
        {"authentication refused", {"knob", "auth-fail", "on"}, false, 1, 2, true},
        {"wrong echo", {"knob", "wrong-echo", "on"}, false, 1, 0, false},
        {"odd authentication byte", {"knob", "auth-byte", "7"}, false, 7, 0, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // All rows use the same server, and a knob may outlive the session it was set for, so the
        // former row's setting has to go first.
        ASSERT_EQ(ctl({"knob", "clear"}), 0);
        ASSERT_EQ(ctl(k.knob), 0);
        Client c;
        ASSERT_TRUE(c.connect(server.port()));
        SignOnOutcome o = signOnNode(c, "NODE1", "secret");
        EXPECT_EQ(o.ok, k.ok) << o.failure;
        EXPECT_EQ(o.authByte, k.authByte);
        if (k.authResult) {
            EXPECT_EQ(o.authResult, k.authResult);
        }
        if (k.authByte == 1) {
            EXPECT_EQ(o.echoOk, k.echoOk);
        }
    }
    // Values the client must bound: a 124-byte event vector and a 70-byte SignOnAuth.
    ASSERT_EQ(ctl({"knob", "clear"}), 0);
    ASSERT_EQ(ctl({"knob", "event-vector-len", "124"}), 0);
    ASSERT_EQ(ctl({"knob", "signonauth-len", "70"}), 0);
    ASSERT_EQ(ctl({"knob", "max-items", "17"}), 0);
    ASSERT_EQ(ctl({"knob", "compression", "1"}), 0);
    ASSERT_EQ(ctl({"knob", "comm-timeout", "30"}), 0);
    Client c;
    ASSERT_TRUE(c.connect(server.port()));
    // No assertion on o.ok: this sign-on is meant to fail at the 70-byte SignOnAuth. The fields of
    // the answers before it are in the outcome all the same, so one sign-on checks all five knobs.
    SignOnOutcome o = signOnNode(c, "NODE1", "secret");
    EXPECT_EQ(o.signOnEResp.item(5, 29).size(), 124u);
    EXPECT_EQ(o.signOnEResp.u32(9), 30u);
    EXPECT_EQ(o.signOnResp.u16(16), 17);
    EXPECT_EQ(o.signOnResp.u8(10), 1);
    EXPECT_EQ(o.failure, "SignOnAuth answer of 70 bytes");
}

TEST_F(Live, TransactionKnobs)
{
    addNode("NODE1", "secret");
    // Reason 11 for the next two transactions: /a and /b get the pair (2, 11) of vote and reason,
    // then the count is used up and /c commits with (1, 0).
    ASSERT_EQ(ctl({"knob", "txn-vote2", "11", "2"}), 0);
    Client c;
    signOn(c);
    const auto add = [&](const std::string &n) {
        return singleUpdate(c, fsAdd(n, "UFS", {}, '/', 0, 0));
    };
    EXPECT_EQ(add("/a"), std::make_pair(uint8_t(2), uint8_t(11)));
    EXPECT_EQ(add("/b"), std::make_pair(uint8_t(2), uint8_t(11)));
    EXPECT_EQ(add("/c"), std::make_pair(uint8_t(1), uint8_t(0)));
    EXPECT_EQ(ctlOut({"filespace", "list", "NODE1"}).find("/a"), std::string::npos);

    ASSERT_EQ(ctl({"knob", "confirm-answer", "2"}), 0);
    for (uint8_t want : {2, 1}) {
        c.send(beginTxn());
        c.send(confirm());
        Verb v;
        ASSERT_TRUE(c.recv(v));
        EXPECT_EQ(v.code, 10u);
        EXPECT_EQ(v.u8(4), want);
        c.send(endTxn(2, 3));
        // This takes the answer to the EndTxn off the connection. Left unread, it would be what
        // the next round's recv returns in place of the Confirm answer.
        ASSERT_TRUE(c.recv(v));
    }

    ASSERT_EQ(ctl({"knob", "second-psqresp", "on"}), 0);
    c.send(beginTxn());
    c.send(psQry("NODE1"));
    int answers = 0;
    Verb v;
    // The loop stops at the first verb that is not 161 and leaves it in v, so the check for 19
    // below looks at the verb that closed the answers.
    while (c.recv(v) && v.code == 161)
        answers++;
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(v.code, 19u);
}

TEST_F(Live, DropAfterVerbsAndDelay)
{
    addNode("NODE1", "secret");
    ASSERT_EQ(ctl({"knob", "drop-after-verbs", "2"}), 0);
    Client c;
    ASSERT_TRUE(c.connect(server.port()));
    // Two verbs are answered, with 30 and 24, and the third meets the close. All three go in one
    // send because a later send could run into a connection already closed.
    c.send(cat({identify(), ping(), ping()}));
    Verb v;
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 30u);
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 24u);
    EXPECT_TRUE(c.closedByServer());

    // Only that session: the next one is served in full.
    Client d;
    signOn(d);
    ASSERT_EQ(ctl({"knob", "delay-ms", "300"}), 0);
    // A session looks at an empty knob table only a few times a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto t0 = std::chrono::steady_clock::now();
    d.send(ping());
    ASSERT_TRUE(d.recv(v));
    // Only a lower bound, as a busy machine can add time but not take it away. The clock starts
    // before the send, so the whole delay falls inside it.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
}

TEST_F(Live, RefuseConnectionsClosesThePortForAWhile)
{
    ASSERT_EQ(ctl({"knob", "refuse-connections", "1"}), 0);
    Client c;
    bool refused = false;
    for (int i = 0; i < 50 && !refused; i++) {
        refused = !c.connect(server.port());
        if (!refused)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(refused);
    bool back = false;
    for (int i = 0; i < 100 && !back; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        back = c.connect(server.port());
    }
    ASSERT_TRUE(back);
    // A connect can succeed before the server has accepted it, so only an answer shows that the
    // server is back at work.
    c.send(identify());
    Verb v;
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 30u);
}

TEST_F(Live, MalformedAnswersForTheClientsBoundsChecks)
{
    struct Case {
        const char *knob;
        std::string value;
        // Checks the first 12 bytes of the IdentifyResp as sent.
        bool (*check)(const Bytes &);
    };
    const Case cases[] = {
        {"bad-magic", "IdentifyResp", [](const Bytes &b) { return b[3] != 0xA5 && b[2] == 30; }},
        {"short-length", "30",
         [](const Bytes &b) { return (b[0] << 8 | b[1]) < 4 && b[3] == 0xA5; }},
        {"huge-length", "any",
         [](const Bytes &b) {
             // The extended form: code 30 in byte 7, the length in bytes 8 to 11. b[8] is widened
             // to uint32_t before its shift by 24, since a byte of 0x80 or more would not fit a
             // signed int.
             return b[2] == 8 && b[7] == 30 &&
                    (uint32_t(b[8]) << 24 | b[9] << 16 | b[10] << 8 | b[11]) > 1048584;
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.knob);
        // No clear between the rows: each malformed answer is spent on one IdentifyResp. Were
        // bad-magic still at work in the second row, its test for 0xA5 in byte 3 would fail.
        ASSERT_EQ(ctl({"knob", k.knob, k.value}), 0);
        Client c;
        ASSERT_TRUE(c.connect(server.port()));
        Bytes b = rawAnswerTo(c, identify(), 12);
        ASSERT_EQ(b.size(), 12u);
        EXPECT_TRUE(k.check(b)) << hex(b);
        // Nothing more is answered on that session.
        c.send(ping());
        Verb v;
        EXPECT_FALSE(c.recv(v, 300));
    }
    // A knob aimed at another verb leaves IdentifyResp alone.
    ASSERT_EQ(ctl({"knob", "bad-magic", "SignOnResp"}), 0);
    Client c;
    ASSERT_TRUE(c.connect(server.port()));
    Verb v;
    c.send(identify());
    EXPECT_TRUE(c.recv(v));
}

TEST_F(Live, KnobCommandChecksNamesAndValues)
{
    EXPECT_EQ(ctl({"knob", "no-such-knob", "1"}), 1);
    EXPECT_EQ(ctl({"knob", "auth", "maybe"}), 1);
    EXPECT_EQ(ctl({"knob", "auth-fail", "1"}), 1);  // 1 would be an acceptance
    EXPECT_EQ(ctl({"knob", "max-items", "0"}), 1);
    EXPECT_EQ(ctl({"knob", "function-map-bit128", "on"}), 1);
    EXPECT_EQ(ctl({"knob", "bad-magic", "NoSuchVerb"}), 1);
    EXPECT_EQ(ctl({"knob", "txn-vote2", "5", "3"}), 0);
    EXPECT_EQ(ctl({"knob", "function-map-bit9", "on"}), 0);
    // No transaction has ended since the knob was set, so its count still stands at the full 3.
    std::string list = ctlOut({"knob", "list"});
    EXPECT_NE(list.find("txn-vote2 5 (3 more)"), std::string::npos) << list;
    EXPECT_NE(list.find("function-map-bit9 on"), std::string::npos);
    EXPECT_EQ(ctl({"knob", "txn-vote2", "off"}), 0);
    EXPECT_EQ(ctlOut({"knob", "list"}).find("txn-vote2 5"), std::string::npos);
}
