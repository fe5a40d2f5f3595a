// Process identity and privileges: the program's own file, the privilege record and its switch, user and group names, the id-name cache.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

struct trFileAccess_t;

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
// *pathOut, or -1 (nothing stored). An empty name returns 0 and stores nothing. The kernel's
// answer is taken; the program name is searched (psFindProgram) only when the kernel cannot
// tell and the process is not privileged, since the caller of a set-uid program chooses argv[0].
int psWhoAmI(const char *programName, char **pathOut);
// The search from the program name alone: a name with a "/" as it stands, else the first PATH
// directory that holds it (an empty element is the working directory); a relative result is
// put after the working directory. 0 with a heap copy in *pathOut when that file exists, else -1.
int psFindProgram(const char *programName, char **pathOut);

// Builds the privilege record (heap, HV_FREE) from the program file's owner and mode and the
// process's ids; cuts programPath (may be null) in place after its last "/". A set-uid program
// drops to the real user's rights here, until psExtPEnable. Null without memory.
psPrivRecord_t *psExtPConstructor(char *programPath);
// Take the file owner's user id, or give it back, around password-file work; nested. Each
// returns 1 when it really switched, else 0; errno is kept. Nothing happens unless the record
// says a switch is needed. A disable without a matching enable does nothing.
int psExtPEnable();
int psExtPDisable();
// The password-authorised flag; 0 without a privilege record. Asked through the user table of
// psuser.h (psSetUserOps), whose system entry is psGetpswdASystem.
int psGetpswdA();
int psGetpswdASystem();
void psSetpswdA();

// The real user's name, or its number when the system knows no name: 0, RC_INVALID_PARM,
// RC_NAME_TOO_LONG (out then empty), RC_NO_MEMORY.
RetCode psGetOwner(char *out, size_t outSize);
// 0 when the process's group is the foreground group of the terminal on standard input, else
// RC_AUTH_FAILURE: callers do not prompt then.
RetCode psCanPrompt();

// Kinds of id.
enum { PS_ID_USER = 0, PS_ID_GROUP = 1 };
// The name of a user or group id, or the id in decimal when the system has none: 0,
// RC_INVALID_PARM for a null output or another kind, RC_NAME_TOO_LONG (out then empty),
// RC_NO_MEMORY.
RetCode GetSingleIDName(uint32 id, char *out, size_t outSize, int kind);

// How names are looked up: 0 with a heap copy (HV_FREE) in *nameOut, RC_FILE_NOT_FOUND when the
// system has no such id, RC_NO_MEMORY. Tests install their own; null restores the system's.
typedef RetCode (*psIdLookup_t)(int kind, uint32 id, char **nameOut);
void psSetIdLookup(psIdLookup_t lookup);

// The id-name cache: a ring per kind, the entry used last at the head, at most this many.
#define ID_CACHE_MAX 128
typedef struct idEntry_t {
    uint32 id;
    char *name;             // heap; null while the entry holds nothing
    idEntry_t *prev;
    idEntry_t *next;
} idEntry_t;
typedef struct idPrivate_t {
    uint32 numUsers;
    uint32 numGroups;
    idEntry_t *users;
    idEntry_t *groups;
} idPrivate_t;
typedef struct idObject idObject;
struct idObject {
    // As GetSingleIDName, through the cache.
    RetCode (*idObjGetName)(idObject *obj, uint32 id, char *out, size_t outSize, int kind);
    idPrivate_t *priv;
};
idObject *new_idObject();
void delete_idObject(idObject *obj);

// The session's memory pool: chunks of kilobytes + 25 KB, shared memory when shared is set.
// The pool handle, or -1.
int32 psCreateSessionPool(int32 kilobytes, int shared);
// At program end: the status program's shared memory, the program directory and the privilege
// record.
void psCleanUpatExit();
// The API library's directory: nothing to find on this platform.
void psGetApiPath();

// open(2) of a file a user named, with the real user's rights and never through a symbolic link
// (O_NOFOLLOW is added): a descriptor, or -1 with errno set. A process that is not privileged
// opens with its own rights.
int psOpenAsRealUser(const char *name, int flags, unsigned mode);
// The trace layer's file access of this platform: psIsPrivileged and psOpenAsRealUser. Start-up
// installs it with trSetFileAccess before the trace file is opened.
const trFileAccess_t *psTraceFileAccess();
