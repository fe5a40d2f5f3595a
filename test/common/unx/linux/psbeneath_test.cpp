// Tests of the restore-side walk below the file space: links and ".." refused wherever they
// stand, also when a link is swapped in for a directory between two files of it.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "common/unx/psfile.h"
#include "common/unx/psrestlnk.h"

namespace {

struct Tree {
    std::string root;     // the trusted part: the file space
    Tree()
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvbeneath.XXXXXX";
        char real[PATH_MAX];
        if (mkdtemp(pattern.data()) != nullptr)
            root = realpath(pattern.c_str(), real) ? real : pattern;
    }
    ~Tree()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string p(const std::string &rel) const { return root + "/" + rel; }
    bool exists(const std::string &rel) const
    {
        struct stat st;
        return lstat(p(rel).c_str(), &st) == 0;
    }
    // Creates rel below the file space through the walk; the errno, 0 when it was made.
    int create(const std::string &rel) const
    {
        int fd = -1;
        int err = psCreateFile(p(rel).c_str(), root.size(), 0600, 1, &fd);
        if (err == 0)
            close(fd);
        return err;
    }
};

TEST(PsBeneath, LinksAndDotDotAreRefusedWhereverTheyStand)
{
    Tree t;
    ASSERT_FALSE(t.root.empty());
    for (const char *d : {"dest", "dest/sub", "dest/sub/deep", "outside"})
        ASSERT_EQ(0, mkdir(t.p(d).c_str(), 0700));
    ASSERT_EQ(0, symlink(t.p("outside").c_str(), t.p("dest/link").c_str()));
    ASSERT_EQ(0, symlink("sub", t.p("dest/rel").c_str()));
    ASSERT_EQ(0, symlink(t.p("gone").c_str(), t.p("dest/dangling").c_str()));
    ASSERT_EQ(0, close(open(t.p("dest/file").c_str(), O_CREAT | O_WRONLY, 0600)));
    struct Case {
        const char *rel;
        int err;
    } cases[] = {
        {"dest/sub/a", 0},
        {"dest/sub/deep/a", 0},
        {"dest/./sub//deep/b", 0},
        {"dest/c", 0},
        {"dest/link/a", ENOTDIR},
        {"dest/rel/a", ENOTDIR},
        {"dest/sub/../link/a", EACCES},
        {"dest/dangling/a", ENOTDIR},
        {"dest/file/a", ENOTDIR},
        {"dest/missing/a", ENOENT},
        {"dest/missing/../a", ENOENT},      // the walk stops at the first missing directory
        {"dest/link/../a", ENOTDIR},
        {"dest/sub/../a", EACCES},
        {"dest/sub/..", EACCES},
        {"dest/sub/.", EACCES},
    };
    // The same answers with the last directory kept open as a restore run keeps it.
    for (int keep = 0; keep < 2; keep++) {
        psKeepWalkedDir(keep);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.rel) + (keep ? " (kept)" : ""));
            EXPECT_EQ(keep && c.err == 0 ? EEXIST : c.err, t.create(c.rel));
            psStat_t st;
            const int want = c.err == 0 ? 0 : c.err;
            EXPECT_EQ(want, psStatBeneath(t.p(c.rel).c_str(), t.root.size(), &st));
            EXPECT_EQ(want, psSetTimesBeneath(t.p(c.rel).c_str(), t.root.size(), 1000, 2000));
        }
        psKeepWalkedDir(0);
    }
    EXPECT_FALSE(t.exists("outside/a"));
    EXPECT_FALSE(t.exists("a"));
    EXPECT_FALSE(t.exists("dest/a"));
}

// A restore run keeps the directory it checked open between the files of it: a link swapped
// in for the directory's name then changes nothing (the files go on into the checked
// directory, wherever it is now; nothing reaches the link's target); the descriptor the calls
// lend is not closed by psClose; once the run ends, the walk refuses the link again.
TEST(PsBeneath, AKeptDirectoryIsTheCheckedOneUntilTheRunEnds)
{
    Tree t;
    ASSERT_FALSE(t.root.empty());
    for (const char *d : {"dest", "dest/sub", "outside"})
        ASSERT_EQ(0, mkdir(t.p(d).c_str(), 0700));
    psKeepWalkedDir(1);
    ASSERT_EQ(0, t.create("dest/sub/.tmp1"));
    ASSERT_EQ(0, psRenameBeneath(t.p("dest/sub/.tmp1").c_str(), t.p("dest/sub/one").c_str(),
                                 t.root.size(), 0));
    int dir = -1;
    char last[64];
    ASSERT_EQ(0, psOpenParentBeneath(t.p("dest/sub/one").c_str(), t.root.size(), &dir, last,
                                     sizeof last));
    EXPECT_EQ(0, psClose(dir));
    EXPECT_EQ(0, fcntl(dir, F_GETFD) < 0 ? errno : 0) << "the kept descriptor stays open";
    ASSERT_EQ(0, rename(t.p("dest/sub").c_str(), t.p("dest/moved").c_str()));
    ASSERT_EQ(0, symlink(t.p("outside").c_str(), t.p("dest/sub").c_str()));
    EXPECT_EQ(0, t.create("dest/sub/.tmp2"));
    EXPECT_EQ(0, psRenameBeneath(t.p("dest/sub/.tmp2").c_str(), t.p("dest/sub/two").c_str(),
                                 t.root.size(), 0));
    EXPECT_TRUE(t.exists("dest/moved/two"));
    // Another directory is walked afresh, and its own links are refused as ever.
    EXPECT_EQ(ENOTDIR, t.create("dest/sub/x/three"));
    EXPECT_EQ(0, t.create("dest/four"));
    // A link's two directories are held at once: neither is closed under the other.
    ASSERT_EQ(0, mkdir(t.p("dest/other").c_str(), 0700));
    EXPECT_EQ(0, psLinkBeneath(t.p("dest/four").c_str(), t.root.size(),
                               t.p("dest/other/four").c_str(), t.root.size()));
    EXPECT_EQ(0, psLinkBeneath(t.p("dest/other/four").c_str(), t.root.size(),
                               t.p("dest/four2").c_str(), t.root.size()));
    struct stat st;
    ASSERT_EQ(0, stat(t.p("dest/four").c_str(), &st));
    EXPECT_EQ(3u, st.st_nlink);
    EXPECT_EQ(ENOTDIR, t.create("dest/sub/five"));
    psKeepWalkedDir(0);
    EXPECT_EQ(ENOTDIR, t.create("dest/sub/six"));
    for (const char *n : {"outside/.tmp2", "outside/two", "outside/five", "outside/six"})
        EXPECT_FALSE(t.exists(n)) << n;
}

// The status of the kept directory itself is its descriptor's: no walk to its parent, which
// would give the kept directory up, so a link swapped in for its name changes nothing until the
// run ends. A name of it with another text or another trusted part is walked as ever (and
// meets the link).
TEST(PsBeneath, TheKeptDirectorysOwnStatusIsItsDescriptors)
{
    Tree t;
    ASSERT_FALSE(t.root.empty());
    struct Case {
        const char *rel;
        size_t trusted;      // of the name given to the status call
        bool kept;
    } cases[] = {
        {"dest/sub", t.root.size(), true},
        {"dest/sub/", t.root.size(), true},
        {"dest/sub", 0, false},
        {"dest//sub", t.root.size(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rel);
        std::error_code ec;
        std::filesystem::remove_all(t.p("dest"), ec);
        std::filesystem::remove_all(t.p("outside"), ec);
        for (const char *d : {"dest", "dest/sub", "outside"})
            ASSERT_EQ(0, mkdir(t.p(d).c_str(), 0700));
        psKeepWalkedDir(1);
        ASSERT_EQ(0, t.create("dest/sub/one"));
        ASSERT_EQ(0, rename(t.p("dest/sub").c_str(), t.p("dest/moved").c_str()));
        ASSERT_EQ(0, symlink(t.p("outside").c_str(), t.p("dest/sub").c_str()));
        struct stat moved;
        ASSERT_EQ(0, stat(t.p("dest/moved").c_str(), &moved));
        psStat_t st{};
        int err = psStatBeneath(t.p(c.rel).c_str(), c.trusted, &st);
        if (c.kept) {
            ASSERT_EQ(0, err);
            EXPECT_EQ((uint64)moved.st_ino, st.ino);
            EXPECT_EQ((uint32)PS_IFDIR, st.mode & PS_IFMT);
            EXPECT_EQ(0, t.create("dest/sub/two")) << "still the kept directory";
            EXPECT_TRUE(t.exists("dest/moved/two"));
        } else {
            EXPECT_FALSE(err == 0 && st.ino == moved.st_ino) << "the walk met the link";
            EXPECT_EQ(ENOTDIR, t.create("dest/sub/two"));
        }
        psKeepWalkedDir(0);
        EXPECT_TRUE(std::filesystem::is_empty(t.p("outside")));
    }
}

TEST(PsBeneath, ALinkSwappedInBetweenTwoFilesOfOneDirectoryIsRefused)
{
    Tree t;
    ASSERT_FALSE(t.root.empty());
    for (const char *d : {"dest", "dest/sub", "outside"})
        ASSERT_EQ(0, mkdir(t.p(d).c_str(), 0700));
    // The first file of the directory goes the way every restored file does: a temporary
    // name, renamed into place.
    ASSERT_EQ(0, t.create("dest/sub/.tmp1"));
    ASSERT_EQ(0, psRenameBeneath(t.p("dest/sub/.tmp1").c_str(), t.p("dest/sub/one").c_str(),
                                 t.root.size(), 0));
    ASSERT_TRUE(t.exists("dest/sub/one"));
    // Now the directory is moved aside and a link to elsewhere takes its name.
    ASSERT_EQ(0, rename(t.p("dest/sub").c_str(), t.p("dest/moved").c_str()));
    ASSERT_EQ(0, symlink(t.p("outside").c_str(), t.p("dest/sub").c_str()));
    EXPECT_EQ(ENOTDIR, t.create("dest/sub/.tmp2"));
    EXPECT_EQ(ENOTDIR, t.create("dest/sub/two"));
    // A temporary made before the swap cannot be renamed through the link either.
    ASSERT_EQ(0, t.create("dest/moved/.tmp3"));
    EXPECT_EQ(ENOTDIR, psRenameBeneath(t.p("dest/sub/.tmp3").c_str(),
                                       t.p("dest/sub/three").c_str(), t.root.size(), 0));
    psStat_t st;
    EXPECT_EQ(ENOTDIR, psStatBeneath(t.p("dest/sub/one").c_str(), t.root.size(), &st));
    EXPECT_EQ(ENOTDIR, psSetTimesBeneath(t.p("dest/sub/one").c_str(), t.root.size(), 1, 2));
    EXPECT_EQ(ENOTDIR, psUnlinkBeneath(t.p("dest/sub/one").c_str(), t.root.size()));
    EXPECT_EQ(ENOTDIR, psSymlinkBeneath("x", t.p("dest/sub/l").c_str(), t.root.size(), 0777));
    for (const char *n : {"outside/.tmp2", "outside/two", "outside/three", "outside/l"})
        EXPECT_FALSE(t.exists(n)) << n;
    EXPECT_TRUE(t.exists("dest/moved/one"));
    // The link replaced by a directory again: the walk follows the new directory.
    ASSERT_EQ(0, unlink(t.p("dest/sub").c_str()));
    ASSERT_EQ(0, mkdir(t.p("dest/sub").c_str(), 0700));
    EXPECT_EQ(0, t.create("dest/sub/four"));
    EXPECT_TRUE(t.exists("dest/sub/four"));
}

TEST(PsBeneath, RenameWithinADirectoryAndAcrossDirectories)
{
    Tree t;
    ASSERT_FALSE(t.root.empty());
    for (const char *d : {"a", "b"})
        ASSERT_EQ(0, mkdir(t.p(d).c_str(), 0700));
    ASSERT_EQ(0, t.create("a/x"));
    ASSERT_EQ(0, t.create("a/y"));
    // Within one directory, with and without replacing.
    EXPECT_EQ(EEXIST, psRenameBeneath(t.p("a/x").c_str(), t.p("a/y").c_str(), t.root.size(), 1));
    EXPECT_EQ(0, psRenameBeneath(t.p("a/x").c_str(), t.p("a/y/").c_str(), t.root.size(), 0));
    EXPECT_FALSE(t.exists("a/x"));
    EXPECT_EQ(EACCES, psRenameBeneath(t.p("a/y").c_str(), t.p("a/..").c_str(), t.root.size(), 0));
    EXPECT_EQ(EACCES, psRenameBeneath(t.p("a/y").c_str(), t.p("a/.").c_str(), t.root.size(), 0));
    EXPECT_EQ(ENAMETOOLONG, psRenameBeneath(t.p("a/y").c_str(), t.p("a/" + std::string(300, 'n')).c_str(),
                                            t.root.size(), 0));
    // Across directories the restore side refuses: its renames never leave one.
    EXPECT_EQ(EXDEV, psRenameBeneath(t.p("a/y").c_str(), t.p("b/y").c_str(), t.root.size(), 0));
    EXPECT_EQ(0, psRenameBeneath(t.p("a/y").c_str(), t.p("a/./z").c_str(), t.root.size(), 0));
    EXPECT_TRUE(t.exists("a/z"));
}

// What an unnamed file is said to have been given must be what it has: the owner only where
// the directory's group is the restorer's (a set-group-id directory of another group gives its
// own), the mode the umask leaves, a directory's group read again after this layer changed an
// owner, and nothing at all outside a restore run. Every claim is checked against fstat.
TEST(PsBeneath, AnUnnamedFileIsToldItsOwnerAndModeOnlyWhereCertain)
{
    Tree t;
    ASSERT_FALSE(t.root.empty());
    ASSERT_EQ(0, mkdir(t.p("d").c_str(), 0777));
    const bool root = geteuid() == 0;
    const gid_t other = 65534;
    struct Case {
        const char *what;
        bool keep;
        mode_t umaskBits;
        uint32 perms;
        bool otherGroup;      // the directory's group changed (by this layer) to another one
        bool wantOwner;
        uint32 wantMode;      // 0: no mode claimed
    } cases[] = {
        {"own group, umask 022", true, 022, 0644, false, true, 0644},
        {"umask cuts", true, 027, 0666, false, true, 0640},
        {"outside a run", false, 022, 0644, false, false, 0},
        {"set-group-id directory of another group", true, 022, 0644, true, false, 0644},
    };
    const mode_t saved = umask(022);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherGroup && !root)
            continue;       // only root gives a directory another group
        umask(c.umaskBits);
        psKeepWalkedDir(c.keep ? 1 : 0);
        // The first file makes the directory the kept one and has its group read.
        int first = -1;
        psNewFile_t made{};
        ASSERT_EQ(0, psCreateUnnamed(t.p("d/x").c_str(), t.root.size(), c.perms, &first, &made));
        ASSERT_GE(first, 0);
        close(first);
        if (c.otherGroup) {
            ASSERT_EQ(0, psSetOwnerBeneath(t.p("d").c_str(), t.root.size(), (uint32)-1, other));
            ASSERT_EQ(0, chmod(t.p("d").c_str(), 02777));
        }
        int fd = -1;
        ASSERT_EQ(0, psCreateUnnamed(t.p("d/y").c_str(), t.root.size(), c.perms, &fd, &made));
        ASSERT_GE(fd, 0);
        struct stat st;
        ASSERT_EQ(0, fstat(fd, &st));
        close(fd);
        EXPECT_EQ(c.wantOwner ? 1 : 0, made.ownerKnown);
        if (made.ownerKnown) {
            EXPECT_EQ(st.st_uid, (uid_t)made.uid);
            EXPECT_EQ(st.st_gid, (gid_t)made.gid);
        }
        if (c.otherGroup) {
            EXPECT_EQ(other, st.st_gid);
        }
        EXPECT_EQ(c.wantMode != 0 ? 1 : 0, made.modeKnown);
        if (made.modeKnown) {
            EXPECT_EQ(c.wantMode, made.mode);
            EXPECT_EQ(st.st_mode & 07777, (mode_t)made.mode);
        }
        psKeepWalkedDir(0);
        ASSERT_EQ(0, chmod(t.p("d").c_str(), 0777));
        ASSERT_EQ(0, chown(t.p("d").c_str(), (uid_t)-1, getegid()));
    }
    umask(saved);
}

} // namespace
