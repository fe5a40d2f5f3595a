// Big-endian wire fields and the byte order of the platform-dependent attribute block.
#include "common/unx/psfield.h"
#include <cstring>
#include "common/unx/psattrib.h"
#include "common/ut/hvrc.h"

// Packs and unpacks big-endian integers byte by byte, so neither host byte order nor alignment
// matters, and uses them for the platform-dependent attribute block. transCliAttribDep writes the
// block and transSrvAttribDep reads it back, falling back to genericForm when the block is foreign
// or too short. The writer's and the reader's offsets must change together.
static const char trSrcFile[] = "psfield.cpp";

// Only the low 16 bits are stored: 0x12345 becomes the bytes 0x23 0x45.
void SetTwo(uint8 *dst, uint32 value)
{
    dst[0] = (uint8)(value >> 8);
    dst[1] = (uint8)value;
}

uint16 GetTwo(const uint8 *src)
{
    return (uint16)((src[0] << 8) | src[1]);
}

void SetFour(uint8 *dst, uint32 value)
{
    dst[0] = (uint8)(value >> 24);
    dst[1] = (uint8)(value >> 16);
    dst[2] = (uint8)(value >> 8);
    dst[3] = (uint8)value;
}

uint32 GetFour(const uint8 *src)
{
    // Without the casts a byte would be promoted to signed int, and a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return ((uint32)src[0] << 24) | ((uint32)src[1] << 16) | ((uint32)src[2] << 8) | src[3];
}

static void setEight(uint8 *dst, uint64 v)
{
    SetFour(dst, (uint32)(v >> 32));
    SetFour(dst + 4, (uint32)v);
}

static uint64 getEight(const uint8 *src)
{
    return ((uint64)GetFour(src) << 32) | GetFour(src + 4);
}

// The one-byte version puts every later field at an unaligned offset. The three eight-byte values
// fill 37 to 60, and the last field ends at byte 76, so the caller's buffer needs
// ATTRIB_DEP_NET_LEN bytes.
uint32 transCliAttribDep(uint8 *block, const AttribDep *area)
{
    block[0] = area->version;
    SetFour(block + 1, area->inode);
    SetFour(block + 5, area->mode);
    SetFour(block + 9, area->uid);
    SetFour(block + 13, area->gid);
    SetFour(block + 17, area->mtime);
    SetFour(block + 21, area->ctime);
    SetFour(block + 25, area->aclSize);
    SetFour(block + 29, area->atime);
    SetFour(block + 33, (uint32)area->allocKB);
    for (int i = 0; i < 3; i++)
        setEight(block + 37 + 8 * i, area->reserved8[i]);
    SetFour(block + 61, area->reserved4);
    SetFour(block + 65, area->aclChecksum);
    SetFour(block + 69, area->devMajor);
    SetFour(block + 73, area->devMinor);
    return ATTRIB_DEP_NET_LEN;
}

// Bytes an own-form block must have: the device numbers (69-76) travel from version 2 on.
#define OWN_FORM_MIN_V1 69
#define GENERIC_FORM_LEN 28

// Another client's (or an old) block: only the seven leading words mean anything to us.
static void genericForm(Attrib *record, const uint8 *block, uint32 length)
{
    AttribDep *a = &record->dep;
    record->attrFlags |= ATTR_FLAG_FOREIGN;
    memset(a, 0, sizeof(*a));
    a->version = 2;
    if (block != nullptr && length >= GENERIC_FORM_LEN) {
        a->inode = GetFour(block);
        a->mode = GetFour(block + 4);
        a->uid = GetFour(block + 8);
        a->gid = GetFour(block + 12);
        a->mtime = GetFour(block + 16);
        a->ctime = GetFour(block + 20);
        a->aclSize = GetFour(block + 24);
    }
    // Foreign blocks carry no allocation figure, so it is estimated from the file size, rounded up
    // to whole KB: 1025 bytes give 2.
    a->allocKB = (record->size + 1023) >> 10;
}

// The header decides the layout: first byte 5 or 6 together with byte 7 equal to 1 means own form.
// The record's size must already be set, because genericForm derives allocKB from it.
void transSrvAttribDep(const uint8 *header, Attrib *record, const uint8 *block, uint32 length)
{
    bool own = (header[0] == 5 || header[0] == 6) && header[7] == 1;
    if (!own || block == nullptr || length < 1) {
        genericForm(record, block, length);
        return;
    }
    uint8 version = block[0];
    uint32 needed = version >= 2 ? ATTRIB_DEP_NET_LEN : OWN_FORM_MIN_V1;
    if (length < needed) {
        // The block is withheld on purpose: its fields sit one byte later than in the generic
        // layout, so reading it that way would yield shifted values. The attributes stay zero
        // apart from version and allocKB.
        genericForm(record, nullptr, 0);
        return;
    }
    AttribDep *a = &record->dep;
    // Blocks below version 2 end before the device numbers, so the record keeps those it came
    // with.
    if (version >= 2) {
        a->devMajor = GetFour(block + 69);
        a->devMinor = GetFour(block + 73);
    }
    a->version = version;
    a->inode = GetFour(block + 1);
    a->mode = GetFour(block + 5);
    a->uid = GetFour(block + 9);
    a->gid = GetFour(block + 13);
    a->mtime = GetFour(block + 17);
    a->ctime = GetFour(block + 21);
    a->aclSize = GetFour(block + 25);
    a->atime = GetFour(block + 29);
    a->allocKB = GetFour(block + 33);
    for (int i = 0; i < 3; i++)
        a->reserved8[i] = getEight(block + 37 + 8 * i);
    a->reserved4 = GetFour(block + 61);
    a->aclChecksum = GetFour(block + 65);
}

// Converts nothing: the area is zeroed and the refusal code returned whatever the input.
uint32 psCrossClientCnvtAttribs(AttribDep *area, const uint8 *, uint32, uint8, uint32, uint32, uint8)
{
    memset(area, 0, sizeof(*area));
    return RC_NO_CROSS_CLIENT_CNVT;
}
