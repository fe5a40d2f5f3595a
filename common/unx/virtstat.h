// Status calls (stat, lstat, statvfs) that cannot hang the client: handed to the status program hvkstat with a time limit.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// Meant for paths on remote file systems; on local ones callers make the system call directly.
// With a time-out of 1 second or more the call is made by hvkstat and waited for at most that
// long: a call that times out fails with errno ESTALE, hvkstat is killed and reaped, and the
// next call starts a new one. Without a time-out, or when hvkstat cannot be found or started
// (then for the rest of the process), the call is made directly.

// Where the time-out comes from: the options layer installs a function that returns the
// current NFSTIMEOUT value in seconds. Until then (or with null) the time-out is 0.
typedef int32 (*hvkNfsTimeoutSource_t)();
void hvkSetNfsTimeoutSource(hvkNfsTimeoutSource_t source);

// kind 0 and 1 fill a struct statvfs, 2 a struct stat, 3 an lstat record; kind 4 and any other
// kind fail. extra is unused (callers pass 0). 0, or -1 with errno set.
int hvkNFSsyscalls(const char *path, int32 extra, void *buffer, int32 kind);
// stat (kind 2) or lstat (kind 3) of the entry name of the directory open as dirFd, whose full
// name is path. Made directly relative to dirFd when no time-out applies, so the kernel does not
// walk path again; through hvkstat by path otherwise. 0, or -1 with errno set.
int hvkNFSstatAt(int dirFd, const char *name, const char *path, void *buffer, int32 kind);

// hvkstat's path: HVK_DIR (not in a privileged process), else the program's own directory,
// then "hvkstat". 0 when that file exists, else RC_FILE_NOT_FOUND or RC_NAME_TOO_LONG.
RetCode GetProgramPath(char *buffer, size_t size);

// Kills and reaps hvkstat when one runs and removes the shared area. Also run at exit.
void hvkcleanUpShared();

// For a child-death handler that reaps children itself: the child pid has ended. Async-signal-safe.
void hvkNoteChildEnded(int32 pid);
// The running hvkstat's process id, -1 when none.
int32 hvkStatProgramPid();
// Forgets that hvkstat was found unusable (after the installation was repaired, and for tests).
void hvkNFSForgetUnusable();
