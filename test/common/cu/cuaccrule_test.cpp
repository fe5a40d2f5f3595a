// Access-rule verbs: the bytes of a grant, a deletion and the list query, and the rules read back with their refusals.
#include "common/cu/cuaccrule.h"
#include "common/filem/fmaccrule.h"
#include "objverbs.h"

namespace {

using AccessRuleTest = VerbPlayTest;

// Compares the verbs sent by the access-rule calls byte for byte, and reads queued answers back
// through cuGetAuthQryResp. An answer must be queued before the call that consumes it, since grant
// and delete take the transaction's end inside the call. What was sent collects in
// gPlayer.fromClient, so a fresh VerbPlayer separates the steps of the first test.
const Bytes kBegin{0x00, 0x04, 0x12, 0xA5};
const Bytes kEndCommit{0x00, 0x06, 0x13, 0xA5, 1, 0};

TEST_F(AccessRuleTest, GrantAndDeleteRunInTransactionsOfTheirOwn)
{
    SpecHolder s("/", "/home", "/*", 7);
    serverSends(endTxn(1, 0));
    ASSERT_EQ(0u, cuAuthDef(sess, CU_RULE_BACKUP, "nodeb", "bob", s.spec));
    ASSERT_EQ(3u, gPlayer.fromClient.size());
    EXPECT_EQ(kBegin, gPlayer.fromClient[0]);
    // Pairs count from the data area at byte 25: node 0 for 5, user 5 for 3, path 8 for 6, name 14
    // for 1, so 25 + 15 = 40 bytes. The node is upper-cased, the user is not, and the name's
    // delimiter has moved to the path's end.
    Bytes want = cat({Bytes{0x00, 40, 193, 0xA5, 11, 0, 0, 0, 5, 0, 5, 0, 3}, be32(7),
                      Bytes{0, 8, 0, 6, 0, 14, 0, 1}, txt("NODEBbob/home/"), Bytes{0x18}});
    EXPECT_EQ(want, gPlayer.fromClient[1]);
    EXPECT_EQ(kEndCommit, gPlayer.fromClient[2]);

    gPlayer = VerbPlayer();
    serverSends(endTxn(2, 28));
    EXPECT_EQ(28u, cuAuthDel(sess, 0x0A0B0C0D));
    EXPECT_EQ((Bytes{0x00, 8, 3, 0xA5, 0x0A, 0x0B, 0x0C, 0x0D}), gPlayer.fromClient.at(1));

    gPlayer = VerbPlayer();
    ASSERT_EQ(0u, cuAuthQry(sess));
    EXPECT_EQ(kBegin, gPlayer.fromClient.at(0));
    EXPECT_EQ((Bytes{0x00, 4, 4, 0xA5}), gPlayer.fromClient.at(1));

    // A rule that cannot fit goes nowhere.
    gPlayer = VerbPlayer();
    std::string huge(40000, 'u');
    // Not even the begin verb goes out, so no transaction is left open by the refusal.
    EXPECT_EQ(RC_INVALID_PARM, cuAuthDef(sess, CU_RULE_ARCHIVE, "n", huge.c_str(), s.spec));
    EXPECT_TRUE(gPlayer.fromClient.empty());
}

// The fixed part is 29 bytes: id 5 at 4, kind 10 at 8, file space 9 at 17, and the pairs for node,
// user, path and name at 9, 13, 21 and 25.
Bytes rule(const Bytes &node, const Bytes &user, const Bytes &hl, const Bytes &ll)
{
    return VerbBuild(194, 29).u32(4, 5).u8(8, 10).item(9, node).item(13, user).u32(17, 9).item(21, hl)
        .item(25, ll).done();
}

TEST_F(AccessRuleTest, RulesReadBackWithTheirWildcards)
{
    serverSends(rule(cat({txt("NODE"), Bytes{0x18}}), txt("b?b"), txt("/home/"), Bytes{0x18}));
    serverSends(rule(txt("N"), txt("u"), txt("/"), txt("f")));
    serverSends(endTxn(1, 0));
    SpecHolder s("", "", "", 0);
    uint32 id = 0;
    uint8 kind = 0;
    char node[65], user[65];
    ASSERT_EQ(0u, cuGetAuthQryResp(sess, &id, &kind, node, sizeof(node), user, sizeof(user), s.spec));
    EXPECT_EQ(5u, id);
    EXPECT_EQ(10, kind);
    EXPECT_STREQ("NODE*", node);
    EXPECT_STREQ("b?b", user);
    EXPECT_EQ(9u, s.spec->fsID);
    EXPECT_STREQ("/home", s.spec->hl);
    EXPECT_STREQ("/*", s.spec->ll);
    // The delimiter alone as path: the empty path.
    ASSERT_EQ(0u, cuGetAuthQryResp(sess, &id, &kind, node, sizeof(node), user, sizeof(user), s.spec));
    EXPECT_STREQ("", s.spec->hl);
    EXPECT_STREQ("/f", s.spec->ll);
    EXPECT_EQ(RC_FINISHED, cuGetAuthQryResp(sess, &id, &kind, node, sizeof(node), user, sizeof(user), s.spec));
}

TEST_F(AccessRuleTest, MalformedRulesAndEnds)
{
    Bytes outside = rule(txt("N"), txt("u"), txt("/a/"), txt("b"));
    // Low byte of the name's length: a one-byte name now claims 99 bytes of a 35-byte verb.
    outside[28] = 99;                                       // the name leaves the verb
    struct Case {
        const char *what;
        Bytes verb;
        RetCode rc;
    } cases[] = {
        {"node of 65 characters", rule(Bytes(65, 'N'), txt("u"), txt("/"), txt("a")), RC_PROTOCOL_ERROR},
        {"user longer than the buffer", rule(txt("N"), Bytes(20, 'u'), txt("/"), txt("a")), RC_PROTOCOL_ERROR},
        {"path length 0", rule(txt("N"), txt("u"), txt(""), txt("a")), RC_PROTOCOL_ERROR},
        {"path of 1024 bytes", rule(txt("N"), txt("u"), Bytes(1025, 'p'), txt("a")), RC_PROTOCOL_ERROR},
        {"name outside the verb", outside, RC_PROTOCOL_ERROR},
        {"fixed part cut short", shortVerb(194, Bytes(20, 0)), RC_PROTOCOL_ERROR},
        {"SignOff in the list", shortVerb(20, {}), RC_PROTOCOL_ERROR},
        {"nothing matched", endTxn(2, 2), 2},
        {"another reason", endTxn(2, 4), 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        serverSends(c.verb);
        SpecHolder s("", "", "", 0);
        // 65 bytes hold 64 characters and the terminator, so a node of 65 is refused; the shorter
        // user buffer refuses 20 characters in the same way.
        char node[65], user[16];
        EXPECT_EQ(c.rc, cuGetAuthQryResp(sess, nullptr, nullptr, node, sizeof(node), user, sizeof(user), s.spec));
    }
}

}  // namespace
