// The seeded pseudo-random sequence whose values callers store and compare.
#pragma once
#include "common/ut/hvtypes.h"

// Advances *seed (Park-Miller, 16807 mod 2^31-1) and returns it.
int32 RandInt(int32 *seed);
