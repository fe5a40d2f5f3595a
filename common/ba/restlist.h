// The restore list's entry and hard-link group records.
#pragma once
#include "common/fio/fioattr.h"
#include "common/ut/hvtypes.h"

// One listed object, in the restore object's pool. Names marked interned come from the restore
// object's hash table while the list is built; all of them live until the list goes.
typedef struct restEntry_t {
    uint64 versId;                 // the server's object id (sent back in ObjRtrv)
    uint32 sortKey[5];             // restore-order key, most significant word first
    Attrib attrib;                 // as the query answer delivered it
    uint32 fsID;
    const char *path;              // server path (interned)
    char *name;                    // server name
    const char *destFs;            // destination file space (interned)
    const char *destPath;          // destination path (interned); the server path when none
    char *destName;                // destination name; the server name when none
    uint32 connection;
    uint8 tsaType;                 // 6 marks a NetWare file space
    uint8 nameSpace;
    uint32 done;                   // restored, skipped or a duplicate: the run passes over it
    uint32 mountWait;              // may be retrieved waiting for a media mount
    uint32 active;                 // an active version
    uint32 destGiven;              // the restore specification has a destination
    struct restEntry_t *nextLink;  // next member of the entry's hard-link group
} restEntry_t;

// A hard-link group: the array index of its first entry, in the restore object's hash of
// groups under the key every member shares (file space and inode).
typedef struct hlGroup_t {
    struct hlGroup_t *next;        // next group of the same bucket
    uint32 index;
    uint32 fsID;
    uint32 inode;
} hlGroup_t;
