// Interned-name hash table: one stored copy per name, so equal names compare equal by address.
#pragma once
#include "common/ut/hvtypes.h"

// A bucket or chain node. An empty bucket has name NULL.
struct hsNode_t {
    const char *name;
    hsNode_t   *next;
};

struct HashTable {
    hsNode_t *buckets;      // n nodes, in the table's own pool
    int32     pool;         // the table's own pool (2 KB chunks)
    uint32    reserved;
    uint32    n;            // number of buckets
    int32     lookups;      // calls of hsHashName
    int32     collisions;   // nodes passed over without a match
    uint16    reserved2;
};

// A table of n buckets (499 for 0), or NULL.
HashTable *hsCreateHashTable(uint32 n);
// The interned copy of name; *isNew gets 1 when it was added now, 0 when it was there. The copy
// lives in the pool the caller names and must not be written. NULL when no memory (the table
// is then unchanged).
const char *hsHashName(HashTable *table, int pool, const char *name, int *isNew);
// Destroys the table's pool and frees the table; NULL is ignored.
void hsDestroyTable(HashTable *table);
// The sum of the name's bytes (unsigned) modulo n.
uint32 computeHashIndex(uint32 n, const char *name);
