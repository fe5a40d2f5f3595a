// The marked nodes of an archive tree through the restore engine: one specification a node, the list, the run.
#include "client/comgui/restore/dcgrtrvrun.h"
#include "client/comgui/tree/dcgrtrvtree.h"
#include "client/comgui/tree/dcgspecname.h"
#include "client/comgui/shared/dcursor.h"
#include "common/ba/restbld.h"
#include "common/ba/restobj.h"
#include "common/ba/restrun.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/ut/hvrc.h"
#include "common/ut/strutils.h"

namespace {
// The node's specification filled and its entries added to the engine's list: 0 or the code.
int addNode(DcgServerRtrvFileSystemTree *tree, RestoreObj *restoreObj, void *node, unsigned char kind,
            restSpec_t *spec, const DcgRtrvRun &run)
{
    char description[RTRV_DESCR_SIZE];
    tree->cgGetDescription(node, description, nullptr);
    // The function's own fields go in first, so the description and the flags set below win over
    // whatever fill wrote there.
    run.fill(spec, run.context);
    strCopyTrunc(spec->description, sizeof spec->description, description);
    int rc = 0;
    // With descriptionWholeFs set, as the retrieve sets it, a description node gets volInfo and
    // wholeFs 1 like a volume; with it clear, the same node gets 0 for both and is taken as a
    // directory.
    bool wholeFs = kind == DCG_NODE_VOLUME || (kind == DCG_NODE_DESCRIPTION && run.descriptionWholeFs);
    if (wholeFs) {
        spec->subdir = spec->volInfo = spec->wholeFs = spec->wildcard = spec->allFiles = 1;
        rc = int(dcgAnyMatchName(spec->source));
    } else if (kind == DCG_NODE_DIRECTORY || kind == DCG_NODE_DESCRIPTION) {
        spec->subdir = spec->wildcard = spec->allFiles = 1;
        spec->volInfo = spec->wholeFs = 0;
        rc = int(dcgAnyMatchName(spec->source));
    } else {
        // A single object: its name stays exact, and nothing below it is taken.
        spec->subdir = spec->volInfo = spec->wholeFs = spec->wildcard = spec->allFiles = 0;
    }
    // The specification is completed only now, once its names and flags stand; a failure above
    // skips this and adds nothing to the list.
    if (rc == 0)
        rc = int(rmInitFinalSpec(restoreObj, spec));
    if (rc != 0)
        return rc;
    if (kind != DCG_NODE_FILE)
        return int(rpBuildRestList(restoreObj, spec));
    // A file is added as one entry with the attributes the tree already holds, or null ones when
    // the node has no data item. The other kinds leave it to the engine to find their entries.
    DcgFileNode *data = static_cast<DcgFileNode *>(tree->cgGetDataItem(node));
    return int(rpBuildOneFile(restoreObj, spec, RM_COPY_ARCHIVE, data ? data->attrib : nullptr,
                              data ? data->serverAttrib : nullptr));
}
}  // namespace

int dcgRunArchiveSelection(DcgServerRtrvFileSystemTree *tree, RestoreObj *restoreObj, fileSpec_t *source,
                           const DcgRtrvRun &run)
{
    dcgSpinCursor(1);
    CorrSTable *table = tree->cgGetCorrTable();
    int rc = tree->cgPrepareNodesForOperation();
    restSpec_t spec{};
    // Tells whether spec holds anything to destroy, and also whether any node was reached.
    bool specMade = false;
    if (rc == 0) {
        void *node = nullptr;
        while (tree->cgGetNextSelection(&node, 0) == 1) {
            dcgSpinCursor(1);
            unsigned char kind = 0;
            void *fsIndex = nullptr;
            // A name that could not be built must not leave the previous node's names in the
            // specification: the wrong copies would go.
            rc = int(tree->cgGetAsFileSpec(node, source, &kind, &fsIndex));
            if (rc != 0)
                break;
            // Without a file space entry and the table to look it up in, the node has no file
            // space id, so the run stops here.
            if (!fsIndex || !table) {
                rc = RC_FS_NOT_REGISTERED;
                break;
            }
            fmSetfsID(source, table->ctGetfsID(table, static_cast<corrSInfo_t *>(fsIndex)));
            // One specification serves all the nodes in turn: the previous one is released before
            // it is filled anew, and the last one stays for the run below.
            if (specMade)
                rmDestroyRestSpec(&spec);
            rc = int(rmInitDefaultSpec(restoreObj, &spec, source, run.destination, run.specKind));
            // Set even when the initialisation failed, so that whatever it filled in is released
            // at the end.
            specMade = true;
            if (rc == 0)
                rc = addNode(tree, restoreObj, node, kind, &spec, run);
            if (rc != 0)
                break;
        }
    }
    dcgSpinCursor(0);
    // An empty selection takes neither branch and returns 0. A failure after the first
    // specification was made aborts the list; a failure before that has nothing to abort.
    if (rc == 0 && specMade)
        rc = int(run.run(restoreObj, &spec, run.context));
    else if (specMade)
        rpAbort(restoreObj, &spec);
    if (specMade)
        rmDestroyRestSpec(&spec);
    return rc;
}
