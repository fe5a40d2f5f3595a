// Randomised test of the tracking heap against a model of the live blocks and an independent walk of its structures.
#include <algorithm>
#include <map>
#include <random>
#include "test/common/mem/hvkem_fixture.h"

// Runs seeded random allocations, reallocations and releases against the heap and mirrors each in
// a Model that maps a live block's address to its size and pattern seed. Contents are checked
// against the pattern before a release and after a move. At intervals CheckShape walks segments,
// direct blocks and free lists on its own and compares the busy blocks with the Model. Each seed
// runs in a child process on an empty heap, so the Model can account for every block.
static const char trSrcFile[] = "hvkem_prop_test.cpp";

namespace {

struct Live {
    int32 size;
    uint8 seed;
};
using Model = std::map<char *, Live>;

// The i >> 8 term keeps the pattern from repeating every 256 bytes: byte 256 is seed + 1, not
// seed, so data shifted by 256 bytes is noticed.
uint8 Pattern(uint8 seed, size_t i) { return (uint8)(seed + i * 31 + (i >> 8)); }

void Fill(char *p, size_t from, size_t to, uint8 seed)
{
    for (size_t i = from; i < to; i++) p[i] = (char)Pattern(seed, i);
}

bool Intact(char *p, size_t n, uint8 seed)
{
    for (size_t i = 0; i < n; i++)
        if ((uint8)p[i] != Pattern(seed, i)) return false;
    return true;
}

// Each bucket is a ring whose head lies in fbTable; coming back to the head means the block is not
// listed under its size.
bool InBucket(FBlk *f)
{
    FBlk *head = &fbTable[fbBucket((uint32)f->h.bSize)];
    for (FBlk *q = head->next; q != head; q = q->next)
        if (q == f) return true;
    return false;
}

// Walks every structure of the heap without its own code and checks the rules
// it must keep; the busy blocks found must be exactly the model's.
#define SHAPE(cond) \
    do { if (!(cond)) return ::testing::AssertionFailure() << "broken: " #cond; } while (0)

::testing::AssertionResult CheckShape(const Model &model)
{
    std::map<char *, bool> busy;
    uint32 segs = 0, dirs = 0;
    for (HvkSeg *s = SegList.next; s != &SegList; s = s->next) {
        segs++;
        SHAPE(s->next->prev == s);
        CBlkHead *b = SEG_FIRST(s), *end = SEG_END(s);
        bool prevFree = false;
        uint32 prevSize = 0;
        while (b < end) {
            SHAPE(b->magic == CB_MAGVAL || b->magic == FB_MAGVAL);
            bool isFree = b->magic == FB_MAGVAL;
            // The sign of bSize carries the state: a busy 128-byte block holds -128, a free one
            // 128.
            uint32 size = isFree ? (uint32)b->bSize : (uint32)-b->bSize;
            SHAPE(isFree == (b->bSize > 0));
            SHAPE(size % 16 == 0);
            // The minimum also keeps the walk moving, since a zero size would leave b in place for
            // ever.
            SHAPE(size >= 32);
            // prevFree is the size of the block before when that one is free, otherwise 0; it is
            // how a release finds the start of a free left neighbour.
            SHAPE(b->prevFree == (prevFree ? prevSize : 0));
            SHAPE(!(isFree && prevFree));  // never two free blocks side by side
            if (isFree) SHAPE(InBucket((FBlk *)b));
            else busy[(char *)BLK_USER(b)] = true;
            prevFree = isFree;
            prevSize = size;
            b = BLK_NEXT(b, size);
        }
        // The sizes must add up to land exactly on the end mark; a wrong one would overshoot it.
        SHAPE(b == end);
        SHAPE(end->magic == CB_MAGVAL);
        SHAPE(end->bSize == EMark);
        // The end mark records a free last block just as an ordinary header does.
        SHAPE(end->prevFree == (prevFree ? prevSize : 0));
    }
    for (DBlk *d = DirBlockList.next; d != &DirBlockList; d = d->next) {
        dirs++;
        SHAPE(d->next->prev == d);
        SHAPE(d->h.bSize == 0);
        busy[(char *)DB_USER(d)] = true;
    }
    SHAPE(segs == SegCount);
    SHAPE(dirs == DirBlockCount);
    // The first segment is never wholly free while more than two are kept.
    if (SegCount > SegMinCount) {
        CBlkHead *b = SEG_FIRST(SegList.next);
        SHAPE(!(b->magic == FB_MAGVAL && b->bSize == (int32)HV_SEG_AREA));
    }
    // Victim is either the NoVictim placeholder or a block that must turn up in one of the lists
    // below.
    bool victimSeen = Victim == &NoVictim;
    for (int i = 0; i < HV_BUCKETS; i++) {
        FBlk *head = &fbTable[i];
        // One mask bit per bucket tells whether its list has entries; bucket 37, for example, is
        // bit 5 of word 1.
        SHAPE((head->next != head) == ((fbMask[i >> 5] >> (i & 31) & 1) != 0));
        int32 last = 0;
        for (FBlk *q = head->next; q != head; q = q->next) {
            SHAPE(q->next->prev == q);
            SHAPE(q->h.magic == FB_MAGVAL);
            SHAPE(fbBucket((uint32)q->h.bSize) == i);
            // With ascending sizes the first block that is large enough is also the closest fit in
            // its bucket.
            SHAPE(q->h.bSize >= last);  // ascending sizes
            last = q->h.bSize;
            victimSeen |= q == Victim;
        }
    }
    SHAPE(fbMask[4] == 0);
    SHAPE(fbMask[5] == 0xFFFFFFFFu);
    SHAPE(victimSeen);
    // Equal counts together with every model address being found make the two sets identical.
    SHAPE(busy.size() == model.size());
    for (auto &m : model) SHAPE(busy.count(m.first));
    return ::testing::AssertionSuccess();
}

// Weighted towards small requests: 55% up to 256 bytes, 25% up to 4096, 10% up to the segment
// limit, 5% within 40 bytes of it, 5% direct.
int32 RandomSize(std::mt19937 &rng)
{
    int kind = (int)(rng() % 100);
    if (kind < 55) return 1 + (int32)(rng() % 256);
    if (kind < 80) return 257 + (int32)(rng() % 3840);
    if (kind < 90) return 4097 + (int32)(rng() % (HV_SEG_SIZE - 4096));
    if (kind < 95) return HV_SEG_SIZE - 40 + (int32)(rng() % 80);  // around the direct boundary
    return HV_SEG_SIZE + 1 + (int32)(rng() % 150000);
}

void RunRandomCalls(unsigned seed, int ops)
{
    std::mt19937 rng(seed);
    Model model;
    std::vector<char *> order;  // for picking a random live block
    auto pick = [&]() -> size_t { return rng() % order.size(); };
    // Moves the last entry into the gap, so removal is cheap but the order changes; index i must
    // not be used for the same block afterwards.
    auto drop = [&](size_t i) {
        model.erase(order[i]);
        order[i] = order.back();
        order.pop_back();
    };
    uint32 reports = hvkReportCount();

    for (int op = 0; op < ops; op++) {
        // The diagnostic modes are slow: the heap is checked after every call.
        Trace[TR_MEMORY] = op < ops / 10;
        Trace[TR_ERROR] = op % 3 == 0;
        int what = (int)(rng() % 100);
        // Above 300 live blocks the call is forced into the release branch, which bounds the
        // population.
        if (order.size() > 300) what = 60;
        if (what < 45 || order.empty()) {
            int32 size = RandomSize(rng);
            // Odd values use malloc and even ones calloc, so the zero check below applies to even
            // values only.
            char *p = (char *)(what % 2 ? HV_MALLOC(size) : HV_CALLOC(1, size));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ((uintptr_t)p % 16, 0u);
            ASSERT_EQ(Hdr(p)->bSize == 0, size > HV_SEG_SIZE);
            if (what % 2 == 0) {
                ASSERT_TRUE(std::all_of(p, p + size, [](char c) { return c == 0; }));
            }
            uint8 s = (uint8)rng();
            Fill(p, 0, (size_t)size, s);
            ASSERT_TRUE(model.emplace(p, Live{ size, s }).second) << "address handed out twice";
            order.push_back(p);
        } else if (what < 75) {
            size_t i = pick();
            char *p = order[i];
            ASSERT_TRUE(Intact(p, (size_t)model[p].size, model[p].seed));
            HV_FREE(p);
            drop(i);
        } else {
            size_t i = pick();
            char *p = order[i];
            Live old = model[p];
            // A quarter of the resizes change the size by -32 to +31 bytes, to hit the in-place
            // cases; the floor of 1 avoids size 0, which would release the block.
            int32 size = rng() % 4 == 0 ? std::max<int32>(1, old.size + (int32)(rng() % 64) - 32) : RandomSize(rng);
            char *n = (char *)HV_REALLOC(p, size);
            ASSERT_NE(n, nullptr);
            ASSERT_TRUE(Intact(n, (size_t)std::min(old.size, size), old.seed));
            // Only the grown tail is written, with the old seed, so the whole block again follows
            // one pattern: from 100 to 150 bytes, bytes 100 to 149.
            Fill(n, (size_t)std::min(old.size, size), (size_t)size, old.seed);
            // The old entry must go first, because a resize in place returns the same address and
            // emplace would then fail.
            drop(i);
            ASSERT_TRUE(model.emplace(n, Live{ size, old.seed }).second);
            order.push_back(n);
        }
        if (op % 97 == 0) {
            // The walk runs with tracing off; the next round sets both flags again.
            Trace[TR_MEMORY] = Trace[TR_ERROR] = 0;
            ASSERT_TRUE(CheckShape(model));
            for (auto &m : model) ASSERT_TRUE(Intact(m.first, (size_t)m.second.size, m.second.seed));
        }
    }
    Trace[TR_MEMORY] = Trace[TR_ERROR] = 0;
    // A shuffled release order makes blocks merge with neighbours on either side.
    std::shuffle(order.begin(), order.end(), rng);
    for (char *p : order) HV_FREE(p);
    model.clear();
    // With an empty model, a busy or direct block still found is one the heap failed to release.
    ASSERT_TRUE(CheckShape(model));
    HvkPoolCheck();
    EXPECT_EQ(TotalAlloced, 0u);
    EXPECT_EQ(DirBlockCount, 0u);
    EXPECT_LE(SegCount, 2u);
    // Valid calls alone were made, so a single new report would be a false alarm.
    EXPECT_EQ(hvkReportCount(), reports) << hvkLastReport();
}

}  // namespace

TEST_F(HeapTest, RandomCallsKeepContentsAndStructure)
{
    // Fixed seeds make a failing run repeatable.
    for (unsigned seed : { 1u, 2u, 3u }) {
        SCOPED_TRACE(seed);
        OnFreshHeap([seed] { RunRandomCalls(seed, 12000); });
    }
}
