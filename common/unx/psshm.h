// Private shared-memory segments that the trusted agent can attach (platform interface).
#pragma once
#include "common/ut/hvtypes.h"

// Creates a private segment of size bytes (exclusive, mode 0600, owned by the real user) and
// attaches it. Returns its address and stores the segment id in *id; NULL (and *id = -1) when it
// cannot be created or attached. A segment that cannot be attached is removed again.
void *pkShmMalloc(int32 size, int32 *id);

// Detaches address and removes the segment; nothing when id is -1.
void pkReleaseShrMem(int32 id, void *address);

// Marks the segment for removal: it goes when the last process attached to it detaches or
// ends, however that happens. Those attached keep it meanwhile.
void pkShmMarkRemoved(int32 id);
