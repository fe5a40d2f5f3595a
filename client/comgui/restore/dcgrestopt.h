// DcgRestOptions and DcgRestoreDestOptions: what a restore or retrieve brings back, what it does with
// files that exist, and where it puts them. Shared by the restore and retrieve controllers, their
// windows and the options and destination dialogs; plain records exchanged by value or pointer.
#pragma once
#include <cstdint>

// Bits of DcgRestOptions::forcedMask: options the server forces, which the dialogs may not change.
enum {
    RESTOPT_FORCED_SKIPNTPERMISSIONS = 0x8,
    RESTOPT_FORCED_SKIPNTSECURITYCRC = 0x10,
    RESTOPT_FORCED_REPLACE = 0x200,
    RESTOPT_FORCED_IFNEWER = 0x400
};

// Operation kinds carried in both records (cliFuncState_t values).
enum { RESTOPT_OP_RESTORE = 5, RESTOPT_OP_RETRIEVE = 6 };

// Twelve 32-bit words.
struct DcgRestOptions {
    uint32_t operation = 0;          // 5 restore, 6 retrieve
    uint32_t forcedMask = 0;         // RESTOPT_FORCED_* bits
    uint32_t filesOnly = 0;          // the three object kinds: exactly one is 1
    uint32_t dirsOnly = 0;
    uint32_t filesAndDirs = 0;
    uint32_t replace = 0;            // overwrite existing files
    uint32_t replacePrompt = 0;      // ask for each existing file (replace is then 1 as well after the dialog)
    uint32_t replaceAll = 0;         // replace read-only files too (REPLACE all rather than yes)
    uint32_t ifNewer = 0;            // replace only when the server's version is newer
    uint32_t reserved2 = 0;
    uint32_t skipNtPermissions = 0;
    uint32_t skipNtSecurityCrc = 0;
};
static_assert(sizeof(DcgRestOptions) == 48, "twelve words");

enum { RESTDEST_PATH_SIZE = 1024 };

// Where the objects go. Exactly one of the four path fields is 1 after the destination dialog's OK:
// completePath (preserve-path 2), subtreePath (1), noBase (3 for one directory, else 1), choice3 (0).
struct DcgRestoreDestOptions {
    int32_t operation = 0;                  // 5 restore, 6 retrieve
    int32_t toOriginal = 0;                 // 1: each object back to where it came from; 0: below destPath
    char destPath[RESTDEST_PATH_SIZE] = {}; // no trailing "/" unless it is "/" itself; empty until chosen
    int32_t completePath = 0;               // keep the complete path below destPath
    int32_t subtreePath = 0;                // keep the path from the selected directory down
    int32_t choice3 = 0;                    // keep no path: every object straight into destPath
    int32_t noBase = 0;                     // like subtreePath, without the selected directory itself
    int32_t choice5 = 0;                    // not used
};
