// Status calls through the status program hvkstat: starting it, the shared area, requests with a time limit, clean-up.
#include "common/unx/virtstat.h"
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include "common/unx/linux/virtstatarea.h"
#include "common/unx/psident.h"
#include "common/unx/psproc.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "virtstat.cpp";

#define HVK_STAT_PROGRAM "hvkstat"
#define HVK_DEFAULT_DIR "/usr/holv/"

// Process-wide state. The pids are read by the child-death handler.
static volatile sig_atomic_t statPid = -1;
static int32 shmId = -1;
static int32 semSetId = -1;
static hvkStatArea_t *area = nullptr;
static hvBool_t unusable = bFalse;
static hvkNfsTimeoutSource_t timeoutSource = nullptr;
// Killed status programs that had not ended yet when we gave up waiting for them.
enum { LINGER_SLOTS = 8 };
static volatile sig_atomic_t lingering[LINGER_SLOTS];

void hvkSetNfsTimeoutSource(hvkNfsTimeoutSource_t source)
{
    timeoutSource = source;
}

int32 hvkStatProgramPid()
{
    return (int32)statPid;
}

void hvkNFSForgetUnusable()
{
    unusable = bFalse;
}

static const char *kindName(int32 kind)
{
    static const char *const names[] = {"statfs", "statvfs", "stat", "lstat", "fullstat"};
    return (kind >= 0 && kind <= HVK_STAT_KIND_FULLSTAT) ? names[kind] : "unknown";
}

static bool traceOn()
{
    return Trace[TR_GENERAL] || Trace[TR_FILEOPS] || Trace[TR_FS];
}

// ---------------------------------------------------------------- our children

// Reaps only the status programs, never another child of the process.
static void reapOurs()
{
    int st;
    pid_t pid = (pid_t)statPid;
    if (pid > 0 && waitpid(pid, &st, WNOHANG) == pid)
        statPid = -1;
    for (int i = 0; i < LINGER_SLOTS; i++) {
        pid_t old = (pid_t)lingering[i];
        if (old <= 0)
            continue;
        pid_t r = waitpid(old, &st, WNOHANG);
        if (r == old || (r < 0 && errno == ECHILD))
            lingering[i] = 0;
    }
}

static void hvkDeadChild(int)
{
    int saved = errno;
    reapOurs();
    errno = saved;
}

void hvkNoteChildEnded(int32 pid)
{
    if (pid <= 0)
        return;
    if ((int32)statPid == pid)
        statPid = -1;
    for (int i = 0; i < LINGER_SLOTS; i++)
        if ((int32)lingering[i] == pid)
            lingering[i] = 0;
}

static void installChildHandler()
{
    struct sigaction old;
    if (sigaction(SIGCHLD, nullptr, &old) != 0)
        return;
    // Someone else's handler (the agent's) stays; an ignored SIGCHLD stays ignored.
    if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
        return;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = hvkDeadChild;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGCHLD, &sa, nullptr);
}

static bool statusProgramAlive()
{
    pid_t pid = (pid_t)statPid;
    if (pid <= 0)
        return false;
    int st;
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) {
        statPid = -1;
        return false;
    }
    return true;
}

// A killed program normally ends at once; one stuck in a dead server's call may take a while,
// and is then left to the child-death handler and the next calls.
static void reapKilled(pid_t pid)
{
    for (int i = 0; i < 200; i++) {
        int st;
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return;
        psDelay(10000);
    }
    for (int i = 0; i < LINGER_SLOTS; i++) {
        if (lingering[i] == 0) {
            lingering[i] = pid;
            return;
        }
    }
}

void hvkcleanUpShared()
{
    pid_t pid = (pid_t)statPid;
    if (pid > 0) {
        kill(pid, SIGKILL);
        reapKilled(pid);
        statPid = -1;
    }
    reapOurs();
    if (semSetId != -1) {
        semctl(semSetId, 0, IPC_RMID);
        semSetId = -1;
    }
    if (area != nullptr) {
        shmdt(area);
        area = nullptr;
    }
    if (shmId != -1) {
        shmctl(shmId, IPC_RMID, nullptr);
        shmId = -1;
    }
}

// ---------------------------------------------------------------- starting hvkstat

RetCode GetProgramPath(char *buffer, size_t size)
{
    char dir[PATH_MAX];
    // A privileged process takes its helper only from its own installation.
    const char *env = psIsPrivileged() ? nullptr : getenv("HVK_DIR");
    if (env != nullptr && env[0] != '\0') {
        if (strlen(env) >= sizeof dir)
            return RC_NAME_TOO_LONG;
        strcpy(dir, env);
    } else if (psGetProgramDir(dir, sizeof dir) != RC_OK) {
        strcpy(dir, HVK_DEFAULT_DIR);
    }
    size_t dl = strlen(dir);
    const char *slash = (dl > 0 && dir[dl - 1] == '/') ? "" : "/";
    int n = snprintf(buffer, size, "%s%s%s", dir, slash, HVK_STAT_PROGRAM);
    if (n < 0 || (size_t)n >= size) {
        if (size > 0)
            buffer[0] = '\0';
        return RC_NAME_TOO_LONG;
    }
    TRACE(TR_GENERAL, "search path for hvkstat is %s.\n", buffer);
    struct stat st;
    return (stat(buffer, &st) == 0 && S_ISREG(st.st_mode)) ? RC_OK : RC_FILE_NOT_FOUND;
}

static int establishShrMem()
{
    shmId = shmget(IPC_PRIVATE, sizeof(hvkStatArea_t), IPC_CREAT | IPC_EXCL | 0600);
    if (shmId == -1) {
        trLogPrintf(trSrcFile, __LINE__, TR_GENERAL,
                    "Unable to allocate shared memory block, errno = %d.\n", errno);
        hvkcleanUpShared();
        return -1;
    }
    void *p = shmat(shmId, nullptr, 0);
    if (p == (void *)-1) {
        trLogPrintf(trSrcFile, __LINE__, TR_GENERAL,
                    "Unable to attach shared memory block, errno = %d.\n", errno);
        hvkcleanUpShared();
        return -1;
    }
    area = static_cast<hvkStatArea_t *>(p);
    memset(area, 0, sizeof *area);
    semSetId = semget(IPC_PRIVATE, 2, IPC_CREAT | IPC_EXCL | 0600);
    if (semSetId == -1) {
        trLogPrintf(trSrcFile, __LINE__, TR_GENERAL,
                    "Unable to allocate semaphores, errno = %d.\n", errno);
        hvkcleanUpShared();
        return -1;
    }
    area->semId = semSetId;
    area->clientWait = {0, 0, 0};
    area->statWait = {1, 0, 0};
    if (hvkSemSet(semSetId, 0, 1) != 0 || hvkSemSet(semSetId, 1, 0) != 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_GENERAL,
                    "Unable to initialize semaphores, errno = %d.\n", errno);
        hvkcleanUpShared();
        return -1;
    }
    // Not ready until hvkstat says so.
    area->result = -1;
    return 0;
}

static int startHvkstat(const char *path)
{
    installChildHandler();
    char idText[16];
    snprintf(idText, sizeof idText, "%d", (int)shmId);
    char arg0[] = HVK_STAT_PROGRAM;
    char *argv[] = {arg0, idText, nullptr};
    char *envp[] = {nullptr};

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The session socket and the open files are none of hvkstat's business.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // The child may end before its pid is recorded: hold the child-death signal till then.
    sigset_t chld, saved;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    sigprocmask(SIG_BLOCK, &chld, &saved);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, path, &actions, &attr, argv, envp);
    if (rc == 0)
        statPid = pid;
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    if (rc != 0) {
        if (rc == EAGAIN || rc == ENOMEM)
            trLogPrintf(trSrcFile, __LINE__, TR_GENERAL,
                        "Unable to create child process for hvkstat, errno = %d.\n", rc);
        else
            trLogPrintf(trSrcFile, __LINE__, TR_GENERAL,
                        "Unexpected error invoking hvkstat, errno = %d.\n", rc);
        return -1;
    }
    TRACE(TR_GENERAL, "hvkstat started as process %d with area %d\n", (int)pid, (int)shmId);
    return 0;
}

// ---------------------------------------------------------------- waiting

enum WaitResult { WAIT_ANSWERED, WAIT_TIMED_OUT, WAIT_GONE };

static int64 monotonicNs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

// Waits for semaphore 0 to reach 0, at most `seconds`. Looks at hvkstat every fifth of a second
// too, so that its end is seen even when another handler collected it.
static WaitResult waitForAnswer(int32 seconds)
{
    const int64 deadline = monotonicNs() + (int64)seconds * 1000000000;
    for (;;) {
        if (!statusProgramAlive())
            return WAIT_GONE;
        int64 left = deadline - monotonicNs();
        if (left <= 0)
            return WAIT_TIMED_OUT;
        if (left > 200000000)
            left = 200000000;
        struct timespec slice = {(time_t)(left / 1000000000), (long)(left % 1000000000)};
        struct sembuf op = {0, 0, 0};
        if (semtimedop(semSetId, &op, 1, &slice) == 0)
            return WAIT_ANSWERED;
        if (errno != EAGAIN && errno != EINTR)
            return WAIT_GONE;
    }
}

static void markUnusable(const char *path)
{
    unusable = bTrue;
    trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 17402, path);
    hvkcleanUpShared();
}

static void startStatusProgram(int32 seconds)
{
    hvkcleanUpShared();
    char path[PATH_MAX];
    if (GetProgramPath(path, sizeof path) != RC_OK) {
        markUnusable(path);
        return;
    }
    if (establishShrMem() != 0 || startHvkstat(path) != 0) {
        markUnusable(path);
        return;
    }
    if (waitForAnswer(seconds) != WAIT_ANSWERED || area->result != 0 || !statusProgramAlive()) {
        markUnusable(path);
        return;
    }
    // Both sides are attached now: the segment goes away with the last of them, even if the
    // client ends without cleaning up.
    shmctl(shmId, IPC_RMID, nullptr);
}

// ---------------------------------------------------------------- the call

static int directCall(const char *path, void *buffer, int32 kind)
{
    switch (kind) {
    case HVK_STAT_KIND_STATFS:
    case HVK_STAT_KIND_STATVFS:
        return statvfs(path, static_cast<struct statvfs *>(buffer));
    case HVK_STAT_KIND_STAT:
        return stat(path, static_cast<struct stat *>(buffer));
    default:
        return lstat(path, static_cast<struct stat *>(buffer));
    }
}

int hvkNFSstatAt(int dirFd, const char *name, const char *path, void *buffer, int32 kind)
{
    if (kind != HVK_STAT_KIND_STAT && kind != HVK_STAT_KIND_LSTAT) {
        errno = EINVAL;
        return -1;
    }
    if (dirFd < 0 || name == nullptr || buffer == nullptr ||
        (timeoutSource ? timeoutSource() : 0) >= 1)
        return hvkNFSsyscalls(path, 0, buffer, kind);
    if (traceOn())
        trPrintf(trSrcFile, __LINE__, "hvkNFSsyscall %s for path %s\n", kindName(kind),
                 path ? path : name);
    if (statPid > 0 || area != nullptr)
        hvkcleanUpShared();
    return fstatat(dirFd, name, static_cast<struct stat *>(buffer),
                   kind == HVK_STAT_KIND_STAT ? 0 : AT_SYMLINK_NOFOLLOW);
}

int hvkNFSsyscalls(const char *path, int32 extra, void *buffer, int32 kind)
{
    if (traceOn())
        trPrintf(trSrcFile, __LINE__, "hvkNFSsyscall %s for path %s\n", kindName(kind),
                 path ? path : "");
    if (path == nullptr || buffer == nullptr || kind < HVK_STAT_KIND_STATFS ||
        kind > HVK_STAT_KIND_LSTAT) {
        errno = EINVAL;
        return -1;
    }
    const int32 seconds = timeoutSource ? timeoutSource() : 0;
    if (seconds < 1) {
        if (statPid > 0 || area != nullptr)
            hvkcleanUpShared();
        return directCall(path, buffer, kind);
    }
    if (!unusable && !statusProgramAlive())
        startStatusProgram(seconds);
    // A path longer than the area holds is stat'ed directly rather than not at all.
    size_t pathLen = strlen(path);
    if (!statusProgramAlive() || area == nullptr || pathLen >= sizeof area->path)
        return directCall(path, buffer, kind);

    memcpy(area->path, path, pathLen + 1);
    area->kind = kind;
    area->extra = extra;
    area->callErrno = 0;
    area->result = -1;
    if (hvkSemSet(semSetId, 0, 1) != 0 || hvkSemSet(semSetId, 1, 0) != 0) {
        hvkcleanUpShared();
        return directCall(path, buffer, kind);
    }
    WaitResult w = waitForAnswer(seconds);
    if (w == WAIT_ANSWERED) {
        int32 result = area->result;
        if (result == 0) {
            size_t n = kind <= HVK_STAT_KIND_STATVFS ? sizeof(struct statvfs) : sizeof(struct stat);
            memcpy(buffer, area->record, n);
        }
        errno = area->callErrno;
        return result;
    }
    if (w == WAIT_TIMED_OUT) {
        if (traceOn())
            trPrintf(trSrcFile, __LINE__, "stat system call timed out.\n");
        trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 17400, (int)seconds, path);
    } else {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 17401, path);
    }
    hvkcleanUpShared();
    errno = ESTALE;
    return -1;
}
