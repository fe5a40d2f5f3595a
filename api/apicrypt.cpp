// The caller's own obfuscation of short texts: DES-CBC over one 64-byte block with the fixed initialisation vector, and keys made from texts.
#include <cstdio>
#include <cstring>
#include "api/apiint.h"
#include "common/ut/descrypt.h"
#include "common/ut/deskeys.h"
#include "common/ut/hvwipe.h"

// Texts stored by callers were enciphered this way: the format must not change.
extern "C" void hvkEncryptEx(const uint8_t key[HVK_DES_KEY_SIZE], const char *text,
                             uint8_t out[HVK_CRYPT_BLOCK_SIZE])
{
    if (out == nullptr)
        return;
    memset(out, 0, HVK_CRYPT_BLOCK_SIZE);
    if (key == nullptr || text == nullptr)
        return;
    const size_t len = strnlen(text, HVK_CRYPT_BLOCK_SIZE + 1);
    if (len < 1 || len > HVK_CRYPT_BLOCK_SIZE)
        return;
    uint8 work[HVK_CRYPT_BLOCK_SIZE + 1];
    memset(work, 0, sizeof(work));
    memcpy(work, text, len);
    CryptObj *crypt = new_CryptObj();
    if (crypt != nullptr) {
        crypt->desCipherData(crypt, DES_ENCIPHER, key, desFixedIV, work, HVK_CRYPT_BLOCK_SIZE);
        memcpy(out, work, HVK_CRYPT_BLOCK_SIZE);
        delete_CryptObj(crypt);
    }
    hvWipe(work, sizeof(work));
}

extern "C" void hvkDecryptEx(const uint8_t key[HVK_DES_KEY_SIZE],
                             const uint8_t in[HVK_CRYPT_BLOCK_SIZE], char *text)
{
    if (key == nullptr || in == nullptr || text == nullptr)
        return;
    uint8 work[HVK_CRYPT_BLOCK_SIZE + 1];
    memset(work, 0, sizeof(work));
    memcpy(work, in, HVK_CRYPT_BLOCK_SIZE);
    CryptObj *crypt = new_CryptObj();
    if (crypt != nullptr) {
        crypt->desCipherData(crypt, DES_DECIPHER, key, desFixedIV, work, HVK_CRYPT_BLOCK_SIZE);
        // work[64] stays 0: a text of 64 characters is terminated too.
        memcpy(text, work, HVK_CRYPT_TEXT_SIZE);
        delete_CryptObj(crypt);
    }
    hvWipe(work, sizeof(work));
}

extern "C" void hvkCreateDesKeyEx(uint8_t key[HVK_DES_KEY_SIZE], const char *text)
{
    if (key == nullptr)
        return;
    memset(key, 0, 4);
    uint64 product = 1;
    for (const unsigned char *p = (const unsigned char *)(text != nullptr ? text : ""); *p != '\0'; p++)
        product = product * *p % API_DESKEY_MODULUS;
    // Below 10^8, "%8d" is exactly 8 characters; the temporary has room to spare.
    char digits[16];
    snprintf(digits, sizeof(digits), "%8d", (int)product);
    memcpy(key, digits, HVK_DES_KEY_SIZE);
    hvWipe(digits, sizeof(digits));
}
