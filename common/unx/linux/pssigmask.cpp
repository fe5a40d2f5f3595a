// Signal handlers through sigaction; SIGCHLD unblocked and the caller's signal mask restored, through pthread_sigmask.
#include "common/unx/pssigmask.h"
#include <pthread.h>
#include <csignal>
#include <cstring>

static_assert(sizeof(sigset_t) <= sizeof(psSigMask_t), "the opaque mask holds a sigset_t");

// pthread_sigmask is sigprocmask in a single-threaded process and still defined in a threaded
// one, where the library runs in whichever thread called it.
int psUnblockSigChild(psSigMask_t *saved)
{
    if (saved == nullptr)
        return -1;
    sigset_t chld, old;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    if (pthread_sigmask(SIG_UNBLOCK, &chld, &old) != 0)
        return -1;
    memset(saved, 0, sizeof(*saved));
    memcpy(saved, &old, sizeof(old));
    return 0;
}

int psRestoreSigMask(const psSigMask_t *saved)
{
    if (saved == nullptr)
        return -1;
    sigset_t old;
    memcpy(&old, saved, sizeof(old));
    return pthread_sigmask(SIG_SETMASK, &old, nullptr) == 0 ? 0 : -1;
}

int install_sig_handler(int sig, void (*handler)(int))
{
    struct sigaction sa;
    memset(&sa, 0, sizeof(sa));
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_NOCLDSTOP;
    return sigaction(sig, &sa, nullptr);
}
