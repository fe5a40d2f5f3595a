// The removal of a local file after its archive copy was committed, shared by the front ends.
#pragma once
#include "common/ut/hvtypes.h"

struct TxnBlock;

// Deletes the item's local file only when its size, modification and change time are what they
// were when it was read: 0 deleted; TXN_RC_CHANGED when it changed since; else the code of the
// failed attribute read or delete (the file stays).
RetCode baDeleteArchivedFile(TxnBlock *item);
