// Core start-up and clean-up: the first and the last call of every program.
#pragma once
#include "common/ut/hvtypes.h"

// Heap, pools, the communication terminate table, the serialisation hooks and the NLS global
// object, in that order: 0, or 102 when the NLS global object cannot be made.
RetCode hvCoreInit();
// Ends the communication methods, the NLS global object, the hooks, every pool and the heap.
// Every heap or pool address is invalid afterwards, and the process-wide pointers into them
// (trace object, option object, main anchor) are null. Returns 0.
RetCode hvCoreCleanUp();
