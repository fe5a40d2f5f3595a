// API object data transfer: the insert verb with the API's attribute block, and the object's data in Data verbs, plain or LZW-compressed, with Confirms.
#include <cstring>
#include "api/apisend.h"
#include "common/ba/confirm.h"
#include "common/ba/odwrite.h"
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
    *headerLen = odHeaderLen(sess);
    uint32 room = *headerLen == VB_EXT_HDR ? API_EXT_ROOM : API_SHORT_ROOM;
    // Never more than the session's buffer holds behind the header.
    uint32 fits = sessGetBufferSize(sess) - *headerLen;
    return room < fits ? room : fits;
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

// Before each data verb, a Confirm when the transaction's timer has run out: 0 to go on, or the
// answer's code.
static RetCode confirmIfDue(odWriter_t *w)
{
    ApiSessBlock *blk = static_cast<ApiSessBlock *>(w->ctx);
    ApiTxnInfo *ti = static_cast<ApiTxnInfo *>(blk->txnInfo);
    if (ti == nullptr || ti->confirm == nullptr || !hvHasTxnConfirmTimerPopped(ti->confirm))
        return 0;
    TRACE(TR_API, "apiSendData: issue cuConfirm.\n");
    RetCode rc = cuConfirm(w->sess);
    if (rc != 0) {
        TRACE(TR_API, "apiSendData: cuConfirm rc = %d\n", (int)rc);
        return rc;
    }
    hvIncrNumberOfConfirmsDone(ti->confirm);
    hvStartTxnConfirmTimer(ti->confirm);
    return 0;
}

// The caller's bytes go straight into the verb buffer behind the header. Nothing is sent for an
// empty buffer, and the stream header counts as written only once a verb carrying it has gone:
// a 0-byte call before the first data must not lose it.
static int16 UncompressedObjSend(odWriter_t *w, const uint8 *buffer, uint32 n, uint32 *taken)
{
    while (n > 0) {
        uint32 fits;
        uint8 *area = odPlainArea(w, &fits);
        uint32 produced, consumed;
        int16 rc = ApiObjRead(buffer, n, area, fits, &produced, &consumed,
                              w->sentAny ? bTrue : bFalse);
        if (rc != 0)
            break;
        RetCode sent = odPlainSend(w, produced);
        if (sent != 0)
            return (int16)sent;
        *taken += consumed;
        buffer += consumed;
        n -= consumed;
    }
    return 0;
}

static int16 compressPiece(odWriter_t *w, const uint8 *in, uint32 len)
{
    RetCode rc = odCompress(w, in, len);
    if (rc != 0 && w->cmFailed) {
        // A broken compressor would cut the object silently: never report it sent.
        TRACE(TR_API, "CompressedObjSend: compressor rc = %d\n", (int)rc);
        return (int16)RC_NO_COMPRESSOR;
    }
    return (int16)rc;
}

// The compressor keeps its output in the session's verb buffer between calls (a Confirm uses
// buffers of its own), so each call feeds it the caller's bytes and sends every verb it fills.
// The stream header is its first input. An empty call (hvkEndSendObj's) ends the stream.
static int16 CompressedObjSend(odWriter_t *w, const uint8 *buffer, uint32 n, uint32 *taken)
{
    if (w->finished)
        return 0;
    if (w->cm == nullptr) {
        // An object that never got data sends no stream at all.
        if (n == 0)
            return 0;
        RetCode rc = odStartLzw(w, cmNewCompression(), API_COMPRESS_BITS);
        if (rc == RC_NO_MEMORY)
            return (int16)RC_NO_COMPRESSOR;
        if (rc != 0)
            return (int16)rc;
    }
    if (!w->sentAny && w->bytesIn == 0) {
        int16 rc = compressPiece(w, streamHeader, API_STREAM_HDR_LEN);
        if (rc != 0)
            return rc;
    }
    int16 rc = compressPiece(w, n != 0 ? buffer : nullptr, n);
    if (rc != 0)
        return rc;
    *taken = n;
    return 0;
}

// The object's writer, made by its first call.
static int16 writerOf(Sess_o *sess, Anchor *anchor, int16 compressionMode, odWriter_t **out)
{
    ApiSessBlock *blk = anchor->sessBlk;
    ApiSendInfo *si = static_cast<ApiSendInfo *>(blk->sendInfo);
    if (si->writer == nullptr) {
        uint32 headerLen;
        const uint32 room = apiDataRoom(sess, &headerLen);
        const uint8 indicator = compressionMode != API_COMPRESS_NONE ? (uint8)API_COMPRESS_LZW
                                                                     : (uint8)API_COMPRESS_NONE;
        odWriter_t *w =
            new_odWriter(sess, sess->sessGetBufferP(sess), headerLen, room, indicator, TR_API);
        if (w == nullptr)
            return (int16)RC_NO_MEMORY;
        const clientOptions *opts = sessGetOptions(sess);
        w->beforeSend = confirmIfDue;
        w->ctx = blk;
        w->compressAlways = opts != nullptr && opts->compressalways ? 1 : 0;
        w->grewRc = RC_OBJ_GREW;
        si->writer = w;
    }
    *out = si->writer;
    return 0;
}

int16 apiSendData(Sess_o *sess, int16 compressionMode, uint32 *taken, DataBlk *data,
                  Anchor *anchor)
{
    *taken = 0;
    odWriter_t *w = nullptr;
    int16 rc = writerOf(sess, anchor, compressionMode, &w);
    if (rc != 0)
        return rc;
    const uint8 *buffer = reinterpret_cast<const uint8 *>(data->bufferPtr);
    uint32 n = buffer != nullptr ? data->bufferLen : 0;
    if (compressionMode != API_COMPRESS_NONE)
        return CompressedObjSend(w, buffer, n, taken);
    // Plain verbs are built afresh by each call, in the session's buffer of the moment.
    w->verb = sess->sessGetBufferP(sess);
    return UncompressedObjSend(w, buffer, n, taken);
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
