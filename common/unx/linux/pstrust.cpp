// Trusted directories and files on Linux: the path walked one directory descriptor at a time with O_NOFOLLOW, owner and mode read from each open descriptor.
#include "common/unx/pstrust.h"
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Decides whether a directory or file can be altered by anyone but the expected owner, and opens
// files that pass. walk goes down from the root, holding one directory descriptor and having
// checkDir judge each level before the next is opened. psOpenTrustedFile opens the file relative
// to the last directory and then judges the open descriptor, so the object checked is the object
// read. Refusals leave a readable reason in the caller's buffer.
static const char trSrcFile[] = "pstrust.cpp";

// The reason is optional: a null or zero-sized buffer drops it, and a long text is cut to fit.
static void say(char *why, size_t size, const char *format, ...)
{
    if (why == nullptr || size == 0)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(why, size, format, args);
    va_end(args);
}

// One directory of the path, open as fd and shown as shown: the last one must be owner's and
// written by nobody else; one above it may also be root's, and a sticky one may be written by
// others, who cannot rename or remove what they do not own in it.
static int checkDir(int fd, const char *shown, bool last, uint32 owner, char *why, size_t size)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        say(why, size, "%s cannot be examined (errno %d)", shown, errno);
        return PS_TRUST_REFUSED;
    }
    bool ownerOk = last ? st.st_uid == owner : st.st_uid == 0 || st.st_uid == owner;
    if (!ownerOk) {
        say(why, size, "%s belongs to user %u, not %u", shown, (unsigned)st.st_uid, (unsigned)owner);
        return PS_TRUST_REFUSED;
    }
    bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // The sticky bit excuses only a directory above the last. A root-owned directory with mode
    // 1777 passes on the way down but is refused as the last one, even when owner is 0.
    if (othersWrite && (last || (st.st_mode & S_ISVTX) == 0)) {
        say(why, size, "%s may be written by its group or by others (mode %04o)", shown,
            (unsigned)(st.st_mode & 07777));
        return PS_TRUST_REFUSED;
    }
    return PS_TRUST_OK;
}

// Walks dir from the root; on success *dirFd (when not null) is the open last directory.
static int walk(const char *dir, uint32 owner, char *why, size_t size, int *dirFd)
{
    if (dir == nullptr || dir[0] != '/') {
        say(why, size, "%s is not an absolute path", dir != nullptr ? dir : "(none)");
        return PS_TRUST_REFUSED;
    }
    size_t len = strlen(dir);
    char shown[4096];
    // Every prefix printed into shown is at most len bytes, so this test also ensures that none is
    // cut.
    if (len >= sizeof(shown)) {
        say(why, size, "the path is too long");
        return PS_TRUST_REFUSED;
    }
    // O_PATH needs no read permission on the directory, yet the descriptor still serves fstat and
    // openat.
    int cur = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (cur < 0) {
        say(why, size, "/ cannot be opened (errno %d)", errno);
        return PS_TRUST_REFUSED;
    }
    // Whether a part follows position p.
    auto morePartsAfter = [&](size_t p) {
        // Slashes at the end do not count as a part, so in /a/b/ the directory b is still judged
        // as the last one.
        while (p < len && dir[p] == '/')
            p++;
        return p < len;
    };
    snprintf(shown, sizeof(shown), "/");
    // The root is judged too, and as the last directory when the path is nothing but slashes.
    int rc = checkDir(cur, shown, !morePartsAfter(0), owner, why, size);
    size_t pos = 0;
    while (rc == PS_TRUST_OK && morePartsAfter(pos)) {
        while (dir[pos] == '/')
            pos++;
        // For /var//lib/ the first part spans positions 1 to 4, and the second starts at 6 and
        // ends at 9. shown then holds /var//lib, and only a slash remains, so lib is the last.
        size_t end = pos;
        while (end < len && dir[end] != '/')
            end++;
        char part[NAME_MAX + 1];
        size_t n = end - pos;
        if (n > NAME_MAX) {
            say(why, size, "a part of %s is too long", dir);
            rc = PS_TRUST_REFUSED;
            break;
        }
        memcpy(part, dir + pos, n);
        part[n] = '\0';
        snprintf(shown, sizeof(shown), "%.*s", (int)end, dir);
        // Going through .. would leave the chain of directories checked so far, so such names are
        // refused rather than resolved.
        if (strcmp(part, "..") == 0 || strcmp(part, ".") == 0) {
            say(why, size, "%s names a directory by '%s'", dir, part);
            rc = PS_TRUST_REFUSED;
            break;
        }
        int next = openat(cur, part, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // errno is kept because the fstatat below may overwrite it. That call is needed
            // because O_DIRECTORY with O_NOFOLLOW reports a symbolic link as ENOTDIR, just like a
            // plain file.
            int e = errno;
            struct stat ls;
            if (e == ENOENT) {
                say(why, size, "%s does not exist", shown);
                rc = PS_TRUST_MISSING;
            } else if (fstatat(cur, part, &ls, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(ls.st_mode)) {
                say(why, size, "%s is a symbolic link", shown);
                rc = PS_TRUST_REFUSED;
            } else if (e == ENOTDIR) {
                say(why, size, "%s is not a directory", shown);
                rc = PS_TRUST_REFUSED;
            } else {
                say(why, size, "%s cannot be opened (errno %d)", shown, e);
                rc = PS_TRUST_REFUSED;
            }
            break;
        }
        // The parent is closed only after its child is open, so cur always holds exactly one open
        // directory for the next step or the final close.
        close(cur);
        cur = next;
        pos = end;
        rc = checkDir(cur, shown, !morePartsAfter(pos), owner, why, size);
    }
    // On success the open descriptor passes to the caller, who must close it. In every other case
    // it is closed here and *dirFd is left untouched.
    if (rc == PS_TRUST_OK && dirFd != nullptr) {
        *dirFd = cur;
        return rc;
    }
    close(cur);
    return rc;
}

int psCheckTrustedDir(const char *dir, uint32 owner, char *why, size_t whySize)
{
    say(why, whySize, "%s", "");
    return walk(dir, owner, why, whySize, nullptr);
}

// Leaves fd open whatever the result. The owner must match exactly, so a file of root's is refused
// when another owner is expected, and the sticky bit excuses nothing here.
int psCheckTrustedFd(int fd, const char *name, uint32 owner, char *why, size_t whySize)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        say(why, whySize, "%s cannot be examined (errno %d)", name, errno);
        return PS_TRUST_REFUSED;
    }
    if (!S_ISREG(st.st_mode)) {
        say(why, whySize, "%s is not a regular file", name);
        return PS_TRUST_REFUSED;
    }
    if (st.st_uid != owner) {
        say(why, whySize, "%s belongs to user %u, not %u", name, (unsigned)st.st_uid, (unsigned)owner);
        return PS_TRUST_REFUSED;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        say(why, whySize, "%s may be written by its group or by others (mode %04o)", name,
            (unsigned)(st.st_mode & 07777));
        return PS_TRUST_REFUSED;
    }
    return PS_TRUST_OK;
}

// Returns a stream the caller closes, or null with errno set: ENOENT when the file or a directory
// is missing, EPERM when a trust check refuses it. A relative path such as a/b gets past the first
// test but is refused by walk.
FILE *psOpenTrustedFile(const char *path, uint32 owner, char *why, size_t whySize)
{
    say(why, whySize, "%s", "");
    const char *slash = path != nullptr ? strrchr(path, '/') : nullptr;
    if (slash == nullptr || slash[1] == '\0') {
        say(why, whySize, "%s names no file in an absolute directory", path != nullptr ? path : "(none)");
        errno = EINVAL;
        return nullptr;
    }
    char dir[4096];
    size_t dlen = (size_t)(slash - path);
    if (dlen + 1 >= sizeof(dir)) {
        say(why, whySize, "the path is too long");
        errno = ENAMETOOLONG;
        return nullptr;
    }
    memcpy(dir, path, dlen);
    // For /etc/x dlen is 4 and dir becomes /etc. For /x dlen is 0, so the terminator goes to
    // position 1 and the slash is put in at position 0.
    dir[dlen == 0 ? 1 : dlen] = '\0';
    if (dlen == 0)
        dir[0] = '/';
    int dirFd = -1;
    int rc = walk(dir, owner, why, whySize, &dirFd);
    if (rc != PS_TRUST_OK) {
        errno = rc == PS_TRUST_MISSING ? ENOENT : EPERM;
        return nullptr;
    }
    // Relative to the directory just checked: a rename of a part above cannot change it now.
    int fd = openat(dirFd, slash + 1, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Kept before close can change errno. The open itself used O_NONBLOCK because a FIFO without a
    // writer would otherwise hold it up before the check for a regular file could refuse it.
    int e = errno;
    close(dirFd);
    if (fd < 0) {
        if (e == ELOOP)
            say(why, whySize, "%s is a symbolic link", path);
        else if (e == ENOENT)
            say(why, whySize, "%s does not exist", path);
        else
            say(why, whySize, "%s cannot be opened (errno %d)", path, e);
        // A symbolic link counts as a refusal, so its ELOOP is reported as EPERM like the other
        // refusals.
        errno = e == ELOOP ? EPERM : e;
        return nullptr;
    }
    if (psCheckTrustedFd(fd, path, owner, why, whySize) != PS_TRUST_OK) {
        close(fd);
        errno = EPERM;
        return nullptr;
    }
    // Reads block as usual from here on (a regular file never waits anyway).
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE *f = fdopen(fd, "r");
    // fdopen takes over the descriptor only on success, so on failure it is closed here and the
    // errno of fdopen is put back.
    if (f == nullptr) {
        e = errno;
        close(fd);
        errno = e;
    }
    return f;
}
