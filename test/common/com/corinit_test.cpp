// The main anchor's slots and global, and core start-up and clean-up leaving nothing behind.
#include <gtest/gtest.h>
#include "common/com/anchor.h"
#include "common/com/hvcore.h"
#include "common/mem/hvkemi.h"
#include "common/mem/mempool.h"
#include "common/opt/optobj.h"
#include "common/ut/trace.h"

namespace {

TEST(MainAnchor, SlotsBelow64OnlyAndTheGlobalNeverDangles)
{
    ASSERT_EQ(nullptr, GAnchorP);
    MainAnchor *a = new_MainAnchor();
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, GAnchorP);
    int marker;
    for (unsigned i = 0; i < ANCHOR_SLOTS; i++)
        EXPECT_EQ(nullptr, a->get(a, i));
    EXPECT_EQ(0, a->store(a, 63, &marker));
    EXPECT_EQ(&marker, a->get(a, 63));
    EXPECT_EQ(-1, a->store(a, 64, &marker));
    EXPECT_EQ(-1, anchorStore(a, (unsigned)-1, &marker));
    // Reading past the slots answers null instead of reading past the block.
    EXPECT_EQ(nullptr, a->get(a, 64));
    EXPECT_EQ(nullptr, anchorGet(a, (unsigned)-1));

    delete_MainAnchor(a);
    EXPECT_EQ(nullptr, GAnchorP);
    delete_MainAnchor(nullptr);
}

TEST(MainAnchor, WithoutAnAnchorTheProcessOptionObjectIsFound)
{
    ASSERT_EQ(nullptr, GAnchorP);
    optionObject *saved = optionObjectP;
    optionObject fake = {};
    optionObjectP = &fake;
    EXPECT_EQ(&fake, optGetThreadOptionObjectP());
    optionObjectP = saved;
}

uint32 busyBlocks()
{
    HvkReady();
    uint32 busy = 0;
    for (HvkSeg *s = SegList.next; s != &SegList; s = s->next) {
        CBlkHead *b = SEG_FIRST(s), *end = SEG_END(s);
        while (b < end) {
            bool isFree = b->magic == FB_MAGVAL;
            busy += isFree ? 0 : 1;
            b = BLK_NEXT(b, isFree ? (uint32)b->bSize : (uint32)-b->bSize);
        }
    }
    for (DBlk *d = DirBlockList.next; d != &DirBlockList; d = d->next)
        busy++;
    return busy;
}

// In a child process, since the clean-up takes the whole heap with it.
TEST(CoreStartUp, CleanUpLeavesNoBlockPoolOrDanglingGlobal)
{
    EXPECT_EXIT(
        {
            if (hvCoreInit() != 0)
                _exit(1);
            int pool = mpCreate(4);
            if (pool == -1 || mpAlloc(pool, 100) == nullptr)
                _exit(2);
            if (new_TraceObject() != 0 || new_MainAnchor() == nullptr)
                _exit(3);
            optionObjectP = new_optionObject(0, nullptr);
            if (optionObjectP == nullptr)
                _exit(4);
            if (hvCoreCleanUp() != 0)
                _exit(5);
            if (busyBlocks() != 0)
                _exit(6);
            if (getGlobalTraceObject() != nullptr || GAnchorP != nullptr || optionObjectP != nullptr)
                _exit(10);
            // A second life starts from scratch.
            if (hvCoreInit() != 0 || mpCreate(4) != pool || hvCoreCleanUp() != 0 || busyBlocks() != 0)
                _exit(9);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
