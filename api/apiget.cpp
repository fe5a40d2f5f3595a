// API restore and retrieve: hvkBeginGetData, hvkGetObj, hvkGetData, hvkEndGetObj and hvkEndGetData over the server's object stream.
#include <algorithm>
#include <cstring>
#include "api/apiget.h"
#include "api/apisend.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cubody.h"
#include "common/cu/cuobjio.h"
#include "common/cu/curestvb.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/mem/hvkem.h"
#include "common/unx/psfield.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "apiget.cpp";

enum { API_FUNC_PARTIAL = 3, API_REASON_ENDED = 5, API_MOUNT_RETRY = 9 };
enum : uint8 { API_COPY_BACKUP = 11, API_COPY_ARCHIVE = 10 };

static const char *copyTypeName(uint8 type)
{
    switch (type) {
    case 11: return "BACKUP";
    case 10: return "ARCHIVE";
    case 13: return "DISASTERBACKUP";
    case 12: return "ANYMATCH";
    case 1: return "ALL";
    default: return "???";
    }
}

static uint64 idOf(const hvkUint64 &v)
{
    return ((uint64)v.hi << 32) | v.lo;
}

// ObjRtrv, or ObjRtrvPartial with one range per object.
static int16 ApiObjRtrv(Sess_o *sess, const hvkUint64 *ids, uint16 count, uint8 copyType,
                        uint8 mountWait, const ApiPartialObj *partial)
{
    TRACE_NLS(TR_API, 20127, (int)count, (int)copyType, mountWait == 2 ? "true" : "false");
    TRACE(TR_API, "ApiObjRtrv: copy type %s\n", copyTypeName(copyType));
    const uint32 each = partial != nullptr ? 24u : 8u;
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_OBJRTRV_DATA);
    cuPutU8(&w, 4, copyType);
    cuPutU8(&w, 5, mountWait);
    uint8 *at = cuAppendItem(&w, 6, nullptr, each * count);
    if (at == nullptr)
        return (int16)RC_INVALID_PARM;
    for (uint32 i = 0; i < count; i++) {
        uint8 *p = at + each * i;
        SetFour(p, ids[i].hi);
        SetFour(p + 4, ids[i].lo);
        if (partial != nullptr) {
            const ApiPartialObj &r = partial[i];
            uint64 offset = idOf(r.partialObjOffset);
            const uint64 length = idOf(r.partialObjLength);
            // The server counts ranges from 1; 0 and 0 together ask for the whole object.
            if (offset != 0 || length != 0)
                offset++;
            SetFour(p + 8, (uint32)(offset >> 32));
            SetFour(p + 12, (uint32)offset);
            SetFour(p + 16, (uint32)(length >> 32));
            SetFour(p + 20, (uint32)length);
        }
    }
    RetCode rc = cuWriterFinish(&w, partial != nullptr ? VB_ObjRtrvPartial : VB_ObjRtrv, nullptr);
    if (rc == 0)
        rc = sess->sessSendVerb(sess, w.verb);
    if (rc != 0)
        trNlsLogPrintf(trSrcFile, __LINE__, TR_API, 20129, (int)rc);
    return (int16)rc;
}

extern "C" int16_t hvkBeginGetData(uint32_t handle, uint32_t mountWait, uint32_t getType,
                                   hvkGetList *list)
{
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    TRACE(TR_API, "hvkBeginGetData: getType = %s\n",
          getType == HVK_GET_BACKUP ? "Backup" : getType == HVK_GET_ARCHIVE ? "Archive" : "???");
    if (list != nullptr) {
        const uint32 most = list->version == HVK_GETLIST_PARTIAL_VERSION ? HVK_GET_MAX_PARTIAL
                                                                         : HVK_GET_MAX_OBJ;
        if (list->numObjId > most) {
            TRACE(TR_API, "hvkBeginGetData: more than %u objects\n", (unsigned)most);
            return (int16)API_RC_TOO_MANY_OBJ;
        }
    }
    rc = anRunStateMachine(anchor, EV_BEGIN_GET_DATA);
    if (rc != 0)
        return rc;
    if (Trace[TR_INSTR_API])
        trPrintInstrAPI(7);
    ApiSessBlock *blk = anchor->sessBlk;
    Sess_o *sess = blk->sess;
    rc = (int16)CheckSession(sess, 1);
    if (rc != 0)
        return rc;
    if (list == nullptr)
        return (int16)API_RC_EMPTY_LIST;
    if (list->version < 1 || list->version > HVK_GETLIST_PARTIAL_VERSION)
        return (int16)API_RC_BAD_VERSION;
    if (list->objId == nullptr || list->numObjId == 0)
        return (int16)API_RC_EMPTY_LIST;
    const bool partial = list->version == HVK_GETLIST_PARTIAL_VERSION;
    if (partial && list->partialObj == nullptr)
        return (int16)API_RC_EMPTY_LIST;
    // Refused before the transaction opens, so that nothing is left half-asked.
    if (partial && !sess->sessTestFuncMap(sess, API_FUNC_PARTIAL)) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_API, 20129, (int)API_RC_NO_PARTIAL);
        return (int16)API_RC_NO_PARTIAL;
    }

    apiFreeGetInfo(blk);
    ApiGetInfo *gi = static_cast<ApiGetInfo *>(HV_CALLOC(1, sizeof(ApiGetInfo)));
    const uint32 n = list->numObjId;
    if (gi != nullptr) {
        blk->restInfo = gi;
        gi->ids = static_cast<uint64 *>(HV_CALLOC((int32)n, (int32)sizeof(uint64)));
        gi->passed = static_cast<uint8 *>(HV_CALLOC((int32)n, 1));
    }
    if (gi == nullptr || gi->ids == nullptr || gi->passed == nullptr) {
        apiFreeGetInfo(blk);
        return (int16)RC_NO_MEMORY;
    }
    for (uint32 i = 0; i < n; i++)
        gi->ids[i] = idOf(list->objId[i]);
    std::sort(gi->ids, gi->ids + n);
    gi->numIds = n;
    InitGetInfo(gi);

    rc = (int16)cuBeginTxn(sess);
    if (rc != 0) {
        TRACE(TR_API, "hvkBeginRestore: BeginTxn received rc = %d\n", (int)rc);
        apiFreeGetInfo(blk);
        return rc;
    }
    rc = ApiObjRtrv(sess, list->objId, (uint16)n,
                    getType == HVK_GET_BACKUP ? API_COPY_BACKUP : API_COPY_ARCHIVE,
                    mountWait != 0 ? 2 : 1, partial ? list->partialObj : nullptr);
    if (rc != 0) {
        TRACE(TR_API, "hvkBeginGetData: ApiObjRtrv rc = %d\n", (int)rc);
        apiFreeGetInfo(blk);
        return rc;
    }
    gi->txnOpen = 1;
    gi->mountWait = mountWait != 0;
    return anFinishStateMachine(anchor);
}

// The index of id among the sorted ids asked for, or -1.
static long findId(const ApiGetInfo *gi, uint64 id)
{
    const uint64 *begin = gi->ids;
    const uint64 *end = begin + gi->numIds;
    const uint64 *at = std::lower_bound(begin, end, id);
    return at != end && *at == id ? (long)(at - gi->ids) : -1;
}

static void markPassed(ApiGetInfo *gi, uint64 id)
{
    for (long i = findId(gi, id); i >= 0 && (uint32)i < gi->numIds && gi->ids[i] == id; i++)
        gi->passed[i] = 1;
}

static RetCode recvVerb(Sess_o *sess, cuVerbReader *r)
{
    uint8 *buffer = sess->sessGetBufferP(sess);
    const uint32 capacity = sessGetBufferSize(sess);
    RetCode rc = sess->sessRecvVerb(sess, buffer, capacity);
    if (rc != 0) {
        TRACE(TR_API, "sessRecvVerb received rc = %d\n", (int)rc);
        return rc;
    }
    return cuReaderInit(r, buffer, capacity) != 0 ? (RetCode)RC_PROTOCOL_ERROR : (RetCode)0;
}

static int16 answerConfirm(Sess_o *sess)
{
    RetCode rc = cuConfirmResp(sess, VB_ANSWER_YES);
    if (rc != 0)
        TRACE_NLS(TR_API, 20334, (unsigned)rc);
    return (int16)rc;
}

// The stream's EndTxn: its abort reason, or 121 (also for reason 5).
static int16 streamEnded(ApiGetInfo *gi, cuVerbReader *r)
{
    gi->txnOpen = 0;
    uint8 vote, reason;
    if (cuEndTxnFields(r, &vote, &reason) != 0)
        return (int16)RC_PROTOCOL_ERROR;
    if (vote != VB_VOTE_ABORT || reason == API_REASON_ENDED)
        return (int16)RC_FINISHED;
    TRACE(TR_API, "Server aborted transaction. Reason code: %d\n", (int)reason);
    return reason != 0 ? (int16)reason : (int16)RC_PROTOCOL_ERROR;
}

static int16 SearchObj(ApiGetInfo *gi, Sess_o *sess, uint64 objId)
{
    // Objects come in the order asked for: one that went by, or one never asked for, is not
    // in the rest of the stream.
    const long at = findId(gi, objId);
    if (!gi->txnOpen || at < 0 || gi->passed[at])
        return (int16)RC_FINISHED;
    for (;;) {
        cuVerbReader r;
        RetCode rc = recvVerb(sess, &r);
        if (rc != 0)
            return (int16)rc;
        switch (r.code) {
        case VB_BeginObjData: {
            const uint64 id = cuGetU64(&r, 4);
            if (r.rc != 0)
                return (int16)RC_PROTOCOL_ERROR;
            markPassed(gi, id);
            if (id == objId)
                return 0;
            break;
        }
        case VB_Data:
        case VB_ExtendedData:
        case VB_EndObjData:
        case VB_PartialObjData:
            break;
        case VB_Confirm:
            answerConfirm(sess);
            break;
        case VB_EndTxn:
            return streamEnded(gi, &r);
        default:
            trNlsLogPrintf(trSrcFile, __LINE__, TR_API, 20345, (unsigned)r.code);
            return (int16)RC_UNKNOWN_ERROR;
        }
    }
}

// Fills the block from the stream until it is full or the object ends.
static int16 RestoreObj(ApiGetInfo *gi, Sess_o *sess, DataBlk *block)
{
    const hvBool_t large = sess->sessGetBool(sess, SATTR_LARGEBUFFERS);
    for (;;) {
        int16 rc;
        if (apiLeftOverWaits(gi)) {
            rc = GetLeftOver(gi, sess, block);
        } else {
            // With the buffer full, one more verb is read: an end that follows is reported with
            // the last bytes, and data wait in the verb buffer for the next call.
            cuVerbReader r;
            RetCode recv = recvVerb(sess, &r);
            if (recv != 0)
                return (int16)recv;
            switch (r.code) {
            case VB_Confirm:
                answerConfirm(sess);
                rc = 0;
                break;
            case VB_EndTxn:
                gi->objEnded = 1;
                rc = streamEnded(gi, &r);
                // A stream that ends inside an object's data has cut it: no success for that.
                if (rc == (int16)RC_FINISHED && (gi->hadData || gi->streamHdrRead)) {
                    TRACE(TR_API, "RestoreObj: the stream ended inside the object\n");
                    rc = (int16)RC_PROTOCOL_ERROR;
                }
                break;
            case VB_Data:
            case VB_ExtendedData:
            case VB_PartialObjData:
            case VB_EndObjData:
                rc = apiTakeVerb(gi, sess, large, r.verb, r.code, r.headerSize, r.length, block);
                break;
            default:
                trNlsLogPrintf(trSrcFile, __LINE__, TR_API, 20345, (unsigned)r.code);
                rc = (int16)RC_UNKNOWN_ERROR;
            }
        }
        if (rc != 0) {
            if (rc != (int16)API_RC_MORE_DATA)
                gi->objEnded = 1;
            return rc;
        }
    }
}

extern "C" int16_t hvkGetObj(uint32_t handle, hvkUint64 *objId, DataBlk *block)
{
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    TRACE(TR_API, "hvkGetObj: ObjId = %lu-%lu\n", objId != nullptr ? (unsigned long)objId->hi : 0,
          objId != nullptr ? (unsigned long)objId->lo : 0);
    rc = anRunStateMachine(anchor, EV_GET_OBJ);
    if (rc != 0)
        return rc;
    if (Trace[TR_INSTR_API])
        trPrintInstrAPI(9);
    ApiSessBlock *blk = anchor->sessBlk;
    ApiGetInfo *gi = static_cast<ApiGetInfo *>(blk->restInfo);
    if (gi == nullptr)
        return (int16)RC_API_OUT_OF_SEQ;
    if (objId == nullptr)
        return (int16)RC_INVALID_PARM;
    Sess_o *sess = blk->sess;
    const uint64 id = idOf(*objId);
    rc = SearchObj(gi, sess, id);
    // A mount wait may end in 9; once the stream's EndTxn went by there is nothing to wait for.
    while (rc == API_MOUNT_RETRY && gi->mountWait && gi->txnOpen)
        rc = SearchObj(gi, sess, id);
    if (rc != 0)
        return rc;
    InitGetInfo(gi);
    if (block == nullptr) {
        rc = (int16)API_RC_MORE_DATA;
    } else if (block->version != HVK_DATABLK_VERSION) {
        return (int16)API_RC_BAD_VERSION;
    } else {
        block->numBytes = 0;
        // A block with no room only positions, as a NULL block does.
        if (block->bufferPtr == nullptr || block->bufferLen == 0) {
            rc = (int16)API_RC_MORE_DATA;
        } else {
            rc = RestoreObj(gi, sess, block);
            while (rc == API_MOUNT_RETRY && gi->mountWait && gi->txnOpen)
                rc = RestoreObj(gi, sess, block);
        }
        TRACE(TR_API, "hvkGetObj: DataBlk.numBytes = %lu.\n", (unsigned long)block->numBytes);
    }
    if (rc != (int16)API_RC_MORE_DATA && rc != (int16)RC_FINISHED)
        return rc;
    int16 commit = anFinishStateMachine(anchor);
    return commit != 0 ? commit : rc;
}

extern "C" int16_t hvkGetData(uint32_t handle, DataBlk *block)
{
    if (block == nullptr)
        return (int16)API_RC_NO_DATABLK;
    if (block->version != HVK_DATABLK_VERSION)
        return (int16)API_RC_BAD_VERSION;
    if (block->bufferLen == 0)
        return (int16)API_RC_ZERO_BUFLEN;
    if (block->bufferPtr == nullptr)
        return (int16)API_RC_NO_BUFFER;
    block->numBytes = 0;
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    TRACE(TR_API, "hvkGetData: \n");
    rc = anRunStateMachine(anchor, EV_GET_DATA);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    ApiGetInfo *gi = static_cast<ApiGetInfo *>(blk->restInfo);
    if (gi == nullptr)
        return (int16)RC_API_OUT_OF_SEQ;
    rc = gi->objEnded ? (int16)RC_FINISHED : RestoreObj(gi, blk->sess, block);
    if (rc != (int16)API_RC_MORE_DATA && rc != (int16)RC_FINISHED)
        return rc;
    TRACE(TR_API, "hvkGetData: DataBlk.numBytes = %lu.\n", (unsigned long)block->numBytes);
    int16 commit = anFinishStateMachine(anchor);
    return commit != 0 ? commit : rc;
}

extern "C" int16_t hvkEndGetObj(uint32_t handle)
{
    if (Trace[TR_INSTR_API])
        trPrintInstrAPI(10);
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    TRACE(TR_API, "hvkEndGetObj: \n");
    rc = anRunStateMachine(anchor, EV_END_GET_OBJ);
    if (rc != 0)
        return rc;
    // The object's unread data stay in the stream; the next search passes over them.
    ApiGetInfo *gi = static_cast<ApiGetInfo *>(anchor->sessBlk->restInfo);
    if (gi != nullptr) {
        InitGetInfo(gi);
        gi->objEnded = 1;
    }
    return anFinishStateMachine(anchor);
}

extern "C" int16_t hvkEndGetData(uint32_t handle)
{
    if (Trace[TR_INSTR_API])
        trPrintInstrAPI(8);
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    TRACE(TR_API, "hvkEndGetData: \n");
    rc = anRunStateMachine(anchor, EV_END_GET_DATA);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    ApiGetInfo *gi = static_cast<ApiGetInfo *>(blk->restInfo);
    int16 drained = 0;
    if (gi != nullptr && gi->txnOpen)
        drained = (int16)cuFlushServerStream(blk->sess);
    apiFreeGetInfo(blk);
    int16 commit = anFinishStateMachine(anchor);
    return drained != 0 ? drained : commit;
}
