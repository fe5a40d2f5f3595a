// Tests of writing restored files: plain and compressed streams with their attributes, replace modes, the temporary name and its rename, killed restores, refused names, objects without data and the directory rule.
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <utime.h>
#include "common/ba/restdtime.h"
#include "test/common/ba/rest_testutil.h"

namespace {

struct stat statOf(const std::string &p)
{
    struct stat st{};
    lstat(p.c_str(), &st);
    return st;
}

using RestWrite = RestFixture;

// Plain and compressed streams, cut at many verb sizes, come back byte for byte with mode,
// times and owner; the parent directory keeps its times.
TEST_F(RestWrite, StreamsWithAttributes)
{
    struct Case {
        size_t size;
        bool compressed;
        size_t piece;
        uint32 perms;
    } cases[] = {
        {0, false, 100, 0640},      {1, false, 100, 0600},      {5000, false, 7, 0644},
        {200000, false, 32764, 0755}, {200000, true, 32764, 0640}, {70000, true, 3, 0600},
        {300000, true, 65536, 04755}, {150000, false, 65536, 0444},
        // Verbs of one byte: the first holds the compression flag alone, and no verb may
        // count as the end of the compressed stream.
        {5000, true, 1, 0644},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        std::string name = "/f" + std::to_string(n++);
        std::string content = fioPatternedBytes(c.size, (unsigned)n);
        mkdir(tmp.path("d").c_str(), 0755);
        struct utimbuf old = {1000000, 2000000};
        utime(tmp.path("d").c_str(), &old);
        rd->parentSpec = fmNewFileSpec(tmp.dir.c_str(), "/d", "");
        rd->parentAttrib = Attrib{};
        rd->parentAttrib.objType = OBJ_KIND_DIR;
        rd->parentAttrib.dep.atime = 1000000;
        rd->parentAttrib.dep.mtime = 2000000;
        Attrib a = fileAttrib(c.perms, 1500000000 + n, c.size);
        if (geteuid() == 0) {
            a.dep.uid = 4242;
            a.dep.gid = 4343;
        }
        ASSERT_EQ(0u, restore("/d", name, content, c.compressed, c.piece, a));
        std::string file = tmp.path("d") + name;
        // Status first: reading the file moves its access time.
        struct stat st = statOf(file);
        EXPECT_EQ(content, fioSlurp(file));
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(c.perms, st.st_mode & 07777);
        EXPECT_EQ(a.dep.mtime, st.st_mtime);
        EXPECT_EQ(a.dep.atime, st.st_atime);
        EXPECT_EQ(a.dep.uid, st.st_uid);
        EXPECT_EQ(a.dep.gid, st.st_gid);
        rcFlushParentTimes();           // the run moves on
        EXPECT_EQ(2000000, statOf(tmp.path("d")).st_mtime);
        EXPECT_EQ(0, tempFiles(tmp.path("d")));
        fmDeleteFileSpec(rd->parentSpec);
        rd->parentSpec = nullptr;
    }
    EXPECT_GT(log.count(RN_WAKEUP), 0);
    EXPECT_EQ((int)(sizeof cases / sizeof cases[0]), log.count(RN_RESTORING));
    EXPECT_EQ(0, log.count(RN_FAILED));
}

// A file that may hold holes keeps them: the temporary file is written sparse and renamed.
TEST_F(RestWrite, SparseFileStaysSparse)
{
    std::string content(4u << 20, '\0');
    content.replace(1000, 5, "start");
    content.replace(content.size() - 3, 3, "end");
    Attrib a = fileAttrib(0644, 1500000000, content.size());
    a.attrFlags |= ATTR_FLAG_SPARSE;
    ASSERT_EQ(0u, restore("", "/sparse", content, true, 65536, a));
    struct stat st = statOf(tmp.path("sparse"));
    EXPECT_EQ((off_t)content.size(), st.st_size);
    EXPECT_LT(st.st_blocks * 512, 1 << 20);
    EXPECT_EQ(content, fioSlurp(tmp.path("sparse")));
}

// Replace mode 0 refuses an existing file without a question; 1 replaces it; a read-only file
// asks access (id 7) and is replaced after "retry" in mode 2; an answer of 904 to a file-exists
// question replaces this and later files. The old content stays until the new one is complete.
TEST_F(RestWrite, ReplaceModes)
{
    std::string file = tmp.path("x");
    fioSpit(file, "old content");
    Attrib a = fileAttrib(0644, 1600000000, 3);

    spec.replaceMode = RM_OVERWRITE_NO;
    EXPECT_EQ((RetCode)RC_FILE_EXISTS, restore("", "/x", "new", false, 100, a));
    EXPECT_EQ("old content", fioSlurp(file));
    EXPECT_EQ(0, log.count(RN_FILE_EXISTS));
    EXPECT_EQ(0, tempFiles(tmp.dir));

    spec.replace = RM_REPLACE_YES;
    rcSetOverWrite(&spec);
    EXPECT_EQ((uint8)RM_OVERWRITE_YES, spec.replaceMode);
    ASSERT_EQ(0u, restore("", "/x", "new", false, 100, a));
    EXPECT_EQ("new", fioSlurp(file));

    chmod(file.c_str(), 0444);
    log.answers[RN_ACCESS_DENIED] = {RR_RETRY};
    ASSERT_EQ(0u, restore("", "/x", "newer", false, 100, a));
    EXPECT_EQ("newer", fioSlurp(file));
    EXPECT_EQ(1, log.count(RN_ACCESS_DENIED, RC_ACCESS_DENIED));
    // The answer held for that object only.
    EXPECT_EQ((uint8)RM_OVERWRITE_YES, spec.replaceMode);

    spec.replace = RM_REPLACE_PROMPT;
    rcSetOverWrite(&spec);
    beginObject("", "/x", a);
    log.answers[RN_FILE_EXISTS] = {RR_REPLACE_ALL};
    EXPECT_EQ(0u, rcHandleFileExistsCallBack(obj, &spec, rd));
    EXPECT_EQ((uint8)RM_REPLACE_YES, spec.replace);
    ASSERT_EQ(0u, restore("", "/x", "all", false, 100, a));
    EXPECT_EQ("all", fioSlurp(file));
    rcSetOverWrite(&spec);
    EXPECT_EQ((uint8)RM_OVERWRITE_YES, spec.replaceMode);
}

// The file-exists answers and what they leave in the restore specification and the object's state.
TEST_F(RestWrite, FileExistsAnswers)
{
    struct Case {
        int answer;
        RetCode result;
        uint8 replace, replaceMode;
        hvBool_t inProgress, skipped;
    } cases[] = {
        {RR_REPLACE, 0, RM_REPLACE_PROMPT, RM_OVERWRITE_YES, bTrue, bFalse},
        {RR_REPLACE_ALL, 0, RM_REPLACE_YES, RM_OVERWRITE_YES, bTrue, bFalse},
        {RR_SKIP, RR_SKIPPED, RM_REPLACE_PROMPT, RM_OVERWRITE_NO, bFalse, bTrue},
        {RR_SKIP_ALL, RR_SKIPPED, RM_REPLACE_NO, RM_OVERWRITE_NO, bFalse, bTrue},
        {RR_CANCEL, RR_CANCEL, RM_REPLACE_PROMPT, RM_OVERWRITE_NO, bFalse, bFalse},
        {12345, RR_SKIPPED, RM_REPLACE_PROMPT, RM_OVERWRITE_NO, bFalse, bFalse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        spec.replace = RM_REPLACE_PROMPT;
        spec.replaceMode = RM_OVERWRITE_NO;
        beginObject("", "/y", fileAttrib(0644, 1, 0));
        log.answers[RN_FILE_EXISTS] = {c.answer};
        EXPECT_EQ(c.result, rcHandleFileExistsCallBack(obj, &spec, rd));
        EXPECT_EQ(c.replace, spec.replace);
        EXPECT_EQ(c.replaceMode, spec.replaceMode);
        EXPECT_EQ(c.inProgress, rd->inProgress);
        EXPECT_EQ(c.skipped, rd->skipped);
    }
    EXPECT_EQ(6, log.count(RN_FILE_EXISTS, RC_FILE_EXISTS));
}

// The access-denied and disk-full answers; a disk-full "skip" removes the temporary file.
TEST_F(RestWrite, AccessAndDiskFullAnswers)
{
    struct Case {
        int answer;
        RetCode access, disk;
        uint8 accessMode;
    } cases[] = {
        {RR_RETRY, RR_RETRY, RR_RETRY, RM_OVERWRITE_READONLY},
        {RR_REPLACE_ALL, RR_RETRY, RR_ABANDON, RM_OVERWRITE_READONLY},
        {RR_SKIP_ALL, RR_SKIPPED, RR_ABANDON, RM_OVERWRITE_NO},
        {RR_CONTINUE, RR_SKIPPED, RR_ABANDON, RM_OVERWRITE_NO},
        {RR_ABANDON, RR_SKIPPED, RR_SKIPPED, RM_OVERWRITE_NO},
        {RR_CANCEL, RR_CANCEL, RR_CANCEL, RM_OVERWRITE_NO},
        {RC_NO_SPACE, RC_NO_SPACE, RC_NO_SPACE, RM_OVERWRITE_NO},
    };
    for (bool named : {false, true}) {
        SCOPED_TRACE(named);
        namedTemps(named);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.answer);
            spec.replace = RM_REPLACE_PROMPT;
            spec.replaceMode = RM_OVERWRITE_NO;
            obj->cbData->skipAccessDenied = 0;
            beginObject("", "/q", fileAttrib(0644, 1, 10));
            log.answers[RN_ACCESS_DENIED] = {c.answer};
            EXPECT_EQ(c.access, rcHandleAccessCallBack(obj, &spec, rd));
            EXPECT_EQ(c.accessMode, spec.replaceMode);
            EXPECT_EQ(c.answer == RR_SKIP_ALL ? 1u : 0u, obj->cbData->skipAccessDenied);
            // Disk full with the output open.
            ASSERT_EQ(0u, rcOpenForRestore(obj, &spec, rd));
            ASSERT_EQ(openTemps(named), tempFiles(tmp.dir));
            log.answers[RN_DISK_FULL] = {c.answer};
            EXPECT_EQ(c.disk, rcHandleDiskFullCallBack(obj, &spec, rd));
            EXPECT_EQ(c.answer == RR_ABANDON ? 0 : openTemps(named), tempFiles(tmp.dir));
            EXPECT_EQ(c.answer == RR_ABANDON, rd->handle == nullptr);
            rcAbandonFile(rd);
            EXPECT_EQ(0, tempFiles(tmp.dir));
            EXPECT_FALSE(std::filesystem::exists(tmp.path("q")));
        }
    }
    namedTemps(false);
    EXPECT_FALSE(std::filesystem::exists(tmp.path("q")));
}

// A symbolic link where the file goes is replaced as a name: its target outside is untouched.
TEST_F(RestWrite, NeverWritesThroughALink)
{
    FioTempDir outside;
    std::string victim = outside.path("victim");
    fioSpit(victim, "keep me");
    ASSERT_EQ(0, symlink(victim.c_str(), tmp.path("l").c_str()));
    ASSERT_EQ(0, mkdir(outside.path("dir").c_str(), 0755));
    ASSERT_EQ(0, symlink(outside.path("dir").c_str(), tmp.path("ldir").c_str()));
    Attrib a = fileAttrib(0644, 1600000000, 5);

    spec.replaceMode = RM_OVERWRITE_NO;
    EXPECT_EQ((RetCode)RC_FILE_EXISTS, restore("", "/l", "bytes", false, 100, a));
    spec.replaceMode = RM_OVERWRITE_YES;
    ASSERT_EQ(0u, restore("", "/l", "bytes", false, 100, a));
    EXPECT_EQ("keep me", fioSlurp(victim));
    EXPECT_TRUE(S_ISREG(statOf(tmp.path("l")).st_mode));
    EXPECT_EQ("bytes", fioSlurp(tmp.path("l")));
    // A linked directory on the way is no way in.
    EXPECT_NE(0u, restore("/ldir", "/f", "bytes", false, 100, a));
    EXPECT_FALSE(std::filesystem::exists(outside.path("dir/f")));
    EXPECT_EQ(0, tempFiles(outside.path("dir")));
}

// Server names that would leave the destination are refused before anything is made, with
// RN_FAILED; nothing appears outside (or inside) the destination.
TEST_F(RestWrite, RefusedNames)
{
    std::string base = tmp.path("dest");
    ASSERT_EQ(0, mkdir(base.c_str(), 0755));
    struct Case {
        const char *hl, *ll;
    } cases[] = {
        {"/..", "/evil"},   {"/a/../..", "/evil"}, {"/./a", "/evil"}, {"", "/.."},
        {"", "/."},         {"/a", "/b/evil"},     {"x", "/evil"},    {"/..", "/"},
        {"/a/..", "/evil"},
    };
    fileSpec_t *probe = fmNewFileSpec(base.c_str(), "", "");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.hl) + "|" + c.ll);
        int failedBefore = log.count(RN_FAILED, (int)RC_REST_UNSAFE_NAME);
        fmDeleteFileSpec(rd->destSpec);
        rd->destSpec = fmNewFileSpec(base.c_str(), c.hl, c.ll);
        rd->attrib = fileAttrib(0644, 1, 4);
        rd->firstDataPending = bTrue;
        EXPECT_EQ((RetCode)RC_REST_UNSAFE_NAME, feed(dataPayloads("evil", false, 100)[0]));
        EXPECT_EQ(failedBefore + 1, log.count(RN_FAILED, (int)RC_REST_UNSAFE_NAME));
        // Directories and empty files are refused the same way.
        rd->attrib.objType = OBJ_KIND_DIR | OBJ_MARK_STD;
        EXPECT_EQ((RetCode)RC_REST_UNSAFE_NAME, rcCreateZeroLengthFile(obj, &spec, rd));
        rd->attrib = fileAttrib(0644, 1, 0);
        EXPECT_EQ((RetCode)RC_REST_UNSAFE_NAME, rcCreateZeroLengthFile(obj, &spec, rd));
    }
    fmDeleteFileSpec(probe);
    EXPECT_FALSE(std::filesystem::exists(tmp.path("evil")));
    EXPECT_FALSE(std::filesystem::exists(tmp.dir + "/../evil"));
    EXPECT_TRUE(std::filesystem::is_empty(base));
    // The wire-level test also sees a NUL the texts would hide.
    EXPECT_EQ(1, rcIsSafeServerName("/a/b", 4, "/c", 2, '/'));
    EXPECT_EQ(0, rcIsSafeServerName("/a\0/..", 6, "/c", 2, '/'));
    EXPECT_EQ(0, rcIsSafeServerName("/a", 2, "/c\0d", 4, '/'));
    EXPECT_EQ(0, rcIsSafeServerName("/a/..", 5, "/c", 2, '/'));
    EXPECT_EQ(1, rcIsSafeServerName("", 0, "/", 1, '/'));
    EXPECT_EQ(1, rcIsSafeServerName("/a..b", 5, "/...", 4, '/'));
}

// A failure in the middle of an object (a corrupt compressed stream, an answer that abandons
// it) leaves no partial file, keeps the old one, and is reported failed.
TEST_F(RestWrite, MidObjectFailureLeavesNothing)
{
    std::string file = tmp.path("m");
    fioSpit(file, "previous");
    spec.replaceMode = RM_OVERWRITE_YES;
    std::string content = fioPatternedBytes(100000, 7);
    std::vector<RBytes> pieces = dataPayloads(content, true, 4000);
    ASSERT_GT(pieces.size(), 3u);
    // Garbage in the middle of the codes.
    for (size_t i = 0; i < pieces[2].size(); i++)
        pieces[2][i] = (uint8)(0xFF - i);
    beginObject("", "/m", fileAttrib(0644, 1, content.size()));
    RetCode rc = 0;
    for (const RBytes &p : pieces)
        if ((rc = feed(p)) != RC_OK)
            break;
    if (rc == RC_OK)
        rc = finish();
    EXPECT_NE(0u, rc);
    EXPECT_EQ(1, log.count(RN_FAILED));
    EXPECT_EQ("previous", fioSlurp(file));
    EXPECT_EQ(0, tempFiles(tmp.dir));
    EXPECT_EQ(nullptr, rd->handle);
    EXPECT_FALSE(rd->inProgress);

    // The front end skips it while it is being expanded: RR_SKIPPED, nothing left.
    spec.replace = RM_REPLACE_YES;
    rcSetOverWrite(&spec);
    log.answers[RN_WAKEUP] = {RR_CONTINUE, RR_CONTINUE, RR_SKIPPED};
    beginObject("", "/m", fileAttrib(0644, 1, content.size()));
    rc = 0;
    for (const RBytes &p : dataPayloads(content, true, 4000))
        if ((rc = feed(p)) != RC_OK)
            break;
    EXPECT_EQ((RetCode)RR_SKIPPED, rc);
    EXPECT_EQ("previous", fioSlurp(file));
    EXPECT_EQ(0, tempFiles(tmp.dir));
}

// The parent directory keeps its times whether the file is put in place, fails mid-stream or
// is skipped by the front end.
TEST_F(RestWrite, ParentKeepsItsTimesOnEveryOutcome)
{
    const std::string content = fioPatternedBytes(100000, 3);
    std::vector<RBytes> garbled = dataPayloads(content, true, 4000);
    ASSERT_GT(garbled.size(), 3u);
    for (size_t i = 0; i < garbled[2].size(); i++)
        garbled[2][i] = (uint8)(0xFF - i);
    struct Case {
        const char *what;
        bool bad;
        std::deque<int> wakeups;
        bool placed;
    } cases[] = {
        {"put in place", false, {}, true},
        {"failed mid-stream", true, {}, false},
        {"skipped", false, {RR_CONTINUE, RR_CONTINUE, RR_SKIPPED}, false},
    };
    mkdir(tmp.path("p").c_str(), 0755);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        struct utimbuf old = {1000000, 2000000};
        utime(tmp.path("p").c_str(), &old);
        rd->parentSpec = fmNewFileSpec(tmp.dir.c_str(), "/p", "");
        rd->parentAttrib = Attrib{};
        rd->parentAttrib.objType = OBJ_KIND_DIR;
        rd->parentAttrib.dep.atime = 1000000;
        rd->parentAttrib.dep.mtime = 2000000;
        log.answers[RN_WAKEUP] = c.wakeups;
        const std::string name = "/g" + std::to_string(n++);
        beginObject("/p", name, fileAttrib(0644, 1, content.size()));
        RetCode rc = RC_OK;
        for (const RBytes &p : c.bad ? garbled : dataPayloads(content, true, 4000))
            if ((rc = feed(p)) != RC_OK)
                break;
        if (rc == RC_OK)
            rc = finish();
        EXPECT_EQ(c.placed, rc == RC_OK);
        EXPECT_EQ(c.placed, access((tmp.path("p") + name).c_str(), F_OK) == 0);
        EXPECT_EQ(0, tempFiles(tmp.path("p")));
        rcFlushParentTimes();           // the run moves on
        EXPECT_EQ(2000000, statOf(tmp.path("p")).st_mtime);
        fmDeleteFileSpec(rd->parentSpec);
        rd->parentSpec = nullptr;
    }
}

// A directory's times go back once, when the run moves on to another directory or ends (a
// run cut short too), to what they were before its first object; until then its objects see
// those times, not the ones the run's writing left.
TEST_F(RestWrite, ParentTimesGoBackOnceTheRunLeavesTheDirectory)
{
    struct utimbuf old = {1000000, 2000000};
    for (const char *d : {"p", "q"}) {
        mkdir(tmp.path(d).c_str(), 0755);
        utime(tmp.path(d).c_str(), &old);
    }
    auto restoreInto = [&](const char *dir, const char *name) {
        fmDeleteFileSpec(rd->parentSpec);
        rd->parentSpec = fmNewFileSpec(tmp.dir.c_str(), (std::string("/") + dir).c_str(), "");
        ASSERT_EQ(RC_OK, rcReadParentTimes(rd->parentSpec, &rd->parentAttrib));
        ASSERT_EQ(0u, restore(std::string("/") + dir, name, "data", false, 100,
                              fileAttrib(0644, 1500000000, 4)));
    };
    for (int ending = 0; ending < 2; ending++) {
        SCOPED_TRACE(ending ? "run ends" : "run forgets");
        restoreInto("p", "/a");
        EXPECT_NE(2000000, statOf(tmp.path("p")).st_mtime) << "not after every file";
        restoreInto("p", "/b");
        EXPECT_EQ(2000000, rd->parentAttrib.dep.mtime) << "the times from before the first file";
        restoreInto("q", "/c");
        EXPECT_EQ(2000000, statOf(tmp.path("p")).st_mtime) << "the run moved on";
        EXPECT_EQ(1000000, statOf(tmp.path("p")).st_atime);
        EXPECT_NE(2000000, statOf(tmp.path("q")).st_mtime);
        if (ending)
            rcApplyDirTimes();
        else
            rcForgetDirTimes();         // a new run starts: nothing due is lost
        EXPECT_EQ(2000000, statOf(tmp.path("q")).st_mtime);
        for (const char *f : {"p/a", "p/b", "q/c"})
            unlink(tmp.path(f).c_str());
        for (const char *d : {"p", "q"})
            utime(tmp.path(d).c_str(), &old);
    }
    fmDeleteFileSpec(rd->parentSpec);
    rd->parentSpec = nullptr;
}

// A restore killed in the middle of a file leaves the old file as it was, and one temporary
// file where the file system makes no unnamed files; the next restore into the directory
// removes it and completes the file (named first: a run sweeps a directory once).
TEST_F(RestWrite, KilledRestoreLeavesOldFile)
{
    for (bool named : {true, false}) {
        SCOPED_TRACE(named);
        namedTemps(named);
        std::string file = tmp.path("k");
        fioSpit(file, "the old file");
        std::string content = fioPatternedBytes(300000, 9);
        spec.replaceMode = RM_OVERWRITE_YES;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            beginObject("", "/k", fileAttrib(0644, 1, content.size()));
            std::vector<RBytes> pieces = dataPayloads(content, false, 32764);
            for (size_t i = 0; i < pieces.size() / 2; i++)
                if (feed(pieces[i]) != RC_OK)
                    _exit(3);
            raise(SIGKILL);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ("the old file", fioSlurp(file));
        EXPECT_EQ(openTemps(named), tempFiles(tmp.dir));

        ASSERT_EQ(0u, restore("", "/k", content, false, 32764, fileAttrib(0644, 1, content.size())));
        EXPECT_EQ(content, fioSlurp(file));
        EXPECT_EQ(0, tempFiles(tmp.dir));
    }
    namedTemps(false);
}

// What takes the destination's name while its data is being written: under REPLACE=NO the
// newcomer stays and the object is refused; when replacing, a file is replaced whole and keeps
// none of its old data, a directory is never replaced. The written file is invisible until it
// is complete, and nothing is left behind either way.
TEST_F(RestWrite, NameTakenWhileWriting)
{
    struct Case {
        uint8 replaceMode;
        bool asDirectory;
        bool restored;
    } cases[] = {
        {RM_OVERWRITE_NO, false, false},
        {RM_OVERWRITE_YES, false, true},
        {RM_OVERWRITE_YES, true, false},
    };
    std::string content = fioPatternedBytes(70000, 3);
    std::string file = tmp.path("w");
    for (bool named : {false, true}) {
        namedTemps(named);
        for (const Case &c : cases) {
            SCOPED_TRACE(named);
            SCOPED_TRACE(c.replaceMode + (c.asDirectory ? 10 : 0));
            spec.replaceMode = c.replaceMode;
            beginObject("", "/w", fileAttrib(0640, 1500000000, content.size()));
            auto pieces = dataPayloads(content, false, 30000);
            ASSERT_EQ(0u, feed(pieces[0]));
            EXPECT_FALSE(std::filesystem::exists(file));
            if (c.asDirectory)
                ASSERT_EQ(0, mkdir(file.c_str(), 0700));
            else
                fioSpit(file, "came meanwhile");
            for (size_t i = 1; i < pieces.size(); i++)
                ASSERT_EQ(0u, feed(pieces[i]));
            RetCode rc = finish();
            EXPECT_EQ(c.restored, rc == RC_OK) << rc;
            if (c.asDirectory)
                EXPECT_TRUE(std::filesystem::is_directory(file));
            else if (c.restored)
                EXPECT_EQ(content, fioSlurp(file));
            else
                EXPECT_EQ("came meanwhile", fioSlurp(file));
            if (c.restored) {
                EXPECT_EQ(0640u, statOf(file).st_mode & 07777);
            }
            EXPECT_EQ(0, tempFiles(tmp.dir));
            rcAbandonFile(rd);
            std::filesystem::remove_all(file);
        }
    }
    namedTemps(false);
}

// REPLACE=ALL opens without looking first: whatever holds the name (a read-only file, a link,
// nothing) is replaced as a name once the file is complete, except a directory, which stays
// and refuses the object. The file ends with its own mode whether or not the creation already
// gave it that (the umask cuts 0666; set-id bits need the owner), in and outside a restore run.
TEST_F(RestWrite, ReplaceAllTakesWhateverHoldsTheNameButADirectory)
{
    enum Holder { NOTHING, READ_ONLY, LINK, DIRECTORY };
    const mode_t savedMask = umask(022);
    std::string file = tmp.path("r");
    std::string outside = tmp.path("outside");
    for (bool named : {false, true}) {
        namedTemps(named);
        for (int keep : {0, 1}) {
            psKeepWalkedDir(keep);
            for (Holder h : {NOTHING, READ_ONLY, LINK, DIRECTORY}) {
                for (uint32 mode : {0640u, 0666u, 04755u}) {
                    SCOPED_TRACE(std::to_string(named) + "/" + std::to_string(keep) + "/" +
                                 std::to_string(h) + "/" + std::to_string(mode));
                    fioSpit(outside, "outside");
                    if (h == READ_ONLY) {
                        fioSpit(file, "old");
                        ASSERT_EQ(0, chmod(file.c_str(), 0444));
                    } else if (h == LINK) {
                        ASSERT_EQ(0, symlink(outside.c_str(), file.c_str()));
                    } else if (h == DIRECTORY) {
                        ASSERT_EQ(0, mkdir(file.c_str(), 0700));
                    }
                    spec.replaceMode = RM_OVERWRITE_READONLY;
                    Attrib a = fileAttrib(mode, 1500000000, 5);
                    a.dep.uid = (uint32)geteuid();
                    a.dep.gid = (uint32)getegid();
                    RetCode rc = restore("", "/r", "fresh", false, 100, a);
                    if (h == DIRECTORY) {
                        EXPECT_EQ((RetCode)RC_ACCESS_DENIED, rc);
                        EXPECT_TRUE(std::filesystem::is_directory(file));
                    } else {
                        ASSERT_EQ(0u, rc);
                        EXPECT_EQ("fresh", fioSlurp(file));
                        struct stat st = statOf(file);
                        EXPECT_TRUE(S_ISREG(st.st_mode));
                        EXPECT_EQ(mode, st.st_mode & 07777);
                        EXPECT_EQ(1500000000, st.st_mtime);
                    }
                    EXPECT_EQ("outside", fioSlurp(outside));
                    EXPECT_EQ(0, tempFiles(tmp.dir));
                    rcAbandonFile(rd);
                    std::filesystem::remove_all(file);
                }
            }
            psKeepWalkedDir(0);
        }
    }
    namedTemps(false);
    umask(savedMask);
}

// Objects without data: an empty file with its attributes, a directory path with the
// directory's attributes, and an existing file left alone in replace mode 0.
TEST_F(RestWrite, ZeroLengthObjects)
{
    Attrib a = fileAttrib(0600, 1400000000, 0);
    beginObject("/p/q", "/empty", a);
    EXPECT_EQ((RetCode)RR_CONTINUE, rcCreateZeroLengthFile(obj, &spec, rd));
    struct stat st = statOf(tmp.path("p/q/empty"));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0, st.st_size);
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_EQ(1400000000, st.st_mtime);

    Attrib d = fileAttrib(0750, 1300000000, 0);
    d.objType = OBJ_KIND_DIR | OBJ_SUB_PLAIN | OBJ_MARK_STD;
    d.dep.mode = PS_IFDIR | 0750;
    beginObject("/p", "/sub", d);
    EXPECT_EQ((RetCode)RR_CONTINUE, rcCreateZeroLengthFile(obj, &spec, rd));
    st = statOf(tmp.path("p/sub"));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0750u, st.st_mode & 07777);
    EXPECT_EQ(1300000000, st.st_mtime);

    // A FIFO comes back as a node of its own kind, made under its temporary name as well.
    Attrib f = fileAttrib(0620, 1200000000, 0);
    f.objType = OBJ_KIND_SPECIAL | OBJ_MARK_STD;
    f.dep.mode = PS_IFIFO | 0620;
    beginObject("/p", "/fifo", f);
    EXPECT_EQ((RetCode)RR_CONTINUE, rcCreateZeroLengthFile(obj, &spec, rd));
    st = statOf(tmp.path("p/fifo"));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(0620u, st.st_mode & 07777);

    fioSpit(tmp.path("p/full"), "data");
    beginObject("/p", "/full", a);
    EXPECT_EQ((RetCode)RC_FILE_EXISTS, rcCreateZeroLengthFile(obj, &spec, rd));
    EXPECT_EQ("data", fioSlurp(tmp.path("p/full")));
    EXPECT_EQ(0, tempFiles(tmp.path("p")));
}

// The directory rule of the list builder, PRESERVEPATH subtree and its neighbours.
TEST_F(RestWrite, DirectoryNeeded)
{
    spec.source = fmNewFileSpec("/fs", "/a/b", "/*");
    fileSpec_t *dest = fmNewFileSpec("/dst", "/t", "");
    fileSpec_t *object = fmNewFileSpec("/dst", "/t/x", "/y");
    struct Case {
        uint32 preserve;
        bool withDest;
        uint32 single;
        const char *path, *name;
        int needed;
    } cases[] = {
        {1, true, 0, "/a", "/b", 1},       {1, true, 0, "/a/b", "/c", 1},
        {1, true, 0, "", "/a", 0},         {2, true, 0, "", "/a", 1},
        {3, true, 0, "/a", "/b", 0},       {0, true, 0, "/a/b", "/c", 0},
        {1, true, 1, "/a/b", "/*", 1},     {1, true, 1, "/a", "/b", 0},
        {2, true, 1, "/a", "/b", 1},       {1, false, 1, "/a", "/b", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + c.name + " pp" + std::to_string(c.preserve));
        spec.preservePath = c.preserve;
        spec.singleObject = c.single;
        EXPECT_EQ(c.needed, rcIsDirectoryNeeded(&spec, c.withDest ? dest : nullptr, object,
                                                c.path, c.name));
    }
    // The file space's root directory is always needed.
    object->nameSpace = 7;
    spec.preservePath = 0;
    EXPECT_EQ(1, rcIsDirectoryNeeded(&spec, dest, object, "", "/"));
    // Without a destination and preserve path none: needed while the local path is missing.
    object->nameSpace = 0;
    spec.singleObject = 0;
    spec.existingPathLen = 2;
    EXPECT_EQ(1, rcIsDirectoryNeeded(&spec, nullptr, object, "/a", "/b"));
    spec.existingPathLen = 100;
    EXPECT_EQ(0, rcIsDirectoryNeeded(&spec, nullptr, object, "/a", "/b"));
    fmDeleteFileSpec(object);
    fmDeleteFileSpec(dest);
    fmDeleteFileSpec(spec.source);
    spec.source = nullptr;
}

} // namespace
