// LZW compressed stream: the resumable compression and expansion objects.
#pragma once
#include "common/ut/hvtypes.h"

// Stream: 0xF1 0xD9, a flags byte (bits 0-4 the maximum code width M, 0x40 version 2,
// 0x80 set by the writer), then codes of 9 up to M bits packed least significant bit
// first in groups of eight codes; 256 is the clear code.

// Status of a data call.
enum {
    CM_STATUS_NEED_INPUT = 2,  // all input taken: call with the next input (or none at the end),
                               // same output buffer; the produced count keeps growing
    CM_STATUS_OUTPUT     = 3,  // output full, or the end written: take the bytes, call again with
                               // an empty output buffer and the same input arguments
    CM_STATUS_DONE       = 4,  // finished: the call returned 121
};

// Smallest output buffer cmCompressData takes: one group of the widest code.
inline constexpr uint32 cmMinCompressOut = 12;

struct cmCompState;
struct cmExpState;

struct Compression {
    // maxBits is clamped to 9..12. Returns 0, or 102 (no tables kept).
    RetCode (*cmInitCompress)(Compression *obj, int maxBits);
    // Returns 0, 121 once finished, 114 for a call in no valid state, 109 for an output
    // buffer smaller than cmMinCompressOut. The output buffer is kept from the first call and
    // from each call after status 3; the output arguments after status 2 are ignored.
    RetCode (*cmCompressData)(Compression *obj, const uint8 *in, uint32 inLen,
                              uint8 *out, uint32 outLen, uint32 *produced, int *status);
    // Frees the tables (the object may be initialised again).
    RetCode (*cmEndCompress)(Compression *obj);
    cmCompState *state;
};

struct Expansion {
    // maxBits is clamped to 9..16; 16 reads any stream. Returns 0, or 102 (no tables kept).
    RetCode (*cmInitExpand)(Expansion *obj, int maxBits);
    // Returns 0, 121 once finished, 129 bad magic or width, 130 stream wider than the
    // object, 114 for a corrupt or truncated stream or a call in no valid state (the
    // object then refuses further data until initialised again). Writes into the output
    // argument of every call after the bytes already produced in it.
    RetCode (*cmExpandData)(Expansion *obj, const uint8 *in, uint32 inLen,
                            uint8 *out, uint32 outLen, uint32 *produced, int *status);
    RetCode (*cmEndExpand)(Expansion *obj);
    cmExpState *state;
};

// A new object with a zeroed state (not yet initialised), or null when memory runs out.
Compression *cmNewCompression();
// Ends and frees the object (null allowed).
void cmDeleteCompression(Compression *obj);
Expansion *cmNewExpansion();
void cmDeleteExpansion(Expansion *obj);
