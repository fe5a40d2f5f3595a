// The bounded verb reader and writer every verb parser and builder uses: fields, offset/length items, header.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"
#include "common/ut/dates.h"

// A received verb. Every accessor checks its bytes against the verb's declared length, which
// cuReaderInit has checked against the buffer's capacity, so nothing outside the verb is ever
// read. The first failure sticks in rc (RC_PROTOCOL_ERROR); after it the number getters answer
// 0 and the item getters fail, so a parser may read all its fields and test rc once.
struct cuVerbReader {
    const uint8 *verb;
    uint32 length;                     // declared total length, header included
    uint32 code;
    uint32 headerSize;                 // 4 or 12
    uint32 dataStart;                  // start of the data area (pairs count from here)
    RetCode rc;
};

// Takes the verb in buffer (capacity bytes): 0, or RC_PROTOCOL_ERROR when the header does not
// fit, the magic byte is wrong, or the declared length lies below the header or above capacity.
// The data area starts right after the header until cuReaderFixed says otherwise.
RetCode cuReaderInit(cuVerbReader *r, const uint8 *buffer, uint32 capacity);
// The verb's fixed part ends at dataStart: RC_PROTOCOL_ERROR when the verb is shorter.
RetCode cuReaderFixed(cuVerbReader *r, uint32 dataStart);

// Big-endian numbers at absolute offsets (from byte 0 of the verb).
uint8  cuGetU8(cuVerbReader *r, uint32 offset);
uint16 cuGetU16(cuVerbReader *r, uint32 offset);
uint32 cuGetU32(cuVerbReader *r, uint32 offset);
uint64 cuGetU64(cuVerbReader *r, uint32 offset);   // two u32, high half first
// A zero date when the bytes are not there.
void   cuGetDate(cuVerbReader *r, uint32 offset, nfDate *out);
// length bytes at an absolute offset: 0 with *data, or RC_PROTOCOL_ERROR.
RetCode cuGetBytes(cuVerbReader *r, uint32 offset, uint32 length, const uint8 **data);
// length bytes at an offset of the data area.
RetCode cuGetDataBytes(cuVerbReader *r, uint32 offset, uint32 length, const uint8 **data);

// The item whose pair (u16 offset from the data-area start, u16 length) sits at pairAt: 0 with
// its bytes and length, or RC_PROTOCOL_ERROR when it reaches past the verb.
RetCode cuGetItem(cuVerbReader *r, uint32 pairAt, const uint8 **data, uint32 *length);
// The pair's two numbers alone (their item is not checked).
RetCode cuGetPair(cuVerbReader *r, uint32 pairAt, uint32 *offset, uint32 *length);
// The item as text into dst (dstSize bytes) with a NUL; the length copied in *length (may be
// null). RC_PROTOCOL_ERROR when the item is out of the verb or does not fit dst whole.
RetCode cuCopyItem(cuVerbReader *r, uint32 pairAt, char *dst, size_t dstSize, uint32 *length);
// As cuCopyItem, but an item longer than dst keeps its first dstSize - 1 bytes (for the fields
// the client keeps only a start of).
RetCode cuCopyItemCut(cuVerbReader *r, uint32 pairAt, char *dst, size_t dstSize, uint32 *length);

// A verb being built in a buffer the builder owns. Every writer checks its bytes against the
// buffer's capacity and the u16 limits of the pairs; the first failure sticks in rc
// (RC_INVALID_PARM: the caller's items do not fit) and cuWriterFinish reports it.
struct cuVerbWriter {
    uint8 *verb;
    uint32 capacity;
    uint32 headerSize;                 // 4, or 12 for the extended header
    uint32 dataStart;                  // end of the fixed part, start of the data area
    uint32 pos;                        // bytes of the verb so far
    RetCode rc;
};

// Starts a verb whose fixed part ends at dataStart. The header and the fixed part are zeroed, so
// reserved bytes go out as zeros.
void cuWriterInit(cuVerbWriter *w, uint8 *buffer, uint32 capacity, uint32 dataStart,
                  hvBool_t extended = bFalse);
// Fixed-part fields at absolute offsets; each must lie between the header and dataStart.
void cuPutU8(cuVerbWriter *w, uint32 offset, uint8 value);
void cuPutU16(cuVerbWriter *w, uint32 offset, uint16 value);
void cuPutU32(cuVerbWriter *w, uint32 offset, uint32 value);
void cuPutU64(cuVerbWriter *w, uint32 offset, uint64 value);
void cuPutDate(cuVerbWriter *w, uint32 offset, const nfDate *date);
void cuPutBytes(cuVerbWriter *w, uint32 offset, const void *src, uint32 length);
// A pair written as given (offset from the data-area start).
void cuPutPair(cuVerbWriter *w, uint32 pairAt, uint32 offset, uint32 length);
// The running offset of the data area: where the next item goes (absent items: (this, 0)).
uint32 cuDataOffset(const cuVerbWriter *w);
// length bytes appended to the data area (src null: zeros): their place in the verb, for
// conversions in place, or null (nothing appended).
uint8 *cuAppend(cuVerbWriter *w, const void *src, uint32 length);
// An item appended and its pair written at pairAt; null as cuAppend.
uint8 *cuAppendItem(cuVerbWriter *w, uint32 pairAt, const void *src, uint32 length);
// The text without its NUL as an item (null text: an empty item); null as cuAppend.
uint8 *cuAppendString(cuVerbWriter *w, uint32 pairAt, const char *text);
// Writes the header over the bytes so far: 0 with the total in *length (may be null), or the
// first failure. A short header takes codes up to 255 but 8, and totals up to 65,535.
RetCode cuWriterFinish(cuVerbWriter *w, uint32 code, uint32 *length);
