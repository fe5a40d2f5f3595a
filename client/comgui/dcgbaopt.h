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
    uint32_t msgNumber;
    hvBackType_t kind;
};

struct DcgBaOptions {
    uint32_t forcedMask;
    uint32_t compression;
    uint32_t compressAlways;
    uint32_t memoryEfficient;
    uint8_t kindIndex;        // of the kind chosen in the window
    DcgBaKind kinds[3];
    uint32_t skipPermissions;
    uint32_t skipSecurityCrc;
};
