// Tests of the tracking heap: sizes and buckets, splits and merges, reallocation, exhaustion and misuse reports.
#include <cstdarg>
#include <cstdlib>
#include "test/common/mem/hvkem_fixture.h"

static const char trSrcFile[] = "hvkem_test.cpp";

TEST_F(HeapTest, BucketOfEachSize)
{
    struct { uint32 size; int bucket; } cases[] = {
        { 32, 1 }, { 48, 2 }, { 1536, 95 },          // one size per bucket
        { 1552, 96 }, { 2048, 96 }, { 2064, 97 },    // then 2048 bytes of sizes per bucket
        { 63488, 126 }, { 63504, 127 }, { HV_SEG_AREA, 127 },
    };
    for (auto &c : cases) EXPECT_EQ(fbBucket(c.size), c.bucket) << c.size;
}

TEST_F(HeapTest, SizesAlignmentAndTheDirectBoundary)
{
    struct { int32 size; bool direct; size_t usable; } cases[] = {
        { 1, false, 16 }, { 16, false, 16 }, { 17, false, 32 }, { 100, false, 112 },
        { HV_SEG_SIZE - 7, false, 65392 }, { HV_SEG_SIZE, false, 65392 },
        { HV_SEG_SIZE + 1, true, 65392 }, { 100000, true, 100000 }, { 100001, true, 100016 },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.size);
        unsigned char *p = (unsigned char *)HV_MALLOC(c.size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ((uintptr_t)p % 16, 0u);
        EXPECT_EQ(Hdr(p)->magic, CB_MAGVAL);
        EXPECT_EQ(Hdr(p)->bSize == 0, c.direct);
        // A whole free block may be handed out when the rest would be too small to stand alone.
        EXPECT_GE(HvkUsableSize(p), c.usable);
        EXPECT_LE(HvkUsableSize(p), c.usable + HV_MIN_BLOCK);
        memset(p, 0xA5, HvkUsableSize(p));
        HV_FREE(p);
    }
    EXPECT_EQ(NewReports(), 0u);
    ExpectSoundHeap();
}

TEST_F(HeapTest, SplitsCutFromTheEndAndTheRemainderServesNext)
{
    OnFreshHeap([] {
        char *a = (char *)HV_MALLOC(100);
        char *b = (char *)HV_MALLOC(200);
        CBlkHead *first = SEG_FIRST(SegList.next);
        EXPECT_EQ(After(a), SEG_END(SegList.next));  // cut from the segment's end
        EXPECT_EQ(After(b), Hdr(a));                  // next one from the remainder, just before
        EXPECT_EQ(Victim, (FBlk *)first);
        EXPECT_EQ(first->bSize, (int32)(HV_SEG_AREA - 128 - 224));
        EXPECT_EQ(Hdr(b)->prevFree, first->bSize);
        EXPECT_EQ(Hdr(a)->prevFree, 0);

        // A rest of 32 bytes or less is not split off: the whole block is handed out.
        char *c = (char *)HV_MALLOC(first->bSize - 16 - 32);
        EXPECT_EQ(Hdr(c), first);
        EXPECT_EQ(HvkUsableSize(c), (size_t)(-Hdr(c)->bSize - 16));
        EXPECT_EQ(After(c), Hdr(b));
        EXPECT_EQ(SegCount, 1u);
    });
    OnFreshHeap([] {
        char *a = (char *)HV_MALLOC(100), *g = (char *)HV_MALLOC(500), *h = (char *)HV_MALLOC(100);
        (void)a;
        HV_FREE(g);  // a free 528-byte block in a higher bucket than the next request's
        // The remainder is the victim and serves the request; the closer fit stays free.
        char *c = (char *)HV_MALLOC(100);
        EXPECT_EQ(After(c), Hdr(h));
        EXPECT_EQ(Hdr(g)->magic, FB_MAGVAL);
        // A released block that merges becomes the victim: the next request is cut from its end.
        HV_FREE(h);
        char *e = (char *)HV_MALLOC(100);
        EXPECT_EQ((char *)Hdr(e), (char *)Hdr(g) + 528 - 128);
    });
}

TEST_F(HeapTest, FreeMergesWithBothNeighboursAndKillsAbsorbedHeaders)
{
    OnFreshHeap([] {
        char *x = (char *)HV_MALLOC(100), *y = (char *)HV_MALLOC(100), *z = (char *)HV_MALLOC(100);
        char *w = (char *)HV_MALLOC(100);  // keeps z away from the big free remainder
        // Memory order: remainder, w, z, y, x, end mark.
        HV_FREE(z);
        EXPECT_EQ(Hdr(z)->magic, FB_MAGVAL);
        EXPECT_EQ(Hdr(y)->prevFree, 128);
        HV_FREE(x);  // x is free on its own, between busy y and the end mark
        HV_FREE(y);  // y joins z before it and x after it
        EXPECT_EQ(Hdr(z)->bSize, 3 * 128);
        EXPECT_EQ(Hdr(y)->magic, HV_DEAD_MAGVAL);
        EXPECT_EQ(Hdr(x)->magic, HV_DEAD_MAGVAL);
        EXPECT_EQ(SEG_END(SegList.next)->prevFree, 3 * 128);
        HV_FREE(w);  // now the segment is wholly free again; it stays as one of the two kept
        EXPECT_EQ(SEG_FIRST(SegList.next)->bSize, (int32)HV_SEG_AREA);
        EXPECT_EQ(SegCount, 1u);
    });
}

TEST_F(HeapTest, OnlyTheFirstWhollyFreeSegmentGoesBackBeyondTwo)
{
    OnFreshHeap([] {
        void *p1 = HV_MALLOC(HV_SEG_SIZE), *p2 = HV_MALLOC(HV_SEG_SIZE), *p3 = HV_MALLOC(HV_SEG_SIZE);
        EXPECT_EQ(SegCount, 3u);
        HV_FREE(p1);  // the oldest segment is last in the list: it stays
        EXPECT_EQ(SegCount, 3u);
        HV_FREE(p3);  // the newest is first: it goes; p2's segment now first, still busy
        EXPECT_EQ(SegCount, 2u);
        HV_FREE(p2);  // first and wholly free, but only two are left
        EXPECT_EQ(SegCount, 2u);
        EXPECT_EQ(MaxSegments, 3u);
    });
}

TEST_F(HeapTest, ReallocGrowsInPlaceShrinksAndMoves)
{
    OnFreshHeap([] {
        char *a = (char *)HV_MALLOC(100);
        char *b = (char *)HV_MALLOC(100);  // b lies just before a
        for (int i = 0; i < 100; i++) b[i] = (char)i;
        auto same = [&](char *p, int n) {
            for (int i = 0; i < n; i++)
                if (p[i] != (char)i) return false;
            return true;
        };

        // Shrinking by less than a minimum free block changes nothing.
        EXPECT_EQ(HV_REALLOC(b, 90), b);
        EXPECT_EQ(HvkUsableSize(b), 112u);

        // Growing into the free block after it keeps the address and leaves the rest free.
        HV_FREE(a);
        EXPECT_EQ(HV_REALLOC(b, 150), b);
        EXPECT_EQ(HvkUsableSize(b), 160u);
        EXPECT_EQ(After(b)->magic, FB_MAGVAL);
        EXPECT_EQ(After(b)->bSize, 80);
        EXPECT_TRUE(same(b, 100));

        // When the rest would be 32 bytes or less the whole free block is absorbed.
        EXPECT_EQ(HV_REALLOC(b, 200), b);
        EXPECT_EQ(HvkUsableSize(b), 240u);
        EXPECT_EQ(After(b), SEG_END(SegList.next));
        EXPECT_EQ(SEG_END(SegList.next)->prevFree, 0);

        // Shrinking by 32 or more gives the tail back as a free block.
        EXPECT_EQ(HV_REALLOC(b, 100), b);
        EXPECT_EQ(HvkUsableSize(b), 112u);
        EXPECT_EQ(After(b)->magic, FB_MAGVAL);
        EXPECT_EQ(SEG_END(SegList.next)->prevFree, After(b)->bSize);

        // The free tail serves the next request of its size; a block with a busy
        // neighbour must move, and the contents come along.
        char *c = (char *)HV_MALLOC(100);
        EXPECT_EQ(After(b), Hdr(c));
        EXPECT_EQ(After(c), SEG_END(SegList.next));
        memcpy(c, b, 100);
        char *moved = (char *)HV_REALLOC(c, 1000);
        EXPECT_NE(moved, c);
        EXPECT_TRUE(same(moved, 100));
        EXPECT_EQ(Hdr(c)->magic, FB_MAGVAL);

        // Past the segment limit a block becomes direct, and back.
        char *d = (char *)HV_REALLOC(moved, HV_SEG_SIZE + 1);
        EXPECT_EQ(Hdr(d)->bSize, 0);
        EXPECT_TRUE(same(d, 100));
        char *back = (char *)HV_REALLOC(d, 100);
        EXPECT_LT(Hdr(back)->bSize, 0);
        EXPECT_TRUE(same(back, 100));
        EXPECT_EQ(DirBlockCount, 0u);
    });
}

TEST_F(HeapTest, ReallocOfDirectBlocks)
{
    char *d = (char *)HV_MALLOC(100000);
    for (int i = 0; i < 100000; i++) d[i] = (char)(i * 7);
    auto same = [&](char *p, int n) {
        for (int i = 0; i < n; i++)
            if (p[i] != (char)(i * 7)) return false;
        return true;
    };
    EXPECT_EQ(HV_REALLOC(d, 99500), d);  // shrinking by less than 1024 keeps the block
    EXPECT_EQ(HvkUsableSize(d), 100000u);
    d = (char *)HV_REALLOC(d, 98000);
    EXPECT_EQ(HvkUsableSize(d), 98000u);
    d = (char *)HV_REALLOC(d, 300000);
    EXPECT_EQ(HvkUsableSize(d), 300000u);
    EXPECT_TRUE(same(d, 98000));
    char *s = (char *)HV_REALLOC(d, 1000);  // small enough for a segment again
    ASSERT_NE(s, nullptr);
    EXPECT_LT(Hdr(s)->bSize, 0);
    EXPECT_TRUE(same(s, 1000));
    HV_FREE(s);
    EXPECT_EQ(NewReports(), 0u);
    ExpectSoundHeap();
}

static void *FailGet(size_t) { return nullptr; }
static void *FailResize(void *, size_t) { return nullptr; }

TEST_F(HeapTest, ReallocThatCannotMoveKeepsTheOldBlock)
{
    char *p = (char *)HV_MALLOC(1000);
    char *d = (char *)HV_MALLOC(100000);
    memset(p, 'p', 1000);
    memset(d, 'd', 100000);
    hvkSys.get = FailGet;
    hvkSys.resize = FailResize;
    Trace[TR_MEMORY] = 1;

    EXPECT_EQ(hvkRealloc(p, 70000, "t.cpp", 1), nullptr);  // would have to become a direct block
    EXPECT_EQ(NewReports(), 1u);
    EXPECT_EQ(hvkLastReport(), Fmt("Realloc failed: Old addr %p New Size 70000 File t.cpp Line 1\n", (void *)p));
    EXPECT_EQ(hvkRealloc(d, 300000, "t.cpp", 2), nullptr);
    EXPECT_EQ(NewReports(), 1u);
    EXPECT_TRUE(Printed(Fmt("HVKEM(r+) naddr %p oaddr %p nsize 300000 File t.cpp Line 2\n", (void *)nullptr, (void *)d)));
    EXPECT_EQ(hvkMalloc(200000, "t.cpp", 3), nullptr);
    EXPECT_TRUE(Printed("Alloc failed: Size 200000 File t.cpp Line 3\n"));
    EXPECT_EQ(hvkCalloc(2, 100000, "t.cpp", 4), nullptr);
    EXPECT_EQ(hvkLastReport(), std::string("Calloc failed: Size 200000 File t.cpp Line 4\n"));
    EXPECT_EQ(HV_STRDUP(std::string(70000, 's').c_str()), nullptr);
    EXPECT_EQ(strncmp(hvkLastReport(), "Strdup fail. Old addr", 21), 0);

    hvkSys = savedSys;
    Trace[TR_MEMORY] = 0;
    for (int i = 0; i < 1000; i++) ASSERT_EQ(p[i], 'p');
    for (int i = 0; i < 100000; i++) ASSERT_EQ(d[i], 'd');
    HV_FREE(p);
    HV_FREE(d);
    ExpectSoundHeap();
}

static int gFailuresLeft, gHandlerCalls, gHandlerAnswer, gAborts;
static void *FlakyGet(size_t n)
{
    if (gFailuresLeft > 0) {
        gFailuresLeft--;
        return nullptr;
    }
    return malloc(n);
}
static int CountingHandler()
{
    gHandlerCalls++;
    return gHandlerAnswer;
}
static void CountingAbort() { gAborts++; }

TEST_F(HeapTest, NoMemoryRoutineDecides)
{
    hvkSys.get = FlakyGet;
    struct { int answer, failures; bool gotBlock; int calls, aborts; } cases[] = {
        { 0, 3, true, 3, 0 },   // retry until memory is had
        { 1, 3, false, 1, 0 },  // give up
        { 2, 2, true, 2, 2 },   // abort routine, then retry
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.answer);
        gFailuresLeft = c.failures;
        gHandlerCalls = gAborts = 0;
        gHandlerAnswer = c.answer;
        hvkSetNoMemHandler(CountingHandler);
        hvkSetAbortHandler(CountingAbort);
        void *p = HV_MALLOC(100000);
        EXPECT_EQ(p != nullptr, c.gotBlock);
        EXPECT_EQ(gHandlerCalls, c.calls);
        EXPECT_EQ(gAborts, c.aborts);
        if (p) HV_FREE(p);
    }
    // Without a routine the request yields NULL at once.
    hvkSetNoMemHandler(nullptr);
    gFailuresLeft = 1;
    EXPECT_EQ(HV_MALLOC(100000), nullptr);
    gFailuresLeft = 0;
}

TEST_F(HeapTest, CallocClearsTheWholeBlockAndRefusesBadProducts)
{
    OnFreshHeap([] {
        char *dirty = (char *)HV_MALLOC(65360);  // the rest (32 bytes) is too small: the whole segment
        size_t u = HvkUsableSize(dirty);
        EXPECT_GT(u, 65360u);
        memset(dirty, 0x5A, u);
        HV_FREE(dirty);
        unsigned char *z = (unsigned char *)HV_CALLOC(65360, 1);
        EXPECT_EQ((char *)z, dirty);
        size_t nonzero = 0;
        for (size_t i = 0; i < HvkUsableSize(z); i++) nonzero += z[i] != 0;
        EXPECT_EQ(nonzero, 0u);
    });
    struct { int32 count, size; } bad[] = { { 0, 10 }, { 10, 0 }, { -1, -1 }, { 65536, 65536 }, { 3, 0x40000000 } };
    for (auto &c : bad) {
        EXPECT_EQ(hvkCalloc(c.count, c.size, "t.cpp", 9), nullptr);
        EXPECT_EQ(hvkLastReport(), Fmt("Wrong Calloc call: Size %ld Count %ld File t.cpp Line 9\n", (long)c.size,
                                       (long)c.count));
        EXPECT_EQ(NewReports(), 1u);
    }
}

TEST_F(HeapTest, WrongCallsAreReportedAndHarmless)
{
    const int line = __LINE__;
    EXPECT_EQ(hvkMalloc(0, "t.cpp", line), nullptr);
    EXPECT_EQ(std::string(hvkLastReport()), Fmt("Wrong Alloc call: Size 0 File t.cpp Line %d\n", line));
    EXPECT_EQ(hvkMalloc(-5, "t.cpp", line), nullptr);
    EXPECT_EQ(std::string(hvkLastReport()), Fmt("Wrong Alloc call: Size -5 File t.cpp Line %d\n", line));
    hvkFree(nullptr, "t.cpp", line);
    EXPECT_EQ(std::string(hvkLastReport()), Fmt("Attempt to free NULL pointer. File t.cpp Line %d\n", line));
    EXPECT_EQ(NewReports(), 3u);

    // realloc of NULL is reported and allocates.
    char *p = (char *)hvkRealloc(nullptr, 40, "t.cpp", line);
    EXPECT_EQ(std::string(hvkLastReport()), Fmt("Attempt to realloc NULL pointer. File t.cpp Line %d\n", line));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(HvkQuickCheck(p), 0);
    // A negative size is refused and the block stays.
    EXPECT_EQ(hvkRealloc(p, -1, "t.cpp", line), nullptr);
    EXPECT_EQ(std::string(hvkLastReport()), Fmt("Wrong Realloc call: Size -1 File t.cpp Line %d\n", line));
    EXPECT_EQ(HvkQuickCheck(p), 0);
    // Size 0 is reported and releases the block.
    EXPECT_EQ(hvkRealloc(p, 0, "t.cpp", line), nullptr);
    EXPECT_EQ(std::string(hvkLastReport()), Fmt("Wrong Realloc call: Size 0 File t.cpp Line %d\n", line));
    EXPECT_NE(HvkWalkPtr(p), 0);  // the walk reads nothing of a segment that went back
    EXPECT_EQ(NewReports(), 3u);

    // An empty string is still copied; only MEMORY tracing calls it a wrong call.
    char *e = HV_STRDUP("");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e, "");
    EXPECT_EQ(NewReports(), 0u);
    Trace[TR_MEMORY] = 1;
    const char *empty = "";
    char *e2 = hvkStrdup(empty, "t.cpp", line);
    EXPECT_STREQ(e2, "");
    EXPECT_EQ(std::string(hvkLastReport()),
              Fmt("Wrong Strdup call: String length is 0. File t.cpp Line %d\n", line));
    EXPECT_TRUE(Printed(
        Fmt("HVKEM(s+) addr %p oaddr %p Size 1 File t.cpp Line %d\n", (void *)e2, (const void *)empty, line)));
    Trace[TR_MEMORY] = 0;
    EXPECT_EQ(HV_STRDUP(nullptr), nullptr);
    EXPECT_EQ(NewReports(), 2u);
    char *s = HV_STRDUP("segment heap");
    EXPECT_STREQ(s, "segment heap");
    HV_FREE(s);
    HV_FREE(e);
    HV_FREE(e2);
    ExpectSoundHeap();
}

// Every double release is caught, whether the block stayed free on its own
// or was merged into a neighbour, with or without the walking check.
TEST_F(HeapTest, DoubleFreeIsReportedAndFreesNothing)
{
    for (int walk = 0; walk < 2; walk++) {
        OnFreshHeap([walk] {
            char *x = (char *)HV_MALLOC(100), *y = (char *)HV_MALLOC(100), *z = (char *)HV_MALLOC(100);
            char *w = (char *)HV_MALLOC(100);
            HvkPoolCheck();
            uint32 before = hvkReportCount();
            Trace[TR_ERROR] = (uint8)walk;
            HV_FREE(y);  // free on its own between busy z and x
            const char *again = walk ? "Attempt to free pointer to a free block. Addr" : "Attempt to free unknown pointer. Addr";
            HV_FREE(y);
            EXPECT_EQ(strncmp(hvkLastReport(), again, strlen(again)), 0) << hvkLastReport();
            HV_FREE(x);  // merged into y before it
            HV_FREE(x);
            EXPECT_EQ(strncmp(hvkLastReport(), "Attempt to free unknown pointer. Addr", 37), 0) << hvkLastReport();
            HV_FREE(z);  // absorbs y and x after it
            HV_FREE(y);
            EXPECT_EQ(strncmp(hvkLastReport(), "Attempt to free unknown pointer. Addr", 37), 0) << hvkLastReport();
            EXPECT_EQ(hvkReportCount() - before, 3u);
            char *v = (char *)HV_MALLOC(300);  // what the second releases must not have disturbed
            EXPECT_EQ(Hdr(v)->bSize, -320);
            Trace[TR_ERROR] = 0;
            before = hvkReportCount();
            HvkPoolCheck();
            EXPECT_EQ(hvkReportCount(), before) << hvkLastReport();
            HV_FREE(v);
            HV_FREE(w);
        });
    }
}

TEST_F(HeapTest, ForeignPointersAreRefusedUnderTheWalkingCheck)
{
    Trace[TR_ERROR] = 1;
    char *p = (char *)HV_MALLOC(200);
    memset(p, 0, 200);
    int onStack[8] = {};
    void *sys = malloc(64);
    void *foreign[] = { onStack, sys, p + 16, p + 1 };
    const int line = __LINE__;
    for (void *f : foreign) {
        hvkFree(f, "t.cpp", line);
        EXPECT_EQ(std::string(hvkLastReport()), Fmt("Attempt to free unknown pointer. Addr %p, File t.cpp, Line %d\n", f, line));
        EXPECT_EQ(hvkRealloc(f, 10, "t.cpp", line), nullptr);
        EXPECT_EQ(std::string(hvkLastReport()),
                  Fmt("Attempt to realloc unknown pointer. Addr %p, File t.cpp, Line %d\n", f, line));
        EXPECT_EQ(NewReports(), 2u);
    }
    free(sys);
    EXPECT_EQ(HvkCheckPtr(p), 0);
    Trace[TR_ERROR] = 0;
    // Without tracing a pointer into a block's zeroed middle reads as unknown too.
    hvkFree(p + 32, "t.cpp", line);
    EXPECT_EQ(std::string(hvkLastReport()),
              Fmt("Attempt to free unknown pointer. Addr %p, File %s, Line %d\n", (void *)(p + 32), "t.cpp", line));
    EXPECT_EQ(HvkQuickCheck(p), 0);
    HV_FREE(p);
    ExpectSoundHeap();
}

TEST_F(HeapTest, ReallocOfAFreeBlockAllocatesAfresh)
{
    OnFreshHeap([] {
        char *a = (char *)HV_MALLOC(100), *b = (char *)HV_MALLOC(100);
        (void)b;
        HV_FREE(a);  // a stays free on its own: its header reads as free
        EXPECT_EQ(HvkQuickCheck(a), 2);
        char *n = (char *)HV_REALLOC(a, 50);
        EXPECT_EQ(strncmp(hvkLastReport(), "Attempt to realloc free pointer. Addr", 37), 0);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(HvkQuickCheck(n), 0);
    });
}

TEST_F(HeapTest, OverrunOfTheEndMarkIsReportedAndMended)
{
    unsigned char *p = (unsigned char *)HV_MALLOC(HV_SEG_SIZE);  // a whole segment: the end mark follows
    ASSERT_EQ(After(p), SEG_END(HvkSegOf(p)));
    memset(p, 'x', HvkUsableSize(p) + 4);
    hvkCheckMemory();
    EXPECT_GE(NewReports(), 1u);
    EXPECT_STREQ(hvkLastReport(), "(Magic value overwritten)\n");
    HV_FREE(p);
    EXPECT_EQ(NewReports(), 1u);
    EXPECT_STREQ(hvkLastReport(), "(Magic value overwritten)\n");
    ExpectSoundHeap();
}

TEST_F(HeapTest, OverrunIntoTheNextBlockNeverEndsTheProgram)
{
    OnFreshHeap([] {
        char *a = (char *)HV_MALLOC(100), *b = (char *)HV_MALLOC(112);
        ASSERT_EQ(After(b), Hdr(a));
        memset(b, 'b', 112 + 2);  // two bytes into a's header
        uint32 before = hvkReportCount();
        HV_FREE(b);
        EXPECT_STREQ(hvkLastReport(), "(Magic value overwritten)\n");
        EXPECT_EQ(HvkQuickCheck(b), 0);  // left busy rather than spreading the damage
        HV_FREE(a);
        EXPECT_EQ(strncmp(hvkLastReport(), "Attempt to free unknown pointer", 31), 0);
        Trace[TR_ERROR] = 1;
        HV_FREE(a);
        Trace[TR_ERROR] = 0;
        hvkCheckMemory();
        EXPECT_STREQ(hvkLastReport(), "(Magic value overwritten)\n");
        EXPECT_GE(hvkReportCount() - before, 4u);
        void *more = HV_MALLOC(1000);  // the heap still serves requests
        EXPECT_NE(more, nullptr);
        HV_FREE(more);
    });
}

TEST_F(HeapTest, FreeMemoryListStartsAfresh)
{
    OnFreshHeap([] {
        for (int i = 0; i < 50; i++) HV_MALLOC(1000 * (i + 1));
        HV_MALLOC(100000);
        HV_MALLOC(HV_SEG_SIZE + 1);
        void *keep = HV_MALLOC(100);
        hvkInitMemStatics();  // a heap in use is left as it is
        EXPECT_EQ(HvkQuickCheck(keep), 0);
        uint32 before = hvkReportCount();
        fbCheckTable();
        EXPECT_EQ(hvkReportCount(), before);
        EXPECT_GT(SegCount, 1u);
        EXPECT_GT(DirBlockCount, 0u);

        hvkFreeMemoryList();
        EXPECT_EQ(SegCount + DirBlockCount + MaxSegments + MaxDirBlocks + TotalAlloced + TotalFree, 0u);
        EXPECT_EQ(SegList.next, &SegList);
        EXPECT_EQ(DirBlockList.next, &DirBlockList);
        for (int i = 0; i < 4; i++) EXPECT_EQ(fbMask[i], 0u);
        char *p = HV_STRDUP("again");
        EXPECT_STREQ(p, "again");
        EXPECT_EQ(SegCount, 1u);
        HvkPoolCheck();
        EXPECT_EQ(hvkReportCount(), before);
    });
}

// The trace may allocate and release while the heap prints; those calls must
// neither disturb a walk nor recurse into more output.
static std::vector<void *> *gSinkBlocks;
static int gSinkCalls;
static void AllocatingSink(const char *text)
{
    gSinkCalls++;
    void *p = HV_STRDUP(text);
    gSinkBlocks->push_back(p);
    if (gSinkBlocks->size() > 3) {
        HV_FREE(gSinkBlocks->front());
        gSinkBlocks->erase(gSinkBlocks->begin());
    }
    if (gSinkCalls % 5 == 0 && !gSinkBlocks->empty()) gSinkBlocks->back() = HV_REALLOC(gSinkBlocks->back(), 3000);
}

TEST_F(HeapTest, TraceThatAllocatesWhileTheHeapPrints)
{
    std::vector<void *> sink;
    gSinkBlocks = &sink;
    gSinkCalls = 0;
    gHeapPrintHook = AllocatingSink;
    Trace[TR_MEMORY] = Trace[TR_MEMDETAIL] = Trace[TR_ERROR] = 1;
    std::vector<void *> mine;
    for (int i = 0; i < 40; i++) mine.push_back(HV_MALLOC(50 + 37 * i));
    for (int i = 0; i < 40; i += 2) HV_FREE(mine[i]);
    for (int i = 1; i < 40; i += 2) mine[i] = HV_REALLOC(mine[i], 400);
    void *dir = HV_CALLOC(1, 100000);
    EXPECT_GT(gSinkCalls, 100);
    gHeapPrintHook = nullptr;
    Trace[TR_MEMORY] = Trace[TR_MEMDETAIL] = Trace[TR_ERROR] = 0;
    for (int i = 1; i < 40; i += 2) HV_FREE(mine[i]);
    HV_FREE(dir);
    for (void *p : sink) HV_FREE(p);
    EXPECT_EQ(NewReports(), 0u) << hvkLastReport();
    ExpectSoundHeap();
}
