// The store both correlation tables keep their entries in: a list without a data destructor and a pool for the entries and their texts.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

struct LinkedList_t;

// A new list and pool into *list and *pool: 0, or RC_NO_MEMORY with neither made.
RetCode ctStoreOpen(LinkedList_t **list, int32 *pool);
// Empties the list and gives it a fresh pool: 0, or RC_NO_MEMORY when no pool can be made
// (*pool is then -1).
RetCode ctStoreReset(LinkedList_t *list, int32 *pool);
// Frees the list and the pool; a null list or a pool of -1 is passed over.
void ctStoreClose(LinkedList_t *list, int32 pool);

// The name and access-name slots of both tables: the fields of an entry of either kind, or null
// for a null entry.
template <class Table, class Entry> char *ctEntryName(Table *, Entry *entry)
{
    return entry ? entry->name : nullptr;
}
template <class Table, class Entry> char *ctEntryAccessName(Table *, Entry *entry)
{
    return entry ? entry->accessName : nullptr;
}

// Two zeroed blocks, for a table and its private block: 0, or RC_NO_MEMORY with neither made.
RetCode ctStoreNewBlocks(size_t tableSize, size_t privSize, void **table, void **priv);
// Frees both blocks; a null one is passed over.
void ctStoreFreeBlocks(void *table, void *priv);

// A table of either kind: its methods copied from methods, a zeroed private block whose store is
// open. Null, with nothing left behind, without memory.
template <class Table, class Private> Table *ctNewTable(const Table &methods)
{
    void *t = nullptr, *p = nullptr;
    if (ctStoreNewBlocks(sizeof(Table), sizeof(Private), &t, &p) != 0)
        return nullptr;
    Table *table = static_cast<Table *>(t);
    Private *priv = static_cast<Private *>(p);
    if (ctStoreOpen(&priv->list, &priv->pool) != 0) {
        ctStoreFreeBlocks(t, p);
        return nullptr;
    }
    *table = methods;
    table->priv = priv;
    return table;
}

// Frees a table of either kind with its store and private block; what else the private block
// owns its owner frees first. Null is ignored.
template <class Table> void ctFreeTable(Table *table)
{
    if (table == nullptr)
        return;
    if (table->priv != nullptr)
        ctStoreClose(table->priv->list, table->priv->pool);
    ctStoreFreeBlocks(table, table->priv);
}
