// File and volume specifications: the values at creation, the setters and their cached-name flags, release with the pool.
#include <gtest/gtest.h>
#include "common/filem/fmspec.h"
#include "common/mem/mempool.h"
#include "common/ut/hvrc.h"
#include "test/common/opt/heapcount.h"

namespace {

TEST(FmSpec, CreationValuesSettersAndRelease)
{
    mpDestroy(mpCreate(2));
    uint32 before = HeapBusyBlocks();
    fileSpec_t *spec = fmNewFileSpec("/home", nullptr, "/a.txt");
    ASSERT_NE(nullptr, spec);
    EXPECT_STREQ("/home", spec->fs);
    EXPECT_STREQ("", spec->hl);
    EXPECT_STREQ("/a.txt", spec->ll);
    EXPECT_STREQ("", spec->volume);
    EXPECT_EQ('/', spec->dirDelimiter);
    EXPECT_STREQ("/", spec->volDelimiter);
    EXPECT_STREQ("/", spec->dirDelimiterText);
    EXPECT_EQ('\\', spec->srvDelimiter);
    EXPECT_EQ(9u, spec->tsaType);
    EXPECT_EQ(0u, spec->fsID);

    // Changing the file space makes every composed name stale; the file name only two of them.
    spec->fullNameValid = spec->fullPathValid = spec->ntwFullNameValid = 1;
    EXPECT_EQ(RC_OK, fmSetFileName(spec, "/b"));
    EXPECT_EQ(0u, spec->fullNameValid);
    EXPECT_EQ(1u, spec->fullPathValid);
    EXPECT_EQ(0u, spec->ntwFullNameValid);
    spec->fullNameValid = spec->ntwFullNameValid = 1;
    EXPECT_EQ(RC_OK, fmSetFileSpace(spec, nullptr));
    EXPECT_STREQ("", spec->fs);
    EXPECT_EQ(0u, spec->fullNameValid + spec->fullPathValid + spec->ntwFullNameValid);
    EXPECT_EQ(RC_OK, fmSetPathName(spec, "/src"));
    EXPECT_STREQ("/src", spec->hl);
    EXPECT_EQ(RC_OK, fmSetfsID(spec, 42));
    EXPECT_EQ(42u, spec->fsID);
    fmDeleteFileSpec(spec);
    fmDeleteFileSpec(nullptr);

    volSpec_t *vs = fmNewVolSpec(nullptr);
    ASSERT_NE(nullptr, vs);
    EXPECT_STREQ("", vs->fs);
    EXPECT_EQ('/', vs->dirDelimiter);
    EXPECT_EQ(9u, vs->tsaType);
    EXPECT_EQ(RC_OK, fmSetVolFileSpace(vs, "/var"));
    EXPECT_STREQ("/var", vs->fs);
    fmDeleteVolSpec(vs);
    EXPECT_EQ(before, HeapBusyBlocks());
}

} // namespace
