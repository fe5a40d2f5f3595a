// The entry store of the correlation tables: its list and pool are made, emptied and freed together.
#include "common/fs/ctstore.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "ctstore.cpp";

// Entries and their texts live in a pool of the smallest chunk size.
enum { CT_POOL_KB = 2 };

RetCode ctStoreOpen(LinkedList_t **list, int32 *pool)
{
    *list = new_LinkedList(nullptr);
    *pool = mpCreate(CT_POOL_KB);
    if (*list == nullptr || *pool < 0) {
        ctStoreClose(*list, *pool);
        *list = nullptr;
        *pool = -1;
        return RC_NO_MEMORY;
    }
    return RC_OK;
}

RetCode ctStoreReset(LinkedList_t *list, int32 *pool)
{
    // The list owns no data: its entries live in the pool, so the order of the two does not matter.
    if (list != nullptr)
        list->llDeleteAllItems(list);
    if (*pool >= 0)
        mpDestroy(*pool);
    *pool = mpCreate(CT_POOL_KB);
    return *pool >= 0 ? RC_OK : (RetCode)RC_NO_MEMORY;
}

void ctStoreClose(LinkedList_t *list, int32 pool)
{
    delete_LinkedList(list);
    if (pool >= 0)
        mpDestroy(pool);
}

RetCode ctStoreNewBlocks(size_t tableSize, size_t privSize, void **table, void **priv)
{
    *table = HV_CALLOC(1, (int32)tableSize);
    *priv = HV_CALLOC(1, (int32)privSize);
    if (*table == nullptr || *priv == nullptr) {
        ctStoreFreeBlocks(*table, *priv);
        *table = *priv = nullptr;
        return RC_NO_MEMORY;
    }
    return RC_OK;
}

void ctStoreFreeBlocks(void *table, void *priv)
{
    if (priv != nullptr)
        HV_FREE(priv);
    if (table != nullptr)
        HV_FREE(table);
}
