// Remembered directory times of one restore run, applied deepest first when the run ends, and
// the times of the directory the run writes into, put back once it moves on.
#include "common/ba/restdtime.h"

#include <algorithm>
#include <cstring>

#include "common/ba/restwrite.h"
#include "common/fio/fioattr.h"
#include "common/fio/fiodir.h"
#include "common/filem/fmspec.h"
#include "common/mem/hvkem.h"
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

// The parent whose times are due: its name, the bytes of it that are the file space, and its
// attributes before the run wrote into it.
static char *gParentName = nullptr;
static size_t gParentRoom = 0;
static size_t gParentFsLen = 0;
static bool gParentDue = false;
static Attrib gParentAttrib;

void rcFlushParentTimes()
{
    if (!gParentDue)
        return;
    gParentDue = false;
    int err = psSetTimesBeneath(gParentName, gParentFsLen, (int64)gParentAttrib.dep.atime,
                                (int64)gParentAttrib.dep.mtime);
    if (err != 0 && (Trace[TR_GENERAL] || Trace[TR_DIROPS]))
        trNlsPrintf(trSrcFile, __LINE__, 21909, err, gParentName);
}

RetCode rcReadParentTimes(fileSpec_t *parent, Attrib *attrib)
{
    const char *name = fmGetFullName(parent);
    if (gParentDue && name != nullptr && strcmp(name, gParentName) == 0) {
        *attrib = gParentAttrib;
        return RC_OK;
    }
    rcFlushParentTimes();
    return fioGetAttrib(parent, attrib, 0);
}

void rcParentLinkedInto(fileSpec_t *parent)
{
    const char *name = parent != nullptr ? fmGetFullName(parent) : nullptr;
    if (!gParentDue || name == nullptr || strcmp(name, gParentName) != 0)
        return;
    // The access time is not the link's to change: only the modification time is taken up.
    psStat_t st;
    if (psStatBeneath(gParentName, gParentFsLen, &st) == 0)
        gParentAttrib.dep.mtime = fioTimeToField(st.mtime, nullptr);
    else
        gParentDue = false;        // the next object reads them afresh
}

void rcDeferParentTimes(fileSpec_t *parent, const Attrib *attrib)
{
    const char *name = fmGetFullName(parent);
    if (name == nullptr)
        return;
    if (gParentDue && strcmp(name, gParentName) == 0)
        return;                 // still the times from before the run's first object here
    rcFlushParentTimes();
    size_t len = strlen(name);
    if (len + 1 > gParentRoom) {
        char *room = (char *)HV_MALLOC((int32)(len + 1));
        if (room == nullptr) {
            FIOChgUtime(parent, attrib);      // no room to wait: at once, as each object did
            return;
        }
        if (gParentName != nullptr)
            HV_FREE(gParentName);
        gParentName = room;
        gParentRoom = len + 1;
    }
    memcpy(gParentName, name, len + 1);
    gParentFsLen = fioFileSpacePartLen(parent, name);
    gParentAttrib = *attrib;
    gParentDue = true;
}

void rcForgetDirTimes()
{
    rcFlushParentTimes();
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
    rcFlushParentTimes();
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
