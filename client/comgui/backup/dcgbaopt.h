// DcgBaOptions: the backup options the backup controller and its selection window exchange by value.
#pragma once
#include <cstdint>

// The kinds of backup the window offers.
typedef uint32_t hvBackType_t;
enum { BACK_INCREMENTAL = 0, BACK_INCR_BY_DATE = 1, BACK_SELECTIVE = 2 };

// Bits of forcedMask: what the server decides and the options dialog may not change.
enum {
    BAOPT_FORCED_COMPRESSION = 1,
    BAOPT_FORCED_COMPRESSALWAYS = 2,
    BAOPT_FORCED_MEMORYEFFICIENT = 4,
    BAOPT_FORCED_SKIPPERMISSIONS = 8,
    BAOPT_FORCED_SKIPSECURITYCRC = 16
};

struct DcgBaKind {
    uint32_t msgNumber = 0;
    hvBackType_t kind = 0;
};

struct DcgBaOptions {
    uint32_t forcedMask = 0;
    uint32_t compression = 0;
    uint32_t compressAlways = 0;
    uint32_t memoryEfficient = 0;
    uint8_t kindIndex = 0;        // of the kind chosen in the window
    DcgBaKind kinds[3] = {};
    uint32_t skipPermissions = 0;
    uint32_t skipSecurityCrc = 0;
};
