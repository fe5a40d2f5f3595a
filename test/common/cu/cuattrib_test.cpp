// The network attribute block: round trips, what does not travel, old and foreign blocks, and blocks that lie about their lengths.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <random>
#include <vector>
#include "common/cu/cuattrib.h"
#include "common/fio/fioattr.h"
#include "common/opt/opttable.h"
#include "common/unx/psfield.h"
#include "common/ut/hvrc.h"
#include "test/common/fio/fio_testutil.h"

namespace {

// Turns one sample set of attributes into a network block, changes single bytes or the length of
// that block, and checks what the reader makes of it. toNet writes the header and the dependent
// part, and fromNet hands the result to NetToAttrib together with its exact length. The outcome
// also depends on the client type in FioOptions, so an options object has to be alive while a
// block is read. Result structures are filled with a known pattern before a read wherever
// untouched or cleared bytes matter.
Attrib sample()
{
    Attrib a;
    memset(&a, 0, sizeof a);
    a.attrFormat = ATTR_FORMAT_OWN;
    a.fsKind = 2;
    a.attrOrigin = 1;
    // Needs more than 32 bits. allocKB below gets the same value, which shows that the size
    // travels whole while allocKB keeps only its low 32 bits and comes back as 5.
    a.size = 0x100000005ull;
    a.objType = OBJ_KIND_FILE | OBJ_SUB_PLAIN | OBJ_MARK_STD | OBJ_HARDLINKED;
    a.attrFlags = 0x07 | ATTR_FLAG_FOREIGN;
    a.attrFlags2 = ATTR_FLAG2_BIT29 | ATTR_FLAG2_BIT30 | ATTR_FLAG2_BIT31 | 0x1;
    a.mcId = 77;
    a.dep.version = 2;
    a.dep.inode = 0xDEADBEEF;
    a.dep.mode = 0100755;
    a.dep.uid = 1000;
    a.dep.gid = 100;
    a.dep.mtime = -5;
    a.dep.ctime = 0x7FFFFFFF;
    a.dep.aclSize = 3;
    // Set only to show that it does not travel: the round trip expects 0 here, as it does for
    // mcId.
    a.dep.reserved1 = 9;
    a.dep.atime = 123;
    a.dep.allocKB = 0x100000005ull;
    a.dep.reserved8[0] = 0x0102030405060708ull;
    a.dep.reserved8[2] = 0xA1A2A3A4A5A6A7A8ull;
    a.dep.reserved4 = 0x11223344;
    a.dep.aclChecksum = 0xCAFE;
    a.dep.devMajor = 8;
    a.dep.devMinor = 17;
    return a;
}

// The two writers fill adjoining areas: the header takes the first 20 bytes and the dependent part
// the 77 behind it, 97 in all. Both calls are needed for a complete block.
std::vector<uint8> toNet(const Attrib &a)
{
    std::vector<uint8> b(NET_ATTRIB_LEN);
    AttribToNet(b.data(), &a);
    EXPECT_EQ(77u, AttribDepToNetDep(b.data() + NET_ATTRIB_HDR_LEN, &a.dep));
    return b;
}

// Reads from a heap copy of exactly the block's bytes, so that a read past it is caught.
RetCode fromNet(const std::vector<uint8> &block, Attrib *out)
{
    std::unique_ptr<uint8[]> exact(new uint8[block.size() ? block.size() : 1]);
    // An empty vector may return a null data pointer, which memcpy must not be given even for a
    // length of 0.
    if (!block.empty())
        memcpy(exact.get(), block.data(), block.size());
    return NetToAttrib(out, exact.get(), (uint32)block.size());
}

TEST(FioNetAttrib, RoundTripKeepsWhatTravels)
{
    FioOptions opt;
    Attrib a = sample();
    std::vector<uint8> b = toNet(a);
    EXPECT_EQ(6, b[0]);
    EXPECT_EQ(20, b[2]);
    EXPECT_EQ(77, GetTwo(&b[3]));
    EXPECT_EQ(0x04 | 0x02 | 0x08 | 0x10 | 0x20, b[18]);

    Attrib r;
    memset(&r, 0, sizeof r);
    ASSERT_EQ(RC_OK, fromNet(b, &r));
    EXPECT_EQ(a.attrFormat, r.attrFormat);
    EXPECT_EQ(a.fsKind, r.fsKind);
    EXPECT_EQ(a.size, r.size);
    EXPECT_EQ(a.objType, r.objType);
    EXPECT_EQ(0x03u, r.attrFlags);      // 0x04 does not leave the client, nor the foreign flag
    EXPECT_EQ(ATTR_FLAG2_BIT29 | ATTR_FLAG2_BIT30 | ATTR_FLAG2_BIT31, r.attrFlags2);
    EXPECT_EQ(0u, r.mcId);
    EXPECT_EQ(a.dep.inode, r.dep.inode);
    EXPECT_EQ(a.dep.mode, r.dep.mode);
    EXPECT_EQ(a.dep.uid, r.dep.uid);
    EXPECT_EQ(a.dep.gid, r.dep.gid);
    EXPECT_EQ(a.dep.mtime, r.dep.mtime);
    EXPECT_EQ(a.dep.ctime, r.dep.ctime);
    EXPECT_EQ(a.dep.atime, r.dep.atime);
    EXPECT_EQ(a.dep.aclSize, r.dep.aclSize);
    EXPECT_EQ(0u, r.dep.reserved1);
    EXPECT_EQ(5u, r.dep.allocKB);
    EXPECT_EQ(0, memcmp(a.dep.reserved8, r.dep.reserved8, sizeof a.dep.reserved8));
    EXPECT_EQ(a.dep.reserved4, r.dep.reserved4);
    EXPECT_EQ(a.dep.aclChecksum, r.dep.aclChecksum);
    EXPECT_EQ(a.dep.devMajor, r.dep.devMajor);
    EXPECT_EQ(a.dep.devMinor, r.dep.devMinor);

    // A version-5 block reads exactly like a version-6 block.
    b[0] = 5;
    Attrib r5;
    memset(&r5, 0, sizeof r5);
    ASSERT_EQ(RC_OK, fromNet(b, &r5));
    // Both structures were zeroed before their reads, so the comparison can cover padding as well
    // as fields.
    EXPECT_EQ(0, memcmp(&r, &r5, sizeof r));
}

TEST(FioNetAttrib, UnknownVersionsOriginsAndLengthsAreRefusedUntouched)
{
    FioOptions opt;
    const std::vector<uint8> good = toNet(sample());
    // Several cases sit right at a limit. The good block needs 20 + 77 = 97 bytes, so a cut to 96
    // or a dependent length of 78 misses by one. Version 1 has a header of 10 bytes: 9 bytes
    // cannot hold it, and a dependent length of 90 would need 100.
    struct Case {
        const char *what;
        void (*mutate)(std::vector<uint8> &b);
    } cases[] = {
        {"version 3", [](std::vector<uint8> &b) { b[0] = 3; }},
        {"version 0", [](std::vector<uint8> &b) { b[0] = 0; }},
        {"origin 3", [](std::vector<uint8> &b) { b[7] = 3; }},
        {"empty", [](std::vector<uint8> &b) { b.clear(); }},
        {"header cut", [](std::vector<uint8> &b) { b.resize(19); }},
        {"dependent part cut", [](std::vector<uint8> &b) { b.resize(96); }},
        {"header length past the block", [](std::vector<uint8> &b) { b[2] = 200; }},
        {"header length inside the header", [](std::vector<uint8> &b) { b[2] = 4; }},
        {"dependent length past the block", [](std::vector<uint8> &b) { SetTwo(&b[3], 78); }},
        {"huge dependent length", [](std::vector<uint8> &b) { SetTwo(&b[3], 0xFFFF); }},
        {"old block cut", [](std::vector<uint8> &b) { b[0] = 1; b.resize(9); }},
        {"old dependent length past the block", [](std::vector<uint8> &b) { b[0] = 1; b[1] = 90; }},
    };
    for (const Case &c : cases) {
        std::vector<uint8> b = good;
        c.mutate(b);
        Attrib r;
        // A pattern other than zero makes a partial write visible: a refused block must leave the
        // caller's structure exactly as it was, so the checks have to come before the first store.
        memset(&r, 0xAB, sizeof r);
        Attrib before = r;
        EXPECT_EQ(RC_BAD_ATTRIB_BLOCK, fromNet(b, &r)) << c.what;
        EXPECT_EQ(0, memcmp(&before, &r, sizeof r)) << c.what;
    }
}

TEST(FioNetAttrib, OriginTwoOldBlocksAndOtherClients)
{
    Attrib a = sample();
    std::vector<uint8> b = toNet(a);
    // With origin 2 the dependent part is read in the old form, from the same place behind the
    // header. Word 0 gives inode 100 and word 6 gives aclSize 106.
    b[7] = 2;
    // An old-form dependent part: seven words behind the header.
    for (int i = 0; i < 7; i++)
        SetFour(&b[20 + 4 * i], 100 + i);
    {
        // The same block is refused under this client type and read under the next one. The
        // separate scopes keep the two option objects from being alive together.
        FioOptions gui(ctGUIBackup);
        Attrib r;
        EXPECT_EQ(RC_BAD_ATTRIB_BLOCK, fromNet(b, &r));
    }
    {
        FioOptions cli(ctCLBackup);
        Attrib r;
        memset(&r, 0, sizeof r);
        ASSERT_EQ(RC_OK, fromNet(b, &r));
        EXPECT_NE(0u, r.attrFlags & ATTR_FLAG_FOREIGN);
        EXPECT_EQ(100u, r.dep.inode);
        EXPECT_EQ(106u, r.dep.aclSize);
        EXPECT_EQ(0u, r.dep.atime);
        // The old form supplies no allocation, so it is derived from the size, rounded up to whole
        // KB: 4 GiB and 5 bytes give 4194305.
        EXPECT_EQ((a.size + 1023) / 1024, r.dep.allocKB);
    }

    FioOptions opt;
    // A version-1 block of a 1025-byte file.
    std::vector<uint8> old(10 + 28, 0);
    // Version 1 keeps the dependent length in byte 1, the size at 4, the object type at 8 and the
    // dependent words from 10, with the mode as the second word.
    old[0] = 1;
    old[1] = 28;
    old[2] = ATTR_FORMAT_OWN;
    old[3] = 0;
    SetFour(&old[4], 1025);
    SetTwo(&old[8], OBJ_KIND_FILE | OBJ_SUB_PLAIN);
    SetFour(&old[10 + 4], 0100644);
    Attrib r;
    memset(&r, 0, sizeof r);
    // A stale flag that the read must replace: afterwards ATTR_FLAG_FOREIGN stands alone.
    r.attrFlags = ATTR_FLAG_SPARSE;
    ASSERT_EQ(RC_OK, fromNet(old, &r));
    EXPECT_EQ(1025u, r.size);
    EXPECT_EQ(2u, r.dep.allocKB);
    EXPECT_EQ(ATTR_FLAG_FOREIGN, r.attrFlags);
    EXPECT_EQ(0100644u, r.dep.mode);
    EXPECT_EQ(1, r.attrOrigin);

    // Another client's format: the portable part reads, the dependent part is cleared.
    std::vector<uint8> other = toNet(a);
    other[5] = 9;
    // Filled with non-zero bytes so that the cleared dependent part further down can only come
    // from the read itself.
    memset(&r, 0xAB, sizeof r);
    ASSERT_EQ(RC_OK, fromNet(other, &r));
    EXPECT_EQ(9, r.attrFormat);
    EXPECT_EQ(a.size, r.size);
    AttribDep zero;
    memset(&zero, 0, sizeof zero);
    EXPECT_EQ(0, memcmp(&zero, &r.dep, sizeof zero));
}

TEST(FioNetAttrib, RandomBlocksNeverReadPastTheirEnd)
{
    FioOptions opt;
    // The fixed seed lets a failing round be repeated with the same build.
    std::mt19937 rng(23);
    const std::vector<uint8> good = toNet(sample());
    for (int round = 0; round < 20000; round++) {
        std::vector<uint8> b = good;
        // Lengths run from 0 to 119, on both sides of the 97 bytes of a good block; added bytes
        // share one random value.
        b.resize(rng() % 120, (uint8)rng());
        for (int k = rng() % 4; k > 0 && !b.empty(); k--)
            b[rng() % b.size()] = (uint8)rng();
        // About half of the non-empty blocks get a version from 1 to 6, so that many rounds get
        // beyond the version check and into the length handling.
        if (!b.empty() && rng() % 2)
            b[0] = (uint8)(1 + rng() % 6);
        Attrib r;
        memset(&r, 0, sizeof r);
        RetCode rc = fromNet(b, &r);
        ASSERT_TRUE(rc == RC_OK || rc == RC_BAD_ATTRIB_BLOCK) << rc;
    }
}

TEST(FioNetAttrib, LocalAttributesTravelThroughTheBlock)
{
    FioTempDir t;
    FioOptions opt;
    fioSpit(t.path("f"), "some data");
    fileSpec_t *spec = fioSpecFor(t.path("f"));
    Attrib a;
    ASSERT_EQ(RC_OK, fioGetAttrib(spec, &a, 1));
    fmDeleteFileSpec(spec);
    Attrib r;
    memset(&r, 0, sizeof r);
    ASSERT_EQ(RC_OK, fromNet(toNet(a), &r));
    // Compares the whole structure, so it also relies on a plain file's attributes holding zero in
    // whatever the block does not carry.
    EXPECT_EQ(0, memcmp(&a, &r, sizeof a));
}

} // namespace
