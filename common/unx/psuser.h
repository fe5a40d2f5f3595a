// The user the process runs for: real user id, user and group names, group ids, and files opened with the real user's rights.
#pragma once
#include <cstddef>
#include <cstdio>
#include "common/ut/hvtypes.h"

// The real user id.
uint32 psGetRealUid();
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
