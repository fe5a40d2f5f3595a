// The restore list and run without a server: destinations by PRESERVEPATH, the orders against std::sort, duplicates against a simple model, batch cutting, and hard-link grouping.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>
#include "common/ba/restbld.h"
#include "common/ba/restrun.h"
#include "common/filem/fmspec.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

namespace {

// Runs the list logic of a restore directly on entries built in memory, without a session. The
// path tests feed a table through MakePreservePath and compare the file specification it fills in.
// The order tests set sorting and duplicate marking against standard containers, and the batch
// tests call rpScanBatch until the list is used up. The list tests add objects through rpAdd and
// walk the resulting link chains. Entries are sorted before MakeUnique sees them, and the done
// flag ties the steps together: MakeUnique sets it on unwanted entries, and batch scanning passes
// over entries that carry it.
struct PPCase {
    uint32 pp;
    bool wildcard, subdir;
    const char *destHl, *destLl;  // null: no destination
    const char *objPath, *objName;
    const char *wantPath, *wantName;
    // Compared with spec.singleObject, which starts at 0 for each row, so an expected 1 must have
    // been set by the call.
    uint32 wantSingle;
};

// The worked example (source /proj/src, destination /tmp, object path /proj/src/lib) and the
// other branches of the rule.
const PPCase kCases[] = {
    {RM_PRESERVE_SUBTREE, true, true, "/tmp", "/", "/proj/src/lib", "/a.c", "/tmp/src/lib", "/a.c", 0},
    {RM_PRESERVE_COMPLETE, true, true, "/tmp", "/", "/proj/src/lib", "/a.c", "/tmp/proj/src/lib", "/a.c", 0},
    {RM_PRESERVE_NOBASE, true, true, "/tmp", "/", "/proj/src/lib", "/a.c", "/tmp/lib", "/a.c", 0},
    {RM_PRESERVE_NONE, true, true, "/tmp", "/", "/proj/src/lib", "/a.c", "/tmp", "/a.c", 0},
    // Objects in the source directory itself.
    {RM_PRESERVE_SUBTREE, true, false, "/tmp", "/", "/proj/src", "/a.c", "/tmp/src", "/a.c", 0},
    {RM_PRESERVE_NOBASE, true, false, "/tmp", "/", "/proj/src", "/a.c", "/tmp", "/a.c", 0},
    // No wildcard, no SUBDIR: a single object into the directory, or its whole path with 2.
    {RM_PRESERVE_SUBTREE, false, false, "/tmp", "/", "/proj/src", "/a.c", "/tmp", "/a.c", 1},
    {RM_PRESERVE_COMPLETE, false, false, "/tmp", "", "/proj/src", "/a.c", "/tmp/proj/src", "/a.c", 0},
    // A destination with a file name gives the object that name.
    {RM_PRESERVE_SUBTREE, false, false, "/tmp", "/b.c", "/proj/src", "/a.c", "/tmp", "/b.c", 1},
    // No destination: back where it was.
    {RM_PRESERVE_SUBTREE, true, true, nullptr, nullptr, "/proj/src/lib", "/a.c", "/proj/src/lib", "/a.c", 0},
    {RM_PRESERVE_SUBTREE, false, false, nullptr, nullptr, "/proj/src", "/a.c", "/proj/src", "/a.c", 1},
};

// For the object path /proj/src/lib and source /proj/src the tail is /src/lib. The table expects
// SUBTREE to give /tmp plus that tail, NOBASE to lose the tail's first component (/tmp/lib),
// COMPLETE to put the whole path below /tmp, and NONE to give /tmp alone.
TEST(RestorePreservePath, Table)
{
    for (const PPCase &c : kCases) {
        SCOPED_TRACE(std::string(c.objPath) + " pp " + std::to_string(c.pp) +
                     (c.destHl ? std::string(" dest ") + c.destHl + c.destLl : " no dest"));
        fileSpec_t *src = fmNewFileSpec("/fs", "/proj/src", c.wildcard ? "/*" : "/a.c");
        // The destination lies in file space "/" and the source in "/fs", so the check of out->fs
        // shows which of the two the result was taken from.
        fileSpec_t *dest = c.destHl ? fmNewFileSpec("/", c.destHl, c.destLl) : nullptr;
        fileSpec_t *out = fmNewFileSpec("", "", "");
        restSpec_t spec{};
        spec.preservePath = c.pp;
        spec.wildcard = c.wildcard;
        spec.subdir = c.subdir;
        char path[RB_PATH_SIZE];
        snprintf(path, sizeof path, "%s", c.objPath);
        char destBuf[RB_DEST_SIZE];
        // The call expects the destination directory already in the buffer, plus a pointer to its
        // terminator where more can be appended: destBuf + 4 for "/tmp". Without a destination the
        // buffer is empty and both pointers are the same.
        snprintf(destBuf, sizeof destBuf, "%s", dest ? dest->hl : "");
        ASSERT_EQ(0u, MakePreservePath(&spec, path, c.objName, src, dest, out,
                                       rbTailOf(path, src->hl, '/'), destBuf + strlen(destBuf),
                                       destBuf, sizeof destBuf));
        EXPECT_STREQ(c.wantPath, out->hl);
        EXPECT_STREQ(c.wantName, out->ll);
        EXPECT_STREQ(dest ? "/" : "/fs", out->fs);
        EXPECT_EQ(c.wantSingle, spec.singleObject);
        fmDeleteFileSpec(src);
        fmDeleteFileSpec(dest);
        fmDeleteFileSpec(out);
    }
}

TEST(RestorePreservePath, TailByDepthAndOverflow)
{
    // A wildcard component of another length than the object's still cuts at the same depth.
    const char *obj = "/project/src/lib";
    EXPECT_STREQ("/src/lib", rbTailOf(obj, "/p*/src", '/'));
    EXPECT_STREQ("/project/src/lib", rbTailOf(obj, "", '/'));
    EXPECT_STREQ("", rbTailOf("/a", "/a/b/c", '/'));

    fileSpec_t *src = fmNewFileSpec("/fs", "/proj", "/*");
    fileSpec_t *dest = fmNewFileSpec("/", "/tmp", "/");
    fileSpec_t *out = fmNewFileSpec("", "", "");
    restSpec_t spec{};
    spec.preservePath = RM_PRESERVE_COMPLETE;
    spec.subdir = 1;
    // The path has 66 characters. With "/tmp" before it COMPLETE needs 70 and a terminator, but
    // destBuf holds 32, so the call must return an error instead of writing past the end.
    std::string longPath = "/proj/" + std::string(60, 'x');
    char destBuf[32] = "/tmp";
    EXPECT_EQ((RetCode)RC_PATH_TOO_LONG,
              MakePreservePath(&spec, longPath.c_str(), "/a", src, dest, out,
                               rbTailOf(longPath.c_str(), src->hl, '/'), destBuf + 4, destBuf,
                               sizeof destBuf));
    fmDeleteFileSpec(src);
    fmDeleteFileSpec(dest);
    fmDeleteFileSpec(out);
}

// Entries held by the test.
struct Entries {
    // ptrs points into store, and the entries point into names. All three vectors get their final
    // size in the constructor; growing one later, or copying the whole struct, would leave
    // pointers to the wrong storage.
    std::vector<restEntry_t> store;
    std::vector<std::string> names;
    std::vector<restEntry_t *> ptrs;
    explicit Entries(size_t n) : store(n), names(2 * n), ptrs(n)
    {
        for (size_t i = 0; i < n; i++) {
            // Path and name stay null until name() is called. The sort-key and batch tests never
            // call it, so what they exercise must not need names.
            memset(&store[i], 0, sizeof store[i]);
            store[i].attrib.objType = OBJ_KIND_FILE | OBJ_SUB_PLAIN;
            ptrs[i] = &store[i];
        }
    }
    // Entry i owns strings 2i and 2i+1. Two entries with equal paths therefore hold different
    // pointers, and code under test that compared pointers instead of text would miss the
    // duplicates.
    void name(size_t i, uint32 fs, const std::string &path, const std::string &n)
    {
        names[2 * i] = path;
        names[2 * i + 1] = n;
        store[i].fsID = fs;
        store[i].path = names[2 * i].c_str();
        store[i].name = names[2 * i + 1].data();
    }
};

TEST(RestoreOrder, SortCmpMatchesStdSort)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 20; round++) {
        size_t n = 1 + rng() % 300;
        Entries e(n);
        // Each word is one of 0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE and 0xFFFFFFFF. A signed
        // comparison, or one by subtraction, would order these wrongly.
        for (size_t i = 0; i < n; i++)
            for (int w = 0; w < 5; w++)
                // Few values per word, so that ties reach the lower words; high bits set too.
                e.store[i].sortKey[w] = (rng() % 3) * 0x7FFFFFFFu + (rng() % 2);
        // Vectors compare word by word from the first, so sortKey[0] weighs most and later words
        // only break ties.
        std::vector<std::vector<uint32>> model;
        for (size_t i = 0; i < n; i++)
            model.emplace_back(e.store[i].sortKey, e.store[i].sortKey + 5);
        std::sort(model.begin(), model.end());
        SortRestList(e.ptrs.data(), (uint32)n);
        // Keys are compared, not entry pointers, because entries with five equal words may come
        // out in either order.
        for (size_t i = 0; i < n; i++)
            ASSERT_EQ(model[i], std::vector<uint32>(e.ptrs[i]->sortKey, e.ptrs[i]->sortKey + 5));
    }
}

TEST(RestoreOrder, MakeUniqueAgainstModel)
{
    std::mt19937 rng(11);
    for (uint32 mode : {0u, 1u}) {
        for (int round = 0; round < 30; round++) {
            size_t n = 1 + rng() % 60;
            Entries e(n);
            for (size_t i = 0; i < n; i++) {
                // Only 2 * 3 * 3 = 18 different names exist for up to 60 entries, so duplicates
                // are frequent.
                e.name(i, 1 + rng() % 2, "/d" + std::to_string(rng() % 3), "/f" + std::to_string(rng() % 3));
                e.store[i].attrib.objType = (rng() % 3 == 0) ? OBJ_KIND_DIR : OBJ_KIND_FILE;
                e.store[i].attrib.date.year[1] = (uint8)(rng() % 50);
                e.store[i].attrib.date.sec = (uint8)i;      // distinct versions
                e.store[i].done = rng() % 7 == 0;
            }
            std::vector<bool> doneBefore(n);
            for (size_t i = 0; i < n; i++)
                doneBefore[i] = e.store[i].done;
            // A copy of the pointers is sorted. The entries stay in place in store, which lets the
            // model find an entry's earlier done flag by its index there.
            std::vector<restEntry_t *> sorted = e.ptrs;
            // A zeroed object with just the list and its count is enough for rpSortUnique here.
            // The array still belongs to the vector.
            RestoreObj obj{};
            obj.entries = sorted.data();
            obj.numEntries = (uint32)n;
            rpSortUnique(&obj);
            // The order: file space, path, name, then newest first.
            for (size_t i = 1; i < n; i++) {
                auto key = [](const restEntry_t *x) {
                    return std::make_tuple(x->fsID, std::string(x->path), std::string(x->name));
                };
                ASSERT_LE(key(sorted[i - 1]), key(sorted[i]));
                if (key(sorted[i - 1]) == key(sorted[i])) {
                    ASSERT_GE(memcmp(&sorted[i - 1]->attrib.date, &sorted[i]->attrib.date, 7), 0);
                }
            }
            MakeUnique(sorted.data(), (uint32)n, mode);
            // Model: per name the newest entry not done before stays; the others go (mode 1:
            // directories only); entries done before stay done.
            std::set<std::tuple<uint32, std::string, std::string>> seen;
            for (restEntry_t *x : sorted) {
                size_t idx = (size_t)(x - e.store.data());
                auto key = std::make_tuple(x->fsID, std::string(x->path), std::string(x->name));
                bool want;
                // An entry done before does not claim its name. Three versions of a file, newest
                // first, with done flags 1, 0, 0 must end as 1, 0, 1 in mode 0 and stay 1, 0, 0 in
                // mode 1. The kind tested is that of the later entry, not of the one kept.
                if (doneBefore[idx])
                    want = true;
                else if (!seen.count(key)) {
                    seen.insert(key);
                    want = false;
                } else
                    want = mode != 1 || OBJ_KIND(x->attrib.objType) == OBJ_KIND_DIR;
                ASSERT_EQ(want, x->done != 0) << "mode " << mode << " " << x->path << x->name;
            }
        }
    }
}

struct Cut {
    // Values from 1000 up are not sizes but markers for an entry handled alone: 1002 means index
    // 2.
    std::vector<uint32> sizes;  // batch sizes in order
    std::vector<int> reasons;
};

// Plays the caller of rpScanBatch: takes a batch, marks it done and goes on where the scan
// stopped. The loop ends only if next moves past start whenever the reason is neither of the two
// special ones.
Cut cutAll(Entries &e, uint32 objLimit, uint64 byteLimit, bool linksAlone)
{
    Cut c;
    std::vector<restEntry_t *> batch(std::max<uint32>(objLimit, 1));
    uint32 start = 0, count = (uint32)e.ptrs.size();
    while (start < count) {
        uint32 n = 0, next = 0;
        int why = rpScanBatch(e.ptrs.data(), count, start, objLimit, byteLimit, linksAlone ? 1 : 0,
                              batch.data(), &n, &next);
        for (uint32 i = 0; i < n; i++)
            batch[i]->done = 1;
        // A scan can yield nothing, for example when it starts right at a symbolic link. The
        // reason is still recorded, so reasons can be longer than the list of real batches.
        if (n > 0)
            c.sizes.push_back(n);
        c.reasons.push_back(why);
        // For these two reasons next is the entry that stopped the scan and is in no batch. It is
        // dealt with here and stepped over; otherwise next is where the following scan begins.
        if (why == RP_SCAN_SYMLINK || why == RP_SCAN_TOO_BIG) {
            c.sizes.push_back(1000 + next);     // handled on its own
            e.ptrs[next]->done = 1;
            start = next + 1;
        } else {
            start = next;
        }
    }
    return c;
}

TEST(RestoreBatches, Cutting)
{
    {
        SCOPED_TRACE("object limit 20, 45 small files");
        Entries e(45);
        for (auto &x : e.store)
            x.attrib.size = 10;
        EXPECT_EQ((std::vector<uint32>{20, 20, 5}), cutAll(e, 20, 1 << 20, true).sizes);
    }
    {
        SCOPED_TRACE("object limit 0 counts as 1");
        Entries e(3);
        EXPECT_EQ((std::vector<uint32>{1, 1, 1}), cutAll(e, 0, 1 << 20, true).sizes);
    }
    {
        SCOPED_TRACE("byte limit: a big object goes alone, also first");
        Entries e(6);
        uint64 sizes[] = {5000, 10, 10, 3000, 10, 10};
        for (int i = 0; i < 6; i++)
            e.store[i].attrib.size = sizes[i];
        // With a limit of 1000 the 5000 goes alone, 10 + 10 fit, 3000 would exceed the limit and
        // waits for its own batch, then 10 + 10 again. An object over the byte limit is an
        // ordinary batch of one, without a 1000 marker.
        EXPECT_EQ((std::vector<uint32>{1, 2, 1, 2}), cutAll(e, 20, 1000, true).sizes);
    }
    {
        SCOPED_TRACE("symbolic links alone, batching resumes after them");
        Entries e(7);
        e.store[2].attrib.objType = OBJ_KIND_FILE | OBJ_SUB_LINK;
        e.store[3].attrib.objType = OBJ_KIND_FILE | OBJ_SUB_LINK;
        // The first scan takes entries 0 and 1 and stops at 2, the second stops at once at 3, and
        // the third takes 4 to 6.
        EXPECT_EQ((std::vector<uint32>{2, 1002, 1003, 3}), cutAll(e, 20, 1 << 20, true).sizes);
        Entries a(7);
        a.store[2].attrib.objType = OBJ_KIND_FILE | OBJ_SUB_LINK;
        EXPECT_EQ((std::vector<uint32>{7}), cutAll(a, 20, 1 << 20, false).sizes);
    }
    {
        SCOPED_TRACE("too big for the local file system; unknown sizes pass");
        Entries e(4);
        // 0x80000000 is one more than the largest signed 32-bit value. Entry 2 is larger still,
        // but its attrOrigin of 2 lets it pass into the last batch with entry 3. The byte limit of
        // ~0 keeps that limit from cutting first.
        e.store[1].attrib.size = 0x80000000ull;
        e.store[2].attrib.size = 0xFFFFFFFFull;
        e.store[2].attrib.attrOrigin = 2;
        Cut c = cutAll(e, 20, ~0ull, true);
        EXPECT_EQ((std::vector<uint32>{1, 1001, 2}), c.sizes);
        EXPECT_EQ(RP_SCAN_TOO_BIG, c.reasons[0]);
    }
    {
        SCOPED_TRACE("done entries are passed over");
        Entries e(5);
        e.store[0].done = e.store[3].done = 1;
        // Entries 1, 2 and 4 are left. The first batch reaches its limit of 2 with entries 1 and
        // 2, and 4 follows; done entries do not count towards the limit.
        EXPECT_EQ((std::vector<uint32>{2, 1}), cutAll(e, 2, 1 << 20, true).sizes);
    }
}

TEST(RestoreList, HardLinkGroupsAndBusy)
{
    memset(Trace, 0, sizeof(Trace));
    RestoreObj *obj = new_RestoreObj(nullptr, RM_COPY_BACKUP, nullptr, nullptr);
    ASSERT_NE(nullptr, obj);
    restSpec_t spec{};
    Attrib linked{};
    linked.objType = OBJ_KIND_FILE | OBJ_HARDLINKED;
    linked.size = 42;
    linked.dep.inode = 77;
    Attrib other = linked;
    other.dep.inode = 78;
    ServerAttrib sa{};
    const char *names[] = {"/a", "/b", "/c"};
    for (int i = 0; i < 3; i++) {
        // The last id word comes back as the entry's versId, which shows below that the head of
        // the chain is the first object added.
        sa.objId.word[4] = (uint32)i + 1;
        ASSERT_EQ(0u, rpAdd(obj, &spec, 5, "/d", names[i], 0, 9, 0, "/", nullptr, nullptr, &linked, &sa));
    }
    sa.objId.word[4] = 9;
    ASSERT_EQ(0u, rpAdd(obj, &spec, 5, "/d", "/x", 0, 9, 0, "/", nullptr, nullptr, &other, &sa));
    // The same inode in another file space is another file.
    ASSERT_EQ(0u, rpAdd(obj, &spec, 6, "/d", "/a", 0, 9, 0, "/", nullptr, nullptr, &linked, &sa));
    // Five adds give three entries: /a with /b and /c chained behind it, /x with its own inode,
    // and /a of file space 6. Chained objects count in numChained only, so the two counters add up
    // to five.
    EXPECT_EQ(3u, obj->numEntries);
    EXPECT_EQ(2u, obj->numChained);
    restEntry_t *first = obj->entries[0];
    EXPECT_STREQ("/a", first->name);
    ASSERT_NE(nullptr, first->nextLink);
    ASSERT_NE(nullptr, first->nextLink->nextLink);
    EXPECT_EQ(nullptr, first->nextLink->nextLink->nextLink);
    EXPECT_EQ(1u, first->versId);
    EXPECT_STREQ("/d", first->destPath);      // the server's names without a destination
    EXPECT_STREQ("/a", first->destName);
    EXPECT_EQ(first->path, obj->entries[1]->path);   // interned

    // While busy is set, adding is refused with 131, and aborting and running with 113. Once it is
    // cleared, rpAbort empties the list.
    obj->busy = 1;
    EXPECT_EQ(131u, rpAdd(obj, &spec, 5, "/d", "/y", 0, 9, 0, "/", nullptr, nullptr, &other, &sa));
    EXPECT_EQ(113u, rpAbort(obj, &spec));
    EXPECT_EQ(113u, rpDoIt(obj, &spec));
    obj->busy = 0;
    EXPECT_EQ(0u, rpAbort(obj, &spec));
    EXPECT_EQ(0u, obj->numEntries);
    // An empty list runs to 0 without a session.
    EXPECT_EQ(0u, rpDoIt(obj, &spec));
    delete_RestoreObj(obj);
}

// Many groups, added interleaved, against a model keyed by what makes two objects one file:
// the hash must grow past its first buckets, keep colliding inodes of other file spaces and
// other files of a reused inode apart, and start empty again after the list went.
TEST(RestoreList, HardLinkGroupsAgainstModel)
{
    memset(Trace, 0, sizeof(Trace));
    RestoreObj *obj = new_RestoreObj(nullptr, RM_COPY_BACKUP, nullptr, nullptr);
    ASSERT_NE(nullptr, obj);
    restSpec_t spec{};
    ServerAttrib sa{};
    // Both rounds use the same object but a new model, so a group surviving rpAbort would show up
    // in round two as a wrong count or foreign names.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        std::map<std::tuple<uint32, uint32, uint32>, std::vector<std::string>> model;
        std::mt19937 rng(7 + round);
        for (int i = 0; i < 6000; i++) {
            Attrib a{};
            a.objType = OBJ_KIND_FILE | OBJ_HARDLINKED;
            a.size = 10;
            // Inodes a multiple of 4096 apart share buckets; mtime 2 is a reused inode.
            a.dep.inode = (uint32)(rng() % 1500) * 4096u;
            a.dep.mtime = 1 + (uint32)(rng() % 2);
            uint32 fsID = 1 + (uint32)(rng() % 3);
            std::string name = "/n" + std::to_string(i);
            sa.objId.word[4] = (uint32)i + 1;
            ASSERT_EQ(0u, rpAdd(obj, &spec, fsID, "/d", name.c_str(), 0, 9, 0, "/", nullptr,
                                nullptr, &a, &sa));
            model[{fsID, a.dep.inode, a.dep.mtime}].push_back(name);
        }
        // One entry per key is expected, and each further member of a group is chained. Together
        // with the name comparison below this also catches a group split over two entries.
        ASSERT_EQ(model.size(), obj->numEntries);
        EXPECT_EQ(6000u - model.size(), obj->numChained);
        for (uint32 i = 0; i < obj->numEntries; i++) {
            restEntry_t *e = obj->entries[i];
            auto it = model.find({e->fsID, e->attrib.dep.inode, e->attrib.dep.mtime});
            ASSERT_NE(model.end(), it);
            std::vector<std::string> got;
            // The walk starts at the entry itself, because the head is a member of its group too.
            for (restEntry_t *m = e; m != nullptr; m = m->nextLink) {
                EXPECT_EQ(e->fsID, m->fsID);
                EXPECT_EQ(e->attrib.dep.inode, m->attrib.dep.inode);
                got.push_back(m->name);
            }
            // Both sides are sorted, as the order within a chain is not part of what is checked.
            std::sort(got.begin(), got.end());
            std::sort(it->second.begin(), it->second.end());
            EXPECT_EQ(it->second, got);
        }
        EXPECT_EQ(0u, rpAbort(obj, &spec));
        EXPECT_EQ(0u, obj->numEntries);
    }
    delete_RestoreObj(obj);
}

}  // namespace
