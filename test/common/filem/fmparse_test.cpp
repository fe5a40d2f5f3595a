// Operand parsing: canonical paths, the path iterator, and backup, restore/query and destination operands against a played mount table and server file-space table.
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/mem/mempool.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "test/common/opt/heapcount.h"
#include "test/common/unx/unx_testutil.h"

namespace {

// Checks how typed operands become file specifications: first the path helpers DoCanon and
// parsePath, then the backup, destination and restore parsers. The FmOperands fixture supplies a
// mount table and a working directory, which decide how local operands split; for restore operands
// PlayedTable answers in place of the server. A parser returns a specification the caller must
// delete, or null with the reason in fmParseLastRc. expectSpec checks both outcomes and does the
// deleting. The canon helper hands DoCanon a writable, NUL-terminated copy, because the path is
// edited in place.
std::string canon(std::string path)
{
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    DoCanon(buf.data(), '/');
    return buf.data();
}

TEST(FmDoCanon, LexicalRemovalOfDotsAndRepeatedDelimiters)
{
    // A ".." removes the component before it and is dropped when there is none, so "/.." is "/". A
    // trailing delimiter survives only after a remaining component: "/a/./" gives "/a/" but
    // "/a/../" gives "/". Names such as "..." and "..c" are ordinary components.
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"/usr/./bin/../lib", "/usr/lib"},
        {"/a/..", "/"},
        {"/a//b/", "/a/b/"},
        {"/", "/"},
        {"/..", "/"},
        {"/../x", "/x"},
        {"/a/b/../../..", "/"},
        {"/a/../", "/"},
        {"/a/./", "/a/"},
        {"/a/b/c/../../d/", "/a/d/"},
        {"/home/ann/../bob/./x", "/home/bob/x"},
        {"/a/.../b", "/a/.../b"},
        {"/a/.b/..c", "/a/.b/..c"},
        {"///x//y", "///x/y"},
        {"//srv/share/../x", "//srv/x"},
        {"a/../b", "b"},
        {"./a/", "a/"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.out, canon(c.in)) << c.in;
}

// The model: a stack of components; the leading delimiters and the trailing one as DoCanon keeps them.
std::string canonModel(const std::string &path)
{
    if (path.empty())
        return path;
    // Counts the leading delimiters that are kept: 1 for "/a", 2 for "//a", 3 for "///a". In
    // "////a" the fourth is treated as an empty component and disappears.
    size_t lead = 0;
    if (path.size() >= 2 && path[0] == '/' && path[1] == '/')
        lead = 2;
    if (lead < path.size() && path[lead] == '/')
        lead++;
    std::vector<std::string> kept;
    size_t at = lead;
    // The <= covers a position equal to the size, where substr gives an empty component that is
    // dropped. The next step goes beyond the size and ends the loop.
    while (at <= path.size()) {
        size_t next = path.find('/', at);
        if (next == std::string::npos)
            next = path.size();
        std::string c = path.substr(at, next - at);
        // With an empty stack the ".." vanishes, for relative paths too: "../x" becomes "x".
        if (c == "..") {
            if (!kept.empty())
                kept.pop_back();
        } else if (!c.empty() && c != ".") {
            kept.push_back(c);
        }
        at = next + 1;
    }
    std::string out = path.substr(0, lead);
    for (size_t i = 0; i < kept.size(); i++)
        out += (i ? "/" : "") + kept[i];
    // The delimiter comes back only after a kept component; otherwise "/a/../" would end up as
    // "//".
    if (path.back() == '/' && !kept.empty())
        out += "/";
    return out;
}

TEST(FmDoCanon, RandomPathsAgreeWithAStackModelAndAreStable)
{
    std::mt19937 rng(12345);
    // "/" is listed twice, so a quarter of the picks are delimiters and repeated ones turn up
    // often. Pieces are joined directly, so "." followed by ".x" also makes "..x".
    const char *parts[] = {"/", "/", "a", "bc", ".", "..", "...", ".x"};
    for (int i = 0; i < 5000; i++) {
        std::string p;
        int n = 1 + (int)(rng() % 12);
        for (int k = 0; k < n; k++)
            p += parts[rng() % (sizeof parts / sizeof parts[0])];
        std::string once = canon(p);
        ASSERT_EQ(canonModel(p), once) << p;
        // Canonicalising a second time must change nothing.
        ASSERT_EQ(once, canon(once)) << p;
    }
}

TEST(FmParsePath, ComponentsWithTheirDelimiter)
{
    parsePathState_t st;
    // A call with a path only starts the iteration and returns null even on success; components
    // come from the calls with a null path. This first null is therefore not the end.
    EXPECT_EQ(nullptr, parsePath(&st, "/usr/lib/x.so"));
    std::vector<std::string> got;
    for (char *c; (c = parsePath(&st, nullptr)) != nullptr;)
        got.push_back(c);
    EXPECT_EQ((std::vector<std::string>{"/usr", "/lib", "/x.so"}), got);

    // A trailing delimiter yields no empty component, so "/usr/" gives "/usr" and then the end,
    // while "/" and "" give nothing at all.
    EXPECT_EQ(nullptr, parsePath(&st, "/usr/"));
    EXPECT_STREQ("/usr", parsePath(&st, nullptr));
    EXPECT_EQ(nullptr, parsePath(&st, nullptr));
    EXPECT_EQ(nullptr, parsePath(&st, "/"));
    EXPECT_EQ(nullptr, parsePath(&st, nullptr));
    EXPECT_EQ(nullptr, parsePath(&st, ""));
    EXPECT_EQ(nullptr, parsePath(&st, nullptr));

    // A path the state cannot hold yields nothing, and says so; a new start clears that.
    std::string deep = "/" + std::string(FM_PATH_SIZE, 'a');
    EXPECT_EQ(nullptr, parsePath(&st, deep.c_str()));
    EXPECT_EQ(1u, st.tooLong);
    // After a refused start, continuing gives null and not a component left over from an earlier
    // path.
    EXPECT_EQ(nullptr, parsePath(&st, nullptr));
    // 1 + (FM_PATH_SIZE - 2) characters and a NUL fill FM_PATH_SIZE exactly, so this is the
    // longest path accepted.
    std::string longest = "/" + std::string(FM_PATH_SIZE - 2, 'b');
    EXPECT_EQ(nullptr, parsePath(&st, longest.c_str()));
    EXPECT_EQ(0u, st.tooLong);
    EXPECT_EQ(longest, parsePath(&st, nullptr));
}

// A played mount table with "/", "/home" and the test's own directory as mount points, and the
// working directory inside the test's directory.
class FmOperands : public ::testing::Test {
protected:
    TempDir tmp;
    std::string top;               // the test directory, resolved: a mount point of the table
    std::string oldCwd;
    optionObject *obj = nullptr;

    void SetUp() override
    {
        memset(Trace, 0, sizeof Trace);
        char real[PATH_MAX];
        // Links in the temporary path are resolved first, because getcwd reports a resolved path.
        // With an unresolved mount point in the table, relative operands would not be found below
        // top.
        ASSERT_NE(nullptr, realpath(tmp.dir.c_str(), real));
        top = real;
        ASSERT_EQ(0, mkdir((top + "/ann").c_str(), 0700));
        spitFile(tmp.path("mounts"), "/dev/vda / ext4 rw 0 0\n"
                                     "/dev/vdb /home xfs rw 0 0\n"
                                     "/dev/vdc " + top + " ext4 rw 0 0\n");
        ASSERT_EQ(RC_OK, psSetMountTable(tmp.path("mounts").c_str()));
        obj = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, obj);
        // The global points at this test's object, so TearDown has to reset it once the object is
        // deleted.
        optionObjectP = obj;
        char cwd[PATH_MAX];
        ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
        oldCwd = cwd;
        ASSERT_EQ(0, chdir((top + "/ann").c_str()));
    }
    void TearDown() override
    {
        // The working directory goes back before the tmp member is destroyed, which happens after
        // TearDown.
        EXPECT_EQ(0, chdir(oldCwd.c_str()));
        psSetMountTable(nullptr);
        delete_optionObject(obj);
        optionObjectP = nullptr;
    }
};

// One operand and its expected split. When ok is false the parser must return null, and fs, hl and
// ll are not looked at.
struct Want {
    const char *operand;
    bool ok;
    std::string fs, hl, ll;
};

// Takes over the specification and deletes it whether the operand was accepted or refused, so a
// caller must finish reading it first. The ASSERT leaves only this helper, so the caller's loop
// goes on with its next operand.
void expectSpec(fileSpec_t *spec, const Want &w)
{
    if (!w.ok) {
        EXPECT_EQ(nullptr, spec) << w.operand;
        fmDeleteFileSpec(spec);
        return;
    }
    ASSERT_NE(nullptr, spec) << w.operand << " rc " << fmParseLastRc();
    EXPECT_EQ(w.fs, spec->fs) << w.operand;
    EXPECT_EQ(w.hl, spec->hl) << w.operand;
    EXPECT_EQ(w.ll, spec->ll) << w.operand;
    EXPECT_EQ(0u, fmParseLastRc()) << w.operand;
    fmDeleteFileSpec(spec);
}

TEST_F(FmOperands, BackupOperandsWildcardsOnlyInTheName)
{
    std::vector<Want> cases = {
        {"/home/ann/a.c", true, "/home", "/ann", "/a.c"},
        {"/home/ann/*.c", true, "/home", "/ann", "/*.c"},
        {"/home/ann/a?.c", true, "/home", "/ann", "/a?.c"},
        {"/home/an*/a.c", false, "", "", ""},
        {"/h?me/x", false, "", "", ""},
        {"/home/ann/../bob/./x", true, "/home", "/bob", "/x"},
        {"/home/ann/", true, "/home", "/ann", "/*"},
        {"/home/a.c", true, "/home", "", "/a.c"},
        {"/home", true, "/home", "", ""},
        {"/vmunix", true, "/", "", "/vmunix"},
        {"/", true, "/", "", ""},
        {"/homework/x", true, "/", "/homework", "/x"},
        {"/a//b//c", true, "/", "/a/b", "/c"},
        // Relative to the working directory top/ann.
        {"src/", true, top, "/ann/src", "/*"},
        {"a.c", true, top, "/ann", "/a.c"},
        {"../x", true, top, "", "/x"},
        {"./*", true, top, "/ann", "/*"},
        {"sub*/x", false, "", "", ""},
    };
    for (const Want &w : cases)
        expectSpec(parseBackOperand(w.operand), w);
    fileSpec_t *spec = parseBackOperand("/home/x");
    ASSERT_NE(nullptr, spec);
    EXPECT_EQ(0u, spec->destFlag);
    EXPECT_EQ('/', spec->dirDelimiter);
    fmDeleteFileSpec(spec);
    // The table above only showed that such operands give null; this checks the reason as well.
    spec = parseBackOperand("/home/an*/x");
    EXPECT_EQ(nullptr, spec);
    EXPECT_EQ((RetCode)RC_INVALID_PARM, fmParseLastRc());
}

TEST_F(FmOperands, DestinationOperandsNameADirectoryWithTheTrailingDelimiter)
{
    std::vector<Want> cases = {
        {"/tmp/out/", true, "/", "/tmp/out", "/"},
        {"/tmp/out", true, "/", "/tmp", "/out"},
        {"/tmp/o*t", false, "", "", ""},
        {"/tm?/x/", false, "", "", ""},
        {"/home/ann/x", true, "/home", "/ann", "/x"},
        {"out/", true, top, "/ann/out", "/"},
        {"../x", true, top, "", "/x"},
    };
    for (const Want &w : cases) {
        fileSpec_t *spec = parseDestOperand(w.operand);
        // The flag must be read before expectSpec, which deletes the specification; refused rows
        // have none to look at.
        if (spec != nullptr) {
            EXPECT_EQ(1u, spec->destFlag) << w.operand;
        }
        expectSpec(spec, w);
    }
}

TEST_F(FmOperands, OperandsLongerThan1023BytesAreRefusedWithTheirReason)
{
    // The refusals below print a catalogue message, so the message objects must be set up before
    // the first of them.
    ASSERT_NE(nullptr, newNlsGlobalObject(nullptr));
    char repository[NL_REPOSITORY_NAME_SIZE];
    ASSERT_EQ(0, nlinit(repository, 10, nullptr, HV_TEST_CATALOG_DIR));
    mpDestroy(mpCreate(2));
    // "/home/" has 6 characters, so the operand is exactly FM_OPERAND_MAX long. It must still
    // parse, with everything after "/home" in ll.
    std::string fits = "/home/" + std::string(FM_OPERAND_MAX - 6, 'a');
    ASSERT_EQ((size_t)FM_OPERAND_MAX, fits.size());
    std::string over = fits + "b";
    fileSpec_t *spec = parseBackOperand(fits.c_str());
    ASSERT_NE(nullptr, spec);
    EXPECT_EQ(fits.substr(5), spec->ll);
    fmDeleteFileSpec(spec);

    testing::internal::CaptureStderr();
    // The first message printed sets up the message buffers, which stay.
    EXPECT_EQ(nullptr, parseBackOperand(over.c_str()));
    uint32 before = HeapBusyBlocks();
    EXPECT_EQ(nullptr, parseBackOperand(over.c_str()));
    EXPECT_EQ((RetCode)RC_PATH_TOO_LONG, fmParseLastRc());
    EXPECT_EQ(nullptr, parseDestOperand(over.c_str()));
    EXPECT_EQ((RetCode)RC_PATH_TOO_LONG, fmParseLastRc());
    EXPECT_EQ(nullptr, parseRestOperand(over.c_str(), "NODE", nullptr, nullptr, nullptr));
    EXPECT_EQ((RetCode)RC_PATH_TOO_LONG, fmParseLastRc());
    // Short itself, too long once completed with the working directory.
    std::string relative(FM_OPERAND_MAX - 2, 'r');
    // FM_OPERAND_MAX - 2 characters pass by themselves, but the prefix top + "/ann/" adds more
    // than 5.
    EXPECT_EQ(nullptr, parseBackOperand(relative.c_str()));
    EXPECT_EQ((RetCode)RC_PATH_TOO_LONG, fmParseLastRc());
    std::string err = testing::internal::GetCapturedStderr();
    // An unchanged count shows that the refused parses gave back every block they took.
    EXPECT_EQ(before, HeapBusyBlocks());
    // Each refusal says why, once.
    size_t shown = 0;
    for (size_t at = err.find("1954"); at != std::string::npos; at = err.find("1954", at + 1))
        shown++;
    // Five refusals were captured: two for the backup operand, one each for destination and
    // restore, and one for the relative operand.
    EXPECT_EQ(5u, shown) << err;
    nlterm();
    destroyNlsGlobalObject();
}

// A server file-space table whose entries the test names, in place of the server's answer.
struct PlayedTable {
    // The state is static because the replaced slots are plain functions with no test object to
    // reach. One PlayedTable should therefore be in use at a time; the constructor resets the
    // entries and the load count.
    static std::map<std::string, corrSInfo_t> spaces;
    static int loads;
    static std::string lastNode;
    CorrSTable *table = nullptr;

    // Succeeds without asking a server and notes which node the table was set to when it was
    // loaded.
    static RetCode getTable(CorrSTable *t)
    {
        loads++;
        lastNode = t->priv->nodeName;
        return RC_OK;
    }
    // A nonzero fsID is looked up by number and the name is ignored; with 0 the name must match
    // exactly. The result points into the static map, so it holds until the next PlayedTable
    // clears the entries.
    static corrSInfo_t *findItem(CorrSTable *, uint32 fsID, const char *name)
    {
        for (auto &s : spaces)
            if (fsID != 0 ? s.second.fsID == fsID : s.first == name)
                return &s.second;
        return nullptr;
    }
    explicit PlayedTable(std::map<std::string, uint32> names)
    {
        spaces.clear();
        for (auto &n : names) {
            corrSInfo_t e{};
            e.fsID = n.second;
            spaces[n.first] = e;
        }
        loads = 0;
        // The table starts out with the node MYNODE, so finding OTHER in lastNode later shows that
        // the parser switched it.
        table = new_CorrSTable(nullptr, "MYNODE");
        table->ctGetTable = getTable;
        table->ctFindItem = findItem;
    }
    ~PlayedTable() { delete_CorrSTable(table); }
};
std::map<std::string, corrSInfo_t> PlayedTable::spaces;
int PlayedTable::loads;
std::string PlayedTable::lastNode;

TEST_F(FmOperands, RestoreOperandsTakeTheLongestServerFileSpace)
{
    // The names are nested so that "/home/ann/src/" could match all three; the longest, number 3,
    // must win.
    PlayedTable played({{"/", 1}, {"/home", 2}, {"/home/ann", 3}});
    struct RestWant {
        Want w;
        std::string full;
        uint32 fsID;
    } cases[] = {
        {{"{/home}/ann/x", true, "/home", "/ann", "/x"}, "/home", 2},
        {{"{/home}/ann/../x", true, "/home", "", "/x"}, "/home", 2},
        {{"{/home/ann/x", false, "", "", ""}, "", 0},
        {{"/home/a*/x", true, "/home", "/a*", "/x"}, "/home", 2},
        {{"/home/ann/src/", true, "/home/ann", "/src", "/*"}, "/home/ann", 3},
        {{"/home/ann/*/x?", true, "/home/ann", "/*", "/x?"}, "/home/ann", 3},
        {{"{/ho*}/x", false, "", "", ""}, "", 0},
        {{"/vmunix", true, "", "", "/vmunix"}, "/", 1},
        {{"/homework/x", true, "", "/homework", "/x"}, "/", 1},
        {{"/home", true, "/home", "", ""}, "/home", 0},
        {{"x/", true, "", top + "/ann/x", "/*"}, "/", 1},
    };
    // A test directory below /home would be found in that file space instead.
    ASSERT_NE(0u, top.rfind("/home", 0)) << "TMPDIR below /home: " << top;
    for (const RestWant &c : cases) {
        // The buffer starts with other text, so a parser that did not write it would be noticed.
        char full[FM_FSNAME_SIZE] = "junk";
        fileSpec_t *spec = parseRestOperand(c.w.operand, "OTHER", full, played.table, nullptr);
        if (spec != nullptr) {
            EXPECT_EQ(c.full, full) << c.w.operand;
            EXPECT_EQ(c.fsID, spec->fsID) << c.w.operand;
        }
        expectSpec(spec, c.w);
    }
    // At least one load shows that the names came through the table's ctGetTable slot.
    EXPECT_GT(PlayedTable::loads, 0);
    EXPECT_EQ("OTHER", PlayedTable::lastNode);
}

TEST_F(FmOperands, RestoreOperandOutsideEveryServerFileSpace)
{
    // "/usr/bin/ls" lies below no known file space. That is no error for a restore operand: the
    // path is still split, while full and fs are empty and fsID is 0.
    PlayedTable played({{"/home", 2}});
    char full[FM_FSNAME_SIZE];
    fileSpec_t *spec = parseRestOperand("/usr/bin/ls", "ME", full, played.table, nullptr);
    ASSERT_NE(nullptr, spec);
    EXPECT_STREQ("", full);
    EXPECT_STREQ("", spec->fs);
    EXPECT_STREQ("/usr/bin", spec->hl);
    EXPECT_STREQ("/ls", spec->ll);
    EXPECT_EQ(0u, spec->fsID);
    fmDeleteFileSpec(spec);
    // Without a table the parse still splits; no file space is known.
    spec = parseRestOperand("/usr/bin/ls", "ME", nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, spec);
    EXPECT_STREQ("/usr/bin", spec->hl);
    fmDeleteFileSpec(spec);
}

} // namespace
