// Directory queries as the directory tree and the listings send them: "*" across "/", the root object by its empty name, per-name versions at a point in time, answer order.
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
