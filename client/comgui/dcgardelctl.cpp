// The archive-delete controller: its window and tree, the informs that serve them, and the run that deletes the marked archive copies.
#include "client/comgui/dcgardelctl.h"
#include <cstdio>
#include "client/comgui/dcgactivity.h"
#include "client/comgui/dcgappctl.h"
#include "client/comgui/dcgappst.h"
#include "client/comgui/dcgbackctl.h"
#include "client/comgui/dcgbackstat.h"
#include "client/comgui/dcgrtrvrun.h"
#include "client/comgui/dcgrtrvtree.h"
#include "client/comgui/dcgrunbox.h"
#include "client/comgui/dcgrunviews.h"
#include "client/comgui/dcgstatus.h"
#include "client/comgui/dcgtreeroot.h"
#include "client/comgui/dcursor.h"
#include "client/comgui/guiseams.h"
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
    : parent(p), application(app), hubView(hub), window(nullptr), activity(nullptr), failedList(nullptr),
      tree(nullptr), stats(nullptr), session(s), operation(FUNC_ARCHIVE_DELETE), treeAfterRun(dcgTreeViewAfterRun())
{
}

DcgArchiveDeleteController::~DcgArchiveDeleteController()
{
    dcgDestroyRunViews(failedList, stats, activity);
    dcgDestroySelection(window, tree);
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

void DcgArchiveDeleteController::close()
{
    // Nothing the window still delivers may reach this controller, which its parent deletes.
    dcgCloseSelection(application, window, tree);
    if (parent)
        parent->cgListenToInforms(APP_CLOSE_ARCHIVE_DELETE, this);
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
    RetCode check = session ? CheckSession(session, 0) : RetCode(RC_NO_MEMORY);
    if (check != 0) {
        dcgErrorBox(int(check));
        cgListenToInforms(ARDEL_CLOSE, nullptr);
        dcgSpinCursor(0);
        return;
    }
    dcgSpinCursor(1);
    window->ciHideWindow();
    fileSpec_t *source = fmNewFileSpec("", "", "");
    if (!activity)
        activity = new DcgActivityController(this);
    activity->cgCreateActivityWindow(ACTIVITY_BACKUP_KIND, window);
    delete stats;
    stats = new DcgBackupStats(this, session, STAT_OP_ARCHDEL, 1);
    RestoreObj *restoreObj = new_RestoreObj(session, RM_COPY_ARCHIVE, nullptr, nullptr);
    if (!source || !restoreObj) {
        dcgErrorBox(RC_NO_MEMORY);
        if (restoreObj)
            delete_RestoreObj(restoreObj);
        if (source)
            fmDeleteFileSpec(source);
        cgListenToInforms(ARDEL_CLOSE, nullptr);
        dcgSpinCursor(0);
        return;
    }
    stats->cgInitBackupStatus();
    stats->cgSetActivityView(activity);
    const DcgRtrvRun run = {RM_KIND_ARCHDEL, nullptr, false, fillArDel, runArDel, stats};
    int rc = dcgRunArchiveSelection(tree, restoreObj, source, run);
    if (activity)
        activity->cgActionComplete();
    SwitchProcess(1);
    dcgRunOutcomeBox(rc, OUTCOME);
    if (rc == RC_USER_QUIT)
        treeAfterRun = 1;
    delete_RestoreObj(restoreObj);
    fmDeleteFileSpec(source);
}

void DcgArchiveDeleteController::runClosed()
{
    dcgEndRunViews(failedList, stats, activity);
    if (dcgReshowAfterRun(treeAfterRun, window))
        return;
    cgListenToInforms(ARDEL_CLOSE, nullptr);
}

int DcgArchiveDeleteController::cgListenToInforms(unsigned short code, void *data)
{
    switch (code) {
    case ARDEL_OPEN: open(); break;
    case ARDEL_RUN: cgPerformArchiveDeleteBasedOnTree(); break;
    case ARDEL_CLOSE: close(); break;
    case INFORM_STATUS_TEXT:
    case INFORM_FILTER_BUTTON: dcgSelectionInform(code, data, window); break;
    case BACKUP_ESTIMATE:
        if (tree)
            if (GuiPrompts *p = guiPrompts())
                p->doEstimation(window, tree);
        break;
    case ACTIVITY_CLOSE: runClosed(); break;
    case ACTIVITY_SKIP: return stats ? stats->cgHandleSkipButton(static_cast<char *>(data)) : 0;
    case ACTIVITY_VIEW_FAILED:
    case ACTIVITY_REDISPLAY:
    case FAILED_LIST_CLOSED: dcgRunViewInform(code, this, failedList, activity, stats); break;
    default: break;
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
