// The server's DES (nettle, one schedule per call) and the kernel's random source.
#include "server/srvdes.h"

#include <nettle/des.h>
#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

[[maybe_unused]] static const char trSrcFile[] = "srvdes.cpp";

namespace srv {

namespace {

// Protocol constants both ends share (not secrets): the fixed key folds a password into its
// DES key, and every cipher use of the sign-on chains from the fixed vector.
constexpr uint8_t kFixedKey[8] = {0x5E, 0x2B, 0xA7, 0x13, 0xC4, 0x8F, 0x61, 0xD9};
constexpr uint8_t kFixedIV[8] = {0x37, 0xE2, 0x0C, 0x9B, 0x74, 0xAD, 0x58, 0xF6};
constexpr size_t kBlock = DES_BLOCK_SIZE;

// Everything lives on the caller's stack: session threads share nothing here.
struct Schedule {
    struct des_ctx ctx;
    explicit Schedule(const uint8_t *key)
    {
        // Weak keys are flagged only; the client keys them the same way, so use them.
        (void)des_set_key(&ctx, key);
    }
    ~Schedule() { explicit_bzero(&ctx, sizeof ctx); }
    Schedule(const Schedule &) = delete;
    Schedule &operator=(const Schedule &) = delete;
};

void xorInto(uint8_t *dst, const uint8_t *src, size_t n)
{
    for (size_t i = 0; i < n; i++)
        dst[i] ^= src[i];
}

// CBC from the fixed vector; a last partial block is XORed with DES(last cipher block or
// the vector), in the enciphering direction both ways, so the output is as long as the input.
bool cipher(const Bytes &key, Bytes &data, bool encipher)
{
    if (key.size() != DES_KEY_SIZE)
        return false;
    if (data.empty())
        return true;
    Schedule s(key.data());
    uint8_t *p = data.data();
    const size_t whole = data.size() - data.size() % kBlock;
    const size_t tail = data.size() - whole;
    uint8_t pad[kBlock];
    if (encipher) {
        const uint8_t *chain = kFixedIV;
        for (size_t off = 0; off < whole; off += kBlock) {
            xorInto(p + off, chain, kBlock);
            des_encrypt(&s.ctx, kBlock, p + off, p + off);
            chain = p + off;
        }
        if (tail) {
            des_encrypt(&s.ctx, kBlock, pad, chain);
            xorInto(p + whole, pad, tail);
        }
    } else {
        // The tail hangs off the last cipher block, so it goes first, while that block is
        // still cipher text.
        if (tail) {
            des_encrypt(&s.ctx, kBlock, pad, whole ? p + whole - kBlock : kFixedIV);
            xorInto(p + whole, pad, tail);
        }
        for (size_t off = whole; off > 0; off -= kBlock) {
            uint8_t *blk = p + off - kBlock;
            des_decrypt(&s.ctx, kBlock, blk, blk);
            xorInto(blk, off > kBlock ? blk - kBlock : kFixedIV, kBlock);
        }
    }
    explicit_bzero(pad, sizeof pad);
    return true;
}

}  // namespace

Bytes passwordKey(const std::string &password)
{
    if (password.empty())
        return {};
    // The last block of the CBC encipherment of the upper-cased, zero-padded password under
    // the fixed key and vector.
    Schedule s(kFixedKey);
    uint8_t chain[kBlock];
    uint8_t blk[kBlock];
    memcpy(chain, kFixedIV, kBlock);
    for (size_t off = 0; off < password.size(); off += kBlock) {
        const size_t n = std::min(kBlock, password.size() - off);
        memset(blk, 0, kBlock);
        for (size_t i = 0; i < n; i++) {
            unsigned char ch = static_cast<unsigned char>(password[off + i]);
            blk[i] = static_cast<uint8_t>(std::toupper(ch));
        }
        xorInto(blk, chain, kBlock);
        des_encrypt(&s.ctx, kBlock, chain, blk);
    }
    Bytes key(chain, chain + kBlock);
    explicit_bzero(blk, sizeof blk);
    explicit_bzero(chain, sizeof chain);
    return key;
}

bool desEncipher(const Bytes &key, Bytes &data) { return cipher(key, data, true); }
bool desDecipher(const Bytes &key, Bytes &data) { return cipher(key, data, false); }

bool randomBytes(uint8_t *p, size_t n)
{
    size_t done = 0;
    while (done < n) {
        ssize_t r = getrandom(p + done, n - done, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

bool sameKey(const Bytes &a, const Bytes &b)
{
    if (a.size() != b.size())
        return false;
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); i++)
        diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace srv
