// File specifications: composed names and their caches, copies and their lifetimes, NDS names, case maps.
#include <gtest/gtest.h>
#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include "common/filem/fmspec.h"
#include "common/mem/mempool.h"
#include "common/ut/hvrc.h"
#include "test/common/opt/heapcount.h"

namespace {

// Builds file and volume specifications and checks the names composed from them. A file
// specification splits a name into file space (fs), path (hl) and last component (ll); the getters
// compose these on demand and keep the text in the specification with a valid flag, so a setter
// has to drop the texts that contain its field. Specifications live in memory pools, and the copy
// tests follow pool lifetimes by counting heap blocks. The remaining tests cover NDS and NetWare
// forms, volume specifications and the reversible upper-casing of names. In a table row, a drive
// of 0 means that no drive letter is set.
struct NameCase {
    const char *fs, *hl, *ll;
    char drive;          // with fsIsLocal
    const char *fullName, *fullPath;
    uint32 fnIsRootOfName;
};

TEST(FmNames, FullNameAndFullPathOfTheCommonShapes)
{
    // A root file space adds no second delimiter: "/" + "/usr" + "/bin" is "/usr/bin". With a
    // local drive, the letter and a colon stand in for the file space, so "/data" does not show in
    // "C:/x/y".
    const NameCase cases[] = {
        {"/", "/usr", "/bin", 0, "/usr/bin", "/usr", 0},
        {"/", "", "/vmunix", 0, "/vmunix", "/", 0},
        {"/", "", "", 0, "/", "/", 1},
        {"/home", "/ann", "/a.txt", 0, "/home/ann/a.txt", "/home/ann", 0},
        {"/home", "", "/a.txt", 0, "/home/a.txt", "/home", 0},
        {"/home", "", "", 0, "/home", "/home", 1},
        {"/data", "/x", "/y", 'c', "C:/x/y", "C:/x", 0},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(std::string(c.fs) + "|" + c.hl + "|" + c.ll);
        fileSpec_t *spec = fmNewFileSpec(c.fs, c.hl, c.ll);
        ASSERT_NE(nullptr, spec);
        if (c.drive) {
            fmSetFsIsLocal(spec, 1);
            fmSetDriveLetter(spec, c.drive);
            EXPECT_EQ(toupper(c.drive), spec->driveLetter);
        }
        EXPECT_STREQ(c.fullName, fmGetFullName(spec));
        // Read between the two getters, so this is the value that composing the full name left
        // behind. It is 1 where hl and ll are both empty and the name is the file space itself.
        EXPECT_EQ(c.fnIsRootOfName, spec->fnIsRoot);
        EXPECT_STREQ(c.fullPath, fmGetFullPath(spec));
        fmDeleteFileSpec(spec);
    }
}

TEST(FmNames, CachesFollowTheFieldsTheyHold)
{
    fileSpec_t *spec = fmNewFileSpec("/home", "/ann", "/a.txt");
    // The path is composed before the name changes, so that there is a cached pointer to compare
    // with afterwards.
    const char *path = fmGetFullPath(spec);
    EXPECT_STREQ("/home/ann/a.txt", fmGetFullName(spec));
    ASSERT_EQ(RC_OK, fmSetFileName(spec, "/b.txt"));
    // The path does not hold the name: it is served from its cache, the very same text.
    EXPECT_EQ(path, fmGetFullPath(spec));
    EXPECT_STREQ("/home/ann/b.txt", fmGetFullName(spec));
    // hl is part of both texts, so this setter must invalidate the full path and the full name;
    // fmSetFileName above touched the name alone.
    ASSERT_EQ(RC_OK, fmSetPathName(spec, "/bob"));
    EXPECT_STREQ("/home/bob", fmGetFullPath(spec));
    EXPECT_STREQ("/home/bob/b.txt", fmGetFullName(spec));

    // Appending: 1 to the path, 2 to the name, anything else changes nothing.
    EXPECT_EQ(RC_OK, fmConCat(spec, "/sub", 3));
    EXPECT_STREQ("/home/bob/b.txt", fmGetFullName(spec));
    EXPECT_EQ(RC_OK, fmConCat(spec, "/sub", FM_CONCAT_PATH));
    EXPECT_EQ(RC_OK, fmConCat(spec, ".bak", FM_CONCAT_NAME));
    EXPECT_STREQ("/home/bob/sub/b.txt.bak", fmGetFullName(spec));

    // Counted texts carry no NUL of their own.
    const char raw[] = {'/', 'q', 'X', 'Y'};
    // The count of 2 takes "/q" and must leave out X and Y. The null text with a count of 7 sets
    // an empty name, which leaves "/home" + "/q".
    ASSERT_EQ(RC_OK, fmzSetPathName(spec, raw, 2));
    ASSERT_EQ(RC_OK, fmzSetFileName(spec, nullptr, 7));
    EXPECT_STREQ("/home/q", fmGetFullName(spec));

    // A delimiter change recomposes everything.
    ASSERT_EQ(RC_OK, fmSetDirDelimiter(spec, '\\'));
    // The sum is 0 only when all three flags are 0.
    EXPECT_EQ(0u, spec->fullNameValid + spec->fullPathValid + spec->ntwFullNameValid);
    EXPECT_STREQ("\\", spec->dirDelimiterText);
    fmDeleteFileSpec(spec);
}

TEST(FmNames, MovingTheLastPathComponentIntoTheName)
{
    fileSpec_t *spec = fmNewFileSpec("/home", "/ann/src", "/x");
    EXPECT_STREQ("/home/ann/src/x", fmGetFullName(spec));
    // The last component of hl replaces ll: "/ann/src" becomes "/ann", and "/src" takes the place
    // of "/x". The full name cached just before has to be dropped as well.
    fmMoveHLtoLL(spec);
    EXPECT_STREQ("/ann", spec->hl);
    EXPECT_STREQ("/src", spec->ll);
    EXPECT_STREQ("/home/ann/src", fmGetFullName(spec));
    // Without a delimiter in hl there is nothing to split off, so both fields stay as they were.
    fmSetPathName(spec, "nodelimiter");
    fmMoveHLtoLL(spec);
    EXPECT_STREQ("nodelimiter", spec->hl);
    EXPECT_STREQ("/src", spec->ll);
    fmDeleteFileSpec(spec);
}

TEST(FmNames, NdsNamesAreShownReversed)
{
    // Components begin at a dot, and text before the first dot is dropped: "x.b.c" gives ".c.b". A
    // name with no dot, an empty one and a lone dot stay unchanged.
    struct { const char *in, *out; } rev[] = {
        {".a.b.c", ".c.b.a"}, {"x.b.c", ".c.b"}, {"plain", "plain"}, {"", ""}, {".", "."}};
    for (auto &r : rev) {
        char buf[32];
        // The reversal works in place, so the literal is first copied to a writable buffer.
        strcpy(buf, r.in);
        EXPECT_EQ(RC_OK, fmNDSReverse(buf));
        EXPECT_STREQ(r.out, buf) << r.in;
    }
    EXPECT_EQ(RC_OK, fmNDSReverse(nullptr));

    fileSpec_t *spec = fmNewFileSpec(".o", ".ou", ".cn");
    fmSetNameSpace(spec, FM_NAMESPACE_NDS);
    EXPECT_STREQ(".cn.ou.o", fmGetFullName(spec));
    fmSetNTWServer(spec, "SRV");
    EXPECT_STREQ("SRV\\.cn.ou.o", fmGetNTWFullName(spec));
    fmDeleteFileSpec(spec);
}

TEST(FmNames, NetWareFormsOfThePath)
{
    fileSpec_t *spec = fmNewFileSpec("VOL1:", "/dir", "/f");
    fmSetNTWServer(spec, "SRV");
    fmSetTsaType(spec, FM_TSA_NW_SERVER);
    spec->fullPathValid = 0;
    EXPECT_STREQ("SRV\\VOL1:/dir", fmGetFullPath(spec));
    fmSetTsaType(spec, FM_TSA_NW_DIRECTORY);
    // The path above is cached by now. Clearing the flag by hand makes the getter compose again,
    // whatever the setter does to the cache.
    spec->fullPathValid = 0;
    // The directory type shows the word DIRECTORY in place of the volume, but in the path only:
    // the NTW full name below still has VOL1:.
    EXPECT_STREQ("SRV\\DIRECTORY:/dir", fmGetFullPath(spec));
    EXPECT_STREQ("SRV\\VOL1:/dir/f", fmGetNTWFullName(spec));
    // Name types pick delimiters only off the ordinary file system.
    EXPECT_EQ(RC_OK, fmSetDelimiters(spec, 1));
    EXPECT_EQ(':', spec->dirDelimiter);
    EXPECT_STREQ("::", spec->volDelimiter);
    EXPECT_EQ(RC_OK, fmSetDelimiters(spec, FM_NAMESPACE_NDS));
    EXPECT_EQ(1u, spec->isNDS);
    // Back on the ordinary file system the same call returns RC_OK but sets nothing, so the '.'
    // from the NDS call remains instead of ':'.
    fmSetTsaType(spec, FM_TSA_FILESYSTEM);
    EXPECT_EQ(RC_OK, fmSetDelimiters(spec, 1));
    EXPECT_EQ('.', spec->dirDelimiter);
    fmDeleteFileSpec(spec);
}

TEST(FmCopies, ACopyDiesWithItsSourceAndADuplicateDoesNot)
{
    // Creating and destroying a pool first gets any first-use allocation out of the way, so that
    // the block count can return exactly to this starting value.
    mpDestroy(mpCreate(2));
    uint32 before = HeapBusyBlocks();
    fileSpec_t *src = fmNewFileSpec("/home", "/ann", "/a.txt");
    fmSetfsID(src, 7);
    int marker;
    fmSetCorrEntry(src, &marker);
    src->destFlag = 1;
    src->reserved[1] = 99;
    // Composing the name, but not the path, gives the copies one valid cache and one invalid flag
    // to carry over.
    const char *cachedName = fmGetFullName(src);

    fileSpec_t *copy = fmCopyFileSpec(src);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(src->memPool, copy->memPool);
    EXPECT_EQ(7u, copy->fsID);
    EXPECT_EQ(&marker, copy->corrEntry);
    EXPECT_EQ(1u, copy->destFlag);
    EXPECT_EQ(99u, copy->reserved[1]);
    EXPECT_EQ(1u, copy->fullNameValid);
    // The pointers differ while the text matches: the copy has its own cached text, not a pointer
    // into the source.
    EXPECT_NE(cachedName, copy->fullName);
    EXPECT_STREQ(cachedName, copy->fullName);
    EXPECT_EQ(0u, copy->fullPathValid);

    fileSpec_t *pooled = fmMPCopyFileSpec(src->memPool, src);
    ASSERT_NE(nullptr, pooled);
    // fmMPCopyFileSpec leaves this reserved field 0, whereas fmCopyFileSpec and fmFileSpecDup
    // carry the 99 over.
    EXPECT_EQ(0u, pooled->reserved[1]);
    EXPECT_EQ(nullptr, fmMPCopyFileSpec(-1, src));
    EXPECT_EQ(nullptr, fmCopyFileSpec(nullptr));

    // Counted after both copies exist, so dupBlocks covers the duplicate alone. It has a pool of
    // its own, which is why it needs its own delete below.
    uint32 withCopies = HeapBusyBlocks();
    fileSpec_t *dup = fmFileSpecDup(src);
    ASSERT_NE(nullptr, dup);
    EXPECT_NE(src->memPool, dup->memPool);
    EXPECT_EQ(99u, dup->reserved[1]);
    uint32 dupBlocks = HeapBusyBlocks() - withCopies;

    // Releasing the source releases its copies with it; the duplicate lives on.
    fmDeleteFileSpec(src);
    // copy and pooled lived in the source's pool and are gone now; they must not be used or
    // deleted from here on.
    EXPECT_EQ(before + dupBlocks, HeapBusyBlocks());
    EXPECT_STREQ("/home/ann/a.txt", fmGetFullName(dup));
    fmDeleteFileSpec(dup);
    EXPECT_EQ(before, HeapBusyBlocks());
}

TEST(FmCopies, CopiesInACallersPool)
{
    // The caller owns this pool. The specification is not deleted by itself; destroying the pool
    // ends it.
    int32 pool = mpCreate(4);
    fileSpec_t *spec = fmMPNewFileSpec(pool, "aggr", "/", "/etc", "/passwd");
    ASSERT_NE(nullptr, spec);
    EXPECT_EQ(pool, spec->memPool);
    EXPECT_STREQ("aggr", spec->aggrName);
    EXPECT_EQ(RC_OK, fmMPSetFileName(pool, spec, "/group"));
    EXPECT_STREQ("/etc/group", fmGetFullName(spec));
    mpDestroy(pool);
}

// Letters of both cases, digits, punctuation and bytes above 127 (no letters in the C locale).
std::string randomName(std::mt19937 &rng)
{
    static const char alphabet[] = "abcXYZqQ09._- \xe9\xc9";
    std::string s;
    size_t n = rng() % 40;
    // sizeof counts the closing NUL of the alphabet, so 1 is taken off; a NUL inside a name would
    // end it early. Lengths run from 0 to 39, so empty names occur too.
    for (size_t i = 0; i < n; i++)
        s += alphabet[rng() % (sizeof alphabet - 1)];
    return s;
}

TEST(FmCase, UpperCaseRecordsTheCaseAndMixCasePutsItBack)
{
    // The two low bits of byte 0 are the mode: 0 for all upper case, 2 for all lower case, 1 for
    // mixed. In mode 1 character i owns bit i + 2, so the e at position 1 of "ReadMe" gives 8. Six
    // characters use up bits 2 to 7, hence the length of 2.
    struct { const char *in, *upper; uint8 byte0; uint32 len; } cases[] = {
        {"abc", "ABC", 2, 1},
        {"ABC", "ABC", 0, 1},
        // Mode 1 with the bits of e, a, d and the last e; the position has reached byte 1.
        {"ReadMe", "README", 1 | 8 | 16 | 32 | 128, 2},
    };
    for (auto &c : cases) {
        char name[64];
        // 16 bytes hold 128 bits; the longest random name needs 2 + 39 = 41.
        uint8 map[16];
        uint32 len = 0;
        strcpy(name, c.in);
        UpperCase(name, map, &len);
        EXPECT_STREQ(c.upper, name);
        EXPECT_EQ(c.byte0, map[0]) << c.in;
        EXPECT_EQ(c.len, len) << c.in;
        MixCase(name, map);
        EXPECT_STREQ(c.in, name);
    }

    std::mt19937 rng(5);
    for (int round = 0; round < 2000; round++) {
        std::string original = randomName(rng);
        std::vector<char> name(original.begin(), original.end());
        name.push_back('\0');
        uint8 map[16];
        uint32 len = 0;
        UpperCase(name.data(), map, &len);
        std::string upper = original;
        // The cast matters: toupper on a negative char, as bytes above 127 can be, is undefined.
        for (char &ch : upper)
            ch = (char)toupper((unsigned char)ch);
        ASSERT_EQ(upper, name.data());
        ASSERT_GE(len, 1u);
        MixCase(name.data(), map);
        ASSERT_EQ(original, name.data());
    }
}

TEST(FmVolSpec, SettersKeepTheirFields)
{
    volSpec_t *vs = fmNewVolSpec("/home");
    EXPECT_EQ(RC_OK, fmSetVolDriveLetter(vs, 'd'));
    EXPECT_EQ('D', vs->driveLetter);
    EXPECT_EQ(RC_OK, fmSetVolNTWServer(vs, "srv"));
    EXPECT_EQ(RC_OK, fmSetVolumeName(vs, "vol"));
    EXPECT_STREQ("srv", vs->serverName);
    EXPECT_STREQ("vol", vs->volume);
    // The volume delimiter holds two characters; the third is cut off and the call still succeeds.
    EXPECT_EQ(RC_OK, fmSetVolVolDelimiter(vs, "::x"));
    EXPECT_STREQ("::", vs->volDelimiter);
    EXPECT_EQ(RC_OK, fmSetVolDelimiters(vs, 1));
    EXPECT_EQ('/', vs->dirDelimiter);      // the ordinary file system keeps its delimiters
    // The type must leave the ordinary file system first, or the NDS delimiters would not be
    // applied.
    fmSetVolTsaType(vs, FM_TSA_NW_SERVER);
    EXPECT_EQ(RC_OK, fmSetVolDelimiters(vs, FM_NAMESPACE_NDS));
    EXPECT_EQ('.', vs->dirDelimiter);
    EXPECT_EQ(1u, vs->isNDS);
    fmDeleteVolSpec(vs);
}

TEST(FmNames, ParsingALocalFileSpaceTakesTheLongestMountPoint)
{
    fileSpec_t *spec = fmNewFileSpec("/", "", "");
    EXPECT_EQ(RC_OK, fmParseUncName(spec));
    EXPECT_STREQ("/", spec->fs);
    EXPECT_EQ(0u, spec->fsIsUncName);
    // A volume that is already known leaves the file spec alone.
    fmSetVolume(spec, "V");
    // No such path needs to exist: the point is that it comes back whole, not shortened to a mount
    // point such as "/".
    fmSetFileSpace(spec, "/nowhere/at/all");
    EXPECT_EQ(RC_OK, fmParseUncName(spec));
    EXPECT_STREQ("/nowhere/at/all", spec->fs);
    fmDeleteFileSpec(spec);
}

} // namespace
