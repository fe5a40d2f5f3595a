// Directory tree against a sorted model: random, ascending and descending insert orders, lookups, examination, walks, listings and the bounds of deep trees.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>
#include "common/ba/dirtree.h"
#include "common/mem/mempool.h"
#include "common/ut/hvrc.h"

namespace {

typedef std::vector<std::string> Comps;   // components with their leading "/"

Comps Split(const std::string &path)
{
    Comps out;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i + 1);
        if (j == std::string::npos)
            j = path.size();
        if (j > i + 1)
            out.push_back(path.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string Join(const Comps &c, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n && i < c.size(); i++)
        s += c[i];
    return s;
}

Attrib Tag(uint64 v)
{
    Attrib a;
    memset(&a, 0, sizeof a);
    a.size = v;
    return a;
}

// The model: every directory by its component list (so the map's order is the tree's pre-order),
// with its attribute tag (0: none) and its files.
struct Model {
    struct Dir {
        uint64 tag = 0;
        std::map<std::string, uint64> files;
    };
    std::map<Comps, Dir> dirs;
    Model() { dirs[Comps()]; }

    Dir &Make(const Comps &c)
    {
        for (size_t n = 1; n <= c.size(); n++)
            dirs[Comps(c.begin(), c.begin() + n)];
        return dirs[c];
    }
    int InsDir(const std::string &path, uint64 tag)
    {
        Dir &d = Make(Split(path));
        if (d.tag)
            return 1;
        d.tag = tag;
        return 0;
    }
    void InsFile(const std::string &dir, const std::string &name, uint64 tag)
    {
        Make(Split(dir)).files[name] = tag;
    }
    std::vector<Comps> Children(const Comps &c) const
    {
        std::vector<Comps> out;
        for (auto &kv : dirs)
            if (kv.first.size() == c.size() + 1 && std::equal(c.begin(), c.end(), kv.first.begin()))
                out.push_back(kv.first);
        return out;
    }
    // The walk's order: files, then each subdirectory after its own contents.
    void Walk(const Comps &c, std::vector<std::string> &out) const
    {
        auto it = dirs.find(c);
        std::string path = Join(c, c.size());
        for (auto &f : it->second.files)
            out.push_back(path + "|" + f.first + "|" + std::to_string(f.second));
        for (auto &child : Children(c)) {
            Walk(child, out);
            const Dir &d = dirs.at(child);
            if (d.tag)
                out.push_back(path + "|" + child.back() + "|" + std::to_string(d.tag));
        }
    }
    std::pair<RetCode, std::string> Missing(const std::string &path) const
    {
        Comps c = Split(path);
        for (size_t n = 1; n <= c.size(); n++) {
            auto it = dirs.find(Comps(c.begin(), c.begin() + n));
            if (it == dirs.end() || !it->second.tag)
                return {RC_PATH_NOT_FOUND, Join(c, n)};
        }
        return {0, ""};
    }
};

int CollectWalk(void *data, uint32, const char *, const char *path, const char *name, Attrib *a)
{
    static_cast<std::vector<std::string> *>(data)->push_back(std::string(path) + "|" + name + "|" +
                                                            std::to_string(a->size));
    return 0;
}

std::vector<std::string> TreeWalk(dirTree_t *t, const std::string &dir, const std::string &name)
{
    std::vector<std::string> out;
    EXPECT_EQ(0, dtWalk(t, dir.c_str(), name.c_str(), CollectWalk, &out));
    return out;
}

// The whole tree compared with the model: listing, examination of every directory, files,
// counts, walks and missing-directory answers.
void CheckAgainst(dirTree_t *t, const Model &m, std::mt19937 &rng, const std::vector<std::string> &names)
{
    ASSERT_EQ(m.dirs.size(), dtCountSubDirs(t));
    // Pre-order listing.
    auto it = m.dirs.begin();
    const char *path = nullptr, *name = nullptr;
    Attrib *attr = nullptr;
    ServerAttrib *sattr = nullptr;
    int depth = -1, last = -1;
    RetCode rc = dtGetSubDir(t, &path, &name, &attr, &sattr, &depth, &last);
    for (; it != m.dirs.end(); ++it) {
        ASSERT_EQ(0u, rc);
        const Comps &c = it->first;
        EXPECT_EQ(Join(c, c.size() ? c.size() - 1 : 0), path);
        EXPECT_EQ(c.empty() ? "" : c.back(), name);
        EXPECT_EQ((int)c.size(), depth);
        if (it->second.tag) {
            ASSERT_NE(nullptr, attr);
            EXPECT_EQ(it->second.tag, attr->size);
        } else {
            EXPECT_EQ(nullptr, attr);
        }
        // Last sibling: no later directory with the same parent.
        bool lastModel = true;
        if (!c.empty()) {
            Comps parent(c.begin(), c.end() - 1);
            for (auto &sib : m.Children(parent))
                if (sib > c)
                    lastModel = false;
        }
        EXPECT_EQ(lastModel ? 1 : 0, last) << Join(c, c.size());
        rc = dtGetSubDir(nullptr, &path, &name, &attr, &sattr, &depth, &last);
    }
    EXPECT_EQ(RC_FINISHED, rc);
    EXPECT_EQ(RC_FINISHED, dtGetSubDir(nullptr, &path, &name, &attr, &sattr, &depth, &last));

    // Examination of every directory: subdirectories then files, ascending.
    for (auto &kv : m.dirs) {
        std::string p = Join(kv.first, kv.first.size());
        ASSERT_EQ(1, dtStrtExam(t, p.c_str())) << p;
        Attrib out;
        for (auto &child : m.Children(kv.first)) {
            const char *n = dtGetNext(t, DT_NEXT_DIR, &out);
            ASSERT_NE(nullptr, n) << p;
            EXPECT_EQ(child.back(), n);
            EXPECT_EQ(m.dirs.at(child).tag, out.size);
        }
        EXPECT_EQ(nullptr, dtGetNext(t, DT_NEXT_DIR, &out));
        for (auto &f : kv.second.files) {
            const char *n = dtGetNext(t, DT_NEXT_FILE, &out);
            ASSERT_NE(nullptr, n);
            EXPECT_EQ(f.first, n);
            EXPECT_EQ(f.second, out.size);
        }
        EXPECT_EQ(nullptr, dtGetNext(t, DT_NEXT_FILE, &out));
    }

    // File lookups in a random order, with and without the cache; names that are absent too.
    std::vector<std::pair<std::string, std::string>> probes;
    for (auto &kv : m.dirs)
        for (auto &n : names)
            probes.push_back({Join(kv.first, kv.first.size()), n});
    std::shuffle(probes.begin(), probes.end(), rng);
    dtInitFindFile(t);
    for (auto &pr : probes) {
        Attrib out;
        const auto &files = m.dirs.at(Split(pr.first)).files;
        auto f = files.find(pr.second);
        int cache = (int)(rng() % 2);
        int found = dtFindFile(t, pr.first.c_str(), pr.second.c_str(), &out, cache);
        ASSERT_EQ(f != files.end() ? 1 : 0, found) << pr.first << " " << pr.second;
        if (found) {
            EXPECT_EQ(f->second, out.size);
        }
    }

    // Walks of the root and of every directory.
    for (auto &kv : m.dirs) {
        std::vector<std::string> expect;
        m.Walk(kv.first, expect);
        std::string dir = Join(kv.first, kv.first.size() ? kv.first.size() - 1 : 0);
        std::string leaf = kv.first.empty() ? "" : kv.first.back();
        EXPECT_EQ(expect, TreeWalk(t, dir, leaf)) << dir << leaf;
    }
    EXPECT_TRUE(TreeWalk(t, "/nosuch", "/dir").empty());

    // Missing-directory answers of present and absent paths.
    for (auto &kv : m.dirs) {
        for (auto &extra : {std::string(""), std::string("/zz"), std::string("/a")}) {
            std::string p = Join(kv.first, kv.first.size()) + extra;
            char out[DT_WALK_BUF];
            auto expect = m.Missing(p);
            EXPECT_EQ(expect.first, dtFindMissingDir(t, p.c_str(), out, sizeof out)) << p;
            EXPECT_EQ(expect.second, out) << p;
        }
    }
}

enum Order { RANDOM, ASCENDING, DESCENDING };

struct Op {
    bool isFile;
    std::string dir;
    std::string name;
    uint64 tag;
};

void RunProperty(unsigned seed, Order order)
{
    std::mt19937 rng(seed);
    const std::vector<std::string> comps = {"/a", "/b", "/ab", "/a0", "/B", "/c", "/zz", "/m"};
    const std::vector<std::string> fileNames = {"/f", "/g", "/a", "/F", "/f1", "/zz"};
    std::vector<Op> ops;
    uint64 tag = 1;
    int count = 20 + (int)(rng() % 60);
    for (int i = 0; i < count; i++) {
        int levels = 1 + (int)(rng() % 4);
        std::string p;
        for (int l = 0; l < levels; l++)
            p += comps[rng() % comps.size()];
        if (rng() % 3 == 0)
            ops.push_back({true, p, fileNames[rng() % fileNames.size()], tag++});
        else
            ops.push_back({false, p, "", tag++});
    }
    // The server's order: each directory, then its files, by path.
    auto key = [](const Op &o) { return std::make_pair(Split(o.dir), o.isFile ? o.name : std::string()); };
    if (order == ASCENDING)
        std::stable_sort(ops.begin(), ops.end(), [&](const Op &x, const Op &y) { return key(x) < key(y); });
    else if (order == DESCENDING)
        std::stable_sort(ops.begin(), ops.end(), [&](const Op &x, const Op &y) { return key(y) < key(x); });

    dirTree_t *t = dtCreate(7, "/fs");
    ASSERT_NE(nullptr, t);
    Model m;
    for (auto &o : ops) {
        Attrib a = Tag(o.tag);
        if (o.isFile) {
            m.InsFile(o.dir, o.name, o.tag);
            ASSERT_EQ(0, dtInsFile(t, o.dir.c_str(), o.name.c_str(), &a));
        } else {
            int expect = m.InsDir(o.dir, o.tag);
            ASSERT_EQ(expect, dtInsDir(t, o.dir.c_str(), &a, nullptr)) << o.dir;
        }
        // Lookups between the inserts move the fingers and the cache; answers must not change.
        if (rng() % 4 == 0) {
            Attrib out;
            const auto &files = m.dirs[Split(o.dir)].files;
            const std::string &n = fileNames[rng() % fileNames.size()];
            EXPECT_EQ(files.count(n) ? 1 : 0, dtFindFile(t, o.dir.c_str(), n.c_str(), &out, 1));
        }
    }
    CheckAgainst(t, m, rng, fileNames);
    dtDestroy(t);
}

}  // namespace

TEST(DirTree, PropertyAgainstSortedModel)
{
    for (unsigned seed = 1; seed <= 60; seed++) {
        SCOPED_TRACE(seed);
        RunProperty(seed, RANDOM);
        RunProperty(seed, ASCENDING);
        RunProperty(seed, DESCENDING);
        if (HasFatalFailure())
            return;
    }
}

TEST(DirTree, EdgeCases)
{
    dirTree_t *t = dtCreate(1, nullptr);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(nullptr, t->fsName);
    Attrib a1 = Tag(11), a2 = Tag(22), out;
    ASSERT_EQ(0, dtInsDir(t, "/a/b/c", &a1, nullptr));
    char miss[64];
    EXPECT_EQ(RC_PATH_NOT_FOUND, dtFindMissingDir(t, "/a/b/c", miss, sizeof miss));
    EXPECT_STREQ("/a", miss);
    EXPECT_EQ(RC_PATH_TOO_LONG, dtFindMissingDir(t, "/a/b/c", miss, 2));

    // A second insertion with attributes keeps the first; a later server record replaces.
    ServerAttrib s1{}, s2{}, s0{};
    s1.insDate.year[0] = 0x07; s1.insDate.year[1] = 0xE0; s1.size = 1;
    s2 = s1; s2.insDate.mon = 5; s2.size = 2;
    s0 = s1; s0.insDate.year[1] = 0x01; s0.size = 3;
    EXPECT_EQ(1, dtInsDir(t, "/a/b/c", &a2, nullptr));
    EXPECT_EQ(0, dtInsDir(t, "/a/b/c", &a2, &s1));
    EXPECT_EQ(0, dtInsDir(t, "/a/b/c", &a2, &s2));
    EXPECT_EQ(0, dtInsDir(t, "/a/b/c", &a2, &s0));   // older: kept out
    const char *p, *n;
    Attrib *ap;
    ServerAttrib *sp;
    int depth, last;
    ASSERT_EQ(0u, dtGetSubDir(t, &p, &n, &ap, &sp, &depth, &last));
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(0u, dtGetSubDir(nullptr, &p, &n, &ap, &sp, &depth, &last));
    EXPECT_STREQ("/a/b", p);
    EXPECT_STREQ("/c", n);
    ASSERT_NE(nullptr, ap);
    EXPECT_EQ(11u, ap->size);
    ASSERT_NE(nullptr, sp);
    EXPECT_EQ(2u, sp->size);
    EXPECT_EQ(3, depth);

    // The same file twice: one entry with the second attributes.
    EXPECT_EQ(0, dtInsFile(t, "/a", "/f", &a1));
    EXPECT_EQ(0, dtInsFile(t, "/a", "/f", &a2));
    ASSERT_EQ(1, dtStrtExam(t, "/a"));
    EXPECT_STREQ("/b", dtGetNext(t, DT_NEXT_DIR, &out));
    EXPECT_EQ(0u, out.size);   // made only as an ancestor
    EXPECT_STREQ("/f", dtGetNext(t, DT_NEXT_FILE, &out));
    EXPECT_EQ(22u, out.size);
    EXPECT_EQ(nullptr, dtGetNext(t, DT_NEXT_FILE, &out));
    EXPECT_EQ(nullptr, dtGetNext(t, 3, &out));

    // Examination of NULL: the root alone, no files.
    ASSERT_EQ(1, dtStrtExam(t, nullptr));
    EXPECT_STREQ("", dtGetNext(t, DT_NEXT_DIR, &out));
    EXPECT_EQ(nullptr, dtGetNext(t, DT_NEXT_DIR, &out));
    EXPECT_EQ(nullptr, dtGetNext(t, DT_NEXT_FILE, &out));
    EXPECT_EQ(0, dtStrtExam(t, "/nosuch"));

    // Files inserted while an examination runs go to the named directory, not the cursor's.
    ASSERT_EQ(1, dtStrtExam(t, "/a"));
    EXPECT_EQ(0, dtInsFile(t, "/a", "/g", &a1));
    EXPECT_EQ(1, dtFindFile(t, "/a", "/g", &out, 1));
    EXPECT_EQ(0, dtFindFile(t, "/a/b", "/g", &out, 1));

    // The file cursor of one directory never steers the search in another.
    ASSERT_EQ(1, dtFindFile(t, "/a", "/g", &out, 1));
    EXPECT_EQ(0, dtInsFile(t, "/q", "/a1", &a1));
    EXPECT_EQ(0, dtInsFile(t, "/q", "/z", &a2));
    EXPECT_EQ(1, dtFindFile(t, "/q", "/z", &out, 1));
    EXPECT_EQ(22u, out.size);
    EXPECT_EQ(1, dtFindFile(t, "/q", "/a1", &out, 1));

    // File entries from a pool of the caller's while it is in place.
    int32 own = mpCreate(4);
    ASSERT_GE(own, 0);
    int32 previous = dtChgMemPool(t, own);
    EXPECT_EQ(t->treePool, previous);
    EXPECT_EQ(0, dtInsFile(t, "/own", "/f", &a1));
    EXPECT_EQ(1, dtFindFile(t, "/own", "/f", &out, 0));
    EXPECT_EQ(own, dtChgMemPool(t, previous));
    dirNode_t *ownDir = nullptr;
    ASSERT_EQ(1, dtStrtExam(t, ""));
    for (dirNode_t *d = t->root->firstChild; d; d = d->next)
        if (strcmp(d->dName, "/own") == 0)
            ownDir = d;
    ASSERT_NE(nullptr, ownDir);
    ownDir->fileHead = ownDir->fileTail = nullptr;   // emptied before the pool goes
    mpDestroy(own);
    EXPECT_EQ(0, dtFindFile(t, "/own", "/f", &out, 0));
    EXPECT_EQ(0, dtInsFile(t, "/own", "/g", &a2));
    EXPECT_EQ(1, dtFindFile(t, "/own", "/g", &out, 0));
    dtDestroy(t);

    // Only the root: listed once, last sibling, then the end.
    t = dtCreate(2, "/home");
    ASSERT_EQ(0u, dtGetSubDir(t, &p, &n, &ap, &sp, &depth, &last));
    EXPECT_STREQ("", p);
    EXPECT_STREQ("", n);
    EXPECT_EQ(0, depth);
    EXPECT_EQ(1, last);
    EXPECT_EQ(nullptr, ap);
    EXPECT_EQ(RC_FINISHED, dtGetSubDir(nullptr, &p, &n, &ap, &sp, &depth, &last));
    dtDestroy(t);
    // A listing whose tree is gone has ended.
    EXPECT_EQ(RC_FINISHED, dtGetSubDir(nullptr, &p, &n, &ap, &sp, &depth, &last));
}

TEST(DirTree, CaseSensitivity)
{
    struct { int mode; std::vector<std::string> expect; } cases[] = {
        {DT_CMP_CASE, {"/Usr", "/usr"}},
        {DT_CMP_NOCASE, {"/Usr"}},
    };
    for (auto &c : cases) {
        int previous = dtSetCompare(c.mode);
        dirTree_t *t = dtCreate(1, nullptr);
        Attrib a = Tag(1);
        dtInsDir(t, "/usr", &a, nullptr);
        dtInsDir(t, "/Usr", &a, nullptr);
        dtInsDir(t, "/usr", &a, nullptr);
        std::vector<std::string> got;
        ASSERT_EQ(1, dtStrtExam(t, ""));
        Attrib out;
        for (const char *n; (n = dtGetNext(t, DT_NEXT_DIR, &out));)
            got.push_back(n);
        if (c.mode == DT_CMP_NOCASE)
            ASSERT_EQ(1u, got.size());   // one node, whichever spelling came first
        else
            EXPECT_EQ(c.expect, got);
        dtDestroy(t);
        dtSetCompare(previous);
    }
    EXPECT_EQ(DT_CMP_CASE, dtSetCompare(9));
}

static int StopAtSeven(void *data, uint32, const char *, const char *, const char *, Attrib *)
{
    int *calls = static_cast<int *>(data);
    return ++*calls == 2 ? 7 : 0;
}

TEST(DirTree, WalkStopsAtCallbackResult)
{
    dirTree_t *t = dtCreate(1, nullptr);
    Attrib a = Tag(1);
    dtInsFile(t, "/a", "/f1", &a);
    dtInsFile(t, "/a", "/f2", &a);
    dtInsFile(t, "/a", "/f3", &a);
    int calls = 0;
    EXPECT_EQ(7, dtWalk(t, "", "/a", StopAtSeven, &calls));
    EXPECT_EQ(2, calls);
    dtDestroy(t);
}

// Paths of one-character components reach more levels than the listing's stack holds: the
// listing ends with a code and the lookups refuse paths over their bound.
TEST(DirTree, OverDeepTree)
{
    dirTree_t *t = dtCreate(1, nullptr);
    Attrib a = Tag(5);
    std::string deep;
    for (int i = 0; i < DT_STACK_SLOTS; i++)
        deep += "/a";   // 512 levels, 1024 bytes
    ASSERT_EQ(0, dtInsDir(t, deep.c_str(), &a, nullptr));
    EXPECT_EQ((int)RC_PATH_TOO_LONG, dtInsDir(t, (deep + "/bcd").c_str(), &a, nullptr));
    EXPECT_EQ((int)RC_PATH_TOO_LONG, dtInsFile(t, (deep + "/bcd").c_str(), "/f", &a));
    EXPECT_EQ(0, dtFindFile(t, (deep + "/bcd").c_str(), "/f", nullptr, 1));
    EXPECT_EQ(0, dtStrtExam(t, (deep + "/bcd").c_str()));
    EXPECT_EQ((uint32)DT_STACK_SLOTS + 1, dtCountSubDirs(t));

    const char *p, *n;
    Attrib *ap;
    ServerAttrib *sp;
    int depth = -1, last;
    RetCode rc = dtGetSubDir(t, &p, &n, &ap, &sp, &depth, &last);
    int listed = 0;
    while (rc == 0) {
        EXPECT_EQ(listed, depth);
        listed++;
        rc = dtGetSubDir(nullptr, &p, &n, &ap, &sp, &depth, &last);
    }
    EXPECT_EQ(RC_PATH_TOO_LONG, rc);
    EXPECT_EQ(DT_STACK_SLOTS - 1, listed);
    EXPECT_EQ(RC_FINISHED, dtGetSubDir(nullptr, &p, &n, &ap, &sp, &depth, &last));

    // The walk's buffer holds every path the lookups take: the deepest directory (the only one
    // with attributes) is reported with its full parent path.
    std::vector<std::string> got = TreeWalk(t, "", "/a");
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(deep.substr(0, deep.size() - 2) + "|/a|5", got[0]);
    char out[DT_WALK_BUF];
    EXPECT_EQ(RC_PATH_TOO_LONG, dtFindMissingDir(t, deep.c_str(), out, sizeof out));
    EXPECT_EQ(RC_PATH_NOT_FOUND, dtFindMissingDir(t, deep.substr(0, 200).c_str(), out, sizeof out));
    EXPECT_STREQ("/a", out);
    dtDestroy(t);

    // A tree exactly as deep as the stack lists to its end.
    t = dtCreate(1, nullptr);
    ASSERT_EQ(0, dtInsDir(t, deep.substr(0, 2 * (DT_STACK_SLOTS - 1)).c_str(), &a, nullptr));
    rc = dtGetSubDir(t, &p, &n, &ap, &sp, &depth, &last);
    listed = 0;
    while (rc == 0) {
        listed++;
        rc = dtGetSubDir(nullptr, &p, &n, &ap, &sp, &depth, &last);
    }
    EXPECT_EQ(RC_FINISHED, rc);
    EXPECT_EQ(DT_STACK_SLOTS, listed);
    dtDestroy(t);
}
