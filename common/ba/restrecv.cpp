// The restore receive loop: objects of a retrieve stream matched to their entries, their data driven through the file writer, each object closed only when its data arrived whole, and the server's confirmations and transaction end.
#include "common/ba/restrecv.h"
#include <cstdio>
#include <cstring>
#include "common/ba/restdtime.h"
#include "common/ba/restrecvi.h"
#include "common/com/sessobj.h"
#include "common/cu/cuobjio.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/filem/fmspec.h"
#include "common/fio/fiohandle.h"
#include "common/unx/psident.h"
#include "common/ut/hvrc.h"
#include "common/ut/timer.h"
#include "common/ut/trace.h"

// Reads the verbs of one retrieve request and drives each object from its begin verb through its
// data to its end verb. rrReceive is the loop: beginObject prepares the shared RestData_t,
// rcWriteFile consumes the data verbs, and endObject closes the object and marks its entry done.
// Inside the loop, cur names the entry being received and writing tells whether data is expected;
// firstDataPending in RestData_t tells whether the first data is still awaited. The loop ends at
// the first non-zero result or at EndTxn, and what is still unclosed then is abandoned.
static const char trSrcFile[] = "restrecv.cpp";

// EndObjData status of an object the server holds no data for; EndTxn reason "current object
// done".
enum { STATUS_NO_DATA = 5, REASON_OBJECT_DONE = 5 };

// The entry gives the names, and the model, spec->dest if there is one and otherwise spec->source,
// gives the connection details the entry does not hold. The caller owns the result.
fileSpec_t *getDestFileSpec(restSpec_t *spec, restEntry_t *e)
{
    fileSpec_t *d = fmNewFileSpec(e->destFs, e->destPath, e->destName);
    if (d == nullptr)
        return nullptr;
    const fileSpec_t *model = spec->dest != nullptr ? spec->dest : spec->source;
    fmSetfsID(d, e->fsID);
    fmSetTsaType(d, e->tsaType);
    fmSetNameSpace(d, e->nameSpace);
    if (e->nameSpace != 7 && e->nameSpace != 0)
        fmSetDelimiters(d, e->nameSpace);
    fmSetConnection(d, (int32)e->connection);
    if (model != nullptr) {
        // Applied after the delimiters of the name space, so the model's directory delimiter
        // prevails; a model without one leaves the earlier choice alone.
        if (model->dirDelimiter != '\0')
            fmSetDirDelimiter(d, model->dirDelimiter);
        if (model->serverName != nullptr && model->serverName[0] != '\0')
            fmSetNTWServer(d, model->serverName);
        fmSetnwremoteSrv(d, model->nwremoteSrv);
        fmSetMountEntry(d, model->mountEntry);
        fmSetCorrEntry(d, model->corrEntry);
    }
    d->destFlag = e->destGiven;
    return d;
}

// The name is empty, so the specification stands for the directory itself. It takes delimiter and
// mount entry from dest, to be read in the same way as the object's own path.
fileSpec_t *rrParentSpec(restEntry_t *e, const fileSpec_t *dest)
{
    fileSpec_t *p = fmNewFileSpec(e->destFs, e->destPath, "");
    if (p != nullptr && dest != nullptr) {
        fmSetDirDelimiter(p, dest->dirDelimiter);
        fmSetMountEntry(p, dest->mountEntry);
    }
    return p;
}

// The block points into the entry, for example at its attributes, so the entry must outlive its
// use by the callbacks. destSpec gets the general destination here; ProcessFile and beginObject
// overwrite it afterwards with the object's own.
void SetupCallback(RestoreObj *obj, restSpec_t *spec, restEntry_t *e)
{
    rCallBackData *cb = obj->cbData;
    cb->fsID = e->fsID;
    cb->path = e->path;
    cb->name = e->name;
    cb->destFs = e->destFs;
    cb->destPath = e->destPath;
    cb->destName = e->destName;
    cb->attrib = &e->attrib;
    cb->replaceShown = spec->replace;
    cb->sess = obj->sess;
    cb->destGiven = e->destGiven;
    cb->destSpec = spec->dest;
    cb->volSkipAllowed = 0;
    cb->flagWord = 1;
    cb->volume = "N/A";
    cb->devClass = "N/A";
}

// The first object that yields a name settles the owner, since a non-empty owner returns at once.
// If no name is found the field stays empty and the next object tries again.
void rrOwnerRule(RestoreObj *obj, restSpec_t *spec, restEntry_t *e, bool viaIdObject)
{
    if (spec->owner[0] != '\0')
        return;
    char name[sizeof spec->owner];
    name[0] = '\0';
    if (obj->copyType == RM_COPY_ARCHIVE) {
        snprintf(name, sizeof name, "root");
    } else if (!viaIdObject && e->attrib.fsKind == ATTR_FSKIND_DFS) {
        // The name is taken if it fits the owner field whole; a longer one is left out, because a
        // shortened name could be that of another user.
        char buf[256];
        if (fioUnixNumToName(e->attrib.dep.uid, buf) == 0 && strlen(buf) < sizeof name)
            memcpy(name, buf, strlen(buf) + 1);
    } else if (obj->idObj != nullptr) {
        if (obj->idObj->idObjGetName(obj->idObj, e->attrib.dep.uid, name, sizeof name,
                                     PS_ID_USER) != RC_OK)
            name[0] = '\0';
    }
    snprintf(spec->owner, sizeof spec->owner, "%s", name);
}

// The pointers are cleared so that the call at the end of rrReceive does not free again what
// endObject has already freed.
static void freeObjectSpecs(RestData_t *rd)
{
    fmDeleteFileSpec(rd->destSpec);
    rd->destSpec = nullptr;
    fmDeleteFileSpec(rd->parentSpec);
    rd->parentSpec = nullptr;
}

// Resets all per-object state in rd, which is reused for the whole stream. The attributes and
// names are copied into rd, and the two specifications belong to rd until freeObjectSpecs.
static RetCode beginObject(RestoreObj *obj, restSpec_t *spec, RestData_t *rd, restEntry_t *e)
{
    freeObjectSpecs(rd);
    rd->destSpec = getDestFileSpec(spec, e);
    if (rd->destSpec == nullptr)
        return RC_NO_MEMORY;
    rd->attrib = e->attrib;
    const char *full = fmGetFullName(rd->destSpec);
    snprintf(rd->fullName, sizeof rd->fullName, "%s", full != nullptr ? full : "");
    snprintf(rd->path, sizeof rd->path, "%s", e->destPath);
    snprintf(rd->name, sizeof rd->name, "%s", e->destName);
    SetupCallback(obj, spec, e);
    obj->cbData->destSpec = rd->destSpec;
    rrOwnerRule(obj, spec, e, true);
    rd->parentSpec = rrParentSpec(e, rd->destSpec);
    if (rd->parentSpec == nullptr)
        return RC_NO_MEMORY;
    // An unreadable parent does not fail the object; the type marks that these attributes hold no
    // usable times.
    if (rcReadParentTimes(rd->parentSpec, &rd->parentAttrib) != RC_OK)
        rd->parentAttrib.objType = OBJ_TYPE_UNREADABLE;
    // These fields still describe the previous object. A leftover compressed, for instance, would
    // make endObject flush an object that was never compressed.
    rd->firstDataPending = bTrue;
    rd->inProgress = bFalse;
    rd->skipped = bFalse;
    rd->failed = bFalse;
    rd->compressed = bFalse;
    rd->skipFirstByte = 0;
    rd->flush = 0;
    rd->tempWritten = 0;
    rd->bytesWritten = 0;
    // The non-zero result ends the receive loop while the stream is still open, so the caller has
    // to drain it.
    if (obj->copyType == RM_COPY_BACKUP && OBJ_SUBKIND(e->attrib.objType) == OBJ_SUB_LINK)
        return RR_RETRY;        // links have a retrieve of their own, never inside a batch
    return RC_OK;
}

// The object's data did not arrive: it is said, and the object is not restored.
static RetCode notArrived(RestoreObj *obj, RestData_t *rd, restEntry_t *e, uint8 status)
{
    rcAbandonFile(rd);
    trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 22252, rd->fullName, (unsigned)status);
    // Set before the user is told, so the object is not requested again whatever the answer is.
    e->done = 1;
    // The callback gets STATUS_NO_DATA even if the server's status was 0 and merely no data came;
    // the log line above has the real status.
    int ans = rmNotify(obj, RN_FAILED, STATUS_NO_DATA);
    return ans == RR_CONTINUE ? (RetCode)RC_OK : (RetCode)ans;
}

// An object without data verbs: an empty file, a directory or a special file is made as such.
static bool madeWithoutData(const restEntry_t *e)
{
    uint16 kind = OBJ_KIND(e->attrib.objType);
    return e->attrib.size == 0 || kind == OBJ_KIND_DIR || kind == OBJ_KIND_SPECIAL;
}

// Settles an object at its end verb. RC_OK lets the stream go on, also when this object failed and
// was reported. A return without done set leaves the entry to be requested again by the
// single-object fallback.
static RetCode endObject(RestoreObj *obj, restSpec_t *spec, RestData_t *rd, restEntry_t *e,
                         uint8 status, bool *writing)
{
    *writing = false;
    RetCode result = RC_OK;
    // Compressed data needs one more rcWriteFile call with flush set, and this has to happen
    // before the file is closed. RC_FINISHED counts as success here.
    if (!rd->firstDataPending && rd->compressed && rd->handle != nullptr && status == 0) {
        rd->flush = 1;
        RetCode rc = rcWriteFile(obj, spec, rd);
        rd->flush = 0;
        if (rc != RC_OK && rc != RC_FINISHED) {
            TRACE_NLS(TR_GENERAL, 20338, (unsigned)rc);
            return rc;
        }
    }
    if (status != 0)
        TRACE_NLS(TR_GENERAL, 20339, (unsigned)status);
    // Two ways of getting no data: the server says so, or it reports success although no data was
    // taken. A regular file of 10 bytes then goes to notArrived, while one of 0 bytes is created
    // empty.
    if (status == STATUS_NO_DATA || (status == 0 && rd->firstDataPending)) {
        if (!madeWithoutData(e))
            return notArrived(obj, rd, e, status);
        rcAbandonFile(rd);
        RetCode rc = rcCreateZeroLengthFile(obj, spec, rd);
        result = rc == RR_CONTINUE ? (RetCode)RC_OK : rc;
        if (result == RC_NOT_A_DIRECTORY) {
            // A link or a file where the path needs a directory: this object fails by name,
            // nothing is made through it, and the stream goes on.
            e->done = 1;
            int ans = rmNotify(obj, RN_FAILED, (int)result);
            freeObjectSpecs(rd);
            return ans == RR_CONTINUE ? (RetCode)RC_OK : (RetCode)ans;
        }
        if (result != RC_OK)
            return result;
    } else if (status == VB_ENDOBJ_DAMAGED) {
        // Only this object is lost: the server streams on with the next one.
        rcAbandonFile(rd);
        e->done = 1;
        int ans = rmNotify(obj, RN_FAILED, (int)RC_SERVER_COPY_DAMAGED);
        freeObjectSpecs(rd);
        return ans == RR_CONTINUE ? (RetCode)RC_OK : (RetCode)ans;
    } else if (status != 0) {
        // Other statuses become the result unchanged, which stops the loop; the entry stays
        // undone.
        return status;
    }
    if (rd->handle != nullptr || rd->tempSpec != nullptr) {
        // Success is reported after the close, since a failed close means the object is not in
        // place. Such a failure costs this object alone if the front end answers RR_CONTINUE.
        RetCode rc = rcCloseFileHandle(rd);
        if (rc != RC_OK) {
            e->done = 1;
            int ans = rmNotify(obj, RN_FAILED, (int)rc);
            freeObjectSpecs(rd);
            return ans == RR_CONTINUE ? (RetCode)RC_OK : (RetCode)ans;
        }
    }
    // Set before the notification: the object is complete, and an answer that stops the run must
    // not cause it to be restored twice.
    e->done = 1;
    int ans = rmNotify(obj, RN_RESTORED, 0);
    if (ans != RR_CONTINUE)
        return (RetCode)ans;
    freeObjectSpecs(rd);
    return RC_OK;
}

// A failed write whose object is finished with: reported where it failed, or given up by the
// user, so the object is not requested again.
static bool writeFailureSettled(RetCode rc, const RestData_t *rd)
{
    // Once the file is open, any failure but RR_RETRY and RR_CANCEL is final for the object.
    // Before that, just the codes listed below are; with others the entry stays undone and can be
    // requested again.
    if (!rd->firstDataPending)
        return rc != RR_RETRY && rc != RR_CANCEL;   // after the open: reported by the writer
    return rc == RR_SKIPPED || rc == RR_ABANDON || rc == RC_MKDIR_DENIED ||
           rc == RC_REST_UNSAFE_NAME || rc == RC_NOT_A_DIRECTORY || rc == RC_ACCESS_DENIED ||
           rc == RC_SOME_NOT_RESTORED;
}

// Needs a request already sent on the session. If it returns non-zero with *streamOpen true, verbs
// are still waiting and the caller must drain them.
RetCode rrReceive(RestoreObj *obj, restSpec_t *spec, RestData_t *rd, restEntry_t **batch,
                  uint32 count, uint32 *current, bool *streamOpen)
{
    Sess_o *sess = obj->sess;
    // The buffer belongs to the session and is filled anew by each receive, so what verbBuf points
    // at is good until the next sessRecvVerb.
    uint8 *buffer = sess->sessGetBufferP(sess);
    uint32 capacity = sessGetBufferSize(sess);
    rd->verbBuf = buffer;
    restEntry_t *cur = nullptr;
    bool writing = false;
    bool damaged = false;       // an object of this stream ended with a damaged copy
    RetCode result = RC_OK;
    *current = count;
    *streamOpen = true;
    for (;;) {
        GetTod(&rd->recvStart);
        RetCode rc = sess->sessRecvVerb(sess, buffer, capacity);
        if (rc != RC_OK) {
            TRACE_NLS(TR_GENERAL, 20335, (unsigned)rc);
            *streamOpen = false;
            result = rc;
            break;
        }
        GetTod(&rd->recvEnd);
        cuVerbReader r;
        if (cuReaderInit(&r, buffer, capacity) != RC_OK) {
            trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 20345, 0u);
            result = RC_UNKNOWN_ERROR;
            break;
        }
        rd->verbCode = r.code;
        rd->verbLen = r.length;
        rd->extended = r.headerSize == 12 ? bTrue : bFalse;
        rd->hdrLen = r.headerSize;
        bool ended = false;
        // A break inside a case leaves the switch, not the loop; the test below the switch ends
        // the loop once result is non-zero or EndTxn was read.
        switch (r.code) {
        case VB_BeginObjData: {
            uint64 id = cuGetU64(&r, 4);
            // A begin verb while an object is still being written means its end verb is lacking,
            // so the stream can no longer be matched to entries.
            if (r.rc != RC_OK || writing) {
                trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 20345, (unsigned)r.code);
                result = RC_UNKNOWN_ERROR;
                break;
            }
            // The server answers in the order asked: the search starts after the last object.
            uint32 from = *current < count ? *current + 1 : 0;
            uint32 i = count;
            // Wraps round the batch: with 4 entries and the last object at index 1 the order is 2,
            // 3, 0, 1. Done entries are passed over, so if a version id occurs twice the second
            // answer finds the second entry.
            for (uint32 k = 0; k < count; k++) {
                uint32 j = (from + k) % count;
                if (!batch[j]->done && batch[j]->versId == id) {
                    i = j;
                    break;
                }
            }
            if (i == count) {
                trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 20336, (unsigned)(id >> 32),
                               (unsigned)id);
                result = RC_UNKNOWN_ERROR;
                break;
            }
            cur = batch[i];
            *current = i;
            result = beginObject(obj, spec, rd, cur);
            writing = result == RC_OK;
            break;
        }
        case VB_Data:
        case VB_ExtendedData:
            // Data arriving while no object is being written is read and dropped.
            if (writing) {
                result = rcWriteFile(obj, spec, rd);
                if (result != RC_OK) {
                    writing = false;
                    if (cur != nullptr && writeFailureSettled(result, rd))
                        cur->done = 1;
                }
            }
            break;
        // Carries no object id that is read here: the data belongs to the entry of the last
        // VB_BeginObjData, and the writer starts again as at the first data.
        case VB_MigrBeginData:
            writing = true;
            rd->firstDataPending = bTrue;
            break;
        case VB_EndObjData:
        case VB_MigrEndData: {
            uint8 status;
            if (r.code == VB_EndObjData) {
                // The id takes the eight bytes from offset 4, so the status follows at 12; the
                // other end verb has no id read and its status is at 8.
                uint64 id = cuGetU64(&r, 4);
                status = cuGetU8(&r, 12);
                // The end must name the object being received, and one not yet settled, so a
                // second end verb for the same object is refused.
                if (r.rc != RC_OK || cur == nullptr || id != cur->versId || cur->done) {
                    trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 20337, (unsigned)(id >> 32),
                                   (unsigned)id);
                    result = RC_UNKNOWN_ERROR;
                    break;
                }
            } else {
                status = cuGetU8(&r, 8);
                if (r.rc != RC_OK || cur == nullptr || cur->done) {
                    trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 20345, (unsigned)r.code);
                    result = RC_UNKNOWN_ERROR;
                    break;
                }
            }
            damaged = damaged || status == VB_ENDOBJ_DAMAGED;
            result = endObject(obj, spec, rd, cur, status, &writing);
            break;
        }
        case VB_Confirm:
            rc = cuConfirmResp(sess, VB_ANSWER_YES);
            if (rc != RC_OK) {
                TRACE_NLS(TR_GENERAL, 20334, (unsigned)rc);
                result = rc;
            }
            break;
        case VB_EndTxn: {
            // Noted before the fields are checked: even if they are malformed the stream is over,
            // and draining it would wait for verbs that do not come.
            ended = true;
            *streamOpen = false;
            rd->xferTime = SubTod(&rd->recvEnd, &rd->recvStart);
            uint8 vote = 0, reason = 0;
            if (cuEndTxnFields(&r, &vote, &reason) != RC_OK) {
                result = RC_PROTOCOL_ERROR;
                break;
            }
            if (vote == VB_VOTE_ABORT && reason == VB_ENDOBJ_DAMAGED && damaged) {
                // The server's vote repeats the damaged object's status, already reported;
                // every other object of the request was sent.
                TRACE_NLS(TR_GENERAL, 20339, (unsigned)reason);
            } else if (vote == VB_VOTE_ABORT) {
                TRACE_NLS(TR_GENERAL, 20339, (unsigned)reason);
                // An abort must not look like success, so reason 0 becomes RC_UNKNOWN_ERROR.
                // Reason 5 marks the entry done and is returned as 5, on which ProcessBatchList
                // requests the remaining entries singly and decide goes on.
                result = reason != 0 ? (RetCode)reason : (RetCode)RC_UNKNOWN_ERROR;
                if (reason == REASON_OBJECT_DONE && cur != nullptr)
                    cur->done = 1;
            } else if (writing) {
                // Committed in the middle of an object: its data never ended.
                result = RC_UNKNOWN_ERROR;
            }
            break;
        }
        default:
            trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 20345, (unsigned)r.code);
            result = RC_UNKNOWN_ERROR;
            break;
        }
        if (result != RC_OK || ended)
            break;
    }
    // These results concern one object that is finished with. Marking it done here makes the
    // fallback of ProcessBatchList pass over it.
    if (cur != nullptr && (result == RR_SKIPPED || result == RR_ABANDON || result == RC_MKDIR_DENIED ||
                           result == RC_REST_UNSAFE_NAME))
        cur->done = 1;
    // Whatever was not closed complete is given up: the destination keeps what it had.
    rcAbandonFile(rd);
    freeObjectSpecs(rd);
    return result;
}

// For callers with no need to know the stream's state; after a non-zero result the session may
// still hold verbs of this request.
RetCode ReceiveAndProcessVerbs(RestoreObj *obj, restSpec_t *spec, RestData_t *rd,
                               restEntry_t **batch, uint32 count, uint32 *current)
{
    bool open = false;
    return rrReceive(obj, spec, rd, batch, count, current, &open);
}
