// Restore-side operations on two names of one directory (rename, hard link), files named only once complete, symbolic links, and the sweep of stale restore temporary files; every name is reached by the restore walk, never through a symbolic link below the file space.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// As the other restore-side calls of psfile.h: 0 or the system's error number. trustedLen bytes
// at the head of each path name the file space and are resolved as usual.

// The directory holding path's last component: 0 with *dirFd (the caller closes it with
// psClose) and the component copied into last (lastSize bytes).
int psOpenParentBeneath(const char *path, size_t trustedLen, int *dirFd, char *last,
                        size_t lastSize);
// Renames from to to; both must lie in the same directory (EXDEV otherwise). noReplace: an
// existing to fails with EEXIST instead of being replaced. Whatever was at to (a symbolic link
// included) is replaced as a name; nothing is written through it.
int psRenameBeneath(const char *from, const char *to, size_t trustedLen, int noReplace);
// A new file without a name in the directory that is to hold path (reached by the restore walk):
// nobody sees it until psLinkUnnamed names it, and a crash leaves nothing of it behind. 0 and
// *fd; 0 with *fd = -1 where the file system (or this process) cannot make or name such a file,
// so the caller writes under a temporary name instead; or the error (ENOENT: a directory of the
// path is missing). made (may be null) gets what the new file was given, where that is certain
// without asking: see psNewFile_t.
typedef struct psNewFile_t {
    int ownerKnown; // 1: the file belongs to uid and gid. The effective user, and the effective
                    // group where the directory's own group is that one too (whatever a
                    // set-group-id directory or a mount option makes of it, the group is then
                    // the same); 0 otherwise.
    uint32 uid;
    uint32 gid;
    int modeKnown;  // 1: its permission bits are mode (perms less the umask, in a directory
                    // without a default ACL); 0 otherwise.
    uint32 mode;
} psNewFile_t;
int psCreateUnnamed(const char *path, size_t trustedLen, uint32 perms, int *fd,
                    psNewFile_t *made);
// Gives the unnamed file open on fd the name path; an existing name stays (EEXIST). The file
// stays open: the caller closes it with psClose, and a file never named is gone then.
int psLinkUnnamed(int fd, const char *path, size_t trustedLen);
// 0: psCreateUnnamed makes no more unnamed files (every restored file goes under a temporary
// name, as on a file system without them); 1: it makes them again where it can.
void psAllowUnnamedFiles(int on);
// A new name newPath for the object existing names (a symbolic link is linked itself).
int psLinkBeneath(const char *existing, size_t existingTrusted, const char *newPath,
                  size_t newTrusted);
// A symbolic link at linkPath holding target, created while the process umask is the
// complement of perms (the umask is put back).
int psSymlinkBeneath(const char *target, const char *linkPath, size_t trustedLen, uint32 perms);
// (Owner and group of a link itself: psSetOwnerBeneath of psfile.h.)

// The client code for the error of a symbolic link's creation: 105 a directory of the path is
// missing, 106 refused, 107 too many open files, 111 no space, 180 links not possible (also an
// empty target, which this system refuses), 118 a loop, 115 anything else.
RetCode psSymlinkErrorCode(int err, const char *target);

// The process id.
uint32 psGetPid();
// Removes from the directory dirPath every non-directory whose name is prefix followed by the
// decimal id of a process that no longer runs and a '.'; *removed counts them (may be null).
// 0 or the error of reaching or reading the directory.
int psSweepStaleTemps(const char *dirPath, size_t trustedLen, const char *prefix, uint32 *removed);
