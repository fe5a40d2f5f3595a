// What the file-system list, the measurements and the path parsers share inside the Linux platform layer.
#pragma once
#include "common/unx/psfsinfo.h"

// Measures path as a file system of the mount-table type typeName: network and unknown types
// through the NFS-safe status calls, the others directly. 0 or the mapped errno.
RetCode psMeasureFS(const char *path, const char *typeName, fsInfo_t *info);

// The next candidate entry of the state's kinds from the next index on (the index advances);
// null when none is left.
psMntEntry_t *psNextCandidate(fsListState_t *state);
