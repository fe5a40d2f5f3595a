// LZW compression object: hashes the input into codes and packs them into groups.
#include "common/ut/cmcompr.h"

#include <cstring>

#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cmcompr.cpp";

namespace {

const uint32 CLEAR_CODE = 256;
const uint32 FIRST_CODE = 257;

// The string table is an open-addressed hash of (prefix code, byte) keys, held with their
// code in one word: key << 12 | code. Sixteen slots per code of the widest table make a second
// probe rare, and a mispredicted probe costs more than a second-level cache hit; zero is an
// empty slot, which no lookup can take for a hit since every code made is at least
// FIRST_CODE. The slots filled are listed, so emptying the table touches only those.
const uint32 TAB_BITS = 16;
const uint32 TAB_SIZE = 1u << TAB_BITS;
const uint32 TAB_MASK = TAB_SIZE - 1;

// Each byte's look-up waits for the one before, so the prefix enters the slot by one
// exclusive or; the byte, known early, is spread over the whole table by a multiply.
inline uint32 slotOf(uint32 ent, uint32 c)
{
    return ((c * 0x9E3779B1u) >> (32 - TAB_BITS)) ^ ent;
}

// The code of a slot whose key matches, or a value no less than 4096 - FIRST_CODE.
inline uint32 hitCode(uint32 entry, uint32 key)
{
    return (entry ^ (key << 12)) - FIRST_CODE;
}

enum {
    CS_START = 1, CS_OUT_FULL = 2, CS_OUT_FULL_CLEAR = 3, CS_LAST_GROUP = 4,
    CS_IN_EMPTY = 5, CS_FINISHED = 6
};

// OutputCode results.
enum { OC_OK = 1, OC_FULL = 3 };

} // namespace

// The code packer: codes go into a group of eight, a group into the caller's buffer.
struct Packer {
    uint8 *out;
    uint32 outPos, outLen;
    uint32 nBits, maxBits, maxCode, maxMaxCode;
    uint32 offset;            // bits used in the group
    uint32 pendLen;           // bytes of group still owed to the next output buffer, 0 = none
    // Codes gather in a register and go to the group four bytes at a time: the group is only
    // stored to while it fills, never read back, so no load waits on the store before it.
    uint64 acc;               // the group's bits not yet stored, from bit 0
    uint32 accBits;
    uint32 stored;            // bytes of the group stored from acc
    // The widest group is 12 bytes; the last spill of acc writes 8 bytes from byte 12 at most.
    uint8 group[24];
};

struct cmCompState {
    Packer pk;
    uint32 freeEnt;
    uint32 inPos;
    uint32 *htab;             // TAB_SIZE slots, null when there are none
    uint16 *filled;           // the slots filled since the table was last emptied
    uint32 nFilled;
    int state;
    uint32 ent;               // current prefix code
};

// Writes len bytes of the group, or keeps them for the next buffer. The byte count is
// fixed here: the width may grow before the pending copy is made.
[[gnu::always_inline]] static inline void emitGroup(Packer &p, uint32 len)
{
    memcpy(p.group + p.stored, &p.acc, sizeof p.acc);
    p.acc = 0;
    p.accBits = 0;
    p.stored = 0;
    if (p.outLen - p.outPos > len) {
        // The buffer has room past the group, so the whole staging array may be copied.
        if (p.outLen - p.outPos >= sizeof p.group)
            memcpy(p.out + p.outPos, p.group, sizeof p.group);
        else
            memcpy(p.out + p.outPos, p.group, len);
        p.outPos += len;
        memset(p.group, 0, sizeof p.group);
    } else {
        p.pendLen = len;
    }
    p.offset = 0;
}

// Places a code (or flushes the partial group for code -1); freeEnt is the next code the
// table would make. Returns OC_FULL when a group had to be kept back because the output
// buffer is full.
[[gnu::always_inline]] static inline int OutputCode(Packer &p, int32 code, uint32 freeEnt)
{
    if (p.pendLen) [[unlikely]] {
        // A taken buffer holds at least one widest group, so this copy always fits.
        memcpy(p.out + p.outPos, p.group, p.pendLen);
        p.outPos += p.pendLen;
        p.pendLen = 0;
        memset(p.group, 0, sizeof p.group);
    }
    if (code >= 0) [[likely]] {
        const uint32 n = p.nBits;
        p.acc |= (uint64)(uint32)code << p.accBits;
        p.accBits += n;
        if (p.accBits >= 32) {
            const uint32 w = (uint32)p.acc;
            memcpy(p.group + p.stored, &w, sizeof w);
            p.stored += 4;
            p.acc >>= 32;
            p.accBits -= 32;
        }
        p.offset += n;
        if (p.offset == n * 8)
            emitGroup(p, n);
        // The reader notices a width change only when it starts its next group, so the
        // group in progress goes out whole. The width changes even when it is empty.
        if (freeEnt > p.maxCode || (uint32)code == CLEAR_CODE) [[unlikely]] {
            if (p.offset > 0)
                emitGroup(p, n);
            if ((uint32)code == CLEAR_CODE) {
                p.nBits = 9;
                p.maxCode = 511;
            } else {
                p.nBits++;
                p.maxCode = p.nBits == p.maxBits ? p.maxMaxCode : (1u << p.nBits) - 1;
                TRACE_NLS(TR_COMPRESS, 22175, (int)p.nBits);
            }
        }
    } else if (p.offset > 0) {
        emitGroup(p, (p.offset + 7) / 8);
    }
    return p.pendLen ? OC_FULL : OC_OK;
}

static void clearHash(uint32 *htab, const uint16 *filled, uint32 nFilled)
{
    for (uint32 i = 0; i < nFilled; i++)
        htab[filled[i]] = 0;
}

static RetCode cmEndCompress(Compression *obj)
{
    cmCompState *s = obj->state;
    if (s == nullptr)
        return RC_OK;
    if (s->htab)
        HV_FREE(s->htab);
    if (s->filled)
        HV_FREE(s->filled);
    s->htab = nullptr;
    s->filled = nullptr;
    return RC_OK;
}

static RetCode cmInitCompress(Compression *obj, int maxBits)
{
    cmCompState *s = obj->state;
    const uint32 m = maxBits < 10 ? 9 : maxBits >= 12 ? 12 : (uint32)maxBits;
    // One table serves every width, so it is kept from stream to stream.
    if (s->htab == nullptr) {
        s->htab = (uint32 *)HV_CALLOC((int32)TAB_SIZE, (int32)sizeof(uint32));
        s->filled = (uint16 *)HV_MALLOC((int32)(4096 * sizeof(uint16)));
        if (s->htab == nullptr || s->filled == nullptr) {
            cmEndCompress(obj);
            return RC_NO_MEMORY;
        }
        s->nFilled = 0;
    }
    clearHash(s->htab, s->filled, s->nFilled);
    s->nFilled = 0;
    Packer &p = s->pk;
    p.maxBits = m;
    p.maxMaxCode = 1u << m;
    p.nBits = 9;
    p.maxCode = 511;
    p.offset = 0;
    p.pendLen = 0;
    p.acc = 0;
    p.accBits = 0;
    p.stored = 0;
    memset(p.group, 0, sizeof p.group);
    p.out = nullptr;
    p.outPos = p.outLen = 0;
    s->freeEnt = FIRST_CODE;
    s->inPos = 0;
    s->ent = 0;
    s->state = CS_START;
    TRACE(TR_COMPRESS, "cmInitCompress: maximum width %u, hash size %u\n", m, TAB_SIZE);
    return RC_OK;
}

static bool takeOutput(cmCompState *s, uint8 *out, uint32 outLen)
{
    if (out == nullptr || outLen < cmMinCompressOut)
        return false;
    s->pk.out = out;
    s->pk.outLen = outLen;
    s->pk.outPos = 0;
    return true;
}

// While the output has room for a good many codes, the codes go straight into it through a
// register, without a branch on whether a byte ended a string: the byte's look-up decides
// how many bits are placed and whether an entry is made, and the prefix moves on by a
// select. Widening, the clear code and the end of the room are handled one byte at a time,
// and the state goes back to the group form of the packer when the loop stops.
static void compressFast(cmCompState *s, const uint8 *in, uint32 inLen)
{
    Packer &p = s->pk;
    const uint32 roomMin = 64;
    uint32 pos = s->inPos;
    if (p.pendLen || pos >= inLen || p.outLen - p.outPos < roomMin)
        return;
    uint32 *const htab = s->htab;
    uint16 *const filled = s->filled;
    uint32 nFilled = s->nFilled, ent = s->ent, freeEnt = s->freeEnt;
    uint32 n = p.nBits, maxCode = p.maxCode;
    const uint32 maxMaxCode = p.maxMaxCode;
    uint8 *const out = p.out;
    uint8 *const outEnd = out + p.outLen;
    // The group in progress is laid in the output, where its bits go on.
    uint8 *wp = out + p.outPos;
    memcpy(wp, p.group, 16);
    wp += p.stored;
    uint64 acc = p.acc;
    uint32 accBits = p.accBits;
    uint32 k = p.offset / n;              // codes in the group
    auto flush = [&] {
        memcpy(wp, &acc, sizeof acc);
        wp += accBits >> 3;
        acc >>= accBits & 56;
        accBits &= 7;
    };
    flush();
    auto place = [&](uint32 code) {
        acc |= (uint64)code << accBits;
        accBits += n;
        flush();
        k = (k + 1) & 7;
    };
    // The group in progress goes out whole, padded with zero bits.
    auto closeGroup = [&] {
        if (k == 0)
            return;
        uint8 *const gs = wp - ((k * n) >> 3);
        const uint64 zero = 0;
        memcpy(wp, &acc, sizeof acc);
        memcpy(wp + 8, &zero, sizeof zero);
        wp = gs + n;
        acc = 0;
        accBits = 0;
        k = 0;
    };
    auto lookup = [&](uint32 c, uint32 &h, uint32 &code) {
        const uint32 key = ent << 8 | c;
        h = slotOf(ent, c);
        uint32 e = htab[h];
        code = hitCode(e, key);
        while (code >= 4096 - FIRST_CODE && e != 0) {
            h = (h + 1) & TAB_MASK;
            e = htab[h];
            code = hitCode(e, key);
        }
        return code < 4096 - FIRST_CODE;
    };

    for (;;) {
        const uint32 room = (uint32)(outEnd - wp);
        if (room < roomMin || pos >= inLen)
            break;
        const uint32 freeLimit = maxCode + 1 < maxMaxCode ? maxCode + 1 : maxMaxCode;
        uint32 b = inLen - pos;
        // Each byte places at most one code of at most 12 bits, and makes at most one entry.
        if (b > (room - 48) / 2)
            b = (room - 48) / 2;
        if (b > freeLimit - freeEnt)
            b = freeLimit - freeEnt;
        if (b > 0) {
            const uint8 *ip = in + pos;
            const uint8 *const ipEnd = ip + b;
            pos += b;
            do {
                const uint32 c = *ip++;
                const uint32 key = ent << 8 | c;
                uint32 h = slotOf(ent, c);
                uint32 e = htab[h];
                uint32 code = hitCode(e, key);
                if (code >= 4096 - FIRST_CODE && e != 0) [[unlikely]] {
                    do {
                        h = (h + 1) & TAB_MASK;
                        e = htab[h];
                        code = hitCode(e, key);
                    } while (code >= 4096 - FIRST_CODE && e != 0);
                }
                const uint32 hit = code < 4096 - FIRST_CODE;
                const uint32 miss = hit ^ 1;
                acc |= (uint64)(ent & (0 - miss)) << accBits;
                accBits += n & (0 - miss);
                flush();
                htab[h] = hit ? e : key << 12 | freeEnt;
                filled[nFilled] = (uint16)h;
                nFilled += miss;
                freeEnt += miss;
                k = (k + miss) & 7;
                ent = hit ? code + FIRST_CODE : c;
            } while (ip != ipEnd);
            continue;
        }
        // The next entry needs a wider code or a cleared table: one byte the long way.
        const uint32 c = in[pos++];
        uint32 h, code;
        if (lookup(c, h, code)) {
            ent = code + FIRST_CODE;
            continue;
        }
        place(ent);
        if (freeEnt > maxCode) {
            closeGroup();
            n++;
            maxCode = n == p.maxBits ? maxMaxCode : (1u << n) - 1;
            TRACE_NLS(TR_COMPRESS, 22175, (int)n);
        }
        const uint32 key = ent << 8 | c;
        ent = c;
        if (freeEnt < maxMaxCode) {
            htab[h] = key << 12 | freeEnt;
            filled[nFilled++] = (uint16)h;
            freeEnt++;
        } else {
            clearHash(htab, filled, nFilled);
            nFilled = 0;
            freeEnt = FIRST_CODE;
            place(CLEAR_CODE);
            closeGroup();
            n = 9;
            maxCode = 511;
        }
    }
    // Back to the group form: the group's whole bytes and the bits after them.
    uint8 *const gs = wp - ((k * n) >> 3);
    p.outPos = (uint32)(gs - out);
    memset(p.group, 0, sizeof p.group);
    memcpy(p.group, gs, (size_t)(wp - gs));
    p.stored = (uint32)(wp - gs);
    p.acc = acc;
    p.accBits = accBits;
    p.offset = k * n;
    p.nBits = n;
    p.maxCode = maxCode;
    s->nFilled = nFilled;
    s->ent = ent;
    s->freeEnt = freeEnt;
    s->inPos = pos;
}

// Runs the input from s->inPos. Returns with *status set; state says where to resume. The
// packer, the prefix, the input position and the next free code are copied into locals for
// the loop, so that the table's stores cannot make the compiler reload them per byte.
static RetCode compressLoop(cmCompState *s, const uint8 *in, uint32 inLen,
                            uint32 *produced, int *status)
{
    compressFast(s, in, inLen);
    uint32 *const htab = s->htab;
    uint16 *const filled = s->filled;
    uint32 nFilled = s->nFilled;
    Packer p = s->pk;
    const uint32 maxMaxCode = p.maxMaxCode;
    uint32 ent = s->ent;
    uint32 pos = s->inPos;
    uint32 freeEnt = s->freeEnt;
    int next = CS_IN_EMPTY;

    while (pos < inLen) {
        const uint32 c = in[pos++];
        const uint32 key = ent << 8 | c;
        uint32 h = slotOf(ent, c);
        uint32 e = htab[h];
        uint32 code = hitCode(e, key);
        if (code < 4096 - FIRST_CODE) {
            ent = code + FIRST_CODE;
            continue;
        }
        if (e != 0) {
            // Linear probing: the table only grows until it is emptied, so the first empty
            // slot ends the search.
            for (;;) {
                h = (h + 1) & TAB_MASK;
                e = htab[h];
                code = hitCode(e, key);
                if (code < 4096 - FIRST_CODE || e == 0)
                    break;
            }
            if (code < 4096 - FIRST_CODE) {
                ent = code + FIRST_CODE;
                continue;
            }
        }
        int rc = OutputCode(p, (int32)ent, freeEnt);
        ent = c;
        if (freeEnt < maxMaxCode) [[likely]] {
            htab[h] = key << 12 | freeEnt;
            filled[nFilled++] = (uint16)h;
            freeEnt++;
        } else {
            // No ratio test: the table is emptied only when it is full.
            clearHash(htab, filled, nFilled);
            nFilled = 0;
            freeEnt = FIRST_CODE;
            if (rc == OC_FULL) {
                // The clear code must follow the kept group, so it goes first next time.
                next = CS_OUT_FULL_CLEAR;
                break;
            }
            rc = OutputCode(p, (int32)CLEAR_CODE, freeEnt);
        }
        if (rc == OC_FULL) [[unlikely]] {
            next = CS_OUT_FULL;
            break;
        }
    }
    s->pk = p;
    s->nFilled = nFilled;
    s->freeEnt = freeEnt;
    s->ent = ent;
    s->state = next;
    s->inPos = next == CS_IN_EMPTY ? 0 : pos;
    *produced = p.outPos;
    *status = next == CS_IN_EMPTY ? CM_STATUS_NEED_INPUT : CM_STATUS_OUTPUT;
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
        s->pk.out[0] = 0xF1;
        s->pk.out[1] = 0xD9;
        s->pk.out[2] = (uint8)(s->pk.maxBits | 0xC0);
        s->pk.outPos = 3;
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
        if (OutputCode(s->pk, (int32)CLEAR_CODE, s->freeEnt) == OC_FULL) {
            s->state = CS_OUT_FULL;
            *produced = s->pk.outPos;
            *status = CM_STATUS_OUTPUT;
            return RC_OK;
        }
        return compressLoop(s, noInput ? nullptr : in, noInput ? 0 : inLen, produced, status);

    case CS_LAST_GROUP:
        if (!takeOutput(s, out, outLen))
            return RC_INVALID_PARM;
        // Only the kept group remains and an empty buffer holds it.
        OutputCode(s->pk, -1, s->freeEnt);
        s->state = CS_FINISHED;
        *produced = s->pk.outPos;
        *status = CM_STATUS_OUTPUT;
        return RC_OK;

    case CS_IN_EMPTY:
        if (!noInput) {
            s->inPos = 0;
            return compressLoop(s, in, inLen, produced, status);
        }
        // The end: the last prefix, then the partial group. When the prefix's group had to
        // be kept back the flush waits for the next buffer, or it would overrun this one.
        if (OutputCode(s->pk, (int32)s->ent, s->freeEnt) == OC_FULL ||
            OutputCode(s->pk, -1, s->freeEnt) == OC_FULL)
            s->state = CS_LAST_GROUP;
        else
            s->state = CS_FINISHED;
        *produced = s->pk.outPos;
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
