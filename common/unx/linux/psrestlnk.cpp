// Restore-side rename, hard link and symbolic link below the file space, and the sweep of stale restore temporary files.
#include "common/unx/psrestlnk.h"
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <climits>
#include "common/unx/psfile.h"
#include "common/ut/hvrc.h"

[[maybe_unused]] static const char trSrcFile[] = "psrestlnk.cpp";

// A last component is at most NAME_MAX bytes; the buffers hold one more.
enum { LAST_SIZE = 256 };

static bool sameDir(int a, int b)
{
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The length of path's directory part, trailing delimiters of the path ignored, or -1 when
// the last component cannot be told from its directory by the text alone.
static long parentLength(const char *path)
{
    size_t len = strlen(path);
    while (len > 1 && path[len - 1] == '/')
        len--;
    const char *slash = static_cast<const char *>(memrchr(path, '/', len));
    if (slash == nullptr || slash == path + len - 1)
        return -1;
    return slash - path;
}

int psRenameBeneath(const char *from, const char *to, size_t trustedLen, int noReplace)
{
    int fromDir = -1, toDir = -1;
    char fromLast[LAST_SIZE], toLast[LAST_SIZE];
    int err = psOpenParentBeneath(from, trustedLen, &fromDir, fromLast, sizeof fromLast);
    if (err != 0)
        return err;
    // A restored file is renamed within its directory: one walk serves both names, which then
    // cannot name two directories either.
    const long fromParent = parentLength(from);
    const bool oneDir = fromParent >= 0 && fromParent == parentLength(to) &&
                        memcmp(from, to, (size_t)fromParent) == 0;
    if (oneDir) {
        const char *name = to + fromParent + 1;
        size_t n = strcspn(name, "/");
        if (n >= sizeof toLast || strlen(to) >= PATH_MAX) {
            err = ENAMETOOLONG;
        } else if ((n == 1 && name[0] == '.') || (n == 2 && name[0] == '.' && name[1] == '.')) {
            err = EACCES;
        } else {
            memcpy(toLast, name, n);
            toLast[n] = '\0';
            toDir = fromDir;
        }
    } else {
        err = psOpenParentBeneath(to, trustedLen, &toDir, toLast, sizeof toLast);
        if (err == 0 && !sameDir(fromDir, toDir))
            err = EXDEV;
    }
    if (err == 0) {
        if (noReplace) {
            if (renameat2(fromDir, fromLast, toDir, toLast, RENAME_NOREPLACE) != 0) {
                err = errno;
                // File systems without the flag: a link cannot replace anything either.
                if (err == EINVAL || err == ENOSYS) {
                    err = linkat(fromDir, fromLast, toDir, toLast, 0) == 0 ? 0 : errno;
                    if (err == 0)
                        unlinkat(fromDir, fromLast, 0);
                }
            }
        } else if (renameat(fromDir, fromLast, toDir, toLast) != 0) {
            err = errno;
        }
    }
    if (toDir >= 0 && toDir != fromDir)
        psClose(toDir);
    psClose(fromDir);
    return err;
}

int psLinkBeneath(const char *existing, size_t existingTrusted, const char *newPath,
                  size_t newTrusted)
{
    int oldDir = -1, newDir = -1;
    char oldLast[LAST_SIZE], newLast[LAST_SIZE];
    int err = psOpenParentBeneath(existing, existingTrusted, &oldDir, oldLast, sizeof oldLast);
    if (err != 0)
        return err;
    err = psOpenParentBeneath(newPath, newTrusted, &newDir, newLast, sizeof newLast);
    if (err == 0 && linkat(oldDir, oldLast, newDir, newLast, 0) != 0)
        err = errno;
    if (newDir >= 0)
        psClose(newDir);
    psClose(oldDir);
    return err;
}

// How an unnamed file gets its name: 0 not known yet, 1 by its descriptor (takes the right to
// reach files by descriptor), 2 through /proc, -1 neither (unnamed files are not made). Unnamed
// files are made only while /proc can name them, so a file is never written that nothing can
// name.
static std::atomic<int> linkWay{0};
static std::atomic<int> procSeen{-1};

int psCreateUnnamed(const char *path, size_t trustedLen, uint32 perms, int *fd,
                    psNewFile_t *made)
{
    *fd = -1;
    if (made != nullptr) {
        made->ownerKnown = 0;
        made->modeKnown = 0;
    }
    if (procSeen.load(std::memory_order_relaxed) < 0) {
        bool seen = access("/proc/self/fd", X_OK) == 0;
        procSeen.store(seen ? 1 : 0, std::memory_order_relaxed);
        if (!seen)
            linkWay.store(-1, std::memory_order_relaxed);
    }
    if (linkWay.load(std::memory_order_relaxed) < 0)
        return 0;
    int dir = -1;
    char last[LAST_SIZE];
    int err = psOpenParentBeneath(path, trustedLen, &dir, last, sizeof last);
    if (err != 0)
        return err;
    int f = openat(dir, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, (mode_t)(perms & 0777));
    err = f >= 0 ? 0 : errno;
    uint32 dirGroup = 0, mask = 0;
    if (f >= 0 && made != nullptr && psKeptDirGroup(dir, &dirGroup) == 0 &&
        dirGroup == psGetEgid()) {
        made->ownerKnown = 1;
        made->uid = psGetEuid();
        made->gid = dirGroup;
    }
    if (f >= 0 && made != nullptr && psKeptDirCreationMask(dir, &mask) == 0) {
        made->modeKnown = 1;
        made->mode = perms & 0777 & ~mask;
    }
    psClose(dir);
    if (f >= 0)
        *fd = f;
    // A file system without unnamed files says EOPNOTSUPP; a kernel that does not know the flag
    // takes it for a directory open (EISDIR).
    else if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL)
        err = 0;
    return err;
}

void psAllowUnnamedFiles(int on)
{
    procSeen.store(-1, std::memory_order_relaxed);
    linkWay.store(on ? 0 : -1, std::memory_order_relaxed);
}

static int linkByDescriptor(int fd, int dir, const char *last)
{
    return linkat(fd, "", dir, last, AT_EMPTY_PATH) == 0 ? 0 : errno;
}

static int linkThroughProc(int fd, int dir, const char *last)
{
    char self[48];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, self, dir, last, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int psLinkUnnamed(int fd, const char *path, size_t trustedLen)
{
    int dir = -1;
    char last[LAST_SIZE];
    int err = psOpenParentBeneath(path, trustedLen, &dir, last, sizeof last);
    if (err != 0)
        return err;
    int way = linkWay.load(std::memory_order_relaxed);
    if (way != 2) {
        err = linkByDescriptor(fd, dir, last);
        if (err == 0 && way == 0)
            linkWay.store(1, std::memory_order_relaxed);
    }
    // Without the right to link by descriptor the kernel says ENOENT.
    if (way == 2 || (way != 1 && (err == ENOENT || err == EPERM))) {
        err = linkThroughProc(fd, dir, last);
        if (err == 0 && way == 0)
            linkWay.store(2, std::memory_order_relaxed);
    }
    psClose(dir);
    return err;
}

int psSymlinkBeneath(const char *target, const char *linkPath, size_t trustedLen, uint32 perms)
{
    int dir = -1;
    char last[LAST_SIZE];
    int err = psOpenParentBeneath(linkPath, trustedLen, &dir, last, sizeof last);
    if (err != 0)
        return err;
    mode_t old = umask((mode_t)(~perms & 0777));
    if (symlinkat(target, dir, last) != 0)
        err = errno;
    umask(old);
    psClose(dir);
    return err;
}

RetCode psSymlinkErrorCode(int err, const char *target)
{
    if (err == ENOENT && target != nullptr && target[0] == '\0')
        return RC_NULL_SYMLINK;
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return RC_PATH_NOT_FOUND;
    case EACCES:
    case EEXIST:
    case ETXTBSY:
    case EROFS:
        return RC_ACCESS_DENIED;
    case ENFILE:
        return RC_TOO_MANY_OPEN_FILES;
    case ENOSPC:
        return RC_NO_SPACE;
    case ENOSYS:
        return RC_NULL_SYMLINK;
    case ELOOP:
        return RC_TOO_MANY_LINKS;
    default:
        return RC_BAD_FILE_NAME;
    }
}

uint32 psGetPid()
{
    return (uint32)getpid();
}

static bool processRuns(pid_t pid)
{
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

int psSweepStaleTemps(const char *dirPath, size_t trustedLen, const char *prefix, uint32 *removed)
{
    if (removed != nullptr)
        *removed = 0;
    // The walk reaches the directory itself as the parent of an entry in it.
    char probe[PATH_MAX];
    size_t prefixLen = strlen(prefix);
    if ((size_t)snprintf(probe, sizeof probe, "%s/%s", dirPath, prefix) >= sizeof probe)
        return ENAMETOOLONG;
    int dir = -1;
    char last[LAST_SIZE];
    int err = psOpenParentBeneath(probe, trustedLen, &dir, last, sizeof last);
    if (err != 0)
        return err;
    int listFd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *d = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (d == nullptr) {
        err = errno;
        if (listFd >= 0)
            close(listFd);
        psClose(dir);
        return err;
    }
    for (struct dirent *e; (e = readdir(d)) != nullptr;) {
        const char *name = e->d_name;
        if (strncmp(name, prefix, prefixLen) != 0)
            continue;
        char *end = nullptr;
        long pid = strtol(name + prefixLen, &end, 10);
        if (end == name + prefixLen || *end != '.' || pid <= 0 || processRuns((pid_t)pid))
            continue;
        struct stat st;
        if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (unlinkat(dir, name, 0) == 0 && removed != nullptr)
            (*removed)++;
    }
    closedir(d);
    psClose(dir);
    return 0;
}
