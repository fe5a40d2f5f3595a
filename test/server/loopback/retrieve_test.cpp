// Retrieve, aborted transactions and restarts against the live server.
#include <chrono>
#include <thread>

#include "test/server/loopback/objfixture.h"

using namespace tcli;

namespace {

// The client's map without bit 7: no large buffers.
Bytes smallBufferMap()
{
    Bytes map(16, 0);
    map[0] = 0xDE;
    map[1] = 0xC0;
    return map;
}

}  // namespace

TEST_F(ObjLive, RetrieveReturnsTheStoredBytesInVerbsTheClientTakes)
{
    Client c;
    signOn(c);
    uint32_t fs = addFs(c, "/ann");
    const Bytes big = randomBytes(1200 * 1000 + 17, 1);
    const Bytes small = randomBytes(40000, 2);
    ObjName bigName{fs, 1, "/ann/", "big.bin"}, smallName{fs, 1, "/ann/", "small.txt"},
        emptyName{fs, 1, "/ann/", "empty"};
    // The big object comes in extended verbs of up to a megabyte, the small one in short
    // data verbs; the empty one carries no data verb at all.
    ASSERT_EQ(storeObject(c,
                          backIns(bigName, kClass, kBackupGroup, "ann",
                                  attribBlock(big.size(), 1, 1), big.size()),
                          big, 1048564, true),
              kCommitted);
    ASSERT_EQ(backup(c, smallName, small), kCommitted);
    ASSERT_EQ(backup(c, emptyName, {}), kCommitted);
    ASSERT_EQ(archive(c, smallName, "copy", small), kCommitted);

    Answers got;
    queryObjects(c, backQry("", fs, 1, "/ann/", "*", "", 1), got);
    ASSERT_EQ(got.size(), 3u);  // big.bin, empty, small.txt
    uint64_t bigId = got[0].id(), emptyId = got[1].id(), smallId = got[2].id();
    ASSERT_EQ(got[0].ll, "big.bin");

    // With large buffers: ExtendedData of at most 64 KB.
    std::vector<Retrieved> r;
    QueryEnd end = retrieve(c, {smallId, bigId, emptyId}, 11, r);
    ASSERT_TRUE(end.ok);
    EXPECT_EQ(end.vote, 1);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].id, smallId);
    EXPECT_EQ(r[0].data, small);
    EXPECT_EQ(r[0].status, 0);
    EXPECT_EQ(r[1].id, bigId);
    EXPECT_TRUE(r[1].data == big) << r[1].data.size();
    EXPECT_EQ(r[1].status, 0);
    EXPECT_TRUE(r[1].sawExtended);
    EXPECT_FALSE(r[1].sawShort);
    EXPECT_EQ(r[1].largestPayload, 65536u);
    EXPECT_EQ(r[1].dataVerbs, (big.size() + 65535) / 65536);
    EXPECT_EQ(r[2].id, emptyId);
    EXPECT_EQ(r[2].dataVerbs, 0u);
    EXPECT_EQ(r[2].status, 5);  // no data: the client makes it from its attributes

    // Without large buffers: short Data verbs of at most 32,764 bytes.
    Client d;
    ASSERT_TRUE(d.connect(server.port()));
    ASSERT_TRUE(signOnNode(d, "NODE1", "secret", 4, 2, "", smallBufferMap()).ok);
    end = retrieve(d, {bigId}, 11, r);
    ASSERT_TRUE(end.ok);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].data == big);
    EXPECT_TRUE(r[0].sawShort);
    EXPECT_FALSE(r[0].sawExtended);
    EXPECT_EQ(r[0].largestPayload, 32764u);

    // The archive copy by its own id and kind; a backup id asked as an archive copy, and an
    // id nobody has, end with "not there" without stopping the rest.
    queryObjects(c, archQry("", fs, 1, "/ann/", "small.txt", "", "copy"), got);
    ASSERT_EQ(got.size(), 1u);
    uint64_t copyId = got[0].id();
    end = retrieve(c, {bigId, copyId, 999}, 10, r);
    ASSERT_TRUE(end.ok);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].status, 2);
    EXPECT_TRUE(r[0].data.empty());
    EXPECT_EQ(r[1].data, small);
    EXPECT_EQ(r[1].status, 0);
    EXPECT_EQ(r[2].status, 2);
    EXPECT_EQ(std::make_pair(end.vote, end.reason), std::make_pair(uint8_t(2), uint8_t(2)));

    // `ctl object` writes the stored payload as it is.
    std::string out = ctlOut({"object", "node1", std::to_string(fs), "/ann/", "big.bin"});
    EXPECT_TRUE(Bytes(out.begin(), out.end()) == big) << out.size();
    out = ctlOut({"object", "NODE1", std::to_string(fs), "/ann/", "small.txt", "--archive"});
    EXPECT_EQ(Bytes(out.begin(), out.end()), small);
    EXPECT_EQ(ctl({"object", "NODE1", std::to_string(fs), "/ann/", "small.txt", "--version",
                   "2"}),
              1);
    std::string dump = ctlOut({"dump"});
    EXPECT_NE(dump.find("/ann/ big.bin"), std::string::npos) << dump;
    EXPECT_NE(dump.find("description=\"copy\""), std::string::npos);
}

TEST_F(ObjLive, AbortedOrCutTransactionsStoreNothing)
{
    Client c;
    signOn(c);
    uint32_t fs = addFs(c, "/ann");
    ObjName a{fs, 1, "/ann/", "a.c"}, b{fs, 1, "/ann/", "b.c"};
    Bytes payload = randomBytes(100000, 3);
    Answers got;
    auto nothingStored = [&] {
        QueryEnd end = queryObjects(c, backQry("", fs, 255, "*", "*", "", 255), got);
        EXPECT_EQ(end.reason, 2);
        EXPECT_EQ(dataBytes(), 0u);
    };

    // The client's own abort, after a whole object and its data.
    Bytes out = beginTxn();
    for (const Bytes &part : {backIns(a, kClass, kBackupGroup, "ann", attribBlock(1, 1, 1), 1),
                              dataVerb(Bytes(payload.begin(), payload.begin() + 30000)),
                              endTxn(2, 3)})
        out.insert(out.end(), part.begin(), part.end());
    c.send(out);
    Verb v;
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.u8(4), 2);
    EXPECT_EQ(v.u8(5), 3);
    nothingStored();

    // A second object whose file space does not exist takes the first one with it.
    out = beginTxn();
    for (const Bytes &part :
         {backIns(a, kClass, kBackupGroup, "ann", attribBlock(1, 1, 1), 1), dataVerb(Bytes{0, 'a'}),
          backIns({fs + 5, 1, "/x/", "y"}, kClass, kBackupGroup, "ann", attribBlock(1, 1, 1), 1),
          dataVerb(Bytes{0, 'b'}), endTxn(1, 0)})
        out.insert(out.end(), part.begin(), part.end());
    c.send(out);
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(std::make_pair(v.u8(4), v.u8(5)), std::make_pair(uint8_t(2), uint8_t(2)));
    nothingStored();

    // The server's own abort at the commit (knob).
    ASSERT_EQ(ctl({"knob", "txn-vote2", "131"}), 0);
    EXPECT_EQ(backup(c, a, payload), std::make_pair(uint8_t(2), uint8_t(131)));
    nothingStored();

    // A connection cut in the middle of an object's data.
    {
        Client d;
        signOn(d);
        out = beginTxn();
        for (const Bytes &part : {backIns(b, kClass, kBackupGroup, "ann", attribBlock(1, 1, 1), 1),
                                  dataVerb(Bytes(payload.begin(), payload.begin() + 32764)),
                                  ping()})
            out.insert(out.end(), part.begin(), part.end());
        d.send(out);
        ASSERT_TRUE(d.recv(v));  // the server has the data
        // The data may still sit in the session's write buffer: nothing to count yet.
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (dataBytes() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    nothingStored();

    // Data verbs with no insert before them.
    out = beginTxn();
    for (const Bytes &part : {dataVerb(Bytes{0, 's'}), endTxn(1, 0)})
        out.insert(out.end(), part.begin(), part.end());
    c.send(out);
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(std::make_pair(v.u8(4), v.u8(5)), std::make_pair(uint8_t(2), uint8_t(136)));
    nothingStored();
}

TEST_F(ObjLive, RestartKeepsObjectsVersionsCopiesAndRules)
{
    uint32_t fs = 0;
    Bytes v1 = randomBytes(5000, 4), v2 = randomBytes(70000, 5), copy = randomBytes(300, 6);
    Answers before, copiesBefore;
    {
        Client c;
        signOn(c);
        fs = addFs(c, "/ann");
        ObjName a{fs, 1, "/ann/", "a.c"};
        ASSERT_EQ(backup(c, a, v1, 1), kCommitted);
        ASSERT_EQ(backup(c, a, v2, 2), kCommitted);
        ASSERT_EQ(archive(c, a, "before the restart", copy), kCommitted);
        ASSERT_EQ(singleUpdate(c, authDef(11, "NODE2", "*", fs, "/ann/", "*")), kCommitted);
        queryObjects(c, backQry("", fs, 1, "/ann/", "a.c", "", 255), before);
        queryObjects(c, archQry("", fs, 1, "/ann/", "a.c", "", "*"), copiesBefore);
        ASSERT_EQ(before.size(), 2u);
        ASSERT_EQ(copiesBefore.size(), 1u);
    }
    ASSERT_TRUE(server.restart()) << server.serverLogText();

    Client c;
    signOn(c);
    Answers after, copiesAfter;
    queryObjects(c, backQry("", fs, 1, "/ann/", "a.c", "", 255), after);
    queryObjects(c, archQry("", fs, 1, "/ann/", "a.c", "", "*"), copiesAfter);
    ASSERT_EQ(after.size(), 2u);
    ASSERT_EQ(copiesAfter.size(), 1u);
    for (size_t i = 0; i < 2; i++) {
        EXPECT_EQ(after[i].id(), before[i].id());
        EXPECT_EQ(after[i].state, before[i].state);
        EXPECT_EQ(after[i].attr, before[i].attr);
        EXPECT_EQ(after[i].inserted, before[i].inserted);
    }
    EXPECT_EQ(copiesAfter[0].description, "before the restart");
    std::vector<Retrieved> r;
    ASSERT_TRUE(retrieve(c, {after[1].id(), after[0].id()}, 11, r).ok);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].data, v1);
    EXPECT_EQ(r[1].data, v2);
    ASSERT_TRUE(retrieve(c, {copiesAfter[0].id()}, 10, r).ok);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].data, copy);
    // The rule still grants NODE2 its view.
    Client d;
    signOn(d, "NODE2");
    Answers seen;
    EXPECT_EQ(queryObjects(d, backQry("NODE1", fs, 1, "/ann/", "*", "", 1), seen).vote, 1);
    EXPECT_EQ(seen.size(), 1u);
    // Ids keep growing across the restart.
    ASSERT_EQ(backup(c, {fs, 1, "/ann/", "b.c"}, text("new")), kCommitted);
    queryObjects(c, backQry("", fs, 1, "/ann/", "b.c", "", 255), after);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_GT(after[0].id(), copiesAfter[0].id());
    EXPECT_EQ(storedPayloads(), 4u);
}

// A request of more objects than one look-up of the server takes: every answer in the order
// asked, whatever chunk it fell in, with the unknown ids and another node's object (no rule)
// ended by their status in their places, and the data of each object its own.
TEST_F(ObjLive, RetrieveOfManyObjectsAnswersEachInItsPlace)
{
    Client other;
    signOn(other, "NODE2");
    uint32_t otherFs = addFs(other, "/bob");
    ASSERT_EQ(backup(other, {otherFs, 1, "/bob/", "secret"}, text("not yours"), 1, "bob"),
              kCommitted);
    Answers theirs;
    queryObjects(other, backQry("", otherFs, 1, "/bob/", "*", "", 1), theirs);
    ASSERT_EQ(theirs.size(), 1u);

    Client c;
    signOn(c);
    uint32_t fs = addFs(c, "/ann");
    const int kObjects = 150;
    for (int i = 0; i < kObjects; i++)
        ASSERT_EQ(backup(c, {fs, 1, "/ann/", "f" + std::to_string(1000 + i)},
                         randomBytes(100 + i, i)),
                  kCommitted);
    Answers got;
    queryObjects(c, backQry("", fs, 1, "/ann/", "*", "", 1), got);
    ASSERT_EQ(got.size(), static_cast<size_t>(kObjects));
    std::vector<uint64_t> ids;
    std::vector<int> which;   // the object asked at each place, -1 unknown, -2 another node's
    for (int i = kObjects - 1; i >= 0; i--) {
        ids.push_back(got[i].id());
        which.push_back(i);
        if (i == 100 || i == 87 || i == 3) {
            ids.push_back(got[i].id() + 7777777);
            which.push_back(-1);
        }
        if (i == 86) {
            ids.push_back(theirs[0].id());
            which.push_back(-2);
        }
    }
    std::vector<Retrieved> r;
    QueryEnd end = retrieve(c, ids, 11, r);
    ASSERT_TRUE(end.ok);
    EXPECT_EQ(end.vote, 2);   // the first failure's status closes the answer
    EXPECT_EQ(end.reason, 2);
    ASSERT_EQ(r.size(), ids.size());
    for (size_t k = 0; k < ids.size(); k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(r[k].id, ids[k]);
        if (which[k] == -1) {
            EXPECT_EQ(r[k].status, 2);
        } else if (which[k] == -2) {
            EXPECT_EQ(r[k].status, 175);
            EXPECT_TRUE(r[k].data.empty());
        } else {
            EXPECT_EQ(r[k].status, 0);
            EXPECT_EQ(r[k].data, randomBytes(100 + which[k], which[k]));
        }
    }
}
