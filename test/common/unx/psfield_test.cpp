// Tests of the big-endian field helpers and the dependent attribute block's byte order.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "common/unx/psattrib.h"
#include "common/unx/psfield.h"
#include "common/ut/hvrc.h"

TEST(Psfield, FieldsAtAnyOffset)
{
    uint8 buf[16];
    for (int off = 0; off < 5; off++) {
        memset(buf, 0xEE, sizeof(buf));
        SetTwo(buf + off, 0x12345);
        EXPECT_EQ(buf[off], 0x23);
        EXPECT_EQ(buf[off + 1], 0x45);
        EXPECT_EQ(buf[off + 2], 0xEE);
        EXPECT_EQ(GetTwo(buf + off), 0x2345);

        SetFour(buf + off, 0x01020304);
        EXPECT_EQ(buf[off], 0x01);
        EXPECT_EQ(buf[off + 3], 0x04);
        EXPECT_EQ(buf[off + 4], 0xEE);
        EXPECT_EQ(GetFour(buf + off), 0x01020304u);
        SetFour(buf + off, 0xFFFEFDFC);
        EXPECT_EQ(GetFour(buf + off), 0xFFFEFDFCu);
    }
}

static AttribDep sampleDep()
{
    AttribDep d;
    memset(&d, 0, sizeof(d));
    d.version = 2;
    d.inode = 0x11223344;
    d.mode = 0100644;
    d.uid = 1000;
    d.gid = 100;
    d.mtime = 0x7FFFFFF0;
    d.ctime = -5;
    d.aclSize = 7;
    d.reserved1 = 0xABCDEF01;
    d.atime = 123456789;
    d.allocKB = 0x0000000500000009ull;
    d.reserved8[0] = 0x0102030405060708ull;
    d.reserved8[1] = 0x1112131415161718ull;
    d.reserved8[2] = 0x2122232425262728ull;
    d.reserved4 = 0x31323334;
    d.aclChecksum = 0x41424344;
    d.devMajor = 8;
    d.devMinor = 17;
    return d;
}

static const uint8 ownHeader[20] = {6, 6, 20, 0, 77, 12, 0, 1};

TEST(Psfield, OwnBlockRoundTrip)
{
    AttribDep d = sampleDep();
    // Exactly 77 bytes on the heap, so a write or read past them is caught.
    std::vector<uint8> block(ATTRIB_DEP_NET_LEN);
    ASSERT_EQ(transCliAttribDep(block.data(), &d), 77u);
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(GetFour(&block[1]), 0x11223344u);
    EXPECT_EQ(GetFour(&block[29]), 123456789u);
    EXPECT_EQ(GetFour(&block[33]), 9u);   // the low word of the allocated size alone
    EXPECT_EQ(block[37], 0x01);
    EXPECT_EQ(block[60], 0x28);
    EXPECT_EQ(GetFour(&block[73]), 17u);

    Attrib rec;
    memset(&rec, 0, sizeof(rec));
    rec.dep.reserved1 = 0x5555;   // does not travel: must stay
    transSrvAttribDep(ownHeader, &rec, block.data(), (uint32)block.size());
    AttribDep want = d;
    want.reserved1 = 0x5555;
    want.allocKB = 9;
    EXPECT_EQ(memcmp(&rec.dep, &want, sizeof(want)), 0);
    EXPECT_EQ(rec.attrFlags & ATTR_FLAG_FOREIGN, 0u);

    // Header version 5 takes the same path.
    uint8 v5[20];
    memcpy(v5, ownHeader, 20);
    v5[0] = 5;
    memset(&rec, 0, sizeof(rec));
    transSrvAttribDep(v5, &rec, block.data(), (uint32)block.size());
    EXPECT_EQ(rec.dep.devMinor, 17u);
}

TEST(Psfield, DeviceNumbersOnlyFromVersionTwo)
{
    AttribDep d = sampleDep();
    std::vector<uint8> block(ATTRIB_DEP_NET_LEN);
    transCliAttribDep(block.data(), &d);
    block[0] = 1;
    Attrib rec;
    memset(&rec, 0, sizeof(rec));
    rec.dep.devMajor = 99;
    rec.dep.devMinor = 98;
    transSrvAttribDep(ownHeader, &rec, block.data(), (uint32)block.size());
    EXPECT_EQ(rec.dep.version, 1);
    EXPECT_EQ(rec.dep.inode, d.inode);
    EXPECT_EQ(rec.dep.devMajor, 99u);
    EXPECT_EQ(rec.dep.devMinor, 98u);
    // A version-1 block needs no device numbers: 69 bytes are enough.
    memset(&rec, 0, sizeof(rec));
    transSrvAttribDep(ownHeader, &rec, block.data(), 69);
    EXPECT_EQ(rec.dep.aclChecksum, d.aclChecksum);
    EXPECT_EQ(rec.attrFlags & ATTR_FLAG_FOREIGN, 0u);
}

TEST(Psfield, GenericFormForOldHeaderOrOtherOrigin)
{
    std::vector<uint8> block(28);
    for (int w = 0; w < 7; w++)
        SetFour(&block[4 * w], 0x100 + w);
    struct { uint8 version, origin; uint64 size, allocKB; } cases[] = {
        {4, 1, 1, 1}, {4, 1, 0, 0}, {6, 2, 1024, 1}, {6, 0, 1025, 2}, {2, 1, 1ull << 40, 1ull << 30},
    };
    for (auto &c : cases) {
        uint8 header[20] = {c.version, 6, 20, 0, 28, 12, 0, c.origin};
        Attrib rec;
        memset(&rec, 0xA5, sizeof(rec));
        rec.size = c.size;
        rec.attrFlags = 0x01;
        transSrvAttribDep(header, &rec, block.data(), (uint32)block.size());
        EXPECT_EQ(rec.attrFlags, 0x01u | ATTR_FLAG_FOREIGN);
        EXPECT_EQ(rec.dep.version, 2);
        EXPECT_EQ(rec.dep.inode, 0x100u);
        EXPECT_EQ(rec.dep.aclSize, 0x106u);
        EXPECT_EQ(rec.dep.atime, 0);   // the rest of the area is cleared
        EXPECT_EQ(rec.dep.devMinor, 0u);
        EXPECT_EQ(rec.dep.allocKB, c.allocKB);
    }
}

// A block shorter than its form needs must not be read past its end (the vectors are exactly as
// long as the length given); the record then carries the generic form with nothing taken over.
TEST(Psfield, ShortBlocksAreNeverReadPast)
{
    AttribDep d = sampleDep();
    std::vector<uint8> full(ATTRIB_DEP_NET_LEN);
    transCliAttribDep(full.data(), &d);
    for (uint32 len : {0u, 1u, 27u, 28u, 68u, 76u}) {
        std::vector<uint8> block(full.begin(), full.begin() + len);
        Attrib rec;
        memset(&rec, 0xA5, sizeof(rec));
        rec.size = 2048;
        rec.attrFlags = 0;
        transSrvAttribDep(ownHeader, &rec, len ? block.data() : nullptr, len);
        EXPECT_EQ(rec.attrFlags, (uint32)ATTR_FLAG_FOREIGN) << len;
        EXPECT_EQ(rec.dep.version, 2) << len;
        EXPECT_EQ(rec.dep.inode, 0u) << len;
        EXPECT_EQ(rec.dep.devMajor, 0u) << len;
        EXPECT_EQ(rec.dep.allocKB, 2u) << len;
    }
    // The generic form needs its 28 bytes as well.
    uint8 oldHeader[20] = {4};
    std::vector<uint8> shortGeneric(full.begin(), full.begin() + 27);
    Attrib rec;
    memset(&rec, 0xA5, sizeof(rec));
    rec.attrFlags = 0;
    rec.size = 0;
    transSrvAttribDep(oldHeader, &rec, shortGeneric.data(), 27);
    EXPECT_EQ(rec.attrFlags, (uint32)ATTR_FLAG_FOREIGN);
    EXPECT_EQ(rec.dep.inode, 0u);
    EXPECT_EQ(rec.dep.allocKB, 0u);
}

TEST(Psfield, CrossClientClearsTheArea)
{
    AttribDep d = sampleDep();
    uint8 block[10] = {0};
    EXPECT_EQ(psCrossClientCnvtAttribs(&d, block, sizeof(block), 3, 0, 1, 6), (uint32)RC_NO_CROSS_CLIENT_CNVT);
    AttribDep zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(&d, &zero, sizeof(d)), 0);
}

TEST(Psfield, RecordLayouts)
{
    EXPECT_EQ(sizeof(AttribDep), 88u);
    EXPECT_EQ(sizeof(nfDate), 7u);
    // The directory tree copies the server attributes as 48 bytes, the insertion date at byte 9.
    EXPECT_EQ(sizeof(ServerAttrib), 48u);
    EXPECT_EQ(offsetof(ServerAttrib, insDate), 9u);
}
