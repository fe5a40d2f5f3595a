// Replacing a small file as a whole: a temporary beside it, synced, then renamed over the old name.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// Keep the mode of the file being replaced (0600 when there is none).
enum { PS_REPLACE_KEEP_MODE = -1 };

// Writes len bytes of data as the new contents of path. The temporary is made beside path (never
// through a symbolic link, never over an existing name), gets mode (PS_REPLACE_KEEP_MODE: the old
// regular file's mode, else 0600), is synced and renamed over path: a symbolic link at path is
// replaced, never followed, and a crash leaves either the old or the new file. 0, or the system's
// error number; on failure path is unchanged and the temporary is gone.
int psReplaceFile(const char *path, const void *data, size_t len, int mode);
