// Reading the target of a symbolic link.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// The target of the link path names, as the file system holds it (no NUL added), into buffer
// (size bytes): 0 with its length in *length; a target of size bytes or more fills the buffer
// and sets *length to size, so the caller can tell a cut target from a whole one. On failure
// the mapped code (TransErrno), with the system's error number in *sysErrno (may be null).
RetCode psReadLink(const char *path, char *buffer, size_t size, size_t *length, int *sysErrno);
