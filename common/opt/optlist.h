// Records of the option lists: include/exclude statements, directory and file-space excludes, name lists.
#pragma once
#include "common/ut/hvtypes.h"

struct mcEntry_t;   // a management class of the policy set

// A management-class name and the class it resolved to (null until the policy resolves it).
struct mcInfo_t {
    char *mcName;               // allocated; null when none was given
    mcEntry_t *mcP;
};

// Largest compiled include/exclude pattern.
#define OPT_PATTERN_MAX 2048
// A pattern, name or value token must be shorter than this.
#define OPT_TOKEN_MAX 1024

// One include/exclude statement; the compiled pattern follows the record in the same block.
struct OptInclExcl_t {
    OptInclExcl_t *nextP;
    mcInfo_t mcInfo;            // include: class name (upper case, "" when none); exclude: null
    int32 lineNumber;           // options-file line of an INCLUDE statement, else 0
    int32 mode;                 // OPT_IE_INCLUDE / OPT_IE_EXCLUDE
    int32 func;                 // OPT_IE_FUNC_*
    uint8 source;               // OPT_SRC_* of the statement
    char *rawForm;              // allocated copy of the pattern as written
    uint32 patternLen;          // bytes of pattern[]
    uint8 pattern[];
};

// One EXCLUDE.DIR or EXCLUDE.FS entry; the compiled pattern follows inline.
struct OptDirExcl_t {
    OptDirExcl_t *nextP;
    int32 lineNumber;
    char *rawForm;              // not kept here: null
    uint32 patternLen;
    uint8 pattern[];
};

// One entry of a name list (domain, file spaces, automount points); the name follows inline.
struct FSnameEntry_t {
    FSnameEntry_t *nextP;
    char name[];
};
typedef FSnameEntry_t DomainEntry_t;

// A collected option error (never collected on this platform; the head stays null).
struct OptionErrorNode_t {
    OptionErrorNode_t *nextP;
    char *text;
};
