// Replacing a small file through a temporary beside it and a rename.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "common/unx/psrand.h"
#include "common/unx/psreplace.h"

// Writes the new content to a temporary file beside the target and renames it over the target, so
// that a reader of the path finds the old content or the new, not a part. In psReplaceFile the
// order matters: mode, data, fsync and close all have to succeed before the rename. The result is
// 0 or an errno value, and a failure after the temporary was made removes it.
static int writeAll(int fd, const void *data, size_t len)
{
    const char *p = static_cast<const char *>(data);
    while (len > 0) {
        ssize_t n = ::write(fd, p, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        len -= (size_t)n;
    }
    return 0;
}

// The directory part of path ("." when it has none).
static void dirOf(const char *path, char *dir, size_t size)
{
    const char *slash = strrchr(path, '/');
    if (slash == nullptr)
        snprintf(dir, size, ".");
    else if (slash == path)
        snprintf(dir, size, "/");
    else
        snprintf(dir, size, "%.*s", (int)(slash - path), path);
}

int psReplaceFile(const char *path, const void *data, size_t len, int mode)
{
    if (path == nullptr || path[0] == '\0' || (data == nullptr && len > 0))
        return EINVAL;
    // Used when mode is negative and path is not an existing regular file. lstat does not follow a
    // symbolic link, and the rename replaces the link itself.
    unsigned perms = 0600;
    struct stat old;
    if (mode >= 0)
        perms = (unsigned)mode & 07777;
    else if (lstat(path, &old) == 0 && S_ISREG(old.st_mode))
        perms = old.st_mode & 07777;

    char temp[PATH_MAX];
    int fd = -1;
    // Only a name already taken leads to another try with fresh random bytes.
    for (int attempt = 0; attempt < 8 && fd < 0; attempt++) {
        uint8 r[4];
        if (psGetRandomBytes(r, sizeof(r)) != 0)
            return EIO;
        int n = snprintf(temp, sizeof(temp), "%s.%02x%02x%02x%02x.tmp", path, r[0], r[1], r[2], r[3]);
        if (n < 0 || (size_t)n >= sizeof(temp))
            return ENAMETOOLONG;
        fd = ::open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    // Set on the descriptor: the creation mode is cut by the umask.
    int rc = ::fchmod(fd, perms) != 0 ? errno : 0;
    if (rc == 0)
        rc = writeAll(fd, data, len);
    if (rc == 0 && ::fsync(fd) != 0)
        rc = errno;
    if (::close(fd) != 0 && rc == 0)
        rc = errno;
    if (rc == 0 && ::rename(temp, path) != 0)
        rc = errno;
    if (rc != 0) {
        ::unlink(temp);
        return rc;
    }
    char dir[PATH_MAX];
    dirOf(path, dir, sizeof(dir));
    // Syncing the directory makes the rename itself durable. Its failure is not reported, as the
    // file has been replaced by then.
    int dfd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 0;
}
