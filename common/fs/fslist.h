// The file-space list object over the candidate file systems, and the default domain's mount records.
#pragma once
#include "common/unx/psfsinfo.h"

struct fileSpec_t;

// The list object over the candidate file systems of some kinds.
typedef struct FileSpaceList FileSpaceList;
struct FileSpaceList {
    // Fills info for the next file space whose measurement succeeds and makes it the file space
    // of fileSpec (when given): 0, or RC_FINISHED when none is left.
    RetCode (*fsGetNextFileSpace)(FileSpaceList *list, fsInfo_t *info, fileSpec_t *fileSpec);
    fsListState_t *state;
};

// The list over the candidate file systems of the kinds in kindMask (pool of 500 KB chunks);
// null without memory or when the mount table yields no entry.
FileSpaceList *new_FileSpaceList(uint32 kindMask);
void delete_FileSpaceList(FileSpaceList *list);
RetCode fsGetNextFileSpace(FileSpaceList *list, fsInfo_t *info, fileSpec_t *fileSpec);

// The default domain's mount records in pool, in list order: 0 or RC_NO_MEMORY.
RetCode fsGetMountEntries(int32 pool, fsMountEntry_t **head);
