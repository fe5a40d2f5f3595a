// Access rules and the restore verbs against the live server.
#include "test/server/loopback/objfixture.h"

using namespace tcli;

namespace {

const std::pair<uint8_t, uint8_t> kRefused{2, 175};

struct AuthRule {
    uint32_t id;
    uint8_t kind;
    std::string node, user, hl, ll;
    uint32_t fsId;
};

std::vector<AuthRule> listRules(Client &c, QueryEnd &end)
{
    std::vector<AuthRule> out;
    c.send(beginTxn());
    c.send(authQry());
    Verb v;
    while (c.recv(v)) {
        if (v.code != 194) {
            end.ok = v.code == 19;
            end.vote = v.u8(4);
            end.reason = v.u8(5);
            break;
        }
        out.push_back({v.u32(4), v.u8(8), v.text(9, 29), v.text(13, 29), v.text(21, 29),
                       v.text(25, 29), v.u32(17)});
    }
    return out;
}

// Runs a restore stream to its end, answering the transaction ends and confirms as the client
// does: the status of EndNoQueryRestore (0 when the stream broke), and the objects it carried.
uint8_t restoreStatus(Client &c, const Bytes &request, int *objects = nullptr)
{
    Verb v;
    if (objects != nullptr)
        *objects = 0;
    if (!c.send(request))
        return 0;
    while (c.recv(v)) {
        if (v.code == 85)
            return v.u8(4);
        if (v.code == 19 && !c.send(Bytes{0x00, 0x06, 84, 0xA5, 0x01, 0x00}))
            return 0;
        if (v.code == 9 && !c.send(Bytes{0x00, 0x06, 86, 0xA5, 0x01, 0x00}))
            return 0;
        if (v.code == 143 && objects != nullptr)
            ++*objects;
    }
    return 0;
}

}  // namespace

TEST_F(ObjLive, AccessRulesOpenAnotherNodesObjects)
{
    addNode("NODE3", "secret");
    Client one;
    signOn(one, "NODE1");
    uint32_t fs = addFs(one, "/ann");
    ASSERT_EQ(backup(one, {fs, 1, "/ann/src/", "a.c"}, text("granted")), kCommitted);
    ASSERT_EQ(backup(one, {fs, 1, "/ann/other/", "c.c"}, text("private")), kCommitted);
    ASSERT_EQ(archive(one, {fs, 1, "/ann/src/", "a.c"}, "d", text("archived")), kCommitted);
    Answers own;
    queryObjects(one, backQry("", fs, 1, "/ann/*", "*", "", 1), own);
    ASSERT_EQ(own.size(), 2u);
    uint64_t otherId = own[0].id(), grantedId = own[1].id();
    ASSERT_EQ(own[1].ll, "a.c");

    Client two;
    signOn(two, "NODE2");
    Answers got;
    std::vector<Retrieved> r;
    std::vector<FileSpaceAnswer> fsList;
    auto refusedEverywhere = [&](Client &c) {
        QueryEnd end = queryObjects(c, backQry("NODE1", fs, 1, "/*", "*", "", 255), got);
        EXPECT_EQ(std::make_pair(end.vote, end.reason), kRefused);
        EXPECT_TRUE(got.empty());
        end = retrieve(c, {grantedId}, 11, r);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].status, 175);
        EXPECT_TRUE(r[0].data.empty());
        end = queryFileSpaces(c, "NODE1", "*", fsList);
        EXPECT_EQ(end.reason, 175);
        EXPECT_EQ(restoreStatus(c, noQueryRestore("NODE1", fs, "", "/ann/", "*")), 175);
    };
    {
        SCOPED_TRACE("before any rule");
        refusedEverywhere(two);
    }

    // NODE1 grants NODE2 its backups under /ann/src/.
    EXPECT_EQ(singleUpdate(one, authDef(11, "node2", "*", fs, "/ann/src/", "*")), kCommitted);
    // Granting twice keeps one rule; a rule for itself is refused.
    EXPECT_EQ(singleUpdate(one, authDef(11, "NODE2", "*", fs, "/ann/src/", "*")), kCommitted);
    EXPECT_EQ(singleUpdate(one, authDef(11, "NODE1", "*", fs, "/ann/", "*")),
              std::make_pair(uint8_t(2), uint8_t(28)));
    EXPECT_EQ(singleUpdate(one, authDef(11, "NODE2", "*", fs + 7, "/ann/", "*")),
              std::make_pair(uint8_t(2), uint8_t(2)));
    EXPECT_EQ(singleUpdate(one, authDef(12, "NODE2", "*", fs, "/ann/", "*")),
              std::make_pair(uint8_t(2), uint8_t(109)));
    QueryEnd end;
    std::vector<AuthRule> rules = listRules(one, end);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(end.vote, 1);
    EXPECT_EQ(rules[0].kind, 11);
    EXPECT_EQ(rules[0].node, "NODE2");
    EXPECT_EQ(rules[0].user, "\x18");  // wildcards travel encoded
    EXPECT_EQ(rules[0].fsId, fs);
    EXPECT_EQ(rules[0].hl, "/ann/src/");
    EXPECT_EQ(rules[0].ll, "\x18");
    // NODE2 has granted nothing.
    EXPECT_TRUE(listRules(two, end).empty());
    EXPECT_EQ(end.reason, 2);

    // What the rule covers, and nothing else.
    end = queryObjects(two, backQry("NODE1", fs, 1, "/*", "*", "", 255), got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id(), grantedId);
    ASSERT_TRUE(retrieve(two, {grantedId, otherId}, 11, r).ok);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].data, text("granted"));
    EXPECT_EQ(r[1].status, 175);
    EXPECT_TRUE(r[1].data.empty());
    end = queryFileSpaces(two, "NODE1", "*", fsList);
    ASSERT_EQ(fsList.size(), 1u);
    EXPECT_EQ(fsList[0].name, "/ann");
    // A backup rule opens no archive copies.
    end = queryObjects(two, archQry("NODE1", fs, 1, "/*", "*", "", "*"), got);
    EXPECT_EQ(end.reason, 175);
    // The rule opens the restore stream of its objects too.
    int objects = 0;
    EXPECT_EQ(restoreStatus(two, noQueryRestore("NODE1", fs, "", "/ann/src/", "*"), &objects), 0);
    EXPECT_EQ(objects, 1);
    // A node the rule does not name.
    Client three;
    signOn(three, "NODE3");
    {
        SCOPED_TRACE("a node without a rule");
        refusedEverywhere(three);
    }

    // Deleted, the rule grants nothing any more.
    EXPECT_EQ(singleUpdate(one, authDel(rules[0].id)), kCommitted);
    EXPECT_EQ(singleUpdate(one, authDel(rules[0].id)), std::make_pair(uint8_t(2), uint8_t(2)));
    {
        SCOPED_TRACE("after the rule was deleted");
        refusedEverywhere(two);
    }
}

TEST_F(ObjLive, OwnersSeeTheirOwnObjectsAndWhatRulesGrantThem)
{
    Client root;
    signOn(root, "NODE1");
    uint32_t fs = addFs(root, "/home");
    ASSERT_EQ(backup(root, {fs, 1, "/home/ann/", "a"}, text("ann's"), 1, "ann"), kCommitted);
    ASSERT_EQ(backup(root, {fs, 1, "/home/bob/", "b"}, text("bob's"), 1, "bob"), kCommitted);

    Client ann;
    ASSERT_TRUE(ann.connect(server.port()));
    ASSERT_TRUE(signOnNode(ann, "NODE1", "secret", 4, 2, "ann").ok);
    Answers got;
    queryObjects(ann, backQry("", fs, 1, "/home/*", "*", "", 255), got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].owner, "ann");
    // Bob lets ann read his files.
    EXPECT_EQ(singleUpdate(root, authDef(11, "NODE1X", "ann", fs, "/home/bob/", "*")),
              kCommitted);
    queryObjects(ann, backQry("", fs, 1, "/home/*", "*", "", 255), got);
    EXPECT_EQ(got.size(), 1u);  // the rule names another node
    EXPECT_EQ(singleUpdate(root, authDef(11, "NODE*", "ann", fs, "/home/bob/", "*")), kCommitted);
    queryObjects(ann, backQry("", fs, 1, "/home/*", "*", "", 255), got);
    ASSERT_EQ(got.size(), 2u);
    std::vector<Retrieved> r;
    ASSERT_TRUE(retrieve(ann, {got[1].id()}, 11, r).ok);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].data, text("bob's"));
}

TEST_F(ObjLive, RestoreVerbsAnswerWhileNoRestoreIsKept)
{
    Client c;
    signOn(c);
    uint32_t fs = addFs(c, "/ann");
    // Nothing stored below the operand: the stream is empty and ends well.
    int objects = -1;
    EXPECT_EQ(restoreStatus(c, noQueryRestore("", fs, "", "/ann/", "*"), &objects), 0);
    EXPECT_EQ(objects, 0);
    // A malformed request ends the stream too, and the session goes on.
    Bytes bad = noQueryRestore("", fs, "", "/ann/", "*");
    bad[31] = 0xF0;  // the name list beyond the verb
    EXPECT_EQ(restoreStatus(c, bad), 136);
    c.send(beginTxn());
    c.send(vbRestoreQry("", ""));
    Verb v;
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 19u);
    EXPECT_EQ(std::make_pair(v.u8(4), v.u8(5)), std::make_pair(uint8_t(2), uint8_t(2)));
    c.send(beginTxn());
    c.send(vbRestoreQry("NODE2", ""));
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(std::make_pair(v.u8(4), v.u8(5)), kRefused);
    EXPECT_EQ(singleUpdate(c, cancelRestore(7)), std::make_pair(uint8_t(2), uint8_t(2)));
    c.send(ping());
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 24u);
}
