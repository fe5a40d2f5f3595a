// Files, directories and their status on Linux, with the symlink-safe walk of the restore side.
#include "common/unx/psfile.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>
#include "common/mem/hvkem.h"
#include "common/unx/virtstat.h"

static const char trSrcFile[] = "psfile.cpp";

static_assert(PS_IFMT == S_IFMT && PS_IFSOCK == S_IFSOCK && PS_IFLNK == S_IFLNK &&
              PS_IFREG == S_IFREG && PS_IFBLK == S_IFBLK && PS_IFDIR == S_IFDIR &&
              PS_IFCHR == S_IFCHR && PS_IFIFO == S_IFIFO && PS_ISUID == S_ISUID &&
              PS_ISGID == S_ISGID, "mode bits are the system's");
static_assert(PS_R_OK == R_OK && PS_W_OK == W_OK && PS_X_OK == X_OK && PS_F_OK == F_OK,
              "access kinds are the system's");
static_assert(PS_SEEK_SET == SEEK_SET && PS_SEEK_CUR == SEEK_CUR && PS_SEEK_END == SEEK_END,
              "seek origins are the system's");

static void fromStat(const struct stat *s, psStat_t *st)
{
    st->dev = (uint64)s->st_dev;
    st->ino = (uint64)s->st_ino;
    st->mode = (uint32)s->st_mode;
    st->nlink = (uint32)s->st_nlink;
    st->uid = (uint32)s->st_uid;
    st->gid = (uint32)s->st_gid;
    st->size = (uint64)s->st_size;
    st->atime = (int64)s->st_atime;
    st->mtime = (int64)s->st_mtime;
    st->ctime = (int64)s->st_ctime;
    st->rdevMajor = (uint32)major(s->st_rdev);
    st->rdevMinor = (uint32)minor(s->st_rdev);
    st->blocks512 = (uint64)s->st_blocks;
}

int psStat(const char *path, int follow, psStat_t *st)
{
    struct stat s;
    if (hvkNFSsyscalls(path, 0, &s, follow ? 2 : 3) != 0)
        return errno ? errno : EIO;
    fromStat(&s, st);
    return 0;
}

int psFStat(int fd, psStat_t *st)
{
    struct stat s;
    if (fstat(fd, &s) != 0)
        return errno;
    fromStat(&s, st);
    return 0;
}

int psAccess(const char *path, int how)
{
    return access(path, how) == 0 ? 0 : errno;
}

int psOpenRead(const char *path, int *fd)
{
    int f = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (f < 0)
        return errno;
    *fd = f;
    return 0;
}

int psLockShared(int fd)
{
    struct flock lk;
    memset(&lk, 0, sizeof lk);
    lk.l_type = F_RDLCK;
    lk.l_whence = SEEK_SET;
    lk.l_start = 0;
    lk.l_len = 0;       // to the end, however far the file grows
    return fcntl(fd, F_SETLK, &lk) == 0 ? 0 : errno;
}

int psRead(int fd, void *buffer, uint32 len, uint32 *got)
{
    *got = 0;
    for (;;) {
        ssize_t n = read(fd, buffer, len);
        if (n >= 0) {
            *got = (uint32)n;
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

int psReadTwo(int fd, void *first, uint32 firstLen, void *second, uint32 secondLen, uint32 *got)
{
    *got = 0;
    struct iovec iov[2] = {{first, firstLen}, {second, secondLen}};
    for (;;) {
        ssize_t n = readv(fd, iov, 2);
        if (n >= 0) {
            *got = (uint32)n;
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

int psIsConnAborted(int err)
{
    return err == ECONNABORTED;
}

int psWrite(int fd, const void *buffer, uint32 len, uint32 *done)
{
    const char *p = static_cast<const char *>(buffer);
    uint32 left = len;
    *done = 0;
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        p += n;
        left -= (uint32)n;
        *done += (uint32)n;
    }
    return 0;
}

int psSeek(int fd, int64 offset, int whence, int64 *position)
{
    off_t r = lseek(fd, (off_t)offset, whence);
    if (r == (off_t)-1)
        return errno;
    if (position)
        *position = (int64)r;
    return 0;
}

// The directory the restore walk reached last, kept open while a restore run asks for it
// (psKeepWalkedDir): the files of one directory are created and renamed in it without a new
// walk each. Its descriptor is lent like the root: psClose leaves it open. It is replaced by
// another directory only while none of the calls holds it (a link's two directories are held
// together). One per thread, so that no other thread's walk replaces a descriptor in use.
namespace {
struct keptDir {
    bool on = false;
    int fd = -1;
    int lent = 0;                // calls holding fd now
    size_t trustedLen = 0;
    size_t len = 0;
    uint32 group = 0;
    uint32 groupEpoch = 0;       // ownerEpoch + 1 when group was read, 0 unread
    int maskState = 0;           // 1 mask holds what a new file's mode loses here, -1 unknown
    uint32 mask = 0;
    bool idsKnown = false;       // the process's effective ids, read for this directory
    uint32 idsEpoch = 0;
    uint32 euid = 0;
    uint32 egid = 0;
    char path[PATH_MAX];
};
thread_local keptDir kept;
// Bumped by every owner change through this layer: the kept directory's group is read again.
std::atomic<uint32> ownerEpoch{0};
// Bumped by psIdentityChanged: the effective ids are read again.
std::atomic<uint32> idEpoch{0};
}

static void ownerChanged()
{
    ownerEpoch.fetch_add(1, std::memory_order_relaxed);
}

// The umask as the kernel reports it (asking umask() itself would change it for a moment under
// every other thread): 0 and *mask, or the error.
static int readUmask(uint32 *mask)
{
    int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf - 1);
    int err = n < 0 ? errno : 0;
    close(fd);
    if (n <= 0)
        return err != 0 ? err : EIO;
    buf[n] = '\0';
    const char *p = strstr(buf, "\nUmask:");
    if (p == nullptr)
        return ENOENT;
    char *end = nullptr;
    unsigned long v = strtoul(p + 7, &end, 8);
    if (end == p + 7 || v > 0777)
        return ENOENT;
    *mask = (uint32)v;
    return 0;
}

// 1 when the directory has no default ACL (which would decide new files' modes in place of the
// umask), 0 when it has one or it cannot be told.
static bool noDefaultAcl(int dirFd)
{
    char self[64];
    snprintf(self, sizeof self, "/proc/self/fd/%d", dirFd);
    if (getxattr(self, "system.posix_acl_default", nullptr, 0) >= 0)
        return false;
    return errno == ENODATA || errno == ENOTSUP;
}

int psKeptDirCreationMask(int dirFd, uint32 *mask)
{
    if (dirFd < 0 || dirFd != kept.fd)
        return ENOENT;
    if (kept.maskState == 0) {
        uint32 m = 0;
        kept.maskState = noDefaultAcl(dirFd) && readUmask(&m) == 0 ? 1 : -1;
        kept.mask = m;
    }
    if (kept.maskState < 0)
        return ENOENT;
    *mask = kept.mask;
    return 0;
}

int psKeptDirGroup(int dirFd, uint32 *gid)
{
    if (dirFd < 0 || dirFd != kept.fd)
        return ENOENT;
    uint32 epoch = ownerEpoch.load(std::memory_order_relaxed) + 1;
    if (epoch == 0)
        epoch = 1;
    if (kept.groupEpoch != epoch) {
        struct stat s;
        if (fstat(dirFd, &s) != 0)
            return errno;
        kept.group = (uint32)s.st_gid;
        kept.groupEpoch = epoch;
    }
    *gid = kept.group;
    return 0;
}

void psKeepWalkedDir(int on)
{
    if (kept.fd >= 0)
        close(kept.fd);
    kept.fd = -1;
    kept.lent = 0;
    kept.groupEpoch = 0;
    kept.maskState = 0;
    kept.idsKnown = false;
    kept.on = on != 0;
}

int psClose(int fd)
{
    if (fd >= 0 && fd == kept.fd) {
        if (kept.lent > 0)
            kept.lent--;
        return 0;
    }
    return close(fd) == 0 ? 0 : errno;
}

static void toTimespec(int64 atime, int64 mtime, struct timespec ts[2])
{
    ts[0].tv_sec = (time_t)atime;
    ts[0].tv_nsec = 0;
    ts[1].tv_sec = (time_t)mtime;
    ts[1].tv_nsec = 0;
}

int psFdSetTimes(int fd, int64 atime, int64 mtime)
{
    struct timespec ts[2];
    toTimespec(atime, mtime, ts);
    return futimens(fd, ts) == 0 ? 0 : errno;
}

int psFdSetOwner(int fd, uint32 uid, uint32 gid)
{
    // The descriptors given here are files', whose owners are no directory's group; only the
    // kept directory's own descriptor would change what psKeptDirGroup read.
    if (fd >= 0 && fd == kept.fd)
        ownerChanged();
    return fchown(fd, (uid_t)uid, (gid_t)gid) == 0 ? 0 : errno;
}

int psFdSetMode(int fd, uint32 mode)
{
    return fchmod(fd, (mode_t)(mode & PS_PERMS)) == 0 ? 0 : errno;
}

// ---- the walk below the file space ----

// The directory that holds the last component of a path, reached without following links.
struct walkResult {
    int dirFd;
    const char *last;            // into buf
    char buf[PATH_MAX];
};

// The file space at the head of buf (len bytes; 0: the root or the working directory) is
// resolved as usual.
// The root, opened once: every restored file's walk starts there when its file space is "/".
// It is lent to the walk, which never closes it (see walkToParent).
static int rootDir()
{
    static std::atomic<int> root{-1};
    int fd = root.load(std::memory_order_acquire);
    if (fd >= 0)
        return fd;
    int f = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (f < 0)
        return -1;
    int none = -1;
    if (!root.compare_exchange_strong(none, f)) {
        close(f);
        return none;
    }
    return f;
}

static int openTrusted(char *buf, size_t len, int *fd)
{
    int f;
    if (len == 0 && buf[0] == '/' && (f = rootDir()) >= 0) {
        *fd = f;
        return 0;
    }
    if (len == 0) {
        f = open(buf[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    } else {
        char save = buf[len];
        buf[len] = '\0';
        f = open(buf, O_PATH | O_DIRECTORY | O_CLOEXEC);
        buf[len] = save;
    }
    if (f < 0)
        return errno;
    *fd = f;
    return 0;
}

// Whether the kernel resolves beneath a directory without links; cleared at the first refusal
// (an older kernel, or a sandbox that filters the call).
static std::atomic<bool> haveOpenat2{true};

// Resolves the components from p up to end below *fd in one call, refusing every link and any
// way out, and replaces *fd by the directory reached. False leaves *fd as it was, for the walk
// by components: it decides every case that is not plain (a ".." component, a link, a missing
// or unreadable directory) and gives the error a caller sees.
static bool resolveBeneath(char *p, char *end, int *fd)
{
    bool plain = true;       // only "." and names: the parent is *fd itself
    for (char *q = p; q < end;) {
        while (q < end && *q == '/')
            q++;
        char *c = q;
        while (q < end && *q != '/')
            q++;
        if (q - c == 2 && c[0] == '.' && c[1] == '.')
            return false;
        if (q > c && !(q - c == 1 && c[0] == '.'))
            plain = false;
    }
    if (plain)
        return true;
    if (!haveOpenat2.load(std::memory_order_relaxed))
        return false;
    while (p < end && *p == '/')
        p++;
    struct open_how how;
    memset(&how, 0, sizeof how);
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    char save = *end;
    *end = '\0';
    long next = syscall(SYS_openat2, *fd, p, &how, sizeof how);
    int e = errno;
    *end = save;
    if (next < 0) {
        if (e == ENOSYS || e == EPERM || e == E2BIG || e == EINVAL)
            haveOpenat2.store(false, std::memory_order_relaxed);
        return false;
    }
    if (*fd != rootDir())
        close(*fd);
    *fd = (int)next;
    return true;
}

// Closes a directory of the walk unless it is the lent root (or the kept directory).
static void closeWalked(int fd)
{
    if (fd != rootDir())
        psClose(fd);
}

// Opens the components from p up to end one by one below *fd without following links;
// ".." is refused. On failure *fd is closed.
static int walkComponents(char *p, char *end, int *fdp)
{
    int fd = *fdp;
    while (p < end) {
        while (*p == '/')
            p++;
        if (p >= end)
            break;
        char *slash = strchr(p, '/');   // there is one: the parent ends before the last slash
        *slash = '\0';
        if (strcmp(p, ".") != 0) {
            if (strcmp(p, "..") == 0) {
                *slash = '/';
                closeWalked(fd);
                return EACCES;
            }
            int next = openat(fd, p, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            int e = errno;
            *slash = '/';
            if (next < 0) {
                closeWalked(fd);
                // A link where a directory belongs is "not a directory", whatever it points to.
                return e == ELOOP ? ENOTDIR : e;
            }
            closeWalked(fd);
            fd = next;
        } else {
            *slash = '/';
        }
        p = slash + 1;
    }
    *fdp = fd;
    return 0;
}

static int walkToParent(const char *path, size_t trustedLen, walkResult *w)
{
    w->dirFd = -1;
    w->last = nullptr;
    size_t len = strlen(path);
    if (len == 0)
        return ENOENT;
    if (len >= sizeof w->buf)
        return ENAMETOOLONG;
    memcpy(w->buf, path, len + 1);
    // A trailing delimiter names the same object.
    while (len > 1 && w->buf[len - 1] == '/')
        w->buf[--len] = '\0';

    char *lastSlash = strrchr(w->buf, '/');
    char *lastName = lastSlash ? lastSlash + 1 : w->buf;
    if (*lastName == '\0')
        return EISDIR;                  // the root itself has no parent to work in
    size_t parentEnd = lastSlash ? (size_t)(lastSlash - w->buf) : 0;

    // The trusted prefix must end at a component boundary inside the parent.
    if (trustedLen > parentEnd)
        trustedLen = parentEnd;
    if (trustedLen > 0 && w->buf[trustedLen] != '/')
        trustedLen = 0;

    bool dotLast = strcmp(lastName, "..") == 0 || strcmp(lastName, ".") == 0;
    if (kept.on && kept.fd >= 0 && kept.trustedLen == trustedLen && kept.len == parentEnd &&
        memcmp(kept.path, w->buf, parentEnd) == 0) {
        if (dotLast)
            return EACCES;
        kept.lent++;
        w->dirFd = kept.fd;
        w->last = lastName;
        return 0;
    }

    int fd = -1;
    int err = openTrusted(w->buf, trustedLen, &fd);
    if (err != 0)
        return err;

    if (!resolveBeneath(w->buf + trustedLen, w->buf + parentEnd, &fd)) {
        err = walkComponents(w->buf + trustedLen, w->buf + parentEnd, &fd);
        if (err != 0)
            return err;
    }
    if (dotLast) {
        closeWalked(fd);
        return EACCES;
    }
    // The caller closes what it gets: never the lent root itself.
    if (fd == rootDir() && (fd = fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0)
        return errno;
    if (kept.on && kept.lent == 0) {
        if (kept.fd >= 0)
            close(kept.fd);
        kept.lent = 1;
        kept.fd = fd;
        kept.groupEpoch = 0;
        kept.maskState = 0;
        kept.idsKnown = false;
        kept.trustedLen = trustedLen;
        kept.len = parentEnd;
        memcpy(kept.path, w->buf, parentEnd);
    }
    w->dirFd = fd;
    w->last = lastName;
    return 0;
}

static int createExclusive(int dirFd, const char *name, uint32 perms, int *fd)
{
    int f = openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   (mode_t)(perms & PS_PERMS));
    if (f < 0)
        return errno;
    *fd = f;
    return 0;
}

// Reuses an existing plain single-link file; 0 with *fd, ESTALE when the object is not one to
// write into (the caller removes it), or the open's error.
static int reusePlainFile(int dirFd, const char *name, const struct stat *before, int *fd)
{
    int f = openat(dirFd, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (f < 0)
        return (errno == ELOOP || errno == ENXIO) ? ESTALE : errno;
    struct stat now;
    if (fstat(f, &now) != 0 || !S_ISREG(now.st_mode) || now.st_nlink != 1 ||
        now.st_ino != before->st_ino || now.st_dev != before->st_dev) {
        close(f);
        return ESTALE;
    }
    int flags = fcntl(f, F_GETFL);
    if (ftruncate(f, 0) != 0 || flags < 0 || fcntl(f, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int e = errno;
        close(f);
        return e;
    }
    *fd = f;
    return 0;
}

int psCreateFile(const char *path, size_t trustedLen, uint32 perms, int exclusive, int *fd)
{
    walkResult *w = static_cast<walkResult *>(HV_MALLOC((int32)sizeof(walkResult)));
    if (w == nullptr)
        return ENOMEM;
    int err = walkToParent(path, trustedLen, w);
    if (err == 0) {
        if (exclusive) {
            err = createExclusive(w->dirFd, w->last, perms, fd);
        } else {
            // A few rounds: another process may create or swap the name between our steps.
            err = EEXIST;
            for (int round = 0; round < 4 && err == EEXIST; round++) {
                struct stat s;
                if (fstatat(w->dirFd, w->last, &s, AT_SYMLINK_NOFOLLOW) != 0) {
                    err = errno == ENOENT ? createExclusive(w->dirFd, w->last, perms, fd) : errno;
                    continue;
                }
                if (S_ISDIR(s.st_mode)) {
                    err = EISDIR;
                    break;
                }
                if (S_ISREG(s.st_mode) && s.st_nlink == 1) {
                    err = reusePlainFile(w->dirFd, w->last, &s, fd);
                    if (err != ESTALE)
                        break;
                }
                if (unlinkat(w->dirFd, w->last, 0) != 0 && errno != ENOENT) {
                    err = errno;
                    break;
                }
                err = createExclusive(w->dirFd, w->last, perms, fd);
            }
        }
        psClose(w->dirFd);
    }
    HV_FREE(w);
    return err;
}

// Runs op on the parent directory and last name that the walk reaches.
template <typename Op>
static int beneath(const char *path, size_t trustedLen, Op op)
{
    walkResult *w = static_cast<walkResult *>(HV_MALLOC((int32)sizeof(walkResult)));
    if (w == nullptr)
        return ENOMEM;
    int err = walkToParent(path, trustedLen, w);
    if (err == 0) {
        err = op(w->dirFd, w->last);
        psClose(w->dirFd);
    }
    HV_FREE(w);
    return err;
}

// The directory of path's last component, reached by the restore walk, for callers that work on
// two names of one directory (common/unx/psrestlnk.h).
int psOpenParentBeneath(const char *path, size_t trustedLen, int *dirFd, char *last, size_t lastSize)
{
    walkResult *w = static_cast<walkResult *>(HV_MALLOC((int32)sizeof(walkResult)));
    if (w == nullptr)
        return ENOMEM;
    int err = walkToParent(path, trustedLen, w);
    if (err == 0) {
        size_t n = strlen(w->last);
        if (n >= lastSize) {
            psClose(w->dirFd);
            err = ENAMETOOLONG;
        } else {
            // The walk's own descriptor goes to the caller.
            memcpy(last, w->last, n + 1);
            *dirFd = w->dirFd;
        }
    }
    HV_FREE(w);
    return err;
}

int psMakeNode(const char *path, size_t trustedLen, uint32 mode, uint32 devMajor, uint32 devMinor,
               int replace)
{
    return beneath(path, trustedLen, [&](int dirFd, const char *name) {
        if (replace && unlinkat(dirFd, name, 0) != 0 && errno != ENOENT)
            return errno;
        dev_t dev = makedev(devMajor, devMinor);
        return mknodat(dirFd, name, (mode_t)mode, dev) == 0 ? 0 : errno;
    });
}

int psMakeDirectoryBeneath(const char *path, size_t trustedLen)
{
    return beneath(path, trustedLen, [](int dirFd, const char *name) {
        return mkdirat(dirFd, name, 0777) == 0 ? 0 : errno;
    });
}

// Whether path names the kept directory itself, with the trusted part a walk to a name in it
// would have had.
static bool namesKeptDir(const char *path, size_t trustedLen)
{
    if (!kept.on || kept.fd < 0)
        return false;
    size_t len = strlen(path);
    while (len > 1 && path[len - 1] == '/')
        len--;
    if (len == 0 || len != kept.len || memcmp(path, kept.path, len) != 0)
        return false;
    if (trustedLen > len)
        trustedLen = len;
    if (trustedLen > 0 && trustedLen < len && path[trustedLen] != '/')
        trustedLen = 0;
    return trustedLen == kept.trustedLen;
}

int psStatBeneath(const char *path, size_t trustedLen, psStat_t *st)
{
    // The kept directory is the one checked: its status needs no walk to its parent (which
    // would give up the kept descriptor for the parent's).
    if (namesKeptDir(path, trustedLen)) {
        struct stat s;
        if (fstat(kept.fd, &s) != 0)
            return errno;
        fromStat(&s, st);
        return 0;
    }
    return beneath(path, trustedLen, [st](int dirFd, const char *name) {
        struct stat s;
        if (fstatat(dirFd, name, &s, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        fromStat(&s, st);
        return 0;
    });
}

int psUnlinkBeneath(const char *path, size_t trustedLen)
{
    return beneath(path, trustedLen, [](int dirFd, const char *name) {
        return unlinkat(dirFd, name, 0) == 0 ? 0 : errno;
    });
}

int psSetOwnerBeneath(const char *path, size_t trustedLen, uint32 uid, uint32 gid)
{
    ownerChanged();
    return beneath(path, trustedLen, [uid, gid](int dirFd, const char *name) {
        return fchownat(dirFd, name, (uid_t)uid, (gid_t)gid, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    });
}

int psSetModeBeneath(const char *path, size_t trustedLen, uint32 mode)
{
    return beneath(path, trustedLen, [mode](int dirFd, const char *name) {
        // Pin the object first so the mode lands on what was checked, not on a swapped-in link.
        int f = openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (f < 0)
            return errno;
        struct stat s;
        int err = 0;
        if (fstat(f, &s) != 0) {
            err = errno;
        } else if (!S_ISLNK(s.st_mode)) {
            char proc[64];
            snprintf(proc, sizeof proc, "/proc/self/fd/%d", f);
            if (chmod(proc, (mode_t)(mode & PS_PERMS)) != 0) {
                err = errno;
                // Without /proc the name is the only way left; it was not a link a moment ago.
                if (err == ENOENT &&
                    fchmodat(dirFd, name, (mode_t)(mode & PS_PERMS), 0) == 0)
                    err = 0;
            }
        }
        close(f);
        return err;
    });
}

int psSetTimesBeneath(const char *path, size_t trustedLen, int64 atime, int64 mtime)
{
    return beneath(path, trustedLen, [atime, mtime](int dirFd, const char *name) {
        struct timespec ts[2];
        toTimespec(atime, mtime, ts);
        return utimensat(dirFd, name, ts, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    });
}

int psMakeDirectory(const char *path, uint32 perms)
{
    return mkdir(path, (mode_t)perms) == 0 ? 0 : errno;
}

// ---- directories ----

struct psDir_t {
    DIR *dir;
};

int psDirOpen(const char *path, psDir_t **dir)
{
    *dir = nullptr;
    DIR *d = opendir(path);
    if (d == nullptr)
        return errno;
    psDir_t *h = static_cast<psDir_t *>(HV_MALLOC((int32)sizeof(psDir_t)));
    if (h == nullptr) {
        closedir(d);
        return ENOMEM;
    }
    h->dir = d;
    *dir = h;
    return 0;
}

int psDirRead(psDir_t *dir, const char **name)
{
    errno = 0;
    struct dirent *e = readdir(dir->dir);
    if (e == nullptr)
        return errno ? errno : PS_DIR_END;
    *name = e->d_name;
    return 0;
}

int psDirStat(psDir_t *dir, const char *name, const char *path, int follow, psStat_t *st)
{
    struct stat s;
    if (hvkNFSstatAt(dirfd(dir->dir), name, path, &s, follow ? 2 : 3) != 0)
        return errno ? errno : EIO;
    fromStat(&s, st);
    return 0;
}

void psDirClose(psDir_t *dir)
{
    if (dir == nullptr)
        return;
    closedir(dir->dir);
    HV_FREE(dir);
}

// ---- process facts ----

// Within a restore run (psKeepWalkedDir on) the effective ids are asked once per kept directory
// and again after psIdentityChanged; otherwise every time.
static void readIds(uint32 *euid, uint32 *egid)
{
    uint32 epoch = idEpoch.load(std::memory_order_relaxed);
    if (!kept.on) {
        *euid = (uint32)geteuid();
        *egid = (uint32)getegid();
        return;
    }
    if (!kept.idsKnown || kept.idsEpoch != epoch) {
        kept.euid = (uint32)geteuid();
        kept.egid = (uint32)getegid();
        kept.idsEpoch = epoch;
        kept.idsKnown = true;
    }
    *euid = kept.euid;
    *egid = kept.egid;
}

uint32 psGetEuid()
{
    uint32 u, g;
    readIds(&u, &g);
    return u;
}

uint32 psGetEgid()
{
    uint32 u, g;
    readIds(&u, &g);
    return g;
}

void psIdentityChanged()
{
    idEpoch.fetch_add(1, std::memory_order_relaxed);
}

uint32 psGetRuid()
{
    return (uint32)getuid();
}

int64 psTimeNow()
{
    return (int64)time(nullptr);
}

void psGetHostName(char *buffer, size_t size)
{
    if (size == 0)
        return;
    char name[HOST_NAME_MAX + 1];
    if (gethostname(name, sizeof name) != 0)
        name[0] = '\0';
    name[sizeof name - 1] = '\0';
    size_t n = strnlen(name, size - 1);
    memcpy(buffer, name, n);
    buffer[n] = '\0';
}

int psGetCwd(char *buffer, size_t size)
{
    return getcwd(buffer, size) != nullptr ? 0 : errno;
}

int psChdir(const char *path)
{
    return chdir(path) == 0 ? 0 : errno;
}

int psWriteAt(int fd, const void *buffer, size_t len, int64 at)
{
    const char *p = static_cast<const char *>(buffer);
    while (len > 0) {
        ssize_t put = pwrite(fd, p, len, (off_t)at);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (put == 0)
            return EIO;
        p += put;
        len -= (size_t)put;
        at += put;
    }
    return 0;
}

int psReadAt(int fd, void *buffer, size_t len, int64 at, size_t *got)
{
    ssize_t n = pread(fd, buffer, len, (off_t)at);
    if (n < 0)
        return errno;
    *got = (size_t)n;
    return 0;
}

int psTruncate(int fd, int64 length)
{
    return ftruncate(fd, (off_t)length) == 0 ? 0 : errno;
}

int psOpenPrivate(const char *name, int readWrite, int noFollow, psOpenRoutine_t opener, int *fd)
{
    int flags = readWrite ? O_RDWR | O_CREAT : O_WRONLY | O_APPEND | O_CREAT;
    if (noFollow)
        flags |= O_NOFOLLOW;
    int f = opener != nullptr ? opener(name, flags, 0600) : open(name, flags, 0600);
    if (f < 0)
        return errno != 0 ? errno : EIO;
    *fd = f;
    return 0;
}
