// Internals the directory tree's files share: the name comparison and the path lookup.
#pragma once
#include "common/ba/dirtree.h"

// Lookup modes.
enum { DT_FIND = 1, DT_CREATE = 2 };

// The module's comparison (case as dtSetCompare set it).
int dtNameCmp(const char *a, const char *b);
// Finds (DT_FIND) or finds and makes (DT_CREATE) the node of path. 0 with *out; 1 not found
// (find only); RC_NO_MEMORY; RC_PATH_TOO_LONG for a path over DT_MAX_PATH bytes.
RetCode PrivFindDir(dirTree_t *tree, const char *path, dirNode_t **out, int mode, int cacheFlag);
// Ends the subdirectory listing when it runs over tree (the tree is going away).
void dtListingForget(dirTree_t *tree);
