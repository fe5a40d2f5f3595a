// Tests of the DES cipher object: known answers, CBC with the tail rule, key utilities.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/ut/descrypt.h"
#include "common/ut/deskeys.h"
#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"

namespace {

std::vector<uint8> hex(const char *s)
{
    std::vector<uint8> out;
    for (; s[0] && s[1]; s += 2)
        out.push_back((uint8)std::stoi(std::string(s, 2), nullptr, 16));
    return out;
}

struct CryptFix : ::testing::Test {
    CryptObj *c = nullptr;
    void SetUp() override { c = new_CryptObj(); ASSERT_NE(c, nullptr); }
    void TearDown() override { delete_CryptObj(c); }
};

// Reference model built from the bare block cipher: CBC over whole blocks, then the
// tail XORed with DES(last cipher block, or the vector when there is none).
std::vector<uint8> modelEncipher(const uint8 *key, const uint8 *iv, std::vector<uint8> d)
{
    des_ctx ctx;
    des_set_key(&ctx, key);
    uint8 chain[8];
    memcpy(chain, iv, 8);
    size_t off = 0;
    for (; off + 8 <= d.size(); off += 8) {
        for (int i = 0; i < 8; i++) d[off + i] ^= chain[i];
        des_encrypt(&ctx, 8, &d[off], &d[off]);
        memcpy(chain, &d[off], 8);
    }
    uint8 pad[8];
    des_encrypt(&ctx, 8, pad, chain);
    for (size_t i = 0; off + i < d.size(); i++) d[off + i] ^= pad[i];
    return d;
}

TEST_F(CryptFix, PublishedSingleBlockVectors)
{
    // key, plain, cipher: classic worked example, FIPS 81's first ECB block, and
    // known-answer entries of the NBS validation tables.
    const char *const cases[][3] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
        {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
        {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
        {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
    };
    const uint8 zeroIv[8] = {0};
    for (auto &tc : cases) {
        SCOPED_TRACE(tc[0]);
        auto key = hex(tc[0]), plain = hex(tc[1]), ciph = hex(tc[2]);
        auto buf = plain;
        EXPECT_EQ(c->desCipherData(c, DES_ENCIPHER, key.data(), zeroIv, buf.data(), 8), RC_OK);
        EXPECT_EQ(buf, ciph);
        EXPECT_EQ(c->desCipherData(c, DES_DECIPHER, key.data(), zeroIv, buf.data(), 8), RC_OK);
        EXPECT_EQ(buf, plain);
    }
}

TEST_F(CryptFix, Fips81CbcVector)
{
    auto key = hex("0123456789ABCDEF"), iv = hex("1234567890ABCDEF");
    const std::string text = "Now is the time for all ";
    std::vector<uint8> buf(text.begin(), text.end());
    // Any nonzero mode enciphers.
    c->desCipherData(c, 7, key.data(), iv.data(), buf.data(), (uint32)buf.size());
    EXPECT_EQ(buf, hex("E5C7CDDE872BF27C43E934008C389C0F683788499A7C05F6"));
    c->desCipherData(c, DES_DECIPHER, key.data(), iv.data(), buf.data(), (uint32)buf.size());
    EXPECT_EQ(std::string(buf.begin(), buf.end()), text);
}

TEST_F(CryptFix, EveryLengthMatchesModelTouchesOnlyItsBytesAndRoundTrips)
{
    std::mt19937 rng(4711);
    for (uint32 len = 0; len <= 40; len++) {
        SCOPED_TRACE(len);
        uint8 key[8], iv[8];
        for (auto &b : key) b = (uint8)rng();
        for (auto &b : iv) b = (uint8)rng();
        std::vector<uint8> plain(len);
        for (auto &b : plain) b = (uint8)rng();
        // Guard bytes on both sides catch a write outside the given length.
        std::vector<uint8> buf(len + 16, 0xA5);
        std::copy(plain.begin(), plain.end(), buf.begin() + 8);
        c->desCipherData(c, DES_ENCIPHER, key, iv, buf.data() + 8, len);
        std::vector<uint8> got(buf.begin() + 8, buf.begin() + 8 + len);
        EXPECT_EQ(got, modelEncipher(key, iv, plain));
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(buf[i], 0xA5);
            EXPECT_EQ(buf[8 + len + i], 0xA5);
        }
        c->desCipherData(c, DES_DECIPHER, key, iv, buf.data() + 8, len);
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), buf.begin() + 8));
        EXPECT_EQ(buf[7], 0xA5);
        EXPECT_EQ(buf[8 + len], 0xA5);
    }
}

TEST_F(CryptFix, ThirteenBytesKeepTheirFirstBlockAndFiveBytesAreAPlainXor)
{
    auto key = hex("0123456789ABCDEF"), iv = hex("1234567890ABCDEF");
    uint8 data[16];
    for (int i = 0; i < 16; i++) data[i] = (uint8)(0x30 + i);
    uint8 first[8];
    memcpy(first, data, 8);
    c->desCipherData(c, DES_ENCIPHER, key.data(), iv.data(), data, 13);
    c->desCipherData(c, DES_ENCIPHER, key.data(), iv.data(), first, 8);
    EXPECT_EQ(memcmp(data, first, 8), 0);
    uint8 tailPad[8];
    memcpy(tailPad, first, 8);
    c->desCipherData(c, DES_ENCIPHER, key.data(), (const uint8 *)"\0\0\0\0\0\0\0", tailPad, 8);
    for (int i = 8; i < 13; i++) EXPECT_EQ(data[i], (0x30 + i) ^ tailPad[i - 8]) << i;
    for (int i = 13; i < 16; i++) EXPECT_EQ(data[i], 0x30 + i) << i;
    c->desCipherData(c, DES_DECIPHER, key.data(), iv.data(), data, 13);
    for (int i = 0; i < 16; i++) EXPECT_EQ(data[i], 0x30 + i) << i;

    // Five bytes with no whole block: both directions XOR with DES(iv).
    uint8 eiv[8];
    memcpy(eiv, iv.data(), 8);
    c->desCipherData(c, DES_ENCIPHER, key.data(), (const uint8 *)"\0\0\0\0\0\0\0", eiv, 8);
    const uint8 five[5] = {1, 2, 3, 4, 5};
    for (int mode : {DES_ENCIPHER, DES_DECIPHER}) {
        uint8 b[5];
        memcpy(b, five, 5);
        c->desCipherData(c, mode, key.data(), iv.data(), b, 5);
        for (int i = 0; i < 5; i++) EXPECT_EQ(b[i], five[i] ^ eiv[i]) << mode << " " << i;
    }
}

TEST_F(CryptFix, CachedScheduleFollowsKeyChanges)
{
    // One object switching keys must give what fresh objects give for each key.
    auto k1 = hex("0123456789ABCDEF"), k2 = hex("133457799BBCDFF1");
    const uint8 iv[8] = {0};
    for (int round = 0; round < 3; round++) {
        for (auto *k : {&k1, &k2}) {
            uint8 a[16] = "sixteen bytes!!", b[16] = "sixteen bytes!!";
            c->desCipherData(c, DES_ENCIPHER, k->data(), iv, a, 16);
            CryptObj *fresh = new_CryptObj();
            fresh->desCipherData(fresh, DES_ENCIPHER, k->data(), iv, b, 16);
            delete_CryptObj(fresh);
            EXPECT_EQ(memcmp(a, b, 16), 0);
        }
    }
}

TEST_F(CryptFix, PasswordKeyRule)
{
    // 1 to 8 bytes: DES under the fixed key of (zero-padded password XOR fixed vector).
    for (const char *pw : {"a", "secret", "8bytes!!"}) {
        SCOPED_TRACE(pw);
        uint8 blk[8] = {0};
        memcpy(blk, pw, strlen(pw));
        c->desCipherData(c, DES_ENCIPHER, desFixedKey, desFixedIV, blk, 8);
        uint8 key[8];
        ASSERT_EQ(c->desUtEncKey(c, pw, (uint32)strlen(pw), key), RC_OK);
        EXPECT_EQ(memcmp(key, blk, 8), 0);
    }
    // Nine bytes: two blocks, the second cipher block is the key.
    uint8 two[16] = "ninebytes";
    c->desCipherData(c, DES_ENCIPHER, desFixedKey, desFixedIV, two, 16);
    uint8 key[8];
    c->desUtEncKey(c, "ninebytes", 9, key);
    EXPECT_EQ(memcmp(key, two + 8, 8), 0);
}

TEST_F(CryptFix, PasswordKeysAreDeterministicCaseSensitiveAndBlindToTrailingZeros)
{
    uint8 k1[8], k2[8], k3[8], k4[8];
    c->desUtEncKey(c, "Secret", 6, k1);
    CryptObj *other = new_CryptObj();
    other->desUtEncKey(other, "Secret", 6, k2);
    delete_CryptObj(other);
    EXPECT_EQ(memcmp(k1, k2, 8), 0);
    // The bytes are taken as given: callers that want a case-blind password fold it first.
    c->desUtEncKey(c, "SECRET", 6, k3);
    EXPECT_NE(memcmp(k1, k3, 8), 0);
    // Zero padding makes "Secret" and "Secret\0\0" the same key (the server's rule too)...
    c->desUtEncKey(c, "Secret\0\0", 8, k4);
    EXPECT_EQ(memcmp(k1, k4, 8), 0);
    // ...but not across a block boundary.
    c->desUtEncKey(c, "Secret\0\0\0", 9, k4);
    EXPECT_NE(memcmp(k1, k4, 8), 0);
}

TEST_F(CryptFix, EmptyPasswordIsRefusedAndLeavesTheKey)
{
    uint8 key[8];
    memset(key, 0x5A, 8);
    EXPECT_EQ(c->desUtEncKey(c, "", 0, key), RC_INVALID_PARM);
    for (uint8 b : key) EXPECT_EQ(b, 0x5A);
}

TEST_F(CryptFix, RandomKeysDifferWithinAndAcrossObjects)
{
    // Two objects made in the same instant must not repeat each other's keys.
    CryptObj *other = new_CryptObj();
    uint8 keys[4][8];
    ASSERT_EQ(c->desUtRandKey(c, keys[0]), RC_OK);
    ASSERT_EQ(c->desUtRandKey(c, keys[1]), RC_OK);
    ASSERT_EQ(other->desUtRandKey(other, keys[2]), RC_OK);
    ASSERT_EQ(other->desUtRandKey(other, keys[3]), RC_OK);
    delete_CryptObj(other);
    for (int i = 0; i < 4; i++)
        for (int j = i + 1; j < 4; j++) EXPECT_NE(memcmp(keys[i], keys[j], 8), 0) << i << j;
}

// Callers delete whatever they hold, made or not: a null object is no misuse of the heap.
TEST(CryptObj, DeleteAcceptsNull)
{
    uint32 before = hvkReportCount();
    delete_CryptObj(nullptr);
    EXPECT_EQ(before, hvkReportCount()) << hvkLastReport();
}

} // namespace
