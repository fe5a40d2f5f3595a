// Object data writer: the data verbs' framing, the compression indicator, the LZW stream and the grew rule.
#include "common/ba/odwrite.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/sessverb.h"
#include "common/cu/cuverbs.h"
#include "common/mem/hvkem.h"
#include "common/unx/psfield.h"
#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "odwrite.cpp";

void odPutDataHeader(uint8 *verb, uint32 headerLen, uint32 count)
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

uint32 odHeaderLen(Sess_o *sess)
{
    return sess->sessGetBool(sess, SATTR_LARGEBUFFERS) ? (uint32)VB_EXT_HDR : (uint32)VB_SHORT_HDR;
}

static RetCode sendThroughSession(odWriter_t *w, uint32 total)
{
    (void)total;
    return w->sess->sessSendVerb(w->sess, w->verb);
}

odWriter_t *new_odWriter(Sess_o *sess, uint8 *verb, uint32 headerLen, uint32 room,
                         uint8 indicator, int traceFlag)
{
    odWriter_t *w = static_cast<odWriter_t *>(HV_CALLOC(1, sizeof(odWriter_t)));
    if (w == nullptr)
        return nullptr;
    w->sendVerb = sendThroughSession;
    w->sess = sess;
    w->verb = verb;
    w->headerLen = headerLen;
    w->room = room;
    w->indicator = indicator;
    w->leadPending = bTrue;
    w->traceFlag = traceFlag;
    return w;
}

void delete_odWriter(odWriter_t *w)
{
    if (w == nullptr)
        return;
    cmDeleteCompression(w->cm);
    HV_FREE(w);
}

// Frames the count payload bytes in the verb and sends it.
static RetCode sendPayload(odWriter_t *w, uint32 count)
{
    if (w->beforeSend != nullptr) {
        RetCode rc = w->beforeSend(w);
        if (rc != 0)
            return rc;
    }
    odPutDataHeader(w->verb, w->headerLen, count);
    TRACE_NLS(w->traceFlag, 21716, (unsigned)(count + w->headerLen), (unsigned)count);
    RetCode rc = w->sendVerb(w, count + w->headerLen);
    if (rc != 0)
        return rc;
    w->sentAny = bTrue;
    return 0;
}

uint8 *odPlainArea(odWriter_t *w, uint32 *fits)
{
    const uint32 lead = w->leadPending ? 1 : 0;
    *fits = w->room - lead;
    return w->verb + w->headerLen + lead;
}

RetCode odPlainSend(odWriter_t *w, uint32 count)
{
    if (w->leadPending) {
        w->verb[w->headerLen] = w->indicator;
        count++;
    }
    RetCode rc = sendPayload(w, count);
    if (rc != 0)
        return rc;
    w->bytesIn += w->leadPending ? count - 1 : count;
    w->bytesOut += count;
    w->leadPending = bFalse;
    return 0;
}

RetCode odStartLzw(odWriter_t *w, Compression *cm, int bits)
{
    w->cm = cm;
    if (cm == nullptr)
        return RC_NO_MEMORY;
    RetCode rc = cm->cmInitCompress(cm, bits);
    if (rc != 0)
        return rc;
    // Until the first verb goes, its first payload byte is kept for the indicator.
    w->out = w->verb + w->headerLen + 1;
    w->outRoom = w->room - 1;
    return 0;
}

// Sends the compressor's count bytes that stand in the verb. The stream may be larger than what
// it stands for only when the caller asked for that; otherwise the caller can still send the
// object plain as long as nothing went.
static RetCode sendCompressed(odWriter_t *w, uint32 count)
{
    const bool always = w->compressAlways != 0;
    if (w->leadPending) {
        if (w->bytesIn < count && !always) {
            TRACE_NLS(w->traceFlag, 21714, (unsigned long)w->bytesIn, (unsigned)count);
            return w->grewRc;
        }
        w->verb[w->headerLen] = w->indicator;
        count++;
    }
    const uint64 after = w->bytesOut + count;
    if (after > w->bytesIn && !always) {
        TRACE_NLS(w->traceFlag, 21715, (unsigned long)w->bytesIn, (unsigned long)after);
        return w->grewRc;
    }
    RetCode rc = sendPayload(w, count);
    if (rc != 0)
        return rc;
    w->bytesOut = after;
    w->leadPending = bFalse;
    w->out = w->verb + w->headerLen;
    w->outRoom = w->room;
    return 0;
}

RetCode odCompress(odWriter_t *w, const uint8 *in, uint32 len)
{
    if (w->finished)
        return 0;
    w->bytesIn += len;
    for (;;) {
        uint32 produced = 0;
        int status = 0;
        RetCode rc = w->cm->cmCompressData(w->cm, in, len, w->out, w->outRoom, &produced,
                                           &status);
        if (rc == RC_FINISHED) {
            w->finished = bTrue;
            return 0;
        }
        if (rc != 0) {
            w->cmFailed = bTrue;
            return rc;
        }
        if (status == CM_STATUS_NEED_INPUT)
            return 0;
        if (status == CM_STATUS_OUTPUT && produced > 0) {
            rc = sendCompressed(w, produced);
            if (rc != 0)
                return rc;
        }
        // Output taken (or none yet): the compressor goes on with the same input.
    }
}
