// sortBinMerge against std::sort: random, sorted, reversed and duplicate-heavy chains.
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <vector>
#include "common/ut/hvhost.h"
#include "common/ut/sortbmrg.h"

// This test program's host: counts the yields of the sort.
static long switchCalls;
static void countSwitch(int)
{
    switchCalls++;
}
[[maybe_unused]] static const bool hostInstalled = [] {
    static const hvHost_t host = {countSwitch, nullptr, nullptr, nullptr, nullptr};
    hvSetHost(&host);
    return true;
}();

namespace {

struct Rec {
    ChainLink link;
    int key;
    int id;     // position before the sort, to check that no record is lost or repeated
};

int CompareSigned(const void *a, const void *b, void *context)
{
    ++*static_cast<long *>(context);
    int ka = static_cast<const Rec *>(a)->key, kb = static_cast<const Rec *>(b)->key;
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// The other common form of comparator: 1 for "after", 0 otherwise, never negative.
int CompareGreater(const void *a, const void *b, void *context)
{
    ++*static_cast<long *>(context);
    return static_cast<const Rec *>(a)->key > static_cast<const Rec *>(b)->key ? 1 : 0;
}

ChainLink *Build(std::vector<Rec> &recs)
{
    for (size_t i = 0; i < recs.size(); i++) {
        recs[i].id = (int)i;
        recs[i].link.next = i + 1 < recs.size() ? &recs[i + 1].link : nullptr;
    }
    return recs.empty() ? nullptr : &recs[0].link;
}

// Sorts keys through sortBinMerge and checks the chain against std::sort: same keys in order,
// every record exactly once.
void CheckSort(const std::vector<int> &keys, sortCompare_t compare, const char *what)
{
    std::vector<Rec> recs(keys.size());
    for (size_t i = 0; i < keys.size(); i++)
        recs[i].key = keys[i];
    long compares = 0;
    ChainLink *p = sortBinMerge(Build(recs), compare, &compares);

    std::vector<int> expect = keys;
    std::sort(expect.begin(), expect.end());
    std::vector<int> got;
    std::vector<int> seen(keys.size(), 0);
    for (; p && got.size() <= keys.size(); p = p->next) {
        const Rec *r = reinterpret_cast<const Rec *>(p);
        got.push_back(r->key);
        seen[r->id]++;
    }
    ASSERT_EQ(expect, got) << what;
    EXPECT_EQ(std::vector<int>(keys.size(), 1), seen) << what;
}

} // namespace

TEST(SortBinMerge, MatchesStdSortOnRandomChains)
{
    std::mt19937 rng(20240611);
    for (sortCompare_t compare : {CompareSigned, CompareGreater}) {
        for (int round = 0; round < 300; round++) {
            size_t n = rng() % 400;
            int range = 1 + (int)(rng() % (round % 3 == 0 ? 4 : 100000));   // many ties or few
            std::vector<int> keys(n);
            for (int &k : keys)
                k = (int)(rng() % range);
            CheckSort(keys, compare, "random");
        }
    }
}

TEST(SortBinMerge, ExhaustiveShortChains)
{
    // Every chain of up to 7 records over 3 key values.
    for (sortCompare_t compare : {CompareSigned, CompareGreater}) {
        for (size_t n = 0; n <= 7; n++) {
            size_t total = 1;
            for (size_t i = 0; i < n; i++)
                total *= 3;
            for (size_t code = 0; code < total; code++) {
                std::vector<int> keys(n);
                size_t c = code;
                for (size_t i = 0; i < n; i++, c /= 3)
                    keys[i] = (int)(c % 3);
                CheckSort(keys, compare, "exhaustive");
            }
        }
    }
}

TEST(SortBinMerge, SortedChainNeedsOnePassAndNoYield)
{
    for (size_t n : {2u, 3u, 1000u}) {
        std::vector<Rec> recs(n);
        for (size_t i = 0; i < n; i++)
            recs[i].key = (int)(i / 3);     // ascending with ties
        switchCalls = 0;
        long compares = 0;
        ChainLink *first = Build(recs);
        EXPECT_EQ(first, sortBinMerge(first, CompareSigned, &compares));
        EXPECT_EQ(0, switchCalls) << n;
        EXPECT_EQ((long)n - 1, compares) << "one distribution pass";
    }
}

TEST(SortBinMerge, ReversedChainYieldsWhileMerging)
{
    const size_t n = 1000;
    std::vector<int> keys(n);
    for (size_t i = 0; i < n; i++)
        keys[i] = (int)(n - i);
    switchCalls = 0;
    CheckSort(keys, CompareSigned, "reversed");
    // About log2(n) passes, each with fewer merge steps than records.
    EXPECT_GT(switchCalls, 0);
    EXPECT_LT(switchCalls, (long)(n * 11));
}

TEST(SortBinMerge, EmptyAndSingleChainsComeBackUnchanged)
{
    long compares = 0;
    EXPECT_EQ(nullptr, sortBinMerge(nullptr, CompareSigned, &compares));
    Rec one{};
    one.link.next = nullptr;
    EXPECT_EQ(&one.link, sortBinMerge(&one.link, CompareSigned, &compares));
    EXPECT_EQ(0, compares);
}
