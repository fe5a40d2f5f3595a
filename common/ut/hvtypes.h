// Fixed-width scalar types and the boolean of the common library.
#pragma once
#include <cstddef>
#include <cstdint>

typedef int hvBool_t;
#define bTrue  1
#define bFalse 0

typedef uint8_t  uint8;
typedef uint16_t uint16;
typedef uint32_t uint32;
typedef int16_t  int16;
typedef int32_t  int32;
typedef uint64_t uint64;
typedef int64_t  int64;

// Return code of every library function: 0 is success, see hvrc.h.
typedef unsigned int RetCode;
