// High-level listings against a seeded stand-in server: the newest version of one directory with and without a point in time, the server subdirectory listing (fast and slow), archive descriptions and the access-rule check.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "common/ba/dirtree.h"
#include "common/ba/hllist.h"
#include "common/cu/cuqryresp.h"
#include "common/com/commobj.h"
#include "common/com/loginhook.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "common/fs/ctcorr.h"
#include "common/mem/mempool.h"
#include "common/opt/optobj.h"
#include "common/ut/dates.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "test/tools/srvclient/clientopts.h"
#include "test/tools/srvclient/srvclient.h"

namespace {

// The year is stored high byte first: 2020 is 7 * 256 + 228, so year[0] becomes 7 and year[1]
// becomes 228. The empty braces keep every field not set here at zero.
nfDate Date(int y, int mo, int d)
{
    nfDate n{};
    n.year[0] = (uint8)(y >> 8);
    n.year[1] = (uint8)y;
    n.mon = (uint8)mo;
    n.day = (uint8)d;
    return n;
}

// Reverses the split made by Date: 7 << 8 | 228 gives 2020. The shift binds tighter than the or,
// so no parentheses are needed.
int Year(const nfDate &d) { return d.year[0] << 8 | d.year[1]; }

// One listed directory, held as copies because the next call of the listing reuses the path
// buffer. The two flags record only whether a record pointer came back; insYear is 0 where there
// was no server record or the test does not compare years.
struct Listed {
    std::string path, name;
    int depth;
    bool attrib, sAttrib;
    int insYear;
    // Lets EXPECT_EQ compare whole vectors, which checks the order of the entries as well as their
    // content.
    bool operator==(const Listed &o) const
    {
        return path == o.path && name == o.name && depth == o.depth && attrib == o.attrib &&
               sAttrib == o.sAttrib && insYear == o.insYear;
    }
};

// googletest prints a failed vector comparison through this operator. It is found by
// argument-dependent lookup, so it has to stay in the namespace of Listed.
std::ostream &operator<<(std::ostream &os, const Listed &l)
{
    return os << "{'" << l.path << "' '" << l.name << "' d" << l.depth << " a" << l.attrib << " s"
              << l.sAttrib << " y" << l.insYear << "}";
}

// Every test gets a new fixture object, and with it its own server process, the same seeded
// inventory and a checked session. The point in time, optionObjectP and theTree live outside the
// fixture, so they have to be put back or checked to keep one test from affecting the next.
class HlListE2E : public ::testing::Test {
protected:
    tcli::ServerProcess server;
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    uint32 fsID = 0;
    uint32 otherID = 0;

    // The order matters: the server must run before it can be seeded, and its port must be known
    // before the options and the session are made. A failed ASSERT here skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        tcli::installNoPromptHost();
        memset(Trace, 0, sizeof(Trace));
        // A point in time left set in this process would change the results of the undated
        // queries.
        hlResettoDate();
        ASSERT_TRUE(server.start()) << server.serverLogText();
        ASSERT_EQ(0, ctl({"node", "add", "NODE1", "secret"}));
        auto fs = server.ctl({"seed", "filespace", "NODE1", "/data"});
        ASSERT_EQ(0, fs.status);
        // The id is the number after the first space of the tool's output: from "x 12" the part
        // "12" is converted. Output without a number there makes std::stoul throw.
        fsID = (uint32)std::stoul(fs.out.substr(fs.out.find(' ') + 1));
        auto other = server.ctl({"seed", "filespace", "NODE1", "/other"});
        ASSERT_EQ(0, other.status);
        otherID = (uint32)std::stoul(other.out.substr(other.out.find(' ') + 1));
        // Directories (the root object included) and files; /a/b has two versions.
        struct Seed { std::vector<std::string> args; } seeds[] = {
            {{"backup", "NODE1", "/data", "/", "", "--dir", "--inserted", "2019-01-01 00:00:00"}},
            {{"backup", "NODE1", "/data", "/", "a", "--dir", "--inserted", "2019-01-01 00:00:00"}},
            {{"backup", "NODE1", "/data", "/a/", "b", "--dir", "--inserted", "2020-01-01 00:00:00",
              "--deactivated", "2021-01-01 00:00:00"}},
            {{"backup", "NODE1", "/data", "/a/", "b", "--dir", "--inserted", "2021-01-01 00:00:00"}},
            {{"backup", "NODE1", "/data", "/a/b/", "c", "--dir", "--inserted", "2019-01-01 00:00:00",
              "--owner", "bob"}},
            {{"backup", "NODE1", "/data", "/a/b/c/", "f1", "--inserted", "2019-01-01 00:00:00",
              "--owner", "ann"}},
            {{"backup", "NODE1", "/data", "/", "new", "--dir", "--inserted", "2022-06-01 00:00:00"}},
            {{"backup", "NODE1", "/data", "/", "z", "--dir", "--inserted", "2019-01-01 00:00:00"}},
            {{"archive", "NODE1", "/data", "/a/", "x", "--inserted", "2020-01-01 00:00:00",
              "--description", "d1", "--owner", "ann", "--expires", "never"}},
            {{"archive", "NODE1", "/data", "/a/", "y", "--inserted", "2020-01-01 00:00:00",
              "--description", "d2", "--expires", "never"}},
            {{"archive", "NODE1", "/data", "/a/", "sub", "--dir", "--inserted",
              "2020-01-01 00:00:00", "--expires", "never", "--description", "d2"}},
            {{"archive", "NODE1", "/data", "/z/", "y", "--inserted", "2020-02-01 00:00:00",
              "--description", "d2", "--expires", "never"}},
            {{"archive", "NODE1", "/other", "/", "w", "--inserted", "2021-03-01 00:00:00",
              "--description", "d2", "--expires", "never"}},
        };
        // Each entry becomes one run of the seeding tool, with "seed" put in front of its
        // arguments. The first failure stops the setup and shows the tool's output, since the
        // expected listings rely on the complete set.
        for (auto &s : seeds) {
            std::vector<std::string> a = {"seed"};
            a.insert(a.end(), s.args.begin(), s.args.end());
            auto r = server.ctl(a);
            ASSERT_EQ(0, r.status) << r.out;
        }
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        optionObjectP = opt;
        // This points into opt, so the server address and sign-on data set through it are what the
        // session is made from. Node name and password must match the "node add" above.
        clientOptions *v = opt->values;
        tcli::pointAtServer(v, server.port(), "NODE1", "secret");
        sess = new_SessionObject(v);
        ASSERT_NE(nullptr, sess);
        // A failed sign-on ends the setup here instead of showing up later as a wrong listing.
        ASSERT_EQ(0u, CheckSession(sess, 1));
    }

    // The session goes before the options it was made from, and optionObjectP is cleared so that
    // it does not point at the deleted object.
    void TearDown() override
    {
        hlResettoDate();
        delete_SessionObject(sess);
        delete_optionObject(opt);
        optionObjectP = nullptr;
        commGlobalTerminate();
        // The server log is printed only for a failed test, while the server member still exists.
        if (HasFailure())
            std::cerr << "--- server log ---\n" << server.serverLogText();
    }

    int ctl(const std::vector<std::string> &args) { return server.ctl(args).status; }

    // Walks a complete listing and returns its entries in the order they came. With firstRc the
    // caller receives the first call's code, and an empty result is then accepted whatever that
    // code was.
    std::vector<Listed> ServerListing(const char *start, uint8 state, const nfDate *date,
                                      RetCode *firstRc = nullptr)
    {
        std::vector<Listed> out;
        // Both input and output: it carries the starting directory into the first call and
        // afterwards the parent path of each entry.
        char path[LIST_PATH_SIZE];
        snprintf(path, sizeof path, "%s", start);
        const char *name = nullptr;
        Attrib *a = nullptr;
        ServerAttrib *s = nullptr;
        uint32 count = 0;
        // The first call has no depth parameter, so the first entry, the root, is recorded with
        // this starting 0.
        int depth = 0, last = 0;
        RetCode rc = hlGetFirstServSubDir(sess, LIST_KIND_BACKUP, fsID, state, path, sizeof path,
                                          &name, &a, &s, &count, "NODE1", "", date);
        if (firstRc)
            *firstRc = rc;
        // The entry is stored before the next call, which overwrites path, name and both record
        // pointers. If the first call fails, nothing is stored.
        while (rc == 0) {
            out.push_back({path, name, depth, a != nullptr, s != nullptr, s ? Year(s->insDate) : 0});
            rc = hlGetNextServSubDir(path, sizeof path, &name, &a, &s, &depth, &last);
        }
        // Reaching the end gives RC_FINISHED; any other code means that the listing broke off
        // early.
        EXPECT_TRUE(rc == RC_FINISHED || (firstRc && out.empty())) << rc;
        // The tree behind the listing is global and must be gone once the walk has ended, or the
        // next listing would start with leftovers.
        EXPECT_EQ(nullptr, theTree);
        if (!out.empty()) {
            EXPECT_EQ(out.size(), count);
        }
        return out;
    }
};

TEST_F(HlListE2E, NewestVersionOfOneDirectoryAndPointInTime)
{
    // /a/b was stored on 2020-01-01 and replaced on 2021-01-01. So 2020-06-01 finds the 2020
    // version, 2023-01-01 the 2021 one, and 2019-06-01 neither, which gives 2.
    struct Case {
        const char *what;
        bool pit;
        nfDate date;
        RetCode rc;
        int year;
    } cases[] = {
        {"no point in time: the newest", false, {}, 0, 2021},
        {"between the versions: the older", true, Date(2020, 6, 1), 0, 2020},
        {"after both: the newer", true, Date(2023, 1, 1), 0, 2021},
        {"before both: not stored then", true, Date(2019, 6, 1), 2, 0},
    };
    for (auto &k : cases) {
        SCOPED_TRACE(k.what);
        // hlQryOneObj takes no date: the point in time is set beforehand and stays until it is
        // reset, so the undated case resets it explicitly.
        if (k.pit)
            hlSettoDate(&k.date);
        else
            hlResettoDate();
        fileSpec_t *spec = fmNewFileSpec("/data", "/a", "/b");
        // The spec is built from names alone, so the file-space id has to be added before the
        // query.
        fmSetfsID(spec, fsID);
        Attrib a{};
        ServerAttrib s{};
        EXPECT_EQ(k.rc, hlQryOneObj(sess, LIST_KIND_BACKUP, spec, 255, "NODE1", "", 1, &a, &s, nullptr));
        if (k.rc == 0) {
            EXPECT_EQ(k.year, Year(s.insDate));
            // The query must leave the names in the caller's spec as they were.
            EXPECT_STREQ("/a", spec->hl);
            EXPECT_STREQ("/b", spec->ll);
        }
        fmDeleteFileSpec(spec);
    }
    // Without this the last case's date, 2019-06-01, would still apply, and the 2 expected below
    // could come from the date instead of the unknown name.
    hlResettoDate();
    // A directory the server does not hold.
    fileSpec_t *spec = fmNewFileSpec("/data", "/a", "/nosuch");
    fmSetfsID(spec, fsID);
    Attrib a{};
    ServerAttrib s{};
    EXPECT_EQ(2u, hlQryOneObj(sess, LIST_KIND_BACKUP, spec, 255, "NODE1", "", 1, &a, &s, nullptr));
    fmDeleteFileSpec(spec);
}

TEST_F(HlListE2E, ServerListingFastAndAtAPointInTime)
{
    // From "/": the root object first, with its records, then pre-order.
    std::vector<Listed> want = {
        {"", "", 0, true, true, 2019},        {"", "/a", 1, true, true, 2019},
        {"/a", "/b", 2, true, true, 2021},    {"/a/b", "/c", 3, true, true, 2019},
        {"", "/new", 1, true, true, 2022},    {"", "/z", 1, true, true, 2019},
    };
    // The parent of a top-level directory is the empty string, so /a is path "" and name "/a". The
    // file f1 does not appear, as only directories are listed.
    EXPECT_EQ(want, ServerListing("/", 1, nullptr));

    // At a point in time: the older /a/b, no /new.
    nfDate when = Date(2020, 6, 1);
    // The date is passed in two ways, as the process-wide setting here and as an argument of the
    // listing.
    hlSettoDate(&when);
    want = {
        {"", "", 0, true, true, 2019},     {"", "/a", 1, true, true, 2019},
        {"/a", "/b", 2, true, true, 2020}, {"/a/b", "/c", 3, true, true, 2019},
        {"", "/z", 1, true, true, 2019},
    };
    // /new was stored on 2022-06-01, after the date, so it drops out; /a/b shows its 2020 version.
    EXPECT_EQ(want, ServerListing("/", 255, &when));
    hlResettoDate();

    // From a directory: what lies below it; the root comes without records.
    want = {
        {"", "", 0, false, false, 0},      {"", "/a", 1, false, false, 0},
        {"/a", "/b", 2, true, true, 2021}, {"/a/b", "/c", 3, true, true, 2019},
    };
    // /new and /z lie outside /a and are missing. /a itself appears only as a step on the way,
    // without records.
    EXPECT_EQ(want, ServerListing("/a", 1, nullptr));
}

TEST_F(HlListE2E, SlowListingShowsDirectoriesKnownOnlyByTheirFiles)
{
    // Another node name than the option's: the slow way, which also asks for files.
    snprintf(opt->values->nodeName, sizeof(opt->values->nodeName), "OTHER");
    // One buffer serves all three listings of this test, so it is refilled before each of them.
    char path[LIST_PATH_SIZE] = "/a";
    const char *name = nullptr;
    Attrib *a = nullptr;
    ServerAttrib *s = nullptr;
    uint32 count = 0;
    int depth = 0, last = 0;
    // Only ann's objects: /a/b/c belongs to bob, but holds ann's file.
    ASSERT_EQ(0u, hlGetFirstServSubDir(sess, LIST_KIND_BACKUP, fsID, 1, path, sizeof path, &name,
                                       &a, &s, &count, "NODE1", "ann", nullptr));
    std::vector<Listed> got;
    RetCode rc = 0;
    // The same walk as in ServerListing, but the year is always stored as 0, so only position and
    // presence of records are compared.
    while (rc == 0) {
        got.push_back({path, name, depth, a != nullptr, s != nullptr, 0});
        rc = hlGetNextServSubDir(path, sizeof path, &name, &a, &s, &depth, &last);
    }
    EXPECT_EQ(RC_FINISHED, rc);
    std::vector<Listed> want = {
        {"", "", 0, false, false, 0}, {"", "/a", 1, false, false, 0},
        {"/a", "/b", 2, false, false, 0}, {"/a/b", "/c", 3, false, false, 0},
    };
    EXPECT_EQ(want, got);
    // Archived directories: listed themselves, the directories above them without records.
    path[0] = '\0';
    ASSERT_EQ(0u, hlGetFirstServSubDir(sess, LIST_KIND_ARCHIVE, fsID, 1, path, sizeof path, &name,
                                       &a, &s, &count, "NODE1", "", nullptr));
    got.clear();
    // The variable still holds the depth of the last entry of the previous listing, and the first
    // call does not set it. Without the reset the root would be recorded at depth 3.
    depth = 0;
    // rc is still RC_FINISHED from the previous walk, which would keep the loop from running.
    rc = 0;
    while (rc == 0) {
        got.push_back({path, name, depth, a != nullptr, s != nullptr, 0});
        rc = hlGetNextServSubDir(path, sizeof path, &name, &a, &s, &depth, &last);
    }
    EXPECT_EQ(RC_FINISHED, rc);
    // The root's records come from its backup object, as for every listing from the top.
    want = {{"", "", 0, true, true, 0}, {"", "/a", 1, false, false, 0},
            {"/a", "/sub", 2, false, false, 0}};
    EXPECT_EQ(want, got);
    // Nothing of ann's below /z at all: 2.
    snprintf(path, sizeof path, "/z");
    EXPECT_EQ(2u, hlGetFirstServSubDir(sess, LIST_KIND_BACKUP, fsID, 1, path, sizeof path, &name,
                                       &a, &s, &count, "NODE1", "ann", nullptr));
    // A first call that finds nothing must not leave a tree behind either.
    EXPECT_EQ(nullptr, theTree);
}

TEST_F(HlListE2E, ArchiveDescriptions)
{
    // Only a pattern that matches exactly one description is unique: "d*" matches d1 and d2,
    // "nope" matches none, and both give 0.
    struct Case { const char *pattern; int unique; } cases[] = {
        {"d1", 1}, {"d*", 0}, {"nope", 0},
    };
    for (auto &k : cases) {
        // Neither expected answer is -1, so a call that leaves the variable untouched fails the
        // comparison.
        int unique = -1;
        EXPECT_EQ(0u, hlIsDescriptionUnique(sess, "", "NODE1", k.pattern, 1, &unique)) << k.pattern;
        EXPECT_EQ(k.unique, unique) << k.pattern;
    }
    LinkedList_t *list = new_LinkedList(nullptr);
    int32 pool = mpCreate(4);
    // The five archived objects shrink to three records: d1 in /data, d2 in /data for three
    // objects, and d2 in /other.
    ASSERT_EQ(0u, hlQryUniqueArchDescr(sess, list, pool, "", "NODE1", "*", 1));
    // One record per description and file space: the u32 is the file-space id.
    ASSERT_EQ(3u, list->llGetNumItems(list));
    hlArchDescr_t *d1 = (hlArchDescr_t *)list->llGetData(list, list->llGetItemAt(list, 0));
    hlArchDescr_t *d2 = (hlArchDescr_t *)list->llGetData(list, list->llGetItemAt(list, 1));
    hlArchDescr_t *d3 = (hlArchDescr_t *)list->llGetData(list, list->llGetItemAt(list, 2));
    EXPECT_STREQ("d1", d1->description);
    EXPECT_STREQ("/data", d1->second);
    EXPECT_EQ(fsID, d1->value);
    EXPECT_STREQ("ann", d1->third);
    EXPECT_EQ(0, d1->flag);
    EXPECT_STREQ("d2", d2->description);
    EXPECT_STREQ("/data", d2->second);
    EXPECT_EQ(fsID, d2->value);
    // Of the three d2 objects in /data, two date from January 2020 and /z/y from February, so the
    // record carries the latest date.
    EXPECT_EQ(2020, Year(d2->date));
    EXPECT_EQ(2, d2->date.mon);
    EXPECT_STREQ("d2", d3->description);
    EXPECT_STREQ("/other", d3->second);
    EXPECT_EQ(otherID, d3->value);
    EXPECT_EQ(2021, Year(d3->date));
    // Declined at the server's Confirm: 907 for the caller to ask about, nothing read since;
    // asked again reading on, every record comes. hlIsDescriptionUnique judges what came.
    list->llDeleteAllItems(list);
    ASSERT_EQ(0, ctl({"knob", "archdesc-confirm", "on"}));
    EXPECT_EQ(RetCode(RC_ROOT_READ_ONLY), hlQryUniqueArchDescr(sess, list, pool, "", "NODE1", "*", 0));
    EXPECT_EQ(0u, list->llGetNumItems(list));
    // The knob is switched on again before each query that is to meet the Confirm. With 1 as the
    // last argument the query reads on.
    ASSERT_EQ(0, ctl({"knob", "archdesc-confirm", "on"}));
    EXPECT_EQ(0u, hlQryUniqueArchDescr(sess, list, pool, "", "NODE1", "*", 1));
    EXPECT_EQ(3u, list->llGetNumItems(list));
    ASSERT_EQ(0, ctl({"knob", "archdesc-confirm", "on"}));
    // d1 was unique above, but with 0 as the fifth argument the Confirm is declined, no record
    // arrives and the answer is 0. The call still returns 0, not 907.
    int unique = -1;
    EXPECT_EQ(0u, hlIsDescriptionUnique(sess, "", "NODE1", "d1", 0, &unique));
    EXPECT_EQ(0, unique);
    // The list goes first, then the pool that was handed to the queries together with it.
    delete_LinkedList(list);
    mpDestroy(pool);
}

TEST_F(HlListE2E, AccessRulePathsAreCheckedAgainstTheInventory)
{
    // The queries run for the owner of session attribute 39, whoever runs the test.
    sess->sessSetString(sess, SATTR_ACCESSOWNER, "ann");
    // One table, made for the session and node, serves all the cases to look up file spaces.
    CorrSTable *table = new_CorrSTable(sess, "NODE1");
    ASSERT_NE(nullptr, table);
    // Under /data/a/b/c lies ann's backup file f1, and under /data/a her archive x, so these are
    // valid. /data/z holds no backup of hers, /data/a/b no archive, and /elsewhere is not a file
    // space.
    struct Case {
        int kind;
        const char *path;
        int want;
    } cases[] = {
        {LIST_KIND_BACKUP, "*", LIST_ACCESS_VALID},
        {LIST_KIND_BACKUP, "/data/a/b/c/*", LIST_ACCESS_VALID},
        {LIST_KIND_BACKUP, "/data/a/b/c/", LIST_ACCESS_VALID},
        {LIST_KIND_BACKUP, "/data/z/*", LIST_ACCESS_NOTHING},
        {LIST_KIND_BACKUP, "/elsewhere/x/*", LIST_ACCESS_NO_FS},
        {LIST_KIND_ARCHIVE, "/data/a/*", LIST_ACCESS_VALID},
        {LIST_KIND_ARCHIVE, "/data/a/b/*", LIST_ACCESS_NOTHING},
    };
    for (auto &k : cases) {
        // buValidateAccess fills in the spec and the caller has to delete it. It starts as null so
        // that the check below can tell whether one was made, which is expected even when nothing
        // matches.
        fileSpec_t *spec = nullptr;
        EXPECT_EQ(k.want, buValidateAccess(sess, k.kind, &spec, table, k.path)) << k.path;
        if (k.want != LIST_ACCESS_BAD_OPERAND) {
            ASSERT_NE(nullptr, spec) << k.path;
        }
        fmDeleteFileSpec(spec);
    }
    delete_CorrSTable(table);
}

}  // namespace
