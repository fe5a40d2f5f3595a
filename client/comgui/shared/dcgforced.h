// The options the server forces, read into a dialog's lock mask, and the one error line a controller logs when they cannot be read.
#pragma once
#include <cstddef>
#include <cstdint>
#include "common/ut/hvtypes.h"

// An option the server may force and the mask bit that locks it in the dialog.
struct DcgForcedOption {
    uint16 id = 0;
    uint32_t bit = 0;
};

// Sets in mask the bit of every option the server forces. When a query fails, the error log gets
// the sum of the return codes under srcFile (the controller's source name); the mask keeps what
// the other queries found. The sum.
long dcgReadForcedOptions(const DcgForcedOption *options, size_t count, uint32_t &mask, const char *srcFile);

template <size_t N>
long dcgReadForcedOptions(const DcgForcedOption (&options)[N], uint32_t &mask, const char *srcFile)
{
    return dcgReadForcedOptions(options, N, mask, srcFile);
}
