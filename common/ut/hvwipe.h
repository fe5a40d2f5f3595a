// Overwriting of secrets (passwords, keys, challenges) before their memory is reused or freed.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// Zeroes n bytes at p through a volatile pointer, so the compiler cannot drop the stores as dead.
inline void hvWipe(void *p, size_t n)
{
    volatile uint8 *b = static_cast<volatile uint8 *>(p);
    while (n-- > 0)
        *b++ = 0;
}
