// The keyed sort of node handles against the sorter's element order: every item and direction, missing records, parent paths.
#include <gtest/gtest.h>
#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include "client/unx/motif/tree/lists/dsortkey.h"
#include "common/unx/psattrib.h"
#include "test/gui/doubles/doubles.h"

namespace {
// Files spread over nested directories, keys from small ranges so that ties are common; some
// without attribute or server records. Names are unique, so every order below is total except
// the path order.
struct Spread {
    TreeDouble tree;
    std::vector<void *> files;
    // Nodes hold raw pointers to elements of attrs and servers, so both vectors get their full
    // length in the constructor and must not grow or be replaced while the tree is in use.
    std::vector<Attrib> attrs;
    std::vector<ServerAttrib> servers;

    Spread(int n, unsigned seed) : attrs(size_t(n)), servers(size_t(n))
    {
        // Every choice comes from this one generator, so a seed fixes the whole spread; adding or
        // reordering draws changes the data of every later file.
        std::mt19937 rng(seed);
        TreeDouble::Link *fs = tree.add(nullptr, "/fs", DCG_NODE_VOLUME, false);
        // The directory /b is added before /a, so insertion order differs from path order. The
        // name /b is used again below /a, which gives two directories of the same name at
        // different depths.
        std::vector<TreeDouble::Link *> dirs{tree.add(fs, "/b", DCG_NODE_DIRECTORY, false),
                                             tree.add(fs, "/a", DCG_NODE_DIRECTORY, false)};
        dirs.push_back(tree.add(dirs[0], "/c", DCG_NODE_DIRECTORY, false));
        dirs.push_back(tree.add(dirs[1], "/b", DCG_NODE_DIRECTORY, false));
        for (int i = 0; i < n; i++) {
            char name[32];
            std::snprintf(name, sizeof name, "f%05u", unsigned(rng() % 100000) * 10 + unsigned(i % 10));
            TreeDouble::Link *l = tree.add(dirs[rng() % dirs.size()], name, DCG_NODE_FILE, true);
            Attrib &a = attrs[size_t(i)];
            // Bit 32 varies apart from the low bits: 3 and 4294967299 share their low 32 bits, so
            // a comparison that drops the high half gives a different order.
            a.size = (uint64_t(rng() % 2) << 32) | (rng() % 4);
            a.dep.uid = rng() % 3;
            a.dep.gid = rng() % 3;
            // Yields 0xFFFFFFFF, 0 or 1. The first is -1 when read as signed and the largest value
            // when unsigned, so the two readings sort differently.
            a.dep.mtime = uint32_t(int32_t(rng() % 3) - 1);
            a.dep.ctime = uint32_t(rng() % 3);
            a.dep.atime = uint32_t(rng() % 3) * 1000000;
            ServerAttrib &s = servers[size_t(i)];
            s.insDate.year[0] = uint8_t(rng() % 2);
            s.insDate.year[1] = uint8_t(rng() % 3);
            s.insDate.sec = uint8_t(rng() % 2);
            // Two separate draws each leave out about one record in seven, so a file can lack
            // either one or both.
            l->node.attrib = rng() % 7 ? &a : nullptr;
            l->node.serverAttrib = rng() % 7 ? &s : nullptr;
            files.push_back(l);
        }
    }

    std::vector<void *> bySorter(const SortBaseMode &m)
    {
        DSortNodeClass s;
        s.elementCompare = 1;
        for (void *l : files)
            s.cgAddNode(l);
        // The sorter takes a non-const pointer, so it works on a copy and the caller's mode stays
        // as it was.
        SortBaseMode mode = m;
        s.cgSortCustomList(&tree, &mode);
        std::vector<void *> out;
        while (void *e = s.cgGetNextNode())
            out.push_back(e);
        return out;
    }

    std::vector<std::string> paths(const std::vector<void *> &links)
    {
        std::vector<std::string> out;
        char p[SORT_PATH_SIZE];
        for (void *l : links) {
            // The buffer is reused for each link; push_back copies the text out before the next
            // call overwrites it.
            dsortParentPath(&tree, l, p);
            out.push_back(p);
        }
        return out;
    }
};
}  // namespace

TEST(KeyedSort, OrdersAsTheSorterForEveryItemAndDirection)
{
    for (unsigned seed = 1; seed <= 3; seed++)
        for (int item = SORT_NAME; item <= SORT_PATH; item++)
            for (int direction : {0, 1}) {
                SCOPED_TRACE("seed " + std::to_string(seed) + " item " + std::to_string(item) + " direction " +
                             std::to_string(direction));
                Spread s(500 + int(seed) * 41, seed);
                const SortBaseMode mode{direction, DSortNodeSortingItem(item)};
                std::vector<void *> expected = s.bySorter(mode);
                // dsortLinks reorders the vector it is given, so it gets a copy in the same
                // insertion order that the sorter was fed.
                std::vector<void *> got = s.files;
                dsortLinks(&s.tree, mode, got);
                // A wrong count ends the whole test here, while a wrong order below is reported
                // and the remaining combinations still run.
                ASSERT_EQ(got.size(), expected.size());
                // The path order compares the parents alone: files of one directory tie.
                if (item == SORT_PATH)
                    EXPECT_EQ(s.paths(got), s.paths(expected));
                else
                    EXPECT_EQ(got, expected);
            }
}

TEST(KeyedSort, ShortListsAndNoTreeStayAsTheyAre)
{
    Spread s(2, 9);
    const SortBaseMode byName{0, SORT_NAME};
    std::vector<void *> none, one{s.files[0]}, two = s.files;
    dsortLinks(&s.tree, byName, none);
    dsortLinks(&s.tree, byName, one);
    dsortLinks(nullptr, byName, two);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(one, std::vector<void *>{s.files[0]});
    EXPECT_EQ(two, s.files);
}
