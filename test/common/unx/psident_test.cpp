// Process identity and privileges: the program file, the privilege record and its switch under real set-uid ids, prompting, files opened for the real user, id names and their cache.
#include <gtest/gtest.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <map>
#include <string>
#include <sys/fsuid.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/unx/psident.h"
#include "common/unx/psproc.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "test/common/opt/heapcount.h"
#include "unx_testutil.h"

static const char trSrcFile[] = "psident_test.cpp";

namespace {

const uid_t kUser = 65534;     // an unprivileged id; it need not have an account
const gid_t kGroup = 65534;

// Runs body in a child process (whose ids it may change for good) and returns what it reports:
// an empty text when all went well, else the first complaint.
std::string inChild(const std::function<std::string()> &body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string msg = body();
        if (write(fds[1], msg.data(), msg.size()) < 0)
            _exit(2);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += " (child ended abnormally)";
    return out;
}

#define CHILD_CHECK(cond)                                                      \
    do {                                                                       \
        if (!(cond))                                                           \
            return std::string("line ") + std::to_string(__LINE__) + ": " #cond; \
    } while (0)

// A set-uid program started by kUser: real kUser, effective and saved root.
bool becomeSetUidRootRunBy(uid_t user)
{
    return setresuid(user, 0, 0) == 0;
}

bool sameIds(uid_t ru, uid_t eu)
{
    return getuid() == ru && geteuid() == eu;
}

// ---------------------------------------------------------------- the program's file

TEST(PsIdent, ProgramFileComesFromTheKernelNotFromTheName)
{
    char self[PATH_MAX];
    ASSERT_EQ(RC_OK, psGetProgramFile(self, sizeof self));
    char *path = nullptr;
    ASSERT_EQ(0, psWhoAmI("/bin/sh", &path));
    ASSERT_NE(nullptr, path);
    EXPECT_STREQ(self, path);
    HV_FREE(path);
    path = nullptr;
    EXPECT_EQ(0, psWhoAmI("", &path));
    EXPECT_EQ(nullptr, path);
}

TEST(PsIdent, SearchFromTheNameAloneFollowsPath)
{
    TempDir tmp;
    std::filesystem::create_directory(tmp.path("a"));
    std::filesystem::create_directory(tmp.path("b"));
    spitFile(tmp.path("b/prog"), "x");
    spitFile(tmp.path("here"), "x");
    const char *oldPath = getenv("PATH");
    std::string saved = oldPath ? oldPath : "";
    char oldCwd[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(oldCwd, sizeof oldCwd));
    ASSERT_EQ(0, chdir(tmp.dir.c_str()));

    struct Case {
        std::string pathVar, name;
        int rc;
        std::string found;
    } cases[] = {
        {tmp.path("a") + ":" + tmp.path("b"), "prog", 0, tmp.path("b/prog")},
        {tmp.path("a"), "prog", -1, ""},
        {tmp.path("a") + "::" + tmp.path("b"), "here", 0, tmp.path("./here")},
        {"a:b", "prog", 0, tmp.path("b/prog")},
        {tmp.path("a"), "b/prog", 0, tmp.path("b/prog")},
        {tmp.path("a"), tmp.path("b/prog"), 0, tmp.path("b/prog")},
        {tmp.path("a"), "b/none", -1, ""},
    };
    for (const Case &c : cases) {
        setenv("PATH", c.pathVar.c_str(), 1);
        char *out = nullptr;
        EXPECT_EQ(c.rc, psFindProgram(c.name.c_str(), &out)) << c.pathVar << " " << c.name;
        if (c.rc == 0) {
            ASSERT_NE(nullptr, out);
            EXPECT_EQ(c.found, out) << c.pathVar << " " << c.name;
            HV_FREE(out);
        } else {
            EXPECT_EQ(nullptr, out);
        }
    }
    // The directory of what was found, with its "/", is the program directory.
    setenv("PATH", (tmp.path("a") + ":" + tmp.path("b")).c_str(), 1);
    char *out = nullptr;
    ASSERT_EQ(0, psFindProgram("prog", &out));
    psPrivRecord_t *rec = psExtPConstructor(out);
    ASSERT_NE(nullptr, rec);
    EXPECT_EQ(tmp.path("b/"), out);
    HV_FREE(rec);
    HV_FREE(out);

    ASSERT_EQ(0, chdir(oldCwd));
    setenv("PATH", saved.c_str(), 1);
}

// ---------------------------------------------------------------- the privilege record

class Privileges : public ::testing::Test {
protected:
    TempDir tmp;
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to play other users";
        ASSERT_EQ(0, chmod(tmp.dir.c_str(), 0755));
    }
    std::string file(const char *name, mode_t mode, uid_t owner)
    {
        std::string p = tmp.path(name);
        spitFile(p, "#!/bin/sh\n");
        EXPECT_EQ(0, chown(p.c_str(), owner, owner));
        EXPECT_EQ(0, chmod(p.c_str(), mode));
        return p;
    }
};

TEST_F(Privileges, RecordFromTheProgramFileAndTheProcessIds)
{
    struct Case {
        const char *name;
        mode_t mode;
        uid_t owner, realUser;
        uint32 setFileOwner, needSwitch, pswdAuthorised;
        uid_t euidAfter;
    } cases[] = {
        {"suidroot", 04755, 0, kUser, 1, 1, 0, kUser},     // drops to the user until enabled
        {"plain", 0755, 0, kUser, 0, 0, 0, kUser},
        {"suidself", 04755, kUser, kUser, 1, 0, 1, kUser},
        {"suidroot", 04755, 0, 0, 1, 0, 1, 0},              // the super-user runs it
        {"missing", 0, 0, kUser, 1, 0, 1, 0},               // no file: the effective ids
    };
    for (const Case &c : cases) {
        std::string path = strcmp(c.name, "missing") == 0 ? tmp.path("missing")
                                                           : file(c.name, c.mode, c.owner);
        std::string report = inChild([&]() -> std::string {
            if (c.realUser != 0)
                CHILD_CHECK(becomeSetUidRootRunBy(c.realUser));
            std::vector<char> text(path.begin(), path.end());
            text.push_back('\0');
            psPrivRecord_t *rec = psExtPConstructor(text.data());
            CHILD_CHECK(rec != nullptr);
            CHILD_CHECK(rec->realUid == c.realUser);
            CHILD_CHECK(rec->ownerUid == c.owner);
            CHILD_CHECK(rec->setFileOwner == c.setFileOwner);
            CHILD_CHECK(rec->needSwitch == c.needSwitch);
            CHILD_CHECK(rec->pswdAuthorised == c.pswdAuthorised);
            CHILD_CHECK(rec->switchDepth == 0);
            CHILD_CHECK(geteuid() == c.euidAfter);
            if (strcmp(c.name, "missing") != 0)
                CHILD_CHECK(std::string(text.data()) == tmp.dir + "/");
            return "";
        });
        EXPECT_EQ("", report) << c.name << " run by " << c.realUser;
    }
}

TEST_F(Privileges, NestedSwitchKeepsErrnoAndStaysBalanced)
{
    std::string path = file("suidroot", 04755, 0);
    std::string report = inChild([&]() -> std::string {
        CHILD_CHECK(becomeSetUidRootRunBy(kUser));
        gosSystemInfo_t *info = hvGetSystemInfo();
        std::vector<char> text(path.begin(), path.end());
        text.push_back('\0');
        info->privRecord = psExtPConstructor(text.data());
        CHILD_CHECK(info->privRecord != nullptr);
        CHILD_CHECK(sameIds(kUser, kUser));
        CHILD_CHECK(psGetpswdA() == 0);

        errno = EBADF;
        CHILD_CHECK(psExtPEnable() == 1 && sameIds(kUser, 0) && errno == EBADF);
        CHILD_CHECK(psExtPEnable() == 0 && sameIds(kUser, 0));
        CHILD_CHECK(psExtPDisable() == 0 && sameIds(kUser, 0));
        errno = ENOENT;
        CHILD_CHECK(psExtPDisable() == 1 && sameIds(kUser, kUser) && errno == ENOENT);
        // One disable too many changes nothing, and the next enable still switches.
        CHILD_CHECK(psExtPDisable() == 0 && sameIds(kUser, kUser));
        CHILD_CHECK(info->privRecord->switchDepth == 0);
        CHILD_CHECK(psExtPEnable() == 1 && sameIds(kUser, 0));
        CHILD_CHECK(psExtPDisable() == 1 && sameIds(kUser, kUser));

        psSetpswdA();
        CHILD_CHECK(psGetpswdA() == 1);
        return "";
    });
    EXPECT_EQ("", report);
}

// A set-uid copy of the probe, run by another user with argv[0] naming someone else's set-uid
// file: identity, owner and directory are still the probe's own.
TEST_F(Privileges, SetUidProgramIgnoresItsForgedName)
{
    struct statvfs sv;
    ASSERT_EQ(0, statvfs(tmp.dir.c_str(), &sv));
    if (sv.f_flag & ST_NOSUID)
        GTEST_SKIP() << "set-uid bits are ignored under " << tmp.dir;
    std::string probe = tmp.path("psidprobe");
    std::filesystem::copy_file(PSIDPROBE_PATH, probe);
    ASSERT_EQ(0, chown(probe.c_str(), 0, 0));
    ASSERT_EQ(0, chmod(probe.c_str(), 04755));
    std::string decoyDir = tmp.path("decoy");
    std::filesystem::create_directory(decoyDir);
    ASSERT_EQ(0, chmod(decoyDir.c_str(), 0755));
    std::string decoy = decoyDir + "/hvkc";
    spitFile(decoy, "x");
    ASSERT_EQ(0, chown(decoy.c_str(), 4242, 4242));
    ASSERT_EQ(0, chmod(decoy.c_str(), 04755));

    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        if (setgroups(0, nullptr) != 0 || setresgid(kGroup, kGroup, kGroup) != 0 ||
            setresuid(kUser, kUser, kUser) != 0)
            _exit(3);
        char *argv[] = {decoy.data(), nullptr};
        char env0[] = "ASAN_OPTIONS=detect_leaks=0";
        char env1[] = "PATH=/usr/bin:/bin";
        char *envp[] = {env0, env1, nullptr};
        execve(probe.c_str(), argv, envp);
        _exit(errno == EACCES ? 4 : 5);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, (size_t)n);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 4)
        GTEST_SKIP() << "the other user cannot reach " << tmp.dir;
    ASSERT_EQ(0, WEXITSTATUS(status)) << out;
    EXPECT_NE(std::string::npos, out.find("found=0 dir=" + tmp.dir + "/\n")) << out;
    EXPECT_NE(std::string::npos,
              out.find("real=65534 owner=0 setuid=1 need=1 pswdA=0 euid=65534\n")) << out;
    EXPECT_NE(std::string::npos, out.find("switch=1,0 0,0 0,0 1,65534\n")) << out;
}

TEST_F(Privileges, UserNamedFilesOpenWithTheRealUsersRights)
{
    std::string priv = tmp.path("private");
    std::string open = tmp.path("open");
    std::filesystem::create_directory(priv);
    std::filesystem::create_directory(open);
    ASSERT_EQ(0, chmod(priv.c_str(), 0700));
    ASSERT_EQ(0, chmod(open.c_str(), 0777));
    spitFile(priv + "/secret", "root only\n");
    ASSERT_EQ(0, symlink((priv + "/secret").c_str(), (open + "/link").c_str()));

    std::string report = inChild([&]() -> std::string {
        CHILD_CHECK(setgroups(0, nullptr) == 0 && setresgid(kGroup, kGroup, kGroup) == 0);
        CHILD_CHECK(becomeSetUidRootRunBy(kUser));
        CHILD_CHECK(psIsPrivileged());
        errno = 0;
        CHILD_CHECK(psOpenAsRealUser((priv + "/new").c_str(), O_WRONLY | O_CREAT, 0600) == -1);
        CHILD_CHECK(errno == EACCES);
        int fd = psOpenAsRealUser((open + "/mine").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        CHILD_CHECK(fd >= 0);
        struct stat st;
        CHILD_CHECK(fstat(fd, &st) == 0 && st.st_uid == kUser && st.st_gid == kGroup);
        close(fd);
        CHILD_CHECK(psOpenAsRealUser((open + "/link").c_str(), O_RDONLY, 0) == -1);
        CHILD_CHECK(errno == ELOOP);
        // The process keeps its rights for everything else.
        CHILD_CHECK(sameIds(kUser, 0));
        CHILD_CHECK(setfsuid((uid_t)-1) == 0);

        // The trace layer opens a user's trace file the same way.
        CHILD_CHECK(new_TraceObject() == 0);
        trSetFileAccess(psTraceFileAccess());
        trBegin((priv + "/trace.out").c_str());
        trBegin((open + "/trace.out").c_str());
        trClose();
        return "";
    });
    EXPECT_EQ("", report);
    struct stat st;
    EXPECT_NE(0, stat((priv + "/new").c_str(), &st));
    EXPECT_NE(0, stat((priv + "/trace.out").c_str(), &st));
    ASSERT_EQ(0, stat((open + "/trace.out").c_str(), &st));
    EXPECT_EQ(kUser, st.st_uid);
}

// ---------------------------------------------------------------- the terminal

TEST(PsIdent, PromptOnlyFromTheTerminalsForegroundGroup)
{
    std::string report = inChild([]() -> std::string {
        CHILD_CHECK(setsid() != -1);
        CHILD_CHECK(psCanPrompt() == RC_AUTH_FAILURE);   // no terminal at all
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return "skip: no pseudo-terminal";
        int slave = open(ptsname(master), O_RDWR);   // becomes the controlling terminal
        CHILD_CHECK(slave >= 0);
        CHILD_CHECK(dup2(slave, STDIN_FILENO) == STDIN_FILENO);
        CHILD_CHECK(psCanPrompt() == RC_OK);
        pid_t bg = fork();
        if (bg == 0) {
            setpgid(0, 0);
            _exit(psCanPrompt() == RC_AUTH_FAILURE ? 0 : 1);
        }
        int status = 0;
        CHILD_CHECK(waitpid(bg, &status, 0) == bg);
        CHILD_CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return "";
    });
    if (report.rfind("skip:", 0) == 0)
        GTEST_SKIP() << report;
    EXPECT_EQ("", report);
}

// ---------------------------------------------------------------- names of ids

TEST(PsIdent, SingleNamesFromTheSystem)
{
    char out[64];
    ASSERT_EQ(RC_OK, GetSingleIDName(0, out, sizeof out, PS_ID_USER));
    EXPECT_STREQ("root", out);
    ASSERT_EQ(RC_OK, GetSingleIDName(0, out, sizeof out, PS_ID_GROUP));
    EXPECT_STREQ("root", out);
    ASSERT_EQ(RC_OK, GetSingleIDName(4000000123u, out, sizeof out, PS_ID_GROUP));
    EXPECT_STREQ("4000000123", out);
    EXPECT_EQ(RC_INVALID_PARM, GetSingleIDName(0, out, sizeof out, 2));
    EXPECT_EQ(RC_INVALID_PARM, GetSingleIDName(0, nullptr, 10, PS_ID_USER));
    char small[4] = "xyz";
    EXPECT_EQ(RC_NAME_TOO_LONG, GetSingleIDName(0, small, sizeof small, PS_ID_USER));
    EXPECT_STREQ("", small);
    if (getuid() == 0) {
        ASSERT_EQ(RC_OK, psGetOwner(out, sizeof out));
        EXPECT_STREQ("root", out);
    }
}

// Names made up by the test, with a count of the lookups that reached "the system".
struct CountedLookup {
    static std::map<std::pair<int, uint32>, int> calls;
    static RetCode lookup(int kind, uint32 id, char **nameOut)
    {
        calls[{kind, id}]++;
        if (kind == PS_ID_GROUP && id == 77)
            return RC_FILE_NOT_FOUND;
        std::string name = (kind == PS_ID_USER ? "user" : "group") + std::to_string(id);
        *nameOut = HV_STRDUP(name.c_str());
        return RC_OK;
    }
    CountedLookup()
    {
        calls.clear();
        psSetIdLookup(lookup);
    }
    ~CountedLookup() { psSetIdLookup(nullptr); }
};
std::map<std::pair<int, uint32>, int> CountedLookup::calls;

TEST(PsIdent, IdCacheKeepsTheMostRecentlyUsedNames)
{
    mpDestroy(mpCreate(2));
    uint32 before = HeapBusyBlocks();
    CountedLookup counted;
    idObject *cache = new_idObject();
    ASSERT_NE(nullptr, cache);
    char out[32];
    auto name = [&](uint32 id, int kind) {
        EXPECT_EQ(RC_OK, cache->idObjGetName(cache, id, out, sizeof out, kind)) << id;
        return std::string(out);
    };
    auto lookups = [&](uint32 id, int kind) { return CountedLookup::calls[{kind, id}]; };

    for (uint32 id = 1; id <= ID_CACHE_MAX; id++)
        EXPECT_EQ("user" + std::to_string(id), name(id, PS_ID_USER));
    EXPECT_EQ((uint32)ID_CACHE_MAX, cache->priv->numUsers);
    EXPECT_EQ("user1", name(1, PS_ID_USER));   // a hit moves id 1 to the head
    EXPECT_EQ(1, lookups(1, PS_ID_USER));
    EXPECT_EQ("user129", name(129, PS_ID_USER)); // replaces the least recently used: id 2
    EXPECT_EQ((uint32)ID_CACHE_MAX, cache->priv->numUsers);
    EXPECT_EQ("user1", name(1, PS_ID_USER));
    EXPECT_EQ("user3", name(3, PS_ID_USER));
    EXPECT_EQ(1, lookups(1, PS_ID_USER));
    EXPECT_EQ(1, lookups(3, PS_ID_USER));
    EXPECT_EQ("user2", name(2, PS_ID_USER));
    EXPECT_EQ(2, lookups(2, PS_ID_USER));

    // Groups have a ring of their own; an id the system does not know is its number.
    EXPECT_EQ("group1", name(1, PS_ID_GROUP));
    EXPECT_EQ(1, lookups(1, PS_ID_GROUP));
    EXPECT_EQ("77", name(77, PS_ID_GROUP));
    EXPECT_EQ("77", name(77, PS_ID_GROUP));
    EXPECT_EQ(1, lookups(77, PS_ID_GROUP));
    EXPECT_EQ(2u, cache->priv->numGroups);

    EXPECT_EQ(RC_INVALID_PARM, cache->idObjGetName(cache, 1, out, sizeof out, 5));
    EXPECT_EQ(RC_INVALID_PARM, cache->idObjGetName(cache, 1, nullptr, 8, PS_ID_USER));
    char small[5];
    EXPECT_EQ(RC_NAME_TOO_LONG, cache->idObjGetName(cache, 1, small, sizeof small, PS_ID_USER));
    delete_idObject(cache);
    delete_idObject(nullptr);
    EXPECT_EQ(before, HeapBusyBlocks());
}

// ---------------------------------------------------------------- the session pool

TEST(PsIdent, SessionPoolHasItsExtraRoomAndCanBeShared)
{
    int32 priv = psCreateSessionPool(32, 0);
    ASSERT_GE(priv, 0);
    EXPECT_EQ(-1, mpGetShmPoolID(priv));
    mpDestroy(priv);

    int32 shared = psCreateSessionPool(32, 1);
    ASSERT_GE(shared, 0);
    ASSERT_NE(nullptr, mpAlloc(shared, 1024));
    int32 id = mpGetShmPoolID(shared);
    ASSERT_NE(-1, id);
    struct shmid_ds ds;
    ASSERT_EQ(0, shmctl(id, IPC_STAT, &ds));
    EXPECT_EQ((size_t)(32 + 25) * 1024, (size_t)ds.shm_segsz);
    mpDestroy(shared);
}

} // namespace
