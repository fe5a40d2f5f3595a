// The store both correlation tables keep their entries in: a list without a data destructor and a pool for the entries and their texts.
#pragma once
#include "common/ut/hvtypes.h"

struct LinkedList_t;

// A new list and pool into *list and *pool: 0, or RC_NO_MEMORY with neither made.
RetCode ctStoreOpen(LinkedList_t **list, int32 *pool);
// Empties the list and gives it a fresh pool: 0, or RC_NO_MEMORY when no pool can be made
// (*pool is then -1).
RetCode ctStoreReset(LinkedList_t *list, int32 *pool);
// Frees the list and the pool; a null list or a pool of -1 is passed over.
void ctStoreClose(LinkedList_t *list, int32 pool);
