// The bounded verb reader and writer.
#include "common/cu/cuverbio.h"
#include <cstring>
#include "common/com/sessverb.h"
#include "common/unx/psfield.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cuverbio.cpp";

// ---- reader ----

static RetCode readerFail(cuVerbReader *r)
{
    if (r->rc == 0)
        r->rc = RC_PROTOCOL_ERROR;
    return RC_PROTOCOL_ERROR;
}

// Whether [offset, offset + length) lies inside the verb; sums are taken in 64 bits, so no
// length can wrap round.
static hvBool_t readerHas(const cuVerbReader *r, uint64 offset, uint64 length)
{
    return r->rc == 0 && offset + length <= r->length;
}

RetCode cuReaderInit(cuVerbReader *r, const uint8 *buffer, uint32 capacity)
{
    memset(r, 0, sizeof(*r));
    r->verb = buffer;
    if (buffer == nullptr || capacity < VB_SHORT_HDR || buffer[3] != VB_MAGIC)
        return readerFail(r);
    r->headerSize = vbHeaderSize(buffer);
    if (r->headerSize > capacity)
        return readerFail(r);
    r->code = vbCode(buffer);
    r->length = vbLength(buffer);
    if (r->length < r->headerSize || r->length > capacity) {
        TRACE(TR_VERBINFO, "cuReaderInit: verb %u declares %u bytes, outside %u to %u.\n",
              r->code, r->length, r->headerSize, capacity);
        r->length = 0;
        return readerFail(r);
    }
    r->dataStart = r->headerSize;
    return 0;
}

RetCode cuReaderFixed(cuVerbReader *r, uint32 dataStart)
{
    if (r->rc != 0)
        return r->rc;
    if (dataStart < r->headerSize || dataStart > r->length) {
        TRACE(TR_VERBINFO, "cuReaderFixed: verb %u has %u bytes, its fixed part needs %u.\n",
              r->code, r->length, dataStart);
        return readerFail(r);
    }
    r->dataStart = dataStart;
    return 0;
}

uint8 cuGetU8(cuVerbReader *r, uint32 offset)
{
    if (!readerHas(r, offset, 1)) {
        readerFail(r);
        return 0;
    }
    return r->verb[offset];
}

uint16 cuGetU16(cuVerbReader *r, uint32 offset)
{
    if (!readerHas(r, offset, 2)) {
        readerFail(r);
        return 0;
    }
    return GetTwo(r->verb + offset);
}

uint32 cuGetU32(cuVerbReader *r, uint32 offset)
{
    if (!readerHas(r, offset, 4)) {
        readerFail(r);
        return 0;
    }
    return GetFour(r->verb + offset);
}

uint64 cuGetU64(cuVerbReader *r, uint32 offset)
{
    if (!readerHas(r, offset, 8)) {
        readerFail(r);
        return 0;
    }
    return ((uint64)GetFour(r->verb + offset) << 32) | GetFour(r->verb + offset + 4);
}

void cuGetDate(cuVerbReader *r, uint32 offset, nfDate *out)
{
    if (!readerHas(r, offset, sizeof(nfDate))) {
        readerFail(r);
        memset(out, 0, sizeof(*out));
        return;
    }
    memcpy(out, r->verb + offset, sizeof(nfDate));
}

RetCode cuGetBytes(cuVerbReader *r, uint32 offset, uint32 length, const uint8 **data)
{
    *data = nullptr;
    if (!readerHas(r, offset, length))
        return readerFail(r);
    *data = r->verb + offset;
    return 0;
}

RetCode cuGetDataBytes(cuVerbReader *r, uint32 offset, uint32 length, const uint8 **data)
{
    *data = nullptr;
    if (!readerHas(r, (uint64)r->dataStart + offset, length))
        return readerFail(r);
    *data = r->verb + r->dataStart + offset;
    return 0;
}

RetCode cuGetPair(cuVerbReader *r, uint32 pairAt, uint32 *offset, uint32 *length)
{
    *offset = 0;
    *length = 0;
    if (!readerHas(r, pairAt, 4))
        return readerFail(r);
    *offset = GetTwo(r->verb + pairAt);
    *length = GetTwo(r->verb + pairAt + 2);
    return 0;
}

RetCode cuGetItem(cuVerbReader *r, uint32 pairAt, const uint8 **data, uint32 *length)
{
    *data = nullptr;
    *length = 0;
    uint32 off, len;
    if (cuGetPair(r, pairAt, &off, &len) != 0)
        return r->rc;
    if (cuGetDataBytes(r, off, len, data) != 0) {
        TRACE(TR_VERBINFO, "cuGetItem: verb %u: item (%u, %u) at %u leaves its %u bytes.\n", r->code,
              off, len, pairAt, r->length);
        return r->rc;
    }
    *length = len;
    return 0;
}

static RetCode copyItem(cuVerbReader *r, uint32 pairAt, char *dst, size_t dstSize, uint32 *length,
                        hvBool_t cut)
{
    if (length != nullptr)
        *length = 0;
    if (dstSize == 0)
        return readerFail(r);
    dst[0] = '\0';
    const uint8 *data;
    uint32 len;
    if (cuGetItem(r, pairAt, &data, &len) != 0)
        return r->rc;
    if (len >= dstSize) {
        if (!cut) {
            TRACE(TR_VERBINFO, "cuCopyItem: verb %u: an item of %u bytes for a field of %u.\n",
                  r->code, len, (uint32)dstSize);
            return readerFail(r);
        }
        len = (uint32)(dstSize - 1);
    }
    memcpy(dst, data, len);
    dst[len] = '\0';
    if (length != nullptr)
        *length = len;
    return 0;
}

RetCode cuCopyItem(cuVerbReader *r, uint32 pairAt, char *dst, size_t dstSize, uint32 *length)
{
    return copyItem(r, pairAt, dst, dstSize, length, bFalse);
}

RetCode cuCopyItemCut(cuVerbReader *r, uint32 pairAt, char *dst, size_t dstSize, uint32 *length)
{
    return copyItem(r, pairAt, dst, dstSize, length, bTrue);
}

// ---- writer ----

static void writerFail(cuVerbWriter *w)
{
    if (w->rc == 0)
        w->rc = RC_INVALID_PARM;
}

void cuWriterInit(cuVerbWriter *w, uint8 *buffer, uint32 capacity, uint32 dataStart,
                  hvBool_t extended)
{
    w->verb = buffer;
    w->capacity = capacity;
    w->headerSize = extended ? VB_EXT_HDR : VB_SHORT_HDR;
    w->dataStart = dataStart;
    w->pos = dataStart;
    w->rc = 0;
    if (buffer == nullptr || dataStart < w->headerSize || dataStart > capacity) {
        w->pos = 0;
        writerFail(w);
        return;
    }
    memset(buffer, 0, dataStart);
}

// Whether [offset, offset + length) lies in the fixed part.
static hvBool_t writerFixed(cuVerbWriter *w, uint32 offset, uint32 length)
{
    if (w->rc != 0)
        return bFalse;
    if (offset < w->headerSize || (uint64)offset + length > w->dataStart) {
        writerFail(w);
        return bFalse;
    }
    return bTrue;
}

void cuPutU8(cuVerbWriter *w, uint32 offset, uint8 value)
{
    if (writerFixed(w, offset, 1))
        w->verb[offset] = value;
}

void cuPutU16(cuVerbWriter *w, uint32 offset, uint16 value)
{
    if (writerFixed(w, offset, 2))
        SetTwo(w->verb + offset, value);
}

void cuPutU32(cuVerbWriter *w, uint32 offset, uint32 value)
{
    if (writerFixed(w, offset, 4))
        SetFour(w->verb + offset, value);
}

void cuPutU64(cuVerbWriter *w, uint32 offset, uint64 value)
{
    if (writerFixed(w, offset, 8)) {
        SetFour(w->verb + offset, (uint32)(value >> 32));
        SetFour(w->verb + offset + 4, (uint32)value);
    }
}

void cuPutDate(cuVerbWriter *w, uint32 offset, const nfDate *date)
{
    if (writerFixed(w, offset, sizeof(nfDate)))
        memcpy(w->verb + offset, date, sizeof(nfDate));
}

void cuPutBytes(cuVerbWriter *w, uint32 offset, const void *src, uint32 length)
{
    if (writerFixed(w, offset, length) && length > 0)
        memcpy(w->verb + offset, src, length);
}

void cuPutPair(cuVerbWriter *w, uint32 pairAt, uint32 offset, uint32 length)
{
    if (offset > 0xFFFF || length > 0xFFFF) {
        writerFail(w);
        return;
    }
    if (writerFixed(w, pairAt, 4)) {
        SetTwo(w->verb + pairAt, offset);
        SetTwo(w->verb + pairAt + 2, length);
    }
}

uint32 cuDataOffset(const cuVerbWriter *w)
{
    return w->pos >= w->dataStart ? w->pos - w->dataStart : 0;
}

uint8 *cuAppend(cuVerbWriter *w, const void *src, uint32 length)
{
    if (w->rc != 0)
        return nullptr;
    if ((uint64)w->pos + length > w->capacity) {
        TRACE(TR_VERBINFO, "cuAppend: %u more bytes do not fit a verb buffer of %u (%u used).\n",
              length, w->capacity, w->pos);
        writerFail(w);
        return nullptr;
    }
    uint8 *at = w->verb + w->pos;
    if (length > 0) {
        if (src != nullptr)
            memmove(at, src, length);
        else
            memset(at, 0, length);
    }
    w->pos += length;
    return at;
}

uint8 *cuAppendItem(cuVerbWriter *w, uint32 pairAt, const void *src, uint32 length)
{
    uint32 offset = cuDataOffset(w);
    if (w->rc != 0)
        return nullptr;
    if (offset > 0xFFFF || length > 0xFFFF || !writerFixed(w, pairAt, 4)) {
        writerFail(w);
        return nullptr;
    }
    uint8 *at = cuAppend(w, src, length);
    if (at != nullptr)
        cuPutPair(w, pairAt, offset, length);
    return at;
}

uint8 *cuAppendString(cuVerbWriter *w, uint32 pairAt, const char *text)
{
    size_t len = text != nullptr ? strlen(text) : 0;
    if (len > 0xFFFF) {
        writerFail(w);
        return nullptr;
    }
    return cuAppendItem(w, pairAt, text, (uint32)len);
}

RetCode cuWriterFinish(cuVerbWriter *w, uint32 code, uint32 *length)
{
    if (length != nullptr)
        *length = 0;
    if (w->rc != 0)
        return w->rc;
    if (w->headerSize == VB_EXT_HDR) {
        SetTwo(w->verb, 0);
        w->verb[2] = VB_EXT_MARKER;
        w->verb[3] = VB_MAGIC;
        SetFour(w->verb + 4, code);
        SetFour(w->verb + 8, w->pos);
    } else {
        // Code 8 in the short header would read as the extended form.
        if (code > 0xFF || code == VB_EXT_MARKER || w->pos > VB_SHORT_MAX) {
            writerFail(w);
            return w->rc;
        }
        SetTwo(w->verb, w->pos);
        w->verb[2] = (uint8)code;
        w->verb[3] = VB_MAGIC;
    }
    if (length != nullptr)
        *length = w->pos;
    return 0;
}
