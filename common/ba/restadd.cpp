// Entries of the restore list: adding one object, making its entry in the list's pool, and grouping hard-linked objects.
#include <cstring>
#include "common/ba/restbld.h"
#include "common/com/sessobj.h"
#include "common/mem/hashtab.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Adds objects to a restore object's list and sets up the list's storage on the first add. rpAdd
// ensures a pool, a pointer array and a name table, looks up or opens the group of a hard-linked
// object, and then has MakeRestList fill an entry. The first object of a group, like an unlinked
// one, takes an array slot; further links hang on that first entry through nextLink. Groups refer
// to entries by array index, so stored entries must keep their slots while objects are still being
// added. Running out of memory part way through an add drops the whole list.
static const char trSrcFile[] = "restadd.cpp";

// Buckets of the hard-link hash at most (one pool piece of 64 MiB).
enum : uint32 { RM_LINK_BUCKETS_MAX = 1u << 23 };

// Set non-zero to trace every entry made.
int RP_DEBUG = 0;
// Advances only while RP_DEBUG is set, because the increment sits among the trace call's
// arguments. It runs on across lists.
static uint32 entriesMade = 0;

// The session's options take precedence over the thread's. With neither at hand the run does not
// count as quiet.
static bool quietRun(RestoreObj *obj)
{
    clientOptions *opt = obj->sess != nullptr ? sessGetOptions(obj->sess) : nullptr;
    if (opt == nullptr)
        opt = optGetThreadOptionP();
    return opt != nullptr && opt->verbose == 0;
}

RetCode MakeRestList(RestoreObj *obj, restSpec_t *spec, uint32 fsID, const char *path,
                     const char *name, uint32 connection, uint8 tsaType, uint8 nameSpace,
                     const char *destFs, const char *destPath, const char *destName,
                     const Attrib *attrib, const ServerAttrib *sAttr, restEntry_t **entry)
{
    *entry = nullptr;
    restEntry_t *e = static_cast<restEntry_t *>(mpAlloc(obj->pool, (int32)sizeof(restEntry_t)));
    if (e == nullptr)
        return RC_NO_MEMORY;
    // A null sAttr relies on this clearing: versId, sortKey and active then stay zero.
    memset(e, 0, sizeof *e);
    if (sAttr != nullptr) {
        const hvUint160_t &id = sAttr->objId;
        // Word 3 becomes the upper half and word 4 the lower: the words 1 and 2 give 0x100000002.
        e->versId = ((uint64)id.word[3] << 32) | id.word[4];
        for (int i = 0; i < 5; i++)
            e->sortKey[i] = id.word[i];
        e->active = sAttr->state == 1 ? 1 : 0;
    }
    e->attrib = *attrib;
    e->fsID = fsID;
    int isNew = 0;
    e->path = hsHashName(obj->hashTable, obj->pool, path != nullptr ? path : "", &isNew);
    e->name = mpStrDup(obj->pool, name != nullptr ? name : "");
    e->destFs = hsHashName(obj->hashTable, obj->pool, destFs != nullptr ? destFs : "", &isNew);
    // Without a destination path the entry points at the same string as path, and likewise
    // destName falls back to name. Changing such a string in place would change both.
    e->destPath = destPath != nullptr ? hsHashName(obj->hashTable, obj->pool, destPath, &isNew)
                                      : e->path;
    e->destName = destName != nullptr ? mpStrDup(obj->pool, destName) : e->name;
    // One test covers all five strings. The half-filled entry is left in the pool, as rpAdd drops
    // the list on this code.
    if (e->path == nullptr || e->name == nullptr || e->destFs == nullptr ||
        e->destPath == nullptr || e->destName == nullptr)
        return RC_NO_MEMORY;
    e->connection = connection;
    e->tsaType = tsaType;
    e->nameSpace = nameSpace;
    e->mountWait = quietRun(obj) ? 1 : 0;
    e->destGiven = spec != nullptr && spec->dest != nullptr ? 1 : 0;
    e->nextLink = nullptr;
    if (RP_DEBUG)
        trNlsPrintf(trSrcFile, __LINE__, 21752, e->name, e->sortKey[0], e->sortKey[1],
                    e->sortKey[2], e->sortKey[3], e->sortKey[4], ++entriesMade);
    *entry = e;
    return RC_OK;
}

int SameLink(restEntry_t *e, const Attrib *a, uint32 fsID)
{
    const AttribDep &x = e->attrib.dep;
    const AttribDep &y = a->dep;
    // The inode alone does not prove a link, since file systems reuse inode numbers. Owner, mode,
    // time, size and ACL must agree as well.
    return x.inode == y.inode && x.mode == y.mode && x.uid == y.uid && x.gid == y.gid &&
           x.mtime == y.mtime && x.aclSize == y.aclSize && x.aclChecksum == y.aclChecksum &&
           e->attrib.size == a->size && e->fsID == fsID ? 1 : 0;
}

RetCode createHL(RestoreObj *obj, restSpec_t *, uint32 fsID, const Attrib *attrib,
                 uint32 *groupIndex, uint32 *found)
{
    *found = 0;
    hlGroup_t *g = rpFindLinkGroup(obj, attrib, fsID, SameLink);
    if (g != nullptr) {
        *groupIndex = g->index;
        *found = 1;
        return RC_OK;
    }
    RetCode rc = rpAppendLinkGroup(obj, attrib, fsID);
    // This is the slot rpAdd fills next, so the caller must store the new object there before it
    // adds another.
    if (rc == RC_OK)
        *groupIndex = obj->numEntries;
    return rc;
}

// Fibonacci hashing of the key: inodes of one file space often differ in the low bits only.
static uint32 linkBucket(uint32 fsID, uint32 inode, uint32 count)
{
    uint64 key = ((uint64)fsID << 32) | inode;
    // Takes the upper half of the product and masks it, so count must be a power of two: 256
    // buckets keep eight bits.
    return (uint32)((key * 0x9E3779B97F4A7C15ull) >> 32) & (count - 1);
}

hlGroup_t *rpFindLinkGroup(RestoreObj *obj, const Attrib *attrib, uint32 fsID,
                           rpSameLink_t sameLink)
{
    // Before the first group there is no table, and a count of 0 would turn the mask into all
    // ones.
    if (obj->linkBucketCount == 0)
        return nullptr;
    uint32 inode = attrib->dep.inode;
    hlGroup_t *g = obj->linkBuckets[linkBucket(fsID, inode, obj->linkBucketCount)];
    for (; g != nullptr; g = g->next) {
        // A group is opened before its first entry is stored. The index test keeps such a group
        // from reading a slot that is not filled yet.
        if (g->fsID == fsID && g->inode == inode && g->index < obj->numEntries &&
            sameLink(obj->entries[g->index], attrib, fsID))
            return g;
    }
    return nullptr;
}

// Doubles the buckets once there are as many groups: chains stay short. The old buckets stay
// in the pool until it goes.
static bool growLinkBuckets(RestoreObj *obj)
{
    if (obj->linkBucketCount >= RM_LINK_BUCKETS_MAX)
        return true;        // as large as it gets: longer chains
    // Starts at 256 and doubles, which keeps the count a power of two as linkBucket needs.
    uint32 count = obj->linkBucketCount == 0 ? 256 : obj->linkBucketCount * 2;
    hlGroup_t **b = static_cast<hlGroup_t **>(
        mpAlloc(obj->pool, (int32)(count * sizeof(hlGroup_t *))));
    if (b == nullptr)
        return false;
    memset(b, 0, count * sizeof(hlGroup_t *));
    for (uint32 i = 0; i < obj->linkBucketCount; i++) {
        hlGroup_t *g = obj->linkBuckets[i];
        while (g != nullptr) {
            // The successor is saved first because relinking overwrites g->next. Each group is
            // hashed anew, since a wider mask can move it to another bucket.
            hlGroup_t *next = g->next;
            uint32 k = linkBucket(g->fsID, g->inode, count);
            g->next = b[k];
            b[k] = g;
            g = next;
        }
    }
    obj->linkBuckets = b;
    obj->linkBucketCount = count;
    return true;
}

RetCode rpAppendLinkGroup(RestoreObj *obj, const Attrib *attrib, uint32 fsID)
{
    // With 256 buckets the 257th group triggers the growth. It must come before the bucket is
    // computed below, which depends on the count.
    bool room = obj->numLinkGroups < obj->linkBucketCount || growLinkBuckets(obj);
    hlGroup_t *g = room ? static_cast<hlGroup_t *>(mpAlloc(obj->pool, (int32)sizeof(hlGroup_t)))
                        : nullptr;
    if (g == nullptr) {
        rmDestroyMemPool(obj);
        return RC_NO_MEMORY;
    }
    g->index = obj->numEntries;
    g->fsID = fsID;
    g->inode = attrib->dep.inode;
    uint32 k = linkBucket(fsID, g->inode, obj->linkBucketCount);
    g->next = obj->linkBuckets[k];
    obj->linkBuckets[k] = g;
    obj->numLinkGroups++;
    return RC_OK;
}

// The list is gone after a failed add: its entries point into the pool.
static void dropList(RestoreObj *obj)
{
    if (obj->entries != nullptr)
        HV_FREE(obj->entries);
    obj->entries = nullptr;
    obj->numEntries = 0;
    obj->numChained = 0;
    obj->capacity = 0;
    rmDestroyMemPool(obj);
}

RetCode rpAdd(RestoreObj *obj, restSpec_t *spec, uint32 fsID, const char *path, const char *name,
              uint32 connection, uint8 tsaType, uint8 nameSpace, const char *destFs,
              const char *destPath, const char *destName, const Attrib *attrib,
              const ServerAttrib *sAttr)
{
    // The test comes before any change, so a refused add leaves the list as it was.
    if (obj->busy) {
        TRACE(TR_GENERAL, "rpAdd: the restore object is busy, '%s%s' not added\n", path, name);
        return RC_UNKNOWN_ERROR;
    }
    // A pool handle of -1 means there is no list yet. The link fields are reset along with the
    // rest because the bucket table is pool memory.
    if (obj->pool == -1) {
        obj->pool = mpCreate(RM_POOL_KB);
        if (obj->pool == -1)
            return RC_NO_MEMORY;
        if (obj->entries != nullptr)
            HV_FREE(obj->entries);
        obj->entries = static_cast<restEntry_t **>(
            HV_CALLOC(RM_ENTRY_STEP, (int32)sizeof(restEntry_t *)));
        obj->hashTable = hsCreateHashTable(0);
        obj->numEntries = 0;
        obj->numChained = 0;
        obj->linkBuckets = nullptr;
        obj->linkBucketCount = 0;
        obj->numLinkGroups = 0;
        obj->capacity = obj->entries != nullptr ? RM_ENTRY_STEP : 0;
        if (obj->entries == nullptr || obj->hashTable == nullptr) {
            dropList(obj);
            return RC_NO_MEMORY;
        }
    }
    // Chained links count towards the capacity although they take no slot here: one file with
    // three names gives numEntries 1 and numChained 2, so three slots are reckoned.
    if (obj->numEntries + obj->numChained >= obj->capacity) {
        uint32 room = obj->capacity + RM_ENTRY_STEP;
        restEntry_t **grown = static_cast<restEntry_t **>(
            HV_REALLOC(obj->entries, (int32)(room * sizeof(restEntry_t *))));
        // The old array is still held by obj->entries when the growth fails, so dropList can free
        // it.
        if (grown == nullptr) {
            dropList(obj);
            return RC_NO_MEMORY;
        }
        obj->entries = grown;
        obj->capacity = room;
    }
    uint32 groupIndex = 0;
    uint32 found = 0;
    // The group is settled before the entry is made, as found decides below whether the entry gets
    // a slot or joins a chain.
    if (attrib->objType & OBJ_HARDLINKED) {
        RetCode rc = createHL(obj, spec, fsID, attrib, &groupIndex, &found);
        if (rc != RC_OK) {
            dropList(obj);
            return rc;
        }
    }
    restEntry_t *e = nullptr;
    RetCode rc = MakeRestList(obj, spec, fsID, path, name, connection, tsaType, nameSpace, destFs,
                              destPath, destName, attrib, sAttr, &e);
    if (rc != RC_OK) {
        dropList(obj);
        return rc;
    }
    if (found) {
        restEntry_t *first = obj->entries[groupIndex];
        // The new link goes right behind the first entry, which keeps its slot. Adding A, B and C
        // of one file gives the chain A, C, B.
        e->nextLink = first->nextLink;
        first->nextLink = e;
        obj->numChained++;
    } else {
        obj->entries[obj->numEntries++] = e;
    }
    return RC_OK;
}
