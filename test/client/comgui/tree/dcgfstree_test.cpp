// The file-system tree: creators, name limits, file specifications, the selection iterator, path placement and resolution, and the load's busy and collapsable rules.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "client/comgui/find/dcgfilter.h"
#include "common/filem/fmspec.h"
#include "test/client/comgui/treefix.h"

namespace {
std::string repeat(char c, size_t n) { return std::string(n, c); }

// An error answer becomes "?", so a name that does not fit shows up as a failed comparison and the
// buffer is not read without a valid name in it.
std::string qualifiedOf(DcgFileSystemTree &t, void *n)
{
    char out[FST_QUALIFIED_SIZE];
    return t.cgGetQualifiedName(n, 1, out) == 0 ? out : "?";
}

// The iterator's objects as qualified names.
std::vector<std::string> selection(DcgFileSystemTree &t)
{
    std::vector<std::string> out;
    void *n = nullptr;
    while (t.cgGetNextSelection(&n, 0))
        out.push_back(qualifiedOf(t, n));
    return out;
}
}  // namespace

TEST(FileSystemTree, CreatorsAndTheRootDirectoryName)
{
    ScriptTree t;
    EXPECT_EQ(nullptr, t.cgCreateDirNode(const_cast<char *>("/"), nullptr, nullptr, 1, SEL_NONE));
    DcgBaseNode *f = t.cgCreateFileNode(const_cast<char *>("/"), nullptr, nullptr, SEL_ALL);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(SEL_ALL, f->selState);
    EXPECT_EQ(NODE_VISIBLE, f->flags);
    // Partial and full are not creation states.
    for (hvSelState_t s : {SEL_PARTIAL, SEL_FULL})
        EXPECT_EQ(SEL_NONE, t.cgCreateVolNode(const_cast<char *>("/v"), s)->selState);
    DcgBaseNode *d = t.cgCreateDirNode(const_cast<char *>("/d"), nullptr, nullptr, 0, SEL_NONE);
    EXPECT_EQ(NODE_VISIBLE, d->flags);
    Attrib a = fileAttrib(77);
    DcgFileNode *c = static_cast<DcgFileNode *>(t.cgCreateFileNode(const_cast<char *>("/c"), &a, nullptr, SEL_NONE));
    ASSERT_NE(nullptr, c->attrib);
    // The node keeps its own copy of the attributes: another address, the same size of 77. The
    // caller's record can therefore go out of scope while the node lives.
    EXPECT_NE(&a, c->attrib);
    EXPECT_EQ(77u, c->attrib->size);
    EXPECT_EQ(nullptr, c->serverAttrib);
    // The head in two words, then the two record pointers.
    EXPECT_EQ(32u, sizeof(DcgFileNode));
}

TEST(FileSystemTree, NamesOfEachKindAndTheirLimits)
{
    ScriptTree t;
    void *m = t.machine();
    void *root = t.volume(m, "/");
    void *usr = t.dir(root, "/usr");
    void *home = t.volume(m, "/home");
    void *user = t.dir(home, "/user");
    void *file = t.file(user, "/a.c");
    // The expected split of each node: a volume has just a file space, a directory adds its path
    // within the volume, a file adds its name. Under the volume "/" the two parts stay apart as
    // "/" and "/usr".
    struct Case {
        void *node;
        const char *fs, *path, *name;
        uint8_t kind;
    } cases[] = {
        {m, "", "", "", DCG_NODE_MACHINE},       {root, "/", "", "", DCG_NODE_VOLUME},
        {usr, "/", "/usr", "", DCG_NODE_DIRECTORY}, {home, "/home", "", "", DCG_NODE_VOLUME},
        {user, "/home", "/user", "", DCG_NODE_DIRECTORY}, {file, "/home", "/user", "/a.c", DCG_NODE_FILE},
    };
    for (const Case &c : cases) {
        // The specification starts with text in its three parts, so a part that should be empty
        // passes only if the call overwrites it. A blank start would hide a part that was left
        // alone.
        fileSpec_t *spec = fmNewFileSpec("x", "/y", "/z");
        unsigned char kind = 0;
        ASSERT_EQ(0u, t.cgGetAsFileSpec(c.node, spec, &kind, nullptr));
        EXPECT_STREQ(c.fs, spec->fs);
        EXPECT_STREQ(c.path, spec->hl);
        EXPECT_STREQ(c.name, spec->ll);
        EXPECT_EQ(c.kind, kind);
        fmDeleteFileSpec(spec);
    }
    char path[FST_FS_SIZE + FST_PATH_SIZE];
    t.cgGetNodeRelevantPath(user, path);
    EXPECT_STREQ("/home/user", path);
    EXPECT_EQ("host/home/user/a.c", qualifiedOf(t, file));

    // A file space of 1024 bytes, a path passing 1024 bytes, a qualified name reaching 2048.
    ScriptTree big;
    void *longVol = big.volume(nullptr, ("/" + repeat('v', 1023)).c_str());
    EXPECT_EQ(RC_PATH_TOO_LONG, big.cgGetAsFileSpec(longVol, nullptr, nullptr, nullptr));
    void *v = big.volume(nullptr, "/v");
    // Each of these names has 1 + 509 = 510 characters, so d2 stands at 1020. The two characters
    // of "/c" bring d3 to 1022, which is refused although the bare text is shorter than 1024: the
    // check keeps a few bytes in reserve.
    void *d1 = big.dir(v, ("/" + repeat('a', 509)).c_str());
    void *d2 = big.dir(d1, ("/" + repeat('b', 509)).c_str());   // 1020 bytes: fits
    char fs[FST_FS_SIZE], p[FST_PATH_SIZE];
    EXPECT_EQ(0u, big.cgGetFilespacePath(d2, 1, fs, p, nullptr, nullptr));
    void *d3 = big.dir(d2, "/c");                                 // 1022 + 4 > 1024
    EXPECT_EQ(RC_PATH_TOO_LONG, big.cgGetFilespacePath(d3, 1, fs, p, nullptr, nullptr));
    // The directory path of q2 alone is 1021 + 1020 = 2041 characters, far beyond what
    // cgGetFilespacePath accepts above. The qualified name still succeeds, so it is bound by its
    // own total and not by the limit on the path. The two characters of "/s" raise 2043 to 2045,
    // which is refused.
    void *q1 = big.dir(v, ("/" + repeat('q', 1020)).c_str());
    void *q2 = big.dir(q1, ("/" + repeat('r', 1019)).c_str());
    char q[FST_QUALIFIED_SIZE];
    EXPECT_EQ(0u, big.cgGetQualifiedName(q2, 1, q));              // 2 + 1021 + 1020 = 2043
    void *q3 = big.dir(q2, "/s");
    EXPECT_EQ(RC_PATH_TOO_LONG, big.cgGetQualifiedName(q3, 1, q));
    void *f = big.file(v, ("/" + repeat('f', 259)).c_str());
    char name[FST_NAME_SIZE];
    EXPECT_EQ(RC_PATH_TOO_LONG, big.cgGetFilespacePath(f, 1, fs, p, name, nullptr));
}

TEST(FileSystemTree, LoadBusyAnswerAndEmptyNodes)
{
    ScriptTree t;
    void *v = t.volume(nullptr, "/fs");
    void *empty = t.dir(v, "/empty");
    // With nestedLoad set, a second load is asked for while the first is running, and its answer
    // is kept in nestedAnswer. The inner request is turned away, the outer one still succeeds and
    // the path is read once.
    t.nestedLoad = true;
    EXPECT_EQ(0u, t.cgLoadNode(empty, 1, 0));
    EXPECT_EQ(RC_ENV_VAR_UNSET, t.nestedAnswer);
    EXPECT_EQ(1, t.loads["/fs/empty"]);
    EXPECT_TRUE(t.cgIsNodeLoaded(empty));
    EXPECT_FALSE(t.cgIsCollapsable(empty));

    // Every directory stays expandable with style bit 2.
    ScriptTree s;
    s.cgSetStyleFlags(DcgBaseTree::STYLE_ALWAYS_EXPANDABLE);
    void *w = s.volume(nullptr, "/w");
    void *e2 = s.dir(w, "/empty");
    EXPECT_EQ(0u, s.cgLoadNode(e2, 1, 0));
    EXPECT_TRUE(s.cgIsCollapsable(e2));

    // A failed load leaves the node unread and expandable, so that it can be asked again.
    ScriptTree f;
    void *x = f.volume(nullptr, "/x");
    f.failWith = 131;
    EXPECT_EQ(131u, f.cgLoadNode(x, 1, 0));
    EXPECT_FALSE(f.cgIsNodeLoaded(x));
    EXPECT_TRUE(f.cgIsCollapsable(x));
    f.failWith = 0;
    EXPECT_EQ(0u, f.cgLoadNode(x, 1, 0));
    EXPECT_TRUE(f.cgIsNodeLoaded(x));
    // A loaded node is not read again.
    EXPECT_EQ(0u, f.cgLoadNode(x, 1, 0));
    // Two reads: the failed one and the one that succeeded. The third call finds the node loaded
    // and adds none.
    EXPECT_EQ(2, f.loads["/x"]);
}

TEST(FileSystemTree, SelectionIteratorOrder)
{
    // A directory with a selected file and a partial subdirectory: its file first, then the file
    // below.
    ScriptTree t;
    void *v = t.volume(nullptr, "/fs");
    void *d = t.dir(v, "/d");
    t.file(d, "/x");
    void *b = t.file(d, "/b.c");
    void *s = t.dir(d, "/s");
    void *g = t.file(s, "/g.c");
    t.file(s, "/h");
    for (void *n : {v, d, s})
        t.loaded(n);
    t.cgSetSelectionState(b, SEL_ALL, 1);
    t.cgSetSelectionState(g, SEL_ALL, 1);
    EXPECT_EQ((std::vector<std::string>{"/fs/d/b.c", "/fs/d/s/g.c"}), selection(t));

    // A whole directory among siblings: one object, then the next sibling's file.
    void *e = t.dir(v, "/e");
    void *h = t.file(e, "/k");
    t.loaded(e);
    // The directory /s is now marked whole itself and comes out as one object in place of /g.c.
    // The file /k is the one entry of /e; selecting it makes /e full but does not mark it whole,
    // so the iterator gives the file and not the directory.
    t.cgSetSelectionState(s, SEL_ALL, 1);
    t.cgSetSelectionState(h, SEL_ALL, 1);
    EXPECT_EQ((std::vector<std::string>{"/fs/d/b.c", "/fs/d/s", "/fs/e/k"}), selection(t));
}

TEST(FileSystemTree, WholeVolumeWithAndWithoutAFilter)
{
    auto make = [](ScriptTree &t) {
        void *v = t.volume(nullptr, "/fs");
        t.script["/fs"] = {{"/a", true}, {"/top.c", false}, {"/top.h", false}};
        t.script["/fs/a"] = {{"/in.c", false}, {"/in.o", false}};
        t.cgSetSelectionState(v, SEL_ALL, 1);
        return v;
    };
    ScriptTree t;
    make(t);
    EXPECT_EQ((std::vector<std::string>{"/fs"}), selection(t));
    EXPECT_TRUE(t.loads.empty());

    // With a filter the volume is read and broken into the files that match.
    ScriptTree f;
    make(f);
    // The mask applies below the top level too: /top.c and /a/in.c pass, /top.h and /a/in.o drop
    // out. The volume's own files come before those of its subdirectory, although /a is first in
    // the script.
    f.cgGetFilterEngine()->cgSetFileMask(".c", NAME_MODE_ENDS);
    EXPECT_EQ((std::vector<std::string>{"/fs/top.c", "/fs/a/in.c"}), selection(f));
    EXPECT_EQ(1, f.loads["/fs"]);
    EXPECT_EQ(1, f.loads["/fs/a"]);
}

TEST(FileSystemTree, AddMissingDirs)
{
    ScriptTree t;
    void *v = t.volume(nullptr, "/fs");
    void *a = t.dir(v, "/a");
    char path[] = "/a/b/c";
    hvBool_t added = 0;
    // The last argument says whether new directories count as loaded: 1 here, 0 for /a/x further
    // down, which stays unread. /a is found, /b and /c are made, and the result is the node of the
    // last part.
    void *c = t.cgAddMissingDirs(v, path, &added, 1);
    ASSERT_NE(nullptr, c);
    EXPECT_TRUE(added);
    EXPECT_EQ("/fs/a/b/c", qualifiedOf(t, c));
    EXPECT_TRUE(t.cgIsNodeLoaded(c));
    EXPECT_FALSE(t.cgIsNodeLoaded(a));   // found, not made
    EXPECT_EQ(SEL_NONE, t.cgGetSelectionState(c));
    char again[] = "/a/b/c";
    EXPECT_EQ(c, t.cgAddMissingDirs(v, again, &added, 1));
    EXPECT_FALSE(added);
    char other[] = "/a/x";
    void *x = t.cgAddMissingDirs(v, other, &added, 0);
    EXPECT_TRUE(added);
    EXPECT_FALSE(t.cgIsNodeLoaded(x));
    EXPECT_EQ((std::vector<std::string>{"/x", "/b"}), names(&t, t.cgGetChild(a)));
    // Below a node marked whole the new directories come marked; below a partly marked one not.
    t.cgSetSelectionState(x, SEL_ALL, 1);
    char marked[] = "/a/x/y/z";
    void *z = t.cgAddMissingDirs(v, marked, &added, 1);
    ASSERT_NE(nullptr, z);
    EXPECT_EQ(SEL_ALL, t.cgGetSelectionState(z));
    EXPECT_EQ(SEL_ALL, t.cgGetSelectionState(t.cgGetParent(z)));
    // At this point /a holds /x, marked whole, and /b, not selected, so it is partly marked.
    // Without this check the case that follows could pass for the wrong reason.
    ASSERT_NE(SEL_ALL, t.cgGetSelectionState(a));
    char partly[] = "/a/p";
    EXPECT_EQ(SEL_NONE, t.cgGetSelectionState(t.cgAddMissingDirs(v, partly, &added, 1)));
}

TEST(FileSystemTree, NodeFromTypedPath)
{
    ScriptTree t;
    void *m = t.machine("host");
    // The client tree's groups as it inserts them: network first.
    void *net = t.cgInsChild(m, t.cgCreateNetworkNode(const_cast<char *>("Network"), SEL_NONE));
    void *rem = t.cgInsSibling(net, t.cgCreateRemovableNode(const_cast<char *>("Removable"), SEL_NONE));
    void *loc = t.cgInsSibling(rem, t.cgCreateLocalNode(const_cast<char *>("Local"), SEL_NONE));
    for (void *n : {m, net, rem, loc})
        t.loaded(n);
    void *root = t.volume(loc, "/");
    void *home = t.volume(loc, "/home");
    t.script["/"] = {{"/etc", true}};
    t.script["/home"] = {{"/user", true}};
    t.script["/home/user"] = {{"/docs", true}, {"/notes.txt", false}};
    t.script["/home/user/docs"] = {};
    auto find = [&](const char *p) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s", p);
        void *n = t.cgGetNodeFromDir(buf, nullptr);
        return n ? qualifiedOf(t, n) : std::string("none");
    };
    (void)root;
    (void)home;
    // The volume with the longest matching name wins: /home/user/docs goes to /home and not to
    // "/". A match must end at a path boundary, so /homeless/x does not belong to /home and is
    // sought under "/", where the script has just /etc. A file such as /home/user/notes.txt is not
    // accepted as a directory. Braces name the volume outright, with the rest of the path after
    // the colon. The double slash in hostLocal//etc comes from joining the volume "/" and the
    // directory "/etc".
    struct Case {
        const char *path, *want;
    } cases[] = {
        {"host", "host"},
        {"Local", "hostLocal"},
        {"/home", "hostLocal/home"},
        {"/", "hostLocal/"},
        {"/home/user/docs", "hostLocal/home/user/docs"},
        {"/etc", "hostLocal//etc"},
        {"/homeless/x", "none"},
        {"/home/user/notes.txt", "none"},
        {"/home/nobody", "none"},
        {"{/home}:/user", "hostLocal/home/user"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.want, find(c.path)) << c.path;
    // A directory /homeless under "/" is found through "/", not through /home.
    ScriptTree u;
    void *um = u.machine("host");
    void *ul = u.cgInsChild(um, u.cgCreateLocalNode(const_cast<char *>("Local"), SEL_NONE));
    u.loaded(um);
    u.loaded(ul);
    u.volume(ul, "/");
    u.volume(ul, "/home");
    u.script["/"] = {{"/homeless", true}};
    u.script["/homeless"] = {{"/x", true}};
    char p[] = "/homeless/x";
    void *n = u.cgGetNodeFromDir(p, nullptr);
    ASSERT_NE(nullptr, n);
    EXPECT_EQ("hostLocal//homeless/x", qualifiedOf(u, n));
    // The volume /home is ruled out by its name alone, before any read of its contents.
    EXPECT_EQ(0, u.loads["/home"]);
}
