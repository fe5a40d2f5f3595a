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

// The string table: a slot per (prefix code, byte) key, two 16-bit words, a tag and the code, so
// that the look-up of each byte reads the code straight into the next address and compares the
// tag in one instruction. A key's first slot is its byte's row plus its prefix. The tag holds
// the byte, the prefix's low six bits and the table's epoch (1 to 3): given the row, a matching
// byte and prefix bits name one key as long as no key sits 64 or more slots past its first,
// so a look-up goes no further and keys that would are kept in a small exact store beside.
// A slot of another epoch counts as empty: emptying the table is moving to the next epoch, and
// only every third time are the slots wiped.
const uint32 TAB_SLOTS = 65536;
const uint32 PROBE_MAX = 64;
// Slots past the last first slot that a look-up may reach, and one spare that takes the stores
// of a look-up which went to the exact store.
const uint32 TAB_ALLOC = TAB_SLOTS + PROBE_MAX;
const uint32 SPARE_SLOT = TAB_ALLOC - 1;

// Each byte's look-up waits for the one before, so the prefix only indexes from a place the
// byte chose, and the load adds it in its address. The bytes' places are 240 slots apart in a
// scrambled order: the strings of one byte and the next, the most common, never meet, and
// longer ones spread over the places of others. The last place stays 4096 short of the end.
constexpr uint32 byteSlot(uint32 c)
{
    return ((c * 0x9Du) & 0xFF) * 240;
}

struct ByteRows {
    uint32 at[256];
    constexpr ByteRows() : at()
    {
        for (uint32 c = 0; c < 256; c++)
            at[c] = byteSlot(c) * 2;
    }
};
// Each byte's row as an offset in 16-bit words, read instead of computed in the block loops.
constexpr ByteRows byteRows;

inline uint32 epochBits(uint32 epoch)
{
    return epoch << 14;
}

inline uint32 tagOf(uint32 ent, uint32 c, uint32 epBits)
{
    return ((ent << 8 | c) & 0x3FFF) | epBits;
}

// True when a slot holds another key of this epoch, so that the look-up must go on; false for
// the key itself, an empty slot and one of another epoch.
inline bool otherKey(uint32 t, uint32 tag)
{
    return (t ^ tag) - 1 < 0x3FFF;
}

// The exact store: keys that found every slot up to PROBE_MAX taken, as the key above the code.
const uint32 SPILL_BITS = 13;
const uint32 SPILL_SIZE = 1u << SPILL_BITS;

inline uint32 spillHash(uint32 key)
{
    return (key * 2654435761u) >> (32 - SPILL_BITS);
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
    uint16 *htab;             // TAB_ALLOC slots of two words, null when there are none
    uint32 epoch;             // 1..3, the tag bits of the slots in use
    uint32 *spill;            // SPILL_SIZE entries of the exact store, key << 12 | code, 0 = empty
    uint32 nSpilled;
    int state;
    uint32 ent;               // current prefix code
    // Share of bytes that ended a string over the last few thousand: picks the block loop.
    uint32 judgedBytes, judgedMisses;
    bool mostlyMisses;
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

// Writes the group kept back for this buffer. A taken buffer holds at least one widest group,
// so this copy always fits.
static inline void writePending(Packer &p)
{
    memcpy(p.out + p.outPos, p.group, p.pendLen);
    p.outPos += p.pendLen;
    p.pendLen = 0;
    memset(p.group, 0, sizeof p.group);
}

// Places a code (or flushes the partial group for code -1); freeEnt is the next code the
// table would make. Returns OC_FULL when a group had to be kept back because the output
// buffer is full.
[[gnu::always_inline]] static inline int OutputCode(Packer &p, int32 code, uint32 freeEnt)
{
    if (p.pendLen) [[unlikely]]
        writePending(p);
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

// Empties the table: the next epoch, and every third time the slots wiped.
static void clearHash(cmCompState *s)
{
    if (++s->epoch > 3) {
        memset(s->htab, 0, TAB_ALLOC * 2 * sizeof(uint16));
        s->epoch = 1;
    }
    if (s->nSpilled) {
        memset(s->spill, 0, SPILL_SIZE * sizeof(uint32));
        s->nSpilled = 0;
    }
}

// The first slot of (ent, c).
inline uint16 *slotOf(uint16 *htab, uint32 ent, uint32 c)
{
    return htab + byteRows.at[c] + 2 * ent;
}

// A look-up past the first slot. It comes back by value, in registers: the block loops' tag and
// code must never be in memory, or each byte's look-up would wait on a store and a load of them.
struct Probe {
    uint16 *sp;               // the key's slot or the one it would take; null: the exact store
    uint32 t, code;           // the slot's tag and code (t is the tag looked for on a hit)
};

// The exact store's entry of a key, or the empty one it would take.
static uint32 *spillEntry(const cmCompState *s, uint32 key)
{
    uint32 i = spillHash(key);
    while (s->spill[i] != 0 && s->spill[i] >> 12 != key)
        i = (i + 1) & (SPILL_SIZE - 1);
    return &s->spill[i];
}

// Goes on from the first slot sp of (ent, c), whose tag is another key's, up to PROBE_MAX
// slots, and then to the exact store.
[[gnu::noinline]] static Probe probeOn(const cmCompState *s, uint32 ent, uint32 c, uint32 tag, uint16 *sp)
{
    for (uint32 d = 1; d < PROBE_MAX; d++) {
        sp += 2;
        if (!otherKey(sp[0], tag))
            return {sp, sp[0], sp[1]};
    }
    const uint32 e = *spillEntry(s, ent << 8 | c);
    return {nullptr, e != 0 ? tag : 0, e & 0xFFF};
}

// Makes code the entry of (ent, c) in the exact store.
static void spillAdd(cmCompState *s, uint32 ent, uint32 c, uint32 code)
{
    const uint32 key = ent << 8 | c;
    *spillEntry(s, key) = key << 12 | code;
    s->nSpilled++;
}

// For the block loops, which make an entry for every miss: the look-up past the first slot,
// with a key of the exact store made there at once and the loop's stores sent to the spare.
[[gnu::noinline]] static Probe probeBlock(cmCompState *s, uint32 ent, uint32 c, uint32 tag, uint16 *sp,
                                          uint32 freeEnt)
{
    Probe r = probeOn(s, ent, c, tag, sp);
    if (r.sp == nullptr) {
        if (r.t != tag)
            spillAdd(s, ent, c, freeEnt);
        r.sp = s->htab + 2 * SPARE_SLOT;
    }
    return r;
}

static RetCode cmEndCompress(Compression *obj)
{
    cmCompState *s = obj->state;
    if (s == nullptr)
        return RC_OK;
    if (s->htab)
        HV_FREE(s->htab);
    if (s->spill)
        HV_FREE(s->spill);
    s->htab = nullptr;
    s->spill = nullptr;
    return RC_OK;
}

static RetCode cmInitCompress(Compression *obj, int maxBits)
{
    cmCompState *s = obj->state;
    const uint32 m = maxBits < 10 ? 9 : maxBits >= 12 ? 12 : (uint32)maxBits;
    // One table serves every width, so it is kept from stream to stream.
    if (s->htab == nullptr) {
        s->htab = (uint16 *)HV_CALLOC((int32)TAB_ALLOC, (int32)(2 * sizeof(uint16)));
        s->spill = (uint32 *)HV_CALLOC((int32)SPILL_SIZE, (int32)sizeof(uint32));
        if (s->htab == nullptr || s->spill == nullptr) {
            cmEndCompress(obj);
            return RC_NO_MEMORY;
        }
        s->epoch = 1;
        s->nSpilled = 0;
    } else {
        clearHash(s);
    }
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
    s->judgedBytes = s->judgedMisses = 0;
    s->mostlyMisses = false;
    s->state = CS_START;
    TRACE(TR_COMPRESS, "cmInitCompress: maximum width %u, hash size %u\n", m, TAB_SLOTS);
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

// a < lim ? x : y, by a conditional move. Whether a byte extends the string is close to random
// on text, so a branch on it is mispredicted every few bytes; the compiler would turn a plain
// select back into that branch.
[[gnu::always_inline]] static inline uint32 selectBelow(uint32 a, uint32 lim, uint32 x, uint32 y)
{
#if defined(__x86_64__)
    asm("cmpl %[lim], %[a]\n\tcmovb %[x], %[y]"
        : [y] "+r"(y)
        : [a] "r"(a), [lim] "ri"(lim), [x] "r"(x)
        : "cc");
    return y;
#else
    return a < lim ? x : y;
#endif
}

// Hides how a value was computed, so that a condition made of two tests stays one branch.
[[gnu::always_inline]] static inline uint32 opaque(uint32 v)
{
    asm("" : "+r"(v));
    return v;
}

// The look-up's two words of a slot, by one load each, so that the code goes to the next
// address without a shift or a mask.
[[gnu::always_inline]] static inline void readSlot(const uint16 *row, uint32 ent, uint32 &t, uint32 &code)
{
#if defined(__x86_64__)
    asm("movzwl (%[r],%q[e],4), %[t]\n\tmovzwl 2(%[r],%q[e],4), %[k]"
        : [t] "=&r"(t), [k] "=r"(code)
        : [r] "r"(row), [e] "r"(ent), "m"(*(const uint16(*)[2 * TAB_ALLOC])row));
#else
    t = row[2 * ent];
    code = row[2 * ent + 1];
#endif
}

// Output room below which the block loops give way to the general one.
const uint32 FAST_ROOM_MIN = 64;

// Most bytes a block loop takes at once: its codes wait in a buffer of this many.
const uint32 BLOCK_MAX = 1024;

// Block loops over b bytes that need no wider code and no cleared table. Both list the codes
// that ended strings in codes[] and return how many; they leave ent and the next free code
// where the block ended.

// For text: each byte takes the same path, its outcome chosen by conditional moves, so the
// only wait between bytes is the look-up itself: a load, a compare and a move.
[[gnu::noinline]] static uint32 runMixed(cmCompState *s, const uint8 *ip, uint32 b, uint32 &entRef,
                                         uint32 &freeEntRef, uint16 *codes)
{
    uint16 *const htab = s->htab;
    const uint32 ep = epochBits(s->epoch);
    uint32 ent = entRef, freeEnt = freeEntRef;
    uint16 *cp = codes;
    const uint8 *const ipEnd = ip + b;
    do {
        const uint32 c = *ip++;
        const uint32 tag = tagOf(ent, c, ep);
        // The row's address is made apart from the prefix, so that the prefix's add is the load's.
        uint16 *row = htab + byteRows.at[c];
        asm("" : "+r"(row));
        uint32 t, code;
        readSlot(row, ent, t, code);
        uint16 *sp = row + 2 * ent;
        // A second slot is rare with the table this sparse: one predictable branch.
        if (otherKey(t, tag)) [[unlikely]] {
            const Probe r = probeBlock(s, ent, c, tag, sp, freeEnt);
            sp = r.sp;
            t = r.t;
            code = r.code;
        }
        // On a hit the prefix moves on to the code and the slot is written back as it was; on a
        // miss the prefix is the byte and the slot takes the next free code.
        uint32 next = c, miss = 1, keep = code;
#if defined(__x86_64__)
        asm("cmpw %w[tag], %w[t]\n\tcmove %[code], %[next]\n\tcmovne %[fe], %[keep]\n\tsetne %b[miss]"
            : [next] "+r"(next), [miss] "+q"(miss), [keep] "+r"(keep)
            : [tag] "r"(tag), [t] "r"(t), [code] "r"(code), [fe] "r"(freeEnt)
            : "cc");
#else
        miss = t != tag;
        next = miss ? c : code;
        keep = miss ? freeEnt : code;
#endif
        *cp = (uint16)ent;
        cp += miss;
        sp[0] = (uint16)tag;
        sp[1] = (uint16)keep;
        freeEnt += miss;
        ent = next;
    } while (ip != ipEnd);
    entRef = ent;
    freeEntRef = freeEnt;
    return (uint32)(cp - codes);
}

// For data that seldom repeats (nearly every byte a code): the branch on the outcome is
// then well predicted, and a miss no longer waits for its look-up before the next one starts.
[[gnu::noinline]] static uint32 runMisses(cmCompState *s, const uint8 *ip, uint32 b, uint32 &entRef,
                                          uint32 &freeEntRef, uint16 *codes)
{
    uint16 *const htab = s->htab;
    const uint32 ep = epochBits(s->epoch);
    uint32 ent = entRef, freeEnt = freeEntRef;
    uint16 *cp = codes;
    const uint8 *const ipEnd = ip + b;
    do {
        const uint32 c = *ip++;
        const uint32 tag = tagOf(ent, c, ep);
        uint16 *sp = slotOf(htab, ent, c);
        uint32 t = sp[0], code = sp[1];
        if (otherKey(t, tag)) [[unlikely]] {
            const Probe r = probeBlock(s, ent, c, tag, sp, freeEnt);
            sp = r.sp;
            t = r.t;
            code = r.code;
        }
        if (t == tag) {
            ent = code;
            continue;
        }
        *cp++ = (uint16)ent;
        sp[0] = (uint16)tag;
        sp[1] = (uint16)freeEnt;
        freeEnt++;
        ent = c;
    } while (ip != ipEnd);
    entRef = ent;
    freeEntRef = freeEnt;
    return (uint32)(cp - codes);
}

// Packs whole groups of eight codes of width N, each into N bytes at wp, and returns the
// position after them. The group in progress must be empty. Each group's store reaches 16
// bytes past wp; the bytes past the group are overwritten by what follows.
template <uint32 N>
static uint8 *packGroups(uint8 *wp, const uint16 *cp, uint32 groups)
{
    for (uint32 g = 0; g < groups; g++, cp += 8) {
        const uint64 a = (uint64)cp[0] | (uint64)cp[1] << N | (uint64)cp[2] << (2 * N) |
                         (uint64)cp[3] << (3 * N);
        const uint64 b = (uint64)cp[4] | (uint64)cp[5] << N | (uint64)cp[6] << (2 * N) |
                         (uint64)cp[7] << (3 * N);
        const uint64 lo = a | b << (4 * N);
        const uint64 hi = b >> (64 - 4 * N);
        memcpy(wp, &lo, sizeof lo);
        memcpy(wp + 8, &hi, sizeof hi);
        wp += N;
    }
    return wp;
}

// The look-up of one byte outside the block loops: true on a hit, with its code; r tells
// where the entry goes on a miss.
static inline bool lookupOne(const cmCompState *s, uint32 ent, uint32 c, uint32 &code, Probe &r)
{
    const uint32 tag = tagOf(ent, c, epochBits(s->epoch));
    uint16 *const sp = slotOf(s->htab, ent, c);
    r = {sp, sp[0], sp[1]};
    // The table only grows until it is emptied, so the first free slot ends the search.
    if (otherKey(r.t, tag))
        r = probeOn(s, ent, c, tag, sp);
    code = r.code;
    return r.t == tag;
}

// Makes code the entry of (ent, c) where lookupOne found it would go.
static inline void addEntry(cmCompState *s, const Probe &r, uint32 ent, uint32 c, uint32 code)
{
    if (r.sp) {
        r.sp[0] = (uint16)tagOf(ent, c, epochBits(s->epoch));
        r.sp[1] = (uint16)code;
    } else {
        spillAdd(s, ent, c, code);
    }
}

// While the output has room for a good many codes, the codes go straight into it through a
// register, without a branch on whether a byte ended a string: the byte's look-up decides
// how many bits are placed and whether an entry is made, and the prefix moves on by a
// select. Widening, the clear code and the end of the room are handled one byte at a time,
// and the state goes back to the group form of the packer when the loop stops.
static void compressFast(cmCompState *s, const uint8 *in, uint32 inLen)
{
    Packer &p = s->pk;
    uint32 pos = s->inPos;
    // A group kept back for this buffer is written with the next code, by the general loop.
    if (p.pendLen || pos >= inLen || p.outLen - p.outPos < FAST_ROOM_MIN)
        return;
    uint16 codes[BLOCK_MAX];
    uint32 ent = s->ent, freeEnt = s->freeEnt;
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
    for (;;) {
        const uint32 room = (uint32)(outEnd - wp);
        if (room < FAST_ROOM_MIN || pos >= inLen)
            break;
        const uint32 freeLimit = maxCode + 1 < maxMaxCode ? maxCode + 1 : maxMaxCode;
        uint32 b = inLen - pos;
        // Each byte places at most one code of at most 12 bits, and makes at most one entry.
        if (b > (room - 48) / 2)
            b = (room - 48) / 2;
        if (b > freeLimit - freeEnt)
            b = freeLimit - freeEnt;
        if (b > BLOCK_MAX)
            b = BLOCK_MAX;
        if (b > 0) {
            const uint8 *const ip = in + pos;
            const uint32 fe0 = freeEnt;
            pos += b;
            const uint32 nCodes = s->mostlyMisses ? runMisses(s, ip, b, ent, freeEnt, codes)
                                                  : runMixed(s, ip, b, ent, freeEnt, codes);
            // The width is the same for the whole block: codes go one by one up to the end of
            // the group in progress, then whole groups at once, then one by one again.
            uint32 i = 0;
            for (uint32 g = k; g != 0 && i < nCodes; g = (g + 1) & 7, i++) {
                acc |= (uint64)codes[i] << accBits;
                accBits += n;
                flush();
            }
            const uint32 groups = (nCodes - i) / 8;
            if (groups > 0) {
                switch (n) {
                case 9:  wp = packGroups<9>(wp, codes + i, groups); break;
                case 10: wp = packGroups<10>(wp, codes + i, groups); break;
                case 11: wp = packGroups<11>(wp, codes + i, groups); break;
                default: wp = packGroups<12>(wp, codes + i, groups); break;
                }
                i += groups * 8;
            }
            for (; i < nCodes; i++) {
                acc |= (uint64)codes[i] << accBits;
                accBits += n;
                flush();
            }
            const uint32 made = freeEnt - fe0;
            k = (k + made) & 7;
            // Which loop suits the data is judged over a few thousand bytes at a time.
            s->judgedBytes += b;
            s->judgedMisses += made;
            if (s->judgedBytes >= 4096) {
                s->mostlyMisses = s->judgedMisses * 4 >= s->judgedBytes * 3;
                s->judgedBytes = s->judgedMisses = 0;
            }
            continue;
        }
        // The next entry needs a wider code or a cleared table: one byte the long way.
        const uint32 c = in[pos++];
        uint32 code;
        Probe r;
        if (lookupOne(s, ent, c, code, r)) {
            ent = code;
            continue;
        }
        place(ent);
        if (freeEnt > maxCode) {
            closeGroup();
            n++;
            maxCode = n == p.maxBits ? maxMaxCode : (1u << n) - 1;
            TRACE_NLS(TR_COMPRESS, 22175, (int)n);
        }
        if (freeEnt < maxMaxCode) {
            addEntry(s, r, ent, c, freeEnt);
            freeEnt++;
        } else {
            clearHash(s);
            freeEnt = FIRST_CODE;
            place(CLEAR_CODE);
            closeGroup();
            n = 9;
            maxCode = 511;
        }
        ent = c;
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
    int next = CS_IN_EMPTY;
    // The block loops take what they can; the general loop below takes the rest, and hands
    // back to them once the group kept for this buffer is out and the buffer has room.
    bool again = true;
    while (again) {
        again = false;
        compressFast(s, in, inLen);
        Packer p = s->pk;
        const uint32 maxMaxCode = p.maxMaxCode;
        uint32 ent = s->ent;
        uint32 pos = s->inPos;
        uint32 freeEnt = s->freeEnt;
        while (pos < inLen) {
            const uint32 c = in[pos++];
            uint32 code;
            Probe r;
            if (lookupOne(s, ent, c, code, r)) {
                ent = code;
                continue;
            }
            const bool hadPending = p.pendLen != 0;
            int rc = OutputCode(p, (int32)ent, freeEnt);
            const uint32 prefix = ent;
            ent = c;
            if (freeEnt < maxMaxCode) [[likely]] {
                addEntry(s, r, prefix, c, freeEnt);
                freeEnt++;
            } else {
                // No ratio test: the table is emptied only when it is full.
                clearHash(s);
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
            if (hadPending && p.outLen - p.outPos >= FAST_ROOM_MIN) {
                again = true;
                break;
            }
        }
        s->pk = p;
        s->freeEnt = freeEnt;
        s->ent = ent;
        s->inPos = pos;
    }
    s->state = next;
    if (next == CS_IN_EMPTY)
        s->inPos = 0;
    *produced = s->pk.outPos;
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
