// The network attribute block: writing an attribute record for the server and reading back what it returns, with every offset checked against the block.
#include "common/cu/cuattrib.h"
#include <cstring>
#include "common/opt/optobj.h"
#include "common/unx/psfield.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Translates an attribute record to and from the block exchanged with the server. Writing takes
// two calls, AttribToNet for the header and AttribDepToNetDep for the dependent part that follows
// it. Reading goes through NetToAttrib, which picks the layout by the version byte, checks the
// lengths and only then fills the record. The dependent part is read last, because its conversion
// depends on the format and size already stored.
static const char trSrcFile[] = "cuattrib.cpp";

// Flags byte of the header: what each bit carries.
enum {
    NF_SRV4 = 0x01,       // attrFlags 0x04
    NF_SRV2 = 0x02,       // attrFlags 0x02
    NF_SPARSE = 0x04,     // attrFlags 0x01
    NF_BIT30 = 0x08,      // attrFlags2 bit 30
    NF_BIT31 = 0x10,      // attrFlags2 bit 31
    NF_BIT29 = 0x20       // attrFlags2 bit 29
};
// Client type of the graphical backup client: it refuses blocks of origin 2.
enum { CLIENT_TYPE_GUI = 2 };

void AttribToNet(uint8 *header, const Attrib *attrib)
{
    memset(header, 0, NET_ATTRIB_HDR_LEN);
    header[0] = NET_ATTRIB_VERSION;
    header[1] = NET_ATTRIB_VERSION;
    // The header states its own length and that of the dependent part, so a reader can find the
    // second part without assuming either size.
    header[2] = NET_ATTRIB_HDR_LEN;
    SetTwo(header + 3, ATTRIB_DEP_NET_LEN);
    header[5] = attrib->attrFormat;
    header[6] = attrib->fsKind;
    header[7] = attrib->attrOrigin;
    // The size goes high half first: 0x123456789 is written as 1 and then 0x23456789.
    SetFour(header + 8, (uint32)(attrib->size >> 32));
    SetFour(header + 12, (uint32)attrib->size);
    SetTwo(header + 16, attrib->objType);
    uint8 flags = 0;
    if (attrib->attrFlags & ATTR_FLAG_SRV2)
        flags |= NF_SRV2;
    if (attrib->attrFlags & ATTR_FLAG_SPARSE)
        flags |= NF_SPARSE;
    if (attrib->attrFlags2 & ATTR_FLAG2_BIT30)
        flags |= NF_BIT30;
    if (attrib->attrFlags2 & ATTR_FLAG2_BIT31)
        flags |= NF_BIT31;
    if (attrib->attrFlags2 & ATTR_FLAG2_BIT29)
        flags |= NF_BIT29;
    header[18] = flags;
    header[19] = 0;
}

uint32 AttribDepToNetDep(uint8 *part, const AttribDep *dependent)
{
    return transCliAttribDep(part, dependent);
}

void NetDepToAttribDep(const uint8 *block, Attrib *attrib, const uint8 *part, uint32 partLength)
{
    transSrvAttribDep(block, attrib, part, partLength);
}

static void readFlags(Attrib *attrib, uint8 flags)
{
    // These six bits are cleared first so that a reused record keeps nothing from an earlier
    // block; its other bits are left alone. Wire and record positions differ: a flags byte of 0x0C
    // sets ATTR_FLAG_SPARSE and ATTR_FLAG2_BIT30.
    attrib->attrFlags &= ~(uint32)(ATTR_FLAG_SPARSE | ATTR_FLAG_SRV2 | ATTR_FLAG_SRV4);
    attrib->attrFlags2 &= ~(ATTR_FLAG2_BIT29 | ATTR_FLAG2_BIT30 | ATTR_FLAG2_BIT31);
    if (flags & NF_SRV4)
        attrib->attrFlags |= ATTR_FLAG_SRV4;
    if (flags & NF_SRV2)
        attrib->attrFlags |= ATTR_FLAG_SRV2;
    if (flags & NF_SPARSE)
        attrib->attrFlags |= ATTR_FLAG_SPARSE;
    if (flags & NF_BIT30)
        attrib->attrFlags2 |= ATTR_FLAG2_BIT30;
    if (flags & NF_BIT31)
        attrib->attrFlags2 |= ATTR_FLAG2_BIT31;
    if (flags & NF_BIT29)
        attrib->attrFlags2 |= ATTR_FLAG2_BIT29;
}

// The dependent part by its format: ours is read, another client's is cleared.
static void readDependent(Attrib *attrib, const uint8 *block, const uint8 *part, uint32 partLength)
{
    if (attrib->attrFormat == ATTR_FORMAT_OWN)
        NetDepToAttribDep(block, attrib, part, partLength);
    else
        psCrossClientCnvtAttribs(&attrib->dep, part, partLength, attrib->attrFormat,
                                 (uint32)(attrib->size >> 32), (uint32)attrib->size, block[0]);
}

// Gives the refusals in NetToAttrib one common return code; the reason and the two numbers behind
// it appear only in the trace.
static RetCode refuse(const char *why, uint32 a, uint32 b)
{
    TRACE(TR_GENERAL, "NetToAttrib: attribute block refused: %s (%u, %u)\n", why, (unsigned)a,
          (unsigned)b);
    return RC_BAD_ATTRIB_BLOCK;
}

RetCode NetToAttrib(Attrib *attrib, const uint8 *block, uint32 blockLen)
{
    // Asked before the block is looked at, since the origin check needs it. A failed query ends
    // the read with the record untouched.
    int32 clientType = 0;
    RetCode rc = optGetClientType(optGetThreadOptionObjectP(), &clientType);
    if (rc != RC_OK)
        return rc;
    if (block == nullptr || blockLen < 1)
        return refuse("empty", blockLen, 0);

    const uint8 version = block[0];
    if (version == 5 || version == 6) {
        if (blockLen < NET_ATTRIB_HDR_LEN)
            return refuse("short header", blockLen, NET_ATTRIB_HDR_LEN);
        const uint8 origin = block[7];
        // Origin 1 is read by every client type and origin 2 by all but the graphical client;
        // other values are refused.
        if (origin != 1 && !(origin == 2 && clientType != CLIENT_TYPE_GUI))
            return refuse("origin", origin, (uint32)clientType);
        // The server hands these lengths back; they must stay inside what the verb carried.
        const uint32 hdrLen = block[2];
        const uint32 depLen = GetTwo(block + 3);
        // hdrLen is compared with blockLen before the subtraction, which is unsigned and would
        // otherwise wrap. With blockLen 97 and hdrLen 20, a depLen of 77 passes and 78 is refused.
        // A header longer than 20 bytes is accepted and its extra bytes are skipped.
        if (hdrLen < NET_ATTRIB_HDR_LEN || hdrLen > blockLen || depLen > blockLen - hdrLen)
            return refuse("lengths", hdrLen, depLen);
        attrib->attrFormat = block[5];
        attrib->fsKind = block[6];
        attrib->attrOrigin = origin;
        // The cast comes before the shift, because shifting a 32-bit value by 32 is undefined.
        attrib->size = ((uint64)GetFour(block + 8) << 32) | GetFour(block + 12);
        attrib->objType = GetTwo(block + 16);
        readFlags(attrib, block[18]);
        readDependent(attrib, block, block + hdrLen, depLen);
        return RC_OK;
    }
    if (version == 1 || version == 2) {
        if (blockLen < NET_ATTRIB_OLD_HDR_LEN)
            return refuse("short old header", blockLen, NET_ATTRIB_OLD_HDR_LEN);
        // The old layout holds the dependent length in one byte, so it is at most 255, and the
        // size in 32 bits. No origin is read from it; ATTR_ORIGIN_LOCAL is stored instead.
        const uint32 depLen = block[1];
        if (depLen > blockLen - NET_ATTRIB_OLD_HDR_LEN)
            return refuse("old lengths", blockLen, depLen);
        attrib->attrFlags |= ATTR_FLAG_FOREIGN;
        attrib->attrFormat = block[2];
        attrib->fsKind = block[3];
        attrib->attrOrigin = ATTR_ORIGIN_LOCAL;
        attrib->size = GetFour(block + 4);
        attrib->objType = GetTwo(block + 8);
        // No flags byte is read from the old header, so these bits are cleared rather than left
        // over from an earlier use of the record.
        attrib->attrFlags &= ~(uint32)(ATTR_FLAG_SPARSE | ATTR_FLAG_SRV2 | ATTR_FLAG_SRV4);
        attrib->attrFlags2 &= ~(ATTR_FLAG2_BIT29 | ATTR_FLAG2_BIT30 | ATTR_FLAG2_BIT31);
        readDependent(attrib, block, block + NET_ATTRIB_OLD_HDR_LEN, depLen);
        return RC_OK;
    }
    // Versions such as 0, 3, 4 and 7 end here with the record unchanged.
    return refuse("version", version, 0);
}
