// Sign-on against the live server: authentication both ways, refusals, password change,
// expired passwords, open registration, administrators, concurrent sessions.
#include "test/server/loopback/live.h"

#include <thread>

using namespace tcli;

TEST_F(Live, SignOnWithAuthenticationRightPassword)
{
    addNode("node1", "Secret");
    Client c;
    ASSERT_TRUE(c.connect(server.port()));
    // The password key is derived from the upper-cased password, as the client does.
    SignOnOutcome o = signOnNode(c, "node1", "sEcReT");
    ASSERT_TRUE(o.ok) << o.failure;
    EXPECT_TRUE(o.echoOk);

    const Verb &id = o.identifyResp;
    EXPECT_EQ(id.u8(5), 21);  // ASCII: no conversion on either side
    EXPECT_GE(id.u16(6), 2024);
    EXPECT_EQ(id.text(13, 45), "HVKSERV");
    EXPECT_EQ(id.u8(29), 0x1E);  // function map bits 3, 4, 5 and 6, nothing else
    for (size_t i = 30; i < 45; i++)
        EXPECT_EQ(id.u8(i), 0) << i;

    ASSERT_TRUE(o.gotEResp);
    EXPECT_EQ(o.signOnEResp.u8(4), 0);
    EXPECT_EQ(o.signOnEResp.item(5, 29), Bytes(125, 0xFF));
    EXPECT_EQ(o.signOnEResp.u32(9), 60u);

    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.authByte, 1);
    EXPECT_EQ(o.signOnResp.u16(16), 4096);
    EXPECT_EQ(o.signOnResp.u8(12), 1);  // archive delete allowed
    EXPECT_LE(o.signOnResp.u16(6), 16);

    c.send(ping());
    Verb p;
    ASSERT_TRUE(c.recv(p));
    EXPECT_EQ(p.code, 24u);
    c.send(signOff());
    EXPECT_TRUE(c.closedByServer());

    // The second sign-on learns when the first one happened.
    Client d;
    ASSERT_TRUE(d.connect(server.port()));
    ASSERT_TRUE(d.send(identify()));
    Verb idr;
    ASSERT_TRUE(d.recv(idr));
    Bytes out = tcli::signOn("NODE1");
    Bytes e = signOnEnhanced();
    out.insert(out.end(), e.begin(), e.end());
    d.send(out);
    Verb eresp, resp;
    ASSERT_TRUE(d.recv(eresp));
    ASSERT_TRUE(d.recv(resp));
    Bytes sk = randomKey(), cc = randomKey(), first = sk;
    first.insert(first.end(), cc.begin(), cc.end());
    d.send(signOnAuth(encipher(passwordKey("secret"), first)));
    Verb answer;
    ASSERT_TRUE(d.recv(answer));
    Bytes plain = decipher(sk, answer.item(4, 8));
    d.send(signOnAuth(encipher(sk, Bytes(plain.begin() + 8, plain.end()))));
    Verb ar;
    ASSERT_TRUE(d.recv(ar));
    ASSERT_EQ(ar.code, 17u);
    EXPECT_EQ(ar.u8(11), 1);
    EXPECT_GE(ar.u16(4), 2024);  // previous access: no longer minus infinity
}

// The previous access of a node's first session is its registration, not minus infinity;
// every later one gets the sign-on before it.
TEST_F(Live, FirstSignOnLearnsTheRegistrationTime)
{
    Bytes before = wireDate(-1);
    addNode("NODE1", "secret");
    Bytes after = wireDate(1);
    Bytes seen[3];
    for (Bytes &last : seen) {
        Client c;
        ASSERT_TRUE(c.connect(server.port()));
        SignOnOutcome o = signOnNode(c, "NODE1", "secret");
        ASSERT_TRUE(o.ok) << o.failure;
        last = o.lastAccess;
        c.send(signOff());
        EXPECT_TRUE(c.closedByServer());
        after = wireDate(1);
    }
    // Dates on the wire compare as bytes: year (big-endian), month, day, hour, minute, second.
    EXPECT_LE(before, seen[0]);
    EXPECT_LE(seen[0], seen[1]);
    EXPECT_LE(seen[1], seen[2]);
    EXPECT_LE(seen[2], after);
    EXPECT_GE(seen[0][0] << 8 | seen[0][1], 2024);
}

TEST_F(Live, SignOnWithWrongPasswordFailsBothWays)
{
    addNode("NODE1", "secret");
    Client c;
    ASSERT_TRUE(c.connect(server.port()));
    SignOnOutcome o = signOnNode(c, "NODE1", "wrong");
    EXPECT_FALSE(o.ok);
    EXPECT_FALSE(o.echoOk);         // the client detects the impostor server side...
    EXPECT_NE(o.authResult, 1);     // ...and the server the wrong password
    EXPECT_NE(o.authResult, 0);     // an AuthResult did come
    // Nothing is served after a failed sign-on.
    c.send(beginTxn());
    c.send(optQry());
    EXPECT_TRUE(c.closedByServer());
    EXPECT_NE(server.serverLogText().find("authentication of NODE1 failed"), std::string::npos);
}

TEST_F(Live, SignOnRefusals)
{
    addNode("OLD", "secret", {"--expired"});
    addNode("NODE1", "secret");
    struct Case {
        const char *what;
        std::vector<std::string> knob;
        std::string node;
        uint8_t type;
        uint8_t result;
        uint8_t registration;
        bool signsOn;
    };
    const Case cases[] = {
        {"unknown node", {}, "NOBODY", 4, 3, 2, false},
        {"unknown node, registration open", {"knob", "open-registration", "on"}, "NOBODY", 4, 3,
         1, false},
        {"expired password", {}, "OLD", 4, 2, 2, false},
        {"expired password may still be changed", {}, "OLD", 3, 0, 2, true},
        {"session type of an administrator", {}, "NODE1", 7, 3, 2, false},
        {"refused by knob", {"knob", "refuse-signon", "52"}, "NODE1", 4, 52, 2, false},
        {"notice is an acceptance", {"knob", "refuse-signon", "19"}, "NODE1", 4, 19, 2, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(ctl({"knob", "clear"}), 0);
        if (!k.knob.empty()) {
            ASSERT_EQ(ctl(k.knob), 0);
        }
        Client c;
        ASSERT_TRUE(c.connect(server.port()));
        SignOnOutcome o = signOnNode(c, k.node, "secret", k.type);
        EXPECT_EQ(o.result, k.result);
        EXPECT_EQ(o.signOnResp.u8(9), k.registration);
        EXPECT_EQ(o.ok, k.signsOn) << o.failure;
        // A refusal still comes after a normal SignOnEResp.
        if (k.type < 6) {
            EXPECT_TRUE(o.gotEResp);
            EXPECT_EQ(o.signOnEResp.u8(4), 0);
        }
    }
    // One-shot knobs were used up: the next sign-on is normal.
    ASSERT_EQ(ctl({"knob", "refuse-signon", "52"}), 0);
    for (int i = 0; i < 2; i++) {
        Client c;
        ASSERT_TRUE(c.connect(server.port()));
        EXPECT_EQ(signOnNode(c, "NODE1", "secret").result, i == 0 ? 52 : 0);
    }
}

TEST_F(Live, PasswordChangeInATransaction)
{
    addNode("NODE1", "secret");
    Client c;
    ASSERT_TRUE(c.connect(server.port()));
    SignOnOutcome o = signOnNode(c, "NODE1", "secret", 3);
    ASSERT_TRUE(o.ok) << o.failure;
    auto enc = [&](const std::string &s) {
        return encipher(o.sessionKey, Bytes(s.begin(), s.end()));
    };
    struct Case {
        const char *what;
        std::string current, next;
        uint8_t vote, reason;
    };
    const Case cases[] = {
        {"wrong current password", "WRONG", "NEWPASS", 2, 137},
        {"new password too long", "SECRET", std::string(65, 'X'), 2, 113},
        {"right current password", "SECRET", "NEWPASS9", 1, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        auto [vote, reason] = singleUpdate(c, verUpd(enc(k.current), enc(k.next)));
        EXPECT_EQ(vote, k.vote);
        EXPECT_EQ(reason, k.reason);
    }
    c.send(signOff());
    EXPECT_EQ(ctl({"password", "check", "node1", "newpass9"}), 0);
    EXPECT_EQ(ctl({"password", "check", "node1", "secret"}), 1);

    Client d;
    ASSERT_TRUE(d.connect(server.port()));
    EXPECT_TRUE(signOnNode(d, "NODE1", "newpass9").ok);
    // The verb log never shows the password verb's body.
    std::string log = server.verbLogText();
    size_t at = log.find("name=VerUpd");
    ASSERT_NE(at, std::string::npos);
    std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find("bytes=00"), std::string::npos);
    EXPECT_LT(line.size(), 80u) << line;
}

TEST_F(Live, ExpiredPasswordIsRenewedOnAPasswordSession)
{
    addNode("NODE1", "old", {"--expired"});
    Client c;
    ASSERT_TRUE(c.connect(server.port()));
    EXPECT_EQ(signOnNode(c, "NODE1", "old").result, 2);
    c.close();

    Client p;
    ASSERT_TRUE(p.connect(server.port()));
    SignOnOutcome o = signOnNode(p, "NODE1", "old", 3);
    ASSERT_TRUE(o.ok) << o.failure;
    // A password session does nothing but change the password.
    p.send(beginTxn());
    p.send(optQry());
    Verb v;
    ASSERT_TRUE(p.recv(v));
    EXPECT_EQ(v.code, 19u);
    EXPECT_EQ(v.u8(5), 175);
    Bytes cur = {'O', 'L', 'D'}, nxt = {'F', 'R', 'E', 'S', 'H'};
    auto r = singleUpdate(p, verUpd(encipher(o.sessionKey, cur), encipher(o.sessionKey, nxt)));
    EXPECT_EQ(r, std::make_pair(uint8_t(1), uint8_t(0)));
    p.close();

    Client n;
    ASSERT_TRUE(n.connect(server.port()));
    EXPECT_TRUE(signOnNode(n, "NODE1", "fresh").ok);
    EXPECT_EQ(ctlOut({"node", "list"}).find("expired"), std::string::npos);
}

TEST_F(Live, PasswordGoesInClearWithoutAuthentication)
{
    addNode("NODE1", "secret");
    ASSERT_EQ(ctl({"knob", "auth", "off"}), 0);
    Client c;
    ASSERT_TRUE(c.connect(server.port()));
    SignOnOutcome o = signOnNode(c, "NODE1", "anything");
    ASSERT_TRUE(o.ok) << o.failure;
    EXPECT_EQ(o.authByte, 0);
    EXPECT_EQ(o.sessionKey, Bytes(8, 0));
    Bytes cur = {'S', 'E', 'C', 'R', 'E', 'T'}, nxt = {'C', 'L', 'E', 'A', 'R'};
    EXPECT_EQ(singleUpdate(c, verUpd(cur, nxt)), std::make_pair(uint8_t(1), uint8_t(0)));
    EXPECT_EQ(ctl({"password", "check", "NODE1", "clear"}), 0);
}

TEST_F(Live, OpenRegistration)
{
    // Closed: a registration session is refused like an unknown node.
    Client closed;
    ASSERT_TRUE(closed.connect(server.port()));
    EXPECT_EQ(signOnNode(closed, "NEWNODE", "", 2).result, 3);

    ASSERT_EQ(ctl({"knob", "open-registration", "on"}), 0);
    Client c;
    ASSERT_TRUE(c.connect(server.port()));
    SignOnOutcome o = signOnNode(c, "newnode", "", 2);
    ASSERT_TRUE(o.ok) << o.failure;
    EXPECT_EQ(singleUpdate(c, openReg("", "me")), std::make_pair(uint8_t(2), uint8_t(113)));
    EXPECT_EQ(singleUpdate(c, openReg("fresh", std::string(256, 'c'))),
              std::make_pair(uint8_t(2), uint8_t(113)));
    EXPECT_EQ(singleUpdate(c, openReg("fresh", "me@example")),
              std::make_pair(uint8_t(1), uint8_t(0)));
    // Registering twice finds the node there.
    EXPECT_EQ(singleUpdate(c, openReg("fresh", "me")), std::make_pair(uint8_t(2), uint8_t(19)));
    c.close();

    EXPECT_EQ(ctl({"password", "check", "NEWNODE", "FRESH"}), 0);
    EXPECT_NE(ctlOut({"node", "list"}).find("contact=\"me@example\""), std::string::npos);
    Client n;
    ASSERT_TRUE(n.connect(server.port()));
    EXPECT_TRUE(signOnNode(n, "NEWNODE", "fresh").ok);
}

TEST_F(Live, AdministratorSignOn)
{
    addNode("ADMIN", "adminpw", {"--admin"});
    addNode("NODE1", "secret");
    Client c;
    ASSERT_TRUE(c.connect(server.port()));
    SignOnOutcome o = signOnNode(c, "admin", "adminpw", 7, 1);
    ASSERT_TRUE(o.ok) << o.failure;
    EXPECT_FALSE(o.gotEResp);  // an administrator sends no SignOnEnhanced
    for (auto [pw, result] : {std::pair<std::string, uint8_t>{"ADMINPW", 0}, {"NOPE", 87}}) {
        c.send(signOnAsAdmin("admin", encipher(o.sessionKey, Bytes(pw.begin(), pw.end()))));
        Verb r;
        ASSERT_TRUE(c.recv(r));
        ASSERT_EQ(r.code, 40u);
        EXPECT_EQ(r.u8(6), 1);
        EXPECT_EQ(r.u8(7), result) << pw;
    }
    // Node verbs are not for administrators.
    c.send(beginTxn());
    c.send(fsQry("", "*"));
    Verb v;
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 19u);
    EXPECT_EQ(v.u8(4), 2);
    EXPECT_EQ(v.u8(5), 175);

    // A node name does not sign on as an administrator, nor the other way round.
    Client d;
    ASSERT_TRUE(d.connect(server.port()));
    EXPECT_EQ(signOnNode(d, "NODE1", "secret", 7, 1).result, 3);
    Client e;
    ASSERT_TRUE(e.connect(server.port()));
    EXPECT_EQ(signOnNode(e, "ADMIN", "adminpw", 4, 2).result, 3);
}

TEST_F(Live, SessionsRunSideBySide)
{
    addNode("NODE1", "secret");
    addNode("NODE2", "other");
    Client a, b;
    signOn(a, "NODE1", "secret");
    signOn(b, "NODE2", "other");
    // A transaction left open by one session does not hold up the other.
    a.send(beginTxn());
    a.send(fsAdd("/a", "UFS", Bytes(8, 0), '/', 1, 2));
    EXPECT_EQ(singleUpdate(b, fsAdd("/b", "UFS", Bytes(8, 0), '/', 1, 2)),
              std::make_pair(uint8_t(1), uint8_t(0)));
    std::vector<std::thread> pingers;
    for (Client *c : {&a, &b}) {
        pingers.emplace_back([c] {
            for (int i = 0; i < 20; i++) {
                c->send(ping());
                Verb v;
                EXPECT_TRUE(c->recv(v));
                EXPECT_EQ(v.code, 24u);
            }
        });
    }
    for (auto &t : pingers)
        t.join();
    a.send(endTxn(1, 0));
    Verb v;
    ASSERT_TRUE(a.recv(v));
    EXPECT_EQ(v.u8(4), 1);
    EXPECT_NE(ctlOut({"filespace", "list", "NODE1"}).find("/a"), std::string::npos);
    EXPECT_NE(ctlOut({"filespace", "list", "NODE2"}).find("/b"), std::string::npos);
    EXPECT_EQ(ctlOut({"filespace", "list", "NODE2"}).find("/a"), std::string::npos);
}
