// Restore list building: the queries of a classic restore, retrieve or archive delete, each object's destination by the PRESERVEPATH rule, the list entries with their hard-link groups, and the directories the destination needs.
#pragma once
#include <cstddef>
#include "common/ba/restobj.h"
#include "common/fio/fioattr.h"
#include "common/ut/hvtypes.h"

struct fileSpec_t;
struct dirTree_t;
struct ServerAttrib;

// Room of the path buffers of the builder: a destination path with an object's path appended.
enum { RB_PATH_SIZE = 1024, RB_NAME_SIZE = 257, RB_DEST_SIZE = 2048 };
// Answers between two RN_FILES_PROCESSED notifications.
enum { RB_NOTIFY_EVERY = 1000 };
// Non-zero: every entry made and the sorted list are traced.
extern int RP_DEBUG;

// Builds the list for spec->kind (restore, retrieve, archive delete). 0, RR_CANCEL, or the code
// of the query or of an add that failed. spec->listNotEmpty says whether anything was found.
RetCode rpBuildRestList(RestoreObj *obj, restSpec_t *spec);
// Adds the one object spec->source names exactly (copyKind RM_COPY_BACKUP or RM_COPY_ARCHIVE)
// and, for a restore or retrieve, the parent directories it needs. 0, RR_CANCEL or a failure.
RetCode rpBuildOneFile(RestoreObj *obj, restSpec_t *spec, uint32 copyKind, Attrib *attrib,
                       ServerAttrib *sAttr);
// Reads the answers of a query already sent and adds the objects. 0 at the end of the answers,
// 2 when the server found nothing, RR_CANCEL, or a failure. tree (may be null) collects the
// objects' directories.
RetCode GetFiles2RestoreRetrieve(RestoreObj *obj, restSpec_t *spec, fileSpec_t *source,
                                 fileSpec_t *dest, dirTree_t *tree, uint32 copyKind);

// Where the component of the depth of the source path's last component starts in an object's
// path: the delimiter before it, or the path's end when the path is shallower.
const char *rbTailOf(const char *objPath, const char *sourcePath, char delimiter);
// Fills out (an existing specification) with the destination of the server object path/name.
// tail points into path (rbTailOf); destBuf (destSize bytes) holds the destination path and
// destEnd points at its end: the object's part is appended there. 0, RC_PATH_TOO_LONG when it
// does not fit, or RC_NO_MEMORY.
RetCode MakePreservePath(restSpec_t *spec, const char *path, const char *name, fileSpec_t *source,
                         fileSpec_t *dest, fileSpec_t *out, const char *tail, char *destEnd,
                         char *destBuf, size_t destSize);

// One object into the list: 0, 131 while the object is busy in a run, or RC_NO_MEMORY (the
// list is then gone). destPath and destName may be null (the server's names are used).
RetCode rpAdd(RestoreObj *obj, restSpec_t *spec, uint32 fsID, const char *path, const char *name,
              uint32 connection, uint8 tsaType, uint8 nameSpace, const char *destFs,
              const char *destPath, const char *destName, const Attrib *attrib,
              const ServerAttrib *sAttr);
// Makes one entry in the list's pool (RC_NO_MEMORY when the pool has no room).
RetCode MakeRestList(RestoreObj *obj, restSpec_t *spec, uint32 fsID, const char *path,
                     const char *name, uint32 connection, uint8 tsaType, uint8 nameSpace,
                     const char *destFs, const char *destPath, const char *destName,
                     const Attrib *attrib, const ServerAttrib *sAttr, restEntry_t **entry);
// Finds the hard-link group of attrib (*found 1, *groupIndex its first entry's index) or opens
// a new one at the current entry count (*found 0). 0 or RC_NO_MEMORY (the pool is then gone).
RetCode createHL(RestoreObj *obj, restSpec_t *spec, uint32 fsID, const Attrib *attrib,
                 uint32 *groupIndex, uint32 *found);
// 1 when entry and attrib describe the same hard-linked file of file space fsID. Never 1 for a
// file of another file space or inode: the groups are hashed by those two.
int SameLink(restEntry_t *entry, const Attrib *attrib, uint32 fsID);
typedef int (*rpSameLink_t)(restEntry_t *entry, const Attrib *attrib, uint32 fsID);
// The hard-link group of attrib among obj's groups (sameLink decides among those of its key),
// or null.
hlGroup_t *rpFindLinkGroup(RestoreObj *obj, const Attrib *attrib, uint32 fsID,
                           rpSameLink_t sameLink);
// Adds a group of attrib's key whose first entry is the next one added (index numEntries):
// 0, or RC_NO_MEMORY (the pool is then gone).
RetCode rpAppendLinkGroup(RestoreObj *obj, const Attrib *attrib, uint32 fsID);

// Adds the directory spec->source is below (its path, the restore point) to the list when the
// restore needs it at the destination, also when it is there already: a restore without query
// makes it as the first object goes in, without its stored mode, owner and times, which a run
// of this list then gives it. 0, RR_CANCEL or a failure; nothing for a file-space source.
RetCode rpBuildRestorePointDir(RestoreObj *obj, restSpec_t *spec);
// Directories needed at the destination.
RetCode GetTopLevelDir(fileSpec_t *source, dirTree_t *tree);
RetCode AddRemainingDirs(RestoreObj *obj, restSpec_t *spec, dirTree_t *tree);
RetCode GetVolInfo(RestoreObj *obj, restSpec_t *spec);
RetCode GetTopLevelDir2Restore(RestoreObj *obj, restSpec_t *spec);
RetCode GetTopLevelDir2Retrieve(RestoreObj *obj, restSpec_t *spec);
