// Directories and files a privileged program may trust: owned by the expected user, written by nobody else, reached without a link.
#pragma once
#include <cstddef>
#include <cstdio>
#include "common/ut/hvtypes.h"

// Results of the checks.
enum {
    PS_TRUST_OK = 0,
    PS_TRUST_MISSING = 1,   // the directory (or a part of its path) does not exist
    PS_TRUST_REFUSED = 2,   // why says which part and what is wrong with it
};

// Whether every directory of the absolute path dir can be changed only by root or owner: each
// one above dir is root's or owner's and writable by neither group nor others unless it is
// sticky; dir itself is owner's and writable by neither group nor others; no part is a link.
// The parts are opened one by one below the last one checked, so a rename meanwhile cannot
// slip another directory in. why (whySize bytes, may be null) gets a text naming the part and
// the fault, for the log.
int psCheckTrustedDir(const char *dir, uint32 owner, char *why, size_t whySize);

// A file that a privileged program may act on: its directory passes psCheckTrustedDir, the file
// is not a link, and once open it is a regular file of owner's that neither group nor others may
// write. The open stream (read only, close-on-exec), or null with why filled; errno is ENOENT
// when the file or its directory does not exist.
FILE *psOpenTrustedFile(const char *path, uint32 owner, char *why, size_t whySize);

// The checks of psOpenTrustedFile on a descriptor already open (not through a link): 0, or
// PS_TRUST_REFUSED with why filled. name is used in the text only.
int psCheckTrustedFd(int fd, const char *name, uint32 owner, char *why, size_t whySize);
