// Private shared-memory segments over SysV shm: create, hand to the real user, attach, remove.
#include "common/unx/psshm.h"
#include <cerrno>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include "common/ut/trace.h"

static const char trSrcFile[] = "psshm.cpp";

void *pkShmMalloc(int32 size, int32 *id)
{
    *id = -1;
    if (size <= 0)
        return nullptr;
    int shmId = shmget(IPC_PRIVATE, (size_t)size, IPC_CREAT | IPC_EXCL | 0600);
    if (shmId == -1) {
        TRACE(TR_TRUSTED, "pkShmMalloc: shmget of %d bytes failed, errno = %d\n", size, errno);
        return nullptr;
    }

    // A set-user-id program creates the segment as root; the agent checks the real user.
    struct shmid_ds ds;
    if (shmctl(shmId, IPC_STAT, &ds) == 0) {
        ds.shm_perm.uid = getuid();
        if (shmctl(shmId, IPC_SET, &ds) != 0)
            TRACE(TR_TRUSTED, "pkShmMalloc: owner change failed, errno = %d\n", errno);
    }

    void *shrMemP = shmat(shmId, nullptr, 0);
    if (shrMemP == (void *)-1) {
        trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED,
                    "Unable to attach shared memory block, errno = %d.\n", errno);
        shmctl(shmId, IPC_RMID, nullptr);
        return nullptr;
    }
    if (Trace[TR_TRUSTED] || Trace[TR_GENERAL])
        trPrintf(trSrcFile, __LINE__, "Value of shrMemP (sys-client): %p\n", shrMemP);
    *id = shmId;
    return shrMemP;
}

void pkReleaseShrMem(int32 id, void *address)
{
    if (id == -1)
        return;
    if (address)
        shmdt(address);
    shmctl(id, IPC_RMID, nullptr);
}

void pkShmMarkRemoved(int32 id)
{
    if (id != -1 && shmctl(id, IPC_RMID, nullptr) != 0)
        TRACE(TR_TRUSTED, "pkShmMarkRemoved: segment %d, errno = %d\n", (int)id, errno);
}
