// The GUI's server trees against the stand-in server, with data put there by hvkc: backup versions (active, inactive, a point in time), another node's data through its access rule, archives in both layouts, and marks restored or retrieved through hvkc.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/tree/dcgclitree.h"
#include "client/comgui/tree/dcgrtrvtree.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/hub/guiseams.h"
#include "common/com/commobj.h"
#include "common/com/loginhook.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/unx/psattrib.h"
#include "common/unx/psuser.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "test/e2e/guicasefix.h"
#include "test/tools/srvclient/clientopts.h"

namespace {

using guie2e::sh;
using guie2e::spit;

// Follows the sibling chain from first, so a null first gives an empty list. The names keep the
// tree's order; callers that only care about the set sort the result themselves.
std::vector<std::string> names(DcgBaseTree *t, void *first)
{
    std::vector<std::string> out;
    for (void *n = first; n; n = t->cgGetSibling(n))
        out.push_back(t->cgGetNodeName(n));
    return out;
}

// What a tree shows of one file: its full name, size and, for versions, active or not.
struct Shown {
    std::string path;
    uint64_t size;
    bool active;
    // Orders by path, then size, then state, with inactive before active. Both sides of a
    // comparison are sorted this way, so the order in which the server or hvkc lists versions
    // plays no part.
    bool operator<(const Shown &o) const
    {
        return std::tie(path, size, active) < std::tie(o.path, o.size, o.active);
    }
    bool operator==(const Shown &o) const { return path == o.path && size == o.size && active == o.active; }
};
// gtest prints a mismatch through this operator, so a failed comparison reads as lines such as
// "/s/top.txt 100 A" and not as raw bytes.
std::ostream &operator<<(std::ostream &os, const Shown &s)
{
    return os << s.path << " " << s.size << (s.active ? " A" : " I");
}

// The session asks its questions through the GUI's login hook: the options already hold the
// password, so nothing needs an answer; message boxes are recorded.
class QuietPrompts : public GuiPrompts {
public:
    std::vector<int> shown;
    // A text box is answered with 1 and leaves nothing in shown; only numbered messages are kept
    // there.
    int alertString(const char *, int, const char *) override { return 1; }
    int alertNLS(unsigned short msgno, int, const char *) override
    {
        shown.push_back(msgno);
        return 1;
    }
    // This and the other credential dialogs return at once and write to none of the buffers, so a
    // sign-on can only use what the options already hold.
    int doLoginDialog(char *, uint16, char *, uint16, hvBool_t) override { return 101; }
    int doPassword(const char *, char *, uint16) override { return 101; }
    int doChangePassword(const char *, char *, char *, uint16, hvBool_t) override { return 101; }
    int doOpenRegistration(const char *, char *, uint16, char *, uint16) override { return 101; }
    int doConnectionInfo(loginStruct_t *) override { return 0; }
    void doPreferencesError(const char *, const char *, const char *, const char *, const char *) override {}
    void doAboutBox(GuiWindow *) override {}
    int selectPath(char *, const char *) override { return 101; }
};

// Each test has its own server, policy and source files. The tests first put data on the server
// through hvkc, which runs outside this process, and then call openSession for the session that
// the trees read through. Trees are built on sess inside the tests and go out of scope before the
// fixture closes it.
class GuiTreeE2E : public guie2e::GuiServerCase {
protected:
    QuietPrompts prompts;
    std::string src, out;
    std::vector<std::string> excludes;   // EXCLUDE statements of the next session's options

    void SetUp() override
    {
        // Trace is shared by the whole process, so it is cleared here to keep one test's settings
        // out of the next.
        memset(Trace, 0, sizeof(Trace));
        startServer("guitree-e2e");
        // A fatal assertion in a helper returns from that helper only, so SetUp has to look for it
        // after each step or it would go on without a server.
        if (HasFatalFailure())
            return;
        // Copy groups that keep every version, so that a file changed twice has three.
        loadPolicy("domain STANDARD\npolicy-set STANDARD\nactivated 2026-01-01 08:00:00\n"
                              "default-class STANDARD\ndefault-class-id 1\ngrace-class-id 9\n"
                              "grace-backup-retention 30\ngrace-archive-retention 365\n\n"
                              "class STANDARD\n  id 2\n  description Default management class\n"
                              "  space-management none\n  backup-group STANDARD\n    id 21\n    frequency 0\n"
                              "    versions 10000\n    versions-deleted 10000\n    retain-extra 10000\n"
                              "    retain-only 10000\n    serialization shared-static\n    mode modified\n"
                              "    destination BACKUPPOOL\n  archive-group STANDARD\n    id 22\n    frequency 0\n"
                              "    retention 10000\n    serialization shared-static\n    mode modified\n"
                              "    destination ARCHIVEPOOL\n");
        if (HasFatalFailure())
            return;
        // The virtual mount point lies inside src. Files below vm therefore belong to a file space
        // of their own although their paths begin with src, and several tests below depend on
        // that.
        src = dir + "/src";
        vm = src + "/vm";
        out = dir + "/out";
        writeOptionFiles();
        if (HasFatalFailure())
            return;
        sh("mkdir -p '" + src + "/a' '" + src + "/b/deep' '" + vm + "/v1'");
        // The files all differ in length (100, 2000, 2, 5000, 4 and 300 bytes), so a size attached
        // to the wrong node shows up in a comparison.
        spit(src + "/top.txt", std::string(100, 't'));
        spit(src + "/a/x.txt", std::string(2000, 'x'));
        spit(src + "/a/y.txt", "yy");
        spit(src + "/b/z.txt", std::string(5000, 'z'));
        spit(src + "/b/deep/d.txt", "deep");
        spit(vm + "/v1/w.txt", std::string(300, 'w'));
        setGlobals();
    }

    void TearDown() override
    {
        // The session goes first, while its server still runs; the case's directory goes last,
        // when the server has stopped using it.
        closeSession();
        server.stop();
        removeCase();
    }

    void openSession()
    {
        // The options object has to exist before the excludes can be added to it, and the excludes
        // have to be in it before the session opens. A test fills excludes first and calls
        // openSession afterwards.
        newOptions();
        if (HasFatalFailure())
            return;
        for (const std::string &e : excludes)
            ASSERT_EQ(0u, opt->optAddIncludeExcludeEntry(opt, 1, e.c_str(), OPT_IE_EXCLUDE, OPT_IE_FUNC_ALL, nullptr));
        // As the system options file says.
        openSessionWith({"VIRTUALMOUNTPOINT " + vm});
        if (HasFatalFailure())
            return;
        // Makes the new session the application's current one, for code that takes it from the
        // state and not as an argument.
        state.cgSetCurrentSession(sess);
    }

    // The machine node of a server tree, named after the node whose data is shown.
    static void *machine(DcgFileSystemTree &t, const char *name)
    {
        DcgBaseNode *m = t.cgCreateMachineNode(const_cast<char *>(name), SEL_NONE);
        // The data item and its place in the tree are two different pointers. Inserting beside a
        // null sibling makes the item the top of the tree, and the returned node is what the load
        // and walk calls take.
        return m ? t.cgInsSibling(nullptr, m) : nullptr;
    }

    // Every file pet below node, loading as it goes, under prefix.
    static void collect(DcgFileSystemTree &t, void *node, const std::string &prefix, std::vector<Shown> &got)
    {
        // The load must come before the walk, since files and subdirectories appear only once
        // their parent is read. A failed load ends this level of the recursion only; the levels
        // above carry on, and the test is still marked as failed.
        ASSERT_EQ(0u, t.cgLoadNode(node, 1, 0)) << t.cgGetNodeName(node);
        for (void *p = t.cgGetPet(node); p; p = t.cgGetSibling(p)) {
            char fs[FST_FS_SIZE], path[FST_PATH_SIZE], name[FST_NAME_SIZE];
            ASSERT_EQ(0u, t.cgGetFilespacePath(p, 1, fs, path, name, nullptr));
            // The root file space counts as an empty string. Otherwise a file /top.txt in it would
            // come out as //top.txt and match neither the prefix nor what hvkc prints.
            std::string full = (std::strcmp(fs, "/") == 0 ? std::string() : std::string(fs)) + path + name;
            DcgFileNode *d = static_cast<DcgFileNode *>(t.cgGetDataItem(p));
            // The prefix limits what is reported, not what is loaded. A file without attributes is
            // reported with size 0, and one without server attributes as inactive; state 1 is the
            // active version.
            if (full.compare(0, prefix.size(), prefix) == 0)
                got.push_back({full, d->attrib ? d->attrib->size : 0, d->serverAttrib && d->serverAttrib->state == 1});
        }
        for (void *c = t.cgGetChild(node); c; c = t.cgGetSibling(c))
            collect(t, c, prefix, got);
    }

    // The files hvkc lists under src (directories left out), with their sizes and A/I marks.
    std::vector<Shown> queryBackup(const std::string &extra)
    {
        std::string text;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(0, hvkc("query backup '" + src + "/*' -subdir=yes " + extra, &text)) << text;
        std::vector<Shown> got;
        // Size, date, time, class, A or I, name: the name is the rest of the line.
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) {
            std::istringstream words(l);
            std::string size, date, time, cls, ai;
            // Headings and messages drop out here: they have fewer than five words, or a fifth
            // word that is neither A nor I.
            if (!(words >> size >> date >> time >> cls >> ai) || (ai != "A" && ai != "I"))
                continue;
            std::string p;
            // Leading blanks are skipped and the rest of the line is taken whole, so a name with
            // spaces in it stays in one piece.
            std::getline(words >> std::ws, p);
            if (p.empty() || p[0] != '/' || size.find_first_not_of("0123456789,") != std::string::npos)
                continue;
            struct stat st;
            // The listing is not asked which entries are directories; the local disk is. This
            // works while the source files are still in place. lstat does not follow links, so a
            // link to a directory would be kept as a file.
            if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                continue;
            // Sizes are printed with thousands separators: "2,000" becomes "2000" and then the
            // number 2000, which can be compared with the tree's size.
            std::string digits;
            for (char c : size)
                if (c != ',')
                    digits += c;
            got.push_back({p, std::stoull(digits), ai == "A"});
        }
        std::sort(got.begin(), got.end());
        return got;
    }

    // objState 1 asks for active versions and 255 for all of them; without pit the date stays
    // zero. Each call builds a fresh tree and sets the attributes before the first load, so
    // nothing read under other attributes can be mixed in.
    std::vector<Shown> backupTree(uint8_t objState, const hvDate_t *pit = nullptr)
    {
        DcgServerFileSystemTree t(sess, FUNC_RESTORE);
        serverTreeQueryAttr_t q{objState, {}};
        if (pit)
            q.pitDate = *pit;
        t.cgSetQueryAttributes(q);
        void *m = machine(t, "NODE1");
        std::vector<Shown> got;
        collect(t, m, src + "/", got);
        std::sort(got.begin(), got.end());
        return got;
    }
};

// Gives the local time in whole seconds. struct tm counts years from 1900 and months from 0, so
// tm_year 126 with tm_mon 0 becomes year 2026, month 1.
hvDate_t localNow()
{
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    hvDate_t d{};
    d.year = uint16_t(tmv.tm_year + 1900);
    d.mon = uint8_t(tmv.tm_mon + 1);
    d.day = uint8_t(tmv.tm_mday);
    d.hour = uint8_t(tmv.tm_hour);
    d.min = uint8_t(tmv.tm_min);
    d.sec = uint8_t(tmv.tm_sec);
    return d;
}

}  // namespace

TEST_F(GuiTreeE2E, BackupTreeShowsWhatQueryBackupLists)
{
    std::string text;
    ASSERT_EQ(0, hvkc("incremental '" + src + "/' -subdir=yes", &text)) << text;
    // hvDate_t holds whole seconds. A pause on each side of localNow puts the first run, the point
    // in time and the second run in different seconds, so that no version falls on the boundary.
    sleep(1);
    hvDate_t between = localNow();
    sleep(1);
    // The new contents also have a new length, so each version can be told by its size: top.txt
    // goes 100, 150, 170 and a/x.txt goes 2000, 2100.
    spit(src + "/top.txt", std::string(150, 'u'));
    spit(src + "/a/x.txt", std::string(2100, 'x'));
    ASSERT_EQ(0, hvkc("incremental '" + src + "/' -subdir=yes", &text)) << text;
    sleep(1);
    spit(src + "/top.txt", std::string(170, 'v'));
    ASSERT_EQ(0, hvkc("incremental '" + src + "/' -subdir=yes", &text)) << text;
    ASSERT_NO_FATAL_FAILURE(openSession());

    std::vector<Shown> active = backupTree(1);
    EXPECT_EQ(queryBackup(""), active);
    // Five and not six: w.txt lies below the virtual mount point, and the incremental of src does
    // not enter that file space.
    EXPECT_EQ(5u, active.size());
    std::vector<Shown> all = backupTree(255);
    EXPECT_EQ(queryBackup("-inactive"), all);
    // Each true comparison adds one. The three runs saved top.txt with 100, 150 and 170 bytes, so
    // three versions are expected, of which only the last is active.
    int topVersions = 0;
    for (const Shown &s : all)
        topVersions += s.path == src + "/top.txt";
    EXPECT_EQ(3, topVersions);
    // At the point in time between the first and second run: the first run's versions.
    std::vector<Shown> then = backupTree(255, &between);
    // The map keeps one size per path and would hide a second version of the same file, so the
    // number of entries for top.txt is checked separately before its size.
    std::map<std::string, uint64_t> sizes;
    for (const Shown &s : then)
        sizes[s.path] = s.size;
    EXPECT_EQ(1u, std::count_if(then.begin(), then.end(), [&](const Shown &s) { return s.path == src + "/top.txt"; }));
    EXPECT_EQ(100u, sizes[src + "/top.txt"]);
    EXPECT_EQ(2000u, sizes[src + "/a/x.txt"]);
}

// Every node below node as a line: its full name, kind, size, active mark, and whether it is
// loaded and shows an expand mark. load: each node is loaded on the way, by a load of its own.
void dumpTree(DcgFileSystemTree &t, void *node, bool load, std::vector<std::string> &out)
{
    // Goes along the siblings of node too, so a call with the first child covers the whole level.
    // Nothing is sorted: the order of siblings is part of what the two dumps must agree on.
    for (void *n = node; n; n = t.cgGetSibling(n)) {
        if (load) {
            ASSERT_EQ(0u, t.cgLoadNode(n, 0, 0)) << t.cgGetNodeName(n);
        }
        // name starts out empty so that it can be printed even for a node where the call leaves it
        // alone.
        char fs[FST_FS_SIZE], path[FST_PATH_SIZE], name[FST_NAME_SIZE] = "";
        ASSERT_EQ(0u, t.cgGetFilespacePath(n, 1, fs, path, name, nullptr));
        const DcgFileNode *d = static_cast<DcgFileNode *>(t.cgGetDataItem(n));
        const uint8_t type = t.cgGetNodeType(n);
        std::ostringstream line;
        // The type is a uint8_t, which a stream would print as a character, hence the conversion
        // to int.
        line << fs << " " << path << name << " type " << int(type);
        if (type == DCG_NODE_FILE || type == DCG_NODE_DIRECTORY)
            line << " size " << (d->attrib ? d->attrib->size : 0) << " state "
                 << (d->serverAttrib ? int(d->serverAttrib->state) : -1);
        // Only these four marks are compared; other bits in flags may differ between the two ways
        // of loading without failing the test.
        line << " flags " << std::hex << (d->flags & (NODE_LOADED | NODE_CHILDREN_LOADED | NODE_PETS_LOADED |
                                                      NODE_COLLAPSABLE));
        out.push_back(line.str());
        // Files have nothing below them to load, so their dump runs with load off. They come
        // before the subdirectories, and both dumps keep that order.
        dumpTree(t, t.cgGetPet(n), false, out);
        dumpTree(t, t.cgGetChild(n), load, out);
    }
}

// Opened whole, the backup tree reads each file space in four queries, and every node is as
// the loads of one directory at a time leave it: names, order, attributes, versions merged,
// marks.
TEST_F(GuiTreeE2E, BackupTreeOpenedWholeEqualsItsLoadsOneByOne)
{
    std::string text;
    // A directory without entries has to end up with the same marks either way, although no file
    // or subdirectory arrives for it.
    sh("mkdir -p '" + src + "/empty'");
    ASSERT_EQ(0, hvkc("incremental '" + src + "/' -subdir=yes", &text)) << text;
    sleep(1);
    hvDate_t between = localNow();
    sleep(1);
    // A directory two levels below one that was there: only the later versions have it.
    sh("mkdir -p '" + src + "/b/deep/deeper'");
    spit(src + "/b/deep/deeper/e.txt", "e");
    spit(src + "/top.txt", std::string(150, 'u'));
    spit(src + "/b/deep/d.txt", "changed");
    ASSERT_EQ(0, hvkc("incremental '" + src + "/' -subdir=yes", &text)) << text;
    ASSERT_NO_FATAL_FAILURE(openSession());

    struct Case {
        const char *what;
        uint8_t objState;
        const hvDate_t *pit;
    } cases[] = {{"active", 1, nullptr}, {"all versions", 255, nullptr}, {"point in time", 255, &between}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        serverTreeQueryAttr_t q{c.objState, {}};
        if (c.pit)
            q.pitDate = *c.pit;
        std::vector<std::string> oneByOne, whole;
        {
            DcgServerFileSystemTree t(sess, FUNC_RESTORE);
            t.cgSetQueryAttributes(q);
            // The one-by-one side: dumpTree loads each node just before it prints it, so the line
            // shows the marks that node's own load left.
            ASSERT_NO_FATAL_FAILURE(dumpTree(t, machine(t, "NODE1"), true, oneByOne));
        }
        DcgServerFileSystemTree t(sess, FUNC_RESTORE);
        t.cgSetQueryAttributes(q);
        void *m = machine(t, "NODE1");
        ASSERT_EQ(0u, t.cgLoadNodesRecursiv(m, 0));
        // Here load is off, so the dump shows only what the single recursive load brought; a node
        // it missed would be absent or carry other marks.
        ASSERT_NO_FATAL_FAILURE(dumpTree(t, m, false, whole));
        EXPECT_EQ(oneByOne, whole);
        // The number of file spaces is counted and not assumed. With one of them the whole load
        // may take 5 queries, with two 9, and the depth of the directories adds nothing.
        unsigned volumes = 0;
        for (void *v = t.cgGetChild(m); v; v = t.cgGetSibling(v))
            volumes++;
        // The machine's file spaces, then four per file space however deep.
        EXPECT_EQ(1 + 4 * volumes, t.cgGetQueryCount());
        // deeper was made after the point in time, so e.txt has to appear for the active and
        // all-versions cases and must be absent from the third. The blank at the end of the
        // searched text marks the end of the name in a dump line.
        bool sawDeeper = false;
        for (const std::string &l : whole)
            sawDeeper |= l.find("/b/deep/deeper/e.txt ") != std::string::npos;
        EXPECT_EQ(c.pit == nullptr, sawDeeper);
    }
}

TEST_F(GuiTreeE2E, AnotherNodesDataArrivesThroughTheSubdirectoryListing)
{
    // NODE2 and NODE3 get the same data, and only NODE2 gets an access rule for NODE1. The
    // different outcome at the end can then come from the rule alone.
    ASSERT_EQ(0, server.ctl({"node", "add", "NODE2", "other"}).status);
    ASSERT_EQ(0, server.ctl({"node", "add", "NODE3", "other"}).status);
    for (const char *node : {"NODE2", "NODE3"}) {
        ASSERT_EQ(0, server.ctl({"seed", "filespace", node, "/n2"}).status);
        // Each row is a path, a name and, for directories, a third word. Together they make /a
        // with subdirectories b and c, a file g in /a and a file f in /a/b.
        for (std::vector<std::string> s : std::vector<std::vector<std::string>>{
                 {"/", "", "--dir"}, {"/", "a", "--dir"}, {"/a/", "b", "--dir"}, {"/a/", "c", "--dir"},
                 {"/a/b/", "f"}, {"/a/", "g"}}) {
            std::vector<std::string> a = {"seed", "backup", node, "/n2", s[0], s[1], "--inserted", "2024-01-01 00:00:00"};
            if (s.size() > 2)
                a.push_back(s[2]);
            auto r = server.ctl(a);
            ASSERT_EQ(0, r.status) << r.out;
        }
    }
    ASSERT_EQ(0, server.ctl({"seed", "access", "NODE2", "backup", "NODE1", "*", "/n2", "*", "*"}).status);
    ASSERT_NO_FATAL_FAILURE(openSession());
    // From here on the session reads NODE2's data. The setting belongs to the session and not to a
    // tree, so it is made before the tree is built and stays until it is changed below.
    sess->sessSetString(sess, SATTR_ACCESSNODE, "NODE2");
    sess->sessSetString(sess, SATTR_ACCESSOWNER, "");
    {
        DcgServerFileSystemTree t(sess, FUNC_RESTORE);
        void *m = machine(t, "NODE2");
        ASSERT_EQ(0u, t.cgLoadNode(m, 1, 0));
        void *v = t.cgGetChild(m);
        ASSERT_NE(nullptr, v);
        EXPECT_STREQ("/n2", t.cgGetNodeName(v));
        // Taken after the machine's load, so that the difference further down covers the file
        // space and what lies below it, not the query for the file spaces.
        unsigned before = t.cgGetQueryCount();
        ASSERT_EQ(0u, t.cgLoadNode(v, 1, 0));
        void *a = t.cgGetChild(v);
        ASSERT_NE(nullptr, a);
        EXPECT_STREQ("/a", t.cgGetNodeName(a));
        std::vector<std::string> below = names(&t, t.cgGetChild(a));
        std::sort(below.begin(), below.end());
        EXPECT_EQ((std::vector<std::string>{"/b", "/c"}), below);
        // The whole tree came with one listing, every directory with its children read.
        for (void *n : {a, t.cgGetChild(a), t.cgGetSibling(t.cgGetChild(a))}) {
            DcgBaseNode *d = t.cgGetDataItem(n);
            // NODE_CHILDREN_LOADED says that the subdirectories are known. The files are a
            // separate matter, as the load of /a below still has to ask for them.
            EXPECT_TRUE(d->flags & NODE_CHILDREN_LOADED) << d->name;
        }
        unsigned listing = t.cgGetQueryCount() - before;
        ASSERT_EQ(0u, t.cgLoadNode(a, 1, 0));
        EXPECT_EQ(listing + 1, t.cgGetQueryCount() - before);   // only the files were asked for
        EXPECT_EQ((std::vector<std::string>{"/g"}), names(&t, t.cgGetPet(a)));
    }
    // Without a rule the server refuses, and the load says so.
    sess->sessSetString(sess, SATTR_ACCESSNODE, "NODE3");
    DcgServerFileSystemTree t(sess, FUNC_RESTORE);
    void *m = machine(t, "NODE3");
    unsigned int rc = t.cgLoadNode(m, 1, 0);
    // The refusal may come when the machine is loaded or only when its file space is. If the first
    // load succeeds and has a child, the second decides.
    if (rc == 0 && t.cgGetChild(m))
        rc = t.cgLoadNode(t.cgGetChild(m), 1, 0);
    EXPECT_NE(0u, rc);
    // A refused file space must not be marked as loaded, or it would look like an empty one and
    // would not be asked for again.
    EXPECT_FALSE(t.cgGetChild(m) && t.cgIsNodeLoaded(t.cgGetChild(m)));
}

namespace {
// Description and file-space levels of an archive tree as "D1:/fs1,/fs2 D2:/fs1".
std::string descriptionLevels(DcgServerRtrvFileSystemTree &t, void *m)
{
    // Both levels are sorted before they are joined, so the text can be compared whatever order
    // the server answers in. Each description is loaded on the way, and callers rely on its file
    // spaces being there afterwards.
    std::vector<std::string> parts;
    for (void *d = t.cgGetChild(m); d; d = t.cgGetSibling(d)) {
        EXPECT_EQ(0u, t.cgLoadNode(d, 1, 0));
        std::vector<std::string> spaces = names(&t, t.cgGetChild(d));
        std::sort(spaces.begin(), spaces.end());
        std::string p = std::string(t.cgGetNodeName(d)) + ":";
        for (size_t i = 0; i < spaces.size(); i++)
            p += (i ? "," : "") + spaces[i];
        parts.push_back(p);
    }
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : " ") + p;
    return out;
}

// Every file placed below node, by its full name, sorted: each copy once under its directories.
void placedFiles(DcgServerFileSystemTree &t, void *node, std::vector<std::string> &out)
{
    // Loads nothing: it reports only what earlier loads placed in the tree. Repeats are kept, so a
    // copy placed twice makes the comparison fail.
    for (void *p = t.cgGetPet(node); p; p = t.cgGetSibling(p)) {
        // The specification belongs to this loop: one is made for each file and freed once its
        // parts have been copied into the string.
        fileSpec_t *spec = fmNewFileSpec("", "", "");
        unsigned char kind = 0;
        EXPECT_EQ(0u, t.cgGetAsFileSpec(p, spec, &kind, nullptr));
        out.push_back((std::strcmp(spec->fs, "/") == 0 ? std::string() : std::string(spec->fs)) + spec->hl + spec->ll);
        fmDeleteFileSpec(spec);
    }
    for (void *c = t.cgGetChild(node); c; c = t.cgGetSibling(c))
        placedFiles(t, c, out);
    std::sort(out.begin(), out.end());
}

// Looks at direct children that are already loaded and does not load any itself; the result is
// null when none matches. The whole name counts, including the slash that directory names begin
// with.
void *childNamed(DcgBaseTree &t, void *parent, const std::string &name)
{
    for (void *c = t.cgGetChild(parent); c; c = t.cgGetSibling(c))
        if (name == t.cgGetNodeName(c))
            return c;
    return nullptr;
}
}  // namespace

TEST_F(GuiTreeE2E, ArchiveTreeInBothLayouts)
{
    std::string text;
    // Two descriptions over two file spaces: D1 has files from src/a and from the virtual mount
    // point, D2 only from src/b. D1 must therefore show both file spaces and D2 just one.
    ASSERT_EQ(0, hvkc("archive '" + src + "/a/*' -description=D1", &text)) << text;
    ASSERT_EQ(0, hvkc("archive '" + vm + "/*' -subdir=yes -description=D1", &text)) << text;
    ASSERT_EQ(0, hvkc("archive '" + src + "/b/*' -subdir=yes -description=D2", &text)) << text;
    ASSERT_NO_FATAL_FAILURE(openSession());
    // The file space hvkc chose for src: the one of the node's file spaces that begins it, longest.
    std::string srcFs;
    {
        DcgServerFileSystemTree t(sess, FUNC_RETRIEVE);
        void *m = machine(t, "NODE1");
        ASSERT_EQ(0u, t.cgLoadNode(m, 1, 0));
        // The added slash makes the match end at a directory boundary: /home holds /home/u/src,
        // but /ho does not. The root matches any path, and a longer match replaces it.
        for (std::string n : names(&t, t.cgGetChild(m)))
            if (n != vm && (n == "/" || src.compare(0, n.size() + 1, n + "/") == 0) && n.size() >= srcFs.size())
                srcFs = n;
    }
    ASSERT_FALSE(srcFs.empty());

    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        ASSERT_EQ(0, server.ctl({"knob", "archdesc-flag", std::to_string(flag)}).status);
        DcgServerRtrvFileSystemTree t(sess, FUNC_RETRIEVE);
        ASSERT_TRUE(t.UseV2Query());
        void *m = machine(t, "NODE1");
        ASSERT_EQ(0u, t.cgLoadNode(m, 1, 0));
        // Each description once, with every file space that holds its archives.
        std::vector<std::string> spaces = {srcFs, vm};
        std::sort(spaces.begin(), spaces.end());
        // With the root as src's file space this reads "D1:/,<vm> D2:/". The call also loads the
        // descriptions, which is why vm can be looked up below D1 without a load in between.
        EXPECT_EQ("D1:" + spaces[0] + "," + spaces[1] + " D2:" + srcFs, descriptionLevels(t, m));
        void *d1 = childNamed(t, m, "D1");
        void *v = childNamed(t, d1, vm);
        ASSERT_NE(nullptr, v);
        ASSERT_EQ(0u, t.cgLoadNode(v, 1, 0));
        void *v1 = childNamed(t, v, "/v1");
        ASSERT_NE(nullptr, v1);
        // Flag 0: the whole file space is read at once and placed, every directory read with it;
        // flag 1: one directory at a time.
        EXPECT_EQ(flag == 0, bool(t.cgIsNodeLoaded(v1)));
        // With flag 0 the directory has been read already, with flag 1 this is its first read; the
        // file found must be the same in both.
        ASSERT_EQ(0u, t.cgLoadNode(v1, 1, 0));
        EXPECT_EQ((std::vector<std::string>{"/w.txt"}), names(&t, t.cgGetPet(v1)));
    }
    // The next server setting is changed between two sessions, and UseV2Query on a tree of the new
    // session confirms that it has taken effect.
    closeSession();

    // Without the description query: file spaces first, their descriptions below, made read.
    ASSERT_EQ(0, server.ctl({"knob", "function-map-bit6", "off"}).status);
    ASSERT_NO_FATAL_FAILURE(openSession());
    DcgServerRtrvFileSystemTree t(sess, FUNC_RETRIEVE);
    ASSERT_FALSE(t.UseV2Query());
    void *m = machine(t, "NODE1");
    ASSERT_EQ(0u, t.cgLoadNode(m, 1, 0));
    void *fs = childNamed(t, m, srcFs);
    ASSERT_NE(nullptr, fs);
    ASSERT_EQ(0u, t.cgLoadNode(fs, 1, 0));
    std::vector<std::string> descrs = names(&t, t.cgGetChild(fs));
    std::sort(descrs.begin(), descrs.end());
    EXPECT_EQ((std::vector<std::string>{"D1", "D2"}), descrs);
    // These nodes were not loaded by the test. The load of the file space alone must have filled
    // them and marked them as read.
    for (void *d = t.cgGetChild(fs); d; d = t.cgGetSibling(d)) {
        EXPECT_EQ(DCG_NODE_DESCRIPTION, t.cgGetNodeType(d));
        EXPECT_TRUE(t.cgIsNodeLoaded(d));
    }
    // The one read placed each archived file once, below its own description.
    std::vector<std::string> d1, d2;
    // w.txt also has the description D1 but lies in the other file space, so it must not turn up
    // here.
    placedFiles(t, childNamed(t, fs, "D1"), d1);
    placedFiles(t, childNamed(t, fs, "D2"), d2);
    EXPECT_EQ((std::vector<std::string>{src + "/a/x.txt", src + "/a/y.txt"}), d1);
    EXPECT_EQ((std::vector<std::string>{src + "/b/deep/d.txt", src + "/b/z.txt"}), d2);
    void *vmNode = childNamed(t, m, vm);
    ASSERT_NE(nullptr, vmNode);
    ASSERT_EQ(0u, t.cgLoadNode(vmNode, 1, 0));
    EXPECT_EQ((std::vector<std::string>{"D1"}), names(&t, t.cgGetChild(vmNode)));
    // The only child of this file space is the description D1, as just checked, so /v1 is looked
    // for one level lower than in the layout above.
    void *v1 = childNamed(t, t.cgGetChild(vmNode), "/v1");
    ASSERT_NE(nullptr, v1);
    EXPECT_TRUE(t.cgIsNodeLoaded(v1));
    EXPECT_EQ((std::vector<std::string>{"/w.txt"}), names(&t, t.cgGetPet(v1)));
}

namespace {
// What the iterator hands out, completed as the controllers complete it: a file as it stands, a
// directory selected whole as its contents with subdirectories; the operand and its kind.
struct Operand {
    std::string name;
    bool directory;
    // Stays empty for backup versions; for archive copies it later limits the retrieve to that
    // description.
    std::string description;
};

std::vector<Operand> operands(DcgServerFileSystemTree &t)
{
    std::vector<Operand> out;
    // The selection has to be prepared before it is walked. The walk then starts from a null node
    // and ends when cgGetNextSelection returns false.
    EXPECT_EQ(0, t.cgPrepareNodesForOperation());
    void *n = nullptr;
    while (t.cgGetNextSelection(&n, 0)) {
        fileSpec_t *spec = fmNewFileSpec("", "", "");
        unsigned char kind = 0;
        EXPECT_EQ(0u, t.cgGetAsFileSpec(n, spec, &kind, nullptr));
        std::string fs = std::strcmp(spec->fs, "/") == 0 ? "" : spec->fs;
        Operand o{fs + spec->hl + spec->ll, kind != DCG_NODE_FILE, ""};
        // Only the retrieve tree can name a description, so the kind of tree is tested here and
        // one function serves both.
        if (auto *rt = dynamic_cast<DcgServerRtrvFileSystemTree *>(&t)) {
            char d[RTRV_DESCR_SIZE];
            rt->cgGetDescription(n, d, nullptr);
            o.description = d;
        }
        out.push_back(o);
        fmDeleteFileSpec(spec);
    }
    return out;
}
}  // namespace

TEST_F(GuiTreeE2E, MarkedFilesComeBackThroughRestoreAndRetrieve)
{
    std::string text;
    ASSERT_EQ(0, hvkc("incremental '" + src + "/' -subdir=yes", &text)) << text;
    ASSERT_EQ(0, hvkc("archive '" + src + "/b/*' -subdir=yes -description=D2", &text)) << text;
    ASSERT_EQ(0, hvkc("archive '" + vm + "/*' -subdir=yes -description=D1", &text)) << text;
    ASSERT_NO_FATAL_FAILURE(openSession());
    // The node of src's path in a tree: loads down from the machine.
    auto nodeOf = [](DcgFileSystemTree &t, void *top, const std::string &full) -> void * {
        // Expects top's children to be file spaces that are already loaded, and picks the longest
        // one that begins the path. For a description layout, top is therefore the description and
        // not the machine.
        void *best = nullptr;
        size_t bestLen = 0;
        for (void *v = t.cgGetChild(top); v; v = t.cgGetSibling(v)) {
            std::string n = t.cgGetNodeName(v);
            if ((n == "/" || full.compare(0, n.size() + 1, n + "/") == 0) && n.size() >= bestLen) {
                best = v;
                bestLen = n.size();
            }
        }
        if (!best)
            return nullptr;
        // The rest must start with a slash. For /s/a/x.txt, the file space /s leaves /a/x.txt,
        // while the root, one character long, leaves the path whole.
        std::string rest = full.substr(bestLen == 1 ? 0 : bestLen);
        void *cur = best;
        while (!rest.empty()) {
            size_t next = rest.find('/', 1);
            std::string comp = rest.substr(0, next);
            rest = next == std::string::npos ? "" : rest.substr(next);
            EXPECT_EQ(0u, t.cgLoadNode(cur, 1, 0));
            void *hit = nullptr;
            for (void *c = t.cgGetChild(cur); c && !hit; c = t.cgGetSibling(c))
                if (comp == t.cgGetNodeName(c))
                    hit = c;
            if (!hit) {
                for (void *p = t.cgGetPet(cur); p && !hit; p = t.cgGetSibling(p))
                    if (comp == t.cgGetNodeName(p))
                        hit = p;
            }
            if (!hit)
                return nullptr;
            cur = hit;
        }
        return cur;
    };
    auto bring = [&](const std::vector<Operand> &ops, const char *verb, const std::string &into) {
        for (const Operand &o : ops) {
            // The operand's place below src, made below the fresh directory.
            std::string rel = o.name.substr(src.size());
            // A directory is written to a place of its own name, a file to its parent's: /b goes
            // to into/b/, and /a/x.txt goes to into/a/. The operand's name must begin with src,
            // which holds for the files under vm as well.
            std::string destDir = into + (o.directory ? rel : rel.substr(0, rel.rfind('/'))) + "/";
            sh("mkdir -p '" + destDir + "'");
            std::string cmd = std::string(verb) + " '" + o.name + (o.directory ? "/*' -subdir=yes" : "'") + " '" + destDir +
                              "' -preservepath=nobase -replace=all";
            if (!o.description.empty())
                cmd += " -description=" + o.description;
            ASSERT_EQ(0, hvkc(cmd, &text)) << cmd << "\n" << text;
        }
    };

    // Backup versions: a file and a directory selected whole.
    {
        DcgServerFileSystemTree t(sess, FUNC_RESTORE);
        void *m = machine(t, "NODE1");
        ASSERT_EQ(0u, t.cgLoadNode(m, 1, 0));
        void *x = nodeOf(t, m, src + "/a/x.txt");
        void *b = nodeOf(t, m, src + "/b");
        ASSERT_TRUE(x && b);
        t.cgSetSelectionState(x, SEL_ALL, 1);
        t.cgSetSelectionState(b, SEL_ALL, 1);
        std::vector<Operand> ops = operands(t);
        // The directory b, selected whole, has to come as one operand. Its files and its
        // subdirectory must not be handed out again on their own.
        ASSERT_EQ(2u, ops.size());
        bring(ops, "restore", dir + "/restored");
        // The expected tree is copied from the sources and holds only what was marked. diff -r
        // then reports a file that is missing, changed or brought back without being asked for,
        // such as a/y.txt.
        sh("mkdir -p '" + dir + "/want1/a' && cp -a '" + src + "/a/x.txt' '" + dir + "/want1/a/' && cp -a '" + src +
           "/b' '" + dir + "/want1/'");
        // Starts as -1 so that a status that was never set cannot pass for success.
        int st = -1;
        std::string diff = sh("diff -r '" + dir + "/want1' '" + dir + "/restored'", &st);
        EXPECT_EQ(0, st) << diff;
    }
    // Archive copies in the description layout: a file of D2 and a directory of D1.
    {
        DcgServerRtrvFileSystemTree t(sess, FUNC_RETRIEVE);
        void *m = machine(t, "NODE1");
        ASSERT_EQ(0u, t.cgLoadNode(m, 1, 0));
        void *d1 = childNamed(t, m, "D1"), *d2 = childNamed(t, m, "D2");
        ASSERT_TRUE(d1 && d2);
        // nodeOf does not load its top node, so both descriptions are loaded here to have their
        // file spaces in place.
        ASSERT_EQ(0u, t.cgLoadNode(d2, 1, 0));
        ASSERT_EQ(0u, t.cgLoadNode(d1, 1, 0));
        void *z = nodeOf(t, d2, src + "/b/z.txt");
        void *v1 = nodeOf(t, d1, vm + "/v1");
        ASSERT_TRUE(z && v1);
        t.cgSetSelectionState(z, SEL_ALL, 1);
        t.cgSetSelectionState(v1, SEL_ALL, 1);
        std::vector<Operand> ops = operands(t);
        ASSERT_EQ(2u, ops.size());
        bring(ops, "retrieve", dir + "/retrieved");
        // Only z.txt is expected below b: the file was marked, not its directory, so b/deep has to
        // stay away.
        sh("mkdir -p '" + dir + "/want2/b' '" + dir + "/want2/vm' && cp -a '" + src + "/b/z.txt' '" + dir +
           "/want2/b/' && cp -a '" + vm + "/v1' '" + dir + "/want2/vm/'");
        int st = -1;
        std::string diff = sh("diff -r '" + dir + "/want2' '" + dir + "/retrieved'", &st);
        EXPECT_EQ(0, st) << diff;
    }
}

TEST_F(GuiTreeE2E, ClientTreeBindsEntriesByTheIncludeExcludeList)
{
    // Has to be set before openSession, which copies the list into the options the session is
    // opened with.
    excludes.push_back(src + "/a/y.txt");
    ASSERT_NO_FATAL_FAILURE(openSession());
    DcgClientFileSystemTree t(FUNC_BACKUP);
    DcgBaseNode *md = t.cgCreateMachineNode(const_cast<char *>("host"), SEL_NONE);
    ASSERT_NE(nullptr, md);
    void *m = t.cgInsSibling(nullptr, md);
    ASSERT_EQ(0u, t.cgLoadNode(m, 1, 0));
    // The local group holds the file space of src (the virtual mount point is one of them too).
    void *local = nullptr;
    // Runs through the whole level, so if there were several local groups the last one would be
    // used.
    for (void *g = t.cgGetChild(m); g; g = t.cgGetSibling(g))
        if (t.cgGetNodeType(g) == DCG_NODE_LOCAL)
            local = g;
    ASSERT_NE(nullptr, local);
    ASSERT_EQ(0u, t.cgLoadNode(local, 1, 0));
    std::vector<std::string> spaces = names(&t, t.cgGetChild(local));
    EXPECT_NE(spaces.end(), std::find(spaces.begin(), spaces.end(), vm));
    char path[FST_FS_SIZE + FST_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s/a", src.c_str());
    void *a = t.cgGetNodeFromDir(path, nullptr);
    ASSERT_NE(nullptr, a) << src;
    ASSERT_EQ(0u, t.cgLoadNode(a, 1, 0));
    // The complete map is compared in the end, so an entry that is missing or unexpected fails the
    // test as well as a wrong mark.
    std::map<std::string, int> excluded;
    for (void *p = t.cgGetPet(a); p; p = t.cgGetSibling(p))
        excluded[t.cgGetNodeName(p)] = t.cgIsNodeExcluded(p);
    EXPECT_EQ((std::map<std::string, int>{{"/x.txt", 0}, {"/y.txt", 1}}), excluded);
}

namespace {
uint32 plainUserUid() { return 1000; }
int notAuthorised() { return 0; }
int noName(const char *, uint32 *) { return 0; }
// Makes the process look like an ordinary user whatever it runs as: uid 1000, not authorised, and
// lookups that return 0 without writing a number.
const psUserOps_t plainUser = {plainUserUid, notAuthorised, noName, noName, nullptr, nullptr};
}  // namespace

TEST_F(GuiTreeE2E, OwnDataOfAClassicServerIsListedAtOnceUnlessTheSuperuserAsks)
{
    std::string text;
    ASSERT_EQ(0, hvkc("incremental '" + src + "/' -subdir=yes", &text)) << text;
    ASSERT_EQ(0, server.ctl({"knob", "function-map-bit6", "off"}).status);
    ASSERT_NO_FATAL_FAILURE(openSession());
    for (bool superuser : {true, false}) {
        SCOPED_TRACE(superuser);
        // The first pass keeps the user the test itself runs as, so it expects to be run as the
        // superuser. The second swaps in the ordinary user for the whole process, before the tree
        // is built, and keeps the old table to put back.
        const psUserOps_t *previous = superuser ? nullptr : psSetUserOps(&plainUser);
        DcgServerFileSystemTree t(sess, FUNC_RESTORE);
        void *m = machine(t, "NODE1");
        ASSERT_EQ(0u, t.cgLoadNode(m, 1, 0));
        // The file space of src, read once: what the one read brought is looked at, unread.
        void *v = nullptr;
        size_t best = 0;
        for (void *c = t.cgGetChild(m); c; c = t.cgGetSibling(c)) {
            std::string n = t.cgGetNodeName(c);
            if ((n == "/" || src.compare(0, n.size() + 1, n + "/") == 0) && n.size() >= best) {
                v = c;
                best = n.size();
            }
        }
        ASSERT_NE(nullptr, v);
        // The only load below the machine before the tree is inspected. Another one here would
        // hide the difference between the two passes.
        ASSERT_EQ(0u, t.cgLoadNode(v, 1, 0));
        void *deep = nullptr;
        std::vector<void *> stack = {v};
        // Walks the directories depth first and loads none of them, so b/deep is found only if the
        // single read above brought it.
        while (!stack.empty() && !deep) {
            void *n = stack.back();
            stack.pop_back();
            for (void *c = t.cgGetChild(n); c; c = t.cgGetSibling(c)) {
                char fs[FST_FS_SIZE], p[FST_PATH_SIZE];
                // Only the file space and the path are asked for; for a directory these two
                // already give its full name.
                t.cgGetFilespacePath(c, 1, fs, p, nullptr, nullptr);
                std::string full = (std::strcmp(fs, "/") == 0 ? std::string() : std::string(fs)) + p;
                if (full == src + "/b/deep")
                    deep = c;
                stack.push_back(c);
            }
        }
        // Without the function or the superuser the whole directory tree came in one listing,
        // each directory with its children read; the superuser's comes one directory at a time.
        if (superuser) {
            EXPECT_EQ(nullptr, deep);
        } else {
            ASSERT_NE(nullptr, deep);
            EXPECT_TRUE(t.cgGetDataItem(deep)->flags & NODE_CHILDREN_LOADED);
            // The directory is known with its subdirectories, but its files have not been read, so
            // it does not count as loaded yet.
            EXPECT_FALSE(t.cgIsNodeLoaded(deep));
        }
        // Either way the files are the same.
        std::vector<Shown> got;
        // Loads whatever is still outstanding, so it may only run after the checks on the unread
        // tree. The five files are those of src without w.txt.
        collect(t, m, src + "/", got);
        EXPECT_EQ(5u, got.size());
        // The user is put back only after collect, because its loads belong to the same pass and
        // have to run as the same user.
        if (!superuser)
            psSetUserOps(previous);
    }
}
