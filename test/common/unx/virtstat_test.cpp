// Status calls through hvkstat: the round trip against direct calls, the hung program killed after the time-out, fallbacks.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/unx/linux/virtstatarea.h"
#include "common/unx/psident.h"
#include "common/unx/virtstat.h"
#include "common/ut/hvrc.h"
#include "test/common/unx/unx_testutil.h"

namespace {

// Read through currentTimeout, which SetUp registers as the source of the limit, so a test changes
// the limit between two calls by plain assignment.
int32 timeoutSeconds = 0;
int32 currentTimeout()
{
    return timeoutSeconds;
}

// Shared-memory segments this process created that still exist.
int ourSegments()
{
    std::ifstream in("/proc/sysvipc/shm");
    std::string line;
    // The first line holds the column titles.
    std::getline(in, line);
    int n = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        long key, id, perms, size, cpid;
        // The fifth column is the pid of the creator. Segments of other processes are not counted,
        // and one of ours still counts when another process has attached it.
        if (f >> key >> id >> perms >> size >> cpid && cpid == getpid())
            n++;
    }
    return n;
}

// No child at all is left, running or ended.
bool noChildren()
{
    int st;
    // With WNOHANG the result is 0 while a child still runs and a pid for one that has ended; only
    // -1 with ECHILD means that none is left. A false result may therefore have reaped a child.
    return waitpid(-1, &st, WNOHANG) == -1 && errno == ECHILD;
}

class StatusCalls : public ::testing::Test {
protected:
    TempDir tmp;
    std::string installDir;
    std::string savedHvkDir;
    // Keeps an unset HVK_DIR apart from an empty one, so that TearDown restores the right state.
    bool hadHvkDir = false;

    void SetUp() override
    {
        ASSERT_FALSE(tmp.dir.empty());
        if (const char *d = getenv("HVK_DIR")) {
            hadHvkDir = true;
            savedHvkDir = d;
        }
        // The directory starts without a status program; a test that never calls install() sees a
        // missing one.
        installDir = tmp.path("inst");
        ASSERT_EQ(0, mkdir(installDir.c_str(), 0755));
        setenv("HVK_DIR", installDir.c_str(), 1);
        hvkSetNfsTimeoutSource(currentTimeout);
        // The verdict that the program is unusable lasts for the whole process. Left over from an
        // earlier test, it would turn the calls of the next one into direct calls.
        hvkNFSForgetUnusable();
        timeoutSeconds = 5;
    }

    // The clean-up comes first, because the checks at the end demand that it left no program, no
    // segment and no child, not even an ended one that nobody waited for.
    void TearDown() override
    {
        hvkcleanUpShared();
        hvkSetNfsTimeoutSource(nullptr);
        hvkNFSForgetUnusable();
        if (hadHvkDir)
            setenv("HVK_DIR", savedHvkDir.c_str(), 1);
        else
            unsetenv("HVK_DIR");
        EXPECT_EQ(-1, hvkStatProgramPid());
        EXPECT_EQ(0, ourSegments());
        EXPECT_TRUE(noChildren());
    }

    // Installs program as the status program of the installation directory.
    void install(const char *program)
    {
        std::string link = installDir + "/hvkstat";
        // symlink fails when the name exists, so an earlier program is removed first. The result
        // is ignored because the first installation finds nothing to remove.
        unlink(link.c_str());
        ASSERT_EQ(0, symlink(program, link.c_str()));
    }
};

} // namespace

TEST_F(StatusCalls, RoundTripGivesWhatDirectCallsGive)
{
    install(HVKSTAT_PATH);
    std::string file = tmp.path("file"), link = tmp.path("link");
    spitFile(file, "twelve bytes");
    ASSERT_EQ(0, symlink(file.c_str(), link.c_str()));

    struct stat direct, viaProgram;
    ASSERT_EQ(0, stat(file.c_str(), &direct));
    // Zeroed so that equal fields below must have been filled in by the call.
    memset(&viaProgram, 0, sizeof viaProgram);
    ASSERT_EQ(0, hvkNFSsyscalls(file.c_str(), 0, &viaProgram, 2));
    // A direct call would also return 0; only a valid pid proves that the program answered. The
    // pid is kept for the comparison at the end.
    const int32 pid = hvkStatProgramPid();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(direct.st_ino, viaProgram.st_ino);
    EXPECT_EQ(direct.st_dev, viaProgram.st_dev);
    EXPECT_EQ(12, viaProgram.st_size);
    EXPECT_EQ(direct.st_mode, viaProgram.st_mode);
    EXPECT_EQ(direct.st_mtim.tv_nsec, viaProgram.st_mtim.tv_nsec);

    // stat follows the link, lstat does not.
    ASSERT_EQ(0, hvkNFSsyscalls(link.c_str(), 0, &viaProgram, 2));
    EXPECT_TRUE(S_ISREG(viaProgram.st_mode));
    ASSERT_EQ(0, hvkNFSsyscalls(link.c_str(), 0, &viaProgram, 3));
    EXPECT_TRUE(S_ISLNK(viaProgram.st_mode));

    struct statvfs vfsDirect, vfs;
    ASSERT_EQ(0, statvfs(tmp.dir.c_str(), &vfsDirect));
    // Both kinds fill a statvfs. Only steady values are compared, since free space may change
    // between the two calls.
    for (int32 kind : {0, 1}) {
        memset(&vfs, 0, sizeof vfs);
        ASSERT_EQ(0, hvkNFSsyscalls(tmp.dir.c_str(), 0, &vfs, kind)) << kind;
        EXPECT_EQ(vfsDirect.f_fsid, vfs.f_fsid);
        EXPECT_EQ(vfsDirect.f_frsize, vfs.f_frsize);
        EXPECT_EQ(vfsDirect.f_blocks, vfs.f_blocks);
    }

    // A failing call keeps the program: its errno comes back.
    std::string missing = tmp.path("missing");
    errno = 0;
    EXPECT_EQ(-1, hvkNFSsyscalls(missing.c_str(), 0, &viaProgram, 2));
    EXPECT_EQ(ENOENT, errno);
    for (int32 kind : {4, 9, -1}) {
        errno = 0;
        EXPECT_EQ(-1, hvkNFSsyscalls(file.c_str(), 0, &viaProgram, kind)) << kind;
        EXPECT_EQ(EINVAL, errno);
    }
    // A path longer than the area holds is still answered.
    std::string longPath = tmp.dir;
    // Each "/." adds two bytes and still names the same directory. From "/tmp/hvunx.XXXXXX", 17
    // bytes, the path grows to 1501 and with "/file" to 1506.
    while (longPath.size() < 1500)
        longPath += "/.";
    longPath += "/file";
    EXPECT_EQ(0, hvkNFSsyscalls(longPath.c_str(), 0, &viaProgram, 2));
    EXPECT_EQ(direct.st_ino, viaProgram.st_ino);
    // The same pid means that neither the failed calls, the unknown kinds nor the long path made
    // the program restart.
    EXPECT_EQ(pid, hvkStatProgramPid());
}

TEST_F(StatusCalls, OtherChildrenAreNotReaped)
{
    install(HVKSTAT_PATH);
    struct stat st;
    ASSERT_EQ(0, hvkNFSsyscalls(tmp.dir.c_str(), 0, &st, 2));
    pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0)
        _exit(9);
    // Its end raises the child-death signal while status calls go on.
    for (int i = 0; i < 20; i++) {
        ASSERT_EQ(0, hvkNFSsyscalls(tmp.dir.c_str(), 0, &st, 2));
        // Twenty rounds of 10 ms give the signal time to arrive between the calls.
        usleep(10000);
    }
    int status = 0;
    // Succeeds only if nobody else has collected this child; a handler waiting for any child would
    // have taken its status, and this call would fail with ECHILD.
    ASSERT_EQ(other, waitpid(other, &status, 0));
    EXPECT_EQ(9, WEXITSTATUS(status));
    EXPECT_GT(hvkStatProgramPid(), 0);
}

TEST_F(StatusCalls, HungProgramIsKilledAfterTheTimeOut)
{
    TraceCapture trace({TR_FS});
    install(HVKSTAT_HUNG_PATH);
    timeoutSeconds = 1;
    struct stat st;
    errno = 0;
    EXPECT_EQ(-1, hvkNFSsyscalls(tmp.dir.c_str(), 0, &st, 2));
    EXPECT_EQ(ESTALE, errno);
    EXPECT_EQ(-1, hvkStatProgramPid());
    // The killed program must have been waited for as well, or it would still show up here as an
    // ended child.
    EXPECT_TRUE(noChildren());
    EXPECT_EQ(0, ourSegments());
    EXPECT_NE(std::string::npos, trace.text().find("stat system call timed out."));

    // The next call starts a new program (here: hung again), not a direct call.
    errno = 0;
    EXPECT_EQ(-1, hvkNFSsyscalls(tmp.dir.c_str(), 0, &st, 1));
    // A direct call on this existing directory would succeed, so ESTALE shows that a time-out does
    // not mark the program as unusable.
    EXPECT_EQ(ESTALE, errno);
    EXPECT_TRUE(noChildren());

    install(HVKSTAT_PATH);
    // A working program is picked up without hvkNFSForgetUnusable, unlike after a missing one.
    EXPECT_EQ(0, hvkNFSsyscalls(tmp.dir.c_str(), 0, &st, 2));
    EXPECT_GT(hvkStatProgramPid(), 0);
}

TEST_F(StatusCalls, NoTimeOutMeansDirectCalls)
{
    install(HVKSTAT_PATH);
    timeoutSeconds = 0;
    struct statvfs direct, vfs;
    ASSERT_EQ(0, statvfs(tmp.dir.c_str(), &direct));
    for (int32 kind : {0, 1}) {
        ASSERT_EQ(0, hvkNFSsyscalls(tmp.dir.c_str(), 0, &vfs, kind));
        EXPECT_EQ(direct.f_fsid, vfs.f_fsid);
    }
    EXPECT_EQ(-1, hvkStatProgramPid());
    struct stat st;
    EXPECT_EQ(-1, hvkNFSsyscalls(tmp.dir.c_str(), 0, &st, 4));

    // A running program is let go when the time-out is switched off.
    timeoutSeconds = 5;
    ASSERT_EQ(0, hvkNFSsyscalls(tmp.dir.c_str(), 0, &st, 2));
    EXPECT_GT(hvkStatProgramPid(), 0);
    timeoutSeconds = 0;
    ASSERT_EQ(0, hvkNFSsyscalls(tmp.dir.c_str(), 0, &st, 2));
    // The call that finds the limit at 0 answers directly and also ends the program started under
    // the earlier limit.
    EXPECT_EQ(-1, hvkStatProgramPid());
}

TEST_F(StatusCalls, MissingProgramMeansDirectCallsForGood)
{
    struct stat st;
    ASSERT_EQ(0, hvkNFSsyscalls(tmp.dir.c_str(), 0, &st, 2));
    EXPECT_EQ(-1, hvkStatProgramPid());
    // Installed later: the process keeps calling directly.
    install(HVKSTAT_PATH);
    // The program is there now, but the remembered verdict still holds until hvkNFSForgetUnusable
    // clears it.
    ASSERT_EQ(0, hvkNFSsyscalls(tmp.dir.c_str(), 0, &st, 2));
    EXPECT_EQ(-1, hvkStatProgramPid());
    hvkNFSForgetUnusable();
    ASSERT_EQ(0, hvkNFSsyscalls(tmp.dir.c_str(), 0, &st, 2));
    EXPECT_GT(hvkStatProgramPid(), 0);

    // A program that is no status program never gets ready: unusable, direct calls.
    hvkcleanUpShared();
    // The running program was stopped just above; otherwise it would go on answering and /bin/true
    // would never be started.
    hvkNFSForgetUnusable();
    install("/bin/true");
    timeoutSeconds = 1;
    // A failed start falls back to a direct call and gives 0, whereas a call that times out gives
    // ESTALE.
    ASSERT_EQ(0, hvkNFSsyscalls(tmp.dir.c_str(), 0, &st, 2));
    EXPECT_EQ(-1, hvkStatProgramPid());
}

TEST_F(StatusCalls, ProgramPathFromTheInstallation)
{
    char path[PATH_MAX];
    EXPECT_EQ(RC_FILE_NOT_FOUND, GetProgramPath(path, sizeof path));
    // The path is filled in even when no file is there.
    EXPECT_EQ(installDir + "/hvkstat", path);
    install(HVKSTAT_PATH);
    EXPECT_EQ(0u, GetProgramPath(path, sizeof path));
    setenv("HVK_DIR", (installDir + "/").c_str(), 1);
    EXPECT_EQ(0u, GetProgramPath(path, sizeof path));
    EXPECT_EQ(installDir + "/hvkstat", path);
    // "/hvkstat" and its terminator need 9 bytes, so 8 are too few for any installation directory.
    char small[8];
    EXPECT_EQ(RC_NAME_TOO_LONG, GetProgramPath(small, sizeof small));

    // Without HVK_DIR: the program's own directory.
    unsetenv("HVK_DIR");
    char dir[PATH_MAX];
    ASSERT_EQ(0u, psGetProgramDir(dir, sizeof dir));
    // The result is not checked, because a program may or may not lie beside the test; only the
    // path counts. The directory already ends in a slash, as the comparison adds none.
    GetProgramPath(path, sizeof path);
    EXPECT_EQ(std::string(dir) + "hvkstat", path);
}

TEST(StatusProgram, ClientThatDiesLeavesNoSemaphores)
{
    // A client process that sets up the area, starts hvkstat, sees it ready and ends without
    // any clean-up; it tells the test its ids.
    int ids[2];
    ASSERT_EQ(0, pipe(ids));
    pid_t client = fork();
    ASSERT_GE(client, 0);
    if (client == 0) {
        int shm = shmget(IPC_PRIVATE, sizeof(hvkStatArea_t), IPC_CREAT | IPC_EXCL | 0600);
        int sem = semget(IPC_PRIVATE, 2, IPC_CREAT | IPC_EXCL | 0600);
        hvkStatArea_t *area = static_cast<hvkStatArea_t *>(shmat(shm, nullptr, 0));
        if (shm < 0 || sem < 0 || area == (void *)-1)
            _exit(1);
        // The program is given only the segment id on its command line, so it has to find the
        // semaphores through the area.
        area->semId = sem;
        // Both values are set before the fork. Semaphore 0 at 1 keeps the wait for zero below from
        // ending before the program has reported ready.
        hvkSemSet(sem, 0, 1);
        hvkSemSet(sem, 1, 0);
        int both[2] = {shm, sem};
        if (write(ids[1], both, sizeof both) != (ssize_t)sizeof both)
            _exit(1);
        pid_t stat = fork();
        if (stat == 0) {
            char id[16];
            snprintf(id, sizeof id, "%d", shm);
            execl(HVKSTAT_PATH, "hvkstat", id, (char *)nullptr);
            _exit(1);
        }
        // An operation of 0 waits until semaphore 0 has the value 0, here for at most ten seconds.
        struct sembuf ready = {0, 0, 0};
        struct timespec limit = {10, 0};
        _exit(semtimedop(sem, &ready, 1, &limit) == 0 ? 0 : 1);
    }
    // The test's own write end must be closed, or the read could wait for ever after a client that
    // died without writing.
    close(ids[1]);
    int both[2] = {-1, -1};
    ASSERT_EQ((ssize_t)sizeof both, read(ids[0], both, sizeof both));
    close(ids[0]);
    int status = 0;
    ASSERT_EQ(client, waitpid(client, &status, 0));
    EXPECT_EQ(0, WEXITSTATUS(status));

    bool gone = false;
    // The program is the client's child, so the test cannot wait for it and polls instead, up to
    // 500 times 10 ms, about 5 seconds. IPC_STAT fails once the set is removed.
    for (int i = 0; i < 500 && !gone; i++) {
        struct semid_ds ds;
        union hvkSemun arg;
        arg.buf = &ds;
        gone = semctl(both[1], 0, IPC_STAT, arg) != 0;
        if (!gone)
            usleep(10000);
    }
    EXPECT_TRUE(gone);
    // System V semaphores outlive their processes, so a set that is still there is removed here,
    // after the failure has been recorded.
    if (!gone)
        semctl(both[1], 0, IPC_RMID);
    shmctl(both[0], IPC_RMID, nullptr);
}
