// Object retrieval of the classic restore: a batch in one request with its one-at-a-time fallback, a single object with the replace question and the decision on its outcome, and the media-mount question.
#include <cstring>
#include "common/ba/restdtime.h"
#include "common/ba/restlink.h"
#include "common/ba/restrecv.h"
#include "common/ba/restrecvi.h"
#include "common/com/sessobj.h"
#include "common/cu/curestvb.h"
#include "common/cu/cutxn.h"
#include "common/filem/fmspec.h"
#include "common/fio/fiodir.h"
#include "common/mem/hvkem.h"
#include "common/unx/psfile.h"
#include "common/unx/psrestlnk.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Turns restore entries into retrieve requests, lets rrReceive consume the answer stream and maps
// the outcome to a code that goes on, tries again or ends the run. ProcessBatchList asks for a
// whole batch at once; when that fails in a way a single object may survive, oneAtATime hands the
// entries not yet done to ProcessFile, whose result decide translates. The done and mountWait
// fields of an entry carry state from one attempt to the next, while lasting answers of the user
// stay in the restore object and the specification.
static const char trSrcFile[] = "restproc.cpp";

// ObjRtrv copy types and mount flags.
enum { RTRV_ARCHIVE = 10, RTRV_BACKUP = 11, RTRV_MOUNT_WAIT = 2, RTRV_NO_MOUNT_WAIT = 1 };

static uint8 copyTypeOf(const RestoreObj *obj)
{
    return obj->copyType == RM_COPY_BACKUP ? RTRV_BACKUP : RTRV_ARCHIVE;
}

// A trace flag that changes behaviour: while it is set, a code that decide and ProcessBatchList
// have in none of their lists does not by itself end the run.
static bool continueRestoreFlag()
{
    return trTestVec[TF_CONTINUERESTORE].set != 0;
}

// mountWaitMode is both the last answer and the selector below. MOUNT_ASK and MOUNT_SKIP_OBJECT
// make the next call ask again; the other modes hold for later objects without a new question. So
// MOUNT_SKIP_OBJECT gives up this object and asks at the next one, while MOUNT_SKIP_ALL gives up
// the next one too.
RetCode HandleMediaWaitCallBack(RestoreObj *obj, int code)
{
    if (obj->mountWaitMode == MOUNT_ASK || obj->mountWaitMode == MOUNT_SKIP_OBJECT)
        obj->mountWaitMode = (uint32)rmNotify(obj, RN_WAIT, code);
    int ans;
    switch (obj->mountWaitMode) {
    case MOUNT_ASK:
    case MOUNT_WAIT:
        ans = rmNotify(obj, RN_WAIT_MSG, code);
        return ans == RR_CONTINUE ? (RetCode)MOUNT_RETRY : (RetCode)ans;
    case MOUNT_SKIP_OBJECT:
    case MOUNT_SKIP_ALL:
        ans = rmNotify(obj, RN_FAILED, RR_SKIPPED);
        return ans == RR_CONTINUE ? (RetCode)RR_ABANDON : (RetCode)ans;
    case RR_CANCEL:
        return RR_CANCEL;
    case MOUNT_SKIP_VOLUME:
        return MOUNT_RETRY;
    // A reply that is no known mode is not kept: the mode falls back to MOUNT_ASK, so the next
    // mount wait puts the question again.
    default:
        obj->mountWaitMode = MOUNT_ASK;
        return MOUNT_RETRY;
    }
}

// Runs one object as a batch of one, so single and batch retrieval share rrReceive. A failure
// before the receive loop returns directly, as no answer stream has to be drained yet.
RetCode RestoreFile(RestoreObj *obj, restSpec_t *spec, restEntry_t *e, fileSpec_t *)
{
    RestData_t rd;
    memset(&rd, 0, sizeof rd);
    rcSetupRestData(obj, spec, &rd);
    Sess_o *sess = obj->sess;
    RetCode rc = cuBeginTxn(sess);
    if (rc != RC_OK) {
        TRACE_NLS(TR_GENERAL, 20332, (unsigned)rc);
        return rc;
    }
    uint64 id = e->versId;
    // mountWait is set by decide after the user agreed to wait, so the second request for the same
    // entry differs from the first in this flag.
    rc = cuObjRtrv(sess, &id, 1, copyTypeOf(obj), e->mountWait ? RTRV_MOUNT_WAIT : RTRV_NO_MOUNT_WAIT);
    if (rc != RC_OK) {
        TRACE_NLS(TR_GENERAL, 20333, (unsigned)rc);
        return rc;
    }
    uint32 current = 0;
    bool open = false;
    RetCode result = rrReceive(obj, spec, &rd, &e, 1, &current, &open);
    // A loop that stopped early leaves verbs of this request in the session, and the next request
    // would read them as its own answer. If draining fails too, that code replaces the first one,
    // because the session itself is then in doubt.
    if (result != RC_OK && open) {
        RetCode drc = cuFlushServerStream(sess);
        if (drc != RC_OK)
            result = drc;
    }
    return result;
}

// The replace question for an existing destination: 0 go on, 1 skip the object (*rc the
// result), with the answers applied to the restore specification.
static int askReplace(RestoreObj *obj, restSpec_t *spec, fileSpec_t *dest, RetCode *rc)
{
    *rc = RC_OK;
    obj->cbData->destSpec = dest;
    int ans = rmNotify(obj, RN_FILE_EXISTS, RC_FILE_EXISTS);
    switch (ans) {
    case RR_SKIP:
        return 1;
    case RR_CANCEL:
        *rc = RR_CANCEL;
        return 1;
    // RR_REPLACE changes replaceMode alone. RR_REPLACE_ALL also changes spec->replace, which
    // SetupCallback copies into the callback data of each later object.
    case RR_REPLACE:
        spec->replaceMode = RM_OVERWRITE_YES;
        return 0;
    case RR_REPLACE_ALL:
        spec->replaceMode = RM_OVERWRITE_YES;
        spec->replace = RM_REPLACE_YES;
        obj->cbData->replaceShown = RM_REPLACE_YES;
        return 0;
    case RR_SKIP_ALL:
        obj->cbData->replaceShown = RM_REPLACE_NO;
        spec->replace = RM_REPLACE_NO;
        return 1;
    case RR_CONTINUE:
        // A front end without an answer keeps what is there.
        return 1;
    default:
        *rc = (RetCode)ans;
        return 1;
    }
}

static bool inList(RetCode rc, const int *list, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if ((int)rc == list[i])
            return true;
    return false;
}

static bool inRange(RetCode rc, int lo, int hi)
{
    return (int)rc >= lo && (int)rc <= hi;
}

// Failures already reported where they arose.
static bool alreadyReported(RetCode rc)
{
    static const int single[] = {-250, 109, 110, 112, 122, 137, 150};
    return inList(rc, single, sizeof single / sizeof single[0]) || inRange(rc, 105, 107) ||
           inRange(rc, 116, 119) || inRange(rc, 128, 130) || inRange(rc, 164, 166);
}

// Translates one object's result: RC_OK lets the run go on, even if the object failed and was
// reported; RR_RETRY asks oneAtATime for another attempt; other codes go up to the caller. The
// named cases come first, then the already reported codes, then the codes that end the run, so a
// code is judged by the first group that holds it.
static RetCode decide(RestoreObj *obj, restEntry_t *e, RetCode rc, bool *notified)
{
    *notified = false;
    int ans;
    switch ((int)rc) {
    case 0:
    case 5:
        return RC_OK;
    case RC_FILE_EXISTS:
    case RR_ABANDON:
    case RR_SKIPPED:
    case RC_MKDIR_DENIED:
        *notified = true;
        ans = rmNotify(obj, RN_FAILED, (int)rc);
        return ans == RR_CONTINUE ? (RetCode)RC_OK : (RetCode)ans;
    case RC_MOUNT_WAIT: {
        RetCode m = HandleMediaWaitCallBack(obj, RC_MOUNT_WAIT);
        if (m == MOUNT_RETRY) {
            // Makes the next RestoreFile for this entry ask with RTRV_MOUNT_WAIT; without it the
            // retry would meet the same refusal.
            e->mountWait = 1;
            TRACE_NLS(TR_GENERAL, 21771, e->destName);
            return RR_RETRY;
        }
        return m == RR_ABANDON ? (RetCode)RC_OK : m;
    }
    case RC_DATA_UNAVAILABLE:
        *notified = true;
        ans = rmNotify(obj, RN_DATA_UNAVAILABLE, RC_DATA_UNAVAILABLE);
        if (ans != RR_CONTINUE)
            return (RetCode)ans;
        e->mountWait = 0;
        obj->unavailCount++;
        // The counter was raised just before, so with RP_UNAVAIL_MAX at 20 the 20th such object is
        // still passed over and the 21st returns RC_DATA_UNAVAILABLE.
        return obj->unavailCount <= RP_UNAVAIL_MAX ? (RetCode)RC_OK : (RetCode)RC_DATA_UNAVAILABLE;
    case RC_NO_SPACE:
    case RC_OUT_OF_SPACE:
        *notified = true;
        ans = rmNotify(obj, RN_DISK_FULL, (int)rc);
        return ans == RR_CONTINUE ? rc : (RetCode)ans;
    case RC_NOTHING_FOUND:
        *notified = true;
        ans = rmNotify(obj, RN_FAILED, RC_NOTHING_FOUND);
        return ans == RR_CONTINUE ? (RetCode)RC_NOTHING_FOUND : (RetCode)ans;
    case RC_NULL_SYMLINK:
        *notified = true;
        ans = rmNotify(obj, RN_NULL_SYMLINK, 0);
        return ans == RR_CONTINUE ? (RetCode)RC_OK : (RetCode)ans;
    case 15:
        return rc;
    default:
        break;
    }
    if (alreadyReported(rc))
        return RC_OK;
    static const int ends[] = {1, 3, 4, 6, 7, 8, 10, 11, 12, 13, 101, 104, 126, 143};
    if (inList(rc, ends, sizeof ends / sizeof ends[0]))
        return rc;
    return continueRestoreFlag() ? (RetCode)RC_OK : rc;
}

// Owns dest and parent for the length of the call. A skipped object leaves rc at RC_OK and passes
// through decide like a restored one, so the caller cannot tell the two apart by the result.
RetCode ProcessFile(RestoreObj *obj, restSpec_t *spec, restEntry_t *e)
{
    fileSpec_t *dest = getDestFileSpec(spec, e);
    if (dest == nullptr)
        return RC_NO_MEMORY;
    SetupCallback(obj, spec, e);
    // Has to follow SetupCallback, which puts spec->dest in this field; callbacks for this object
    // need its own destination.
    obj->cbData->destSpec = dest;
    rrOwnerRule(obj, spec, e, false);
    fileSpec_t *parent = rrParentSpec(e, dest);
    if (parent == nullptr) {
        fmDeleteFileSpec(dest);
        return RC_NO_MEMORY;
    }
    RetCode rc = RC_OK;
    if (obj->copyType == RM_COPY_BACKUP && OBJ_SUBKIND(e->attrib.objType) == OBJ_SUB_LINK) {
        // Only a link's parent times are put back here; a file's are the receiver's.
        Attrib parentAttrib;
        // Read before the link is made, since creating an entry in a directory changes that
        // directory's modification time.
        bool haveParent = rcReadParentTimes(parent, &parentAttrib) == RC_OK &&
                          OBJ_KIND(parentAttrib.objType) == OBJ_KIND_DIR;
        rc = RestoreSymLink(obj, spec, e, dest);
        if (!spec->pick && haveParent)
            FIOChgUtime(parent, &parentAttrib);
    } else {
        uint16 kind = OBJ_KIND(e->attrib.objType);
        Attrib cur;
        int skip = 0;
        // Costs a look at the destination, so it is made just when existing files are not to be
        // overwritten. Directories do not raise the question, and neither does a name that
        // rcIsSafeDestName rejects.
        if (spec->replaceMode == RM_OVERWRITE_NO &&
            (kind == OBJ_KIND_FILE || kind == OBJ_KIND_SPECIAL) && rcIsSafeDestName(dest) &&
            fioGetAttrib(dest, &cur, 0) == RC_OK)
            skip = askReplace(obj, spec, dest, &rc);
        if (!skip)
            rc = RestoreFile(obj, spec, e, dest);
    }
    if (rc != RC_OK && (Trace[TR_GENERAL] || Trace[TR_TXN]))
        trNlsPrintf(trSrcFile, __LINE__, 20331, e->destName, (unsigned)rc);
    bool notified = false;
    RetCode out = decide(obj, e, rc, &notified);
    if (obj->sess != nullptr && obj->sess->sessFlushEvent != nullptr)
        obj->sess->sessFlushEvent(obj->sess);
    fmDeleteFileSpec(parent);
    fmDeleteFileSpec(dest);
    // The specification was freed on the line above, so the callback data must not keep pointing
    // at it.
    obj->cbData->destSpec = nullptr;
    // RR_ABANDON concerns this object alone and must not stop the entries after it.
    return (out == RR_CONTINUE || out == RR_ABANDON) ? (RetCode)RC_OK : out;
}

// The entries of a batch not yet done, each in a request of its own.
static RetCode oneAtATime(RestoreObj *obj, restSpec_t *spec, restEntry_t **batch, uint32 count)
{
    for (uint32 i = 0; i < count; i++) {
        restEntry_t *e = batch[i];
        if (e->done)
            continue;
        RetCode rc;
        int attempts = 0;
        // At most 100 attempts: the counter is raised after each retry result, and the 100th makes
        // the condition false. The last result then stands.
        do
            rc = ProcessFile(obj, spec, e);
        while ((rc == RR_RETRY || rc == MOUNT_RETRY) && ++attempts < 100);
        rcSetOverWrite(spec);
        // Set whatever the result was, so a later pass over the same batch does not request the
        // object again.
        e->done = 1;
        if (e->nextLink != nullptr)
            rc = HardLinkRestore(obj, spec, e, rc);
        if (rc != RC_OK)
            return rc;
    }
    return RC_OK;
}

// Entries that rrReceive completed are marked done, so the fallback to oneAtATime after a partial
// batch repeats none of them.
RetCode ProcessBatchList(RestoreObj *obj, restSpec_t *spec, restEntry_t **batch, uint32 count)
{
    if (count == 0)
        return RC_OK;
    RestData_t rd;
    memset(&rd, 0, sizeof rd);
    rcSetupRestData(obj, spec, &rd);
    Sess_o *sess = obj->sess;
    uint64 *ids = static_cast<uint64 *>(HV_MALLOC((int32)(count * sizeof(uint64))));
    if (ids == nullptr)
        return RC_NO_MEMORY;
    // The ids keep the batch order, which rrReceive relies on to find the entry of each answer
    // quickly.
    for (uint32 i = 0; i < count; i++)
        ids[i] = batch[i]->versId;
    RetCode rc = cuBeginTxn(sess);
    if (rc != RC_OK) {
        TRACE_NLS(TR_GENERAL, 20332, (unsigned)rc);
        HV_FREE(ids);
        return rc;
    }
    // The count travels as uint16, so a batch may hold at most 65535 entries. The mountWait of the
    // first entry speaks for the whole request.
    rc = cuObjRtrv(sess, ids, (uint16)count, copyTypeOf(obj),
                   batch[0]->mountWait ? RTRV_MOUNT_WAIT : RTRV_NO_MOUNT_WAIT);
    HV_FREE(ids);
    if (rc != RC_OK) {
        TRACE_NLS(TR_GENERAL, 20333, (unsigned)rc);
        return rc;
    }
    uint32 current = count;
    bool open = false;
    RetCode result = rrReceive(obj, spec, &rd, batch, count, &current, &open);
    if (result != RC_OK && open) {
        RetCode drc = cuFlushServerStream(sess);
        if (drc != RC_OK)
            result = drc;
    }
    // Further names of a hard-linked file are handled after the stream has ended. A failure here
    // falls through to the lists below, as a failed receive does.
    if (result == RC_OK) {
        for (uint32 i = 0; i < count && result == RC_OK; i++)
            if (batch[i]->nextLink != nullptr)
                result = HardLinkRestore(obj, spec, batch[i], RC_OK);
        if (result == RC_OK)
            return RC_OK;
    }
    // Codes of one object or one request, after which the rest is tried singly. Codes 4, 10 and
    // 143 are here although decide ends the run on them: in a batch they lead to single requests,
    // and end the run if a single object returns them again. Code 106 gets here through the range
    // 105 to 112, while 126 is returned at once.
    static const int alone[] = {-250, 2, 4, 5, 9, 10, 14, 15, 122, 137, 143, 150};
    static const int ends[] = {1, 3, 6, 7, 8, 11, 12, 13, 101, 126};
    // rrReceive has marked the object concerned as done, so it is reported here and oneAtATime
    // passes over it.
    if (result == RR_ABANDON || result == RR_SKIPPED || result == RC_MKDIR_DENIED) {
        rmNotify(obj, RN_FAILED, (int)result);
        return oneAtATime(obj, spec, batch, count);
    }
    if (inList(result, alone, sizeof alone / sizeof alone[0]) || inRange(result, 105, 112) ||
        inRange(result, 116, 119) || inRange(result, 127, 130) || inRange(result, 164, 166))
        return oneAtATime(obj, spec, batch, count);
    if (inList(result, ends, sizeof ends / sizeof ends[0]))
        return result;
    if (continueRestoreFlag())
        return oneAtATime(obj, spec, batch, count);
    return result;
}
