// DES cipher object: CBC over 8-byte blocks with a tail rule, and the key utilities.
#pragma once
#include <nettle/des.h>
#include "common/ut/hvtypes.h"

inline constexpr uint32 desKeyLen = 8;
inline constexpr uint32 desBlockLen = 8;
// Direction of desCipherData: any nonzero mode enciphers.
enum { DES_DECIPHER = 0, DES_ENCIPHER = 1 };

struct CryptObj {
    // Enciphers (mode != 0) or deciphers (mode 0) length bytes of data in place, DES-CBC
    // from iv; a last partial block is XORed with DES(last cipher block or iv), so the
    // output is as long as the input. Returns 0.
    RetCode (*desCipherData)(CryptObj *obj, int mode, const uint8 *key, const uint8 *iv,
                             uint8 *data, uint32 length);
    // Derives an 8-byte key from length bytes of password (taken as they are: no case
    // folding; trailing zero bytes within the last 8-byte block do not change the key).
    // Returns 0, or 109 when length is 0 (keyOut untouched).
    RetCode (*desUtEncKey)(CryptObj *obj, const char *password, uint32 length, uint8 *keyOut);
    // Writes an unpredictable 8-byte key. Returns 0, or 131 when the system's random
    // generator fails (keyOut is then all zero bytes).
    RetCode (*desUtRandKey)(CryptObj *obj, uint8 *keyOut);

    // Private: the schedule of cachedKey, valid when haveKey; wiped on delete.
    struct des_ctx schedule;
    uint8 cachedKey[desKeyLen];
    hvBool_t haveKey;
};

// A new cipher object, or null when memory runs out.
CryptObj *new_CryptObj();
// Wipes the key material and frees the object (null allowed).
void delete_CryptObj(CryptObj *obj);
