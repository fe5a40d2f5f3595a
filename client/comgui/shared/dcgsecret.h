// Work copies of a secret (a password handed on to the session, an argument that may hold one) wiped when they go out of scope.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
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
    char buffer[N] = {};
};

// Wipes the characters of a string the caller keeps, when the scope ends: a heap copy of a
// secret would otherwise go back to the allocator as it is.
class DcgWipeOnExit {
public:
    explicit DcgWipeOnExit(std::string &text) : text(text) {}
    ~DcgWipeOnExit() { hvWipe(text.data(), text.size()); }
    DcgWipeOnExit(const DcgWipeOnExit &) = delete;
    DcgWipeOnExit &operator=(const DcgWipeOnExit &) = delete;

private:
    std::string &text;
};
