// Release of buffers that held a secret: wiped before the release function gets them.
#pragma once
#include <cstddef>
#include "common/ut/hvwipe.h"

using MotReleaseFunction = void (*)(void *block);

// Zeroes bytes at block, then hands it to release; a null block is left alone. One place for
// every release of a password buffer, so that a test can watch what is handed over.
inline void MotWipeAndRelease(void *block, std::size_t bytes, MotReleaseFunction release)
{
    if (!block)
        return;
    hvWipe(block, bytes);
    release(block);
}
