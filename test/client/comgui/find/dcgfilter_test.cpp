// The filter engine and its extended criteria: name, size, type and date tests, owner and group texts, filtering with deselection and its reset, searching with its progress callback.
#include <gtest/gtest.h>
#include <cstring>
#include <ctime>
#include "client/comgui/find/dcgfilter.h"
#include "common/unx/psuser.h"
#include "test/client/comgui/treefix.h"

namespace {
// The platform's user table as the tests want it: uid 1000, alice 1001, group staff 50.
int authorised = 0;
// This id turns up again as the implicit owner of a backup tree made without password
// authorisation.
uint32 fakeUid() { return 1000; }
// The flag is read at each call, so a test can change the answer between two trees.
int fakePswdA() { return authorised; }
// For an unknown name it returns 0 and leaves the id untouched, so the caller has to look at the
// result first.
int fakeUser(const char *name, uint32 *id)
{
    if (std::strcmp(name, "alice") == 0) {
        *id = 1001;
        return 1;
    }
    return 0;
}
int fakeGroup(const char *name, uint32 *id)
{
    if (std::strcmp(name, "staff") == 0) {
        *id = 50;
        return 1;
    }
    return 0;
}
// The entries are matched by position, so their order has to follow the structure's members. The
// last two are not provided.
const psUserOps_t fakeOps = {fakeUid, fakePswdA, fakeUser, fakeGroup, nullptr, nullptr};

class FilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flag is shared by the whole file and one test changes it, so it is set anew before
        // each test.
        authorised = 1;
        // The operations are installed globally; the previous ones are kept so that TearDown can
        // put them back.
        previous = psSetUserOps(&fakeOps);
    }
    void TearDown() override { psSetUserOps(previous); }
    const psUserOps_t *previous = nullptr;
};

nfDate day(int y, int m, int d, int h = 12)
{
    nfDate n{};
    // The year is split into two bytes, high byte first: 2024 is 7 * 256 + 232, so it is stored as
    // 7 and 232. The cast drops the upper bits for the second byte.
    n.year[0] = uint8_t(y >> 8);
    n.year[1] = uint8_t(y);
    n.mon = uint8_t(m);
    n.day = uint8_t(d);
    n.hour = uint8_t(h);
    return n;
}

uint32_t epoch(int y, int m, int d, int h)
{
    struct tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    // A negative value leaves it to mktime to decide whether daylight saving applies. The fields
    // are taken as local time, so the day is the intended one in whatever zone the tests run.
    t.tm_isdst = -1;
    return uint32_t(mktime(&t));
}
}  // namespace

TEST_F(FilterTest, NameModes)
{
    ScriptTree t;
    DcgFilterEngine *e = t.cgGetFilterEngine();
    struct Case {
        uint8_t mode;
        const char *mask, *name;
        bool want;
    } cases[] = {
        {NAME_MODE_ENDS, ".c", "/a.c", true},     {NAME_MODE_ENDS, ".c", "/.c", true},
        {NAME_MODE_ENDS, ".c", "/c", false},      {NAME_MODE_ENDS, "a.c", "/a.c", true},
        {NAME_MODE_BEGINS, "a", "/a.c", true},    {NAME_MODE_BEGINS, "a.c.d", "/a.c", false},
        {NAME_MODE_BEGINS, "c", "/a.c", false},   {NAME_MODE_CONTAINS, ".", "/a.c", true},
        {NAME_MODE_CONTAINS, "x", "/a.c", false}, {NAME_MODE_EQUALS, "a.c", "/a.c", true},
        {NAME_MODE_EQUALS, "a", "/a.c", false},   {NAME_MODE_WILDCARD, "*.c", "/a.c", true},
        {NAME_MODE_WILDCARD, "?.c", "/ab.c", false}, {NAME_MODE_WILDCARD, "a*", "/a.c", true},
        {NAME_MODE_ANY, "zzz", "/a.c", true},     {NAME_MODE_EQUALS, "A.C", "/a.c", false},
    };
    // Names come with their leading slash, and the mask is held against what follows it: "a"
    // begins "/a.c" and "a.c" equals it. A mask longer than the name fails, as ".c" does on "/c",
    // and case counts, so "A.C" does not equal "a.c".
    for (const Case &c : cases) {
        e->cgSetFileMask(c.mask, c.mode);
        EXPECT_EQ(c.want, bool(e->MatchesMask(c.name))) << int(c.mode) << " " << c.mask << " " << c.name;
    }
    // An empty mask restricts nothing, whatever the mode.
    EXPECT_EQ(0, e->cgSetFileMask("", NAME_MODE_BEGINS));
    EXPECT_TRUE(e->MatchesMask("/anything"));
    EXPECT_TRUE(e->cgIsFullyWildcarded());
    unsigned char mode = 0;
    e->cgSetFileMask("abc", NAME_MODE_CONTAINS);
    EXPECT_STREQ("abc", e->cgGetFileMask(&mode));
    EXPECT_EQ(NAME_MODE_CONTAINS, mode);
    EXPECT_FALSE(e->cgIsFullyWildcarded());
}

TEST_F(FilterTest, SizeTypeAndDates)
{
    ScriptTree t;
    DcgFilterEngine *e = t.cgGetFilterEngine();
    void *v = t.volume(nullptr, "/fs");
    void *f1023 = t.file(v, "/a", 1023);
    void *f1024 = t.file(v, "/b", 1024);
    auto size = [&](void *n) { return bool(e->MatchesSize(t.cgGetDataItem(n))); };
    // The size is given in units of 1024 bytes and the file's size behaves as if rounded down to
    // whole units: 1023 bytes count as 0 and 1024 as 1. That is why 1023 fails "at least 1" but
    // passes "at most 0" further down.
    e->cgSetSpecSize(1, SIZE_MODE_AT_LEAST);
    EXPECT_FALSE(size(f1023));
    EXPECT_TRUE(size(f1024));
    e->cgSetSpecSize(1, SIZE_MODE_EQUAL);
    EXPECT_FALSE(size(f1023));
    EXPECT_TRUE(size(f1024));
    e->cgSetSpecSize(0, SIZE_MODE_AT_MOST);
    EXPECT_TRUE(size(f1023));
    EXPECT_FALSE(size(f1024));
    // With mode 9 even the file that "at most 0" has just accepted is refused.
    e->cgSetSpecSize(0, 9);
    EXPECT_FALSE(size(f1023));

    void *d = t.dir(v, "/d");
    e->cgSetSpecType(TYPE_NOT_DIRECTORIES);
    EXPECT_TRUE(e->MatchesFileType(t.cgGetDataItem(f1023)));
    EXPECT_FALSE(e->MatchesFileType(t.cgGetDataItem(d)));
    e->cgSetSpecType(TYPE_DIRECTORIES);
    EXPECT_FALSE(e->MatchesFileType(t.cgGetDataItem(f1023)));
    EXPECT_TRUE(e->MatchesFileType(t.cgGetDataItem(d)));

    // The single-date modes look at the first date alone; the second is set to the year 2000 to
    // show that it has no effect. The day mode ignores the hour: 23:00 matches 0:00 of the same
    // day, while 0:00 of the next day fails though just one hour has passed. Before is strict, so
    // the same day does not match.
    struct DateCase {
        nfDate date, from, to;
        uint8_t mode;
        bool want;
    } dates[] = {
        {day(2024, 5, 10), day(2024, 5, 20), day(2024, 5, 1), DATE_MODE_BETWEEN, true},   // reversed range
        {day(2024, 5, 10), day(2024, 5, 1), day(2024, 5, 20), DATE_MODE_BETWEEN, true},
        {day(2024, 5, 21), day(2024, 5, 20), day(2024, 5, 1), DATE_MODE_BETWEEN, false},
        {day(2024, 5, 10, 23), day(2024, 5, 10, 0), day(2000, 1, 1), DATE_MODE_DAY, true},
        {day(2024, 5, 11, 0), day(2024, 5, 10, 23), day(2000, 1, 1), DATE_MODE_DAY, false},
        {day(2024, 5, 9), day(2024, 5, 10), day(2000, 1, 1), DATE_MODE_BEFORE, true},
        {day(2024, 5, 10), day(2024, 5, 10), day(2000, 1, 1), DATE_MODE_BEFORE, false},
        {day(2024, 5, 11), day(2024, 5, 10), day(2000, 1, 1), DATE_MODE_AFTER, true},
        {day(2024, 5, 11), day(2024, 5, 10), day(2000, 1, 1), DATE_MODE_ANY, true},
        {day(2024, 5, 11), day(2024, 5, 10), day(2000, 1, 1), 7, false},
    };
    for (DateCase &c : dates)
        EXPECT_EQ(c.want, bool(e->MatchesDate(&c.date, &c.from, &c.to, c.mode))) << int(c.mode);

    // A modification range given in reverse matches the files modified between its ends.
    Attrib a = fileAttrib(1, 0, 0, epoch(2024, 5, 10, 12));
    DcgBaseNode *mod = t.cgCreateFileNode(const_cast<char *>("/m"), &a, nullptr, SEL_NONE);
    nfDate later = day(2024, 5, 20), earlier = day(2024, 5, 1);
    e->cgSetModDates(&later, &earlier, DATE_MODE_BETWEEN);
    EXPECT_TRUE(e->MatchesModDate(mod));
    // This range ends on 9 May, one day short of the file's date, so the file now falls outside.
    nfDate l2 = day(2024, 5, 9), e2 = day(2024, 5, 1);
    e->cgSetModDates(&l2, &e2, DATE_MODE_BETWEEN);
    EXPECT_FALSE(e->MatchesModDate(mod));
    // No access date was set, and a criterion that is not set lets every file pass.
    EXPECT_TRUE(e->MatchesAccDate(mod));
    EXPECT_FALSE(e->ExtIsFullyWildcarded());
}

TEST_F(FilterTest, OwnerAndGroupTexts)
{
    // An archive tree starts without an owner restriction, so what is read back comes from the
    // texts alone.
    ScriptTree t(FUNC_ARCHIVE);
    DcgFilterEngine *e = t.cgGetFilterEngine();
    // A known name gives its id, and otherwise a purely numeric text is taken as the id itself.
    // The highest number accepted is 4294967293, which reads as -3 in the signed result. The two
    // values above it, a number too long for 32 bits and a mixed text such as "12a" give CRIT_NONE
    // and are not wrapped or cut short.
    struct Case {
        const char *text;
        int32_t want;
    } cases[] = {
        {"", CRIT_ANY},          {"alice", 1001},       {"12", 12},
        {"bob", CRIT_NONE},      {"4294967295", CRIT_NONE}, {"4294967294", CRIT_NONE},
        {"4294967293", int32_t(4294967293u)}, {"99999999999999999999", CRIT_NONE}, {"12a", CRIT_NONE},
    };
    for (const Case &c : cases) {
        e->cgSetSpecUser(c.text);
        EXPECT_EQ(c.want, e->cgGetOwnerCrit()) << c.text;
        EXPECT_STREQ(c.text, e->cgGetSpecUser());
    }
    e->cgSetSpecGroup("staff");
    EXPECT_EQ(50, e->cgGetGroupCrit());
    e->cgSetSpecGroup("4294967295");
    EXPECT_EQ(CRIT_NONE, e->cgGetGroupCrit());
    // At most 63 characters are kept.
    std::string longName(100, 'x');
    e->cgSetSpecUser(longName.c_str());
    EXPECT_EQ(63u, std::strlen(e->cgGetSpecUser()));

    // The first file belongs to alice (1001) and staff (50), the second to ids that the table does
    // not know.
    Attrib mine = fileAttrib(1, 1001, 50), other = fileAttrib(1, 7, 8);
    DcgBaseNode *a = t.cgCreateFileNode(const_cast<char *>("/a"), &mine, nullptr, SEL_NONE);
    DcgBaseNode *b = t.cgCreateFileNode(const_cast<char *>("/b"), &other, nullptr, SEL_NONE);
    e->cgSetSpecUser("alice");
    e->cgSetSpecGroup("");
    EXPECT_TRUE(e->MatchesUser(a));
    EXPECT_FALSE(e->MatchesUser(b));
    // An unknown owner is not the same as none given: CRIT_NONE matches neither file, while the
    // empty text restricts nothing.
    e->cgSetSpecUser("bob");
    EXPECT_FALSE(e->MatchesUser(a));
    EXPECT_FALSE(e->MatchesUser(b));
    e->cgSetSpecUser("");
    e->cgSetSpecGroup("staff");
    // With the owner text empty the group alone decides: 50 matches and 8 does not.
    EXPECT_TRUE(e->MatchesExtendedSpec(a));
    EXPECT_FALSE(e->MatchesExtendedSpec(b));
}

TEST_F(FilterTest, ImplicitOwnerRestrictionWithAndWithoutPasswordAuthorization)
{
    for (int auth : {0, 1}) {
        // The flag has to be set before the trees are made, because their engines already hold the
        // implicit owner when they are first asked.
        authorised = auth;
        ScriptTree backup(FUNC_BACKUP), archive(FUNC_ARCHIVE), restore(FUNC_RESTORE);
        // Without the flag a backup tree starts restricted to the user's own files, and the
        // restriction does not count as a filter.
        EXPECT_EQ(auth ? CRIT_ANY : 1000, backup.cgGetFilterEngine()->cgGetOwnerCrit()) << auth;
        EXPECT_EQ(CRIT_ANY, archive.cgGetFilterEngine()->cgGetOwnerCrit());
        EXPECT_EQ(CRIT_ANY, restore.cgGetFilterEngine()->cgGetOwnerCrit());
        EXPECT_TRUE(backup.cgGetFilterEngine()->ExtIsFullyWildcarded()) << auth;
        backup.cgGetFilterEngine()->cgSetSpecUser("alice");
        archive.cgGetFilterEngine()->cgSetSpecUser("alice");
        // Without authorisation the backup tree still reports no filter even after alice was
        // named; with it, the same call counts as one. For auth 0 the expected value !auth is
        // true, for 1 it is false.
        EXPECT_EQ(!auth, bool(backup.cgGetFilterEngine()->ExtIsFullyWildcarded())) << auth;
        EXPECT_FALSE(archive.cgGetFilterEngine()->ExtIsFullyWildcarded());
    }
}

namespace {
// A volume with two directories of files; every node read; the volume selected whole.
struct Filtered {
    ScriptTree t;
    void *v, *a, *b;
    Filtered()
    {
        v = t.volume(nullptr, "/fs");
        t.script["/fs"] = {{"/a", true}, {"/b", true}, {"/top.c", false}, {"/top.h", false}};
        t.script["/fs/a"] = {{"/x.c", false}, {"/y.h", false}};
        t.script["/fs/b"] = {{"/z.h", false}};
        // All directories are read before the selection is made, so the selection of the volume
        // covers every file in it.
        t.cgLoadNodesRecursiv(v, 1);
        // Directories hang in the child chain and files in the pet chain, so /a is the first child
        // and /b its sibling, with no file in between.
        a = t.cgGetChild(v);
        b = t.cgGetSibling(a);
        t.cgSetSelectionState(v, SEL_ALL, 1);
    }
    // Gives each visible file as its name followed by its selection state, going through the
    // volume, /a and /b in turn. A selected /x.c appears as "/x.c3" and a deselected one would be
    // "/x.c0", so one comparison checks visibility, state and order.
    std::string visibleFiles()
    {
        std::string out;
        for (void *d : {v, a, b})
            for (void *p = t.cgGetPet(d); p; p = t.cgGetSibling(p))
                if (t.cgIsNodeVisible(p))
                    out += std::string(t.cgGetNodeName(p)) + std::to_string(t.cgGetSelectionState(p));
        return out;
    }
};
}  // namespace

TEST_F(FilterTest, FilterThenResetRepairsTheStates)
{
    Filtered f;
    DcgFilterEngine *e = f.t.cgGetFilterEngine();
    e->cgSetStartNode(f.v);
    e->cgSetFileMask(".c", NAME_MODE_ENDS);
    // The three .h files are hidden and also deselected, so a hidden file does not stay in the
    // selection unseen.
    EXPECT_EQ(1, e->cgDoFilter(f.v));
    EXPECT_EQ("/top.c3/x.c3", f.visibleFiles());
    EXPECT_TRUE(f.t.cgNodeIsFiltered(f.a));
    EXPECT_EQ(SEL_NONE, f.t.cgGetSelectionState(f.t.cgGetSibling(f.t.cgGetPet(f.v))));   // /top.h deselected
    // Reset shows every file again; the directories whose files were deselected are repaired.
    e->cgReset();
    // The reset brings the files back but not their selection: /top.h, /y.h and /z.h return with
    // state 0.
    EXPECT_EQ("/top.c3/top.h0/x.c3/y.h0/z.h0", f.visibleFiles());
    // /a keeps /x.c and lost /y.h, so it is partial. /b lost its single file and is not selected
    // at all, which leaves the volume partial too.
    EXPECT_EQ(SEL_PARTIAL, f.t.cgGetSelectionState(f.a));
    EXPECT_EQ(SEL_NONE, f.t.cgGetSelectionState(f.b));
    EXPECT_EQ(SEL_PARTIAL, f.t.cgGetSelectionState(f.v));
    EXPECT_FALSE(f.t.cgNodeIsFiltered(f.a));
    // What a filter hides stays hidden in directories loaded later, until the reset.
    ScriptTree later;
    void *lv = later.volume(nullptr, "/fs");
    later.script["/fs"] = {{"/k.c", false}, {"/k.h", false}};
    later.cgGetFilterEngine()->cgSetStartNode(lv);
    later.cgGetFilterEngine()->cgSetFileMask(".c", NAME_MODE_ENDS);
    // cgDoFilter is not called here: the mask set beforehand is applied while the directory is
    // being loaded.
    later.cgLoadNode(lv, 1, 0);
    EXPECT_FALSE(later.cgIsNodeVisible(later.cgGetSibling(later.cgGetPet(lv))));
}

TEST_F(FilterTest, FilterWithoutAnyNodeReturns)
{
    ScriptTree t;
    // With neither a start node nor an argument there is nothing to walk, and the result is 0.
    EXPECT_EQ(0, t.cgGetFilterEngine()->cgDoFilter(nullptr));
}

TEST_F(FilterTest, SearchMarksMatchesAndLeavesTheTreeAlone)
{
    Filtered f;
    // The find dialog's own engine over the same tree.
    DcgFilterEngine search(&f.t);
    search.cgSetStartNode(f.v);
    search.cgSetFileMask(".h", NAME_MODE_ENDS);
    // The mask belongs to this separate engine, so the tree's own filter stays empty and the hits
    // are marked without anything being hidden or deselected.
    EXPECT_EQ(1, search.cgDoSearch());
    std::string matched;
    for (void *d : {f.v, f.a, f.b})
        for (void *p = f.t.cgGetPet(d); p; p = f.t.cgGetSibling(p))
            if (f.t.cgIsMatch(p))
                matched += f.t.cgGetNodeName(p);
    EXPECT_EQ("/top.h/y.h/z.h", matched);
    // The names of /a and /b do not end in .h; they are marked because a match lies below them.
    EXPECT_TRUE(f.t.cgIsMatch(f.a));
    EXPECT_TRUE(f.t.cgIsMatch(f.b));
    EXPECT_EQ("/top.c3/top.h3/x.c3/y.h3/z.h3", f.visibleFiles());
    // The files alone are counted: two in the volume, two in /a and one in /b, of which three
    // match.
    EXPECT_EQ(5u, search.cgGetExamined());
    EXPECT_EQ(3u, search.cgGetMatched());
}

TEST_F(FilterTest, SearchCallbackEveryTenthFileAndStop)
{
    ScriptTree t;
    void *v = t.volume(nullptr, "/fs");
    std::vector<ScriptEntry> files;
    for (int i = 0; i < 35; i++)
        files.push_back({"/f" + std::to_string(i), false});
    t.script["/fs"] = files;
    struct Calls {
        std::vector<unsigned> examined;
        std::vector<std::string> paths;
    } calls;
    DcgFilterEngine search(&t);
    search.cgSetStartNode(v);
    // A lambda without captures converts to a plain function pointer, so its state has to travel
    // through the data pointer passed after it.
    search.cgActivityCallback(
        [](char *path, unsigned int examined, unsigned int, void *data) -> hvBool_t {
            auto *c = static_cast<Calls *>(data);
            c->examined.push_back(examined);
            c->paths.push_back(path);
            // The first call returns true as 1 < 2; the second returns false, which stops the
            // search.
            return c->examined.size() < 2;
        },
        &calls);
    search.cgDoSearch();
    // With 35 files a third call would come at 30. Its absence and the final count of 20 show that
    // the search ends right at the refusal.
    EXPECT_EQ((std::vector<unsigned>{10, 20}), calls.examined);
    // The path reported is that of the directory being searched, not that of the tenth file.
    EXPECT_EQ("/fs", calls.paths[0]);
    EXPECT_EQ(20u, search.cgGetExamined());
}

TEST_F(FilterTest, CriteriaTables)
{
    const DcgCriteriaTable *name = DcgFilterEngine::cgGetCriteria(0);
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(6u, name->count);
    EXPECT_EQ(15694u, name->rows[0].msgNumber);
    // The code is not the row's index: the sixth row, at index 5, carries code 6.
    EXPECT_EQ(6, name->rows[5].code);
    EXPECT_EQ(2u, DcgFilterEngine::cgGetCriteria(4)->count);
    EXPECT_EQ(15736u, DcgFilterEngine::cgGetCriteria(4)->rows[1].msgNumber);
    // An index past the last table gives null and does not read beyond the end.
    EXPECT_EQ(nullptr, DcgFilterEngine::cgGetCriteria(5));
}
