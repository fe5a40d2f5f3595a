// File specifications and volume specifications: the records and the constructors and setters the lower layers use.
#pragma once
#include "common/ut/hvtypes.h"

// Stand-in: only what the platform and option layers call is here yet. The engine completes the
// module (copies, composed names, case maps, the remaining setters) on these same records.

// One object of the engine: file space, path (high-level name) and name (low-level name). Every
// text lives in the object's own pool and is never null after construction.
typedef struct fileSpec_t {
    int32 memPool;
    uint32 fsID;                   // the server's id of the file space; 0 when unknown
    char *aggrName;
    char *fs;                      // file-space name ("/" for the root file system)
    char *hl;                      // path between file space and object, from a delimiter
    char *ll;                      // the object's name, from a delimiter
    char dirDelimiter;
    char volDelimiter[3];
    char dirDelimiterText[2];
    char srvDelimiter;
    char srvDelimiterText[2];
    char *volume;
    char *serverName;
    char *targetService;
    int32 connection;
    uint16 tsaType;                // 9: an ordinary file system
    uint32 nameSpace;
    char *fullName;                // cached composed names and whether they may be returned
    char *ntwFullName;
    char *fullPath;
    uint32 fullNameValid;
    uint32 fullPathValid;
    uint32 ntwFullNameValid;
    uint32 destFlag;
    uint32 isNDS;
    uint32 reserved[2];
    uint32 nwremoteSrv;
    void *corrEntry;               // not owned
    void *mountEntry;              // not owned
    char driveLetter;
    uint32 fsIsUncName;
    uint32 fsIsLocal;
    uint32 fnIsRoot;
} fileSpec_t;

// What the local path parser fills: the file space and the delimiters it compares with.
typedef struct volSpec_t {
    int32 memPool;
    uint32 reserved;
    char *fs;
    char dirDelimiter;
    char volDelimiter[3];
    char dirDelimiterText[2];
    char *volume;
    char *serverName;
    char *agentName;
    int32 connection;
    uint16 tsaType;
    uint32 nameType;
    uint32 isNDS;
    uint32 fsIsUncName;
    uint32 fsIsLocal;
    char driveLetter;
} volSpec_t;

// A specification in a pool of its own (4 KB chunks); null arguments give empty texts. When no
// pool can be made, message 1075 goes to standard error and the process ends.
fileSpec_t *fmNewFileSpec(const char *fs, const char *hl, const char *ll);
void fmDeleteFileSpec(fileSpec_t *spec);
// Text setters copy into the object's pool (null gives the empty text) and invalidate the
// composed names that contain the field: 0, or RC_NO_MEMORY.
RetCode fmSetFileSpace(fileSpec_t *spec, const char *name);
RetCode fmSetPathName(fileSpec_t *spec, const char *path);
RetCode fmSetFileName(fileSpec_t *spec, const char *name);
RetCode fmSetfsID(fileSpec_t *spec, uint32 fsID);

// A volume specification in a pool of its own (2 KB chunks), same rule as fmNewFileSpec.
volSpec_t *fmNewVolSpec(const char *fs);
void fmDeleteVolSpec(volSpec_t *vs);
RetCode fmSetVolFileSpace(volSpec_t *vs, const char *name);
