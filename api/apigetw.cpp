// The restore data path's byte handling: the object data stream into the caller's buffer, plain or LZW-expanded, with its left-over between calls.
#include <cstring>
#include "api/apiget.h"
#include "common/cu/curestvb.h"
#include "common/cu/cuverbs.h"
#include "common/mem/hvkem.h"
#include "common/unx/psfield.h"
#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "apigetw.cpp";

enum : uint32 { API_EXPBUF_SMALL = 32768, API_EXPBUF_LARGE = 1048564 };
enum { API_EXPAND_BITS = 16, API_STATUS_AT = 12, API_STATUS_ENDED = 5 };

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
            rc = (int16)HVK_RC_MORE_DATA;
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

static void freeExpansion(ApiGetInfo *gi)
{
    if (gi->expBuf != nullptr) {
        HV_FREE(gi->expBuf);
        gi->expBuf = nullptr;
    }
    gi->expBufSize = 0;
    gi->expanded = 0;
}

void InitGetInfo(ApiGetInfo *gi)
{
    freeExpansion(gi);
    if (gi->expander != nullptr) {
        cmDeleteExpansion(gi->expander);
        gi->expander = nullptr;
    }
    gi->firstData = 1;
    gi->compressed = 0;
    gi->hadData = 0;
    gi->objEnded = 0;
    gi->pend = API_PEND_NONE;
    gi->flushDone = 0;
    gi->leftSrc = nullptr;
    gi->leftOff = gi->leftEnd = 0;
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

static uint32 roomOf(const DataBlk *block)
{
    return block->bufferLen - block->numBytes;
}

// Plain bytes of the verb in the session's buffer: what does not fit waits there.
static int16 writePlain(ApiGetInfo *gi, const uint8 *bytes, uint32 length, DataBlk *block)
{
    uint32 taken = 0;
    int16 rc = ApiWrite(gi, bytes, length, block, &taken);
    if (rc == (int16)HVK_RC_MORE_DATA) {
        gi->pend = API_PEND_VERB;
        gi->leftSrc = bytes;
        gi->leftOff = taken;
        gi->leftEnd = length;
    }
    return rc;
}

// Expander output from expBuf[from]: 0 when all of it is out, 2200 when it waits (kind).
static int16 writeExpanded(ApiGetInfo *gi, uint32 from, DataBlk *block, uint16 kind)
{
    uint32 taken = 0;
    int16 rc = ApiWrite(gi, gi->expBuf + from, gi->expanded - from, block, &taken);
    if (rc == (int16)HVK_RC_MORE_DATA) {
        gi->pend = kind;
        gi->leftOff = from + taken;
    }
    return rc;
}

// The expander reads on in the verb it was last given (input null) or in this one.
static int16 expandVerb(ApiGetInfo *gi, Sess_o *sess, const uint8 *in, uint32 length,
                        DataBlk *block)
{
    for (;;) {
        uint32 produced = gi->expanded;
        int status = 0;
        RetCode rc = gi->expander->cmExpandData(gi->expander, in, length, gi->expBuf,
                                                gi->expBufSize, &produced, &status);
        if (rc == RC_CM_BAD_MAGIC && !gi->hadData) {
            TRACE(TR_API, "Assumed compressed file not compressed\n");
            TRACE(TR_API, "Restoring file data without expanding\n");
            gi->compressed = 0;
            freeExpansion(gi);
            gi->hadData = 1;
            return in != nullptr ? writePlain(gi, in, length, block) : (int16)0;
        }
        if (rc == RC_CM_BITS_TOO_BIG) {
            TRACE(TR_API, "File was compressed with more LZW bits than this\n");
            TRACE(TR_API, "expander could handle.\n");
            freeExpansion(gi);
            gi->objEnded = 1;
            RetCode drained = sess != nullptr ? cuFlushServerStream(sess) : 0;
            if (drained == 0)
                gi->txnOpen = 0;
            return drained != 0 ? (int16)drained : (int16)RC_CM_BITS_TOO_BIG;
        }
        if (rc != 0) {
            // A damaged stream (or data after its end) is never delivered as complete.
            TRACE(TR_API, "RestoreObj: expander rc = %d\n", (int)rc);
            gi->objEnded = 1;
            return (int16)(rc == RC_FINISHED ? RC_SDB_VERSION : rc);
        }
        gi->hadData = 1;
        gi->expanded = produced;
        if (status != CM_STATUS_OUTPUT)
            return 0;
        int16 wrc = writeExpanded(gi, 0, block, API_PEND_EXPAND);
        if (wrc != 0)
            return wrc;
        gi->expanded = 0;
        if (roomOf(block) == 0) {
            // Full just now: the expander still has input to read on the next call.
            gi->pend = API_PEND_EXPAND;
            gi->leftOff = 0;
            return (int16)HVK_RC_MORE_DATA;
        }
        in = nullptr;
        length = 0;
    }
}

// The object's end: the expander's last bytes, then the server's status.
static int16 finishObject(ApiGetInfo *gi, DataBlk *block)
{
    while (gi->compressed && gi->hadData && !gi->flushDone && gi->expander != nullptr &&
           gi->expBuf != nullptr) {
        uint32 produced = gi->expanded;
        int status = 0;
        RetCode rc = gi->expander->cmExpandData(gi->expander, nullptr, 0, gi->expBuf,
                                                gi->expBufSize, &produced, &status);
        if (rc != 0 && rc != RC_FINISHED) {
            TRACE(TR_API, "Got a rc = %d\n", (int)rc);
            gi->objEnded = 1;
            return (int16)rc;
        }
        gi->expanded = produced;
        gi->flushDone = rc == RC_FINISHED || status != CM_STATUS_OUTPUT;
        int16 wrc = writeExpanded(gi, 0, block, API_PEND_FLUSH);
        if (wrc != 0)
            return wrc;
        gi->expanded = 0;
        if (!gi->flushDone && roomOf(block) == 0) {
            gi->pend = API_PEND_FLUSH;
            gi->leftOff = 0;
            return (int16)HVK_RC_MORE_DATA;
        }
    }
    freeExpansion(gi);
    gi->objEnded = 1;
    gi->pend = API_PEND_NONE;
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
    int16 rc;
    switch (gi->pend) {
    case API_PEND_VERB: {
        uint32 taken = 0;
        rc = ApiWrite(gi, gi->leftSrc + gi->leftOff, gi->leftEnd - gi->leftOff, block, &taken);
        gi->leftOff += taken;
        if (rc != 0)
            return rc;
        gi->pend = API_PEND_NONE;
        return 0;
    }
    case API_PEND_EXPAND:
        rc = writeExpanded(gi, gi->leftOff, block, API_PEND_EXPAND);
        if (rc != 0)
            return rc;
        gi->expanded = 0;
        gi->pend = API_PEND_NONE;
        if (roomOf(block) == 0) {
            gi->pend = API_PEND_EXPAND;
            gi->leftOff = 0;
            return (int16)HVK_RC_MORE_DATA;
        }
        return expandVerb(gi, sess, nullptr, 0, block);
    case API_PEND_FLUSH:
        rc = writeExpanded(gi, gi->leftOff, block, API_PEND_FLUSH);
        if (rc != 0)
            return rc;
        gi->expanded = 0;
        gi->pend = API_PEND_NONE;
        if (!gi->flushDone && roomOf(block) == 0) {
            gi->pend = API_PEND_FLUSH;
            gi->leftOff = 0;
            return (int16)HVK_RC_MORE_DATA;
        }
        return finishObject(gi, block);
    default:
        return 0;
    }
}

// The object's first data verb: its flag byte says whether an LZW stream follows.
static int16 startData(ApiGetInfo *gi, Sess_o *sess, hvBool_t largeBuffers, uint8 flag)
{
    gi->firstData = 0;
    gi->compressed = flag != 0;
    if (!gi->compressed)
        return 0;
    TRACE(TR_API, "Expanding file while restoring\n");
    gi->expander = cmNewExpansion();
    gi->expBufSize = largeBuffers ? API_EXPBUF_LARGE : API_EXPBUF_SMALL;
    gi->expBuf = gi->expander != nullptr ? static_cast<uint8 *>(HV_CALLOC(1, (int32)gi->expBufSize))
                                         : nullptr;
    RetCode rc = gi->expBuf == nullptr ? RC_NO_MEMORY
                                       : gi->expander->cmInitExpand(gi->expander, API_EXPAND_BITS);
    if (rc == 0)
        return 0;
    freeExpansion(gi);
    gi->objEnded = 1;
    RetCode drained = sess != nullptr ? cuFlushServerStream(sess) : 0;
    if (drained == 0)
        gi->txnOpen = 0;
    return drained != 0 ? (int16)drained : (int16)rc;
}

int16 apiTakeVerb(ApiGetInfo *gi, Sess_o *sess, hvBool_t largeBuffers, const uint8 *verb,
                  uint32 code, uint32 headerSize, uint32 length, DataBlk *block)
{
    const uint8 *payload = verb + headerSize;
    uint32 n = length - headerSize;
    switch (code) {
    case VB_Data:
    case VB_ExtendedData: {
        if (gi->firstData) {
            if (n == 0)
                return 0;
            int16 rc = startData(gi, sess, largeBuffers, payload[0]);
            if (rc != 0)
                return rc;
            payload++;
            n--;
        }
        if (gi->compressed)
            return n > 0 ? expandVerb(gi, sess, payload, n, block) : (int16)0;
        gi->hadData = 1;
        return writePlain(gi, payload, n, block);
    }
    case VB_PartialObjData:
        // Plain bytes of the range, without flag byte or stream structure.
        gi->firstData = 0;
        gi->hadData = 1;
        gi->streamHdrRead = 1;
        gi->inDataBlock = 1;
        gi->hdrGathered = 0;
        gi->remaining = n;
        gi->unbounded = 0;
        return n > 0 ? writePlain(gi, payload, n, block) : (int16)0;
    case VB_EndObjData:
        gi->endStatus = length > API_STATUS_AT ? verb[API_STATUS_AT] : 0;
        if (length <= API_STATUS_AT)
            return (int16)RC_PROTOCOL_ERROR;
        return finishObject(gi, block);
    default:
        return (int16)RC_UNKNOWN_ERROR;
    }
}
