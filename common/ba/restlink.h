// Links on restore: completing hard-link groups, restoring symbolic links with their own small retrieve, and registering hard-linked objects of the restore without query.
#pragma once
#include "common/ba/restobj.h"

struct fileSpec_t;
struct ServerAttrib;

// Completes the group of first after first was restored with firstResult: the others are made
// as links to the group's link source, or restored from their own data when that fails.
// Returns the group's result. Needs the restore object's run table.
RetCode HardLinkRestore(RestoreObj *obj, restSpec_t *spec, restEntry_t *first, RetCode firstResult);
// Restores one symbolic link at dest; its target is fetched with a retrieve of its own. 0 or a
// code for the receive loop's table (180: the link cannot exist here).
RetCode RestoreSymLink(RestoreObj *obj, restSpec_t *spec, restEntry_t *entry, fileSpec_t *dest);
// The link linkSpec holding target, made under a temporary name beside it (its directory made
// when missing) and renamed into place; noReplace: an existing object there stays and the
// result is the rename's refusal. Nothing is ever removed first.
RetCode rpPlaceSymlink(const char *target, fileSpec_t *linkSpec, uint32 mode, int noReplace);
// Creates the link linkName -> target with the process umask set to the complement of mode's
// permission bits (put back afterwards), never through a symbolic link below the first
// trustedLen bytes. 0 or the system's error number.
int rpCreateSymlink(const char *target, const char *linkName, uint32 mode, size_t trustedLen);
// A new file specification of the entry's destination (fmDeleteFileSpec frees it).
fileSpec_t *GetDestName(restEntry_t *entry);
// Registers one hard-linked object of a restore without query: *found 1 and *groupDest (a new
// specification of the group's link source) when its group has a member whose file this restore
// has written (marked done, see rpLinkSourceWritten); otherwise the object is to be restored from
// its own data. *entry (when given) receives the new entry; a found object gets none (a later
// member finds the same source). 0, RC_NO_MEMORY, or the entry maker's code (the list is then
// gone).
RetCode rpAddHL(RestoreObj *obj, restSpec_t *spec, uint32 fsID, const char *path, const char *name,
                fileSpec_t *dest, Attrib *attrib, ServerAttrib *sAttr, int *found,
                fileSpec_t **groupDest, restEntry_t **entry = nullptr);
// The entry's file is in place: later members of its group may link to it.
void rpLinkSourceWritten(restEntry_t *entry);
