// Private shared-memory segments: created for the real user with mode 0600, removed on release.
#include <gtest/gtest.h>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include "common/unx/psshm.h"

TEST(SharedMemory, SegmentIsPrivateAndRemovedOnRelease)
{
    int32 id = -7;
    char *p = static_cast<char *>(pkShmMalloc(10000, &id));
    ASSERT_NE(nullptr, p);
    ASSERT_NE(-1, id);
    struct shmid_ds ds;
    ASSERT_EQ(0, shmctl(id, IPC_STAT, &ds));
    EXPECT_EQ(10000u, ds.shm_segsz);
    EXPECT_EQ(getuid(), ds.shm_perm.uid);
    EXPECT_EQ(0600, ds.shm_perm.mode & 0777);
    memset(p, 0x5A, 10000);

    pkReleaseShrMem(id, p);
    EXPECT_NE(0, shmctl(id, IPC_STAT, &ds));
    pkReleaseShrMem(-1, nullptr);
}

TEST(SharedMemory, ImpossibleSizesAreRefused)
{
    for (int32 size : {0, -1}) {
        int32 id = 5;
        EXPECT_EQ(nullptr, pkShmMalloc(size, &id)) << size;
        EXPECT_EQ(-1, id);
    }
}
