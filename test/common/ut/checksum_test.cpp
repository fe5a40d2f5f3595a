// Tests of the hashed server name and the checksums.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "common/ut/checksum.h"

TEST(Checksum, HashedNameIsTheStoredFormat)
{
    char out[HASHED_NAME_SIZE];
    utGenerateHashedName("abc", out);
    EXPECT_STREQ(out, "56440331");
    // CRC 3413304465: its eight lowest digits, least significant first.
    utGenerateHashedName("", out);
    EXPECT_EQ(strlen(out), 8u);
    // Only the first 64 bytes of a name count.
    std::string a(64, 'S'), b = a + "EXTRA";
    char ha[HASHED_NAME_SIZE], hb[HASHED_NAME_SIZE];
    utGenerateHashedName(a.c_str(), ha);
    utGenerateHashedName(b.c_str(), hb);
    EXPECT_STREQ(ha, hb);
    utGenerateHashedName("SERVER1", ha);
    utGenerateHashedName("SERVER2", hb);
    EXPECT_STRNE(ha, hb);
}

TEST(Checksum, Checksums)
{
    uint32 crc = 1;
    EXPECT_EQ(CheckSumBuff(&crc, 3, "abc"), 0);
    EXPECT_EQ(crc, 0xCA6598D0u);
    EXPECT_EQ(CheckSumBuff(&crc, 0, "abc"), 0);
    EXPECT_EQ(crc, 0u);

    // The nibble tables give the published CRC-32/BZIP2 check value.
    uint32 c = 0xFFFFFFFF;
    for (const char *p = "123456789"; *p; p++)
        c = utGenerateCRC(c, (uint8)*p);
    EXPECT_EQ(~c, 0xFC891918u);
}
