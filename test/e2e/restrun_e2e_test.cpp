// The classic restore engine against the stand-in server: a tree backed up by hvkc is listed, batched and received into a new directory and compared with the original; points in time, media waits, unavailable data, objects without data and server names that would leave the destination.
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "common/ba/restbld.h"
#include "common/ba/restobj.h"
#include "common/ba/restrun.h"
#include "common/ba/restwrite.h"
#include "common/com/commobj.h"
#include "common/com/loginhook.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cufs.h"
#include "common/filem/fmspec.h"
#include "common/cu/cuattrib.h"
#include "common/opt/optobj.h"
#include "common/ut/dates.h"
#include "test/common/ba/rest_testutil.h"
#include "test/tools/srvclient/clientopts.h"

namespace {

// Notify id under which a file-exists notification is logged that the front end answers without
// asking (the replace rule is no longer "prompt").
const int kSkippedSilently = 1005;

// As the command-line front end: a file-exists question is asked only while the replace rule
// is "prompt", else the object is skipped.
int frontEnd(int id, rCallBackData *data, void *user, int value, uint64 bytes, double micros,
             int kind)
{
    // The call is logged under its own id and the logged answer is dropped in favour of RR_SKIP.
    // Answers queued for RN_FILE_EXISTS are therefore used up only by questions that are really
    // asked.
    if (id == RN_FILE_EXISTS && data != nullptr && data->replaceShown != RM_REPLACE_PROMPT)
        return recordNotify(kSkippedSilently, data, user, value, bytes, micros, kind), RR_SKIP;
    return recordNotify(id, data, user, value, bytes, micros, kind);
}

// Runs the command through the shell and returns standard output and errors together. The status
// is the exit code, or -1 if a signal ended the shell; it is left untouched when popen fails, so
// callers preset it to -1. Paths are pasted into the text, and callers must quote them.
std::string sh(const std::string &cmd, int *status = nullptr)
{
    std::string out;
    FILE *p = popen((cmd + " 2>&1").c_str(), "r");
    if (p == nullptr)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    if (status != nullptr)
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

// A file that is missing and one that is empty both give an empty string.
std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Truncates an existing file in place, so its inode, mode and hard links stay. The target
// directory must exist, as a failed open goes unnoticed.
void spit(const std::string &path, const std::string &data)
{
    std::ofstream f(path, std::ios::binary);
    f << data;
}

// Sets the modification time to t and the access time five seconds later, both in whole seconds.
// lutimes changes a symbolic link itself and not its target.
void setTimes(const std::string &path, time_t t)
{
    struct timeval tv[2] = {{t + 5, 0}, {t, 0}};
    lutimes(path.c_str(), tv);
}

// Each test builds a source tree, has the hvkc program back it up, and restores it inside this
// process through build() and rpDoIt(), with frontEnd recording every notification. Server knobs
// that shape the sign-on have to be set before openSession(). obj and spec are reused, so they
// must be released, usually by fresh(), before another build().
class RestRunE2E : public ::testing::Test {
protected:
    std::string dir, store, src, out;
    pid_t server = -1;
    int port = 0;
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    NotifyLog log;
    RestoreObj *obj = nullptr;
    restSpec_t spec{};
    std::string fsName;
    uint32 fsID = 0;

    void SetUp() override
    {
        tcli::installNoPromptHost();
        memset(Trace, 0, sizeof(Trace));
        char tmpl[] = "/tmp/restrun-e2e-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
        store = dir + "/store";
        src = dir + "/src";
        out = dir + "/out";
        // hvkc is run with HVK_DIR set to dir, so the message catalog is linked in there.
        ASSERT_EQ(0, symlink(HV_CATALOG_DIR "/en_US", (dir + "/en_US").c_str()));
        startServer();
        // startServer reports nothing itself; the port stays 0 if no attempt succeeded.
        ASSERT_GT(port, 0);
        ASSERT_EQ(0, ctl("node add NODE1 secret"));
        // Can only be written now, because the port is not known until the server runs.
        spit(dir + "/hvk.sys", "SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT " +
                                   std::to_string(port) +
                                   "\nNODENAME NODE1\nPASSWORDACCESS prompt\nPASSWORD secret\n");
        spit(dir + "/hvk.opt", "SERVERNAME TEST\n");
        ASSERT_EQ(0, mkdir(src.c_str(), 0755));
    }

    void TearDown() override
    {
        // The session is closed while the server is still there to answer.
        closeSession();
        if (server > 0) {
            kill(server, SIGTERM);
            int st;
            // Waiting also makes sure that the server has ended before its log is read and its
            // directory removed.
            waitpid(server, &st, 0);
        }
        if (HasFailure()) {
            std::cerr << "--- notifications ---\n";
            for (const NotifyLog::Call &c : log.calls)
                std::cerr << c.id << " " << c.value << " " << c.dest << "\n";
            std::cerr << "--- server log ---\n" << slurp(dir + "/server.log");
        }
        // dir is empty if mkdtemp failed, and nothing may be removed then. Write permission is
        // given back first, because directories without it cannot be emptied.
        if (!dir.empty())
            sh("chmod -R u+w '" + dir + "' ; rm -rf '" + dir + "'");
    }

    void startServer()
    {
        // Process id and time are mixed into the seed so that test processes running side by side
        // try different ports.
        std::mt19937 rng((unsigned)getpid() ^ (unsigned)time(nullptr));
        for (int attempt = 0; attempt < 40 && server < 0; attempt++) {
            // Gives ports from 20000 to 32767, just below the range Linux uses by default for
            // outgoing connections.
            int p = 20000 + (int)(rng() % 12768);
            int fds[2];
            if (pipe(fds) != 0)
                return;
            pid_t pid = fork();
            if (pid == 0) {
                // A test that dies leaves no server behind.
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                // The server's standard output goes into the pipe, where the parent waits for its
                // "port" line.
                dup2(fds[1], 1);
                int logFd = open((dir + "/server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
                dup2(logFd, 2);
                close(fds[0]);
                execl(HVKSERV_BIN, HVKSERV_BIN, "run", "--store", store.c_str(), "--port",
                      std::to_string(p).c_str(), (char *)nullptr);
                // Reached only if execl fails. _exit keeps the child from running the exit
                // handlers and flushing the buffers it inherited from the test process.
                _exit(127);
            }
            // The parent has to give up its write end; otherwise the read below would never see
            // the end of the pipe when the child dies without printing.
            close(fds[1]);
            char line[64] = {0};
            ssize_t n = read(fds[0], line, sizeof line - 1);
            close(fds[0]);
            // Needs "port " and at least one more character. A child that ended early gives 0
            // bytes; it is then reaped, and the loop tries another port, up to 40 times.
            if (n > 5 && strncmp(line, "port ", 5) == 0) {
                server = pid;
                port = p;
            } else {
                int st;
                waitpid(pid, &st, 0);
            }
        }
    }

    // Addresses the server by its store directory and not by its port. Returns the exit code, or
    // -1 if the command could not be run.
    int ctl(const std::string &args)
    {
        int st = -1;
        sh(std::string(HVKSERV_BIN) + " ctl --store '" + store + "' " + args, &st);
        return st;
    }

    // Runs the client with its directory and option file taken from the test directory, so no
    // installed configuration is used; LANG=C fixes the message language.
    int hvkc(const std::string &args, std::string *text = nullptr)
    {
        int st = -1;
        std::string o = sh("cd '" + dir + "' && HVK_DIR='" + dir + "' HVK_CONFIG='" + dir +
                               "/hvk.opt' LANG=C " + HVKC_BIN + " " + args,
                           &st);
        if (text != nullptr)
            *text = o;
        return st;
    }

    void backup()
    {
        std::string text;
        ASSERT_EQ(0, hvkc("incremental '" + src + "/' -subdir=yes", &text)) << text;
    }

    void openSession()
    {
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        optionObjectP = opt;
        clientOptions *v = opt->values;
        tcli::pointAtServer(v, port, "NODE1", "secret");
        v->largecommbuffers = bTrue;
        // Limits such as max-items are taken over at sign-on, which is why the tests set that knob
        // before calling openSession.
        sess = new_SessionObject(v);
        ASSERT_NE(nullptr, sess);
        ASSERT_EQ(0u, CheckSession(sess, 1));
        // As the command does without FROMOWNER: objects of every owner.
        sess->sessSetString(sess, SATTR_ACCESSOWNER, "");
        // The file space hvkc registered for the source: the longest name that begins it.
        ASSERT_EQ(0u, cuFSQry(sess, nullptr, "*"));
        // Reads every reply, even after a fitting name, so that the session is free for the next
        // query.
        for (;;) {
            char name[1025];
            uint32 id = 0;
            RetCode rc = cuGetFSQryResp(sess, name, sizeof name, &id, nullptr, 0, nullptr, 0,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
            if (rc != 0)
                break;
            std::string n = name;
            // The name has to end where a path component ends: "/tmp/re" does not begin
            // "/tmp/restrun-e2e-x/src", but "/tmp" does.
            bool begins = n == "/" || (src.compare(0, n.size(), n) == 0 &&
                                       (src.size() == n.size() || src[n.size()] == '/'));
            // The longest fitting name wins: with both "/" and "/tmp" registered, a source below
            // /tmp belongs to "/tmp".
            if (begins && n.size() >= fsName.size()) {
                fsName = n;
                fsID = id;
            }
        }
        ASSERT_FALSE(fsName.empty());
    }

    void closeSession()
    {
        // The restore object and the specification go before the session they were made with.
        // Pointers are set to null, so a second call does nothing.
        if (obj != nullptr) {
            rmDestroyRestSpec(&spec);
            delete_RestoreObj(obj);
            obj = nullptr;
        }
        if (sess != nullptr) {
            delete_SessionObject(sess);
            sess = nullptr;
            delete_optionObject(opt);
            optionObjectP = nullptr;
            commGlobalTerminate();
        }
    }

    // A path below the file space.
    std::string below(const std::string &p) const { return fsName == "/" ? p : p.substr(fsName.size()); }

    // The list for source dir/pattern into destination dir out (with the trailing "/").
    RetCode build(const std::string &srcDir, const std::string &pattern, uint32 subdir,
                  uint32 kind = RM_KIND_RESTORE,
                  const std::function<void(restSpec_t &)> &adjust = nullptr)
    {
        // Overwrites obj without freeing it, so an earlier restore object must have been released
        // by the caller.
        obj = new_RestoreObj(sess, kind == RM_KIND_RESTORE ? RM_COPY_BACKUP : RM_COPY_ARCHIVE,
                             frontEnd, &log);
        EXPECT_NE(nullptr, obj);
        // The path must be relative to the file space: with "/tmp", the source
        // /tmp/restrun-e2e-x/src becomes /restrun-e2e-x/src.
        fileSpec_t *s = fmNewFileSpec(fsName.c_str(), below(srcDir).c_str(), ("/" + pattern).c_str());
        fmSetfsID(s, fsID);
        fileSpec_t *d = fmNewFileSpec("/", out.c_str(), "/");
        // The copies live in s's and d's pools: rmDestroyRestSpec frees them.
        EXPECT_EQ(0u, rmInitDefaultSpec(obj, &spec, s, d, kind));
        spec.subdir = subdir;
        // Only an asterisk makes the pattern a wildcard here. It also shows in the result: "*"
        // restores to out/src/..., a plain name such as v.txt directly to out/v.txt.
        spec.wildcard = pattern.find('*') != std::string::npos;
        spec.replace = RM_REPLACE_PROMPT;
        // Runs after the defaults and before rcSetOverWrite and rmInitFinalSpec, so that both see
        // the changed replace rule, date or description.
        if (adjust)
            adjust(spec);
        rcSetOverWrite(&spec);
        EXPECT_EQ(0u, rmInitFinalSpec(obj, &spec));
        return rpBuildRestList(obj, &spec);
    }

    // A failed list build is returned as it is, and nothing is run.
    RetCode buildAndRun(const std::string &srcDir, const std::string &pattern, uint32 subdir)
    {
        RetCode rc = build(srcDir, pattern, subdir);
        if (rc != 0)
            return rc;
        return rpDoIt(obj, &spec);
    }

    // Also empties the queued answers, so a test has to queue its answers after this call and not
    // before.
    void fresh()
    {
        rmDestroyRestSpec(&spec);
        delete_RestoreObj(obj);
        obj = nullptr;
        log.calls.clear();
        log.answers.clear();
    }

    // A tree with what a restore has to bring back.
    void makeTree()
    {
        ASSERT_EQ(0, mkdir((src + "/sub").c_str(), 0750));
        ASSERT_EQ(0, mkdir((src + "/sub/deep").c_str(), 0700));
        // A fixed seed gives the same 3 MB on every run.
        std::mt19937 rng(3);
        std::string big(3 << 20, '\0');
        for (char &c : big)
            c = (char)(rng() % 251);
        spit(src + "/big.bin", big);
        spit(src + "/a.txt", std::string(1000, 'a'));
        spit(src + "/empty", "");
        spit(src + "/sub/c.txt", "gamma\n");
        spit(src + "/sub/deep/d.txt", std::string(40000, 'd'));
        // f0 is empty, f1 holds 100 times 'B', and so on up to f11 with 1100 times 'L', so every
        // file differs in size and content.
        for (int i = 0; i < 12; i++)
            spit(src + "/sub/f" + std::to_string(i), std::string((size_t)(i * 100), (char)('A' + i)));
        chmod((src + "/a.txt").c_str(), 0640);
        chmod((src + "/sub/c.txt").c_str(), 0444);
        chmod((src + "/sub/f3").c_str(), 0755);
        // Only root may give files away; compareTrees checks the owners under the same condition.
        if (geteuid() == 0) {
            ASSERT_EQ(0, chown((src + "/sub/c.txt").c_str(), 1234, 5678));
            ASSERT_EQ(0, lchown((src + "/sub").c_str(), 4321, 8765));
        }
        // Together with the next link this makes one file with three names in two directories.
        ASSERT_EQ(0, link((src + "/a.txt").c_str(), (src + "/hl1").c_str()));
        ASSERT_EQ(0, link((src + "/a.txt").c_str(), (src + "/sub/hl2").c_str()));
        ASSERT_EQ(0, symlink("a.txt", (src + "/link").c_str()));
        ASSERT_EQ(0, symlink("../nowhere/x", (src + "/sub/dangling").c_str()));
        int fd = open((src + "/sparse").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Three bytes written at 8 MB leave a hole before them; the file size becomes 8388611.
        ASSERT_EQ(3, pwrite(fd, "end", 3, 8 << 20));
        close(fd);
        time_t t = time(nullptr) - 86400 * 30;
        // Times come last, because creating an entry changes the modification time of its
        // directory.
        for (const char *p : {"/big.bin", "/a.txt", "/empty", "/sub/c.txt", "/sub/deep/d.txt",
                              "/sub/f3", "/sparse", "/link", "/sub/deep", "/sub"})
            setTimes(src + p, t);
    }
};

// Every object under the source compared with its restored copy.
void compareTrees(const std::string &a, const std::string &b, int *objects)
{
    // find prints "./sub/x"; cutting off the dot leaves "/sub/x", which can be appended to either
    // root. The roots themselves are not compared.
    std::string list = sh("cd '" + a + "' && find . -mindepth 1");
    size_t at = 0;
    while (at < list.size()) {
        size_t nl = list.find('\n', at);
        std::string rel = list.substr(at, nl - at).substr(1);
        at = nl == std::string::npos ? list.size() : nl + 1;
        SCOPED_TRACE(rel);
        struct stat x, y;
        ASSERT_EQ(0, lstat((a + rel).c_str(), &x));
        // Leaves only this function, and the caller's object count then stays short.
        ASSERT_EQ(0, lstat((b + rel).c_str(), &y)) << "not restored";
        (*objects)++;
        // Compares the whole mode, that is the file type as well as the permissions.
        EXPECT_EQ(x.st_mode, y.st_mode);
        if (geteuid() == 0) {
            EXPECT_EQ(x.st_uid, y.st_uid);
            EXPECT_EQ(x.st_gid, y.st_gid);
        }
        if (S_ISLNK(x.st_mode)) {
            char t1[256] = {0}, t2[256] = {0};
            EXPECT_GT(readlink((a + rel).c_str(), t1, sizeof t1 - 1), 0);
            EXPECT_GT(readlink((b + rel).c_str(), t2, sizeof t2 - 1), 0);
            EXPECT_STREQ(t1, t2);
            // For links only target, mode and owner are compared; times and contents are checked
            // for the other objects.
            continue;
        }
        EXPECT_EQ(x.st_mtime, y.st_mtime);
        if (S_ISREG(x.st_mode)) {
            EXPECT_EQ(x.st_size, y.st_size);
            EXPECT_TRUE(slurp(a + rel) == slurp(b + rel)) << "contents differ";
            // A hard link restored as a separate copy would have the right contents but too small
            // a link count.
            EXPECT_EQ(x.st_nlink, y.st_nlink);
        }
    }
}

TEST_F(RestRunE2E, TreeComesBackInSmallBatches)
{
    makeTree();
    ASSERT_EQ(0, ctl("knob max-items 4"));
    backup();
    openSession();
    // Shows that the session took over the limit, so the tree really has to be fetched in several
    // batches.
    ASSERT_EQ(4u, sessGetUint16(sess, SATTR_ITEMLIMIT));
    ASSERT_EQ(0u, buildAndRun(src, "*", 1));
    EXPECT_EQ(0, log.count(RN_FAILED)) << "failures reported";
    EXPECT_EQ(1, log.count(RN_START));
    EXPECT_EQ(1, log.count(RN_FINISHED, 0));
    int objects = 0;
    // Subtree: the source directory's last component comes along.
    compareTrees(src, out + "/src", &objects);
    // makeTree creates 24 objects; the lower bound catches a listing that came back empty or was
    // broken off.
    EXPECT_GE(objects, 22);
    struct stat a, h1, h2, sp;
    ASSERT_EQ(0, stat((out + "/src/a.txt").c_str(), &a));
    ASSERT_EQ(0, stat((out + "/src/hl1").c_str(), &h1));
    ASSERT_EQ(0, stat((out + "/src/sub/hl2").c_str(), &h2));
    EXPECT_EQ(a.st_ino, h1.st_ino);
    EXPECT_EQ(a.st_ino, h2.st_ino);
    ASSERT_EQ(0, stat((out + "/src/sparse").c_str(), &sp));
    // st_blocks counts units of 512 bytes. The file is over 8 MB long but must occupy less than 1
    // MB.
    EXPECT_LT(sp.st_blocks * 512, 1 << 20) << "the hole was written out";
    // No temporary file is left anywhere.
    EXPECT_EQ("", sh("find '" + out + "' -name '.hvkrst.*'"));
}

TEST_F(RestRunE2E, PointInTimeAndReplace)
{
    spit(src + "/v.txt", "version one\n");
    backup();
    // The pauses on both sides put the chosen moment clearly after the first backup and clearly
    // before the second.
    sleep(2);
    nfDate between;
    dateLocal(&between);
    sleep(2);
    spit(src + "/v.txt", "version two, longer\n");
    backup();
    openSession();
    obj = nullptr;
    ASSERT_EQ(0u, build(src, "v.txt", 0) == 0 ? 0u : 1u);
    // The list of the active version; the run is dropped and a point-in-time one made.
    EXPECT_EQ(0u, rpAbort(obj, &spec));
    rmDestroyRestSpec(&spec);
    delete_RestoreObj(obj);
    obj = nullptr;

    obj = new_RestoreObj(sess, RM_COPY_BACKUP, frontEnd, &log);
    fileSpec_t *s = fmNewFileSpec(fsName.c_str(), below(src).c_str(), "/v.txt");
    fmSetfsID(s, fsID);
    fileSpec_t *d = fmNewFileSpec("/", out.c_str(), "/");
    ASSERT_EQ(0u, rmInitDefaultSpec(obj, &spec, s, d, RM_KIND_RESTORE));
    // The date has to be set before rmInitFinalSpec and the list build, which select the version
    // by it.
    spec.pitDateGiven = 1;
    spec.pitDate = between;
    spec.replace = RM_REPLACE_PROMPT;
    rcSetOverWrite(&spec);
    ASSERT_EQ(0u, rmInitFinalSpec(obj, &spec));
    ASSERT_EQ(0u, rpBuildRestList(obj, &spec));
    ASSERT_EQ(0u, rpDoIt(obj, &spec));
    EXPECT_EQ("version one\n", slurp(out + "/v.txt"));

    // Again over the existing file: the front end's "skip" keeps it, "replace" takes the newest.
    rmDestroyRestSpec(&spec);
    delete_RestoreObj(obj);
    obj = nullptr;
    log.answers[RN_FILE_EXISTS] = {RR_SKIP};
    ASSERT_EQ(0u, buildAndRun(src, "v.txt", 0));
    EXPECT_EQ("version one\n", slurp(out + "/v.txt"));
    // Only this run can have asked: the earlier one restored into a directory that did not hold
    // the file yet.
    EXPECT_EQ(1, log.count(RN_FILE_EXISTS));
    rmDestroyRestSpec(&spec);
    delete_RestoreObj(obj);
    obj = nullptr;
    log.answers[RN_FILE_EXISTS] = {RR_REPLACE};
    ASSERT_EQ(0u, buildAndRun(src, "v.txt", 0));
    EXPECT_EQ("version two, longer\n", slurp(out + "/v.txt"));

    // Inactive versions too, newest only: one object, the second version.
    spit(out + "/v.txt", "local\n");
    fresh();
    ASSERT_EQ(0u, build(src, "v.txt", 0, RM_KIND_RESTORE, [](restSpec_t &s) {
        s.inactive = 1;
        s.replace = RM_REPLACE_YES;
    }));
    // Both versions are in the list, yet the run restores a single object, the newest.
    EXPECT_EQ(2u, obj->numEntries);
    ASSERT_EQ(0u, rpDoIt(obj, &spec));
    EXPECT_EQ(1, log.count(RN_RESTORED));
    EXPECT_EQ("version two, longer\n", slurp(out + "/v.txt"));
}

TEST_F(RestRunE2E, ReplaceAnswersOverAnExistingTree)
{
    for (int i = 0; i < 9; i++)
        spit(src + "/f" + std::to_string(i), "stored " + std::to_string(i));
    ASSERT_EQ(0, ctl("knob max-items 4"));
    backup();
    openSession();
    ASSERT_EQ(0u, buildAndRun(src, "*", 0));
    // Overwrites the restored copies, so that a stored text found later can only come from the
    // following run.
    auto localAll = [&]() {
        for (int i = 0; i < 9; i++)
            spit(out + "/src/f" + std::to_string(i), "local");
    };
    auto countStored = [&]() {
        int n = 0;
        for (int i = 0; i < 9; i++)
            n += slurp(out + "/src/f" + std::to_string(i)) == "stored " + std::to_string(i);
        return n;
    };
    // Skip this one, replace the next, then replace all: one question per answer.
    localAll();
    fresh();
    log.answers[RN_FILE_EXISTS] = {RR_SKIP, RR_REPLACE, RR_REPLACE_ALL};
    ASSERT_EQ(0u, buildAndRun(src, "*", 0));
    EXPECT_EQ(3, log.count(RN_FILE_EXISTS));
    // Of nine files the first is skipped and the second replaced; the third answer covers the
    // third file and the six after it, so 1 + 7 = 8.
    EXPECT_EQ(8, countStored());
    EXPECT_EQ(0, log.count(RN_FAILED));
    // Skip all: asked once, nothing replaced.
    localAll();
    fresh();
    log.answers[RN_FILE_EXISTS] = {RR_SKIP_ALL};
    ASSERT_EQ(0u, buildAndRun(src, "*", 0));
    EXPECT_EQ(1, log.count(RN_FILE_EXISTS));
    // One question and eight silent skips make up the nine files: after "skip all" the replace
    // rule is no longer "prompt", and frontEnd answers by itself.
    EXPECT_EQ(8, log.count(kSkippedSilently));
    EXPECT_EQ(0, countStored());
    // Cancel at the question ends the run with 101 and no Finished.
    fresh();
    log.answers[RN_FILE_EXISTS] = {RR_CANCEL};
    EXPECT_EQ((RetCode)RR_CANCEL, buildAndRun(src, "*", 0));
    EXPECT_EQ(0, log.count(RN_FINISHED));
    // The files still hold the local text from the step before, as the run was cancelled at its
    // first question.
    EXPECT_EQ(0, countStored());
    EXPECT_EQ("", sh("find '" + out + "' -name '.hvkrst.*'"));
}

TEST_F(RestRunE2E, MountWaitAndUnavailableData)
{
    // Each file is filled with the first letter of its name, so tape1 holds 't' and a1 to a3 hold
    // 'a'. The knobs below pick their objects by the words "tape" and "gone".
    for (const char *n : {"a1", "tape1", "a2", "gone1", "a3"})
        spit(src + "/" + n, std::string(5000, n[0]));
    backup();
    ASSERT_EQ(0, ctl("knob rtrv-offline tape"));
    ASSERT_EQ(0, ctl("knob rtrv-unavailable gone"));
    openSession();
    ASSERT_EQ(0u, buildAndRun(src, "*", 0));
    // The object on the offline volume is asked for again with the wait allowed and arrives.
    EXPECT_EQ(1, log.count(RN_WAIT_MSG));
    EXPECT_EQ(std::string(5000, 't'), slurp(out + "/src/tape1"));
    // The unavailable one is reported, not restored; the run goes on.
    EXPECT_EQ(1, log.count(RN_DATA_UNAVAILABLE, 14));
    struct stat st;
    EXPECT_NE(0, stat((out + "/src/gone1").c_str(), &st));
    for (const char *n : {"a1", "a2", "a3"})
        EXPECT_EQ(std::string(5000, 'a'), slurp(out + "/src/" + n)) << n;
    EXPECT_EQ(1, log.count(RN_FINISHED, 0));
}

TEST_F(RestRunE2E, ObjectWithoutDataIsNotReportedRestored)
{
    spit(src + "/real", "real data\n");
    backup();
    openSession();
    // A stored version that announces 100 bytes but holds no data.
    std::string seeded;
    std::string owner = sh("id -un");
    // Cuts off the newline that id prints, which would otherwise break the command line built
    // below.
    owner.erase(owner.find_last_not_of("\n") + 1);
    int st = -1;
    seeded = sh(std::string(HVKSERV_BIN) + " ctl --store '" + store + "' seed backup NODE1 '" +
                    fsName + "' '" + below(src) + "/' nodata --inserted '2026-01-01 10:00:00' --size 100 --owner " + owner,
                &st);
    ASSERT_EQ(0, st) << seeded;
    std::string dump = sh(std::string(HVKSERV_BIN) + " ctl --store '" + store + "' dump");
    ASSERT_EQ(0u, buildAndRun(src, "*", 0));
    EXPECT_EQ("real data\n", slurp(out + "/src/real"));
    struct stat s;
    EXPECT_NE(0, stat((out + "/src/nodata").c_str(), &s)) << "an object without data was made";
    // The announced object without data has to be reported exactly once as failed, and the loop
    // below makes sure it was not also reported as restored.
    EXPECT_EQ(1, log.count(RN_FAILED, 5)) << dump;
    for (const NotifyLog::Call &c : log.calls)
        EXPECT_FALSE(c.id == RN_RESTORED && c.dest.find("nodata") != std::string::npos);
}

TEST_F(RestRunE2E, ServerNamesOutsideTheDestinationAreRefused)
{
    spit(src + "/x1", "one");
    spit(src + "/x2", "two");
    backup();
    openSession();
    // ".." components, then an absolute path the query did not ask for.
    ASSERT_EQ(0, ctl("knob query-path /../../escape/ 100"));
    ASSERT_EQ(0u, buildAndRun(src, "*", 0));
    // Both stored names were refused while the list was built, so the run has nothing to do and
    // still returns 0.
    EXPECT_EQ(0u, spec.listNotEmpty);
    EXPECT_EQ(2, log.count(RN_FAILED, (int)RC_REST_UNSAFE_NAME));
    struct stat st;
    EXPECT_NE(0, stat((dir + "/escape").c_str(), &st));
    EXPECT_NE(0, stat("/escape", &st));
    // Not even the destination directory may have been created.
    EXPECT_NE(0, stat(out.c_str(), &st)) << "something was made at the destination";

    ASSERT_EQ(0, ctl("knob clear query-path"));
    rmDestroyRestSpec(&spec);
    delete_RestoreObj(obj);
    obj = nullptr;
    // Otherwise the two refusals of the first run would be added to those counted below.
    log.calls.clear();
    ASSERT_EQ(0, ctl("knob query-path /etc/ 100"));
    ASSERT_EQ(0u, buildAndRun(src, "*", 0));
    EXPECT_EQ(2, log.count(RN_FAILED, (int)RC_REST_UNSAFE_NAME));
    EXPECT_NE(0, stat(out.c_str(), &st));
}

TEST_F(RestRunE2E, TwentyFirstUnavailableObjectEndsTheRun)
{
    for (int i = 0; i < 22; i++)
        spit(src + "/gone" + std::to_string(i), "x");
    backup();
    ASSERT_EQ(0, ctl("knob rtrv-unavailable gone"));
    openSession();
    // With 22 unavailable objects the run gives up at the 21st: 21 notifications, and 14 as the
    // result of the whole run.
    EXPECT_EQ(14u, buildAndRun(src, "*", 0));
    EXPECT_EQ(21, log.count(RN_DATA_UNAVAILABLE, 14));
    EXPECT_EQ(1, log.count(RN_FINISHED, 14));
    // sh appends its own redirection of errors to the output. The parentheses keep the inner one
    // in force, so a missing destination directory still gives an empty string.
    EXPECT_EQ("", sh("(find '" + out + "' -type f 2>/dev/null)"));
}

TEST_F(RestRunE2E, ListTimeSkipsAndRetrieveByDescription)
{
    spit(src + "/r.txt", "first archive\n");
    std::string text;
    ASSERT_EQ(0, hvkc("archive '" + src + "/r.txt' -description=d1", &text)) << text;
    spit(src + "/r.txt", "second archive, longer\n");
    ASSERT_EQ(0, hvkc("archive '" + src + "/r.txt' -description=d2", &text)) << text;
    backup();
    openSession();

    // Restores with replacement into the same file each time and returns its text, so each result
    // overwrites the one before.
    auto retrieve = [&](const char *descr, uint32 latest) {
        fresh();
        EXPECT_EQ(0u, build(src, "r.txt", 0, RM_KIND_RETRIEVE, [&](restSpec_t &s) {
            snprintf(s.description, sizeof s.description, "%s", descr);
            s.latest = latest;
            s.replace = RM_REPLACE_YES;
        }));
        EXPECT_EQ(0u, rpDoIt(obj, &spec));
        return slurp(out + "/r.txt");
    };
    EXPECT_EQ("first archive\n", retrieve("d1", 0));
    EXPECT_EQ("second archive, longer\n", retrieve("d2", 0));
    // Every copy in key order: the newest is written last.
    EXPECT_EQ("second archive, longer\n", retrieve("*", 0));
    // fresh() clears the log inside every retrieve, so this counts the last run only: both archive
    // copies were written, one over the other.
    EXPECT_EQ(2, log.count(RN_RESTORED));
    // Puts the first text back, so that the next check cannot pass on what the previous retrieve
    // left behind.
    retrieve("d1", 0);
    EXPECT_EQ("second archive, longer\n", retrieve("*", 1));
    // With latest set, only the newest copy is requested, where the run without it restored two.
    EXPECT_EQ(1, log.count(RN_RESTORED));

    // REPLACE=NO: an existing plain file is reported at list time and not requested.
    spit(out + "/r.txt", "local\n");
    fresh();
    ASSERT_EQ(0u, build(src, "r.txt", 0, RM_KIND_RESTORE,
                        [](restSpec_t &s) { s.replace = RM_REPLACE_NO; }));
    // Reported with the replace rule "never": the front end tells, and asks nothing.
    EXPECT_EQ(1, log.count(kSkippedSilently));
    EXPECT_EQ(0u, spec.listNotEmpty);
    // Running an empty list is allowed and returns 0.
    EXPECT_EQ(0u, rpDoIt(obj, &spec));
    EXPECT_EQ("local\n", slurp(out + "/r.txt"));
    // IFNEWER: a local copy newer than the stored one stays.
    fresh();
    // The local file was written a moment ago and is therefore newer than the stored version,
    // although the replace rule itself would allow overwriting.
    ASSERT_EQ(0u, build(src, "r.txt", 0, RM_KIND_RESTORE, [](restSpec_t &s) {
        s.replace = RM_REPLACE_YES;
        s.ifNewer = 1;
    }));
    EXPECT_EQ(1, log.count(kSkippedSilently));
    EXPECT_EQ(0u, rpDoIt(obj, &spec));
    EXPECT_EQ("local\n", slurp(out + "/r.txt"));
    // An older local copy is replaced.
    setTimes(out + "/r.txt", time(nullptr) - 86400 * 400);
    fresh();
    ASSERT_EQ(0u, build(src, "r.txt", 0, RM_KIND_RESTORE, [](restSpec_t &s) {
        s.replace = RM_REPLACE_YES;
        s.ifNewer = 1;
    }));
    EXPECT_EQ(0, log.count(kSkippedSilently));
    EXPECT_EQ(0u, rpDoIt(obj, &spec));
    EXPECT_EQ("second archive, longer\n", slurp(out + "/r.txt"));
}

TEST_F(RestRunE2E, TwoSpecificationsInOneList)
{
    ASSERT_EQ(0, mkdir((src + "/a").c_str(), 0755));
    ASSERT_EQ(0, mkdir((src + "/a/in").c_str(), 0755));
    ASSERT_EQ(0, mkdir((src + "/b").c_str(), 0755));
    ASSERT_EQ(0, mkdir((src + "/b/in").c_str(), 0755));
    spit(src + "/a/in/x", "ax");
    spit(src + "/b/in/y", "by");
    std::string big;
    // 20000 numbers with a comma each make at least 40000 bytes, more than one 32 KB verb can
    // carry.
    for (int i = 0; i < 20000; i++)
        big += std::to_string(i * 7919 % 10007) + ",";
    spit(src + "/b/in/big", big);
    backup();
    // Short verbs only: the objects come in Data verbs of at most 32 KB.
    ASSERT_EQ(0, ctl("knob large-buffers off"));
    openSession();
    ASSERT_EQ(0u, build(src + "/a", "*", 1));
    // The second operand's list goes into the same restore object.
    fileSpec_t *s2 = fmNewFileSpec(fsName.c_str(), below(src + "/b").c_str(), "/*");
    fmSetfsID(s2, fsID);
    // A destination of its own, because each specification frees its pools when it is destroyed.
    fileSpec_t *d = fmNewFileSpec("/", out.c_str(), "/");
    restSpec_t second{};
    ASSERT_EQ(0u, rmInitDefaultSpec(obj, &second, s2, d, RM_KIND_RESTORE));
    second.subdir = 1;
    second.wildcard = 1;
    second.replace = RM_REPLACE_PROMPT;
    rcSetOverWrite(&second);
    ASSERT_EQ(0u, rmInitFinalSpec(obj, &second));
    ASSERT_EQ(0u, rpBuildRestList(obj, &second));
    // A single run with the first specification also restores what the second one added to obj.
    ASSERT_EQ(0u, rpDoIt(obj, &spec));
    // Destroyed only after the run, as the restore object still holds the list built from it.
    rmDestroyRestSpec(&second);
    EXPECT_EQ(0, log.count(RN_FAILED));
    EXPECT_EQ("ax", slurp(out + "/a/in/x"));
    EXPECT_EQ("by", slurp(out + "/b/in/y"));
    EXPECT_TRUE(big == slurp(out + "/b/in/big"));
}

TEST_F(RestRunE2E, HardLinkGroupAcrossDirectoriesSurvivesReplace)
{
    ASSERT_EQ(0, mkdir((src + "/d1").c_str(), 0755));
    ASSERT_EQ(0, mkdir((src + "/d1/d2").c_str(), 0755));
    ASSERT_EQ(0, mkdir((src + "/d1/d2/d3").c_str(), 0700));
    spit(src + "/d1/x", std::string(3000, 'x'));
    ASSERT_EQ(0, link((src + "/d1/x").c_str(), (src + "/d1/d2/d3/y").c_str()));
    ASSERT_EQ(0, link((src + "/d1/x").c_str(), (src + "/z").c_str()));
    time_t t = time(nullptr) - 86400 * 10;
    // Set after the links are made, since adding a name changes the time of its directory; src
    // itself is not compared.
    for (const char *p : {"/d1/d2/d3", "/d1/d2", "/d1"})
        setTimes(src + p, t);
    // The link group has three names and a batch holds two objects, so the group cannot arrive in
    // one batch.
    ASSERT_EQ(0, ctl("knob max-items 2"));
    backup();
    openSession();
    auto check = [&](const char *what) {
        SCOPED_TRACE(what);
        struct stat x, y, z;
        ASSERT_EQ(0, stat((out + "/src/d1/x").c_str(), &x));
        ASSERT_EQ(0, stat((out + "/src/d1/d2/d3/y").c_str(), &y));
        ASSERT_EQ(0, stat((out + "/src/z").c_str(), &z));
        EXPECT_EQ(x.st_ino, y.st_ino);
        EXPECT_EQ(x.st_ino, z.st_ino);
        // Exactly three: a leftover fourth name would show here even if the inodes agree.
        EXPECT_EQ(3u, (unsigned)x.st_nlink);
        EXPECT_EQ(std::string(3000, 'x'), slurp(out + "/src/d1/d2/d3/y"));
        int objects = 0;
        compareTrees(src, out + "/src", &objects);
    };
    ASSERT_EQ(0u, buildAndRun(src, "*", 1));
    check("first restore");
    // Over the restored tree, replacing everything: the group stays one file.
    fresh();
    // Every name of the group already exists now, so replacing them one by one must not split the
    // group into separate files.
    ASSERT_EQ(0u, build(src, "*", 1, RM_KIND_RESTORE,
                        [](restSpec_t &s) { s.replace = RM_REPLACE_ALL; }));
    ASSERT_EQ(0u, rpDoIt(obj, &spec));
    EXPECT_EQ(0, log.count(RN_FAILED));
    check("replaced");
}

TEST_F(RestRunE2E, ObjectNotAskedForEndsTheRun)
{
    spit(src + "/p", "pp");
    spit(src + "/q", "qq");
    backup();
    openSession();
    ASSERT_EQ(0, ctl("knob rtrv-foreign-id on"));
    EXPECT_EQ((RetCode)RC_UNKNOWN_ERROR, buildAndRun(src, "*", 0));
    EXPECT_EQ(1, log.count(RN_FINISHED, (int)RC_UNKNOWN_ERROR));
    // The object that was not asked for must not leave a file behind.
    EXPECT_EQ("", sh("(find '" + out + "' -type f 2>/dev/null)"));
    // The rest of the stream was read away: the session serves the next restore.
    fresh();
    // The knob is not cleared in between, so this second run relies on it affecting a single
    // retrieve only.
    ASSERT_EQ(0u, buildAndRun(src, "*", 0));
    EXPECT_EQ("pp", slurp(out + "/src/p"));
    EXPECT_EQ("qq", slurp(out + "/src/q"));
}

}  // namespace
