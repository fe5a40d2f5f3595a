// Random bytes from the kernel's generator, for keys and challenges.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// Fills len bytes of buf with unpredictable bytes. Returns 0, or 131 when the
// system's generator cannot be used (buf is then cleared, never left half random).
RetCode psGetRandomBytes(uint8 *buf, size_t len);
