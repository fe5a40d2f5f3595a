// The client correlation table: building it from the local file-system list, adding file spaces, lookups.
#include "common/fs/ctclient.h"
#include <cstring>
#include "common/filem/fmspec.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/fs/ctstore.h"
#include "common/fs/fslist.h"
#include "common/fio/fiostatfs.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"
#include "common/ut/strutils.h"
#include "common/ut/trace.h"

// Keeps the local file spaces as CorrCInfo_t entries on a linked list, with entries and texts
// allocated from one memory pool per table. Entries arrive in bulk through ctGetTable or one at a
// time through ctCheckAddFileSpace, and both end in AddCorrItem, which copies what it needs and
// links the entry in. Lookups and iteration walk that list in insertion order and hand out
// pointers to the entries themselves. Those pointers hold only until ctRemTable resets the pool.
// Callers reach the static functions through the method table that new_CorrCTable installs.
static const char trSrcFile[] = "ctclient.cpp";

// Null text becomes an empty string, so AddCorrItem can treat a null result as a failed copy.
static char *poolText(int32 pool, const char *text)
{
    return mpStrDup(pool, text ? text : "");
}

// The name of a record that has none usable: a message that says why, with the record's text.
static char *recordName(int32 pool, const fsInfo_t *record)
{
    if (record->hasName)
        return poolText(pool, record->name);
    // Unavailability is tested first: a record that is unavailable and also has reserved1 set gets
    // message 11309, not 11310.
    unsigned msg = !record->available ? 11309 : (record->reserved1 ? 11310 : 11308);
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, msg, record->name);
    return poolText(pool, text);
}

RetCode AddCorrItem(CorrCTable *table, fileSpec_t *spec, const fsInfo_t *record, void **id)
{
    ctCPrivate_t *p = table->priv;
    CorrCInfo_t *e = static_cast<CorrCInfo_t *>(mpAlloc(p->pool, (int32)sizeof(CorrCInfo_t)));
    if (e == nullptr)
        return RC_NO_MEMORY;
    memset(e, 0, sizeof *e);
    // The id is the entry's own address, which is what lets ctFindItem turn an id back into an
    // entry with a plain cast.
    e->id = e;
    e->name = recordName(p->pool, record);
    e->type = poolText(p->pool, record->typeText);
    e->rootChar = record->delimiter;
    e->word = record->reserved16;
    e->driveLetter = 0;
    e->capacity = record->fsCapacity;
    e->occupancy = record->fsOccupancy;
    e->capacityKB = record->fsGUICapacity;
    e->blockSize = record->blockSize;
    e->percentUsed = record->fsPercntUsed;
    e->remote = record->remote;
    e->removable = record->removable;
    e->hasName = record->hasName;
    e->available = record->available;
    e->recordWord = record->reserved1;
    e->inodeHi = record->inodeHi;
    e->inode = record->inode;
    e->deviceHi = record->deviceHi;
    e->device = record->device;
    e->isVirtual = record->isVirtual;
    e->kind = record->driveKind;
    e->associatedFsID = 0;
    e->duplicate = 0;
    e->accessName = poolText(p->pool, spec ? spec->fs : "");
    e->serverName = poolText(p->pool, spec ? spec->serverName : "");
    e->agentName = poolText(p->pool, spec ? spec->targetService : "");
    e->label = record->hasName ? poolText(p->pool, "") : nullptr;
    // A null label is a failure only for a record with a name; for a nameless one it is the
    // intended value.
    if (!e->name || !e->type || !e->accessName || !e->serverName || !e->agentName ||
        (record->hasName && !e->label))
        return RC_NO_MEMORY;

    // The entry is linked only once its texts exist, because findByName compares name and
    // accessName of every entry it walks over. The node is kept so that ctGetNextItem can resume
    // from the entry.
    e->node = p->list->llInsertAtBottom(p->list, e);
    if (e->node == nullptr)
        return RC_NO_MEMORY;
    if (spec != nullptr)
        fmSetCorrEntry(spec, e);
    if (id != nullptr)
        *id = e->id;

    // Two mount points that name the same file space in different ways must be told apart.
    if (record->hasName) {
        // Both sides are marked. If "/data" is listed with access names "/data" and "DATA", both
        // entries get duplicate = 1; a third "/data" with access name "/data" is then marked
        // through the "DATA" entry. A new entry without a name skips this, since its name is only
        // message text.
        for (llNode_t *n = p->list->llGetNextItem(p->list, nullptr); n != nullptr;
             n = p->list->llGetNextItem(p->list, n)) {
            CorrCInfo_t *o = static_cast<CorrCInfo_t *>(p->list->llGetData(p->list, n));
            if (o == e)
                continue;
            if (strStrCmpFS(o->name, e->name) == 0 && nls.StrCmp(o->accessName, e->accessName) != 0) {
                o->duplicate = 1;
                e->duplicate = 1;
            }
        }
    }
    TRACE(TR_FS, "AddCorrItem: '%s' (%s), kind %u, access '%s'.\n", e->name, e->type,
          (unsigned)e->kind, e->accessName);
    return RC_OK;
}

static RetCode ctRemTable(CorrCTable *table)
{
    // The client table answers 0 even without a fresh pool: the next add reports the want.
    ctStoreReset(table->priv->list, &table->priv->pool);
    return RC_OK;
}

// Appends to whatever the table already holds, without looking for existing entries, so call
// ctRemTable first when a fresh list is wanted.
static RetCode ctGetTable(CorrCTable *table, uint32 kinds)
{
    // Only the low 16 bits of the mask reach the list: 0x10002 is passed as 2.
    FileSpaceList *list = new_FileSpaceList(kinds & 0xFFFF);
    fileSpec_t *spec = list ? fmNewFileSpec("", "", "") : nullptr;
    if (list == nullptr || spec == nullptr) {
        delete_FileSpaceList(list);
        return RC_NO_MEMORY;
    }
    RetCode rc = RC_OK;
    fsInfo_t info;
    // One specification is reused for each file space; this works because AddCorrItem copies its
    // texts into the pool. Any result but RC_OK from the list ends the loop with rc still RC_OK,
    // so only a failed add is returned.
    while (list->fsGetNextFileSpace(list, &info, spec) == RC_OK) {
        void *id;
        rc = AddCorrItem(table, spec, &info, &id);
        if (rc != RC_OK)
            break;
    }
    fmDeleteFileSpec(spec);
    delete_FileSpaceList(list);
    return rc;
}

static CorrCInfo_t *findByName(ctCPrivate_t *p, const char *name, bool access)
{
    for (llNode_t *n = p->list->llGetNextItem(p->list, nullptr); n != nullptr;
         n = p->list->llGetNextItem(p->list, n)) {
        CorrCInfo_t *e = static_cast<CorrCInfo_t *>(p->list->llGetData(p->list, n));
        if (nls.StrCmp(access ? e->accessName : e->name, name) == 0)
            return e;
    }
    return nullptr;
}

static RetCode ctCheckAddFileSpace(CorrCTable *table, fileSpec_t *spec, void **id)
{
    // Compares with the entries' names, not their access names. A file space specified by another
    // text is therefore measured and added as a further entry.
    CorrCInfo_t *e = findByName(table->priv, spec->fs, false);
    if (e != nullptr) {
        fmSetCorrEntry(spec, e);
        if (id)
            *id = e->id;
        return RC_OK;
    }
    fsInfo_t info;
    if (fioStatFS(spec, &info) != RC_OK)
        return RC_PATH_INVALID;
    return AddCorrItem(table, spec, &info, id);
}

static uint32 ctGetNumEntries(CorrCTable *table)
{
    return table->priv->list->llGetNumItems(table->priv->list);
}

// The bits are alternatives, and local means neither remote nor removable. Selection 5 (1 + 4)
// takes local disks and CD-ROMs but skips NFS; selection 0 takes nothing.
static bool selected(const CorrCInfo_t *e, uint32 selection)
{
    if ((selection & CT_SEL_LOCAL) && !e->remote && !e->removable)
        return true;
    if ((selection & CT_SEL_REMOTE) && e->remote)
        return true;
    return (selection & CT_SEL_REMOVABLE) && e->removable;
}

static CorrCInfo_t *ctGetNextItem(CorrCTable *table, CorrCInfo_t *previous, uint32 selection)
{
    LinkedList_t *list = table->priv->list;
    llNode_t *n = previous ? list->llGetNextItem(list, previous->node)
                           : list->llGetNextItem(list, nullptr);
    for (; n != nullptr; n = list->llGetNextItem(list, n)) {
        CorrCInfo_t *e = static_cast<CorrCInfo_t *>(list->llGetData(list, n));
        if (selected(e, selection))
            return e;
    }
    return nullptr;
}

static CorrCInfo_t *ctFindItem(CorrCTable *table, void *id, const char *name, const char *accessName)
{
    if (table == nullptr || table->priv == nullptr || table->priv->list == nullptr) {
        trLogPrintf(trSrcFile, __LINE__, TR_FS, "Corr Table Handle is NULL\n");
        return nullptr;
    }
    ctCPrivate_t *p = table->priv;
    // Comes before the id test, so an empty table answers null even for an id.
    if (p->list->llIsEmpty(p->list))
        return nullptr;
    // The id is not searched for in the list; it must belong to an entry the table still holds.
    if (id != nullptr)
        return static_cast<CorrCInfo_t *>(id);
    if (name != nullptr)
        return findByName(p, name, false);
    if (accessName != nullptr)
        return findByName(p, accessName, true);
    trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 20630);
    return nullptr;
}

static void *ctGetcorrCID(CorrCTable *, CorrCInfo_t *entry)
{
    return entry ? entry->id : nullptr;
}

static char *ctGetFilespaceType(CorrCTable *, CorrCInfo_t *entry)
{
    return entry ? entry->type : nullptr;
}

static void ctGetDriveLetter(CorrCTable *, CorrCInfo_t *entry, char *out)
{
    // AddCorrItem sets driveLetter to 0, so out reads as an empty string although the colon
    // follows.
    out[0] = entry ? entry->driveLetter : 0;
    out[1] = ':';
    out[2] = '\0';
}

static uint32 ctGetAssociatedFsID(CorrCTable *, CorrCInfo_t *entry)
{
    return entry ? entry->associatedFsID : 0;
}

static void ctSetAssociatedFsID(CorrCTable *, CorrCInfo_t *entry, uint32 fsID)
{
    if (entry)
        entry->associatedFsID = fsID;
}

// Initialised by position, so the order must match the members of CorrCTable; the last slot is
// priv, which each table gets for itself.
static const CorrCTable clientMethods = {
    ctGetTable, ctRemTable, ctCheckAddFileSpace, ctGetNumEntries, ctGetNextItem, ctFindItem,
    ctGetcorrCID, ctEntryName<CorrCTable, CorrCInfo_t>, ctEntryAccessName<CorrCTable, CorrCInfo_t>,
    ctGetFilespaceType, ctGetDriveLetter, ctGetAssociatedFsID, ctSetAssociatedFsID, nullptr};

CorrCTable *new_CorrCTable()
{
    return ctNewTable<CorrCTable, ctCPrivate_t>(clientMethods);
}

void delete_CorrCTable(CorrCTable *table)
{
    ctFreeTable(table);
}
