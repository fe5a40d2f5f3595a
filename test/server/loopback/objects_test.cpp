// Backup versions and archive copies against the live server: queries and retention.
#include <chrono>
#include <thread>

#include "test/server/loopback/objfixture.h"

using namespace tcli;

namespace {

// 100 ms over a second, so that dates taken before and after the pause differ even if they count
// whole seconds.
void pause1s() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

const Bytes kMinusInfinity(7, 0);

}  // namespace

TEST_F(ObjLive, BackupVersionsInPlainEnhancedAndPointInTimeAnswers)
{
    Client c;
    signOn(c);
    uint32_t fs = addFs(c, "/ann");
    ObjName a{fs, 1, "/ann/src/", "a.c"};
    // The zero byte is built apart because a literal that began with it would make an empty
    // string. It counts as data: 1 + 3 gives the 4 in v1's attribute block, 1 + 4 the 5 in v2's.
    ASSERT_EQ(backup(c, a, text(std::string(1, '\0') + "one"), 1), kCommitted);
    pause1s();
    // A pause on either side puts this date after the first insert and before the second, which
    // the point-in-time rows below depend on.
    Bytes between = wireDate();
    pause1s();
    ASSERT_EQ(backup(c, a, text(std::string(1, '\0') + "two!"), 2), kCommitted);

    Answers all;
    // State 255 takes active and inactive versions alike, and the newest comes first, so all[0] is
    // the second backup.
    QueryEnd end = queryObjects(c, backQry("NODE1", fs, 1, "/ann/src/", "a.c", "", 255), all);
    ASSERT_TRUE(end.ok);
    EXPECT_EQ(end.vote, 1);
    ASSERT_EQ(all.size(), 2u);
    const ObjectAnswer &v2 = all[0], &v1 = all[1];
    for (const ObjectAnswer &x : all) {
        EXPECT_EQ(x.code, 89u);
        EXPECT_EQ(x.fsId, fs);
        EXPECT_EQ(x.type, 1);
        EXPECT_EQ(x.hl, "/ann/src/");
        EXPECT_EQ(x.ll, "a.c");
        EXPECT_EQ(x.owner, "ann");
        EXPECT_EQ(x.classId, kClass);
        EXPECT_EQ(x.copyGroup, kBackupGroup);
        EXPECT_EQ(x.mediaClass, 0x10);
        EXPECT_EQ(x.words[0], 1u);      // volume
        EXPECT_GT(x.words[3], 0u);      // the id's high half carries something
    }
    EXPECT_EQ(v2.state, 1);
    EXPECT_EQ(v1.state, 2);
    EXPECT_EQ(v2.size, 5u);
    EXPECT_EQ(v2.attr, attribBlock(5, 1, 2));
    EXPECT_EQ(v1.attr, attribBlock(4, 1, 1));
    EXPECT_EQ(v2.second, kMinusInfinity);
    EXPECT_EQ(v1.second, v2.inserted);  // deactivated when the new version came
    EXPECT_LT(v1.id(), v2.id());
    // The key sorts in storage order.
    uint64_t p1 = uint64_t(v1.words[1]) << 32 | v1.words[2];
    // Words 1 and 2 make one 64-bit key, high word first. The widening comes before the shift, so
    // the high word is not lost.
    uint64_t p2 = uint64_t(v2.words[1]) << 32 | v2.words[2];
    EXPECT_LT(p1, p2);

    struct Case {
        const char *what;
        uint8_t state;
        Bytes pit;
        std::vector<uint64_t> ids;
    };
    // A date picks the version that was active at that moment: v1 was in force at the date in
    // between and is inactive only since v2 came, so it is the answer even when the state asked
    // for is 1. wireDate(-3600) lies before both inserts, so nothing matches.
    const Case cases[] = {
        {"active", 1, {}, {v2.id()}},
        {"inactive", 2, {}, {v1.id()}},
        {"point in time between the versions", 255, between, {v1.id()}},
        {"point in time ignores the state", 1, between, {v1.id()}},
        {"point in time now", 255, wireDate(), {v2.id()}},
        {"point in time before both", 255, wireDate(-3600), {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Answers got;
        end = queryObjects(c, backQry("", fs, 1, "/ann/src/", "*", "", k.state, k.pit), got);
        ASSERT_TRUE(end.ok);
        std::vector<uint64_t> ids;
        for (const ObjectAnswer &x : got)
            ids.push_back(x.id());
        EXPECT_EQ(ids, k.ids);
        // An empty result is no failed query: end.ok holds, and the end carries vote 2 with reason
        // 2.
        if (k.ids.empty()) {
            EXPECT_EQ(std::make_pair(end.vote, end.reason), std::make_pair(uint8_t(2), uint8_t(2)));
        }
    }

    // Plain answers carry the id's two low words only.
    ASSERT_EQ(ctl({"knob", "plain-answers", "on"}), 0);
    Answers plain;
    queryObjects(c, backQry("NODE1", fs, 1, "/ann/src/", "a.c", "", 1), plain);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].code, 14u);
    EXPECT_EQ(plain[0].id(), v2.id());
    EXPECT_EQ(plain[0].state, 1);
    EXPECT_EQ(plain[0].inserted, v2.inserted);
    EXPECT_EQ(plain[0].attr, v2.attr);
    ASSERT_EQ(ctl({"knob", "plain-answers", "off"}), 0);

    // The incremental inventory: the active versions of a file space.
    Answers active;
    end = queryObjects(c, backActiveQry(fs, 1), active);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].code, 97u);
    EXPECT_EQ(active[0].hl, "/ann/src/");
    EXPECT_EQ(active[0].ll, "a.c");
    EXPECT_EQ(active[0].attr, v2.attr);
    EXPECT_EQ(active[0].inserted, v2.inserted);
    end = queryObjects(c, backActiveQry(fs + 100, 1), active);
    EXPECT_EQ(end.reason, 2);
}

TEST_F(ObjLive, PatternsOwnersAndTypesSelectObjects)
{
    Client c;
    signOn(c);
    uint32_t fs = addFs(c, "/ann");
    ASSERT_EQ(backup(c, {fs, 1, "/ann/src/", "a.c"}, text("xa")), kCommitted);
    ASSERT_EQ(backup(c, {fs, 1, "/ann/src/deep/", "b.c"}, text("xb"), 1, "bob"), kCommitted);
    ASSERT_EQ(backup(c, {fs, 2, "/ann/", "src"}, {}), kCommitted);
    ASSERT_EQ(backup(c, {fs, 2, "/", ""}, {}), kCommitted);  // the file space's root
    struct Case {
        const char *what;
        uint8_t type;
        std::string hl, ll, owner;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"one directory's files", 1, "/ann/src/", "*", "", {"/ann/src/a.c"}},
        {"a '*' in the path spans directories", 1, "/ann/*/", "*", "",
         {"/ann/src/a.c", "/ann/src/deep/b.c"}},
        {"'?' is one byte", 1, "/ann/sr?/", "?.c", "", {"/ann/src/a.c"}},
        {"owner pattern", 1, "/*/", "*", "b*", {"/ann/src/deep/b.c"}},
        {"directories only", 2, "/*", "*", "", {"/", "/ann/src"}},
        {"any type", 255, "/ann/*", "*", "",
         {"/ann/src", "/ann/src/a.c", "/ann/src/deep/b.c"}},
        {"the root object", 2, "/", "", "", {"/"}},
        {"nothing", 1, "/bob/", "*", "", {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Answers got;
        QueryEnd end = queryObjects(c, backQry("", fs, k.type, k.hl, k.ll, k.owner, 255), got);
        ASSERT_TRUE(end.ok);
        std::vector<std::string> names;
        for (const ObjectAnswer &x : got)
            names.push_back(x.hl + x.ll);
        // The vectors are compared whole, so the order of the answers and any duplicate count too.
        EXPECT_EQ(names, k.names);
        EXPECT_EQ(end.vote, k.names.empty() ? 2 : 1);
    }
    // The incremental's inventory of one type, of the whole file space, in name order.
    const std::pair<uint8_t, std::vector<std::string>> inventories[] = {
        {1, {"/ann/src/a.c", "/ann/src/deep/b.c"}},
        {2, {"/", "/ann/src"}},
        {255, {"/", "/ann/src", "/ann/src/a.c", "/ann/src/deep/b.c"}},
    };
    for (const auto &[type, want] : inventories) {
        SCOPED_TRACE(type);
        Answers got;
        QueryEnd end = queryObjects(c, backActiveQry(fs, type), got);
        ASSERT_TRUE(end.ok);
        std::vector<std::string> names;
        for (const ObjectAnswer &x : got)
            names.push_back(x.hl + x.ll);
        EXPECT_EQ(names, want);
    }
}

TEST_F(ObjLive, VersionsAreKeptByTheCopyGroupAndChangedInPlace)
{
    Client c;
    signOn(c);
    uint32_t fs = addFs(c, "/ann");
    ObjName a{fs, 1, "/ann/", "a.c"};
    for (uint32_t i = 1; i <= 3; i++)
        ASSERT_EQ(backup(c, a, text("version " + std::to_string(i)), i), kCommitted);
    // Two versions while the file exists: the oldest and its data are gone.
    Answers got;
    queryObjects(c, backQry("", fs, 1, "/ann/", "a.c", "", 255), got);
    // i goes into both the data and the attribute block: "version 3" is 9 bytes, hence (9, 1, 3)
    // for the newest and (9, 1, 2) for the one before. Number 1 fell out when the third came.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].attr, attribBlock(9, 1, 3));
    EXPECT_EQ(got[1].attr, attribBlock(9, 1, 2));
    EXPECT_EQ(storedPayloads(), 2u);

    // Attribute update of the active version, without data.
    Bytes newAttr = attribBlock(9, 1, 44);
    // With 2 the update takes the attribute block, with 1 the owner, and the other pointer is
    // null. Asking for 2 without a block gives reason 109, naming an object that is not there
    // reason 2.
    EXPECT_EQ(singleUpdate(c, backUpd(a, kBackupGroup, 2, nullptr, &newAttr)), kCommitted);
    queryObjects(c, backQry("", fs, 1, "/ann/", "a.c", "", 1), got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].attr, newAttr);
    std::string owner = "carl";
    EXPECT_EQ(singleUpdate(c, backUpd(a, kBackupGroup, 1, &owner, nullptr)), kCommitted);
    EXPECT_EQ(singleUpdate(c, backUpd(a, kBackupGroup, 2, nullptr, nullptr)),
              std::make_pair(uint8_t(2), uint8_t(109)));
    EXPECT_EQ(singleUpdate(c, backUpd({fs, 1, "/ann/", "none.c"}, kBackupGroup, 2, nullptr,
                                      &newAttr)),
              std::make_pair(uint8_t(2), uint8_t(2)));

    // Rebinding takes every version to the new class; a class the policy lacks is refused.
    EXPECT_EQ(singleUpdate(c, backRebind(a, 31, 3)), kCommitted);
    // The refused rebind must leave no trace: both versions are still in class 3 in the query
    // below.
    EXPECT_EQ(singleUpdate(c, backRebind(a, 31, 77)), std::make_pair(uint8_t(2), uint8_t(109)));
    queryObjects(c, backQry("", fs, 1, "/ann/", "a.c", "", 255), got);
    ASSERT_EQ(got.size(), 2u);
    for (const ObjectAnswer &x : got) {
        EXPECT_EQ(x.classId, 3u);
        EXPECT_EQ(x.copyGroup, 31u);
    }
    EXPECT_EQ(got[0].owner, "carl");

    // Expiry: the active version turns inactive and one version stays for a deleted file.
    EXPECT_EQ(singleUpdate(c, backDel(a, 31)), kCommitted);
    QueryEnd end = queryObjects(c, backQry("", fs, 1, "/ann/", "a.c", "", 1), got);
    EXPECT_EQ(end.reason, 2);
    queryObjects(c, backQry("", fs, 1, "/ann/", "a.c", "", 255), got);
    // Before the expiry there were the active version 3 and the inactive version 2. Version 3
    // turns inactive, version 2 goes because one is kept for a deleted file, and newAttr below
    // shows which one stayed.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].state, 2);
    EXPECT_EQ(got[0].attr, newAttr);
    EXPECT_EQ(storedPayloads(), 1u);
    // Expiring it again, or an object that was never there, changes nothing.
    EXPECT_EQ(singleUpdate(c, backDel(a, 31)), kCommitted);
    EXPECT_EQ(singleUpdate(c, backDel({fs, 1, "/ann/", "never.c"}, 31)), kCommitted);
    // A new version makes the object active again.
    ASSERT_EQ(backup(c, a, text("back"), 5), kCommitted);
    queryObjects(c, backQry("", fs, 1, "/ann/", "a.c", "", 255), got);
    // The file exists again, so the limit is two versions once more: the new active one and the
    // inactive one kept from the expiry.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].state, 1);
    EXPECT_NE(ctlOut({"dump"}).find("inactive"), std::string::npos);
}

TEST_F(ObjLive, ExtraVersionsPastTheirDaysAndFileSpaceDeletesGoWithTheirData)
{
    // A policy that keeps no extra version for a day.
    std::string text0 = ctlOut({"policy", "show"});
    // The output of policy show is edited and loaded back, so the replaced texts have to be in it
    // word for word. The asserts stop the test when the default policy no longer has them.
    size_t at = text0.find("retain-extra 30");
    ASSERT_NE(at, std::string::npos) << text0;
    // 15 is the length of the text searched for, as 10 is for "versions 2" below; each has to
    // change with its text.
    text0.replace(at, 15, "retain-extra 0");
    at = text0.find("versions 2");
    ASSERT_NE(at, std::string::npos);
    // Room for five versions keeps the count limit out of play: with three backups only the 0 days
    // can remove one.
    text0.replace(at, 10, "versions 5");
    std::string file = server.tempDir() + "/policy.txt";
    FILE *f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(text0.c_str(), f);
    // The file has to be closed before the load, or buffered text might not be in it yet.
    fclose(f);
    ASSERT_EQ(ctl({"policy", "load", file}), 0);

    Client c;
    signOn(c);
    uint32_t fs = addFs(c, "/ann");
    ObjName a{fs, 1, "/ann/", "a.c"};
    for (uint32_t i = 1; i <= 3; i++)
        ASSERT_EQ(backup(c, a, text("v" + std::to_string(i)), i), kCommitted);
    Answers got;
    queryObjects(c, backQry("", fs, 1, "/ann/", "a.c", "", 255), got);
    EXPECT_EQ(got.size(), 1u);  // the inactive versions were extra ones of 0 days
    EXPECT_EQ(storedPayloads(), 1u);

    ASSERT_EQ(archive(c, {fs, 1, "/ann/", "b.c"}, "kept", text("arch")), kCommitted);
    EXPECT_EQ(storedPayloads(), 2u);
    // Backup data only: the archive copy and the file space stay.
    EXPECT_EQ(singleUpdate(c, fsDel(fs, 11)), kCommitted);
    QueryEnd end = queryObjects(c, backQry("", fs, 255, "/*", "*", "", 255), got);
    EXPECT_EQ(end.reason, 2);
    queryObjects(c, archQry("", fs, 255, "/*", "*", "", "*"), got);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(storedPayloads(), 1u);
    // Kind 1 takes what is left, the archive copy and the file space itself, where kind 11 took
    // the backup data alone.
    EXPECT_EQ(singleUpdate(c, fsDel(fs, 1)), kCommitted);
    EXPECT_EQ(storedPayloads(), 0u);
    EXPECT_EQ(ctlOut({"filespace", "list", "NODE1"}), "");
}

TEST_F(ObjLive, ArchiveCopiesByDescriptionAndArchiveDelete)
{
    Client c;
    signOn(c);
    uint32_t fs = addFs(c, "/ann");
    ASSERT_EQ(archive(c, {fs, 1, "/ann/", "a.c"}, "monthly 2024", text("a1")), kCommitted);
    ASSERT_EQ(archive(c, {fs, 1, "/ann/", "b.c"}, "weekly", text("b1")), kCommitted);
    // Same name and same description as the first: an archive copy does not replace an older one,
    // so the query finds two.
    ASSERT_EQ(archive(c, {fs, 1, "/ann/", "a.c"}, "monthly 2024", text("a2")), kCommitted);

    Answers got;
    QueryEnd end = queryObjects(c, archQry("", fs, 1, "/ann/", "*", "", "monthly*"), got);
    ASSERT_TRUE(end.ok);
    ASSERT_EQ(got.size(), 2u);
    for (const ObjectAnswer &x : got) {
        EXPECT_EQ(x.code, 195u);
        EXPECT_EQ(x.ll, "a.c");
        EXPECT_EQ(x.description, "monthly 2024");
        EXPECT_EQ(x.copyGroup, kArchiveGroup);
        EXPECT_EQ(x.words[0], 2u);
        EXPECT_EQ(x.attr, attribBlock(2, 1, 7));
        // Kept 365 days: the expiration lies about a year ahead.
        int year = x.second[0] << 8 | x.second[1], inserted = x.inserted[0] << 8 | x.inserted[1];
        // The year is the first two bytes, high one first. It stays the same only for an archive
        // made on 1 January of a leap year: 365 days later is 31 December.
        EXPECT_TRUE(year == inserted + 1 || year == inserted) << year;
    }
    EXPECT_NE(got[0].id(), got[1].id());
    // Insertion-date range: everything is from today.
    end = queryObjects(c, archQry("", fs, 1, "/ann/", "*", "", "*", wireDate(-3600), wireDate(60)),
                       got);
    EXPECT_EQ(got.size(), 3u);
    // An open start with an end before the first archive selects nothing, while the range above
    // spans all three copies.
    end = queryObjects(c, archQry("", fs, 1, "/ann/", "*", "", "*", {}, wireDate(-3600)), got);
    EXPECT_EQ(end.reason, 2);
    ASSERT_EQ(ctl({"knob", "plain-answers", "on"}), 0);
    queryObjects(c, archQry("node1", fs, 1, "/ann/", "b.c", "", ""), got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, 13u);
    EXPECT_EQ(got[0].description, "weekly");
    ASSERT_EQ(ctl({"knob", "plain-answers", "off"}), 0);

    // One answer per description and file space; the u32 names the file space.
    c.send(beginTxn());
    c.send(archDescQry("", "*", ""));
    std::vector<Verb> descs;
    Verb v;
    // No EndTxn is sent: the server ends the query itself. The verb that stops the loop stays in
    // v, where its code and vote are checked.
    while (c.recv(v) && v.code == 15)
        descs.push_back(v);
    EXPECT_EQ(v.code, 19u);
    EXPECT_EQ(v.u8(4), 1);
    // Three copies but two answers, because the two of a.c share a description.
    ASSERT_EQ(descs.size(), 2u);
    EXPECT_EQ(descs[0].text(4, 44), "monthly 2024");
    EXPECT_EQ(descs[0].u32(12), fs);
    EXPECT_EQ(descs[0].text(8, 44), "/ann");
    EXPECT_EQ(descs[0].u8(27), 0);
    EXPECT_EQ(descs[1].text(4, 44), "weekly");
    EXPECT_EQ(descs[1].u32(12), fs);
    // The flag byte is a setting of the stand-in.
    ASSERT_EQ(ctl({"knob", "archdesc-flag", "7"}), 0);
    c.send(beginTxn());
    c.send(archDescQry("", "weekly", ""));
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 15u);
    EXPECT_EQ(v.u8(27), 7);
    // The rest of the stream is read off, or the next query would take this one's end for its own
    // first answer.
    while (c.recv(v) && v.code == 15) {
    }
    ASSERT_EQ(ctl({"knob", "archdesc-flag", "0"}), 0);

    // With a Confirm first: "no" ends the stream with a commit vote and no answer.
    for (uint8_t answer : {uint8_t(2), uint8_t(1)}) {
        SCOPED_TRACE(int(answer));
        ASSERT_EQ(ctl({"knob", "archdesc-confirm", "on"}), 0);
        c.send(beginTxn());
        c.send(archDescQry("", "week*", ""));
        ASSERT_TRUE(c.recv(v));
        EXPECT_EQ(v.code, 9u);
        c.send(confirmResp(answer));
        size_t answers = 0;
        while (c.recv(v) && v.code == 15)
            answers++;
        EXPECT_EQ(v.code, 19u);
        EXPECT_EQ(v.u8(4), 1);
        EXPECT_EQ(answers, answer == 1 ? 1u : 0u);
    }

    // Archive delete by id.
    queryObjects(c, archQry("", fs, 1, "/ann/", "a.c", "", "*"), got);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(singleUpdate(c, archDel(got[0].id())), kCommitted);
    EXPECT_EQ(singleUpdate(c, archDel(got[0].id())), std::make_pair(uint8_t(2), uint8_t(2)));
    // This session signed on before the setting changed, so the server must look at it when the
    // delete comes and not at sign-on alone.
    ASSERT_EQ(ctl({"knob", "archive-delete", "2"}), 0);
    EXPECT_EQ(singleUpdate(c, archDel(got[1].id())), std::make_pair(uint8_t(2), uint8_t(175)));
    queryObjects(c, archQry("", fs, 1, "/ann/", "a.c", "", "*"), got);
    EXPECT_EQ(got.size(), 1u);
    // Three copies less the one deleted; the two refused deletes took no data.
    EXPECT_EQ(storedPayloads(), 2u);
}

TEST_F(ObjLive, InsertsOutOfRangeAbortTheTransaction)
{
    Client c;
    signOn(c);
    uint32_t fs = addFs(c, "/ann");
    Bytes attr = attribBlock(1, 1, 1);
    // Reason 109 stands for a value that is not accepted, reason 2 for something well formed that
    // does not exist, such as fs + 9 on a server with one file space.
    const std::pair<uint8_t, uint8_t> badValue{2, 109}, notThere{2, 2};
    struct Case {
        const char *what;
        Bytes verb;
        std::pair<uint8_t, uint8_t> want;
    };
    // Each row departs from a good insert in one value, so the reason can have no other cause.
    const Case cases[] = {
        {"file space 0", backIns({0, 1, "/a/", "b"}, kClass, kBackupGroup, "", attr, 1),
         badValue},
        {"unknown file space", backIns({fs + 9, 1, "/a/", "b"}, kClass, kBackupGroup, "", attr, 1),
         notThere},
        {"class 0", backIns({fs, 1, "/a/", "b"}, 0, kBackupGroup, "", attr, 1), badValue},
        {"no attribute block", backIns({fs, 1, "/a/", "b"}, kClass, kBackupGroup, "", {}, 1),
         badValue},
        {"file without a path", backIns({fs, 1, "", "b"}, kClass, kBackupGroup, "", attr, 1),
         badValue},
        {"owner of 65", backIns({fs, 1, "/a/", "b"}, kClass, kBackupGroup, std::string(65, 'o'),
                                attr, 1),
         badValue},
        {"answer beyond the client's buffer",
         archIns({fs, 1, "/a/", "b"}, kClass, kArchiveGroup, "", std::string(32600, 'd'), attr, 1),
         badValue},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(storeObject(c, k.verb, text("x")), k.want);
    }
    // The data went out with each insert, yet an aborted transaction may keep none of it. Bytes
    // alone would not show an entry without data, so the query looks for entries as well.
    EXPECT_EQ(dataBytes(), 0u);
    Answers got;
    EXPECT_EQ(queryObjects(c, backQry("", 0, 255, "*", "*", "", 255), got).reason, 2);
}

TEST_F(ObjLive, RefuseInsertAbortsTheTransactionsThatHoldANamedObject)
{
    ASSERT_EQ(ctl({"knob", "refuse-insert", "bad.dat", "8"}), 0);
    Client c;
    signOn(c);
    uint32_t fs = addFs(c, "/ann");
    const std::pair<uint8_t, uint8_t> refused{2, 8};
    // The text matches anywhere in high plus low level, for backup and archive inserts alike.
    EXPECT_EQ(backup(c, {fs, 1, "/dir/", "bad.dat"}, text("x")), refused);
    EXPECT_EQ(backup(c, {fs, 1, "/bad.dat/", "inner"}, text("x")), refused);
    EXPECT_EQ(archive(c, {fs, 1, "/dir/", "bad.dat"}, "d1", text("x")), refused);
    EXPECT_EQ(backup(c, {fs, 1, "/dir/", "good.dat"}, text("y")), kCommitted);
    Answers got;
    queryObjects(c, backQry("", fs, 255, "*", "*", "", 255), got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].ll, "good.dat");
    // A setting: it holds over a restart of the server until it is turned off.
    c.close();
    ASSERT_TRUE(server.restart());
    // The store outlives the restart: the node signs on without being added again, and fs still
    // names its file space. Only the session is new.
    Client d;
    signOn(d);
    EXPECT_EQ(backup(d, {fs, 1, "/dir/", "bad.dat"}, text("x")), refused);
    ASSERT_EQ(ctl({"knob", "refuse-insert", "off"}), 0);
    // The same object goes in once the knob is off, so nothing of the refused tries stands in its
    // way.
    EXPECT_EQ(backup(d, {fs, 1, "/dir/", "bad.dat"}, text("x")), kCommitted);
}
