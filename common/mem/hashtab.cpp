// Interned-name hash table: buckets of chained nodes in the table's pool, names in the caller's.
#include "common/mem/hashtab.h"
#include <cstring>
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "hashtab.cpp";

enum {
    HS_DEFAULT_BUCKETS = 499,
    HS_LONG_CHAIN      = 5      // chains longer than this are counted in the statistics
};

HashTable *hsCreateHashTable(uint32 n)
{
    int pool = mpCreate(1);
    if (pool == -1)
        return nullptr;
    HashTable *table = static_cast<HashTable *>(HV_MALLOC(sizeof(HashTable)));
    if (!table) {
        mpDestroy(pool);
        return nullptr;
    }
    if (n == 0)
        n = HS_DEFAULT_BUCKETS;
    hsNode_t *buckets = nullptr;
    if (n <= (uint32)INT32_MAX / sizeof(hsNode_t))
        buckets = static_cast<hsNode_t *>(mpAlloc(pool, (int32)(n * sizeof(hsNode_t))));
    if (!buckets) {
        mpDestroy(pool);
        HV_FREE(table);
        return nullptr;
    }
    memset(buckets, 0, n * sizeof(hsNode_t));
    table->buckets = buckets;
    table->pool = pool;
    table->reserved = 0;
    table->n = n;
    table->lookups = 0;
    table->collisions = 0;
    table->reserved2 = 0;
    return table;
}

const char *hsHashName(HashTable *table, int pool, const char *name, int *isNew)
{
    table->lookups++;
    if (isNew)
        *isNew = 0;
    hsNode_t *bucket = &table->buckets[computeHashIndex(table->n, name)];
    uint16 len = (uint16)nls.StrLen(name);

    // Lengths are compared first: most names in a chain differ in length.
    hsNode_t *last = nullptr;       // last node of a non-empty chain
    for (hsNode_t *node = bucket; node && node->name; node = node->next) {
        if ((uint16)nls.StrLen(node->name) == len && nls.StrCmp(node->name, name) == 0)
            return node->name;
        table->collisions++;
        last = node;
    }

    // The node and the copy are both had before anything is linked, so a failure leaves the
    // table as it was.
    hsNode_t *added = nullptr;
    if (last) {
        added = static_cast<hsNode_t *>(mpAlloc(table->pool, sizeof(hsNode_t)));
        if (!added)
            return nullptr;
    }
    char *copy = mpStrDup(pool, name);
    if (!copy)
        return nullptr;
    if (last) {
        added->name = copy;
        added->next = nullptr;
        last->next = added;
    } else {
        bucket->name = copy;
        bucket->next = nullptr;
    }
    if (isNew)
        *isNew = 1;
    return copy;
}

void hsDestroyTable(HashTable *table)
{
    if (!table)
        return;
    if (Trace[TR_MEMORY]) {
        trNlsPrintf(trSrcFile, __LINE__, 21650, table->n, table->lookups, table->collisions);
        uint32 empty = 0, longChains = 0;
        for (uint32 i = 0; i < table->n; i++) {
            uint32 chain = 0;
            for (hsNode_t *node = &table->buckets[i]; node && node->name; node = node->next)
                chain++;
            trNlsPrintf(trSrcFile, __LINE__, 21651, i, chain);
            if (chain == 0)
                empty++;
            else if (chain > HS_LONG_CHAIN)
                longChains++;
        }
        trNlsPrintf(trSrcFile, __LINE__, 21652, empty, (unsigned)HS_LONG_CHAIN, longChains);
    }
    mpDestroy(table->pool);
    HV_FREE(table);
}

uint32 computeHashIndex(uint32 n, const char *name)
{
    if (n == 0)
        return 0;
    uint32 sum = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++)
        sum += *p;
    return sum % n;
}
