// The file-space list object over the platform layer's walk of candidate file systems, and the default domain's mount records.
#include "common/fs/fslist.h"
#include <cstring>
#include "common/filem/fmspec.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Hands out candidate file systems one at a time through a list object whose walk state hangs on a
// memory pool of its own. Mount records are made by running such a list to its end and copying the
// wanted fields into the caller's pool, so they outlive the list.
static const char trSrcFile[] = "fslist.cpp";

// Pool chunk size in KB of the list object's pool.
enum { FS_LIST_POOL_KB = 500 };

RetCode fsGetNextFileSpace(FileSpaceList *list, fsInfo_t *info, fileSpec_t *fileSpec)
{
    const char *name = nullptr;
    RetCode rc = psNextFileSpace(list->state, info, &name);
    if (rc != RC_OK)
        return rc;
    // info is already filled when this step fails, so the return code alone tells whether the
    // result counts.
    if (fileSpec != nullptr && (rc = fmSetFileSpace(fileSpec, name)) != RC_OK)
        return rc;
    TRACE(TR_FS, "fsGetNextFileSpace: Returning info about fs %s.\n", name);
    return RC_OK;
}

FileSpaceList *new_FileSpaceList(uint32 kindMask)
{
    FileSpaceList *list = static_cast<FileSpaceList *>(HV_CALLOC(1, (int32)sizeof(FileSpaceList)));
    if (list == nullptr)
        return nullptr;
    int32 pool = mpCreate(FS_LIST_POOL_KB);
    fsListState_t *state = pool >= 0 ? psNewFsListState(pool, kindMask) : nullptr;
    uint32 count = state != nullptr ? GetMountList(state) : 0;
    // A failed pool or state leaves count at 0, so this one test covers those failures too and
    // stops before state is dereferenced.
    if (count == 0 || state->entries == nullptr) {
        if (pool >= 0)
            mpDestroy(pool);
        HV_FREE(list);
        return nullptr;
    }
    list->fsGetNextFileSpace = fsGetNextFileSpace;
    list->state = state;
    if (Trace[TR_FS] || Trace[TR_GENERAL])
        trPrintf(trSrcFile, __LINE__, "new_FileSpaceList number of fs: %d.\n", (int)count);
    return list;
}

void delete_FileSpaceList(FileSpaceList *list)
{
    if (list == nullptr)
        return;
    // The pool number is read through the list, so the pool has to go before the list block.
    mpDestroy(list->state->pool);
    HV_FREE(list);
}

RetCode fsGetMountEntries(int32 pool, fsMountEntry_t **head)
{
    *head = nullptr;
    fileSpec_t *spec = fmNewFileSpec("", "", "");
    if (spec == nullptr)
        return RC_NO_MEMORY;
    FileSpaceList *list = new_FileSpaceList(FS_KIND_ALL);
    if (list == nullptr) {
        fmDeleteFileSpec(spec);
        return RC_NO_MEMORY;
    }
    // tail is the link to fill next: first *head, later the next field of the last record. This
    // keeps walk order without a special case for the first record.
    fsMountEntry_t **tail = head;
    fsInfo_t info;
    while (list->fsGetNextFileSpace(list, &info, spec) == RC_OK) {
        fsMountEntry_t *rec =
            static_cast<fsMountEntry_t *>(mpAlloc(pool, (int32)sizeof(fsMountEntry_t)));
        if (rec == nullptr)
            break;
        // Zeroing also makes next null, so the chain is properly ended after each append.
        memset(rec, 0, sizeof *rec);
        // The halves are joined as 64 bits: inodeHi 1 and inode 5 give 0x100000005. The cast must
        // come before the shift, or a 32-bit high half would be lost.
        rec->inode = ((uint64)info.inodeHi << 32) | info.inode;
        rec->device = ((uint64)info.deviceHi << 32) | info.device;
        rec->driveKind = info.driveKind;
        rec->isVirtual = info.isVirtual;
        rec->remote = info.remote;
        rec->walkWord = info.walkWord;
        // The name came from a mount entry, which is never longer than this field.
        size_t n = strnlen(info.name, sizeof rec->name - 1);
        memcpy(rec->name, info.name, n);
        rec->name[n] = '\0';
        *tail = rec;
        tail = &rec->next;
    }
    delete_FileSpaceList(list);
    fmDeleteFileSpec(spec);
    return RC_OK;
}
