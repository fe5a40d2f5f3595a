// The server's use of the shared DES cipher object and of the kernel's random source.
#include "server/srvdes.h"

#include <sys/random.h>

#include <cctype>
#include <cerrno>
#include <memory>

#include "common/ut/descrypt.h"
#include "common/ut/deskeys.h"

[[maybe_unused]] static const char trSrcFile[] = "srvdes.cpp";

namespace srv {

namespace {
struct CryptDeleter {
    void operator()(CryptObj *o) const { delete_CryptObj(o); }
};
using CryptPtr = std::unique_ptr<CryptObj, CryptDeleter>;

bool cipher(const Bytes &key, Bytes &data, int mode)
{
    if (key.size() != desKeyLen)
        return false;
    if (data.empty())
        return true;
    CryptPtr c(new_CryptObj());
    if (!c)
        return false;
    return c->desCipherData(c.get(), mode, key.data(), desFixedIV, data.data(),
                            static_cast<uint32>(data.size())) == 0;
}
}  // namespace

Bytes passwordKey(const std::string &password)
{
    if (password.empty())
        return {};
    std::string up = password;
    for (char &ch : up)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    CryptPtr c(new_CryptObj());
    if (!c)
        return {};
    Bytes key(desKeyLen);
    if (c->desUtEncKey(c.get(), up.data(), static_cast<uint32>(up.size()), key.data()) != 0)
        return {};
    return key;
}

bool desEncipher(const Bytes &key, Bytes &data) { return cipher(key, data, DES_ENCIPHER); }
bool desDecipher(const Bytes &key, Bytes &data) { return cipher(key, data, DES_DECIPHER); }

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
