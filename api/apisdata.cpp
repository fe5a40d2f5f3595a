// API object data transfer: the insert verb with the API's attribute block, and the object's data in Data verbs, plain or LZW-compressed, with Confirms.
#include <cstring>
#include "api/apisend.h"
#include "common/ba/confirm.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/sessverb.h"
#include "common/cu/cuarchvb.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbs.h"
#include "common/filem/fmspec.h"
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/unx/psfield.h"
#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "apisdata.cpp";

enum { API_ATTR_HDR_LEN = 20, API_COMPRESS_BITS = 12 };

static const uint8 streamHeader[API_STREAM_HDR_LEN] = {2, 2, 0xFF, 0xFF, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0xFF, 0xFF};

void ApiAttribToNet(uint8 *block, uint16 objInfoLength, uint32 sizeHigh, uint32 sizeLow,
                    uint16 *length)
{
    memset(block, 0, API_ATTR_HDR_LEN);
    block[0] = 5;
    block[1] = 5;
    block[2] = API_ATTR_HDR_LEN;
    SetTwo(block + 3, objInfoLength);
    block[5] = 12;
    block[6] = 0xFF;
    block[7] = 2;
    SetFour(block + 8, sizeHigh);
    SetFour(block + 12, sizeLow);
    SetTwo(block + 16, 1);
    *length = API_ATTR_HDR_LEN;
}

uint32 apiDataRoom(Sess_o *sess, uint32 *headerLen)
{
    const bool ext = sess->sessGetBool(sess, SATTR_LARGEBUFFERS) != 0;
    *headerLen = ext ? (uint32)VB_EXT_HDR : (uint32)VB_SHORT_HDR;
    uint32 room = ext ? API_EXT_ROOM : API_SHORT_ROOM;
    // Never more than the session's buffer holds behind the header.
    uint32 fits = sessGetBufferSize(sess) - *headerLen;
    return room < fits ? room : fits;
}

static void putDataHeader(uint8 *verb, uint32 headerLen, uint32 count)
{
    uint32 total = count + headerLen;
    if (headerLen == VB_EXT_HDR) {
        SetTwo(verb, 0);
        verb[2] = VB_EXT_MARKER;
        verb[3] = VB_MAGIC;
        SetFour(verb + 4, VB_ExtendedData);
        SetFour(verb + 8, total);
    } else {
        SetTwo(verb, (uint16)total);
        verb[2] = VB_Data;
        verb[3] = VB_MAGIC;
    }
}

int16 ApiObjRead(const uint8 *source, uint32 n, uint8 *target, uint32 room, uint32 *produced,
                 uint32 *consumed, hvBool_t headerDone)
{
    *produced = 0;
    *consumed = 0;
    if (!headerDone) {
        if (room < API_STREAM_HDR_LEN)
            return 0;
        memcpy(target, streamHeader, API_STREAM_HDR_LEN);
        *produced = API_STREAM_HDR_LEN;
        if (room == API_STREAM_HDR_LEN)
            return 0;
    }
    if (n == 0)
        return (int16)RC_FINISHED;
    uint32 take = room - *produced < n ? room - *produced : n;
    memcpy(target + *produced, source, take);
    *produced += take;
    *consumed = take;
    return 0;
}

// A Confirm when the transaction's timer has run out: 0 to go on, or the answer's code.
static int16 confirmIfDue(Sess_o *sess, ApiSessBlock *blk, const char *who)
{
    ApiTxnInfo *ti = static_cast<ApiTxnInfo *>(blk->txnInfo);
    if (ti == nullptr || ti->confirm == nullptr || !hvHasTxnConfirmTimerPopped(ti->confirm))
        return 0;
    TRACE(TR_API, "%s: issue cuConfirm.\n", who);
    RetCode rc = cuConfirm(sess);
    if (rc != 0) {
        TRACE(TR_API, "%s: cuConfirm rc = %d\n", who, (int)rc);
        return (int16)rc;
    }
    hvIncrNumberOfConfirmsDone(ti->confirm);
    hvStartTxnConfirmTimer(ti->confirm);
    return 0;
}

// The caller's bytes go straight into the verb buffer behind the header. Nothing is sent for an
// empty buffer, and the stream header counts as written only once a verb carrying it has gone:
// a 0-byte call before the first data must not lose it.
static int16 UncompressedObjSend(Sess_o *sess, const uint8 *buffer, uint32 n, uint8 *verb,
                                 uint32 *taken, Anchor *anchor)
{
    *taken = 0;
    ApiSessBlock *blk = anchor->sessBlk;
    ApiSendInfo *si = static_cast<ApiSendInfo *>(blk->sendInfo);
    uint32 headerLen;
    const uint32 room = apiDataRoom(sess, &headerLen);
    uint8 *area = verb + headerLen;
    while (n > 0) {
        const uint32 lead = si->leadPending ? 1 : 0;
        uint32 produced, consumed;
        int16 rc = ApiObjRead(buffer, n, area + lead, room - lead, &produced, &consumed,
                              si->headerWritten ? bTrue : bFalse);
        if (rc != 0)
            break;
        if (lead)
            area[0] = API_COMPRESS_NONE;
        si->bytesRead += produced;
        rc = confirmIfDue(sess, blk, "UncompressedObjSend");
        if (rc != 0)
            return rc;
        TRACE(TR_API, "SendData:  readLen = %d\n", (int)produced);
        putDataHeader(verb, headerLen, produced + lead);
        RetCode sent = sess->sessSendVerb(sess, verb);
        if (sent != 0)
            return (int16)sent;
        si->leadPending = 0;
        si->headerWritten = 1;
        *taken += consumed;
        buffer += consumed;
        n -= consumed;
    }
    return 0;
}

// Sends the compressor's output of count bytes that stands in the verb's data area.
static int16 sendCompressed(Sess_o *sess, ApiSendInfo *si, uint8 *verb, uint32 headerLen,
                            uint32 count, const clientOptions *opts)
{
    const bool always = opts != nullptr && opts->compressalways;
    if (si->leadPending) {
        if (si->bytesRead < count) {
            TRACE(TR_API, "File grew while compressing BEFORE first buffer sent to server.\n");
            if (!always) {
                TRACE(TR_API, "COMPRESSALways=NO: return error code\n");
                return (int16)RC_OBJ_GREW;
            }
            TRACE(TR_API, "COMPRESSALways=YES: Continuing compressed file send\n");
        }
        verb[headerLen] = API_COMPRESS_LZW;
        count++;
        si->leadPending = 0;
    }
    si->bytesCompressed += count;
    if (si->bytesCompressed > si->bytesRead) {
        if (!always) {
            TRACE(TR_API, "File grew while compressing AFTER data has been sent to server.\n");
            TRACE(TR_API, "COMPRESSALways=NO: return error code\n");
            return (int16)RC_OBJ_GREW;
        }
        if (!si->grewNoted) {
            TRACE(TR_API, "File grew while compressing AFTER data has been sent to server.\n");
            TRACE(TR_API, "COMPRESSALways=YES: Continuing file send\n");
            si->grewNoted = 1;
        }
    }
    putDataHeader(verb, headerLen, count);
    TRACE(TR_API, "CompressedObjSend: Sending a %u byte DataVerb.\n",
          (unsigned)(count + headerLen));
    RetCode rc = sess->sessSendVerb(sess, verb);
    if (rc == 0)
        si->headerWritten = 1;
    return (int16)rc;
}

// The compressor keeps its output in the session's verb buffer between calls (a Confirm uses
// buffers of its own), so each call feeds it the caller's bytes and sends every verb it fills.
// The stream header is its first input. An empty call (hvkEndSendObj's) ends the stream.
static int16 CompressedObjSend(Sess_o *sess, const uint8 *buffer, uint32 n, uint8 *verb,
                               uint32 *taken, Anchor *anchor)
{
    *taken = 0;
    ApiSessBlock *blk = anchor->sessBlk;
    ApiSendInfo *si = static_cast<ApiSendInfo *>(blk->sendInfo);
    const clientOptions *opts = sessGetOptions(sess);
    uint32 headerLen;
    const uint32 room = apiDataRoom(sess, &headerLen);
    if (si->cmFinished)
        return 0;
    if (si->cm == nullptr) {
        // An object that never got data sends no stream at all.
        if (n == 0)
            return 0;
        si->cm = cmNewCompression();
        if (si->cm == nullptr)
            return (int16)RC_NO_COMPRESSOR;
        RetCode rc = si->cm->cmInitCompress(si->cm, API_COMPRESS_BITS);
        if (rc == RC_NO_MEMORY)
            return (int16)RC_NO_COMPRESSOR;
        if (rc != 0)
            return (int16)rc;
        si->cmOut = verb + headerLen + 1;
        si->cmRoom = room - 1;
    }

    // The inputs of this call: the stream header once, then the caller's bytes (none: the end).
    struct Piece {
        const uint8 *in;
        uint32 len;
    } pieces[2];
    int count = 0;
    if (!si->headerWritten && si->bytesRead == 0)
        pieces[count++] = {streamHeader, API_STREAM_HDR_LEN};
    pieces[count++] = {n != 0 ? buffer : nullptr, n};

    for (int p = 0; p < count; p++) {
        const uint8 *in = pieces[p].in;
        const uint32 len = pieces[p].len;
        si->bytesRead += len;
        for (;;) {
            uint32 produced = 0;
            int status = 0;
            RetCode rc = si->cm->cmCompressData(si->cm, in, len, si->cmOut, si->cmRoom, &produced,
                                                &status);
            if (rc == RC_FINISHED) {
                si->cmFinished = 1;
                *taken = n;
                return 0;
            }
            if (rc != 0) {
                // A broken compressor would cut the object silently: never report it sent.
                TRACE(TR_API, "CompressedObjSend: compressor rc = %d\n", (int)rc);
                return (int16)RC_NO_COMPRESSOR;
            }
            if (status == CM_STATUS_NEED_INPUT)
                break;
            if (status == CM_STATUS_OUTPUT && produced > 0) {
                int16 crc = confirmIfDue(sess, blk, "CompressedObjSend");
                if (crc != 0)
                    return crc;
                crc = sendCompressed(sess, si, verb, headerLen, produced, opts);
                if (crc != 0)
                    return crc;
                si->cmOut = verb + headerLen;
                si->cmRoom = room;
            }
        }
        if (in == nullptr)
            break;
    }
    *taken = n;
    return 0;
}

int16 apiSendData(Sess_o *sess, int16 compressionMode, uint32 *taken, DataBlk *data,
                  Anchor *anchor)
{
    uint8 *verb = sess->sessGetBufferP(sess);
    const uint8 *buffer = reinterpret_cast<const uint8 *>(data->bufferPtr);
    uint32 n = buffer != nullptr ? data->bufferLen : 0;
    if (compressionMode != API_COMPRESS_NONE)
        return CompressedObjSend(sess, buffer, n, verb, taken, anchor);
    return UncompressedObjSend(sess, buffer, n, verb, taken, anchor);
}

int16 apiSendObj(Anchor *anchor, DataBlk *data)
{
    ApiSessBlock *blk = anchor->sessBlk;
    Sess_o *sess = blk->sess;
    ApiSendInfo *si = static_cast<ApiSendInfo *>(blk->sendInfo);
    ApiObjState *obj = si->obj;
    ApiBindInfo *bi = blk->bindInfo;
    const char *fullName = fmGetFullName(obj->spec);
    if (fullName == nullptr)
        fullName = "";

    const uint16 infoLen = obj->attr.objInfoLength;
    si->attrBlock = static_cast<uint8 *>(HV_CALLOC(1, API_ATTR_HDR_LEN + infoLen));
    if (si->attrBlock == nullptr)
        return (int16)RC_NO_MEMORY;
    uint16 len;
    ApiAttribToNet(si->attrBlock, infoLen, obj->attr.sizeEstimate.hi, obj->attr.sizeEstimate.lo,
                   &len);
    if (infoLen > 0 && obj->attr.objInfo != nullptr)
        memcpy(si->attrBlock + len, obj->attr.objInfo, infoLen);
    si->attrLen = (uint16)(len + infoLen);
    // The caller's pointers are not kept past this call.
    obj->attr.objInfo = nullptr;
    obj->attr.mcNameP = nullptr;

    uint8 typeByte;
    switch (obj->kind) {
    case API_KIND_BACKFILE:
    case API_KIND_ARCHFILE:
        typeByte = 1;
        break;
    case API_KIND_BACKDIR:
    case API_KIND_ARCHDIR:
        typeByte = 2;
        TRACE(TR_API, "hvkSendObj: Sending Directory '%s'\n", fullName);
        break;
    default:
        TRACE(TR_API, "hvkSendObj: invalid TBTxn.type: 0%o\n", (unsigned)obj->kind);
        return (int16)API_RC_BAD_OBJTYPE;
    }
    const uint64 size = ((uint64)obj->attr.sizeEstimate.hi << 32) | obj->attr.sizeEstimate.lo;
    const uint32 cgId = bi->cgEntry != nullptr ? bi->cgEntry->cgId : 0;
    RetCode rc;
    if (obj->kind == API_KIND_ARCHFILE || obj->kind == API_KIND_ARCHDIR)
        rc = cuArchIns(sess, obj->spec, typeByte, bi->mcId, cgId, obj->attr.owner, obj->descr,
                       si->attrBlock, si->attrLen, size, (uint8)obj->mountWait);
    else
        rc = cuBackIns(sess, obj->spec, typeByte, bi->mcId, cgId, obj->attr.owner,
                       si->attrBlock, si->attrLen, size, (uint8)obj->mountWait);
    if (rc != 0)
        return (int16)rc;
    if (size == 0 || data == nullptr || data->bufferLen == 0) {
        obj->taken = 0;
        obj->lastCount = 0;
        return 0;
    }
    uint32 taken = 0;
    int16 drc = apiSendData(sess, (int16)obj->compressMode, &taken, data, anchor);
    obj->taken = taken;
    return drc;
}
