// The walk over candidate file systems: its state, the next candidate, the next measured file space, and the name list.
#include <cstring>
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/linux/psfsint.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "psfsinfo.cpp";

// Pool chunk size in KB of the temporary pool of GetFSList.
enum { FS_NAMES_POOL_KB = 100 };

fsListState_t *psNewFsListState(int32 pool, uint32 kindMask)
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

RetCode psNextFileSpace(fsListState_t *state, fsInfo_t *info, const char **name)
{
    for (;;) {
        psMntEntry_t *e = psNextCandidate(state);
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
        if (name != nullptr)
            *name = e->name;
        return RC_OK;
    }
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
    fsListState_t *state = psNewFsListState(pool, kindMask);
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
