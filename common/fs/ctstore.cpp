// The entry store of the correlation tables: its list and pool are made, emptied and freed together.
#include "common/fs/ctstore.h"
#include "common/mem/mempool.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"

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
