// hvkstathung: a status program that gets ready and then never answers, for the time-out tests.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <unistd.h>
#include "common/unx/linux/virtstatarea.h"

static const char trSrcFile[] = "hvkstathung.cpp";

static volatile sig_atomic_t semSetId = -1;

// Like hvkstat: a test that ends without its clean-up leaves no semaphore set behind.
static void clientGone(int)
{
    if (semSetId >= 0)
        semctl(semSetId, 0, IPC_RMID);
    _exit(0);
}

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    signal(SIGTERM, clientGone);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    void *p = shmat(atoi(argv[1]), nullptr, 0);
    if (p == (void *)-1)
        return 1;
    hvkStatArea_t *area = static_cast<hvkStatArea_t *>(p);
    semSetId = area->semId;
    area->result = 0;
    hvkSemSet(area->semId, 1, 1);
    hvkSemSet(area->semId, 0, 0);
    // Like a status call stuck on a server that went away.
    for (;;)
        pause();
}
