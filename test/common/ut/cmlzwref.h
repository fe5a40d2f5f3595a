// The LZW coders as they were before the table and loop were rewritten (test reference only).
#pragma once
#include "common/ut/cmcompr.h"

namespace lzwref {
Compression *refNewCompression();
void refDeleteCompression(Compression *obj);
Expansion *refNewExpansion();
void refDeleteExpansion(Expansion *obj);
} // namespace lzwref
