// Process identity and privileges: the program's own file, the privilege record, the privileged test.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// The process privilege record (hung on the system information by psInitialization).
typedef struct psPrivRecord_t {
    uint32 realUid;
    uint32 ownerUid;        // owner of the program file, or the effective user id
    uint32 ownerGid;        // group of the program file, or the effective group id
    uint32 switchDepth;     // psExtPEnable calls not yet undone
    uint32 setFileOwner;    // the program file is set-user-id (or effective user != real user)
    uint32 needSwitch;      // the effective user id is switched to the owner's for password files
    uint32 pswdAuthorised;  // the process may read and write the stored password itself
} psPrivRecord_t;

// 1 when the process runs with rights its user does not have: started set-user-id or
// set-group-id (by the kernel's account), or real and effective (or saved) ids differ.
// Such a process must not take program paths or directories from the environment.
hvBool_t psIsPrivileged();

// The running program's own file, from the kernel (never from argv[0]): 0, RC_NAME_TOO_LONG,
// or RC_UNKNOWN_ERROR when the system cannot tell.
RetCode psGetProgramFile(char *buf, size_t size);
// The directory of that file with a trailing "/": 0 or as psGetProgramFile.
RetCode psGetProgramDir(char *buf, size_t size);

// Finds the running program's file: 0 with a heap copy (HV_FREE) of its absolute path in
// *pathOut, or -1 (nothing stored). An empty name returns 0 and stores nothing.
int psWhoAmI(const char *programName, char **pathOut);

// Builds the privilege record (heap, HV_FREE) from the program file's owner and mode and the
// process's ids; cuts programPath (may be null) in place after its last "/". Null without memory.
psPrivRecord_t *psExtPConstructor(char *programPath);
