// Directory queries as the directory tree and the listings send them: "*" across "/", the root object by its empty name, per-name versions at a point in time, answer order.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "test/server/loopback/objfixture.h"

using namespace tcli;

namespace {

Bytes date(int y, int mo, int d)
{
    return {uint8_t(y >> 8), uint8_t(y), uint8_t(mo), uint8_t(d), 0, 0, 0};
}

}  // namespace

TEST_F(ObjLive, DirectoryQueriesOfTheListingsAndPointInTimePerName)
{
    std::string out = ctlOut({"seed", "filespace", "NODE1", "/d"});
    ASSERT_EQ(out.rfind("fsid ", 0), 0u) << out;
    uint32_t fs = static_cast<uint32_t>(std::stoul(out.substr(5)));
    struct Seed {
        std::string hl, ll, inserted, deactivated;
    } seeds[] = {
        {"/", "", "2019-01-01 00:00:00", ""},
        {"/", "a", "2019-01-01 00:00:00", ""},
        {"/a/", "b", "2019-01-01 00:00:00", "2021-01-01 00:00:00"},
        {"/a/", "b", "2021-01-01 00:00:00", ""},
        {"/a/b/", "c", "2020-01-01 00:00:00", "2020-06-01 00:00:00"},
        {"/a/b/", "c", "2020-06-01 00:00:00", ""},
        {"/a/b/c/", "d", "2022-01-01 00:00:00", ""},
        {"/", "z", "2019-01-01 00:00:00", ""},
    };
    for (const Seed &s : seeds) {
        std::vector<std::string> a = {"seed", "backup", "NODE1", "/d", s.hl, s.ll, "--dir",
                                      "--inserted", s.inserted};
        if (!s.deactivated.empty()) {
            a.push_back("--deactivated");
            a.push_back(s.deactivated);
        }
        ASSERT_EQ(ctl(a), 0) << s.hl << s.ll;
    }
    Client c;
    signOn(c);
    struct Case {
        const char *what;
        std::string hl, ll;
        uint8_t state;
        Bytes pit;
        std::vector<std::string> names;   // hl|ll|inserted year, in answer order
    };
    const Case cases[] = {
        {"directly below /a", "/a/", "*", 1, {}, {"/a/|b|2021"}},
        {"every directory below /a", "/a/*/", "*", 1, {}, {"/a/b/|c|2020", "/a/b/c/|d|2022"}},
        {"every directory", "*/", "*", 1, {},
         {"/||2019", "/|a|2019", "/|z|2019", "/a/|b|2021", "/a/b/|c|2020", "/a/b/c/|d|2022"}},
        {"the root object alone by its empty name", "/", "", 255, {}, {"/||2019"}},
        {"all versions, newest first per name", "/a/*", "*", 255, {},
         {"/a/|b|2021", "/a/|b|2019", "/a/b/|c|2020", "/a/b/|c|2020", "/a/b/c/|d|2022"}},
        {"point in time: per name the version active then", "*/", "*", 1, date(2020, 3, 1),
         {"/||2019", "/|a|2019", "/|z|2019", "/a/|b|2019", "/a/b/|c|2020"}},
        {"point in time on a deactivation date: the new version", "/a/", "*", 255,
         date(2021, 1, 1), {"/a/|b|2021"}},
        {"point in time before everything", "*/", "*", 255, date(2018, 1, 1), {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Answers got;
        QueryEnd end = queryObjects(c, backQry("", fs, 2, k.hl, k.ll, "", k.state, k.pit), got);
        ASSERT_TRUE(end.ok);
        std::vector<std::string> names;
        for (const ObjectAnswer &x : got) {
            int year = x.inserted.size() == 7 ? (x.inserted[0] << 8 | x.inserted[1]) : 0;
            names.push_back(x.hl + "|" + x.ll + "|" + std::to_string(year));
        }
        EXPECT_EQ(names, k.names);
        EXPECT_EQ(end.vote, k.names.empty() ? 2 : 1);
    }
}

// Queries sent together, as a directory operand's incremental sends them ahead of its
// listing, are answered in order, each stream whole. A counted knob set between exchanges
// applies to the next query although the BeginTxn before it looks for no change, and is
// used up there; a setting leaves the queries their own read transaction.
TEST_F(ObjLive, QueriesSentTogetherAndKnobsSetBetweenThem)
{
    std::string out = ctlOut({"seed", "filespace", "NODE1", "/d"});
    ASSERT_EQ(out.rfind("fsid ", 0), 0u) << out;
    uint32_t fs = static_cast<uint32_t>(std::stoul(out.substr(5)));
    for (const char *hl : {"/a/", "/a/b/"})
        ASSERT_EQ(ctl({"seed", "backup", "NODE1", "/d", hl, "x", "--dir", "--inserted",
                       "2020-01-01 00:00:00"}), 0) << hl;
    ASSERT_EQ(ctl({"knob", "delay-ms", "0"}), 0);
    Client c;
    signOn(c);
    const auto names = [](const Answers &got) {
        std::vector<std::string> v;
        for (const ObjectAnswer &x : got)
            v.push_back(x.hl + x.ll);
        return v;
    };
    const Bytes qa = backQry("", fs, 2, "/a/", "*", "", 1);
    Bytes both = qa;
    Bytes second = beginTxn();
    Bytes qb = backQry("", fs, 2, "/a/b/", "*", "", 1);
    second.insert(second.end(), qb.begin(), qb.end());
    both.insert(both.end(), second.begin(), second.end());
    Answers got;
    QueryEnd end = queryObjects(c, both, got);
    ASSERT_TRUE(end.ok);
    EXPECT_EQ(names(got), std::vector<std::string>{"/a/x"});
    end = readObjectAnswers(c, got);
    ASSERT_TRUE(end.ok);
    EXPECT_EQ(names(got), std::vector<std::string>{"/a/b/x"});

    ASSERT_EQ(ctl({"knob", "query-path", "/other/", "1"}), 0);
    ASSERT_TRUE(queryObjects(c, qa, got).ok);
    EXPECT_EQ(names(got), std::vector<std::string>{"/other/x"});
    ASSERT_TRUE(queryObjects(c, qa, got).ok);
    EXPECT_EQ(names(got), std::vector<std::string>{"/a/x"}) << "used up";
}

// A session's queries, one per directory as a directory operand asks them, against another
// session that commits pairs of files into the directory meanwhile: every answer shows a
// whole number of pairs (a committed state, never half a transaction), never fewer than were
// committed before the query went out (nothing stale), never fewer than the answer before.
// The session's own commit between its queries shows in the next one.
TEST_F(ObjLive, QueriesBesideAnotherSessionsCommitsSeeTheNewestCommittedState)
{
    Client a, b;
    signOn(a);
    signOn(b);
    uint32_t fs = addFs(a, "/d");
    constexpr int kPairs = 40;
    std::atomic<int> committed{0};
    std::atomic<bool> failed{false};
    std::thread writer([&] {
        for (int i = 0; i < kPairs && !failed; i++) {
            Bytes out = beginTxn();
            for (int k = 0; k < 2; k++) {
                ObjName n{fs, 1, "/d/x/", "f" + std::to_string(i) + "." + std::to_string(k)};
                Bytes ins = backIns(n, kClass, kBackupGroup, "ann", attribBlock(0, 1, 1), 0);
                out.insert(out.end(), ins.begin(), ins.end());
            }
            Bytes e = endTxn(1, 0);
            out.insert(out.end(), e.begin(), e.end());
            Verb v;
            if (!b.send(out) || !b.recv(v, 20000) || v.code != 19 || v.u8(4) != 1) {
                failed = true;
                return;
            }
            committed = i + 1;
        }
    });
    const Bytes q = backQry("", fs, 1, "/d/x/", "*", "", 1);
    const Bytes other = backQry("", fs, 1, "/d/y/", "*", "", 1);
    size_t last = 0;
    int queries = 0;
    std::string problem;
    while (!failed && problem.empty() && (committed < kPairs || queries < 4)) {
        size_t before = 2u * static_cast<size_t>(committed.load());
        Answers got;
        // Another directory between, as the walk asks: the kept snapshot serves both.
        if (!queryObjects(a, other, got).ok || !queryObjects(a, q, got).ok)
            problem = "query not answered";
        else if (got.size() % 2 != 0)
            problem = "half a transaction seen";
        else if (got.size() < before)
            problem = "a commit before the query missed";
        else if (got.size() < last)
            problem = "fewer than the answer before";
        queries++;
        last = got.size();
    }
    failed = failed || !problem.empty();
    writer.join();
    ASSERT_EQ(problem, "") << "after " << queries << " queries, " << last << " answers";
    ASSERT_FALSE(failed);
    Answers got;
    ASSERT_TRUE(queryObjects(a, q, got).ok);
    EXPECT_EQ(got.size(), 2u * kPairs);
    // The session's own commit after its query, and its next query.
    ObjName own{fs, 1, "/d/x/", "zz"};
    ASSERT_EQ(backup(a, own, {}), kCommitted);
    ASSERT_TRUE(queryObjects(a, q, got).ok);
    ASSERT_EQ(got.size(), 2u * kPairs + 1);
    EXPECT_EQ(got.back().ll, "zz");
}

// A snapshot kept for a session's next query is let go when the client goes quiet: the
// catalogue's log can then start over (a checkpoint that truncates it needs every reader
// gone); while the session keeps asking it stays.
TEST_F(ObjLive, KeptQuerySnapshotIsLetGoWhenTheClientGoesQuiet)
{
    Client a;
    signOn(a);
    uint32_t fs = addFs(a, "/d");
    ASSERT_EQ(backup(a, ObjName{fs, 1, "/d/", "f"}, {}), kCommitted);
    Answers got;
    ASSERT_TRUE(queryObjects(a, backQry("", fs, 1, "/d/", "*", "", 1), got).ok);
    ASSERT_EQ(got.size(), 1u);
    const std::string db = server.storeDir() + "/catalog.db";
    const auto truncated = [&] {
        sqlite3 *h = nullptr;
        int busy = -1;
        if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(h, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &st, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                busy = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(h);
        return busy == 0;
    };
    // A Ping reads nothing and keeps it. A loaded machine may take longer than the quiet
    // time between the query and the look: the look is repeated, each time over a log that
    // has something in it (a snapshot of an empty log holds nothing back).
    bool held = false;
    for (int i = 0; i < 5 && !held; i++) {
        if (i > 0) {
            ASSERT_EQ(backup(a, ObjName{fs, 1, "/d/", "h" + std::to_string(i)}, {}), kCommitted);
            ASSERT_TRUE(queryObjects(a, backQry("", fs, 1, "/d/", "*", "", 1), got).ok);
        }
        Verb v;
        ASSERT_TRUE(a.send(ping()) && a.recv(v) && v.code == 24);
        held = !truncated();
    }
    EXPECT_TRUE(held) << "no snapshot kept between the session's verbs";
    bool done = false;
    for (int i = 0; i < 100 && !done; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        done = truncated();
    }
    EXPECT_TRUE(done) << "the quiet session still holds its snapshot";
    // And the session goes on answering from the newest state.
    ASSERT_EQ(backup(a, ObjName{fs, 1, "/d/", "g"}, {}), kCommitted);
    ASSERT_TRUE(queryObjects(a, backQry("", fs, 1, "/d/", "*", "", 1), got).ok);
    bool seen = false;
    for (const ObjectAnswer &x : got)
        seen = seen || x.ll == "g";
    EXPECT_TRUE(seen) << "the commit after the quiet time is missing";
}
