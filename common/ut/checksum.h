// CRC-32 checksums and the hashed name under which a server's stored password is kept.
#pragma once
#include "common/ut/hvtypes.h"

// Room for utGenerateHashedName's result: eight digits and the NUL.
#define HASHED_NAME_SIZE 9

// The eight-digit name under which the stored-password file keeps a server's entry.
void   utGenerateHashedName(const char *name, char out[HASHED_NAME_SIZE]);
// One byte of the most-significant-bit-first CRC-32.
uint32 utGenerateCRC(uint32 crc, uint8 byte);
// Reflected CRC-32 of len bytes, starting at 0, without the final complement; returns 0.
int    CheckSumBuff(uint32 *out, uint32 len, const void *buf);
