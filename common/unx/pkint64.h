// Unsigned 64-bit and 160-bit values: joining and splitting the protocol's 32-bit halves, arithmetic and text.
#pragma once
#include "common/ut/hvtypes.h"

// A 160-bit object id or restore-order key: five words, the most significant first.
typedef struct hvUint160_t {
    uint32 word[5];
} hvUint160_t;

// Room I64toCh needs: 20 digits of 2^64-1 and the NUL.
#define I64_TEXT_SIZE 21

extern const uint64 zero64Const;

uint64 pkMake64(uint32 v);
uint64 pkSet64(uint32 high, uint32 low);
uint32 pkGet64Hi(uint64 v);
uint32 pkGet64Lo(uint64 v);

// All arithmetic is modulo 2^64.
uint64 Incr64(uint64 v, uint32 n);
uint64 Decr64(uint64 v, uint32 n);
uint64 Add64(uint64 a, uint64 b);
uint64 Sub64(uint64 a, uint64 b);
uint64 Mul64(uint64 a, uint64 b);
// a / b with a mod b in *remainder (may be null); both are 0 when a or b is 0.
uint64 Div64(uint64 a, uint64 b, uint64 *remainder);
// a / d as a double; 0.0 when a or d is 0.
double Div64byU32(uint64 a, uint32 d);
// part x 100 / whole, truncated; 100 when whole is 0 (tested first), 0 when part is 0.
uint32 Percent64(uint64 part, uint64 whole);

// Decimal text of v into buf, which must hold I64_TEXT_SIZE bytes; null (nothing written)
// when the low 16 bits of radix are not 10.
char *I64toCh(uint64 v, char *buf, uint32 radix);
// The standard unsigned conversion in the low 16 bits of radix ("-1" gives 2^64-1).
uint64 ChtoI64(const char *text, uint32 radix);

hvUint160_t *Set160(hvUint160_t *out, uint32 w0, uint32 w1, uint32 w2, uint32 w3, uint32 w4);
hvUint160_t *Make160(hvUint160_t *out, uint32 v);
