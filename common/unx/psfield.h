// Big-endian wire fields and the byte order of the platform-dependent attribute block.
#pragma once
#include "common/ut/hvtypes.h"

struct Attrib;
struct AttribDep;

// Length of the platform-dependent block this client writes.
#define ATTRIB_DEP_NET_LEN 77

// Unaligned big-endian moves; the caller guarantees the bytes exist.
void   SetTwo(uint8 *dst, uint32 value);
uint16 GetTwo(const uint8 *src);
void   SetFour(uint8 *dst, uint32 value);
uint32 GetFour(const uint8 *src);

// Writes the 77-byte dependent block from the area; returns 77.
uint32 transCliAttribDep(uint8 *block, const struct AttribDep *area);
// Fills record's dependent area from a received dependent block of length bytes; header is the
// block's 20-byte portable header. A block shorter than its form needs is never read past: the
// record then gets the generic form of another client, with the missing words zero.
void   transSrvAttribDep(const uint8 *header, struct Attrib *record, const uint8 *block, uint32 length);
// Attributes written by another kind of client: clears the area; returns RC_NO_CROSS_CLIENT_CNVT.
uint32 psCrossClientCnvtAttribs(struct AttribDep *area, const uint8 *block, uint32 length, uint8 formatId,
                                uint32 sizeHigh, uint32 sizeLow, uint8 headerVersion);
