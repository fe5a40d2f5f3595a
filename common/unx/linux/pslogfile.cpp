// Safe replacement of a text file on Linux: mkstemp, O_NOFOLLOW appends, rename, realpath.
#include "common/unx/pslogfile.h"
#include "common/unx/psident.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

[[maybe_unused]] static const char trSrcFile[] = "pslogfile.cpp";

int psTempCreate(const char *dir, const char *prefix, uint32 perms, char *path, size_t size,
                 int *fd)
{
    int n = snprintf(path, size, "%s%s.XXXXXX", dir, prefix);
    if (n < 0 || (size_t)n >= size) {
        if (size > 0)
            path[0] = '\0';
        return ENAMETOOLONG;
    }
    int f = mkostemp(path, O_CLOEXEC);
    if (f < 0) {
        int err = errno;
        path[0] = '\0';
        return err;
    }
    if (fchmod(f, perms & 07777) != 0) {
        int err = errno;
        close(f);
        unlink(path);
        path[0] = '\0';
        return err;
    }
    *fd = f;
    return 0;
}

int psOpenAppendNoFollow(const char *path, uint32 perms, int *fd)
{
    int f = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                 (mode_t)(perms & 07777));
    if (f < 0)
        return errno;
    struct stat st;
    if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(f);
        return EINVAL;
    }
    *fd = f;
    return 0;
}

static const psLogFileFuncs_t systemFuncs = {fsync, rename};
static psLogFileFuncs_t gFuncs = systemFuncs;

void psSetLogFileFuncs(const psLogFileFuncs_t *funcs)
{
    gFuncs = funcs != nullptr ? *funcs : systemFuncs;
}

int psFdSync(int fd)
{
    return gFuncs.fsync(fd) == 0 ? 0 : errno;
}

int psRenameFile(const char *from, const char *to)
{
    return gFuncs.rename(from, to) == 0 ? 0 : errno;
}

int psRemoveFile(const char *path)
{
    return unlink(path) == 0 ? 0 : errno;
}

int psResolveLink(const char *path, char *target, size_t size, int *isLink)
{
    struct stat st;
    *isLink = 0;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path, resolved) == nullptr)
            return errno;
        *isLink = 1;
        path = resolved;
        if (strlen(path) >= size)
            return ENAMETOOLONG;
        memcpy(target, path, strlen(path) + 1);
        return 0;
    }
    if (strlen(path) >= size)
        return ENAMETOOLONG;
    memmove(target, path, strlen(path) + 1);
    return 0;
}

int psRealPath(const char *path, char *out, size_t size)
{
    char *resolved = realpath(path, nullptr);
    if (resolved == nullptr)
        return errno;
    size_t n = strlen(resolved);
    int rc = 0;
    if (n >= size)
        rc = ENAMETOOLONG;
    else
        memcpy(out, resolved, n + 1);
    // realpath allocates with the C library.
    free(resolved);
    return rc;
}

hvBool_t psLogNoFollow()
{
    return geteuid() == 0 || geteuid() != getuid() ? bTrue : bFalse;
}

int psOpenSharedLog(const char *name, int forAppend, int *fd)
{
    int flags = forAppend ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY;
    bool noFollow = psLogNoFollow();
    if (noFollow)
        flags |= O_NOFOLLOW;
    for (int attempt = 0; attempt < 5; attempt++) {
        // A privileged process (the agent, root between its password-file steps) writes the
        // log of its user as that user, never a file of its own owner.
        int f = psIsPrivileged() ? psOpenAsRealUser(name, flags | O_CLOEXEC, 0644)
                                 : open(name, flags | O_CLOEXEC, 0644);
        if (f < 0)
            return errno;
        struct stat st, now;
        if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode) || flock(f, LOCK_EX) != 0) {
            *fd = f;     // a device such as /dev/null: nothing to lock
            return 0;
        }
        int r = noFollow ? lstat(name, &now) : stat(name, &now);
        if (r == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev) {
            *fd = f;
            return 0;
        }
        close(f);
    }
    return EAGAIN;
}
