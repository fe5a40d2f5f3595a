// Files, directories and their status for the file-access layer; restore-side writes never follow a symbolic link below the file space.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// Every function that can fail returns 0 or the system's error number (never -1); callers map
// it with TransErrno and print it as it is.

// File-format and set-id bits of a mode. They are the numbers the attribute block carries, and
// the system uses the same ones.
enum : uint32 {
    PS_IFMT   = 0170000,
    PS_IFSOCK = 0140000,
    PS_IFLNK  = 0120000,
    PS_IFREG  = 0100000,
    PS_IFBLK  = 0060000,
    PS_IFDIR  = 0040000,
    PS_IFCHR  = 0020000,
    PS_IFIFO  = 0010000,
    PS_ISUID  = 04000,
    PS_ISGID  = 02000,
    PS_PERMS  = 07777
};

// Access kinds of psAccess (may be or'ed).
enum { PS_F_OK = 0, PS_X_OK = 1, PS_W_OK = 2, PS_R_OK = 4 };
enum { PS_SEEK_SET = 0, PS_SEEK_CUR = 1, PS_SEEK_END = 2 };
// psDirRead's answer at the end of the directory.
enum { PS_DIR_END = -1 };

// An object's status in the system's own widths; callers narrow what they keep.
typedef struct psStat_t {
    uint64 dev;
    uint64 ino;
    uint32 mode;
    uint32 nlink;
    uint32 uid;
    uint32 gid;
    uint64 size;
    int64  atime;
    int64  mtime;
    int64  ctime;
    uint32 rdevMajor;
    uint32 rdevMinor;
    uint64 blocks512;       // allocated 512-byte blocks
} psStat_t;

// stat (follow 1) or lstat (follow 0) through the NFS-safe status call.
int psStat(const char *path, int follow, psStat_t *st);
int psFStat(int fd, psStat_t *st);
// access(2) with the real ids.
int psAccess(const char *path, int how);

// Reading. psOpenRead opens read-only and non-blocking (a FIFO does not stall the open).
int psOpenRead(const char *path, int *fd);
// A shared record lock over the whole file, not waiting for it.
int psLockShared(int fd);
// One read of at most len bytes (interrupted reads are repeated); *got 0 at the end of the file.
int psRead(int fd, void *buffer, uint32 len, uint32 *got);
// One read into first (firstLen bytes), then on into second: *got is the total. 0 or errno.
int psReadTwo(int fd, void *first, uint32 firstLen, void *second, uint32 secondLen, uint32 *got);
// 1 when err is the error a read gets when the file's access was revoked under it.
int psIsConnAborted(int err);
// Writes all len bytes unless an error comes first; *done counts what was written.
int psWrite(int fd, const void *buffer, uint32 len, uint32 *done);
int psSeek(int fd, int64 offset, int whence, int64 *position);
int psClose(int fd);

// Attributes through an open descriptor (no name is resolved again).
int psFdSetTimes(int fd, int64 atime, int64 mtime);
int psFdSetOwner(int fd, uint32 uid, uint32 gid);
int psFdSetMode(int fd, uint32 mode);

// The restore side. path is absolute (or relative to the working directory) and its first
// trustedLen bytes name the file space, which is resolved as usual; every component after it is
// walked without following symbolic links, and a ".." there is refused (EACCES). A component
// that is a symbolic link or not a directory fails with ENOTDIR; the last component is never
// followed either.
// Creates a regular file for writing. exclusive: an existing object fails with EEXIST.
// Otherwise an existing plain file with one link is emptied and reused; anything else in its
// place (a symbolic link, a device, a FIFO, a file with further hard links) is removed and a new
// file made, so that no write reaches another object.
int psCreateFile(const char *path, size_t trustedLen, uint32 perms, int exclusive, int *fd);
// A device, FIFO or socket node (mode holds the format bits). replace removes what is there.
int psMakeNode(const char *path, size_t trustedLen, uint32 mode, uint32 devMajor, uint32 devMinor,
               int replace);
// One directory, mode 0777 less the umask.
int psMakeDirectoryBeneath(const char *path, size_t trustedLen);
// lstat of the last component, reached by the walk.
int psStatBeneath(const char *path, size_t trustedLen, psStat_t *st);
// Removes a non-directory (a symbolic link itself, never its target).
int psUnlinkBeneath(const char *path, size_t trustedLen);
int psSetOwnerBeneath(const char *path, size_t trustedLen, uint32 uid, uint32 gid);
// A symbolic link's own mode means nothing: it is left alone (0).
int psSetModeBeneath(const char *path, size_t trustedLen, uint32 mode);
int psSetTimesBeneath(const char *path, size_t trustedLen, int64 atime, int64 mtime);
// on: the calls above (and those of psrestlnk.h) keep the directory they reached last open and
// work in it again while the paths name it, instead of walking again (a restore run, between
// the files of one directory; the directory is the one checked then, wherever it is now).
// off (at the run's end): it is closed. For the calling thread. psStatBeneath of the kept
// directory itself reads it through its descriptor.
void psKeepWalkedDir(int on);
// The group of dirFd when it is the directory kept by psKeepWalkedDir (read once while it is
// kept and no owner changed through this layer): 0 and *gid, else ENOENT, and the caller does
// without.
int psKeptDirGroup(int dirFd, uint32 *gid);
// The permission bits a new file's requested mode loses in dirFd when it is the kept directory
// (the umask, where no default ACL decides instead; read once while it is kept): 0 and *mask,
// else ENOENT.
int psKeptDirCreationMask(int dirFd, uint32 *mask);

// Plain-path directory creation, mode perms less the umask.
int psMakeDirectory(const char *path, uint32 perms);

// Directory reading.
typedef struct psDir_t psDir_t;
int  psDirOpen(const char *path, psDir_t **dir);
// 0 with *name (valid until the next call), PS_DIR_END, or an error number.
int  psDirRead(psDir_t *dir, const char **name);
// stat (follow 1) or lstat (follow 0) of an entry name that psDirRead gave, relative to the open
// directory, so the directory's path is not resolved again per entry; path is the entry's full
// name, for the NFS-safe status call when that one is in use.
int  psDirStat(psDir_t *dir, const char *name, const char *path, int follow, psStat_t *st);
void psDirClose(psDir_t *dir);

// Process facts the file-access layer asks for. While psKeepWalkedDir is on, the effective ids
// are asked of the system once per kept directory (a restore asks for them per file) and again
// after psIdentityChanged.
uint32 psGetEuid();
uint32 psGetEgid();
uint32 psGetRuid();
// Every change of this process's ids (in this layer) calls it, so the kept ids are asked again.
void   psIdentityChanged();
int64  psTimeNow();
// The host name, cut to size - 1 bytes; "" when it cannot be read.
void   psGetHostName(char *buffer, size_t size);
int    psGetCwd(char *buffer, size_t size);
int    psChdir(const char *path);

// Writes all len bytes at offset at (the file position stays): 0 or the error number.
int psWriteAt(int fd, const void *buffer, size_t len, int64 at);
// One read of up to len bytes at offset at; *got bytes came.
int psReadAt(int fd, void *buffer, size_t len, int64 at, size_t *got);
// Cuts or extends the file to length bytes.
int psTruncate(int fd, int64 length);
// open(2) as another routine does it (with the real user's rights, say): a descriptor, or -1
// with errno set.
typedef int (*psOpenRoutine_t)(const char *name, int flags, unsigned mode);
// Opens a file private to its user (0600 when created; an existing file keeps its mode) for
// appending, or for reading and writing (readWrite 1); noFollow refuses a symbolic link. Through
// opener when given, else directly. The descriptor into *fd: 0 or the error number.
int psOpenPrivate(const char *name, int readWrite, int noFollow, psOpenRoutine_t opener, int *fd);
