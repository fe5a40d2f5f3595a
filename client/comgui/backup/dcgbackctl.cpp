// The backup controller's options and the opening, closing and serving of its selection window.
#include "client/comgui/backup/dcgbackctl.h"
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/run/dcgbackstat.h"
#include "client/comgui/tree/dcgclitree.h"
#include "client/comgui/shared/dcgforced.h"
#include "client/comgui/run/dcgrunviews.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/tree/dcgtreeroot.h"
#include "client/comgui/hub/guiseams.h"
#include "common/com/sessobj.h"
#include "common/opt/optids.h"
#include "common/opt/optobj.h"

// Prepares a backup and manages the life of its selection window. The constructor derives the
// options from the client's option object, the server's compression setting and the forced
// options, and opening hands them to the window together with a new tree. Codes arrive through one
// handler that starts runs, forwards the events of the run's views and closes the function.
// Closing ends with the parent deleting the controller, so that step comes last.
static const char trSrcFile[] = "dcgbackctl.cpp";

namespace {
// The session's compression setting that leaves the choice to the client.
const uint8 COMPRESSION_CLIENT_DECIDES = 3;
}  // namespace

DcgBackupController::DcgBackupController(DcgBaseController *p, GuiApp *app, GuiWindow *o, Sess_o *s)
    : parent(p), application(app), owner(o), window(nullptr), activity(nullptr), failedList(nullptr), options(),
      tree(nullptr), stats(nullptr), session(s), showTreeAfterRun(0)
{
    showTreeAfterRun = hvBool_t(dcgTreeViewAfterRun());
    cgSetDefaultOptions();
}

DcgBackupController::~DcgBackupController()
{
    dcgDestroyRunViews(failedList, stats, activity);
    dcgDestroySelection(window, tree);
}

void DcgBackupController::cgSetDefaultOptions()
{
    clientOptions *values = optionObjectP ? optGetOptionP(optionObjectP) : nullptr;
    options = DcgBaOptions();
    options.compression = values && values->compression == 1 ? 1 : 0;
    options.compressAlways = values ? values->compressalways : 0;
    options.memoryEfficient = values ? values->memoryefficientbackup : 0;
    options.skipPermissions = values ? values->skipntpermissions : 0;
    options.skipSecurityCrc = values ? values->skipntsecuritycrc : 0;
    options.kindIndex = 0;
    // The run picks its kind by position through kindIndex, so entry 0 is both the preselected
    // kind and the one an index of 3 or more falls back to.
    options.kinds[0] = {15004, BACK_INCREMENTAL};
    options.kinds[1] = {15005, BACK_INCR_BY_DATE};
    options.kinds[2] = {15006, BACK_SELECTIVE};

    // Two options share one bit: forcing either OPT_MEMORYEFFICIENTBACKUP or OPT_SLOWINCREMENTAL
    // sets BAOPT_FORCED_MEMORYEFFICIENT.
    static const DcgForcedOption forcedOptions[] = {
        {OPT_COMPRESSION, BAOPT_FORCED_COMPRESSION},
        {OPT_COMPRESSALWAYS, BAOPT_FORCED_COMPRESSALWAYS},
        {OPT_MEMORYEFFICIENTBACKUP, BAOPT_FORCED_MEMORYEFFICIENT},
        {OPT_SLOWINCREMENTAL, BAOPT_FORCED_MEMORYEFFICIENT},
        {OPT_SKIPNTPERMISSIONS, BAOPT_FORCED_SKIPPERMISSIONS},
        {OPT_SKIPNTSECURITYCRC, BAOPT_FORCED_SKIPSECURITYCRC},
    };
    // Without a session the setting counts as 3, so the forced bit then depends on the forced
    // options alone.
    uint8 serverCompression = session ? session->sessGetUint8(session, SATTR_COMPRESSION) : COMPRESSION_CLIENT_DECIDES;
    dcgReadForcedOptions(forcedOptions, options.forcedMask, trSrcFile);
    // The compression choice is the client's only when the server leaves it and does not force it.
    if (serverCompression != COMPRESSION_CLIENT_DECIDES)
        options.forcedMask |= BAOPT_FORCED_COMPRESSION;
}

void DcgBackupController::open()
{
    // On false nothing more is built and the present tree stays. On true the tree gets its
    // controller and root machine before the list boxes receive it.
    if (!dcgOpenSelection(window, this, &GuiWindows::createBackupWindow))
        return;
    tree = new DcgClientFileSystemTree(FUNC_BACKUP);
    tree->cgSetController(this);
    dcgRootMachine(tree, session, SATTR_NODENAME);
    window->ciInitializeOptions(options);
    window->ciInitializeWindowItems();
    window->ciInitializeListboxes(tree);
}

void DcgBackupController::close()
{
    // Nothing the window still delivers may reach this controller, which its parent deletes.
    dcgCloseSelection(application, window, tree);
    // The parent deletes this controller on this inform, so no member may be touched after it.
    if (parent)
        parent->cgListenToInforms(APP_CLOSE_BACKUP, this);
}

// Skip returns the sink's answer, or 0 without a sink; the other codes return 0, as do those
// without a case. After BACKUP_CLOSE the object may already be deleted, so the code behind the
// switch must stay clear of its members.
int DcgBackupController::cgListenToInforms(unsigned short code, void *data)
{
    switch (code) {
    case BACKUP_OPEN: open(); break;
    case BACKUP_RUN: cgPerformBackupBasedOnTree(); break;
    case BACKUP_DEFAULT_DOMAIN: cgBackupDefaultDomain(); break;
    case ACTIVITY_CLOSE: runClosed(); break;
    case ACTIVITY_SKIP: return stats ? stats->cgHandleSkipButton(static_cast<char *>(data)) : 0;
    case ACTIVITY_VIEW_FAILED:
    case ACTIVITY_REDISPLAY:
    case FAILED_LIST_CLOSED: dcgRunViewInform(code, this, failedList, activity, stats); break;
    case BACKUP_CLOSE: close(); break;
    case BACKUP_ESTIMATE:
        if (tree && tree->cgIsSelMatching())
            if (GuiPrompts *p = guiPrompts())
                p->doEstimation(window, tree);
        break;
    case INFORM_STATUS_TEXT:
    case INFORM_FILTER_BUTTON: dcgSelectionInform(code, data, window); break;
    default: break;
    }
    return 0;
}

DcgBaseController *DcgBackupController::cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub,
                                                 Sess_o *session)
{
    return new DcgBackupController(parent, application, hub, session);
}

void DcgBackupController::cgRegister() { DcgApplicationController::cgRegisterFunction(DCG_FN_BACKUP, cgCreate); }
