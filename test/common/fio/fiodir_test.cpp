// Directory entry lists (two lists or one, order, excluded directories, mount points) and making the directories of local paths.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "common/fio/fiodir.h"
#include "common/mem/mempool.h"
#include "common/pol/polobj.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvrc.h"
#include "fio_testutil.h"

namespace {

// Follows link.next from head and gathers the names in list order, so a test can compare the order
// as well as the content. A null head gives an empty vector. The strings are copies and stay valid
// after the entries are gone.
std::vector<std::string> names(const dirEntry_t *head)
{
    std::vector<std::string> out;
    for (const dirEntry_t *e = head; e != nullptr; e = reinterpret_cast<const dirEntry_t *>(e->link.next))
        out.push_back(e->name);
    return out;
}

struct Lists {
    RetCode rc;
    std::vector<std::string> dirs, objs;
};

// Runs one fioGetDirEntries2 call and returns its code with copies of the names. With oneList the
// address of objs is passed for both lists, so everything lands in objs and dirs stays empty.
// dirScan 1 lists the contents of dir, while 0 looks up the one object the specification names.
Lists listDir(const std::string &dir, PolicyObject *policy = nullptr, bool oneList = false,
              void *mountList = nullptr, int dirScan = 1, const char *object = "")
{
    Lists l;
    int32 pool = mpCreate(64);
    fileSpec_t *spec = fmNewFileSpec("/", dir.c_str(), object);
    spec->mountEntry = mountList;
    dirEntry_t *dirs = nullptr, *objs = nullptr;
    if (oneList) {
        l.rc = fioGetDirEntries2(policy, pool, pool, spec, &objs, &objs, FIO_FUNC_UNBOUND, dirScan,
                                 1, 1, 0);
    } else {
        l.rc = fioGetDirEntries2(policy, pool, pool, spec, &dirs, &objs, FIO_FUNC_UNBOUND, dirScan,
                                 1, 1, 0);
    }
    // The names have to be copied here, before mpDestroy releases the pool that was handed to the
    // call.
    l.dirs = names(dirs);
    l.objs = names(objs);
    fmDeleteFileSpec(spec);
    mpDestroy(pool);
    return l;
}

TEST(FioDirEntries, TwoSortedListsWithoutMountPoints)
{
    FioTempDir t;
    for (const char *f : {"b", "A", "c"})
        fioSpit(t.path(f), f);
    for (const char *d : {"sub1", "Sub2", "mnt"})
        ASSERT_EQ(0, mkdir(t.path(d).c_str(), 0755));
    ASSERT_EQ(0, symlink("A", t.path("lnk").c_str()));
    ASSERT_EQ(0, mkfifo(t.path("fifo").c_str(), 0644));
    struct stat st;
    ASSERT_EQ(0, stat(t.path("mnt").c_str(), &st));
    // The entry describes the ordinary directory mnt by its inode and device numbers, so the test
    // can treat it as a mount point without mounting anything.
    fsMountEntry_t mount;
    memset(&mount, 0, sizeof mount);
    mount.inode = st.st_ino;
    mount.device = st.st_dev;

    Lists l = listDir(t.dir, nullptr, false, &mount);
    ASSERT_EQ(RC_OK, l.rc);
    // Names carry a leading slash and sort by byte value: 'S' is 0x53 and 's' is 0x73, so /Sub2
    // comes before /sub1. mnt is missing because its inode and device match the mount entry.
    EXPECT_EQ((std::vector<std::string>{"/Sub2", "/sub1"}), l.dirs);
    EXPECT_EQ((std::vector<std::string>{"/A", "/b", "/c", "/fifo", "/lnk"}), l.objs);

    // One list of everything, still without the mount point.
    Lists one = listDir(t.dir, nullptr, true, &mount);
    ASSERT_EQ(RC_OK, one.rc);
    EXPECT_EQ((std::vector<std::string>{"/A", "/Sub2", "/b", "/c", "/fifo", "/lnk", "/sub1"}),
              one.objs);

    // Without regard to case.
    EXPECT_EQ(FIO_CMP_CASE, fioSetCompare(FIO_CMP_NOCASE));
    Lists nocase = listDir(t.dir, nullptr, true, &mount);
    // With case ignored, the two sub names differ first at '1' and '2', so /sub1 now comes before
    // /Sub2.
    EXPECT_EQ((std::vector<std::string>{"/A", "/b", "/c", "/fifo", "/lnk", "/sub1", "/Sub2"}),
              nocase.objs);
    // fioSetCompare returns the mode that was in force. The unknown value 7 changes nothing, as
    // the next call still gets FIO_CMP_NOCASE back. That next call also restores case-sensitive
    // order, which later listings depend on because the mode outlives a single call.
    EXPECT_EQ(FIO_CMP_NOCASE, fioSetCompare(7));
    EXPECT_EQ(FIO_CMP_NOCASE, fioSetCompare(FIO_CMP_CASE));
    EXPECT_EQ(1, GetCaseSensitiveState());

    // The one object a specification names.
    Lists single = listDir(t.dir, nullptr, false, nullptr, 0, "/b");
    ASSERT_EQ(RC_OK, single.rc);
    EXPECT_EQ((std::vector<std::string>{"/b"}), single.objs);
    EXPECT_TRUE(single.dirs.empty());

    // A missing directory and a missing object in an existing directory have different return
    // codes.
    EXPECT_EQ(RC_PATH_NOT_FOUND, listDir(t.path("missing")).rc);
    EXPECT_EQ(RC_FILE_NOT_FOUND, listDir(t.dir, nullptr, false, nullptr, 0, "/missing").rc);
}

TEST(FioDirEntries, OrderMatchesAPlainSortOfTheNames)
{
    FioTempDir t;
    // The fixed seed gives the same names on every run, so a failure can be repeated.
    std::mt19937 rng(17);
    std::vector<std::string> expect;
    for (int i = 0; i < 300; i++) {
        std::string n;
        for (int k = 1 + rng() % 12; k > 0; k--)
            n += "aAbBzZ09_.~"[rng() % 11];
        // "." and ".." already exist as directories and cannot be written as files. A repeated
        // name would appear twice in expect but once on disk.
        if (n == "." || n == ".." || std::find(expect.begin(), expect.end(), "/" + n) != expect.end())
            continue;
        fioSpit(t.path(n), "");
        expect.push_back("/" + n);
    }
    // Names alike in their first eight bytes, or apart only past them, and bytes above 0x7F,
    // which sort after every ASCII byte as strcmp compares them.
    for (const char *n : {"abcdefg", "abcdefgh", "abcdefghi", "abcdefgh\xc3\xa9", "abcdefg\xff",
                          "\xc3\xa9t\xc3\xa9", "zzzzzzzzzzzz1", "zzzzzzzzzzzz0"}) {
        fioSpit(t.path(n), "");
        expect.push_back(std::string("/") + n);
    }
    // By this order /abcdefg comes first, then /abcdefgh, /abcdefghi, the name with 0xC3 after the
    // 'h', and last /abcdefg followed by 0xFF, since 0xFF is greater than 'h'.
    std::sort(expect.begin(), expect.end(), [](const std::string &a, const std::string &b) {
        return strcmp(a.c_str(), b.c_str()) < 0;
    });
    Lists l = listDir(t.dir);
    ASSERT_EQ(RC_OK, l.rc);
    EXPECT_EQ(expect, l.objs);
}

TEST(FioDirEntries, ExcludedDirectoriesAreLeftOut)
{
    FioTempDir t;
    FioOptions opt;
    ASSERT_EQ(0, mkdir(t.path("keep").c_str(), 0755));
    ASSERT_EQ(0, mkdir(t.path("skip").c_str(), 0755));
    // The exclude entry goes into the options before the policy object is built from them.
    ASSERT_EQ(RC_OK, opt.obj->optAddDirExcludeEntry(opt.obj, t.path("skip").c_str()));
    PolicyObject *policy = new_PolicyObject(opt.values());
    ASSERT_NE(nullptr, policy);
    EXPECT_EQ(FIO_DIR_EXCLUDED, fioCheckDirExclude(policy, t.path("skip").c_str(), 0));
    EXPECT_EQ(FIO_DIR_INCLUDED, fioCheckDirExclude(policy, t.path("keep").c_str(), 0));
    // The same policy is now applied through a listing: skip exists on disk but must not appear in
    // the result.
    Lists l = listDir(t.dir, policy);
    ASSERT_EQ(RC_OK, l.rc);
    EXPECT_EQ((std::vector<std::string>{"/keep"}), l.dirs);
    delete_PolicyObject(policy);
}

struct MkCase {
    RetCode rc;
    std::string errorPath;
};

// Calls fioMkDirPath for fs and hl with a fixed object name, and returns the code together with
// the reported path. The buffer starts out empty, so errorPath is a valid string even when the
// call writes nothing to it.
MkCase mkDirPath(const std::string &fs, const std::string &hl)
{
    fileSpec_t *spec = fmNewFileSpec(fs.c_str(), hl.c_str(), "/file");
    char errorPath[FIO_MAX_PATH] = "";
    MkCase r;
    r.rc = fioMkDirPath(spec, errorPath);
    r.errorPath = errorPath;
    fmDeleteFileSpec(spec);
    return r;
}

// Uses lstat, so a link to a directory does not count as a directory, and neither does a path that
// is missing.
bool isDir(const std::string &p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(FioMkDirPath, MakesWhatIsMissingTopDownAndNamesWhatFails)
{
    FioTempDir t;
    ASSERT_EQ(0, mkdir(t.path("u").c_str(), 0755));
    MkCase ok = mkDirPath("/", t.path("u/a/b/c"));
    EXPECT_EQ(RC_OK, ok.rc);
    EXPECT_TRUE(isDir(t.path("u/a/b/c")));
    // Asking again for directories that already exist is a success, not an error.
    EXPECT_EQ(RC_OK, mkDirPath("/", t.path("u/a/b/c")).rc);

    EXPECT_EQ(RC_OK, mkDirPath("/", t.path("n1/n2")).rc);
    EXPECT_TRUE(isDir(t.path("n1/n2")));

    // The file space is taken as it is; only what lies below it is made.
    EXPECT_EQ(RC_OK, mkDirPath(t.dir, "/fs/x").rc);
    EXPECT_TRUE(isDir(t.path("fs/x")));

    fioSpit(t.path("u/file"), "x");
    MkCase notDir = mkDirPath("/", t.path("u/file/x/y"));
    EXPECT_EQ(RC_NOT_A_DIRECTORY, notDir.rc);
    // The reported path is the component that stopped the work, u/file, not the whole path that
    // was asked for.
    EXPECT_EQ(t.path("u/file"), notDir.errorPath);

    // The padding makes the path exactly 1024 characters. If t.dir has 20, one slash and 1003
    // letters are added.
    std::string longPath = t.dir + "/" + std::string(1024 - t.dir.size() - 1, 'p');
    ASSERT_EQ(1024u, longPath.size());
    MkCase tooLong = mkDirPath("/", longPath);
    EXPECT_EQ(RC_PATH_TOO_LONG, tooLong.rc);
    // The reported path is cut to FIO_MAX_PATH - 1 characters, which leaves room for the
    // terminating null in the caller's buffer.
    EXPECT_EQ(longPath.substr(0, FIO_MAX_PATH - 1), tooLong.errorPath);
    EXPECT_FALSE(isDir(longPath.substr(0, 200)));

    // A link where a directory of the destination belongs is not walked through.
    ASSERT_EQ(0, mkdir(t.path("elsewhere").c_str(), 0755));
    ASSERT_EQ(0, symlink(t.path("elsewhere").c_str(), t.path("u/lnk").c_str()));
    MkCase viaLink = mkDirPath("/", t.path("u/lnk/new/deeper"));
    EXPECT_EQ(RC_NOT_A_DIRECTORY, viaLink.rc);
    EXPECT_EQ(t.path("u/lnk"), viaLink.errorPath);
    EXPECT_TRUE(std::filesystem::is_empty(t.path("elsewhere")));

    // The root needs nothing.
    fileSpec_t *root = fmNewFileSpec("/", "", "");
    EXPECT_EQ(RC_OK, fioMkDirPath(root, nullptr));
    fmDeleteFileSpec(root);

    // Root is not held back by the missing write permission of mode 0555, so this case runs for
    // other users only. The path reported is the directory that could not be made, not its locked
    // parent.
    if (!fioIsRoot()) {
        ASSERT_EQ(0, mkdir(t.path("locked").c_str(), 0555));
        MkCase denied = mkDirPath("/", t.path("locked/a"));
        EXPECT_EQ(RC_MKDIR_DENIED, denied.rc);
        EXPECT_EQ(t.path("locked/a"), denied.errorPath);
    }
}

TEST(FioMkDirPath, PlainPathsAndRestorePaths)
{
    FioTempDir t;
    EXPECT_EQ(0, fioBuildPath(t.path("p/q/r").c_str()));
    EXPECT_TRUE(isDir(t.path("p/q/r")));
    // A trailing slash is accepted, here on a path that already exists.
    EXPECT_EQ(0, fioBuildPath(t.path("p/q/r/").c_str()));
    EXPECT_EQ(-1, fioBuildPath(""));
    EXPECT_EQ(-1, fioBuildPath(nullptr));
    fioSpit(t.path("p/f"), "x");
    EXPECT_NE(0, fioBuildPath(t.path("p/f/g").c_str()));

    Attrib dir;
    memset(&dir, 0, sizeof dir);
    // The object type decides how far fioMkRestorePath goes. For a directory record the object
    // itself is made as well, for a file record just the directories above it.
    dir.objType = OBJ_KIND_DIR | OBJ_SUB_PLAIN;
    Attrib file = dir;
    file.objType = OBJ_KIND_FILE | OBJ_SUB_PLAIN;
    fileSpec_t *d = fmNewFileSpec("/", t.path("r1/r2").c_str(), "/thedir");
    EXPECT_EQ(RC_OK, fioMkRestorePath(d, &dir));
    EXPECT_TRUE(isDir(t.path("r1/r2/thedir")));
    EXPECT_EQ(RC_OK, fioMkRestorePath(d, &dir));
    fileSpec_t *f = fmNewFileSpec("/", t.path("s1/s2").c_str(), "/thefile");
    EXPECT_EQ(RC_OK, fioMkRestorePath(f, &file));
    EXPECT_TRUE(isDir(t.path("s1/s2")));
    // The file's own name must still be free, since creating it is left to the restore of its
    // data.
    EXPECT_NE(0, access(t.path("s1/s2/thefile").c_str(), F_OK));
    fmDeleteFileSpec(d);
    fmDeleteFileSpec(f);
}

TEST(FioDirEntries, WhetherADirectoryHasAnythingToExpand)
{
    FioTempDir t;
    ASSERT_EQ(0, mkdir(t.path("empty").c_str(), 0755));
    ASSERT_EQ(0, mkdir(t.path("files").c_str(), 0755));
    fioSpit(t.path("files/f"), "x");
    ASSERT_EQ(0, mkdir(t.path("tree").c_str(), 0755));
    ASSERT_EQ(0, mkdir(t.path("tree/sub").c_str(), 0755));
    // With any at 0 just subdirectories count, with 1 files count too. So "files", which holds one
    // plain file, gives 0 and then 1, while "tree" gives 1 through its subdirectory alone.
    struct { const char *dir; int any; int expect; } cases[] = {
        {"empty", 0, 0}, {"empty", 1, 0}, {"files", 0, 0}, {"files", 1, 1}, {"tree", 0, 1},
    };
    for (auto &c : cases) {
        fileSpec_t *spec = fmNewFileSpec("/", t.path(c.dir).c_str(), "");
        EXPECT_EQ(c.expect, fioDoSubdirsExist(spec, c.any)) << c.dir << " " << c.any;
        fmDeleteFileSpec(spec);
    }
}

} // namespace
