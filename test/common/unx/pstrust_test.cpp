// Trusted directories and files: owners, modes, links and missing parts along the whole path, and a file's own checks once open.
#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "common/unx/pstrust.h"
#include "test/common/unx/unx_testutil.h"

namespace {

// A directory of mode under t, owned by uid (when the test may give it away).
void makeDir(const std::string &path, mode_t mode, uid_t uid = 0)
{
    // mkdir applies the umask to its mode, so the exact mode is set by chmod. Under a umask of
    // 022, mkdir with 0770 would give 0750, and the refusal expected for "gw" would not come.
    ASSERT_EQ(0, mkdir(path.c_str(), 0700)) << path;
    ASSERT_EQ(0, chmod(path.c_str(), mode)) << path;
    // Giving a directory away needs root, so callers pass a foreign uid only when running as root.
    // A failed ASSERT here leaves just this helper; the calling test goes on.
    if (uid != geteuid()) {
        ASSERT_EQ(0, chown(path.c_str(), uid, uid)) << path;
    }
}

class PsTrust : public ::testing::Test {
protected:
    TempDir t;
    uid_t me = geteuid();
    // chown takes plain numbers, so no such account has to exist. The expected texts below spell
    // out 4242 and have to change together with this value.
    const uid_t other = 4242;
    void SetUp() override
    {
        // With an empty dir, path("ok") would be "/ok" and the tests would write into the root
        // directory.
        ASSERT_FALSE(t.dir.empty());
        // The fixture's own directory (0700 under the sticky /tmp) must pass for the cases below
        // to say something.
        char why[256];
        if (psCheckTrustedDir(t.dir.c_str(), me, why, sizeof(why)) != PS_TRUST_OK)
            GTEST_SKIP() << "the temporary directory itself is not trusted here: " << why;
    }
    int check(const std::string &dir, uid_t owner, std::string *why = nullptr)
    {
        char text[512];
        int rc = psCheckTrustedDir(dir.c_str(), owner, text, sizeof(text));
        if (why != nullptr)
            *why = text;
        return rc;
    }
};

TEST_F(PsTrust, DirectoriesAlongThePath)
{
    const bool root = me == 0;
    makeDir(t.path("ok"), 0700, me);
    makeDir(t.path("gw"), 0770, me);
    makeDir(t.path("sticky"), 01777, me);
    makeDir(t.path("sticky/inner"), 0700, me);
    makeDir(t.path("open"), 0777, me);
    makeDir(t.path("open/inner"), 0700, me);
    // The target passes the check itself, so a refusal can only come from the link.
    ASSERT_EQ(0, symlink(t.path("ok").c_str(), t.path("link").c_str()));
    spitFile(t.path("file"), "x");
    if (root) {
        // Without root these directories do not exist, which is why their cases carry needsRoot.
        // In "theirsabove/inner" the inner directory belongs to root and 0755 gives nobody else
        // write access, so only the owner of the upper part can cause the refusal.
        makeDir(t.path("theirs"), 0700, other);
        makeDir(t.path("theirsabove"), 0755, other);
        makeDir(t.path("theirsabove/inner"), 0700, 0);
    }
    struct Case {
        std::string dir;
        uid_t owner;
        int rc;
        const char *why;   // a part of the text, or ""
        bool needsRoot;
    } cases[] = {
        {t.path("ok"), me, PS_TRUST_OK, "", false},
        {t.path("ok") + "/", me, PS_TRUST_OK, "", false},
        {t.path("gw"), me, PS_TRUST_REFUSED, "gw may be written by its group or by others (mode 0770)", false},
        // Sticky is enough above the directory, never for the directory itself.
        {t.path("sticky/inner"), me, PS_TRUST_OK, "", false},
        {t.path("sticky"), me, PS_TRUST_REFUSED, "may be written", false},
        {t.path("open/inner"), me, PS_TRUST_REFUSED, "open may be written", false},
        {t.path("link"), me, PS_TRUST_REFUSED, "link is a symbolic link", false},
        {t.path("link/deeper"), me, PS_TRUST_REFUSED, "link is a symbolic link", false},
        {t.path("file"), me, PS_TRUST_REFUSED, "file is not a directory", false},
        {t.path("none"), me, PS_TRUST_MISSING, "none does not exist", false},
        {t.path("none/deeper"), me, PS_TRUST_MISSING, "none does not exist", false},
        {t.path("ok/../gw"), me, PS_TRUST_REFUSED, "'..'", false},
        {"relative/dir", me, PS_TRUST_REFUSED, "not an absolute path", false},
        // Another user's directory is refused, unless that user is the one expected.
        {t.path("theirs"), 0, PS_TRUST_REFUSED, "theirs belongs to user 4242, not 0", true},
        {t.path("theirs"), other, PS_TRUST_OK, "", true},
        {t.path("theirsabove/inner"), 0, PS_TRUST_REFUSED, "theirsabove belongs to user 4242", true},
        {t.path("ok"), other, PS_TRUST_REFUSED, "belongs to user", false},
    };
    // As root, "theirs" passes for user 4242 although the directories above it belong to root,
    // while "ok", itself owned by root, is refused for 4242. The last directory must belong to the
    // expected owner; root's ownership is enough above it.
    for (const Case &c : cases) {
        if (c.needsRoot && !root)
            continue;
        SCOPED_TRACE(c.dir);
        std::string why;
        EXPECT_EQ(c.rc, check(c.dir, c.owner, &why));
        // An empty c.why is found at position 0 of whatever text there is, so the accepted cases
        // check the return code alone.
        EXPECT_NE(std::string::npos, why.find(c.why)) << why;
    }
}

TEST_F(PsTrust, FilesAreOpenedOnlyWhenTheyAndTheirDirectoryPass)
{
    const bool root = me == 0;
    makeDir(t.path("ok"), 0700, me);
    makeDir(t.path("gw"), 0770, me);
    spitFile(t.path("ok/good"), "good");
    spitFile(t.path("ok/gwfile"), "x");
    // 0620 opens the file to its group only and 0602 to others only, so each write bit has to be
    // noticed by itself.
    chmod(t.path("ok/gwfile").c_str(), 0620);
    spitFile(t.path("ok/owfile"), "x");
    chmod(t.path("ok/owfile").c_str(), 0602);
    spitFile(t.path("gw/good"), "good");
    // Reading by others is allowed. The fixed mode also keeps the case independent of the umask:
    // 002 would create the file as 0664, which is refused.
    chmod(t.path("ok/good").c_str(), 0644);
    ASSERT_EQ(0, symlink(t.path("ok/good").c_str(), t.path("ok/link").c_str()));
    // Owner and mode would pass, which leaves the file type as the reason for refusing it.
    ASSERT_EQ(0, mkfifo(t.path("ok/fifo").c_str(), 0600));
    spitFile(t.path("ok/theirs"), "x");
    if (root) {
        ASSERT_EQ(0, chown(t.path("ok/theirs").c_str(), other, other));
    }
    struct Case {
        std::string file;
        bool opens;
        const char *why;
        bool needsRoot;
    } cases[] = {
        {t.path("ok/good"), true, "", false},
        {t.path("ok/gwfile"), false, "may be written by its group or by others (mode 0620)", false},
        {t.path("ok/owfile"), false, "(mode 0602)", false},
        {t.path("ok/link"), false, "is a symbolic link", false},
        // A pipe would hold the open for ever without O_NONBLOCK; it is no regular file anyway.
        {t.path("ok/fifo"), false, "is not a regular file", false},
        {t.path("ok/theirs"), false, "belongs to user 4242", true},
        {t.path("gw/good"), false, "gw may be written", false},
        {t.path("ok/none"), false, "does not exist", false},
        {t.path("ok/"), false, "names no file", false},
    };
    for (const Case &c : cases) {
        if (c.needsRoot && !root)
            continue;
        SCOPED_TRACE(c.file);
        // Starts empty so that strstr below has a terminated string even if a successful open
        // writes no text.
        char why[512] = "";
        FILE *f = psOpenTrustedFile(c.file.c_str(), me, why, sizeof(why));
        EXPECT_EQ(c.opens, f != nullptr);
        EXPECT_NE(nullptr, strstr(why, c.why)) << why;
        if (f != nullptr) {
            char buf[8] = "";
            EXPECT_NE(nullptr, fgets(buf, sizeof(buf), f));
            EXPECT_STREQ("good", buf);
            // On failure F_GETFD gives -1, which has every bit set and would satisfy the
            // FD_CLOEXEC test below, so failure is ruled out first.
            EXPECT_NE(-1, fcntl(fileno(f), F_GETFD));
            EXPECT_TRUE(fcntl(fileno(f), F_GETFD) & FD_CLOEXEC);
            fclose(f);
        }
    }
    // Cleared so that ENOENT must stem from this call. The reason buffer is optional: null with
    // size 0 is accepted, and errno still tells why the open failed.
    errno = 0;
    EXPECT_EQ(nullptr, psOpenTrustedFile(t.path("ok/none").c_str(), me, nullptr, 0));
    EXPECT_EQ(ENOENT, errno);
}

}  // namespace
