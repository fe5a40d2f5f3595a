// The file-space list object, the walk over candidate file systems, the name list and the default domain's mount records.
#include <cstring>
#include "common/filem/fmspec.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/linux/psfsint.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "psfsinfo.cpp";

// Pool chunk sizes in KB: the list object's pool, and the temporary pool of GetFSList.
enum { FS_LIST_POOL_KB = 500, FS_NAMES_POOL_KB = 100 };

static fsListState_t *newState(int32 pool, uint32 kindMask)
{
    fsListState_t *state = static_cast<fsListState_t *>(mpAlloc(pool, (int32)sizeof(fsListState_t)));
    if (state == nullptr)
        return nullptr;
    memset(state, 0, sizeof *state);
    state->kindMask = kindMask & FS_KIND_ALL;
    state->pool = pool;
    return state;
}

psMntEntry_t *psNextCandidate(fsListState_t *state)
{
    if (state->entries == nullptr)
        return nullptr;
    for (;;) {
        psMntEntry_t *e = state->entries[state->nextIndex];
        if (e == nullptr)
            return nullptr;
        state->nextIndex++;
        if (!e->excluded && !e->hidden && (DetermineMntType(e) & state->kindMask) != 0)
            return e;
    }
}

RetCode GetNextFSName(fsListState_t *state, const char **name, fsInfo_t *info)
{
    psMntEntry_t *e = psNextCandidate(state);
    if (e == nullptr)
        return RC_FINISHED;
    if (name != nullptr)
        *name = e->name;
    if (info != nullptr)
        info->isVirtual = e->isVirtual;
    return RC_OK;
}

RetCode fsGetNextFileSpace(FileSpaceList *list, fsInfo_t *info, fileSpec_t *fileSpec)
{
    for (;;) {
        psMntEntry_t *e = psNextCandidate(list->state);
        if (e == nullptr)
            return RC_FINISHED;
        info->walkWord = 0;
        RetCode rc = psMeasureFS(e->name, e->type, info);
        if (rc != RC_OK) {
            TRACE(TR_FS, "fsGetNextFileSpace: skipping fs %s, rc %u.\n", e->name, rc);
            continue;
        }
        info->isVirtual = e->isVirtual;
        info->walkWord = 0;
        if (fileSpec != nullptr && (rc = fmSetFileSpace(fileSpec, e->name)) != RC_OK)
            return rc;
        TRACE(TR_FS, "fsGetNextFileSpace: Returning info about fs %s.\n", e->name);
        return RC_OK;
    }
}

FileSpaceList *new_FileSpaceList(uint32 kindMask)
{
    FileSpaceList *list = static_cast<FileSpaceList *>(HV_CALLOC(1, (int32)sizeof(FileSpaceList)));
    if (list == nullptr)
        return nullptr;
    int32 pool = mpCreate(FS_LIST_POOL_KB);
    fsListState_t *state = pool >= 0 ? newState(pool, kindMask) : nullptr;
    uint32 count = state != nullptr ? GetMountList(state) : 0;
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
    mpDestroy(list->state->pool);
    HV_FREE(list);
}

static void freeNames(char **names, uint32 n)
{
    for (uint32 i = 0; i < n; i++)
        HV_FREE(names[i]);
    HV_FREE(names);
}

char **GetFSList(uint32 kindMask)
{
    int32 pool = mpCreate(FS_NAMES_POOL_KB);
    if (pool < 0)
        return nullptr;
    fsListState_t *state = newState(pool, kindMask);
    char **names = nullptr;
    uint32 n = 0;
    if (state != nullptr && GetMountList(state) > 0) {
        while (psNextCandidate(state) != nullptr)
            n++;
        if (n > 0)
            names = static_cast<char **>(HV_MALLOC((int32)((n + 1) * sizeof(char *))));
    }
    if (names != nullptr) {
        state->nextIndex = 0;
        for (uint32 i = 0; i < n; i++) {
            psMntEntry_t *e = psNextCandidate(state);
            names[i] = nls.StrDup(e->name);
            if (names[i] == nullptr) {
                freeNames(names, i);
                names = nullptr;
                break;
            }
            TRACE_NLS(TR_FSPS, 21851, e->name, (int)DetermineMntType(e));
        }
        if (names != nullptr)
            names[n] = nullptr;
    }
    mpDestroy(pool);
    return names;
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
    fsMountEntry_t **tail = head;
    fsInfo_t info;
    while (list->fsGetNextFileSpace(list, &info, spec) == RC_OK) {
        fsMountEntry_t *rec =
            static_cast<fsMountEntry_t *>(mpAlloc(pool, (int32)sizeof(fsMountEntry_t)));
        if (rec == nullptr)
            break;
        memset(rec, 0, sizeof *rec);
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
