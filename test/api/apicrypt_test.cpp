// The caller's encipherment calls: round trips, the cleared output, the key from a text, and the API date.
#include <gtest/gtest.h>
#include <cstring>
#include <ctime>
#include <string>
#include "api/apiint.h"
#include "common/unx/psfield.h"
#include "common/ut/dates.h"

namespace {

TEST(ApiCrypt, EveryLengthFrom1To64ComesBack)
{
    const uint8 key[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    for (size_t len = 1; len <= 64; len++) {
        SCOPED_TRACE(len);
        std::string text;
        for (size_t i = 0; i < len; i++)
            text.push_back((char)('!' + (i * 7 + len) % 90));
        uint8 block[HVK_CRYPT_BLOCK_SIZE + 8];
        memset(block, 0xEE, sizeof(block));
        hvkEncryptEx(key, text.c_str(), block);
        // Exactly 64 bytes are written: the bytes after the block stay as they were.
        for (size_t i = HVK_CRYPT_BLOCK_SIZE; i < sizeof(block); i++)
            ASSERT_EQ(0xEE, block[i]);
        EXPECT_NE(0, memcmp(block, text.data(), len));
        char back[HVK_CRYPT_TEXT_SIZE + 4];
        memset(back, 'Z', sizeof(back));
        hvkDecryptEx(key, block, back);
        EXPECT_EQ(text, std::string(back));
        EXPECT_EQ('Z', back[HVK_CRYPT_TEXT_SIZE]);
        // Another key gives something else back.
        uint8 other[8];
        memcpy(other, key, 8);
        other[0] = 'X';  // not only its parity bit
        hvkDecryptEx(other, block, back);
        EXPECT_NE(0, strncmp(back, text.c_str(), len));
    }
}

TEST(ApiCrypt, TextsOutsideTheRangeLeaveTheOutputCleared)
{
    const uint8 key[8] = {'8', '7', '6', '5', '4', '3', '2', '1'};
    const std::string tooLong(65, 'a');
    for (const char *text : {"", tooLong.c_str()}) {
        uint8 block[HVK_CRYPT_BLOCK_SIZE + 1];
        memset(block, 0xAB, sizeof(block));
        hvkEncryptEx(key, text, block);
        for (size_t i = 0; i < HVK_CRYPT_BLOCK_SIZE; i++)
            ASSERT_EQ(0, block[i]);
        EXPECT_EQ(0xAB, block[HVK_CRYPT_BLOCK_SIZE]);
    }
}

// The model: the product of the bytes modulo the library's constant, right-aligned in 8.
std::string modelKey(const std::string &text)
{
    uint64_t p = 1;
    for (unsigned char c : text)
        p = p * c % API_DESKEY_MODULUS;
    char buf[16];
    snprintf(buf, sizeof(buf), "%8llu", (unsigned long long)p);
    return buf;
}

TEST(ApiCrypt, KeysFromTexts)
{
    static_assert(API_DESKEY_MODULUS < 100000000u && API_DESKEY_MODULUS < (1u << 27),
                  "eight digits at most, 27 bits");
    const std::string big(200, '\xff');
    for (const std::string &text : {std::string(""), std::string("a"), std::string("ab"),
                                    std::string("password"), big, std::string("zzzzzzzzzzzz")}) {
        SCOPED_TRACE(text.substr(0, 12));
        uint8 key[HVK_DES_KEY_SIZE + 2];
        memset(key, 'Q', sizeof(key));
        hvkCreateDesKeyEx(key, text.c_str());
        EXPECT_EQ(modelKey(text), std::string((char *)key, 8));
        EXPECT_EQ('Q', key[8]);
        uint8 again[HVK_DES_KEY_SIZE];
        hvkCreateDesKeyEx(again, text.c_str());
        EXPECT_EQ(0, memcmp(key, again, 8));
    }
    uint8 key[8];
    hvkCreateDesKeyEx(key, "");
    EXPECT_EQ(std::string("       1"), std::string((char *)key, 8));
}

TEST(ApiDates, TheYearTurnsToHostOrderAndBack)
{
    for (time_t t : {(time_t)0, (time_t)951782400, (time_t)1767225599, (time_t)4102444800}) {
        struct tm tmv;
        gmtime_r(&t, &tmv);
        nfDate wire;
        dateConvert(&tmv, &wire);
        ApiDate api;
        memset(&api, 0x77, sizeof(api));
        Date2HvkDate(&wire, &api);
        EXPECT_EQ(tmv.tm_year + 1900, api.year);
        EXPECT_EQ(GetTwo(wire.year), api.year);
        EXPECT_EQ(tmv.tm_mon + 1, api.month);
        EXPECT_EQ(tmv.tm_mday, api.day);
        EXPECT_EQ(tmv.tm_hour, api.hour);
        EXPECT_EQ(tmv.tm_min, api.minute);
        EXPECT_EQ(tmv.tm_sec, api.second);
        nfDate back;
        HvkDate2Date(&api, &back);
        EXPECT_EQ(0, memcmp(&wire, &back, sizeof(back)));
    }
}

}  // namespace
