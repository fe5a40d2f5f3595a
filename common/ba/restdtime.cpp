// Remembered directory times of one restore run, applied deepest first when the run ends.
#include "common/ba/restdtime.h"

#include <algorithm>
#include <cstring>

#include "common/fio/fioattr.h"
#include "common/filem/fmspec.h"
#include "common/mem/mempool.h"
#include "common/unx/psfile.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "restdtime.cpp";

enum { DIRTIME_POOL_KB = 32 };

typedef struct dirTime_t {
    dirTime_t *next;
    int64 atime, mtime;
    uint32 fsLen;                  // bytes of the name that are the file space
    uint32 length;
    char name[1];
} dirTime_t;

// One run at a time in the process; the pool holds every remembered name.
static int32 gPool = -1;
static dirTime_t *gList = nullptr;
static uint32 gCount = 0;

void rcForgetDirTimes()
{
    if (gPool >= 0)
        mpDestroy(gPool);
    gPool = -1;
    gList = nullptr;
    gCount = 0;
}

void rcRememberDirTimes(fileSpec_t *dir, const Attrib *attrib)
{
    const char *name = fmGetFullName(dir);
    if (name == nullptr)
        return;
    if (gPool < 0 && (gPool = mpCreate(DIRTIME_POOL_KB)) < 0)
        return;            // only the times are lost: the directory itself is restored
    size_t len = strlen(name);
    dirTime_t *d = (dirTime_t *)mpAlloc(gPool, (int32)(sizeof(dirTime_t) + len));
    if (d == nullptr)
        return;
    d->atime = attrib->dep.atime;
    d->mtime = attrib->dep.mtime;
    d->fsLen = (uint32)fioFileSpacePartLen(dir, name);
    d->length = (uint32)len;
    memcpy(d->name, name, len + 1);
    d->next = gList;
    gList = d;
    gCount++;
}

void rcApplyDirTimes()
{
    if (gCount == 0) {
        rcForgetDirTimes();
        return;
    }
    // Deepest first: putting a child's times back touches nothing above it, but creating or
    // renaming inside a directory after its times went back would change them again.
    dirTime_t **order = (dirTime_t **)mpAlloc(gPool, (int32)(sizeof(dirTime_t *) * gCount));
    uint32 n = 0;
    for (dirTime_t *d = gList; d != nullptr && order != nullptr; d = d->next)
        order[n++] = d;
    if (order == nullptr) {
        for (dirTime_t *d = gList; d != nullptr; d = d->next)
            psSetTimesBeneath(d->name, d->fsLen, d->atime, d->mtime);
    } else {
        std::stable_sort(order, order + n, [](const dirTime_t *a, const dirTime_t *b) {
            return a->length > b->length;
        });
        for (uint32 i = 0; i < n; i++) {
            int err = psSetTimesBeneath(order[i]->name, order[i]->fsLen, order[i]->atime,
                                        order[i]->mtime);
            if (err != 0)
                TRACE(TR_DIROPS, "rcApplyDirTimes: error %d on '%s'\n", err, order[i]->name);
        }
    }
    rcForgetDirTimes();
}
