// Process services: system information, start-up, shell commands, keys, delays, file copy and the inert hooks.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "common/unx/pkfile.h"
#include "common/unx/psbackup.h"
#include "common/unx/psident.h"
#include "common/unx/psproc.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvhost.h"
#include "test/common/unx/unx_testutil.h"

// The program's host, its switchProcess counted: pkCopyFile calls it once per line.
static int switchCalls = 0;
static void countSwitch(int)
{
    switchCalls++;
}
[[maybe_unused]] static const bool hostInstalled = [] {
    static const hvHost_t host = {countSwitch, nullptr, nullptr, nullptr, nullptr};
    hvSetHost(&host);
    return true;
}();

TEST(SystemInfo, RecordAndOsLevel)
{
    char level[PS_OS_LEVEL_SIZE];
    psFormatOsLevel("5.43", level);
    EXPECT_STREQ("OM-B 5.43", level);
    psFormatOsLevel("6.1.0-18-amd64", level);
    EXPECT_STREQ("OM-B 6.1.", level);

    gosSystemInfo_t *info = hvGetSystemInfo();
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(info, hvGetSystemInfo());
    EXPECT_EQ(1u, info->platformClass);
    EXPECT_EQ(0u, info->platformFlag1);
    EXPECT_EQ(0u, info->platformFlag2);
    struct utsname u;
    ASSERT_EQ(0, uname(&u));
    psFormatOsLevel(u.release, level);
    EXPECT_STREQ(level, info->osLevel);
}

TEST(SystemInfo, InitializationTakesTheProgramFromTheKernel)
{
    // argv[0] is what a caller chooses; the identity must not follow it.
    char fake[] = "/tmp/not-this-program";
    char *argv[] = {fake, nullptr};
    ASSERT_EQ(0, psInitialization(argv));
    gosSystemInfo_t *info = hvGetSystemInfo();
    EXPECT_EQ(argv, info->argv);
    char dir[PATH_MAX];
    ASSERT_EQ(0u, psGetProgramDir(dir, sizeof dir));
    ASSERT_NE(nullptr, info->programIdentity);
    EXPECT_STREQ(dir, info->programIdentity);
    EXPECT_EQ('/', dir[strlen(dir) - 1]);
    ASSERT_NE(nullptr, info->privRecord);
    EXPECT_EQ((uint32)getuid(), info->privRecord->realUid);
    EXPECT_EQ(0u, info->privRecord->switchDepth);
    EXPECT_EQ(bFalse, psIsPrivileged());

    psUnInitialization();
    EXPECT_EQ(nullptr, info->programIdentity);
    EXPECT_EQ(nullptr, info->privRecord);
    char small[4];
    EXPECT_EQ(RC_NAME_TOO_LONG, psGetProgramFile(small, sizeof small));
}

TEST(CmdExecute, WaitStatusOfTheCommand)
{
    struct Case {
        const char *command;
        int exitCode;   // -1: ended by SIGTERM
    } cases[] = {
        {"exit 3", 3},
        {"true", 0},
        {"/nonexistent/program 2>/dev/null", 127},   // the shell's own status
        {"kill -TERM $$", -1},
    };
    for (const Case &c : cases) {
        int status = psCmdExecute(c.command, 1);
        if (c.exitCode < 0) {
            ASSERT_TRUE(WIFSIGNALED(status)) << c.command;
            EXPECT_EQ(SIGTERM, WTERMSIG(status));
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << c.command << " " << status;
            EXPECT_EQ(c.exitCode, WEXITSTATUS(status)) << c.command;
        }
    }
}

TEST(CmdExecute, WaitsForItsOwnChildOnly)
{
    // A child of someone else in this process that ends first: a wait for any child takes it.
    pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0)
        _exit(7);
    int status = psCmdExecute("sleep 0.3; exit 5", 1);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(5, WEXITSTATUS(status));
    int otherStatus = 0;
    ASSERT_EQ(other, waitpid(other, &otherStatus, 0));
    EXPECT_EQ(7, WEXITSTATUS(otherStatus));

    // An ignored SIGCHLD would let the system discard the status.
    struct sigaction ign, old;
    memset(&ign, 0, sizeof ign);
    ign.sa_handler = SIG_IGN;
    ASSERT_EQ(0, sigaction(SIGCHLD, &ign, &old));
    status = psCmdExecute("exit 4", 1);
    struct sigaction now;
    sigaction(SIGCHLD, &old, &now);
    EXPECT_EQ(SIG_IGN, now.sa_handler);   // put back as it was
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(4, WEXITSTATUS(status));
}

TEST(CmdExecute, WithoutWaitReturnsAtOnce)
{
    TempDir tmp;
    std::string mark = tmp.path("done");
    std::string command = "echo ran > '" + mark + "'";
    EXPECT_EQ(0, psCmdExecute(command.c_str(), 0));
    int status = 0;
    pid_t child = waitpid(-1, &status, 0);
    ASSERT_GT(child, 0);
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ("ran\n", slurpFile(mark));
}

TEST(Delay, SleepsWithoutTouchingSignals)
{
    struct sigaction before, after;
    sigaction(SIGALRM, nullptr, &before);
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    psDelay(20000);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    double ms = (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6;
    EXPECT_GE(ms, 20.0);
    psDelay(0);
    psSuspendCPU(0);
    sigaction(SIGALRM, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
}

// Standard input replaced by another descriptor for the life of the object.
struct StdinSwap {
    int saved;
    explicit StdinSwap(int fd) : saved(dup(STDIN_FILENO)) { dup2(fd, STDIN_FILENO); }
    ~StdinSwap()
    {
        dup2(saved, STDIN_FILENO);
        close(saved);
    }
};

TEST(Keys, KeyhitOnATerminal)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(0, grantpt(master));
    ASSERT_EQ(0, unlockpt(master));
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    {
        StdinSwap swap(slave);
        struct termios before;
        ASSERT_EQ(0, tcgetattr(STDIN_FILENO, &before));
        char key = 0;
        EXPECT_EQ(0, psKeyhit(&key));

        // The terminal echoes the key once its line discipline has it.
        ASSERT_EQ(1, write(master, "q", 1));
        struct pollfd pfd = {master, POLLIN, 0};
        ASSERT_EQ(1, poll(&pfd, 1, 5000));
        char echo[8];
        EXPECT_GE(read(master, echo, sizeof echo), 1);
        EXPECT_EQ(1, psKeyhit(&key));
        EXPECT_EQ('q', key);
        EXPECT_EQ(0, psKeyhit(&key));

        struct termios after;
        ASSERT_EQ(0, tcgetattr(STDIN_FILENO, &after));
        EXPECT_EQ(before.c_lflag, after.c_lflag);
        EXPECT_EQ(before.c_cc[VMIN], after.c_cc[VMIN]);
        EXPECT_EQ(before.c_cc[VTIME], after.c_cc[VTIME]);
    }
    close(slave);
    close(master);
}

TEST(Keys, NoTerminalNoKey)
{
    int null = open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    {
        StdinSwap swap(null);
        char key = 0;
        EXPECT_EQ(0, psKeyhit(&key));
        EXPECT_EQ(-1, psGetkey());
    }
    close(null);
}

TEST(CopyFile, LinesCopiedAndFailuresReported)
{
    TempDir tmp;
    std::string data = "first\n" + std::string(1500, 'x') + "\nsecond\n\nlast without newline";
    std::string src = tmp.path("src"), dst = tmp.path("dst");
    spitFile(src, data);
    switchCalls = 0;
    EXPECT_EQ(1, pkCopyFile(src.c_str(), dst.c_str()));
    EXPECT_EQ(data, slurpFile(dst));
    EXPECT_GE(switchCalls, 5);

    std::string missing = tmp.path("missing"), target = tmp.path("never");
    EXPECT_EQ(0, pkCopyFile(missing.c_str(), target.c_str()));
    EXPECT_NE(0, access(target.c_str(), F_OK));
    std::string noDir = tmp.path("no/such/dir");
    EXPECT_EQ(0, pkCopyFile(src.c_str(), noDir.c_str()));
    // A target that takes no bytes: the lost lines are a failure, not a copy.
    EXPECT_EQ(0, pkCopyFile(src.c_str(), "/dev/full"));
}

TEST(InertHooks, SpecialFilesMoveNothing)
{
    int kind = 9;
    EXPECT_EQ(0, psIsSpecialFile(nullptr, 0, &kind));
    EXPECT_EQ(0, kind);
    void *handle = psSpecialOpen(nullptr, 0);
    ASSERT_NE(nullptr, handle);
    char buf[16];
    uint32 done = 99;
    EXPECT_NE(0u, psSpecialRead(handle, buf, sizeof buf, &done));
    EXPECT_EQ(0u, done);
    done = 99;
    EXPECT_NE(0u, psSpecialWrite(handle, buf, sizeof buf, &done));
    EXPECT_EQ(0u, done);
    psSpecialClose(&handle);
    EXPECT_EQ(nullptr, handle);
    EXPECT_EQ(0, psPrepareSystemDriveForBackup());
    EXPECT_EQ(0, psGetFileAccess("/x"));
    EXPECT_EQ(0, pkLocateFile("/x"));
    psbmMutexInit();
    psbmMutexDestroy();
}

TEST(Signals, InstallAndIgnore)
{
    struct sigaction old;
    sigaction(SIGUSR2, nullptr, &old);
    EXPECT_EQ(0, pkInstallSignalHandler(SIGUSR2, SIG_IGN));
    EXPECT_EQ(0, raise(SIGUSR2));   // ignored: the test goes on
    struct sigaction now;
    sigaction(SIGUSR2, nullptr, &now);
    EXPECT_EQ(SIG_IGN, now.sa_handler);
    EXPECT_EQ(0, now.sa_flags & (SA_RESTART | SA_SIGINFO | SA_NODEFER | SA_RESETHAND));
    EXPECT_EQ(-1, pkInstallSignalHandler(SIGKILL, SIG_IGN));
    sigaction(SIGUSR2, &old, nullptr);
    pkDeleteSemaphores(-1);
}
