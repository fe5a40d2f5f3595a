// Interned-name hash table: one copy per name, chains, statistics and failure without damage.
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include "common/mem/hashtab.h"
#include "common/mem/mempool.h"
#include "common/ut/trace.h"

namespace {

// Checks the name table through its public calls and by reading its buckets directly. Each test
// starts with freshly initialised pools and one pool, names, that receives the copied texts, while
// the table gets a separate pool from hsCreateHashTable. Names go in through hsHashName, which
// returns the stored copy and sets isNew to 1 for a first sighting or 0 for a repeat. ChainLength
// then counts what really sits in a bucket.
class HashTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        mpPoolInit();
        names = mpCreate(4);
        ASSERT_GT(names, 0);
    }
    void TearDown() override
    {
        // Destroying the pools and initialising again keeps handles and fill states from leaking
        // into the next test, which matters where exact handle numbers are compared.
        mpDestroyAll();
        mpPoolInit();
    }
    int names = -1;     // the pool the interned copies live in
};

// The first node of a chain is the bucket array element itself, so an empty bucket shows as a null
// name, not as a null pointer.
size_t ChainLength(const HashTable *t, uint32 bucket)
{
    size_t n = 0;
    for (const hsNode_t *node = &t->buckets[bucket]; node && node->name; node = node->next)
        n++;
    return n;
}

} // namespace

TEST_F(HashTab, EqualNamesGiveTheSameCopy)
{
    HashTable *t = hsCreateHashTable(0);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(499u, t->n);
    int isNew = -1;
    char name[] = "/usr/lib";
    const char *first = hsHashName(t, names, name, &isNew);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, isNew);
    EXPECT_NE(name, first) << "a copy, not the caller's text";
    // Overwriting the caller's buffer proves that the table kept its own text; the new string has
    // the same length, so it fits.
    strcpy(name, "/usr/bin");
    EXPECT_STREQ("/usr/lib", first);

    const char *again = hsHashName(t, names, "/usr/lib", &isNew);
    EXPECT_EQ(first, again);
    EXPECT_EQ(0, isNew);
    EXPECT_EQ(2, t->lookups);
    hsDestroyTable(t);
    hsDestroyTable(nullptr);
}

TEST_F(HashTab, AnagramsShareABucketButNotACopy)
{
    HashTable *t = hsCreateHashTable(13);
    EXPECT_EQ(computeHashIndex(13, "ab"), computeHashIndex(13, "ba"));
    // The hash is the byte sum modulo the bucket count: 97 + 98 = 195, and 195 % 13 = 0 in either
    // order.
    EXPECT_EQ((uint32)('a' + 'b') % 13, computeHashIndex(13, "ab"));
    // Here 233 + 97 = 330 gives bucket 5; a signed char would make it -23 + 97 = 74 and bucket 9.
    EXPECT_EQ((0xE9u + 'a') % 13, computeHashIndex(13, "\xe9" "a")) << "bytes are unsigned";
    int isNew;
    const char *ab = hsHashName(t, names, "ab", &isNew);
    const char *ba = hsHashName(t, names, "ba", &isNew);
    EXPECT_EQ(1, isNew);
    EXPECT_NE(ab, ba);
    EXPECT_EQ(2u, ChainLength(t, computeHashIndex(13, "ab")));
    EXPECT_EQ(1, t->collisions);
    EXPECT_EQ(ba, hsHashName(t, names, "ba", &isNew));
    EXPECT_EQ(0, isNew);
    // Finding "ba" again steps past "ab" once more, so successful lookups add to the count as well
    // as insertions.
    EXPECT_EQ(2, t->collisions);
    hsDestroyTable(t);
}

TEST_F(HashTab, ManyNamesAgainstAMap)
{
    // Few buckets force long chains; every name must come back as its one copy.
    HashTable *t = hsCreateHashTable(7);
    std::map<std::string, const char *> model;
    unsigned seed = 11;
    for (int i = 0; i < 4000; i++) {
        seed = seed * 1103515245 + 12345;
        std::string name = "f" + std::to_string((seed >> 8) % 1500);
        // Only 1500 different names can arise in 4000 rounds, so repeats are certain and both
        // branches below run.
        if (i % 97 == 0)
            name.clear();
        int isNew = -1;
        const char *copy = hsHashName(t, names, name.c_str(), &isNew);
        ASSERT_NE(nullptr, copy);
        ASSERT_EQ(name, copy);
        auto it = model.find(name);
        if (it == model.end()) {
            EXPECT_EQ(1, isNew) << name;
            model[name] = copy;
        } else {
            EXPECT_EQ(0, isNew) << name;
            EXPECT_EQ(it->second, copy) << name;
        }
    }
    // Counting the nodes themselves catches a duplicate entry that the returned pointers alone
    // would not reveal.
    size_t stored = 0;
    for (uint32 b = 0; b < t->n; b++)
        stored += ChainLength(t, b);
    EXPECT_EQ(model.size(), stored);
    EXPECT_EQ(4000, t->lookups);
    hsDestroyTable(t);
}

TEST_F(HashTab, NoMemoryLeavesTheTableIntact)
{
    HashTable *t = hsCreateHashTable(1);        // one chain holds everything
    int isNew;
    const char *a = hsHashName(t, names, "a", &isNew);
    ASSERT_NE(nullptr, a);

    // Make the names pool full: the next new name cannot be copied.
    int spare = mpCreate(1);
    EXPECT_EQ(nullptr, mpAlloc(names, INT32_MAX));
    ASSERT_EQ(1, mpStatus(names));
    EXPECT_EQ(nullptr, hsHashName(t, names, "b", &isNew));
    EXPECT_EQ(a, hsHashName(t, names, "a", &isNew)) << "known names are still found";
    // The refused name must not leave a half-filled node behind in the chain.
    EXPECT_EQ(1u, ChainLength(t, 0));

    mpDestroy(spare);                            // memory came back: pools may try again
    const char *b = hsHashName(t, names, "b", &isNew);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1, isNew);
    EXPECT_EQ(2u, ChainLength(t, 0));
    EXPECT_EQ(b, hsHashName(t, names, "b", &isNew));
    hsDestroyTable(t);
}

TEST_F(HashTab, TableLivesInItsOwnPool)
{
    HashTable *t = hsCreateHashTable(0);
    // The handle is read now because t is gone after hsDestroyTable.
    int pool = t->pool;
    EXPECT_NE(names, pool);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(t->buckets) % alignof(hsNode_t));
    hsDestroyTable(t);
    // Its pool is released with it: the handle is the next one handed out.
    EXPECT_EQ(pool, mpCreate(1));
    EXPECT_EQ(nullptr, hsCreateHashTable(UINT32_MAX)) << "bucket array would not fit";
    EXPECT_EQ(pool + 1, mpCreate(1)) << "the failed table gave back its pool";
}

TEST_F(HashTab, StatisticsPathsRunUnderMemoryTrace)
{
    // The statistics walk every bucket and chunk; run them with the trace on.
    uint8 saved[TR_NUM_FLAGS];
    // Trace is global, so the flags are saved here and put back at the end for later tests.
    memcpy(saved, Trace, sizeof saved);
    Trace[TR_MEMORY] = 1;
    Trace[TR_GENERAL] = 1;
    HashTable *t = hsCreateHashTable(3);
    int isNew;
    // Eleven names in three buckets force at least one chain of four or more.
    for (const char *name : {"a", "b", "c", "d", "e", "f", "g", "h", "ab", "ba", ""})
        ASSERT_NE(nullptr, hsHashName(t, names, name, &isNew));
    // The oversized request marks the pool full, so even the short string after it is refused.
    EXPECT_EQ(nullptr, mpAlloc(names, INT32_MAX));
    EXPECT_EQ(nullptr, mpStrDup(names, "refused"));
    hsDestroyTable(t);
    mpDestroy(names);
    memcpy(Trace, saved, sizeof saved);
}
