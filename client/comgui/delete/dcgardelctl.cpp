// The archive-delete controller: its window and tree, the informs that serve them, and the run that deletes the marked archive copies.
#include "client/comgui/delete/dcgardelctl.h"
#include <cstdio>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/backup/dcgbackctl.h"
#include "client/comgui/run/dcgbackstat.h"
#include "client/comgui/restore/dcgrtrvrun.h"
#include "client/comgui/tree/dcgrtrvtree.h"
#include "client/comgui/run/dcgrunbox.h"
#include "client/comgui/run/dcgrunviews.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/tree/dcgtreeroot.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/hub/guiseams.h"
#include "common/ba/ardel.h"
#include "common/ba/restobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/filem/fmspec.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"

namespace {
// The question before a run and the outcome boxes.
enum { MSG_CONFIRM = 5140 };
const DcgRunBoxes OUTCOME = {5138, 5135, 5136, 0, 15890};

// Archive delete takes every copy below a node as it stands: no choices of the user's.
void fillArDel(restSpec_t *spec, void *)
{
    spec->filesOnly = 0;
    spec->dirsOnly = 0;
    spec->preservePath = RM_PRESERVE_SUBTREE;
}

RetCode runArDel(RestoreObj *restoreObj, restSpec_t *spec, void *context)
{
    auto *stats = static_cast<DcgBackupStats *>(context);
    RetCode rc = rpDoArDel(restoreObj, spec, DcgBackupStats::cgBackStatusCallbackInterface, stats);
    if (stats)
        stats->cgFinalStats();
    return rc;
}
}  // namespace

DcgArchiveDeleteController::DcgArchiveDeleteController(DcgBaseController *p, GuiApp *app, GuiWindow *hub, Sess_o *s)
    : DcgSelectionController(p, app, hub, s, {ARDEL_CLOSE, APP_CLOSE_ARCHIVE_DELETE}), operation(FUNC_ARCHIVE_DELETE),
      treeAfterRun(dcgTreeViewAfterRun())
{
}

void DcgArchiveDeleteController::cgPrepareArchiveDeleteTree()
{
    tree = new DcgServerRtrvFileSystemTree(session, FUNC_ARCHIVE_DELETE);
    tree->cgSetController(this);
    // Archive delete works on this node's own copies only, whatever node is chosen elsewhere.
    dcgRootMachine(tree, session, SATTR_NODENAME);
    if (window) {
        window->ciInitializeWindowItems();
        window->ciInitializeListboxes(tree);
    }
}

void DcgArchiveDeleteController::open()
{
    if (dcgOpenSelection(window, this, &GuiWindows::createArchiveDeleteWindow))
        cgPrepareArchiveDeleteTree();
}

void DcgArchiveDeleteController::cgPerformArchiveDeleteBasedOnTree()
{
    // Nothing marked: no question and no run.
    if (!tree || !window || !tree->cgIsSelMatching())
        return;
    if (dcgBox(MSG_CONFIRM, 4) == 0) {
        treeAfterRun = 1;
        return;
    }
    dcgSpinCursor(1);
    if (!runSessionReady())
        return;
    dcgSpinCursor(1);
    startRunViews(ACTIVITY_BACKUP_KIND, new DcgBackupStats(this, session, STAT_OP_ARCHDEL, 1));
    fileSpec_t *source = fmNewFileSpec("", "", "");
    RestoreObj *restoreObj = new_RestoreObj(session, RM_COPY_ARCHIVE, nullptr, nullptr);
    if (!source || !restoreObj) {
        if (restoreObj)
            delete_RestoreObj(restoreObj);
        if (source)
            fmDeleteFileSpec(source);
        runWithoutMemory();
        return;
    }
    stats->cgInitBackupStatus();
    stats->cgSetActivityView(activity);
    const DcgRtrvRun run = {RM_KIND_ARCHDEL, nullptr, false, fillArDel, runArDel, stats};
    runEnded(dcgRunArchiveSelection(tree, restoreObj, source, run), OUTCOME, treeAfterRun);
    delete_RestoreObj(restoreObj);
    fmDeleteFileSpec(source);
}

int DcgArchiveDeleteController::cgListenToInforms(unsigned short code, void *data)
{
    switch (code) {
    case ARDEL_OPEN: open(); break;
    case ARDEL_RUN: cgPerformArchiveDeleteBasedOnTree(); break;
    case ARDEL_CLOSE: closeSelection(); break;
    case ACTIVITY_SKIP: return stats ? stats->cgHandleSkipButton(static_cast<char *>(data)) : 0;
    // Every copy below a node goes, so the estimate takes the tree as it stands.
    default: sharedInform(code, data, false, treeAfterRun); break;
    }
    return 0;
}

DcgBaseController *DcgArchiveDeleteController::cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub,
                                                        Sess_o *session)
{
    return new DcgArchiveDeleteController(parent, application, hub, session);
}

void DcgArchiveDeleteController::cgRegister()
{
    DcgApplicationController::cgRegisterFunction(DCG_FN_ARCHIVE_DELETE, cgCreate);
}
