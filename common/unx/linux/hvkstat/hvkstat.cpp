// hvkstat: the status program that makes stat, lstat and statvfs calls for a client through a shared area.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <unistd.h>
#include "common/unx/linux/virtstatarea.h"

static const char trSrcFile[] = "hvkstat.cpp";

static volatile sig_atomic_t semSetId = -1;

// The client is gone without its clean-up: the semaphore set would outlive both of us.
static void clientGone(int)
{
    if (semSetId >= 0)
        semctl(semSetId, 0, IPC_RMID);
    _exit(0);
}

static hvkStatArea_t *attachArea(const char *idText)
{
    char *end = nullptr;
    errno = 0;
    long id = strtol(idText, &end, 10);
    if (errno != 0 || end == idText || *end != '\0' || id < 0 || id > INT32_MAX)
        return nullptr;
    // A client that dies must not leave us waiting on its semaphores.
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = clientGone;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    struct shmid_ds ds;
    if (shmctl((int)id, IPC_STAT, &ds) != 0 || ds.shm_segsz < sizeof(hvkStatArea_t) ||
        ds.shm_cpid != getppid())
        return nullptr;
    void *p = shmat((int)id, nullptr, 0);
    return p == (void *)-1 ? nullptr : static_cast<hvkStatArea_t *>(p);
}

// Ready, or answered: result first, then our own semaphore up, then the client's down.
static bool release(const hvkStatArea_t *area)
{
    return hvkSemSet(area->semId, 1, 1) == 0 && hvkSemSet(area->semId, 0, 0) == 0;
}

static void serve(hvkStatArea_t *area)
{
    char path[HVK_STAT_PATH_SIZE];
    memcpy(path, area->path, sizeof path);
    path[sizeof path - 1] = '\0';
    union {
        struct stat st;
        struct statvfs vfs;
    } rec;
    memset(&rec, 0, sizeof rec);
    int r;
    size_t n = 0;
    errno = 0;
    switch (area->kind) {
    case HVK_STAT_KIND_STATFS:
    case HVK_STAT_KIND_STATVFS:
        r = statvfs(path, &rec.vfs);
        n = sizeof rec.vfs;
        break;
    case HVK_STAT_KIND_STAT:
        r = stat(path, &rec.st);
        n = sizeof rec.st;
        break;
    case HVK_STAT_KIND_LSTAT:
        r = lstat(path, &rec.st);
        n = sizeof rec.st;
        break;
    default:
        r = -1;
        errno = EINVAL;
        break;
    }
    area->callErrno = errno;
    if (r == 0)
        memcpy(area->record, &rec, n);
    area->result = r;
}

// Started by the client as "hvkstat <shared-memory id>", never by users: it prints nothing.
// Exit status 0 when the client removed the area, 1 when the area cannot be used, 2 for a
// wrong command line. It ends with its client.
int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    hvkStatArea_t *area = attachArea(argv[1]);
    if (area == nullptr)
        return 1;
    semSetId = area->semId;
    area->result = 0;
    if (!release(area))
        return 1;
    for (;;) {
        struct sembuf wait = {1, 0, 0};
        if (semop(area->semId, &wait, 1) != 0) {
            if (errno == EINTR)
                continue;
            return 0;   // the client removed the set
        }
        serve(area);
        if (!release(area))
            return 0;
    }
}
