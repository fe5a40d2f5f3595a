// The server correlation table object: construction, the node switch, emptying and the lookups.
#include "common/fs/ctcorr.h"
#include <cstring>
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "ctcorr.cpp";

// Entries and their texts live in a pool of the smallest chunk size.
enum { CT_POOL_KB = 2 };

static RetCode ctRemTable(CorrSTable *table)
{
    ctSPrivate_t *p = table->priv;
    int32 pool = mpCreate(CT_POOL_KB);
    if (pool < 0)
        return RC_NO_MEMORY;
    if (p->pool >= 0)
        mpDestroy(p->pool);
    p->pool = pool;
    p->entries = nullptr;
    p->numEntries = 0;
    return RC_OK;
}

// Stand-in until the engine's file-space query exists: nothing to load, so the table is emptied,
// as for a node that has no file spaces.
static RetCode ctGetTable(CorrSTable *table)
{
    TRACE(TR_FS, "ctGetTable: node %s.\n", table->priv->nodeName ? table->priv->nodeName : "");
    return ctRemTable(table);
}

static uint32 ctGetNumEntries(CorrSTable *table)
{
    return table->priv->numEntries;
}

static corrSInfo_t *ctGetNextItem(CorrSTable *table, corrSInfo_t *previous)
{
    return previous ? previous->next : table->priv->entries;
}

static corrSInfo_t *ctFindItem(CorrSTable *table, uint32 fsID, const char *name)
{
    if (fsID == 0 && name == nullptr)
        return nullptr;
    for (corrSInfo_t *e = table->priv->entries; e != nullptr; e = e->next) {
        if (fsID != 0 ? e->fsID == fsID : nls.StrCmp(e->name, name) == 0)
            return e;
    }
    return nullptr;
}

static uint32 ctGetfsID(CorrSTable *, corrSInfo_t *entry)
{
    return entry ? entry->fsID : 0;
}

static char *ctGetFilespaceName(CorrSTable *, corrSInfo_t *entry)
{
    return entry ? entry->name : nullptr;
}

static char *ctGetFsAccess(CorrSTable *, corrSInfo_t *entry)
{
    return entry ? entry->accessName : nullptr;
}

static char *ctGetFilespaceType(CorrSTable *, corrSInfo_t *entry)
{
    return entry ? entry->fsType : nullptr;
}

CorrSTable *new_CorrSTable(Sess_o *sess, const char *nodeName)
{
    CorrSTable *table = static_cast<CorrSTable *>(HV_CALLOC(1, (int32)sizeof(CorrSTable)));
    ctSPrivate_t *p = static_cast<ctSPrivate_t *>(HV_CALLOC(1, (int32)sizeof(ctSPrivate_t)));
    char *node = nls.StrDup(nodeName ? nodeName : "");
    int32 pool = mpCreate(CT_POOL_KB);
    if (table == nullptr || p == nullptr || node == nullptr || pool < 0) {
        if (pool >= 0)
            mpDestroy(pool);
        if (node)
            HV_FREE(node);
        if (p)
            HV_FREE(p);
        if (table)
            HV_FREE(table);
        return nullptr;
    }
    p->sess = sess;
    p->nodeName = node;
    p->pool = pool;
    table->priv = p;
    table->ctGetTable = ctGetTable;
    table->ctRemTable = ctRemTable;
    table->ctGetNumEntries = ctGetNumEntries;
    table->ctGetNextItem = ctGetNextItem;
    table->ctFindItem = ctFindItem;
    table->ctGetfsID = ctGetfsID;
    table->ctGetFilespaceName = ctGetFilespaceName;
    table->ctGetFsAccess = ctGetFsAccess;
    table->ctGetFilespaceType = ctGetFilespaceType;
    return table;
}

void delete_CorrSTable(CorrSTable *table)
{
    if (table == nullptr)
        return;
    if (table->priv != nullptr) {
        if (table->priv->pool >= 0)
            mpDestroy(table->priv->pool);
        if (table->priv->nodeName)
            HV_FREE(table->priv->nodeName);
        HV_FREE(table->priv);
    }
    HV_FREE(table);
}

RetCode ctTempSetFromNode(CorrSTable *table, Sess_o *sess, const char *nodeName)
{
    char *node = nls.StrDup(nodeName ? nodeName : "");
    if (node == nullptr)
        return RC_NO_MEMORY;
    ctSPrivate_t *p = table->priv;
    if (p->nodeName)
        HV_FREE(p->nodeName);
    p->nodeName = node;
    p->sess = sess;
    return RC_OK;
}
