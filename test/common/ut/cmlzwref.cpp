// The LZW coders as they were before the table and loop were rewritten, kept only as the
// reference the rewritten ones must match byte for byte and status for status.
#include "test/common/ut/cmlzwref.h"

#include <cstring>

#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cmlzwref.cpp";

namespace lzwref {
namespace comp {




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

struct RefCompState {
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
static void emitGroup(RefCompState *s, uint32 len)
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
static int OutputCode(RefCompState *s, int32 code)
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

static void clearHash(RefCompState *s)
{
    memset(s->htab, 0xFF, (size_t)s->hsize * sizeof(uint32));
}

static RetCode cmEndCompress(Compression *obj)
{
    RefCompState *s = (RefCompState *)(void *)obj->state;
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
    RefCompState *s = (RefCompState *)(void *)obj->state;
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

static bool takeOutput(RefCompState *s, uint8 *out, uint32 outLen)
{
    if (out == nullptr || outLen < cmMinCompressOut)
        return false;
    s->out = out;
    s->outLen = outLen;
    s->outPos = 0;
    return true;
}

// Runs the input from s->inPos. Returns with *status set; state says where to resume.
static RetCode compressLoop(RefCompState *s, const uint8 *in, uint32 inLen,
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
    RefCompState *s = (RefCompState *)(void *)obj->state;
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

Compression *refNewCompression()
{
    Compression *obj = (Compression *)HV_CALLOC(1, sizeof(Compression));
    if (obj == nullptr)
        return nullptr;
    obj->state = (::cmCompState *)HV_CALLOC(1, sizeof(RefCompState));
    if (obj->state == nullptr) {
        HV_FREE(obj);
        return nullptr;
    }
    obj->cmInitCompress = cmInitCompress;
    obj->cmCompressData = cmCompressData;
    obj->cmEndCompress = cmEndCompress;
    return obj;
}

void refDeleteCompression(Compression *obj)
{
    if (obj == nullptr)
        return;
    obj->cmEndCompress(obj);
    HV_FREE(obj->state);
    HV_FREE(obj);
}

} // namespace comp

namespace expn {




namespace {

const uint32 CLEAR_CODE = 256;
const uint32 FIRST_CODE = 257;

enum {
    ES_START = 1, ES_FIRST_CODE = 2, ES_IN_EMPTY = 3, ES_OUT_FULL = 4, ES_FINISHED = 5
};

// getCode results below zero.
enum { GC_NEED_INPUT = -1, GC_END = -2, GC_CORRUPT = -3 };

} // namespace

struct RefExpState {
    uint32 nBits;
    uint32 maxBits;           // the object's, then the stream's
    uint32 allocBits;         // width the tables were sized for, 0 when there are none
    uint32 streamBits;
    bool clearFlag;
    uint16 *prefix;
    uint8 *suffix;
    uint8 *stack;
    const uint8 *in;
    uint32 inPos, inLen;
    bool inputEnded;          // a call after status 2 came without input
    uint32 maxCode, maxMaxCode, freeEnt;
    int state;
    uint8 header[3];
    uint32 headerCount;
    int version;
    bool gathering;           // a group is being read and waits for more input
    bool lastPartial;         // the current group was cut short by the end of the data
    bool groupAfterClear;
    int32 offset, size;       // bit offset and usable bits of the current group
    uint32 groupBytes;
    // Two bytes beyond the widest group let a code be read with three byte loads.
    uint8 group[16 + 2];
    long codesRead;
    uint32 oldCode;
    uint32 finChar;
    uint32 stackTop;
    uint32 outCount;
    bool outOfSeqLogged;
    // Version 1 only.
    uint8 saved[16];
    uint8 replay[16];
    uint32 replayPos, replayCount;
    bool groupReplayed;       // the current group holds repeated bytes
    uint32 groupsAtWidth;
};

static RetCode cmEndExpand(Expansion *obj)
{
    RefExpState *s = (RefExpState *)(void *)obj->state;
    if (s == nullptr)
        return RC_OK;
    if (s->prefix)
        HV_FREE(s->prefix);
    if (s->suffix)
        HV_FREE(s->suffix);
    if (s->stack)
        HV_FREE(s->stack);
    s->prefix = nullptr;
    s->suffix = nullptr;
    s->stack = nullptr;
    s->allocBits = 0;
    return RC_OK;
}

static RetCode cmInitExpand(Expansion *obj, int maxBits)
{
    RefExpState *s = (RefExpState *)(void *)obj->state;
    const uint32 m = maxBits < 10 ? 9 : maxBits >= 16 ? 16 : (uint32)maxBits;
    // Tables of a narrower earlier stream would be overrun: size them for this width.
    if (s->prefix && s->allocBits < m)
        cmEndExpand(obj);
    if (s->prefix == nullptr) {
        const int32 n = (int32)1 << m;
        s->prefix = (uint16 *)HV_CALLOC(n, (int32)sizeof(uint16));
        s->suffix = (uint8 *)HV_CALLOC(n, 1);
        s->stack = (uint8 *)HV_MALLOC(n);
        if (s->prefix == nullptr || s->suffix == nullptr || s->stack == nullptr) {
            cmEndExpand(obj);
            return RC_NO_MEMORY;
        }
        s->allocBits = m;
    }
    s->maxBits = m;
    s->streamBits = 0;
    s->nBits = 9;
    s->maxCode = 511;
    s->maxMaxCode = 1u << m;
    s->freeEnt = FIRST_CODE;
    s->clearFlag = false;
    s->in = nullptr;
    s->inPos = s->inLen = 0;
    s->inputEnded = false;
    s->headerCount = 0;
    s->version = 2;
    s->gathering = false;
    s->lastPartial = false;
    s->groupAfterClear = false;
    s->offset = s->size = 0;
    s->groupBytes = 0;
    memset(s->group, 0, sizeof s->group);
    s->codesRead = 0;
    s->oldCode = s->finChar = 0;
    s->stackTop = 0;
    s->outCount = 0;
    s->outOfSeqLogged = false;
    memset(s->saved, 0, sizeof s->saved);
    s->replayPos = s->replayCount = 0;
    s->groupReplayed = false;
    s->groupsAtWidth = 0;
    s->state = ES_START;
    TRACE(TR_COMPRESS, "cmInitExpand: maximum width %u\n", m);
    return RC_OK;
}

// Starts a new group: applies a width change first, since the writer closed the group
// before it when the width grew or a clear code was placed. False for a corrupt stream.
static bool startGroup(RefExpState *s)
{
    uint32 oldBits = s->nBits;
    if (s->version == 1 && s->clearFlag) {
        // An earlier writer repeated part of the group that holds the clear code, unless
        // it matched the group kept when the table filled; read those bytes again. A
        // table takes thousands of codes to fill, so a clear among repeated bytes can only
        // be a corrupt stream, and replaying it again would never take new input.
        if (s->groupReplayed)
            return false;
        const uint32 m = s->maxBits;
        if (memcmp(s->group + 2, s->saved + 2, m - 2) != 0) {
            memcpy(s->replay, s->group + 2, m - 2);
            s->replayPos = 0;
            s->replayCount = m - 2;
        }
    }
    if (s->freeEnt > s->maxCode) {
        s->nBits++;
        s->maxCode = s->nBits == s->maxBits ? s->maxMaxCode : (1u << s->nBits) - 1;
    }
    s->groupAfterClear = s->clearFlag;
    if (s->clearFlag) {
        s->nBits = 9;
        s->maxCode = 511;
        s->clearFlag = false;
    }
    if (s->nBits != oldBits || s->groupAfterClear)
        s->groupsAtWidth = 0;
    s->gathering = true;
    s->groupBytes = 0;
    s->groupReplayed = false;
    return true;
}

// Next code of the stream, or GC_NEED_INPUT, GC_END (no more codes) or GC_CORRUPT.
static int32 getCode(RefExpState *s)
{
    for (;;) {
        if (!s->gathering) {
            if (!s->clearFlag && s->offset < s->size && s->freeEnt <= s->maxCode)
                break;
            if (s->lastPartial) {
                // A writer cuts only the last group, to the bytes its codes use, and never
                // cuts one that a width change or a clear code closed: anything else is a
                // stream that was cut off.
                const int32 leftover = (int32)s->groupBytes * 8 - s->offset;
                if (leftover >= 8 || s->clearFlag || s->freeEnt > s->maxCode)
                    return GC_CORRUPT;
                return GC_END;
            }
            if (!startGroup(s))
                return GC_CORRUPT;
        }
        while (s->groupBytes < s->nBits) {
            if (s->replayCount) {
                s->group[s->groupBytes++] = s->replay[s->replayPos++];
                s->replayCount--;
                s->groupReplayed = true;
            } else if (s->inPos < s->inLen) {
                s->group[s->groupBytes++] = s->in[s->inPos++];
            } else {
                break;
            }
        }
        if (s->groupBytes < s->nBits) {
            if (!s->inputEnded)
                return GC_NEED_INPUT;
            if (s->groupBytes == 0) {
                s->gathering = false;
                s->size = s->offset = 0;
                // A clear code is always followed by a code.
                return s->groupAfterClear ? GC_CORRUPT : GC_END;
            }
            s->lastPartial = true;
        }
        s->gathering = false;
        s->offset = 0;
        s->size = (int32)s->groupBytes * 8 - (int32)s->nBits + 1;
        if (s->version == 1 && ++s->groupsAtWidth == (1u << (s->maxBits - 4)))
            memcpy(s->saved, s->group, sizeof s->saved);
    }
    const uint8 *bp = s->group + (s->offset >> 3);
    const uint32 r = (uint32)s->offset & 7;
    const uint32 v = (uint32)bp[0] | (uint32)bp[1] << 8 | (uint32)bp[2] << 16;
    const int32 code = (int32)((v >> r) & ((1u << s->nBits) - 1));
    s->offset += (int32)s->nBits;
    s->codesRead++;
    return code;
}

// Moves decoded bytes to the output, last pushed first. False when the output is full.
static bool drainStack(RefExpState *s, uint8 *out, uint32 outLen)
{
    while (s->stackTop > 0 && s->outCount < outLen)
        out[s->outCount++] = s->stack[--s->stackTop];
    return s->stackTop == 0;
}

static RetCode failStream(RefExpState *s, RetCode rc, const char *why)
{
    TRACE(TR_COMPRESS, "cmExpandData: %s after %ld codes, stream refused (rc %u)\n",
          why, s->codesRead, rc);
    s->state = 0;
    return rc;
}

static RetCode expandLoop(RefExpState *s, uint8 *out, uint32 outLen, uint32 *produced, int *status)
{
    const uint32 stackCap = 1u << s->allocBits;
    for (;;) {
        if (!drainStack(s, out, outLen)) {
            s->state = ES_OUT_FULL;
            *produced = s->outCount;
            *status = CM_STATUS_OUTPUT;
            return RC_OK;
        }
        int32 got = getCode(s);
        if (got == GC_NEED_INPUT) {
            s->state = ES_IN_EMPTY;
            *produced = s->outCount;
            *status = CM_STATUS_NEED_INPUT;
            return RC_OK;
        }
        if (got == GC_END) {
            s->state = ES_FINISHED;
            *produced = s->outCount;
            *status = CM_STATUS_OUTPUT;
            return RC_OK;
        }
        if (got == GC_CORRUPT)
            return failStream(s, RC_CM_BAD_STATE, "corrupt or cut-off stream");

        uint32 code = (uint32)got;
        if (code == CLEAR_CODE) {
            for (uint32 i = 0; i < 256; i++)
                s->prefix[i] = 0;
            s->clearFlag = true;
            s->freeEnt = CLEAR_CODE;
            continue;
        }
        if (code > s->freeEnt) {
            // Logged once per stream: a damaged file must not flood the error log.
            if (!s->outOfSeqLogged) {
                trLogPrintf(trSrcFile, __LINE__, TR_COMPRESS,
                            "The %ldth code was found to be out of sequence.\n"
                            "The code (%d) was greater than (%d), the next available slot in the string table.\n",
                            s->codesRead, (int)code, (int)s->freeEnt);
                s->outOfSeqLogged = true;
            }
            code = s->freeEnt;
        }
        // The previous code is the one decoded, never a raw out-of-range value, so that
        // every entry made points at an entry that exists.
        const uint32 decoded = code;
        uint32 top = 0;
        if (code == s->freeEnt) {
            // A 9-bit stream reads 10-bit codes once its table is full; one naming the
            // entry past the table's end has nothing to stand for.
            if (code >= s->maxMaxCode)
                return failStream(s, RC_CM_BAD_STATE, "code past a full table");
            s->stack[top++] = (uint8)s->finChar;
            code = s->oldCode;
        }
        // A corrupt stream can link entries into a cycle: the stack bounds the walk.
        while (code >= 256) {
            if (top >= stackCap)
                return failStream(s, RC_CM_BAD_STATE, "string longer than the table");
            s->stack[top++] = s->suffix[code];
            code = s->prefix[code];
        }
        if (top >= stackCap)
            return failStream(s, RC_CM_BAD_STATE, "string longer than the table");
        s->finChar = s->suffix[code];
        s->stack[top++] = (uint8)s->finChar;
        s->stackTop = top;
        if (s->freeEnt < s->maxMaxCode) {
            s->prefix[s->freeEnt] = (uint16)s->oldCode;
            s->suffix[s->freeEnt] = (uint8)s->finChar;
            s->freeEnt++;
        }
        s->oldCode = decoded;
    }
}

// Reads the three header bytes as far as the input holds them. Returns 0 when complete,
// RC_MORE_DATA when more input is needed, or the stream's error code.
static RetCode readHeader(RefExpState *s)
{
    while (s->headerCount < 3 && s->inPos < s->inLen)
        s->header[s->headerCount++] = s->in[s->inPos++];
    if (s->headerCount < 3)
        return RC_MORE_DATA;
    if (s->header[0] != 0xF1 || s->header[1] != 0xD9)
        return failStream(s, RC_CM_BAD_MAGIC, "bad magic");
    s->version = (s->header[2] & 0x40) ? 2 : 1;
    const uint32 m = s->header[2] & 0x1F;
    // The width starts at 9: a narrower stream is not one of ours.
    if (m < 9)
        return failStream(s, RC_CM_BAD_MAGIC, "width below 9");
    if (m > s->maxBits) {
        TRACE_NLS(TR_COMPRESS, 20353, (int)m, (int)s->maxBits);
        return failStream(s, RC_CM_BITS_TOO_BIG, "stream wider than the object");
    }
    s->streamBits = m;
    s->maxBits = m;
    s->maxMaxCode = 1u << m;
    for (uint32 i = 0; i < 256; i++) {
        s->prefix[i] = 0;
        s->suffix[i] = (uint8)i;
    }
    s->freeEnt = FIRST_CODE;
    return RC_OK;
}

static void takeInput(RefExpState *s, const uint8 *in, uint32 inLen)
{
    if (in == nullptr || inLen == 0) {
        s->in = nullptr;
        s->inLen = 0;
        s->inputEnded = true;
    } else {
        s->in = in;
        s->inLen = inLen;
    }
    s->inPos = 0;
}

// The first code has no entry to make: it is a byte of its own.
static RetCode firstCode(RefExpState *s, uint8 *out, uint32 outLen, uint32 *produced, int *status)
{
    int32 got = getCode(s);
    if (got == GC_NEED_INPUT) {
        s->state = ES_FIRST_CODE;
        *produced = s->outCount;
        *status = CM_STATUS_NEED_INPUT;
        return RC_OK;
    }
    if (got < 0 || got > 255)
        return failStream(s, RC_CM_BAD_STATE, "no first byte");
    s->oldCode = s->finChar = (uint32)got;
    s->stack[0] = (uint8)got;
    s->stackTop = 1;
    return expandLoop(s, out, outLen, produced, status);
}

static RetCode cmExpandData(Expansion *obj, const uint8 *in, uint32 inLen,
                            uint8 *out, uint32 outLen, uint32 *produced, int *status)
{
    RefExpState *s = (RefExpState *)(void *)obj->state;
    const bool noInput = in == nullptr || inLen == 0;
    *produced = 0;
    TRACE(TR_COMPRESS, "cmExpandData: state %d, input %u bytes, output %u bytes\n",
          s ? s->state : -1, noInput ? 0 : inLen, outLen);
    if (s == nullptr || s->prefix == nullptr) {
        TRACE_NLS(TR_COMPRESS, 20358, s ? s->state : -1);
        return RC_CM_BAD_STATE;
    }
    if (out == nullptr)
        outLen = 0;

    switch (s->state) {
    case ES_START: {
        if (noInput) {
            // Only an empty stream may end before its header is complete.
            if (s->headerCount > 0)
                return failStream(s, RC_CM_BAD_MAGIC, "header cut off");
            s->state = ES_FINISHED;
            *status = CM_STATUS_DONE;
            return RC_FINISHED;
        }
        takeInput(s, in, inLen);
        RetCode rc = readHeader(s);
        if (rc == RC_MORE_DATA) {
            *status = CM_STATUS_NEED_INPUT;
            return RC_OK;
        }
        if (rc != RC_OK)
            return rc;
        return firstCode(s, out, outLen, produced, status);
    }
    case ES_FIRST_CODE:
        takeInput(s, in, inLen);
        return firstCode(s, out, outLen, produced, status);

    case ES_IN_EMPTY:
        takeInput(s, in, inLen);
        return expandLoop(s, out, outLen, produced, status);

    case ES_OUT_FULL:
        // A new, empty buffer; the input given before is read on.
        s->outCount = 0;
        return expandLoop(s, out, outLen, produced, status);

    case ES_FINISHED:
        *status = CM_STATUS_DONE;
        return RC_FINISHED;

    default:
        TRACE_NLS(TR_COMPRESS, 20358, s->state);
        return RC_CM_BAD_STATE;
    }
}

Expansion *refNewExpansion()
{
    Expansion *obj = (Expansion *)HV_CALLOC(1, sizeof(Expansion));
    if (obj == nullptr)
        return nullptr;
    obj->state = (::cmExpState *)HV_CALLOC(1, sizeof(RefExpState));
    if (obj->state == nullptr) {
        HV_FREE(obj);
        return nullptr;
    }
    obj->cmInitExpand = cmInitExpand;
    obj->cmExpandData = cmExpandData;
    obj->cmEndExpand = cmEndExpand;
    return obj;
}

void refDeleteExpansion(Expansion *obj)
{
    if (obj == nullptr)
        return;
    obj->cmEndExpand(obj);
    HV_FREE(obj->state);
    HV_FREE(obj);
}

} // namespace expn

Compression *refNewCompression() { return comp::refNewCompression(); }
void refDeleteCompression(Compression *obj) { comp::refDeleteCompression(obj); }
Expansion *refNewExpansion() { return expn::refNewExpansion(); }
void refDeleteExpansion(Expansion *obj) { expn::refDeleteExpansion(obj); }

} // namespace lzwref
