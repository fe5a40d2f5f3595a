// System information, platform start-up and shut-down, shell commands, signal installation and semaphore removal.
#include "common/unx/psproc.h"
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/sem.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Keeps the process-wide system information and runs shell commands, signal set-up and semaphore
// removal. hvGetSystemInfo fills one static structure on first use; psInitialization adds the
// program identity and private record, and psUnInitialization frees both. psCmdExecute and
// psCmdStart fork a child that goes through runCommandChild: the first can wait for the result
// itself, the second hands out a pid for psCmdReap to poll. Nothing here locks the shared
// structure.
static const char trSrcFile[] = "osutl.cpp";

static gosSystemInfo_t gosSystemInfo;
static hvBool_t gosBuilt = bFalse;

// The buffer must hold PS_OS_LEVEL_CHARS + 1 bytes; a longer release text is cut to fit, and a
// null one leaves just the prefix.
void psFormatOsLevel(const char *release, char *out)
{
    snprintf(out, PS_OS_LEVEL_CHARS + 1, "OM-B %s", release ? release : "");
}

gosSystemInfo_t *hvGetSystemInfo()
{
    if (!gosBuilt) {
        memset(&gosSystemInfo, 0, sizeof gosSystemInfo);
        gosSystemInfo.platformClass = 1;
        struct utsname u;
        psFormatOsLevel(uname(&u) == 0 ? u.release : "", gosSystemInfo.osLevel);
        gosSystemInfo.privRecord =
            static_cast<psPrivRecord_t *>(HV_CALLOC(1, sizeof(psPrivRecord_t)));
        gosBuilt = bTrue;
    }
    return &gosSystemInfo;
}

// If psWhoAmI fails, its code is returned and the structure keeps the identity and record it had.
// If only psExtPConstructor yields null, the new identity is stored but the present record stays.
int psInitialization(char **argv)
{
    gosSystemInfo_t *info = hvGetSystemInfo();
    info->argv = argv;
    char *identity = nullptr;
    int rc = psWhoAmI(argv && argv[0] ? argv[0] : "", &identity);
    if (rc == 0) {
        if (info->programIdentity)
            HV_FREE(info->programIdentity);
        info->programIdentity = identity;
        psPrivRecord_t *rec = psExtPConstructor(identity);
        if (rec != nullptr) {
            if (info->privRecord)
                HV_FREE(info->privRecord);
            info->privRecord = rec;
        }
    }
    return rc;
}

void psUnInitialization()
{
    if (!gosBuilt)
        return;
    if (gosSystemInfo.programIdentity)
        HV_FREE(gosSystemInfo.programIdentity);
    if (gosSystemInfo.privRecord)
        HV_FREE(gosSystemInfo.privRecord);
    // Clearing the pointers makes a second call harmless. gosBuilt stays true, so hvGetSystemInfo
    // afterwards returns the structure with both pointers null instead of building it again.
    gosSystemInfo.programIdentity = nullptr;
    gosSystemInfo.privRecord = nullptr;
}

// ---------------------------------------------------------------- shell commands

// The child of psCmdExecute: only async-signal-safe work, and _exit, so that the parent's
// copied stdio buffers are never written twice.
[[noreturn]] static void runCommandChild(const char *command)
{
    if (psIsPrivileged()) {
        // A configured command is the user's: it runs with the user's own rights.
        gid_t g = getgid();
        uid_t u = getuid();
        // The group goes first, because a process that has given up its privileged user id may no
        // longer change its group. Setting the real, effective and saved ids together leaves none
        // to switch back to.
        if (setresgid(g, g, g) != 0 || setresuid(u, u, u) != 0)
            _exit(PS_CMD_EXEC_FAILED);
    }
    // Ignored signals and the blocked mask survive exec, so the shell would otherwise inherit this
    // process's settings.
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execl("/bin/sh", "sh", "-c", command, (char *)nullptr);
    int err = errno;
    dprintf(STDERR_FILENO, "%s: %s\n", command, strerror(err));
    _exit(PS_CMD_EXEC_FAILED);
}

// With wait set, returns the raw wait status, not the exit code: a command that exits with 3 gives
// 768 (3 << 8), which psCmdExitCode turns back into 3. A status that cannot be collected gives -1,
// a failed fork RC_CMD_FORK_FAILED. Without wait the result is 0 as soon as the child exists.
int psCmdExecute(const char *command, int wait)
{
    // An ignored SIGCHLD makes the system reap the child itself, and its status would be lost.
    struct sigaction oldChld;
    hvBool_t restoreChld = bFalse;
    if (wait && sigaction(SIGCHLD, nullptr, &oldChld) == 0 && !(oldChld.sa_flags & SA_SIGINFO) &&
        oldChld.sa_handler == SIG_IGN) {
        struct sigaction dfl;
        memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        restoreChld = sigaction(SIGCHLD, &dfl, nullptr) == 0 ? bTrue : bFalse;
    }

    pid_t pid = fork();
    if (pid < 0) {
        perror("Schedule command fork error ");
        if (restoreChld)
            sigaction(SIGCHLD, &oldChld, nullptr);
        return (int)RC_CMD_FORK_FAILED;
    }
    if (pid == 0)
        runCommandChild(command);

    TRACE(TR_GENERAL, "psCmdExecute: child %d runs \"%s\"\n", (int)pid, command);
    int status = 0;
    if (wait) {
        // Only this child: another one (the agent, the status program) is not ours to reap.
        for (;;) {
            pid_t r = waitpid(pid, &status, 0);
            if (r == pid)
                break;
            if (r < 0 && errno == EINTR)
                continue;
            TRACE(TR_GENERAL, "psCmdExecute: status of child %d lost, errno = %d\n", (int)pid, errno);
            status = -1;
            break;
        }
    }
    if (restoreChld)
        sigaction(SIGCHLD, &oldChld, nullptr);
    return status;
}

int psCmdStart(const char *command, int *pidOut)
{
    pid_t pid = fork();
    if (pid < 0) {
        perror("Schedule command fork error ");
        return (int)RC_CMD_FORK_FAILED;
    }
    if (pid == 0)
        runCommandChild(command);
    TRACE(TR_GENERAL, "psCmdStart: child %d runs \"%s\"\n", (int)pid, command);
    if (pidOut)
        *pidOut = (int)pid;
    return 0;
}

// Never blocks. 0 means the child is still running; 1 means it was reaped or waitpid failed, so
// polling can stop either way. The exit status is dropped.
int psCmdReap(int pid)
{
    int status = 0;
    pid_t r = waitpid((pid_t)pid, &status, WNOHANG);
    return r == 0 ? 0 : 1;
}

// ---------------------------------------------------------------- signals and semaphores

int pkInstallSignalHandler(int signal, psSigHandler_t handler)
{
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    // Without SA_RESTART a caught signal can end a blocking call with EINTR, which is why the
    // waitpid loop in psCmdExecute retries.
    sa.sa_flags = 0;
    return sigaction(signal, &sa, nullptr) == 0 ? 0 : -1;
}

// An id of -1 stands for no set. Removal wakes every process blocked on the set with an error;
// hvkstat's main loop relies on that to end.
void pkDeleteSemaphores(int32 semId)
{
    if (semId == -1)
        return;
    if (semctl(semId, 0, IPC_RMID) != 0)
        TRACE(TR_TRUSTED, "pkDeleteSemaphores: removing set %d failed, errno = %d\n", semId, errno);
}
