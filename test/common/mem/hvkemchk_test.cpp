// Tests of the tracking heap's diagnostics: pool check, pointer walk, damage reports and block dumps.
#include <cstdarg>
#include "test/common/mem/hvkem_fixture.h"

static const char trSrcFile[] = "hvkemchk_test.cpp";

TEST_F(HeapTest, PoolCheckCountsTotalsAndDumpsEveryBlock)
{
    OnFreshHeap([] {
        std::vector<std::string> &printed = gHeapTexts->printed;
        char *a = (char *)HV_MALLOC(100), *b = (char *)HV_MALLOC(1000), *d = (char *)HV_MALLOC(100000);
        HvkSeg *seg = SegList.next;
        CBlkHead *first = SEG_FIRST(seg);
        DBlk *db = DB_OF(d);
        Trace[TR_MEMDETAIL] = 1;
        printed.clear();
        EXPECT_EQ(HvkPoolCheck(), 0);
        std::vector<std::string> expected = {
            "HVKEM(v) Pool validation started\n",
            "****    Memory Dump    ****\n",
            "\t\t---- Segments dump ----\n",
            Fmt("\tSegment at %p\n", (void *)seg),
            Fmt("\t\tFree block at %p(%p): size  64256 bytes.\n", (void *)((char *)first + 32), (void *)first),
            Fmt("\t\tBusy block at %p(%p): size   1024 bytes.\n", (void *)b, (void *)Hdr(b)),
            Fmt("\t\tBusy block at %p(%p): size    128 bytes.\n", (void *)a, (void *)Hdr(a)),
            "\t\t---- Direct allocated blocks dump ----\n",
            Fmt("Direct block at %p(%p),prev %p,next %p,Size 100048\n", (void *)d, (void *)db, (void *)db->next,
                (void *)db->prev),
            "****    End of memory dump    ****\n\n",
            "HVKEM(v) Pool validation finished. RC = 0\n",
            "HVKEM(v) Memory statistics\n",
            "  Total memory allocated: 101200\n",  // 128 + 1024 + the direct block's 100048
            "  Total memory free     : 64256\n",
            "  Segments count        : 1\n",
            "  Direct blocks count   : 1\n",
            "Max of segments         : 1\n",
            "Max of direct blocks    : 1\n",
        };
        EXPECT_EQ(printed, expected);
        EXPECT_TRUE(gHeapTexts->logged.empty());
        EXPECT_EQ(TotalAlloced, 101200u);
        EXPECT_EQ(TotalFree, 64256u);

        // Without MEMDETAIL the check prints nothing.
        Trace[TR_MEMDETAIL] = 0;
        printed.clear();
        HvkPoolCheck();
        EXPECT_TRUE(printed.empty());
    });
}

TEST_F(HeapTest, WalkTellsBusyFreeAndForeign)
{
    OnFreshHeap([] {
        char *a = (char *)HV_MALLOC(100), *b = (char *)HV_MALLOC(100), *c = (char *)HV_MALLOC(100);
        char *d = (char *)HV_MALLOC(100000);
        HV_FREE(b);
        int local = 0;
        struct { void *p; int rc; } cases[] = {
            { a, 0 }, { c, 0 }, { d, 0 }, { b, 2 },
            { a + 16, 1 }, { d + 16, 1 }, { &local, 1 }, { SEG_FIRST(SegList.next), 1 },
        };
        for (auto &k : cases) EXPECT_EQ(HvkWalkPtr(k.p), k.rc) << k.p;
        Trace[TR_ERROR] = 1;
        EXPECT_EQ(HvkCheckPtr(b), 2);
        Trace[TR_ERROR] = 0;
    });
}

// Damage a real heap in the ways an overrun does and check that each is
// reported, that no walk leaves its segment, and that the heap is whole again
// once the damage is undone.
TEST_F(HeapTest, DamageIsReportedWithoutLeavingTheSegment)
{
    OnFreshHeap([] {
        char *a = (char *)HV_MALLOC(100), *b = (char *)HV_MALLOC(100);
        FBlk *rest = (FBlk *)SEG_FIRST(SegList.next);
        int bucket = fbBucket((uint32)rest->h.bSize);
        std::vector<std::string> &logged = gHeapTexts->logged;
        auto checkLogs = [&](const std::string &text) {
            logged.clear();
            HvkPoolCheck();
            bool seen = false;
            for (auto &l : logged) seen |= l == text;
            return seen;
        };

        fbMask[bucket >> 5] &= ~(1u << (bucket & 31));
        EXPECT_TRUE(checkLogs(Fmt("Hash table error: bit %d not marked\n", bucket)));
        fbMask[bucket >> 5] |= 1u << (bucket & 31);
        fbMask[0] |= 1u << 5;
        EXPECT_TRUE(checkLogs("Hash table error: bit 5 marked\n"));
        fbMask[0] &= ~(1u << 5);

        FBlk *link = rest->next;
        rest->next = (FBlk *)(uintptr_t)0x4141414141414140ull;
        EXPECT_TRUE(checkLogs("  (Bad free list links)\n"));
        rest->next = link;

        for (int32 bad : { 0, 7, -8, -(int32)(HV_SEG_AREA + 16), EMark }) {
            SCOPED_TRACE(bad);
            int32 keep = Hdr(b)->bSize;
            Hdr(b)->bSize = bad;
            EXPECT_TRUE(checkLogs("(Magic value overwritten)\n"));
            EXPECT_EQ(HvkWalkPtr(a), 1);  // a lies beyond the damage
            Hdr(b)->bSize = keep;
        }

        uint16 magic = Hdr(a)->magic;
        Hdr(a)->magic = 0x4242;
        gHeapTexts->printed.clear();
        EXPECT_EQ(HvkWalkPtr(a), 0);  // the size still leads there; the magic is noted
        EXPECT_EQ(gHeapTexts->printed, std::vector<std::string>{ "(Magic value overwritten)\n" });
        Hdr(a)->magic = magic;

        logged.clear();
        HvkPoolCheck();
        EXPECT_TRUE(logged.empty()) << logged.front();
    });
}

// Expected dump line, built independently of the heap's formatting.
static std::string DumpLine(const std::vector<unsigned char> &bytes)
{
    std::string hex, chr;
    for (unsigned char c : bytes) {
        char h[4];
        snprintf(h, sizeof h, "%02X ", c);
        hex += h;
        bool shown = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' ||
                     (c > 32 && c < 127);
        chr += shown ? (char)c : ' ';
    }
    hex.resize(48, ' ');
    return hex + "   " + chr + "\n";
}

TEST_F(HeapTest, BlockDumpSkipsRepeatedLines)
{
    alignas(16) unsigned char area[256];
    CBlkHead *h = (CBlkHead *)area;
    unsigned char *user = area + 16;
    auto busy = [&](int n, int fill) {
        memset(area, 0, sizeof area);
        *h = { CB_MAGVAL, 0, -(16 + n), 0 };
        memset(user, fill, n);
    };
    std::vector<unsigned char> A16(16, 'A');
    Trace[TR_MEMDETAIL] = 1;

    busy(64, 'A');
    HvkBlockDump(h);
    EXPECT_EQ(texts.printed, (std::vector<std::string>{
                                 DumpLine(A16), " (2 lines [32 bytes] identical to above line skipped)\n", DumpLine(A16) }));

    texts.printed.clear();
    busy(48, 'A');  // a single repeated line is shown after all
    HvkBlockDump(h);
    EXPECT_EQ(texts.printed, (std::vector<std::string>{ DumpLine(A16), DumpLine(A16), DumpLine(A16) }));

    texts.printed.clear();
    busy(20, 0);
    const unsigned char mixed[20] = { 0x00, 'A', 'z', '0', '!', ' ', 0x7F, 0xFF, '~', '\t', '\n', 0x80, 'q', '.', '{', 0x1B,
                                      'e', 'n', 'd', 0x01 };
    memcpy(user, mixed, 20);
    HvkBlockDump(h);
    EXPECT_EQ(texts.printed, (std::vector<std::string>{ DumpLine(std::vector<unsigned char>(mixed, mixed + 16)),
                                                         DumpLine(std::vector<unsigned char>(mixed + 16, mixed + 20)) }));

    // A free block's bytes start after its links.
    texts.printed.clear();
    memset(area, 'L', sizeof area);
    *h = { FB_MAGVAL, 0, 32 + 16, 0 };
    memset(area + 32, 'F', 16);
    HvkBlockDump(h);
    EXPECT_EQ(texts.printed, (std::vector<std::string>{ DumpLine(std::vector<unsigned char>(16, 'F')) }));
}
