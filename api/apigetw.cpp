// The restore data path's byte handling: the object data stream into the caller's buffer through the object data reader, with its left-over between calls.
#include <cstring>
#include "api/apiget.h"
#include "common/cu/curestvb.h"
#include "common/cu/cuverbs.h"
#include "common/mem/hvkem.h"
#include "common/unx/psfield.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "apigetw.cpp";

// The expander's output area, as large as the largest data verb.
enum : uint32 { API_EXPBUF_SMALL = 32768, API_EXPBUF_LARGE = 1048564 };
enum { API_STATUS_AT = 12, API_STATUS_ENDED = 5 };

int16 ApiWrite(ApiGetInfo *gi, const uint8 *bytes, uint32 length, DataBlk *block,
               uint32 *consumed)
{
    uint32 pos = 0;
    int16 rc = 0;
    while (pos < length) {
        if (!gi->streamHdrRead) {
            const uint8 version = bytes[pos++];
            if (version != API_STREAM_VERSION) {
                TRACE(TR_API, "ApiWrite: unknown structured data type (%d)\n", (int)version);
                rc = (int16)RC_SDB_VERSION;
                break;
            }
            gi->streamVersion = version;
            gi->streamHdrRead = 1;
            continue;
        }
        if (!gi->inDataBlock) {
            uint32 take = API_BLOCK_HDR_LEN - gi->hdrGathered;
            if (take > length - pos)
                take = length - pos;
            memcpy(gi->blockHdr + gi->hdrGathered, bytes + pos, take);
            gi->hdrGathered = (uint16)(gi->hdrGathered + take);
            pos += take;
            if (gi->hdrGathered < API_BLOCK_HDR_LEN)
                break;
            gi->remaining = ((uint64)GetFour(gi->blockHdr + 1) << 32) | GetFour(gi->blockHdr + 5);
            gi->hdrGathered = 0;
            // All ones: the block runs to the object's end (the library's own objects).
            gi->unbounded = gi->remaining == ~(uint64)0;
            // An empty block is closed as soon as it is opened: the next bytes are a header.
            gi->inDataBlock = gi->remaining != 0;
            continue;
        }
        const uint32 room = block->bufferLen - block->numBytes;
        if (room == 0) {
            rc = (int16)API_RC_MORE_DATA;
            break;
        }
        uint64 n = length - pos;
        if (n > room)
            n = room;
        if (n > gi->remaining)
            n = gi->remaining;
        memcpy(block->bufferPtr + block->numBytes, bytes + pos, (size_t)n);
        block->numBytes += (uint32)n;
        pos += (uint32)n;
        gi->remaining -= n;
        if (gi->remaining == 0)
            gi->inDataBlock = 0;
    }
    *consumed = pos;
    return rc;
}

void InitGetInfo(ApiGetInfo *gi)
{
    delete_odReader(gi->reader);
    gi->reader = nullptr;
    gi->block = nullptr;
    gi->hadData = 0;
    gi->objEnded = 0;
    gi->endStatus = 0;
    gi->inDataBlock = 0;
    gi->streamHdrRead = 0;
    memset(gi->blockHdr, 0, sizeof(gi->blockHdr));
    gi->hdrGathered = 0;
    gi->remaining = 0;
    gi->unbounded = 0;
    gi->streamVersion = 0;
}

void apiFreeGetInfo(ApiSessBlock *blk)
{
    ApiGetInfo *gi = static_cast<ApiGetInfo *>(blk->restInfo);
    if (gi == nullptr)
        return;
    InitGetInfo(gi);
    if (gi->ids != nullptr)
        HV_FREE(gi->ids);
    if (gi->passed != nullptr)
        HV_FREE(gi->passed);
    HV_FREE(gi);
    blk->restInfo = nullptr;
}

// The reader's sink: the object's stream into the caller's buffer.
static RetCode toCaller(odReader_t *r, const uint8 *bytes, uint32 len, uint32 *taken)
{
    ApiGetInfo *gi = static_cast<ApiGetInfo *>(r->ctx);
    return (RetCode)ApiWrite(gi, bytes, len, gi->block, taken);
}

// With the caller's buffer full the expander waits: its output would have nowhere to go.
static RetCode callerFull(odReader_t *r)
{
    const DataBlk *block = static_cast<ApiGetInfo *>(r->ctx)->block;
    return block->bufferLen == block->numBytes ? (RetCode)API_RC_MORE_DATA : (RetCode)0;
}

// The object's reader, made with its first verb.
static odReader_t *readerOf(ApiGetInfo *gi, hvBool_t largeBuffers)
{
    if (gi->reader == nullptr) {
        odReader_t *r = new_odReader(largeBuffers ? API_EXPBUF_LARGE : API_EXPBUF_SMALL, TR_API);
        if (r == nullptr)
            return nullptr;
        r->sink = toCaller;
        r->noRoom = callerFull;
        r->ctx = gi;
        // Objects stored flagged as compressed whose data are not are delivered as they are.
        r->plainOnBadMagic = 1;
        gi->reader = r;
    }
    return gi->reader;
}

// The object cannot be expanded: the rest of the stream goes, so that the session can go on.
static int16 drainObject(ApiGetInfo *gi, Sess_o *sess, RetCode rc)
{
    odReadRelease(gi->reader);
    gi->objEnded = 1;
    RetCode drained = sess != nullptr ? cuFlushServerStream(sess) : 0;
    if (drained == 0)
        gi->txnOpen = 0;
    return drained != 0 ? (int16)drained : (int16)rc;
}

// The result of reading a data verb (or going on with one).
static int16 dataResult(ApiGetInfo *gi, Sess_o *sess, RetCode rc)
{
    odReader_t *r = gi->reader;
    if (!r->compressed || r->fed)
        gi->hadData = 1;
    if (rc == 0 || !r->expandFailed)
        return (int16)rc;
    if (rc == RC_CM_BITS_TOO_BIG) {
        TRACE(TR_API, "File was compressed with more LZW bits than this\n");
        TRACE(TR_API, "expander could handle.\n");
        return drainObject(gi, sess, rc);
    }
    // A damaged stream (or data after its end) is never delivered as complete.
    TRACE(TR_API, "RestoreObj: expander rc = %d\n", (int)rc);
    gi->objEnded = 1;
    return (int16)(rc == RC_FINISHED ? RC_SDB_VERSION : rc);
}

// The object's end once the reader has drained its expander (rc its result): the server's
// status decides.
static int16 endResult(ApiGetInfo *gi, RetCode rc)
{
    odReader_t *r = gi->reader;
    if (rc != 0) {
        if (r->expandFailed) {
            TRACE(TR_API, "Got a rc = %d\n", (int)rc);
            gi->objEnded = 1;
        }
        return (int16)rc;
    }
    odReadRelease(r);
    gi->objEnded = 1;
    // A stream cut inside a block header or a block is no complete object.
    if (gi->endStatus == 0 && (gi->hdrGathered != 0 || (gi->inDataBlock && !gi->unbounded))) {
        TRACE(TR_API, "RestoreObj: object ended inside a block\n");
        return (int16)RC_SDB_VERSION;
    }
    if (gi->endStatus == 0 || gi->endStatus == API_STATUS_ENDED)
        return (int16)RC_FINISHED;
    TRACE(TR_API, "Server aborted sub-transaction. Reason code: %d\n", (int)gi->endStatus);
    return (int16)gi->endStatus;
}

int16 GetLeftOver(ApiGetInfo *gi, Sess_o *sess, DataBlk *block)
{
    if (!apiLeftOverWaits(gi))
        return 0;
    gi->block = block;
    RetCode rc = odReadResume(gi->reader);
    return gi->reader->ending ? endResult(gi, rc) : dataResult(gi, sess, rc);
}

// The object's first data verb: its indicator says whether an LZW stream follows.
static int16 startData(ApiGetInfo *gi, Sess_o *sess, const uint8 **payload, uint32 *n)
{
    odReader_t *r = gi->reader;
    RetCode rc = odReadBegin(r, payload, n);
    if (r->compressed)
        TRACE(TR_API, "Expanding file while restoring\n");
    return rc == 0 ? (int16)0 : drainObject(gi, sess, rc);
}

int16 apiTakeVerb(ApiGetInfo *gi, Sess_o *sess, hvBool_t largeBuffers, const uint8 *verb,
                  uint32 code, uint32 headerSize, uint32 length, DataBlk *block)
{
    const uint8 *payload = verb + headerSize;
    uint32 n = length - headerSize;
    odReader_t *r = readerOf(gi, largeBuffers);
    if (r == nullptr)
        return (int16)RC_NO_MEMORY;
    gi->block = block;
    switch (code) {
    case VB_Data:
    case VB_ExtendedData: {
        if (!r->begun) {
            int16 rc = startData(gi, sess, &payload, &n);
            if (rc != 0 || !r->begun)
                return rc;
        }
        return dataResult(gi, sess, odReadVerb(r, payload, n));
    }
    case VB_PartialObjData:
        // Plain bytes of the range, without indicator or stream structure.
        gi->hadData = 1;
        gi->streamHdrRead = 1;
        gi->inDataBlock = 1;
        gi->hdrGathered = 0;
        gi->remaining = n;
        gi->unbounded = 0;
        return (int16)odReadPlain(r, payload, n);
    case VB_EndObjData:
        gi->endStatus = length > API_STATUS_AT ? verb[API_STATUS_AT] : 0;
        if (length <= API_STATUS_AT)
            return (int16)RC_PROTOCOL_ERROR;
        return endResult(gi, odReadEnd(r));
    default:
        return (int16)RC_UNKNOWN_ERROR;
    }
}
