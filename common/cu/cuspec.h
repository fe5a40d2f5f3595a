// The file specification record: the one object of the engine that the verb builders read, so it is declared at the lowest layer that uses it.
#pragma once
#include "common/ut/hvtypes.h"

// One object of the engine: file space, path (high-level name) and name (low-level name). Every
// text lives in the object's own pool and is never null after construction. Texts replaced by a
// setter stay in the pool until the pool goes.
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
    uint16 tsaType;                // 9: an ordinary file system; 0 and 6 NetWare path forms
    uint32 nameSpace;              // 8: NDS names, dot-separated and shown reversed
    char *fullName;                // cached composed names and whether they may be returned
    char *ntwFullName;
    char *fullPath;
    uint32 fullNameValid;
    uint32 fullPathValid;
    uint32 ntwFullNameValid;
    uint32 destFlag;               // built for a restore destination
    uint32 isNDS;
    uint32 reserved[2];
    uint32 nwremoteSrv;
    void *corrEntry;               // the file space's correlation-table entry; not owned
    void *mountEntry;              // the domain's mount list (fsMountEntry_t); not owned
    char driveLetter;              // upper case, 0 when none
    uint32 fsIsUncName;
    uint32 fsIsLocal;              // with driveLetter, names begin with "X:" instead of fs
    uint32 fnIsRoot;               // set by the composers: path and name at most one character
} fileSpec_t;
