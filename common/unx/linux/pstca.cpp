// Semaphores, segment facts, starting and reaping the agent, the SIGCHLD chain and descriptor clean-up over Linux calls.
#include "common/unx/pstca.h"
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <linux/close_range.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include "common/ut/trace.h"
#include "common/ut/hvrc.h"

// Wraps System V semaphores and shared memory, child processes and SIGCHLD handling in calls that
// report plain result codes. The semaphore calls turn errno into PS_SEM_ codes, keeping an
// interrupted call apart from a failed one so that the caller decides whether to repeat it.
// psSpawnAgent reports a failed exec through the child's exit code, which psWaitChild collects and
// psChildEnd unpacks. psInstallChildHandler keeps the SIGCHLD action it replaces in file-level
// state, and psChainChildHandler passes the signal on to that action.
static const char trSrcFile[] = "pstca.cpp";

// The agent's exit codes travel in 8 bits.
static_assert(PS_SPAWN_NOT_FOUND < 256 && PS_SPAWN_NO_ACCESS < 256 && PS_SPAWN_OTHER < 256,
              "exit codes fit a wait status");

// The caller of semctl has to define this union itself. SETVAL reads val and IPC_STAT writes
// through buf.
union semun_t {
    int val;
    struct semid_ds *buf;
    unsigned short *array;
};

// IPC_PRIVATE makes a new set each time, with semaphores numbered 0 and 1, open to the owning user
// only. The result is -1 on failure. The set outlives the process until it is removed.
int32 pkSemCreatePair()
{
    return (int32)semget(IPC_PRIVATE, 2, IPC_CREAT | IPC_EXCL | 0600);
}

int pkSemSetVal(int32 semId, int num, int value)
{
    semun_t arg;
    arg.val = value;
    if (semctl(semId, num, SETVAL, arg) == 0)
        return PS_SEM_OK;
    // errno is read straight after the failed call, before anything else can change it.
    return errno == EINTR ? PS_SEM_INTERRUPTED : PS_SEM_FAILED;
}

// Blocks until the semaphore's value is 0. A signal handler ends the wait with PS_SEM_INTERRUPTED
// even under SA_RESTART, because semop is not restarted; removal of the set ends it with
// PS_SEM_FAILED.
int pkSemWaitZero(int32 semId, int num)
{
    struct sembuf op;
    op.sem_num = (unsigned short)num;
    op.sem_op = 0;
    op.sem_flg = 0;
    if (semop(semId, &op, 1) == 0)
        return PS_SEM_OK;
    return errno == EINTR ? PS_SEM_INTERRUPTED : PS_SEM_FAILED;
}

int pkSemWaitZeroFor(int32 semId, int num, uint32 seconds)
{
    struct sembuf op;
    op.sem_num = (unsigned short)num;
    op.sem_op = 0;
    op.sem_flg = 0;
    struct timespec limit;
    limit.tv_sec = (time_t)seconds;
    limit.tv_nsec = 0;
    // Zero seconds means no time limit, not an immediate return. Without IPC_NOWAIT, EAGAIN can
    // only mean that the limit ran out.
    if (semtimedop(semId, &op, 1, seconds != 0 ? &limit : nullptr) == 0)
        return PS_SEM_OK;
    if (errno == EAGAIN)
        return PS_SEM_TIMEOUT;
    return errno == EINTR ? PS_SEM_INTERRUPTED : PS_SEM_FAILED;
}

int pkSemHandOver(int32 semId, int up, int down)
{
    // Done in order on the values as they change: up must be 0, becomes 1, and down gives its 1.
    struct sembuf ops[3];
    ops[0].sem_num = (unsigned short)up;
    ops[0].sem_op = 0;
    ops[0].sem_flg = IPC_NOWAIT;
    ops[1].sem_num = (unsigned short)up;
    ops[1].sem_op = 1;
    ops[1].sem_flg = IPC_NOWAIT;
    ops[2].sem_num = (unsigned short)down;
    ops[2].sem_op = -1;
    ops[2].sem_flg = IPC_NOWAIT;
    // The three operations take effect together or not at all. With up 0 and down 1 the result is
    // up 1 and down 0; with down already 0 the call gives PS_SEM_BUSY and up stays 0.
    if (semop(semId, ops, 3) == 0)
        return PS_SEM_OK;
    if (errno == EAGAIN)
        return PS_SEM_BUSY;
    return errno == EINTR ? PS_SEM_INTERRUPTED : PS_SEM_FAILED;
}

int pkShmStat(int32 shmId, psIpcStat_t *out)
{
    struct shmid_ds ds;
    if (shmctl(shmId, IPC_STAT, &ds) != 0)
        return -1;
    out->creatorUid = (uint32)ds.shm_perm.cuid;
    out->ownerUid = (uint32)ds.shm_perm.uid;
    out->mode = (uint32)ds.shm_perm.mode;
    out->creatorPid = (int32)ds.shm_cpid;
    out->size = (uint64)ds.shm_segsz;
    return 0;
}

int pkSemStat(int32 semId, psIpcStat_t *out)
{
    struct semid_ds ds;
    semun_t arg;
    arg.buf = &ds;
    if (semctl(semId, 0, IPC_STAT, arg) != 0)
        return -1;
    out->creatorUid = (uint32)ds.sem_perm.cuid;
    out->ownerUid = (uint32)ds.sem_perm.uid;
    out->mode = (uint32)ds.sem_perm.mode;
    // The kernel's semaphore record has no creator process and no byte size, unlike that of a
    // segment, so fixed values fill these fields.
    out->creatorPid = -1;
    out->size = 0;
    return 0;
}

void *pkShmAttach(int32 shmId)
{
    void *p = shmat(shmId, nullptr, 0);
    // shmat reports failure as the address -1, which a null test would miss.
    return p == (void *)-1 ? nullptr : p;
}

// The parent gets the child's process id, or -1 when fork fails. Only the child writes *childPid,
// so the parent sees that value only if it lies in memory shared across fork. The child never
// returns from here: it becomes the agent or exits with a PS_SPAWN_ code.
int32 psSpawnAgent(const char *path, char *const argv[], volatile int32 *childPid)
{
    pid_t pid = fork();
    if (pid != 0)
        return (int32)pid;
    *childPid = (int32)getpid();
    execv(path, argv);
    int e = errno;
    if (e == ENOENT) {
        trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, "TCA file '%s' not found by execl().\n", path);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        _exit(PS_SPAWN_NOT_FOUND);
    }
    if (e == EACCES || e == EPERM) {
        trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED,
                    "Unable to access trusted communication agent '%s'.\n", path);
        _exit(PS_SPAWN_NO_ACCESS);
    }
    trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, "Unexpected error invoking TCA, errno = %d.\n", e);
    _exit(PS_SPAWN_OTHER);
}

int32 psWaitChild(int32 pid, int *status, int noHang)
{
    // waitpid takes 0 and negative numbers as groups of children, so they are refused here.
    if (pid <= 0)
        return -1;
    for (;;) {
        pid_t r = waitpid((pid_t)pid, status, noHang ? WNOHANG : 0);
        // 0 comes back only with noHang, when the child has not ended yet; *status is then not
        // meaningful.
        if (r >= 0)
            return (int32)r;
        if (errno != EINTR)
            return -1;
    }
}

// Returns 1 with the exit code, 2 with the signal number, or 0 with the raw status. A child that
// called _exit(3) gives 1 and code 3; one ended by SIGKILL gives 2 and code 9.
int psChildEnd(int status, int32 *code)
{
    if (WIFEXITED(status)) {
        *code = WEXITSTATUS(status);
        return 1;
    }
    if (WIFSIGNALED(status)) {
        *code = WTERMSIG(status);
        return 2;
    }
    *code = status;
    return 0;
}

void psKillChild(int32 pid)
{
    // kill with 0 or a negative number would signal a whole process group, or with -1 every
    // process it may reach.
    if (pid > 0)
        kill((pid_t)pid, SIGKILL);
}

static psChildHandler_t ourHandler = nullptr;
static struct sigaction previous;
static bool previousKept = false;

int psInstallChildHandler(psChildHandler_t handler)
{
    struct sigaction old;
    if (sigaction(SIGCHLD, nullptr, &old) != 0)
        return -1;
    // A repeated install finds our own handler in place and must not save it as the previous one,
    // or the action to chain to would be lost.
    if (!(ourHandler == handler && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == handler)) {
        previous = old;
        previousKept = true;
    }
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    // SIGCHLD is blocked while the handler runs, so it is not entered again.
    sigaddset(&sa.sa_mask, SIGCHLD);
    sa.sa_flags = SA_RESTART;
    if (sigaction(SIGCHLD, &sa, nullptr) != 0)
        return -1;
    ourHandler = handler;
    return 0;
}

void psChainChildHandler(int signal)
{
    if (!previousKept)
        return;
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction != nullptr)
            previous.sa_sigaction(signal, nullptr, nullptr);
        return;
    }
    // SIG_DFL and SIG_IGN are markers, not functions to call, and calling our own handler from the
    // chain would recurse without end.
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
        previous.sa_handler != ourHandler && previous.sa_handler != nullptr)
        previous.sa_handler(signal);
}

void psCloseDescriptorsFrom3(int keep)
{
    // close_range never walks a table of a million possible descriptors one by one.
    if (keep < 3) {
        syscall(SYS_close_range, 3u, ~0u, 0u);
        return;
    }
    // With keep 7 the ranges are 3 to 6 and 8 upward. With keep 3 the lower range would be 3 to 2,
    // which the kernel rejects, so it is skipped.
    if (keep > 3)
        syscall(SYS_close_range, 3u, (unsigned)keep - 1, 0u);
    syscall(SYS_close_range, (unsigned)keep + 1, ~0u, 0u);
}

void psAlarm(uint32 seconds)
{
    alarm(seconds);
}

void psPause()
{
    pause();
}

int32 psGetParentPid()
{
    return (int32)getppid();
}

int32 psGetProcessId()
{
    return (int32)getpid();
}

// Returns 0 only for a regular file owned by root, with the set-user-ID bit, that the real user
// may execute. stat follows symbolic links, so the facts are those of the target.
RetCode psCheckAgentFile(const char *path)
{
    struct stat st;
    if (stat(path, &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return PS_SPAWN_NOT_FOUND;
        if (errno == EACCES)
            return PS_SPAWN_NO_ACCESS;
        return RC_AGENT_NOT_ROOT;
    }
    if (st.st_uid != 0 || !(st.st_mode & S_ISUID) || !S_ISREG(st.st_mode))
        return RC_AGENT_NOT_ROOT;
    if (access(path, X_OK) != 0)
        return PS_SPAWN_NO_ACCESS;
    return 0;
}
