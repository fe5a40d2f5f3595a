// Rewriting an edited file through a temporary beside its real path, or in place where that cannot keep its owner.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "common/unx/psrand.h"
#include "common/unx/psrewrite.h"

namespace {
// Upper bound of the old text read back for an in-place rewrite: option files are small.
const off_t REWRITE_MAX = 16 * 1024 * 1024;

int writeAllAt(int fd, const char *p, size_t len, off_t at)
{
    while (len > 0) {
        ssize_t n = ::pwrite(fd, p, len, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        at += n;
        len -= size_t(n);
    }
    return 0;
}

int readAll(int fd, std::string &out, off_t size)
{
    out.assign(size_t(size), '\0');
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::pread(fd, &out[got], out.size() - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        got += size_t(n);
    }
    out.resize(got);
    return 0;
}

std::string dirOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The temporary-file route. *fallBack is set when the directory takes no new file or the owner
// cannot be given to it: nothing was changed then.
int viaTemporary(const std::string &real, const struct stat &old, const void *data, size_t len, bool *fallBack)
{
    *fallBack = false;
    char temp[PATH_MAX];
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; attempt++) {
        uint8 r[4];
        if (psGetRandomBytes(r, sizeof r) != 0)
            return EIO;
        int n = snprintf(temp, sizeof temp, "%s.%02x%02x%02x%02x.tmp", real.c_str(), r[0], r[1], r[2], r[3]);
        if (n < 0 || size_t(n) >= sizeof temp)
            return ENAMETOOLONG;
        fd = ::open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            *fallBack = errno != EROFS;
            return errno;
        }
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    int rc = 0;
    // The owner first: a change of owner may clear set-id bits that the mode then restores.
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        rc = errno;
        *fallBack = rc == EPERM;
    }
    if (rc == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        rc = errno;
    if (rc == 0)
        rc = writeAllAt(fd, static_cast<const char *>(data), len, 0);
    if (rc == 0 && ::fsync(fd) != 0)
        rc = errno;
    if (::close(fd) != 0 && rc == 0)
        rc = errno;
    if (rc == 0 && ::rename(temp, real.c_str()) != 0)
        rc = errno;
    if (rc != 0) {
        ::unlink(temp);
        return rc;
    }
    int dfd = ::open(dirOf(real).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 0;
}

int inPlace(const std::string &real, const void *data, size_t len)
{
    int fd = ::open(real.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    struct stat st;
    int rc = ::fstat(fd, &st) != 0 ? errno : 0;
    if (rc == 0 && (!S_ISREG(st.st_mode) || st.st_size > REWRITE_MAX))
        rc = EFBIG;
    std::string oldText;
    // Nothing is overwritten before the old text is held in memory.
    if (rc == 0)
        rc = readAll(fd, oldText, st.st_size);
    if (rc == 0) {
        rc = writeAllAt(fd, static_cast<const char *>(data), len, 0);
        if (rc == 0 && ::ftruncate(fd, off_t(len)) != 0)
            rc = errno;
        if (rc == 0 && ::fsync(fd) != 0)
            rc = errno;
        if (rc != 0) {
            // Put the old text back; it fitted before, so it fits again.
            writeAllAt(fd, oldText.data(), oldText.size(), 0);
            if (::ftruncate(fd, off_t(oldText.size())) == 0)
                ::fsync(fd);
        }
    }
    ::close(fd);
    return rc;
}
}  // namespace

int psRewriteFile(const char *path, const void *data, size_t len)
{
    if (path == nullptr || path[0] == '\0' || (data == nullptr && len > 0))
        return EINVAL;
    char resolved[PATH_MAX];
    if (::realpath(path, resolved) == nullptr)
        return errno;
    std::string real(resolved);
    struct stat old;
    if (::stat(real.c_str(), &old) != 0)
        return errno;
    if (!S_ISREG(old.st_mode))
        return EINVAL;
    bool fallBack = false;
    int rc = viaTemporary(real, old, data, len, &fallBack);
    if (rc != 0 && fallBack)
        rc = inPlace(real, data, len);
    return rc;
}
