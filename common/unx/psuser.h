// The user the process runs for: real user id, user and group names, group ids, and files opened with the real user's rights.
#pragma once
#include <cstddef>
#include <cstdio>
#include "common/ut/hvtypes.h"

// The real user id.
uint32 psGetRealUid();
// The id of a user (group) name in the system's database: 1 with *id set, else 0.
int psUserIdByName(const char *name, uint32 *id);
int psGroupIdByName(const char *name, uint32 *id);

// The answers above and the password-authorised flag (psGetpswdA) come from this table; a test
// swaps it to play the superuser, another user, or other user and group databases. Null
// restores the system's; the previous table is returned.
typedef struct psUserOps_t {
    uint32 (*realUid)();
    int (*pswdAuthorised)();
    int (*userIdByName)(const char *name, uint32 *id);
    int (*groupIdByName)(const char *name, uint32 *id);
    // The name of an id into buf (size bytes, cut to fit): 1, or 0 when the database has none.
    // A table that leaves these null gets the system's databases.
    int (*userNameById)(uint32 uid, char *buf, size_t size);
    int (*groupNameById)(uint32 gid, char *buf, size_t size);
} psUserOps_t;
const psUserOps_t *psSetUserOps(const psUserOps_t *ops);
// The table's password-authorised answer (what psGetpswdA returns).
int psUserPswdAuthorised();
// The name of user uid (group gid) into buf (size bytes, cut to fit), or its decimal number
// when it has none. Nothing for a null or empty buffer.
void psGetUserNameOrId(uint32 uid, char *buf, size_t size);
void psGetGroupNameOrId(uint32 gid, char *buf, size_t size);
// The real group first, then the supplementary groups, in a new array (HV_FREE) into *gidsOut:
// their number, or -1 without memory.
int psGetGroupIds(uint32 **gidsOut);
// fopen with the real user's rights when the process has others, so that a file the user may
// not read is not read for them; null when the rights cannot be taken.
FILE *psFopenAsRealUser(const char *name, const char *mode);
