// Prints DES-CBC throughput (MB/s, one core) of the cipher object beside nettle's own CBC.
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "common/ut/descrypt.h"

static const char trSrcFile[] = "des_bench.cpp";

namespace {

const size_t dataLen = 16u << 20;
const int reps = 5;

const uint8 key[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
const uint8 iv[8] = {0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0xEF};

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best time of reps runs of fn over a fresh copy of the plain text.
template <typename Fn>
double best(const std::vector<uint8> &plain, std::vector<uint8> &buf, Fn fn)
{
    double b = 1e9;
    for (int r = 0; r < reps; r++) {
        buf = plain;
        auto t0 = std::chrono::steady_clock::now();
        fn(buf.data(), buf.size());
        b = std::min(b, seconds(t0));
    }
    return b;
}

} // namespace

int main()
{
    std::vector<uint8> plain(dataLen), buf, ours, theirs;
    std::mt19937 rng(3);
    for (auto &x : plain) x = (uint8)rng();
    const double mb = (double)dataLen / 1e6;

    CryptObj *obj = new_CryptObj();
    if (obj == nullptr)
        return 1;
    // Whole blocks only, so both sides do the same work and must give the same bytes.
    const double oursEnc = best(plain, buf, [&](uint8 *d, size_t n) {
        obj->desCipherData(obj, DES_ENCIPHER, key, iv, d, (uint32)n);
    });
    ours = buf;
    const double oursDec = best(ours, buf, [&](uint8 *d, size_t n) {
        obj->desCipherData(obj, DES_DECIPHER, key, iv, d, (uint32)n);
    });
    const bool oursBack = buf == plain;

    des_ctx ctx;
    des_set_key(&ctx, key);
    const double nettleEnc = best(plain, buf, [&](uint8 *d, size_t n) {
        uint8 v[8];
        memcpy(v, iv, 8);
        cbc_encrypt(&ctx, (nettle_cipher_func *)des_encrypt, DES_BLOCK_SIZE, v, n, d, d);
    });
    theirs = buf;
    const double nettleDec = best(theirs, buf, [&](uint8 *d, size_t n) {
        uint8 v[8];
        memcpy(v, iv, 8);
        cbc_decrypt(&ctx, (nettle_cipher_func *)des_decrypt, DES_BLOCK_SIZE, v, n, d, d);
    });
    const bool nettleBack = buf == plain;

    // The tail rule costs one block more at the end: time an odd length too.
    std::vector<uint8> odd(plain.begin(), plain.end() - 3);
    const double oursOdd = best(odd, buf, [&](uint8 *d, size_t n) {
        obj->desCipherData(obj, DES_ENCIPHER, key, iv, d, (uint32)n);
    });
    delete_CryptObj(obj);

    printf("DES-CBC, one core, %.1f MB in place, best of %d\n", mb, reps);
    printf("  %-28s encipher %6.1f MB/s  decipher %6.1f MB/s%s\n", "CryptObj desCipherData", mb / oursEnc,
           mb / oursDec, oursBack ? "" : "  (DECIPHER FAILED)");
    printf("  %-28s encipher %6.1f MB/s  decipher %6.1f MB/s%s\n", "nettle cbc_encrypt/decrypt", mb / nettleEnc,
           mb / nettleDec, nettleBack ? "" : "  (DECIPHER FAILED)");
    printf("  %-28s encipher %6.1f MB/s\n", "CryptObj, length 8n-3", (double)odd.size() / 1e6 / oursOdd);
    printf("  ours / nettle: encipher %.2fx, decipher %.2fx; cipher texts %s\n", nettleEnc / oursEnc,
           nettleDec / oursDec, ours == theirs ? "identical" : "DIFFER");
    return 0;
}
