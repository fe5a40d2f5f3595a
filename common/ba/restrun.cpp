// The classic restore run: the list made unique and ordered, cut into batches by the object and byte limits, each batch or lone object restored, lost sessions re-opened, and the list dropped at the end.
#include "common/ba/restrun.h"
#include <cstring>
#include "common/ba/restbld.h"
#include "common/ba/restdtime.h"
#include "common/ba/restlink.h"
#include "common/ba/restrecv.h"
#include "common/ba/restrecvi.h"
#include "common/ba/restwrite.h"
#include "common/com/reopen.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/cu/curestvb.h"
#include "common/mem/hashtab.h"
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/unx/psfile.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "restrun.cpp";

enum { RP_DEFAULT_BYTE_LIMIT = 2072576 };
// Requests of one object, or scans from one place, in a row before the run gives up: a server
// that keeps asking for another attempt must not hold the run for ever.
enum { RP_MAX_ATTEMPTS = 100 };

const rpRunOps_t rpDefaultRunOps = {ProcessFile, SetupCallback, SameLink, MakeRestList};

void rpInitRunOps(RestoreObj *obj)
{
    if (obj != nullptr && obj->runOps == nullptr)
        obj->runOps = &rpDefaultRunOps;
}

RetCode rpAbort(RestoreObj *obj, restSpec_t *)
{
    if (obj->busy)
        return RC_BAD_PSWD_LENGTH;
    if (obj->entries != nullptr)
        HV_FREE(obj->entries);
    obj->entries = nullptr;
    rmDestroyMemPool(obj);
    obj->numEntries = 0;
    obj->numChained = 0;
    obj->capacity = 0;
    return RC_OK;
}

int rpScanBatch(restEntry_t **entries, uint32 count, uint32 start, uint32 objLimit,
                uint64 byteLimit, int symlinksAlone, restEntry_t **batch, uint32 *batchCount,
                uint32 *next)
{
    if (objLimit == 0)
        objLimit = 1;
    uint32 n = 0;
    uint64 total = 0;
    *batchCount = 0;
    for (uint32 i = start; i < count; i++) {
        restEntry_t *e = entries[i];
        if (e->done)
            continue;
        SwitchProcess(0);
        if (symlinksAlone && OBJ_SUBKIND(e->attrib.objType) == OBJ_SUB_LINK) {
            *next = i;
            return RP_SCAN_SYMLINK;
        }
        uint64 size = e->attrib.size;
        bool unknown = e->attrib.attrOrigin == 2 && (size == 0xFFFFFFFFull || size == ~0ull);
        if (!unknown && !fioIsFilesizeSupported(&e->attrib)) {
            *next = i;
            return RP_SCAN_TOO_BIG;
        }
        total = size > ~0ull - total ? ~0ull : total + size;
        if (total <= byteLimit && n < objLimit) {
            batch[n++] = e;
            *batchCount = n;
            continue;
        }
        if (n == 0) {
            batch[n++] = e;
            *batchCount = n;
            *next = i + 1;
        } else {
            *next = i;
        }
        return RP_SCAN_FULL;
    }
    *next = count;
    return RP_SCAN_END;
}

static bool isLost(RetCode rc)
{
    return (int32)rc < 0;
}

// How far the run had come when it last re-opened the session.
typedef struct {
    bool reopened;
    uint32 doneThen;    // entries done at that re-open
} rpLosses_t;

static uint32 doneEntries(const RestoreObj *obj)
{
    uint32 n = 0;
    for (uint32 i = 0; i < obj->numEntries; i++)
        n += obj->entries[i]->done ? 1 : 0;
    return n;
}

// A lost session: one re-open. RR_RETRY when it worked, the lost code without re-opening.
// A session lost again before a single entry was done since the last re-open is not re-opened
// once more: the server fails at the same place every time, and the run would go round for
// ever while the re-open itself always works.
static RetCode reopen(RestoreObj *obj, RetCode lost, rpLosses_t *losses)
{
    uint32 done = doneEntries(obj);
    if (losses->reopened && done == losses->doneThen) {
        TRACE(TR_GENERAL, "restore run: lost again (rc %d) with nothing done since the last "
                          "re-open; not re-opened\n", (int)lost);
        return lost;
    }
    RetCode rc = ReopenSess(obj->sess, rcHandleReopenCallBack, obj);
    if (rc == RC_REOPEN_IMPOSSIBLE)
        return lost;
    if (rc != RC_OK)
        return rc;
    losses->reopened = true;
    losses->doneThen = done;
    return RR_RETRY;
}

// One entry alone, with its hard-link group.
static RetCode runOne(RestoreObj *obj, restSpec_t *spec, restEntry_t *e, rpLosses_t *losses)
{
    RetCode rc;
    int attempts = 0;
    do {
        rc = ProcessFile(obj, spec, e);
        if (isLost(rc))
            rc = reopen(obj, rc, losses);
    } while ((rc == RR_RETRY || rc == MOUNT_RETRY) && ++attempts < RP_MAX_ATTEMPTS);
    rcSetOverWrite(spec);
    if (e->nextLink != nullptr && spec->kind != RM_KIND_ARCHDEL)
        rc = HardLinkRestore(obj, spec, e, rc);
    e->done = 1;
    return rc;
}

static uint64 byteLimitOf(RestoreObj *obj)
{
    clientOptions *opt = obj->sess != nullptr ? sessGetOptions(obj->sess) : nullptr;
    if (opt == nullptr)
        opt = optGetThreadOptionP();
    return opt != nullptr && opt->txnbytelimit > 0 ? (uint64)opt->txnbytelimit
                                                   : (uint64)RP_DEFAULT_BYTE_LIMIT;
}

static RetCode runList(RestoreObj *obj, restSpec_t *spec)
{
    uint32 count = obj->numEntries;
    restEntry_t **entries = obj->entries;
    uint32 objLimit = obj->sess != nullptr ? sessGetUint16(obj->sess, SATTR_ITEMLIMIT) : 0;
    if (objLimit == 0)
        objLimit = 1;       // a server that reports no limit still gets one object at a time
    // And no more ids than one request verb carries.
    if (obj->sess != nullptr) {
        uint32 room = sessGetBufferSize(obj->sess);
        room = room < 0xFFFFu ? room : 0xFFFFu;
        uint32 fit = room > CU_OBJRTRV_DATA ? (room - CU_OBJRTRV_DATA) / 8 : 1;
        if (objLimit > fit)
            objLimit = fit > 0 ? fit : 1;
    }
    uint64 byteLimit = byteLimitOf(obj);
    restEntry_t **batch =
        static_cast<restEntry_t **>(HV_MALLOC((int32)(objLimit * sizeof(restEntry_t *))));
    if (batch == nullptr)
        return RC_NO_MEMORY;
    bool symlinksAlone = obj->copyType == RM_COPY_BACKUP;
    RetCode result = RC_OK;
    uint32 start = 0;
    int rescans = 0;
    rpLosses_t losses = {false, 0};
    while (result == RC_OK && start < count) {
        uint32 n = 0, next = count;
        int why = rpScanBatch(entries, count, start, objLimit, byteLimit, symlinksAlone ? 1 : 0,
                              batch, &n, &next);
        if (why == RP_SCAN_TOO_BIG) {
            restEntry_t *big = entries[next];
            big->done = 1;
            SetupCallback(obj, spec, big);
            int ans = rmNotify(obj, RN_SIZE_EXCEEDED, (int)RC_FILE_TOO_BIG);
            if (ans != RR_CONTINUE && n == 0)
                result = (RetCode)ans;
        }
        bool batchOk = true;
        if (n == 1) {
            result = runOne(obj, spec, batch[0], &losses);
        } else if (n > 1) {
            int attempts = 0;
            do
                result = ProcessBatchList(obj, spec, batch, n);
            while ((result == RR_RETRY || result == MOUNT_RETRY) && ++attempts < RP_MAX_ATTEMPTS);
            rcSetOverWrite(spec);
        }
        if (result == RC_OK) {
            start = next;
            rescans = 0;
        } else {
            batchOk = false;
            if (result == RR_RETRY)
                result = RC_OK;
            else if (isLost(result)) {
                result = reopen(obj, result, &losses);
                if (result == RR_RETRY)
                    result = RC_OK;
            }
            if (result == RC_OK && ++rescans >= RP_MAX_ATTEMPTS)
                result = RC_UNKNOWN_ERROR;
        }
        if (why == RP_SCAN_SYMLINK && result == RC_OK) {
            restEntry_t *link = entries[next];
            result = runOne(obj, spec, link, &losses);
            if (result == RC_OK && batchOk)
                start = next + 1;
        }
    }
    HV_FREE(batch);
    return result;
}

RetCode rpDoIt(RestoreObj *obj, restSpec_t *spec)
{
    if (obj->busy)
        return RC_BAD_PSWD_LENGTH;
    if (obj->numEntries == 0 || obj->entries == nullptr)
        return RC_OK;
    rpInitRunOps(obj);
    obj->busy = 1;
    if (obj->hashTable != nullptr) {
        hsDestroyTable(obj->hashTable);
        obj->hashTable = nullptr;
    }
    TRACE_NLS(TR_GENERAL, 20324, obj->numEntries);
    SetupCallback(obj, spec, obj->entries[0]);
    // The owner the objects' restore takes on belongs to this run only.
    char owner[sizeof spec->owner];
    memcpy(owner, spec->owner, sizeof owner);
    RetCode result = RC_OK;
    if (rmNotify(obj, RN_START, 0) == RR_CANCEL) {
        result = RR_CANCEL;
    } else {
        if (spec->latest) {
            rpSortUnique(obj);
            MakeUnique(obj->entries, obj->numEntries, 0);
        } else if (obj->copyType == RM_COPY_ARCHIVE) {
            rpSortUnique(obj);
            MakeUnique(obj->entries, obj->numEntries, 1);
        }
        if (obj->entries[0]->tsaType == 6)
            nwSortRestList(obj->entries, obj->numEntries);
        else
            SortRestList(obj->entries, obj->numEntries);
        if (Trace[TR_MEMORY] || RP_DEBUG) {
            trNlsPrintf(trSrcFile, __LINE__, 21766, obj->numEntries);
            trNlsPrintf(trSrcFile, __LINE__, 21767);
            TestRestList(obj->numEntries, obj->entries);
        }
        // Restored directories get their stored times back once nothing more is written
        // into them.
        rcForgetDirTimes();
        // The objects of one directory come together: its descriptor stays open between them.
        psKeepWalkedDir(1);
        result = runList(obj, spec);
        rcApplyDirTimes();
        psKeepWalkedDir(0);
        if (result != RR_CANCEL) {
            obj->cbData->destSpec = nullptr;
            rmNotify(obj, RN_FINISHED, (int)result);
        }
    }
    memcpy(spec->owner, owner, sizeof owner);
    obj->busy = 0;
    rpAbort(obj, spec);
    if (result != RC_OK)
        TRACE_NLS(TR_GENERAL, 20325, (unsigned)result);
    return result == RR_CONTINUE ? (RetCode)RC_OK : result;
}
