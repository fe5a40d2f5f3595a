// Tests of the GUI's allocation layer and its global operators.
#include <gtest/gtest.h>
#include <cstring>
#include <new>
#include "client/unx/motif/framework/alloc/motmem.h"

namespace {
// While a maximum is set, every allocation of the process is limited, gtest's own included: tests
// set it only around the calls they check and look at the results after removing it.

// A constructor that leaves a field unset, as the framework's classes do.
struct Partial {
    int set;
    int unset;
    char text[40];
    Partial() : set(1) {}
};

// Counts its constructions, so a test sees whether a failed allocation ran it.
struct Counted {
    static int constructed;
    // At 200 bytes a single object is already above the 64-byte maximum used below.
    char payload[200];
    Counted() { constructed++; }
};
int Counted::constructed = 0;
}  // namespace

TEST(GuiAlloc, SingleMaximumRefusesLargerBlocksWithItsMessage)
{
    // Capturing allocates memory itself, so it starts before the maximum is set.
    testing::internal::CaptureStderr();
    MemSetSingleMaximum(100);
    // 10 × 10 is exactly 100, so a block equal to the maximum is still allowed and 101 is the
    // first size refused.
    void *fits = MemAlloc(10, 10, "t", "char", "fits");
    void *over = MemAlloc(101, 1, "t", "char", "over");
    // Zero removes the maximum. This has to come before the captured text is fetched, because
    // building that string allocates too.
    MemSetSingleMaximum(0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(fits, nullptr);
    EXPECT_EQ(over, nullptr);
    EXPECT_EQ(err, "MemAlloc: Allocation of maximum-size\n");
    MemFree(fits, "t");
}

TEST(GuiAlloc, ProductIsComputedWithoutWrapping)
{
    // 65536 × 65537 wraps to 65536 in 32 bits, which a maximum of 100000 would let through.
    testing::internal::CaptureStderr();
    MemSetSingleMaximum(100000);
    // The true product is 4295032832, far above the maximum, so the request must be refused.
    void *wrapped = MemAlloc(65536, 65537, "t", "t", "t");
    // A negative count must be refused as well, not turned into some usable size.
    void *negative = MemAlloc(1, -1, "t", "t", "t");
    MemSetSingleMaximum(0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(wrapped, nullptr);
    EXPECT_EQ(negative, nullptr);
}

TEST(GuiAlloc, BlocksAreZeroEvenWhenStorageIsReused)
{
    // An allocator often hands out the block just freed, so filling it with 0xab and asking again
    // makes it likely that old contents would show.
    for (int round = 0; round < 50; round++) {
        unsigned char *a = static_cast<unsigned char *>(MemAlloc(1, 256, "t", "t", "t"));
        ASSERT_NE(a, nullptr);
        for (int i = 0; i < 256; i++)
            ASSERT_EQ(a[i], 0) << i;
        std::memset(a, 0xab, 256);
        MemFree(a, "t");
    }
    for (int round = 0; round < 50; round++) {
        // The dirty block has the size of Partial, so the object created next is likely to land in
        // the same storage. Its constructor sets only one field; the zeros in the others must come
        // from operator new.
        char *dirty = new char[sizeof(Partial)];
        std::memset(dirty, 0xff, sizeof(Partial));
        delete[] dirty;
        Partial *p = new Partial;
        EXPECT_EQ(p->set, 1);
        EXPECT_EQ(p->unset, 0);
        EXPECT_EQ(p->text[39], 0);
        delete p;
    }
}

TEST(GuiAlloc, TaggedFormsReturnNullAndPlainFormsThrowAboveTheMaximum)
{
    testing::internal::CaptureStderr();
    MemSetSingleMaximum(64);
    char *tagged = new ("GuiAlloc", "char", "big") char[200];
    // The form that takes a number behaves like the tagged one here and gives null instead of
    // throwing.
    char *counted = new (7) char[200];
    bool threw = false;
    try {
        // Stored where the compiler must keep it, so that the allocation is not elided.
        char *volatile p = new char[200];
        delete[] p;
    } catch (const std::bad_alloc &) {
        threw = true;
    }
    // This runs while the maximum is still set: 10 bytes are within 64, so the same form succeeds.
    char *small = new ("GuiAlloc", "char", "small") char[10];
    MemSetSingleMaximum(0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(tagged, nullptr);
    EXPECT_EQ(counted, nullptr);
    EXPECT_TRUE(threw);
    EXPECT_NE(small, nullptr);
    delete[] small;
}

TEST(GuiAlloc, FailedTaggedNewRunsNoConstructorAndPlainNewThrowsBeforeIt)
{
    Counted::constructed = 0;
    testing::internal::CaptureStderr();
    MemSetSingleMaximum(64);
    Counted *single = new ("GuiAlloc", "Counted", "one") Counted;
    // Three objects need at least 600 bytes. When a non-throwing operator new returns null, the
    // language skips the constructors and the expression itself is null.
    Counted *array = new ("GuiAlloc", "Counted", "three") Counted[3];
    bool threw = false;
    try {
        Counted *volatile p = new Counted;
        delete p;
    } catch (const std::bad_alloc &) {
        threw = true;
    }
    MemSetSingleMaximum(0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(single, nullptr);
    EXPECT_EQ(array, nullptr);
    EXPECT_TRUE(threw);
    // The count covers the plain form too, whose exception leaves the allocation before a
    // constructor can run.
    EXPECT_EQ(Counted::constructed, 0);
    // Within the maximum the same forms construct.
    Counted *fits = new ("GuiAlloc", "Counted", "one") Counted;
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(Counted::constructed, 1);
    EXPECT_EQ(fits->payload[199], 0);
    delete fits;
}

TEST(GuiAlloc, ReallocAboveTheMaximumKeepsTheBlock)
{
    char *block = static_cast<char *>(MemAlloc(1, 16, "t", "t", "t"));
    std::strcpy(block, "kept");
    testing::internal::CaptureStderr();
    MemSetSingleMaximum(32);
    // The result goes into its own variable, because assigning null to block would lose the only
    // pointer to memory that is still valid.
    void *refused = MemRealloc(block, 64, "t");
    MemSetSingleMaximum(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "MemRealloc: allocation over maximum size\n");
    EXPECT_EQ(refused, nullptr);
    EXPECT_STREQ(block, "kept");
    block = static_cast<char *>(MemRealloc(block, 64, "t"));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "kept");
    MemFree(block, "t");
}

TEST(GuiAlloc, FreeZeroStringsAndNewString)
{
    void *place = MemAlloc(1, 8, "t", "t", "t");
    MemFreeZero(&place, "t");
    EXPECT_EQ(place, nullptr);
    // The first call set the pointer to null, so repeating it does nothing. A null address in
    // place of the pointer's own is accepted as well.
    MemFreeZero(&place, "t");
    EXPECT_EQ(place, nullptr);
    MemFreeZero(nullptr, "t");

    // NewString turns null into an empty string that the caller owns and must free, whereas
    // MemStrdup passes null through.
    char *empty = NewString(nullptr, "t");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    MemFree(empty, "t");
    char *copy = NewString("label", "t");
    EXPECT_STREQ(copy, "label");
    MemFree(copy, "t");
    EXPECT_EQ(MemStrdup(nullptr, "a", "b"), nullptr);
    char *dup = MemStrdup("x", "a", "b");
    EXPECT_STREQ(dup, "x");
    MemFree(dup, "t");
}

TEST(GuiAlloc, SwitchedOffCheckerGivesFixedAnswers)
{
    testing::internal::CaptureStderr();
    MemPrintAll();
    MemStatisticByName(nullptr);
    EXPECT_EQ(MemWatchPointSet(nullptr, nullptr, nullptr, 0, 0, 0, 0), -1);
    std::string err = testing::internal::GetCapturedStderr();
    // There is one line per call, in call order; the last two calls write the same text.
    EXPECT_EQ(err, "MemPrintAll: memory check disabled\nMemAlloc: memory-check disabled\n"
                   "MemAlloc: memory-check disabled\n");
    EXPECT_EQ(MemWatchPointDelete(3), 0);
    EXPECT_EQ(MemCheckIfInvalid(&err), -1);
    EXPECT_EQ(MemGetMemoryForAddress(&err), nullptr);
    // Both start at 5, so the zeros checked below show that the call really writes its results.
    // The third pointer may be null.
    int bytes = 5, count = 5;
    MemMemoryConsumption(&bytes, &count, nullptr);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(count, 0);
}
