// The archive-delete controller: its window and tree, the informs that serve them, and the run that deletes the marked archive copies.
#include "client/comgui/dcgardelctl.h"
#include <cstdio>
#include "client/comgui/dcgactivity.h"
#include "client/comgui/dcgappctl.h"
#include "client/comgui/dcgappst.h"
#include "client/comgui/dcgbackctl.h"
#include "client/comgui/dcgbackstat.h"
#include "client/comgui/dcgrcmap.h"
#include "client/comgui/dcgrtrvtree.h"
#include "client/comgui/dcgrunviews.h"
#include "client/comgui/dcgstatus.h"
#include "client/comgui/dcgtreeroot.h"
#include "client/comgui/dcursor.h"
#include "client/comgui/guiseams.h"
#include "common/ba/ardel.h"
#include "common/ba/restbld.h"
#include "common/ba/restobj.h"
#include "common/ba/restrun.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/opt/optdflt.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/strutils.h"
#include "common/ut/switchp.h"

namespace {
// The question before a run and the outcome boxes.
enum { MSG_CONFIRM = 5140, MSG_DONE = 5138, MSG_STOPPED = 5135, MSG_NO_MEMORY = 5136 };

int box(unsigned short msgno, int kind)
{
    GuiPrompts *p = guiPrompts();
    return p ? p->alertNLS(msgno, kind, nullptr) : 0;
}

void errorBox(int rc) { box(uint16(DpsRCMap::ciMap(rc)), 1); }

// The file name of a whole file space or directory: every entry below it.
RetCode anyMatchName(fileSpec_t *spec)
{
    char delim[2] = {spec->dirDelimiter ? spec->dirDelimiter : '/', '\0'};
    RetCode rc = fmSetFileName(spec, delim);
    return rc ? rc : fmConCat(spec, gStrOSAnyMatch, FM_CONCAT_NAME);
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
    GuiWindows *factory = guiWindows();
    if (window) {
        if (factory)
            factory->destroyWindow(window);
        window = nullptr;
    }
    delete tree;
    tree = nullptr;
}

void DcgArchiveDeleteController::spin(hvBool_t on)
{
    if (auto *cursor = static_cast<DCursor *>(gSoup[GSOUP_CURSOR]))
        cursor->ciSpinCursor(on);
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
    if (window) {
        window->ciWindowToFront();
        return;
    }
    GuiWindows *factory = guiWindows();
    window = factory ? factory->createArchiveDeleteWindow() : nullptr;
    if (!window)
        return;
    window->ciSetController(this);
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
    if (box(MSG_CONFIRM, 4) == 0) {
        treeAfterRun = 1;
        return;
    }
    spin(1);
    RetCode check = session ? CheckSession(session, 0) : RetCode(RC_NO_MEMORY);
    if (check != 0) {
        errorBox(int(check));
        cgListenToInforms(ARDEL_CLOSE, nullptr);
        spin(0);
        return;
    }
    spin(1);
    window->ciHideWindow();
    fileSpec_t *source = fmNewFileSpec("", "", "");
    if (!activity)
        activity = new DcgActivityController(this);
    activity->cgCreateActivityWindow(ACTIVITY_BACKUP_KIND, window);
    delete stats;
    stats = new DcgBackupStats(this, session, STAT_OP_ARCHDEL, 1);
    RestoreObj *restoreObj = new_RestoreObj(session, RM_COPY_ARCHIVE, nullptr, nullptr);
    if (!source || !restoreObj) {
        errorBox(RC_NO_MEMORY);
        if (restoreObj)
            delete_RestoreObj(restoreObj);
        if (source)
            fmDeleteFileSpec(source);
        cgListenToInforms(ARDEL_CLOSE, nullptr);
        spin(0);
        return;
    }
    stats->cgInitBackupStatus();
    stats->cgSetActivityView(activity);
    int rc = runSelection(restoreObj, source);
    if (activity)
        activity->cgActionComplete();
    SwitchProcess(1);
    switch (rc) {
    case 0: box(MSG_DONE, 3); break;
    case RC_USER_QUIT:
        box(MSG_STOPPED, 1);
        treeAfterRun = 1;
        break;
    case RC_NO_MEMORY: box(MSG_NO_MEMORY, 1); break;
    default: errorBox(rc); break;
    }
    delete_RestoreObj(restoreObj);
    fmDeleteFileSpec(source);
}

int DcgArchiveDeleteController::runSelection(void *engine, void *sourceData)
{
    RestoreObj *restoreObj = static_cast<RestoreObj *>(engine);
    fileSpec_t *source = static_cast<fileSpec_t *>(sourceData);
    spin(1);
    CorrSTable *table = tree->cgGetCorrTable();
    spin(1);
    int rc = tree->cgPrepareNodesForOperation();
    restSpec_t spec{};
    bool specMade = false;
    if (rc == 0) {
        void *node = nullptr;
        while (tree->cgGetNextSelection(&node, 0) == 1) {
            spin(1);
            unsigned char kind = 0;
            void *fsIndex = nullptr;
            // A name that could not be built must not leave the previous node's names in the
            // specification: the wrong copies would go.
            rc = int(tree->cgGetAsFileSpec(node, source, &kind, &fsIndex));
            if (rc != 0)
                break;
            if (!fsIndex || !table) {
                rc = RC_FS_NOT_REGISTERED;
                break;
            }
            fmSetfsID(source, table->ctGetfsID(table, static_cast<corrSInfo_t *>(fsIndex)));
            if (specMade)
                rmDestroyRestSpec(&spec);
            rc = int(rmInitDefaultSpec(restoreObj, &spec, source, nullptr, RM_KIND_ARCHDEL));
            specMade = true;
            if (rc != 0)
                break;
            char description[RTRV_DESCR_SIZE];
            tree->cgGetDescription(node, description, nullptr);
            spec.filesOnly = 0;
            spec.dirsOnly = 0;
            spec.preservePath = RM_PRESERVE_SUBTREE;
            strCopyTrunc(spec.description, sizeof spec.description, description);
            DcgFileNode *data = static_cast<DcgFileNode *>(tree->cgGetDataItem(node));
            if (kind == DCG_NODE_VOLUME) {
                spec.subdir = spec.volInfo = spec.wholeFs = spec.wildcard = spec.allFiles = 1;
                rc = int(anyMatchName(spec.source));
            } else if (kind == DCG_NODE_DIRECTORY || kind == DCG_NODE_DESCRIPTION) {
                spec.subdir = spec.wildcard = spec.allFiles = 1;
                spec.volInfo = spec.wholeFs = 0;
                rc = int(anyMatchName(spec.source));
            } else {
                spec.subdir = spec.volInfo = spec.wholeFs = spec.wildcard = spec.allFiles = 0;
            }
            if (rc != 0)
                break;
            rc = int(rmInitFinalSpec(restoreObj, &spec));
            if (rc != 0)
                break;
            if (kind == DCG_NODE_FILE)
                rc = int(rpBuildOneFile(restoreObj, &spec, RM_COPY_ARCHIVE, data ? data->attrib : nullptr,
                                        data ? data->serverAttrib : nullptr));
            else
                rc = int(rpBuildRestList(restoreObj, &spec));
            if (rc != 0)
                break;
        }
    }
    spin(0);
    if (rc == 0 && specMade) {
        rc = int(rpDoArDel(restoreObj, &spec, DcgBackupStats::cgBackStatusCallbackInterface, stats));
        if (stats)
            stats->cgFinalStats();
    } else if (specMade) {
        rpAbort(restoreObj, &spec);
    }
    if (specMade)
        rmDestroyRestSpec(&spec);
    return rc;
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
