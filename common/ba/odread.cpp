// Object data reader: the compression indicator, plain bytes and the LZW expansion into a sink, with what a stopped sink left waiting.
#include "common/ba/odread.h"
#include "common/mem/hvkem.h"
#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

[[maybe_unused]] static const char trSrcFile[] = "odread.cpp";

RetCode odExpandStep(odReader_t *r, const uint8 *in, uint32 len, uint32 *produced, int *status)
{
    return r->ex->cmExpandData(r->ex, in, len, r->out, r->outSize, produced, status);
}

odReader_t *new_odReader(uint32 outSize, int traceFlag)
{
    odReader_t *r = static_cast<odReader_t *>(HV_CALLOC(1, sizeof(odReader_t)));
    if (r == nullptr)
        return nullptr;
    r->expand = odExpandStep;
    r->outSize = outSize;
    r->traceFlag = traceFlag;
    return r;
}

void delete_odReader(odReader_t *r)
{
    if (r == nullptr)
        return;
    odReadRelease(r);
    HV_FREE(r);
}

RetCode odReadPrepare(odReader_t *r)
{
    if (r->ex == nullptr)
        r->ex = cmNewExpansion();
    if (r->ex != nullptr && r->out == nullptr)
        r->out = static_cast<uint8 *>(HV_MALLOC((int32)r->outSize));
    return r->ex != nullptr && r->out != nullptr ? 0 : (RetCode)RC_NO_MEMORY;
}

void odReadRelease(odReader_t *r)
{
    if (r->ex != nullptr) {
        cmDeleteExpansion(r->ex);
        r->ex = nullptr;
    }
    if (r->out != nullptr) {
        HV_FREE(r->out);
        r->out = nullptr;
    }
    r->outHeld = 0;
}

void odReadReset(odReader_t *r)
{
    r->outHeld = 0;
    r->expandStatus = 0;
    r->begun = bFalse;
    r->compressed = bFalse;
    r->fed = bFalse;
    r->ending = bFalse;
    r->ended = bFalse;
    r->expandFailed = bFalse;
    r->waiting = OD_WAIT_NONE;
    r->left = nullptr;
    r->leftLen = 0;
    r->outFrom = 0;
}

RetCode odReadBegin(odReader_t *r, const uint8 **payload, uint32 *len)
{
    if (r->begun || *len == 0)
        return 0;
    const uint8 indicator = **payload;
    (*payload)++;
    (*len)--;
    r->begun = bTrue;
    r->compressed = indicator != 0;
    if (!r->compressed)
        return 0;
    RetCode rc = odReadPrepare(r);
    if (rc == 0)
        rc = r->ex->cmInitExpand(r->ex, OD_EXPAND_BITS);
    return rc;
}

// Bytes as they came; what the sink leaves waits in the verb.
static RetCode plainOut(odReader_t *r, const uint8 *bytes, uint32 len)
{
    uint32 taken = 0;
    RetCode rc = len > 0 ? r->sink(r, bytes, len, &taken) : 0;
    if (rc != 0) {
        r->waiting = OD_WAIT_VERB;
        r->left = bytes + taken;
        r->leftLen = len - taken;
    }
    return rc;
}

// The expander's output from out[from]; what the sink leaves waits there.
static RetCode outputOut(odReader_t *r, uint32 from)
{
    uint32 taken = 0;
    RetCode rc = r->outHeld > from ? r->sink(r, r->out + from, r->outHeld - from, &taken) : 0;
    if (rc != 0) {
        r->waiting = OD_WAIT_OUTPUT;
        r->outFrom = from + taken;
        return rc;
    }
    r->outHeld = 0;
    return 0;
}

// Whether the expander may go on after its output was taken: the sink has room for more.
static RetCode roomToGoOn(odReader_t *r)
{
    RetCode rc = r->noRoom != nullptr ? r->noRoom(r) : 0;
    if (rc != 0) {
        r->waiting = OD_WAIT_OUTPUT;
        r->outFrom = 0;
    }
    return rc;
}

// Runs the expander over in (null: on where it stands) until it wants more input or, at the
// object's end, until its stream is complete. Each step is called with the same input, as the
// expander asks: it keeps its place in the input while it hands out a full buffer.
static RetCode expandOn(odReader_t *r, const uint8 *in, uint32 len)
{
    for (;;) {
        uint32 produced = 0;
        int status = 0;
        RetCode rc = r->expand(r, in, len, &produced, &status);
        if (rc == RC_FINISHED && r->ending) {
            r->ended = bTrue;
            return 0;
        }
        if (rc == RC_CM_BAD_MAGIC && r->plainOnBadMagic && !r->fed && !r->ending) {
            TRACE(r->traceFlag, "Assumed compressed file not compressed\n");
            TRACE(r->traceFlag, "Restoring file data without expanding\n");
            r->compressed = bFalse;
            odReadRelease(r);
            return in != nullptr ? plainOut(r, in, len) : 0;
        }
        if (rc != 0) {
            // A damaged stream, or bytes behind its end: never handed on as the object's.
            r->expandFailed = bTrue;
            return rc;
        }
        r->fed = bTrue;
        r->outHeld = produced;
        r->expandStatus = status;
        if (status != CM_STATUS_OUTPUT && !r->ending)
            return 0;           // the output collects until the buffer is full
        rc = outputOut(r, 0);
        if (rc != 0)
            return rc;
        if (status != CM_STATUS_OUTPUT) {
            r->ended = bTrue;
            return 0;
        }
        rc = roomToGoOn(r);
        if (rc != 0)
            return rc;
    }
}

RetCode odReadVerb(odReader_t *r, const uint8 *payload, uint32 len)
{
    if (!r->begun) {
        RetCode rc = odReadBegin(r, &payload, &len);
        if (rc != 0 || !r->begun)
            return rc;
    }
    if (!r->compressed)
        return plainOut(r, payload, len);
    // An empty input would tell the expander that its stream has ended.
    return len > 0 ? expandOn(r, payload, len) : 0;
}

RetCode odReadPlain(odReader_t *r, const uint8 *bytes, uint32 len)
{
    r->begun = bTrue;
    return plainOut(r, bytes, len);
}

RetCode odReadEnd(odReader_t *r)
{
    if (r->ended)
        return 0;
    if (!r->compressed || r->ex == nullptr) {
        r->ended = bTrue;
        return 0;
    }
    r->ending = bTrue;
    return expandOn(r, nullptr, 0);
}

RetCode odReadResume(odReader_t *r)
{
    const int waiting = r->waiting;
    r->waiting = OD_WAIT_NONE;
    if (waiting == OD_WAIT_VERB)
        return plainOut(r, r->left, r->leftLen);
    if (waiting != OD_WAIT_OUTPUT)
        return 0;
    RetCode rc = outputOut(r, r->outFrom);
    if (rc != 0)
        return rc;
    if (r->ending && r->expandStatus != CM_STATUS_OUTPUT) {
        r->ended = bTrue;
        return 0;
    }
    rc = roomToGoOn(r);
    if (rc != 0)
        return rc;
    return expandOn(r, nullptr, 0);
}
