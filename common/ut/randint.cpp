// The seeded pseudo-random sequence whose values callers store and compare.
#include "common/ut/randint.h"

int32 RandInt(int32 *seed)
{
    // The low 32 bits of the product, taken as signed, then the signed remainder.
    int32 s = (int32)((uint32)*seed * 16807u);
    *seed = s % 2147483647;
    return *seed;
}
