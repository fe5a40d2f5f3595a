// The run over the marked nodes of an archive tree: each node's specification into the restore engine's list, then the engine's run or its abort; the retrieve and archive-delete functions share it.
#pragma once
#include "common/ut/hvtypes.h"

class DcgServerRtrvFileSystemTree;
struct RestoreObj;
struct fileSpec_t;
struct restSpec_t;

// What one function makes of the marked nodes: a table filled by the function's controller.
struct DcgRtrvRun {
    uint32 specKind = 0;               // the engine's kind of specification (retrieve or archive delete)
    fileSpec_t *destination = nullptr; // null: back where the copies came from
    // A description node stands for its whole file space, else for a directory.
    bool descriptionWholeFs = false;
    // The function's own fields of a node's specification, over the engine's defaults.
    void (*fill)(restSpec_t *spec, void *context) = nullptr;
    // The engine's run of the list built, its final figures included: its code.
    RetCode (*run)(RestoreObj *restoreObj, restSpec_t *spec, void *context) = nullptr;
    void *context = nullptr;
};

// The marked nodes of tree into restoreObj's list through source (the caller's scratch name),
// then run's run: its code, 0 when nothing was marked. A node whose name or file space cannot be
// had stops the run before anything goes: the list is aborted.
int dcgRunArchiveSelection(DcgServerRtrvFileSystemTree *tree, RestoreObj *restoreObj, fileSpec_t *source,
                           const DcgRtrvRun &run);
