// LZW compression object: hashes the input into codes and packs them into groups.
#include "common/ut/cmcompr.h"

#include <cstring>

#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cmcompr.cpp";

namespace {

const int32 tabSizeArr[] = {631, 1277, 2503, 5003, 10007, 20011, 40031, 80071};

const uint32 CLEAR_CODE = 256;
const uint32 FIRST_CODE = 257;
const uint32 HASH_EMPTY = 0xFFFFFFFFu;   // keys never have the high bit set

enum {
    CS_START = 1, CS_OUT_FULL = 2, CS_OUT_FULL_CLEAR = 3, CS_LAST_GROUP = 4,
    CS_IN_EMPTY = 5, CS_FINISHED = 6
};

// OutputCode results.
enum { OC_OK = 1, OC_FULL = 3 };

} // namespace

struct cmCompState {
    int32 hsize;
    uint32 nBits, maxBits, maxCode, maxMaxCode, freeEnt;
    uint8 *out;
    uint32 outPos, outLen, inPos;
    uint32 offset;            // bits used in the group
    uint8 group[12];
    uint32 *htab;
    uint16 *codetab;
    int32 allocSize;          // entries of htab/codetab, 0 when there are none
    uint32 pendLen;           // bytes of group still owed to the next output buffer, 0 = none
    int state;
    uint32 hshift;
    uint32 ent;               // current prefix code
};

// Writes len bytes of the group, or keeps them for the next buffer. The byte count is
// fixed here: the width may grow before the pending copy is made.
static void emitGroup(cmCompState *s, uint32 len)
{
    if (s->outLen - s->outPos > len) {
        memcpy(s->out + s->outPos, s->group, len);
        s->outPos += len;
        memset(s->group, 0, sizeof s->group);
    } else {
        s->pendLen = len;
    }
    s->offset = 0;
}

// Places a code (or flushes the partial group for code -1). Returns OC_FULL when a group
// had to be kept back because the output buffer is full.
static int OutputCode(cmCompState *s, int32 code)
{
    if (s->pendLen) {
        // A taken buffer holds at least one widest group, so this copy always fits.
        memcpy(s->out + s->outPos, s->group, s->pendLen);
        s->outPos += s->pendLen;
        s->pendLen = 0;
        memset(s->group, 0, sizeof s->group);
    }
    if (code >= 0) {
        const uint32 n = s->nBits;
        uint8 *bp = s->group + (s->offset >> 3);
        const uint32 r = s->offset & 7;
        const uint32 v = (uint32)code << r;
        bp[0] |= (uint8)v;
        if (r + n > 8) {
            bp[1] |= (uint8)(v >> 8);
            if (r + n > 16)
                bp[2] |= (uint8)(v >> 16);
        }
        s->offset += n;
        if (s->offset == n * 8)
            emitGroup(s, n);
        // The reader notices a width change only when it starts its next group, so the
        // group in progress goes out whole. The width changes even when it is empty.
        if (s->freeEnt > s->maxCode || (uint32)code == CLEAR_CODE) {
            if (s->offset > 0)
                emitGroup(s, n);
            if ((uint32)code == CLEAR_CODE) {
                s->nBits = 9;
                s->maxCode = 511;
            } else {
                s->nBits++;
                s->maxCode = s->nBits == s->maxBits ? s->maxMaxCode : (1u << s->nBits) - 1;
                TRACE_NLS(TR_COMPRESS, 22175, (int)s->nBits);
            }
        }
    } else if (s->offset > 0) {
        emitGroup(s, (s->offset + 7) / 8);
    }
    return s->pendLen ? OC_FULL : OC_OK;
}

static void clearHash(cmCompState *s)
{
    memset(s->htab, 0xFF, (size_t)s->hsize * sizeof(uint32));
}

static RetCode cmEndCompress(Compression *obj)
{
    cmCompState *s = obj->state;
    if (s == nullptr)
        return RC_OK;
    if (s->htab)
        HV_FREE(s->htab);
    if (s->codetab)
        HV_FREE(s->codetab);
    s->htab = nullptr;
    s->codetab = nullptr;
    s->allocSize = 0;
    return RC_OK;
}

static RetCode cmInitCompress(Compression *obj, int maxBits)
{
    cmCompState *s = obj->state;
    const uint32 m = maxBits < 10 ? 9 : maxBits >= 12 ? 12 : (uint32)maxBits;
    const int32 hsize = tabSizeArr[m - 9];
    // A table sized for another width would be probed out of its bounds: size it anew.
    if (s->htab && s->allocSize != hsize)
        cmEndCompress(obj);
    if (s->htab == nullptr) {
        s->htab = (uint32 *)HV_MALLOC(hsize * (int32)sizeof(uint32));
        s->codetab = (uint16 *)HV_MALLOC(hsize * (int32)sizeof(uint16));
        if (s->htab == nullptr || s->codetab == nullptr) {
            cmEndCompress(obj);
            return RC_NO_MEMORY;
        }
        s->allocSize = hsize;
    }
    s->hsize = hsize;
    s->maxBits = m;
    s->maxMaxCode = 1u << m;
    s->hshift = m - 8;
    clearHash(s);
    s->nBits = 9;
    s->maxCode = 511;
    s->freeEnt = FIRST_CODE;
    s->offset = 0;
    s->pendLen = 0;
    memset(s->group, 0, sizeof s->group);
    s->out = nullptr;
    s->outPos = s->outLen = s->inPos = 0;
    s->ent = 0;
    s->state = CS_START;
    TRACE(TR_COMPRESS, "cmInitCompress: maximum width %u, hash size %d\n", m, hsize);
    return RC_OK;
}

static bool takeOutput(cmCompState *s, uint8 *out, uint32 outLen)
{
    if (out == nullptr || outLen < cmMinCompressOut)
        return false;
    s->out = out;
    s->outLen = outLen;
    s->outPos = 0;
    return true;
}

// Runs the input from s->inPos. Returns with *status set; state says where to resume.
static RetCode compressLoop(cmCompState *s, const uint8 *in, uint32 inLen,
                            uint32 *produced, int *status)
{
    const uint32 *htab = s->htab;
    const int32 hsize = s->hsize;
    const uint32 hshift = s->hshift;
    uint32 ent = s->ent;
    uint32 pos = s->inPos;

    while (pos < inLen) {
        const uint32 c = in[pos++];
        const uint32 fcode = (c << 16) | ent;
        int32 h = (int32)((c << hshift) ^ ent);
        if (htab[h] == fcode) {
            ent = s->codetab[h];
            continue;
        }
        if (htab[h] != HASH_EMPTY) {
            const int32 d = h == 0 ? 1 : hsize - h;
            bool found = false;
            for (;;) {
                h -= d;
                if (h < 0)
                    h += hsize;
                if (htab[h] == fcode) {
                    found = true;
                    break;
                }
                if (htab[h] == HASH_EMPTY)
                    break;
            }
            if (found) {
                ent = s->codetab[h];
                continue;
            }
        }
        int rc = OutputCode(s, (int32)ent);
        ent = c;
        if (s->freeEnt < s->maxMaxCode) {
            s->codetab[h] = (uint16)s->freeEnt++;
            s->htab[h] = fcode;
        } else {
            // No ratio test: the table is emptied only when it is full.
            clearHash(s);
            s->freeEnt = FIRST_CODE;
            if (rc == OC_FULL) {
                // The clear code must follow the kept group, so it goes first next time.
                s->ent = ent;
                s->inPos = pos;
                s->state = CS_OUT_FULL_CLEAR;
                *produced = s->outPos;
                *status = CM_STATUS_OUTPUT;
                return RC_OK;
            }
            rc = OutputCode(s, (int32)CLEAR_CODE);
        }
        if (rc == OC_FULL) {
            s->ent = ent;
            s->inPos = pos;
            s->state = CS_OUT_FULL;
            *produced = s->outPos;
            *status = CM_STATUS_OUTPUT;
            return RC_OK;
        }
    }
    s->ent = ent;
    s->inPos = 0;
    s->state = CS_IN_EMPTY;
    *produced = s->outPos;
    *status = CM_STATUS_NEED_INPUT;
    return RC_OK;
}

static RetCode cmCompressData(Compression *obj, const uint8 *in, uint32 inLen,
                              uint8 *out, uint32 outLen, uint32 *produced, int *status)
{
    cmCompState *s = obj->state;
    const bool noInput = in == nullptr || inLen == 0;
    *produced = 0;
    TRACE(TR_COMPRESS, "cmCompressData: state %d, input %u bytes, output %u bytes\n",
          s ? s->state : -1, noInput ? 0 : inLen, outLen);
    if (s == nullptr || s->htab == nullptr) {
        trLogPrintf(trSrcFile, __LINE__, TR_COMPRESS,
                    "cmCompressData: Invalid compress state: compressState = %d\n", s ? s->state : -1);
        return RC_CM_BAD_STATE;
    }

    switch (s->state) {
    case CS_START:
        if (noInput) {
            s->state = CS_FINISHED;
            *status = CM_STATUS_DONE;
            return RC_FINISHED;
        }
        if (!takeOutput(s, out, outLen))
            return RC_INVALID_PARM;
        s->out[0] = 0xF1;
        s->out[1] = 0xD9;
        s->out[2] = (uint8)(s->maxBits | 0xC0);
        s->outPos = 3;
        s->ent = in[0];
        s->inPos = 1;
        return compressLoop(s, in, inLen, produced, status);

    case CS_OUT_FULL:
        if (!takeOutput(s, out, outLen))
            return RC_INVALID_PARM;
        return compressLoop(s, noInput ? nullptr : in, noInput ? 0 : inLen, produced, status);

    case CS_OUT_FULL_CLEAR:
        if (!takeOutput(s, out, outLen))
            return RC_INVALID_PARM;
        if (OutputCode(s, (int32)CLEAR_CODE) == OC_FULL) {
            s->state = CS_OUT_FULL;
            *produced = s->outPos;
            *status = CM_STATUS_OUTPUT;
            return RC_OK;
        }
        return compressLoop(s, noInput ? nullptr : in, noInput ? 0 : inLen, produced, status);

    case CS_LAST_GROUP:
        if (!takeOutput(s, out, outLen))
            return RC_INVALID_PARM;
        // Only the kept group remains and an empty buffer holds it.
        OutputCode(s, -1);
        s->state = CS_FINISHED;
        *produced = s->outPos;
        *status = CM_STATUS_OUTPUT;
        return RC_OK;

    case CS_IN_EMPTY:
        if (!noInput) {
            s->inPos = 0;
            return compressLoop(s, in, inLen, produced, status);
        }
        // The end: the last prefix, then the partial group. When the prefix's group had to
        // be kept back the flush waits for the next buffer, or it would overrun this one.
        if (OutputCode(s, (int32)s->ent) == OC_FULL || OutputCode(s, -1) == OC_FULL)
            s->state = CS_LAST_GROUP;
        else
            s->state = CS_FINISHED;
        *produced = s->outPos;
        *status = CM_STATUS_OUTPUT;
        return RC_OK;

    case CS_FINISHED:
        *status = CM_STATUS_DONE;
        return RC_FINISHED;

    default:
        trLogPrintf(trSrcFile, __LINE__, TR_COMPRESS,
                    "cmCompressData: Invalid compress state: compressState = %d\n", s->state);
        return RC_CM_BAD_STATE;
    }
}

Compression *cmNewCompression()
{
    Compression *obj = (Compression *)HV_CALLOC(1, sizeof(Compression));
    if (obj == nullptr)
        return nullptr;
    obj->state = (cmCompState *)HV_CALLOC(1, sizeof(cmCompState));
    if (obj->state == nullptr) {
        HV_FREE(obj);
        return nullptr;
    }
    obj->cmInitCompress = cmInitCompress;
    obj->cmCompressData = cmCompressData;
    obj->cmEndCompress = cmEndCompress;
    return obj;
}

void cmDeleteCompression(Compression *obj)
{
    if (obj == nullptr)
        return;
    obj->cmEndCompress(obj);
    HV_FREE(obj->state);
    HV_FREE(obj);
}
