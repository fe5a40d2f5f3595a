// Contents for the object data writer's and reader's tests: seeded noise, which LZW cannot shrink, and word text, which it can.
#pragma once
#include <cstring>
#include <vector>
#include "common/ut/hvtypes.h"

namespace {

[[maybe_unused]] std::vector<uint8> noise(size_t n, uint32 seed)
{
    std::vector<uint8> b(n);
    for (auto &x : b) {
        seed = seed * 1103515245u + 12345u;
        x = (uint8)(seed >> 16);
    }
    return b;
}

// n > 0 bytes of words.
[[maybe_unused]] std::vector<uint8> text(size_t n)
{
    static const char *words[] = {"alpha ", "beta ", "gamma ", "delta\n", "epsilon ", "zeta "};
    std::vector<uint8> b;
    std::vector<uint8> r = noise(n, 7);
    for (size_t i = 0; b.size() < n; i++) {
        const char *wd = words[r[i % n] % 6];
        b.insert(b.end(), wd, wd + strlen(wd));
    }
    b.resize(n);
    return b;
}

} // namespace
