// The file name that stands for every entry below a file space or directory.
#pragma once
#include "common/ut/hvtypes.h"

struct fileSpec_t;

// The name part of spec becomes the delimiter and the match-anything pattern: 0 or the code of
// the name that did not fit.
RetCode dcgAnyMatchName(fileSpec_t *spec);
