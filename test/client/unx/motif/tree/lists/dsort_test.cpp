// The sorter against std::sort over tree doubles and custom lists, its edge cases and its bounds.
#include <gtest/gtest.h>
#include <pthread.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "client/unx/motif/tree/lists/dsort.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/psattrib.h"
#include "test/gui/doubles/doubles.h"

namespace {
// Owns a tree and the attributes its nodes point to. The nodes hold addresses into attrs and
// servers, so neither vector may be resized once the constructor has linked them.
struct Files {
    TreeDouble tree;
    TreeDouble::Link *dir = nullptr;
    std::vector<Attrib> attrs;
    std::vector<ServerAttrib> servers;

    // n file pets of one directory, keys drawn from small ranges so that ties are common. No
    // directory among them: a file key against a directory's name is no total order, and the
    // tree keeps directories and files in separate lists.
    explicit Files(int n, unsigned seed)
    {
        std::mt19937 rng(seed);
        attrs.resize(size_t(n));
        servers.resize(size_t(n));
        dir = tree.add(nullptr, "/fs", DCG_NODE_VOLUME, false);
        std::vector<int> names(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; i++)
            names[size_t(i)] = i;
        // Every name is used once, so the name settles each tie and only one sorted order is
        // possible. The shuffle keeps link order from already being name order.
        std::shuffle(names.begin(), names.end(), rng);
        for (int i = 0; i < n; i++) {
            char name[32];
            std::snprintf(name, sizeof name, "n%05d", names[size_t(i)]);
            uint8_t type = DCG_NODE_FILE;
            TreeDouble::Link *l = tree.add(dir, name, type, true);
            Attrib &a = attrs[size_t(i)];
            uint64_t high = rng() % 2;
            // Sizes are 0 to 3, with or without 2^32 added. A comparison that looked at the low 32
            // bits alone would take 1 and 4294967297 for equal.
            a.size = (high << 32) | (rng() % 4);
            a.dep.uid = rng() % 3;
            a.dep.gid = rng() % 3;
            // Gives 4294967295, 0 or 1, since the cast wraps -1 round. The sorter has to place
            // that value where the model does.
            a.dep.mtime = uint32_t(int32_t(rng() % 3) - 1);
            a.dep.ctime = uint32_t(rng() % 3);
            a.dep.atime = uint32_t(rng() % 3) * 1000000;
            // Only this year byte and the day vary, which is why the model's backup key needs no
            // month.
            servers[size_t(i)].insDate.year[1] = uint8_t(rng() % 3);
            servers[size_t(i)].insDate.mon = 1;
            servers[size_t(i)].insDate.day = uint8_t(1 + rng() % 2);
            l->node.attrib = &a;
            l->node.serverAttrib = &servers[size_t(i)];
        }
    }
    // Walks the sibling chain from the directory's first pet. Called before a sort it records the
    // input, and after one it shows how the sorter relinked the nodes.
    std::vector<TreeDouble::Link *> links() const
    {
        std::vector<TreeDouble::Link *> out;
        for (TreeDouble::Link *l = dir->pet; l; l = l->sibling)
            out.push_back(l);
        return out;
    }
};

// The model: the same order, written independently of the sorter.
long long modelKey(const DcgFileNode &n, int item, int *kind)
{
    const AttribDep &a = n.attrib->dep;
    *kind = 0;
    switch (item) {
    case SORT_SIZE: return (long long)n.attrib->size;
    case SORT_CREATED: return a.ctime;
    case SORT_MODIFIED: return a.mtime;
    case SORT_ACCESSED: return a.atime;
    case SORT_OWNER: return a.uid;
    case SORT_GROUP: return a.gid;
    // Days are 1 or 2 here, so the year byte times 100 always outweighs them: year 2 day 1 gives
    // 201, after year 1 day 2 with 102.
    case SORT_BACKUP_DATE: return n.serverAttrib->insDate.year[1] * 100 + n.serverAttrib->insDate.day;
    default: *kind = 1; return 0;
    }
}

// A strict order, as std::sort requires: equal nodes give false in both directions. Direction 1
// turns the whole result round, the name tie-break included, so equal sizes come out with names
// descending.
bool modelBefore(const DcgFileNode &x, const DcgFileNode &y, int item, int direction)
{
    int r;
    int kx, ky;
    if (x.nodeType != DCG_NODE_FILE || y.nodeType != DCG_NODE_FILE) {
        r = std::strcmp(x.name, y.name);
    } else {
        long long a = modelKey(x, item, &kx), b = modelKey(y, item, &ky);
        // Compares instead of subtracting, so no difference can overflow. Testing kx is enough,
        // because both kinds depend on the item alone.
        r = kx ? 0 : (a > b) - (a < b);
        if (r == 0)
            r = std::strcmp(x.name, y.name);
    }
    r = (r > 0) - (r < 0);
    return direction == 1 ? r > 0 : r < 0;
}
}  // namespace

TEST(Sorter, AgreesWithStdSortForEveryItemAndDirection)
{
    for (unsigned seed = 1; seed <= 4; seed++)
        for (int item = 0; item <= 8; item++)
            for (int direction : {0, 1}) {
                SCOPED_TRACE("seed " + std::to_string(seed) + " item " + std::to_string(item) + " direction " +
                             std::to_string(direction));
                SortBaseMode mode{direction, DSortNodeSortingItem(item)};
                Files f(300 + int(seed) * 37, seed);
                // Taken before Sort, which changes the sibling links this list is read from.
                std::vector<TreeDouble::Link *> expected = f.links();
                std::sort(expected.begin(), expected.end(), [&](TreeDouble::Link *a, TreeDouble::Link *b) {
                    return modelBefore(a->node, b->node, item, direction);
                });

                DSortNodeClass sorter;
                sorter.Sort(&f.tree, &mode, f.dir->pet, 0);
                // Compares link addresses, not names, so the very same nodes must be back in the
                // chain.
                EXPECT_EQ(f.links(), expected);
                EXPECT_EQ(sorter.getCount(), 0u);

                // The custom-list path over the same links (item 8 there compares parent paths,
                // which are all equal here, so it is left out).
                if (item == SORT_PATH)
                    continue;
                Files g(200, seed + 100);
                // The custom list gets its own nodes from another seed, so it does not start from
                // links the first half has already sorted.
                std::vector<TreeDouble::Link *> model = g.links();
                std::sort(model.begin(), model.end(), [&](TreeDouble::Link *a, TreeDouble::Link *b) {
                    return modelBefore(a->node, b->node, item, direction);
                });
                DSortNodeClass custom;
                custom.elementCompare = 1;
                for (TreeDouble::Link *l : g.links())
                    custom.cgAddNode(l);
                custom.cgSortCustomList(&g.tree, &mode);
                std::vector<TreeDouble::Link *> got;
                // Reading also empties the list: after the last element the calls return null and
                // the count is zero.
                while (void *e = custom.cgGetNextNode())
                    got.push_back(static_cast<TreeDouble::Link *>(e));
                EXPECT_EQ(got, model);
                EXPECT_EQ(custom.cgGetNextNode(), nullptr);
                EXPECT_EQ(custom.getCount(), 0u);
            }
}

namespace {
int countingCalls = 0;
// Counts calls to the node comparison and passes its answer on unchanged, so the order is the base
// class's. The using line keeps the other overloads visible, which the override would otherwise
// hide.
struct CountingSorter : DSortNodeClass {
    int16_t CompareElements(DcgBaseNode *a, DcgBaseNode *b) override
    {
        countingCalls++;
        return DSortNodeClass::CompareElements(a, b);
    }
    using DSortNodeClass::CompareElements;
};
}  // namespace

TEST(Sorter, EdgeCases)
{
    SortBaseMode bySize{0, SORT_SIZE};
    {
        TreeDouble t;
        TreeDouble::Link *d = t.add(nullptr, "d", DCG_NODE_DIRECTORY, false);
        t.add(d, "only", DCG_NODE_FILE, true);
        DSortNodeClass s;
        s.Sort(&t, &bySize, d->pet, 0);
        EXPECT_EQ(TreeDouble::names(d->pet), std::vector<std::string>{"only"});
        EXPECT_EQ(s.getCount(), 0u);
    }
    {
        TreeDouble t;
        TreeDouble::Link *d = t.add(nullptr, "d", DCG_NODE_DIRECTORY, false);
        t.add(d, "b", DCG_NODE_FILE, true);
        t.add(d, "a", DCG_NODE_FILE, true);
        CountingSorter s;
        SortBaseMode byName{0, SORT_NAME};
        // The counter is shared by all instances, so it is cleared right before the sort it
        // measures.
        countingCalls = 0;
        s.Sort(&t, &byName, d->pet, 0);
        // Two elements need exactly one comparison; a general partition pass would make more.
        EXPECT_EQ(countingCalls, 1);
        EXPECT_EQ(TreeDouble::names(d->pet), (std::vector<std::string>{"a", "b"}));
    }
    for (int direction : {0, 1}) {
        TreeDouble t;
        TreeDouble::Link *d = t.add(nullptr, "d", DCG_NODE_DIRECTORY, false);
        // Sizes are c 5, b 3 and a 3. Ascending, the tie goes by name and gives a, b, c;
        // descending reverses that tie as well and gives c, b, a.
        Attrib sizes[3]{};
        sizes[0].size = 5;
        sizes[1].size = 3;
        sizes[2].size = 3;
        const char *names[3] = {"c", "b", "a"};
        for (int i = 0; i < 3; i++)
            t.add(d, names[i], DCG_NODE_FILE, true)->node.attrib = &sizes[i];
        SortBaseMode mode{direction, SORT_SIZE};
        DSortNodeClass s;
        s.Sort(&t, &mode, d->pet, 0);
        EXPECT_EQ(TreeDouble::names(d->pet),
                  direction ? (std::vector<std::string>{"c", "b", "a"}) : (std::vector<std::string>{"a", "b", "c"}));
    }
    {
        // A directory against a file by size: by name, whatever the file's size.
        TreeDouble t;
        TreeDouble::Link *d = t.add(nullptr, "d", DCG_NODE_DIRECTORY, false);
        Attrib none{}, big{};
        big.size = 1000;
        TreeDouble::Link *file = t.add(d, "zfile", DCG_NODE_FILE, true);
        file->node.attrib = &big;
        TreeDouble::Link *dir = t.add(d, "adir", DCG_NODE_DIRECTORY, false);
        dir->node.attrib = &none;
        DSortNodeClass s;
        // Sorts while the list is still empty, which must do no harm to the adding and sorting
        // that follow.
        s.cgSortCustomList(&t, &bySize);
        s.elementCompare = 1;
        s.cgAddNode(file);
        s.cgAddNode(dir);
        s.cgSortCustomList(&t, &bySize);
        EXPECT_EQ(s.cgGetNextNode(), static_cast<void *>(dir));
    }
    {
        // Path order in the custom list: the parents' paths decide, not the names.
        TreeDouble t;
        TreeDouble::Link *fs = t.add(nullptr, "/usr", DCG_NODE_VOLUME, false);
        TreeDouble::Link *lib = t.add(fs, "/lib", DCG_NODE_DIRECTORY, false);
        TreeDouble::Link *bin = t.add(fs, "/bin", DCG_NODE_DIRECTORY, false);
        TreeDouble::Link *inLib = t.add(lib, "aaa", DCG_NODE_FILE, true);
        TreeDouble::Link *inBin = t.add(bin, "zzz", DCG_NODE_FILE, true);
        // Ascending puts zzz from /usr/bin before aaa from /usr/lib. Sorting by name would give
        // the opposite, so the result shows that the parent path decides.
        for (int direction : {0, 1}) {
            SortBaseMode byPath{direction, SORT_PATH};
            DSortNodeClass s;
            s.elementCompare = 1;
            s.cgAddNode(inLib);
            s.cgAddNode(inBin);
            s.cgSortCustomList(&t, &byPath);
            void *first = s.cgGetNextNode();
            EXPECT_EQ(first, direction ? static_cast<void *>(inLib) : static_cast<void *>(inBin));
        }
    }
}

namespace {
int hugeMagnitude = 70000;
// Keeps the sign of strcmp but scales it to the chosen magnitude. CompareElements returns 16 bits,
// so a result passed through uncut would lose its meaning there.
int hugeCompare(const char *a, const char *b)
{
    int r = std::strcmp(a, b);
    return r < 0 ? -hugeMagnitude : r > 0 ? hugeMagnitude : 0;
}
}  // namespace

TEST(Sorter, LargeComparisonResultsStillSortCorrectly)
{
    // The function pointer is global, so it must be put back at the end or later tests would
    // compare through hugeCompare.
    nlsStrCmp_t saved = nls.StrCmp;
    nls.StrCmp = hugeCompare;
    // Cut to 16 bits, 65536 reads as equal, 32768 as less and INT_MIN + 1 as greater.
    for (int magnitude : {70000, 65536, 32768, 0x7FFFFFFF}) {
        // 70000 cut to 16 bits is 4464 and keeps its sign, so the other three magnitudes are the
        // ones that expose a plain cut.
        hugeMagnitude = magnitude;
        Files f(500, 9);
        std::vector<TreeDouble::Link *> expected = f.links();
        std::sort(expected.begin(), expected.end(),
                  [](TreeDouble::Link *a, TreeDouble::Link *b) { return std::strcmp(a->node.name, b->node.name) < 0; });
        SortBaseMode byName{0, SORT_NAME};
        DSortNodeClass s;
        s.Sort(&f.tree, &byName, f.dir->pet, 0);
        EXPECT_EQ(f.links(), expected) << magnitude;
    }
    nls.StrCmp = saved;
}

namespace {
// Carries the input into the thread and the verdict out. It has to outlive the thread, and sorted
// may be read only after the join.
struct BigRun {
    std::vector<std::string> names;
    bool sorted = false;
};

// Thread entry that builds the list, sorts it and checks it. The names must not be empty, since
// the first link is taken without a test.
void *sortOnSmallStack(void *arg)
{
    BigRun *run = static_cast<BigRun *>(arg);
    // Linked by hand: the double's add walks the list, which is slow at this size.
    TreeDouble t;
    TreeDouble::Link *d = t.add(nullptr, "d", DCG_NODE_DIRECTORY, false);
    std::vector<Attrib> attrs(run->names.size());
    // Sized once up front, because the links point to one another and to attrs by address.
    std::vector<TreeDouble::Link> links(run->names.size());
    for (size_t i = 0; i < links.size(); i++) {
        links[i].parent = d;
        links[i].sibling = i + 1 < links.size() ? &links[i + 1] : nullptr;
        links[i].node.nodeType = DCG_NODE_FILE;
        links[i].node.name = const_cast<char *>(run->names[i].c_str());
        links[i].node.attrib = &attrs[i];
    }
    d->pet = &links[0];
    SortBaseMode byName{0, SORT_NAME};
    DSortNodeClass s;
    s.Sort(&t, &byName, d->pet, 0);
    std::vector<std::string> got = TreeDouble::names(d->pet);
    // Order alone would pass if nodes were lost, and says nothing when all names are the same, so
    // the count is checked too.
    run->sorted = std::is_sorted(got.begin(), got.end()) && got.size() == run->names.size();
    return nullptr;
}
}  // namespace

TEST(Sorter, HundredThousandInAdverseOrdersOnASmallStack)
{
    const int n = 100000;
    std::vector<std::vector<std::string>> orders(4);
    for (int i = 0; i < n; i++) {
        char name[16];
        // Zero padding makes text order equal number order: 0000009 comes before 0000010.
        std::snprintf(name, sizeof name, "%07d", i);
        orders[0].push_back(name);
        orders[2].push_back("same");
    }
    orders[1].assign(orders[0].rbegin(), orders[0].rend());
    // Rises through the even numbers and falls through the odd ones. With n = 6 this gives 0, 2,
    // 4, 5, 3, 1, whose largest values sit in the middle, where the pivot is taken.
    for (int i = 0; i < n; i++)
        orders[3].push_back(orders[0][size_t(i < n / 2 ? 2 * i : 2 * (n - 1 - i) + 1)]);
    for (auto &names : orders) {
        BigRun run{names, false};
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        // 262144 bytes for 100000 elements is under 3 bytes each, so recursion that went one level
        // deeper per element would overflow the stack.
        pthread_attr_setstacksize(&attr, 256 * 1024);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attr, sortOnSmallStack, &run), 0);
        // The thread uses run, a local of this loop, so it must end before the turn does.
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attr);
        EXPECT_TRUE(run.sorted);
    }
}

namespace {
// Elements are pointers to ints compared by value (the custom-list path), with a count of calls.
struct IntSorter : DSortNodeClass {
    long long calls = 0;
    std::mt19937 *noise = nullptr;  // when set, every answer is random: a broken comparison
    // Ignores the tree, which lets sortedBy pass null for it.
    int16_t CompareElements(void *a, void *b, DcgBaseTree *) override
    {
        calls++;
        if (noise)
            return int16_t(int((*noise)() % 3) - 1);
        int x = *static_cast<int *>(a), y = *static_cast<int *>(b);
        return int16_t((x > y) - (x < y));
    }
    using DSortNodeClass::CompareElements;
};

// Returns pointers into values in sorted order, so the caller must not resize that vector while
// using them. The sorter's call count stays readable in s afterwards.
std::vector<void *> sortedBy(IntSorter &s, std::vector<int> &values)
{
    s.elementCompare = 1;
    for (int &v : values)
        s.cgAddNode(&v);
    SortBaseMode up{0, SORT_NAME};
    s.cgSortCustomList(nullptr, &up);
    std::vector<void *> out;
    for (void *e = s.cgGetNextNode(); e; e = s.cgGetNextNode())
        out.push_back(e);
    return out;
}

// The middle-pivot Hoare quicksort as written down, recursion on the lower part and a loop on
// the upper: the order the sorter must give, equal elements included, where splits are sound.
void modelQuicksort(std::vector<int *> &a, long long low, long long high)
{
    while (low < high) {
        // A pair is swapped only when strictly out of order. The general pass below would also
        // swap two equal elements, and the order of equals is part of what this model fixes.
        if (high - low == 1) {
            if (*a[size_t(low)] > *a[size_t(high)])
                std::swap(a[size_t(low)], a[size_t(high)]);
            return;
        }
        // The pivot is kept as a value, because the swaps may move the element it came from.
        int pivot = *a[size_t((low + high) / 2)];
        long long i = low, j = high;
        do {
            // Both scans stop at elements equal to the pivot. This keeps them inside the range and
            // makes an all-equal input split near the middle instead of at one end.
            while (*a[size_t(i)] < pivot)
                i++;
            while (pivot < *a[size_t(j)])
                j--;
            // Swapping at i == j changes nothing but moves both indexes on, so the loop ends. For
            // 3, 1, 2 the pivot is 1: one swap gives 1, 3, 2 with i = 1 and j = 0, and the
            // remaining pair is then put right.
            if (j >= i)
                std::swap(a[size_t(i++)], a[size_t(j--)]);
        } while (j >= i);
        if (low < j)
            modelQuicksort(a, low, j);
        low = i;
    }
}
}  // namespace

TEST(Sorter, AdverseOrdersTakeLogLinearTimeAndSoundOnesKeepTheirOrder)
{
    const int n = 100000;
    // With n = 6, the organ pipe is 0, 2, 4, 5, 3, 1 and the one with pairs is 0, 1, 2, 2, 1, 0.
    // The last order has at most 4096 different values, so 100000 items are sure to repeat.
    struct Order { const char *name; int (*value)(int i, int n); } orders[] = {
        {"sorted", [](int i, int) { return i; }},
        {"reversed", [](int i, int n) { return n - i; }},
        {"all equal", [](int, int) { return 7; }},
        {"organ pipe", [](int i, int n) { return i < n / 2 ? 2 * i : 2 * (n - 1 - i) + 1; }},
        {"organ pipe with pairs", [](int i, int n) { return i < n / 2 ? i : n - 1 - i; }},
        {"random with ties", [](int i, int) { return int((unsigned(i) * 2654435761u) >> 20) % 5000; }},
    };
    for (const Order &o : orders) {
        SCOPED_TRACE(o.name);
        std::vector<int> values(static_cast<size_t>(n));
        for (int i = 0; i < n; i++)
            values[size_t(i)] = o.value(i, n);
        // A new sorter for each order starts the count at zero. The limit is 20 * 100000 * 17, or
        // 34 million calls, with 17 being log2 of n rounded up.
        IntSorter s;
        std::vector<void *> got = sortedBy(s, values);
        ASSERT_EQ(got.size(), size_t(n));
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end(),
                                   [](void *a, void *b) { return *static_cast<int *>(a) < *static_cast<int *>(b); }));
        // n log n is 1.7 million here; the middle pivot alone takes 2.5 billion on an organ pipe.
        EXPECT_LT(s.calls, 20LL * n * 17);
        // Matches both organ pipe orders. On these the plain quicksort is quadratic, so the model
        // is not run and equal elements may come out in another order.
        if (std::strncmp(o.name, "organ", 5) == 0)
            continue;
        // Where the splits are sound the order is the plain quicksort's, equal elements too.
        std::vector<int *> model;
        // The model starts from the same input order as the sorter, which its placing of equal
        // elements depends on.
        for (int &v : values)
            model.push_back(&v);
        modelQuicksort(model, 0, n - 1);
        // Compares addresses, so equal values must also stand in the same places.
        EXPECT_TRUE(std::equal(got.begin(), got.end(), model.begin()));
    }
    // A comparison answering at random drives the fallback too: nothing leaves the array and
    // every element comes back once (ASan watches the bounds).
    std::vector<int> values(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        values[size_t(i)] = i;
    std::mt19937 rng(5);
    IntSorter s;
    s.noise = &rng;
    std::vector<void *> got = sortedBy(s, values);
    // Random answers leave no meaningful order, so the addresses are sorted and compared with the
    // full set. A lost or doubled element would show as a difference.
    std::sort(got.begin(), got.end());
    std::vector<void *> all;
    for (int &v : values)
        all.push_back(&v);
    EXPECT_EQ(got, all);
}
