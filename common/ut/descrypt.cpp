// DES cipher object: CBC with the residual-tail rule, password-to-key and random keys.
#include "common/ut/descrypt.h"

#include <cstring>

#include "common/mem/hvkem.h"
#include "common/unx/psrand.h"
#include "common/ut/deskeys.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "descrypt.cpp";

// Computes the schedule only when the key changes: a sign-on enciphers several
// small buffers under the same key.
static void desSetKey(CryptObj *obj, const uint8 *key)
{
    if (obj->haveKey && memcmp(obj->cachedKey, key, desKeyLen) == 0)
        return;
    // The result only flags weak keys; the server keys them the same way, so use them.
    (void)des_set_key(&obj->schedule, key);
    memcpy(obj->cachedKey, key, desKeyLen);
    obj->haveKey = bTrue;
}

static void xorBlock(uint8 *dst, const uint8 *src, uint32 n)
{
    for (uint32 i = 0; i < n; i++)
        dst[i] ^= src[i];
}

static RetCode desCipherData(CryptObj *obj, int mode, const uint8 *key, const uint8 *iv,
                             uint8 *data, uint32 length)
{
    desSetKey(obj, key);
    const uint32 whole = length - length % desBlockLen;
    const uint32 tail = length - whole;
    uint8 pad[desBlockLen];

    if (mode != DES_DECIPHER) {
        const uint8 *chain = iv;
        for (uint32 off = 0; off < whole; off += desBlockLen) {
            xorBlock(data + off, chain, desBlockLen);
            des_encrypt(&obj->schedule, desBlockLen, data + off, data + off);
            chain = data + off;
        }
        if (tail) {
            des_encrypt(&obj->schedule, desBlockLen, pad, chain);
            xorBlock(data + whole, pad, tail);
        }
    } else {
        // The tail hangs off the last cipher block, so it goes first, while that block
        // is still cipher text; the tail always uses the enciphering direction.
        if (tail) {
            des_encrypt(&obj->schedule, desBlockLen, pad, whole ? data + whole - desBlockLen : iv);
            xorBlock(data + whole, pad, tail);
        }
        // Last block first: each block needs the cipher text of the one before it.
        for (uint32 off = whole; off > 0; off -= desBlockLen) {
            uint8 *blk = data + off - desBlockLen;
            des_decrypt(&obj->schedule, desBlockLen, blk, blk);
            xorBlock(blk, off > desBlockLen ? blk - desBlockLen : iv, desBlockLen);
        }
    }
    explicit_bzero(pad, sizeof pad);
    return RC_OK;
}

// The key is the last block of the CBC encipherment of the zero-padded password under
// the fixed key and vector. The blocks are chained here one at a time, so no copy of
// the whole password is ever made.
static RetCode desUtEncKey(CryptObj *obj, const char *password, uint32 length, uint8 *keyOut)
{
    if (length == 0)
        return RC_INVALID_PARM;
    desSetKey(obj, desFixedKey);
    uint8 chain[desBlockLen];
    uint8 blk[desBlockLen];
    memcpy(chain, desFixedIV, desBlockLen);
    for (uint32 off = 0; off < length; off += desBlockLen) {
        const uint32 n = length - off < desBlockLen ? length - off : desBlockLen;
        memset(blk, 0, desBlockLen);
        memcpy(blk, password + off, n);
        xorBlock(blk, chain, desBlockLen);
        des_encrypt(&obj->schedule, desBlockLen, chain, blk);
    }
    memcpy(keyOut, chain, desKeyLen);
    explicit_bzero(blk, sizeof blk);
    explicit_bzero(chain, sizeof chain);
    return RC_OK;
}

// Session keys and challenges must not be guessable, so they come straight from the
// kernel's generator; a time-seeded rand() would repeat across processes.
static RetCode desUtRandKey(CryptObj *, uint8 *keyOut)
{
    RetCode rc = psGetRandomBytes(keyOut, desKeyLen);
    if (rc != RC_OK)
        TRACE(TR_GENERAL, "desUtRandKey: no random key, rc %u\n", rc);
    return rc;
}

CryptObj *new_CryptObj()
{
    CryptObj *obj = (CryptObj *)HV_CALLOC(1, sizeof(CryptObj));
    if (obj == nullptr)
        return nullptr;
    obj->desCipherData = desCipherData;
    obj->desUtEncKey = desUtEncKey;
    obj->desUtRandKey = desUtRandKey;
    obj->haveKey = bFalse;
    return obj;
}

void delete_CryptObj(CryptObj *obj)
{
    if (obj == nullptr)
        return;
    explicit_bzero(obj, sizeof *obj);
    HV_FREE(obj);
}
