// Safe replacement of a text file (logs, the timer file): unique temporaries, no-follow appends, rename over the old name.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// Every function returns 0 or the system's error number (never -1), as psfile.h does.

// The calls that commit a replacement; tests put their own table in place to make one fail.
struct psLogFileFuncs_t {
    int (*fsync)(int fd);
    int (*rename)(const char *from, const char *to);
};
// The table in force from now on (copied); null puts the system's back.
void psSetLogFileFuncs(const psLogFileFuncs_t *funcs);

// Creates a new, empty file named dir + prefix + ".XXXXXX" (a unique suffix) with mode perms,
// exclusively (no existing object, link or not, is ever opened). dir is "" for the working
// directory or ends with "/". The name goes to path (size bytes), the descriptor to *fd.
int psTempCreate(const char *dir, const char *prefix, uint32 perms, char *path, size_t size,
                 int *fd);
// Opens path for appending, created with perms when missing; a symbolic link at path, or an
// object that is not a regular file, is refused (ELOOP or EINVAL) and nothing is written.
int psOpenAppendNoFollow(const char *path, uint32 perms, int *fd);
// Flushes what was written to fd to the disk.
int psFdSync(int fd);
// Renames from over to, replacing the entry to itself (a link there is replaced, not followed).
int psRenameFile(const char *from, const char *to);
// Removes a non-directory; a symbolic link itself is removed, never its target.
int psRemoveFile(const char *path);
// The file a name stands for: path itself when it is not a symbolic link, else the object the
// chain of links ends at (absolute). *isLink says which. ENAMETOOLONG when it does not fit.
int psResolveLink(const char *path, char *target, size_t size, int *isLink);
// The absolute path without links, dots or repeated slashes of path into out (size bytes);
// ENAMETOOLONG when it does not fit.
int psRealPath(const char *path, char *out, size_t size);

// Whether logs must never be reached through a symbolic link, which could point anywhere: root,
// or a process with another user's rights. An ordinary user's log may be a link.
hvBool_t psLogNoFollow();
// Opens a log that several processes of one user share, for appending (created 0644 when
// missing) or for reading, under an exclusive lock (psLogNoFollow: never through a link). A
// file that a pruner replaced while this one waited for the lock is opened again by its name,
// five times at most (then EAGAIN). An object that is no regular file (a device such as
// /dev/null) is opened without a lock.
int psOpenSharedLog(const char *name, int forAppend, int *fd);
