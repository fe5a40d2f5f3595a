// LZW expansion object: reads code groups and decodes them through the string table.
#include "common/ut/cmcompr.h"

#include <cstring>

#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cmexpand.cpp";

namespace {

const uint32 CLEAR_CODE = 256;
const uint32 FIRST_CODE = 257;

enum {
    ES_START = 1, ES_FIRST_CODE = 2, ES_IN_EMPTY = 3, ES_OUT_FULL = 4, ES_FINISHED = 5
};

// Every byte's one-byte string, with room for a sixteen-byte read from any of them.
struct ByteStrings {
    uint8 b[256 + 16];
    constexpr ByteStrings() : b()
    {
        for (int i = 0; i < 256; i++)
            b[i] = (uint8)i;
    }
};
constexpr ByteStrings byteStrings;
const uint8 *const byteString = byteStrings.b;

// getCode results below zero.
enum { GC_NEED_INPUT = -1, GC_END = -2, GC_CORRUPT = -3 };

} // namespace

struct cmExpState {
    uint32 nBits;
    uint32 maxBits;           // the object's, then the stream's
    uint32 allocBits;         // width the tables were sized for, 0 when there are none
    uint32 streamBits;
    bool clearFlag;
    uint16 *prefix;
    uint8 *suffix;
    // Each code's string length, 0xFFFF when unknown: a string whose length fits the output
    // is written there directly, back to front, instead of through the stack.
    uint16 *lens;
    // Where each code's string was written: the string of an entry is the previous code's
    // string and one byte more, so it lies whole in the output already, and is copied from
    // there instead of walking the table. Only what the current call wrote is known to be in
    // the caller's buffer still: the entries it made, from validFrom on (a code only names
    // entries below the next free one), and the single bytes.
    const uint8 **strs;
    const uint8 *prevStr;     // where the previous code's string was written
    uint32 validFrom;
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
    // Eight bytes beyond the widest group let any code be read with one eight-byte load.
    uint8 group[16 + 8];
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
    cmExpState *s = obj->state;
    if (s == nullptr)
        return RC_OK;
    if (s->prefix)
        HV_FREE(s->prefix);
    if (s->suffix)
        HV_FREE(s->suffix);
    if (s->stack)
        HV_FREE(s->stack);
    if (s->lens)
        HV_FREE(s->lens);
    if (s->strs)
        HV_FREE(s->strs);
    s->strs = nullptr;
    s->prefix = nullptr;
    s->suffix = nullptr;
    s->stack = nullptr;
    s->lens = nullptr;
    s->allocBits = 0;
    return RC_OK;
}

static RetCode cmInitExpand(Expansion *obj, int maxBits)
{
    cmExpState *s = obj->state;
    const uint32 m = maxBits < 10 ? 9 : maxBits >= 16 ? 16 : (uint32)maxBits;
    // Tables of a narrower earlier stream would be overrun: size them for this width.
    if (s->prefix && s->allocBits < m)
        cmEndExpand(obj);
    if (s->prefix == nullptr) {
        const int32 n = (int32)1 << m;
        s->prefix = (uint16 *)HV_CALLOC(n, (int32)sizeof(uint16));
        s->suffix = (uint8 *)HV_CALLOC(n, 1);
        s->stack = (uint8 *)HV_MALLOC(n);
        s->lens = (uint16 *)HV_CALLOC(n, (int32)sizeof(uint16));
        s->strs = (const uint8 **)HV_CALLOC(n, (int32)sizeof(const uint8 *));
        if (s->prefix == nullptr || s->suffix == nullptr || s->stack == nullptr ||
            s->lens == nullptr || s->strs == nullptr) {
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
    s->prevStr = nullptr;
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
static bool startGroup(cmExpState *s)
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
[[gnu::always_inline]] static inline int32 getCode(cmExpState *s)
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
static bool drainStack(cmExpState *s, uint8 *out, uint32 outLen)
{
    while (s->stackTop > 0 && s->outCount < outLen)
        out[s->outCount++] = s->stack[--s->stackTop];
    return s->stackTop == 0;
}

static RetCode failStream(cmExpState *s, RetCode rc, const char *why)
{
    TRACE(TR_COMPRESS, "cmExpandData: %s after %ld codes, stream refused (rc %u)\n",
          why, s->codesRead, rc);
    s->state = 0;
    return rc;
}

// The block loop of expandLoop, on its own so that its state gets the registers.
[[gnu::noinline]] static void expandRun(cmExpState *s, uint8 *out, uint32 outLen)
{
    uint16 *const prefix = s->prefix;
    uint8 *const suffix = s->suffix;
    uint16 *const lens = s->lens;
    const uint8 **const strs = s->strs;
    int32 offset = s->offset;
    int32 size = s->size;
    uint32 n = s->nBits;
    uint32 mask = (1u << n) - 1;
    uint32 maxCode = s->maxCode;
    const uint32 maxMaxCode = s->maxMaxCode;
    uint32 freeEnt = s->freeEnt, oldCode = s->oldCode;
    // The length of the previous code's string, which the next entry extends by one.
    uint32 prevLen = lens[oldCode];
    uint8 *dst = out + s->outCount;
    const uint8 *const outEnd = out + outLen;
    uint32 inPos = s->inPos;
    const uint32 inLen = s->inLen;
    const uint8 *const in = s->in;
    const bool whole = s->version == 2;
    long codesRead = s->codesRead;
    const uint8 *prevStr = s->prevStr;
    const uint32 validLo = s->validFrom - 256;   // single bytes wrap above it
    // Codes are read from the group in hand, or from the input when the group was
    // started here (copied to the state when the loop stops).
    const uint8 *gp = s->group;
    for (;;) {
        if (offset >= size || freeEnt > maxCode) {
            // The group is used up: the next one, when the input holds it whole, is
            // started here as the general path would, widening first.
            if (s->lastPartial || !whole || inLen - inPos < 24)
                break;
            if (freeEnt > maxCode) {
                n++;
                maxCode = n == s->maxBits ? maxMaxCode : (1u << n) - 1;
                mask = (1u << n) - 1;
                s->groupsAtWidth = 0;
            }
            s->groupAfterClear = false;
            s->groupReplayed = false;
            gp = in + inPos;
            inPos += n;
            s->groupBytes = n;
            offset = 0;
            size = (int32)(7 * n + 1);
        }
        uint64 word;
        memcpy(&word, gp + (offset >> 3), sizeof word);
        const uint32 code = (uint32)(word >> (offset & 7)) & mask;
        if (code > freeEnt || code == CLEAR_CODE)
            break;
        const uint32 repeat = code == freeEnt;
        if (repeat && code >= maxMaxCode)
            break;
        const uint32 from = repeat ? oldCode : code;
        const uint32 len = lens[from];
        if (from - 256 < validLo || len == 0xFFFF)
            break;
        const uint8 *src = strs[from];
        // Room for the string and for the copy's last sixteen-byte store.
        if (len + repeat + 16 > (uint32)(outEnd - dst))
            break;
        const uint8 first = *src;
        // Sixteen bytes at a time, each chunk loaded whole before it is stored: the source
        // lies before the destination, so every byte the string needs is read before any
        // store reaches it. A chunk's source and destination overlap when they are less than
        // sixteen bytes apart (a repeat of a short string), which memcpy leaves undefined;
        // the copy through a local is defined and compiles to the same load and store.
        for (uint32 k = 0; k < len; k += 16) {
            uint8 chunk[16];
            memcpy(chunk, src + k, 16);
            memcpy(dst + k, chunk, 16);
        }
        dst[len] = first;
        if (freeEnt < maxMaxCode) {
            prefix[freeEnt] = (uint16)oldCode;
            suffix[freeEnt] = first;
            lens[freeEnt] = (uint16)(prevLen >= 0xFFFE ? 0xFFFF : prevLen + 1);
            strs[freeEnt] = prevStr;
            freeEnt++;
        }
        oldCode = code;
        prevStr = dst;
        prevLen = len + repeat;
        dst += prevLen;
        offset += (int32)n;
        codesRead++;
    }
    if (gp != s->group)
        memcpy(s->group, gp, 16);
    s->offset = offset;
    s->size = size;
    s->nBits = n;
    s->maxCode = maxCode;
    s->freeEnt = freeEnt;
    // The last string's first byte, as the general path keeps it.
    if (codesRead != s->codesRead)
        s->finChar = *prevStr;
    s->oldCode = oldCode;
    s->outCount = (uint32)(dst - out);
    s->inPos = inPos;
    s->codesRead = codesRead;
    s->prevStr = prevStr;
}

static RetCode expandLoop(cmExpState *s, uint8 *out, uint32 outLen, uint32 *produced, int *status)
{
    const uint32 stackCap = 1u << s->allocBits;
    // Locals: the output's byte stores could otherwise alias the state's table pointers.
    uint16 *const prefix = s->prefix;
    uint8 *const suffix = s->suffix;
    uint16 *const lens = s->lens;
    const uint8 **const strs = s->strs;
    uint8 *const stack = s->stack;
    // The first entry this call makes still ends a string written before it.
    s->validFrom = s->freeEnt + 1;
    for (;;) {
        if (!drainStack(s, out, outLen)) {
            s->state = ES_OUT_FULL;
            *produced = s->outCount;
            *status = CM_STATUS_OUTPUT;
            return RC_OK;
        }
        // The codes whose strings were written during this call are copied from there, with
        // the state in locals, and whole groups of a current stream are taken straight from the
        // input; anything else (a clear code, a code out of sequence, a string not in this
        // call's output, a nearly full output, the last bytes of the input) is left to the
        // general path below.
        // Just after a clear code the next entry leads to the table before it: that code goes
        // the general way. So does a call whose output is missing, or shorter than the count
        // kept from the calls before (the room left would wrap).
        if (!s->gathering && !s->clearFlag && s->freeEnt != CLEAR_CODE && out != nullptr &&
            s->outCount <= outLen) {
            expandRun(s, out, outLen);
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
                prefix[i] = 0;
            s->clearFlag = true;
            s->freeEnt = CLEAR_CODE;
            // The entries made from here on are this call's (the first is never copied).
            s->validFrom = FIRST_CODE;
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
        const bool repeat = code == s->freeEnt;
        // A 9-bit stream reads 10-bit codes once its table is full; one naming the entry
        // past the table's end has nothing to stand for.
        if (repeat && code >= s->maxMaxCode)
            return failStream(s, RC_CM_BAD_STATE, "code past a full table");
        // The lengths are only a guide: a corrupt stream can link entries into a cycle or
        // make them disagree, so the walk checks that it meets a single byte exactly where
        // the length says, and otherwise goes the bounded way through the stack, which
        // gives the same bytes or the same refusal.
        const uint8 *const here = out + s->outCount;
        const uint32 known = repeat ? lens[s->oldCode] : lens[code];
        const uint32 want = known + (repeat ? 1 : 0);
        bool written = false;
        if (known != 0xFFFF && s->outCount <= outLen && want <= outLen - s->outCount &&
            want <= stackCap) {
            uint8 *dst = out + s->outCount + want;
            uint32 c = code;
            uint32 k = want;
            if (repeat) {
                *--dst = (uint8)s->finChar;
                c = s->oldCode;
                k--;
            }
            while (k > 1 && c >= 256) {
                *--dst = suffix[c];
                c = prefix[c];
                k--;
            }
            if (k == 1 && c < 256) {
                *--dst = suffix[c];
                s->finChar = suffix[c];
                s->outCount += want;
                written = true;
            }
        }
        if (!written) {
            uint32 top = 0;
            if (repeat) {
                stack[top++] = (uint8)s->finChar;
                code = s->oldCode;
            }
            // A corrupt stream can link entries into a cycle: the stack bounds the walk.
            while (code >= 256) {
                if (top >= stackCap)
                    return failStream(s, RC_CM_BAD_STATE, "string longer than the table");
                stack[top++] = suffix[code];
                code = prefix[code];
            }
            if (top >= stackCap)
                return failStream(s, RC_CM_BAD_STATE, "string longer than the table");
            s->finChar = suffix[code];
            stack[top++] = (uint8)s->finChar;
            s->stackTop = top;
        }
        if (s->freeEnt < s->maxMaxCode) {
            const uint32 fe = s->freeEnt;
            prefix[fe] = (uint16)s->oldCode;
            suffix[fe] = (uint8)s->finChar;
            const uint32 pl = lens[s->oldCode];
            // The entry made just after a clear code leads to the table before it, which the
            // codes after it overwrite: its string is only ever taken from the table.
            lens[fe] = (uint16)(pl >= 0xFFFE || fe == CLEAR_CODE ? 0xFFFF : pl + 1);
            strs[fe] = s->prevStr;
            s->freeEnt = fe + 1;
        }
        s->oldCode = decoded;
        s->prevStr = here;
    }
}

// Reads the three header bytes as far as the input holds them. Returns 0 when complete,
// RC_MORE_DATA when more input is needed, or the stream's error code.
static RetCode readHeader(cmExpState *s)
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
        s->lens[i] = 1;
        s->strs[i] = byteString + i;
    }
    s->freeEnt = FIRST_CODE;
    return RC_OK;
}

static void takeInput(cmExpState *s, const uint8 *in, uint32 inLen)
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
static RetCode firstCode(cmExpState *s, uint8 *out, uint32 outLen, uint32 *produced, int *status)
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
    cmExpState *s = obj->state;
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

Expansion *cmNewExpansion()
{
    Expansion *obj = (Expansion *)HV_CALLOC(1, sizeof(Expansion));
    if (obj == nullptr)
        return nullptr;
    obj->state = (cmExpState *)HV_CALLOC(1, sizeof(cmExpState));
    if (obj->state == nullptr) {
        HV_FREE(obj);
        return nullptr;
    }
    obj->cmInitExpand = cmInitExpand;
    obj->cmExpandData = cmExpandData;
    obj->cmEndExpand = cmEndExpand;
    return obj;
}

void cmDeleteExpansion(Expansion *obj)
{
    if (obj == nullptr)
        return;
    obj->cmEndExpand(obj);
    HV_FREE(obj->state);
    HV_FREE(obj);
}
