// A work copy of a secret (a password handed on to the session) that wipes itself when it goes out of scope.
#pragma once
#include <cstddef>
#include <cstring>
#include "common/ut/hvwipe.h"

template <size_t N> class DcgSecretCopy {
public:
    // At most N - 1 bytes of from, always terminated; null gives an empty text.
    explicit DcgSecretCopy(const char *from)
    {
        size_t n = from ? strnlen(from, N - 1) : 0;
        if (n)
            std::memcpy(buffer, from, n);
        buffer[n] = '\0';
    }
    ~DcgSecretCopy() { hvWipe(buffer, N); }
    DcgSecretCopy(const DcgSecretCopy &) = delete;
    DcgSecretCopy &operator=(const DcgSecretCopy &) = delete;
    char *get() { return buffer; }

private:
    char buffer[N];
};
