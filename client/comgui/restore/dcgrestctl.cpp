// The restore controller's records and informs: opening, rebuilding and closing its window and tree, the end of a run when its progress window is closed, and the failed-objects window.
#include "client/comgui/restore/dcgrestctl.h"
#include <cstring>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/shared/dcgdatetm.h"
#include "client/comgui/shared/dcgforced.h"
#include "client/comgui/run/dcgreststat.h"
#include "client/comgui/restore/dcgrestutil.h"
#include "client/comgui/run/dcgrunviews.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/tree/dcgtreeroot.h"
#include "client/comgui/hub/guiseams.h"
#include "common/ba/restobj.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/opt/optids.h"
#include "common/opt/optobj.h"
#include "common/ut/dates.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "restcont";

namespace {
// The server can restore without a query and knows points in time.
const uint8 FUNC_NO_QUERY = 6;

// Null when there is no option object, so each caller needs a default of its own.
clientOptions *options() { return optionObjectP ? optGetOptionP(optionObjectP) : nullptr; }

}  // namespace

// pitDate points at this object's own pitValue, so a memberwise copy of the controller would point
// into the original.
DcgRestoreController::DcgRestoreController(DcgBaseController *p, GuiApp *app, GuiWindow *hub, Sess_o *s)
    : parent(p), application(app), hubView(hub), window(nullptr), activity(nullptr), failedList(nullptr),
      restOptions(), destOptions(), tree(nullptr), stats(nullptr), pitValue(), pitDate(&pitValue), nqrCapable(0), pitOn(0),
      session(s), treeAfterRun(0), showInactive(0), windowPrimed(0), lastPath(-1)
{
    // Asked once for the life of the controller; cgInitializeController leaves the answer alone.
    // Without a session or its test function the controller counts as not capable.
    nqrCapable = session && session->sessTestFuncMap && session->sessTestFuncMap(session, FUNC_NO_QUERY) ? 1 : 0;
    cgInitializeController();
    cgSetDefaultOptions();
}

DcgRestoreController::~DcgRestoreController()
{
    // The run's views go first, then the window, then the tree. The window holds pointers into the
    // tree, so the tree has to outlive it.
    dcgDestroyRunViews(failedList, stats, activity);
    GuiWindows *factory = guiWindows();
    if (window) {
        // A window goes back through the factory while there is one, and is deleted directly
        // otherwise.
        if (factory)
            factory->destroyWindow(window);
        else
            delete window;
        window = nullptr;
    }
    delete tree;
    tree = nullptr;
}

// Sets the pointers to null without releasing anything, so whatever they held has to be gone
// before the call. It also resets the inactive switch and the point in time to off, with today's
// local date as the starting value.
void DcgRestoreController::cgInitializeController()
{
    window = nullptr;
    activity = nullptr;
    failedList = nullptr;
    tree = nullptr;
    stats = nullptr;
    showInactive = windowPrimed = pitOn = 0;
    treeAfterRun = dcgTreeViewAfterRun();
    nfDate today;
    dateLocal(&today);
    hvDate_t value;
    dateNfdateToHvdate(&today, &value);
    pitDate->cgSetDateTime(value);
}

void DcgRestoreController::cgSetDefaultOptions()
{
    // Assigning fresh records first clears every earlier choice, including the mask of forced
    // options, before the client options are applied.
    restOptions = DcgRestOptions();
    restOptions.operation = RESTOPT_OP_RESTORE;
    restOptions.filesAndDirs = 1;
    clientOptions *o = options();
    // Without client options the replace choice is to prompt, and the two skip settings are 0.
    DRestoreUtil::cgReplaceFromOption(o ? o->replace : RM_REPLACE_PROMPT, &restOptions);
    restOptions.skipNtPermissions = o ? o->skipntpermissions : 0;
    restOptions.skipNtSecurityCrc = o ? o->skipntsecuritycrc : 0;
    destOptions = DcgRestoreDestOptions();
    destOptions.operation = RESTOPT_OP_RESTORE;
    destOptions.toOriginal = 1;
    destOptions.subtreePath = 1;
    // Pairs each option with its bit in forcedMask.
    static const DcgForcedOption forced[] = {
        {OPT_SKIPNTPERMISSIONS, RESTOPT_FORCED_SKIPNTPERMISSIONS},
        {OPT_SKIPNTSECURITYCRC, RESTOPT_FORCED_SKIPNTSECURITYCRC},
        {OPT_REPLACE, RESTOPT_FORCED_REPLACE},
        {OPT_IFNEWER, RESTOPT_FORCED_IFNEWER},
    };
    dcgReadForcedOptions(forced, restOptions.forcedMask, trSrcFile);
}

// Allocates a new tree without deleting an old one, so rebuild deletes the old one first. The
// query attributes are set before the root is made, and the window is filled last.
void DcgRestoreController::cgPrepareRestoreTree()
{
    tree = new DcgServerFileSystemTree(session, FUNC_RESTORE);
    tree->cgSetController(this);
    serverTreeQueryAttr_t attr{};
    // With the inactive switch on, the tree is asked for objects in any state, otherwise for
    // active ones only.
    attr.objState = showInactive ? RM_STATE_ANY : RM_STATE_ACTIVE;
    if (pitOn) {
        attr.pitDate = pitDate->cgGetDateTime();
    } else {
        // With no point in time chosen, the lowest possible date is passed in place of a real one.
        nfDate lowest;
        dateSetMinusInfinite(&lowest);
        dateNfdateToHvdate(&lowest, &attr.pitDate);
    }
    tree->cgSetQueryAttributes(attr);
    dcgRootMachine(tree, session, SATTR_ACCESSNODE);
    if (!window)
        return;
    // Options and window items are set up only on the first filling. A rebuild merely clears the
    // lists, so it does not initialize the controls again.
    if (!windowPrimed) {
        window->ciInitializeOptions(&restOptions);
        window->ciInitializeWindowItems(pitDate, &pitOn, nqrCapable);
    } else {
        window->ciClearListboxes();
    }
    // The flag is passed before it is set, so the window can tell the first filling from a
    // rebuild.
    window->ciInitializeListboxes(tree, windowPrimed);
    windowPrimed = 1;
}

// A second request while the window exists only brings it to the front and keeps its tree. If no
// window can be made, no tree is built either.
void DcgRestoreController::open()
{
    if (window) {
        window->ciWindowToFront();
        return;
    }
    cgInitializeController();
    GuiWindows *factory = guiWindows();
    window = factory ? factory->createRestoreWindow() : nullptr;
    if (!window)
        return;
    // The window needs its controller before the tree and the lists are prepared.
    window->ciSetController(this);
    cgPrepareRestoreTree();
}

void DcgRestoreController::rebuild()
{
    // The window forgets every pointer into the old tree before it goes.
    if (window)
        window->ciClearListboxes();
    delete tree;
    // Cleared at once so that the deleted tree cannot be reached while the new one is made.
    tree = nullptr;
    cgPrepareRestoreTree();
}

void DcgRestoreController::cgCancelPrimaryView()
{
    // Nothing the window still delivers may reach this controller, which its parent deletes.
    dcgCloseSelection(application, window, tree);
}

void DcgRestoreController::close()
{
    cgCancelPrimaryView();
    // The parent deletes this controller on this inform, so no member may be used after it.
    if (parent)
        parent->cgListenToInforms(APP_CLOSE_RESTORE, this);
}

void DcgRestoreController::runClosed()
{
    dcgEndRunViews(failedList, stats, activity);
    // When the window is shown again after the run, the controller stays alive for another
    // selection.
    if (dcgReshowAfterRun(treeAfterRun, window))
        return;
    // The last statement: the parent deletes this controller.
    cgListenToInforms(RESTORE_CLOSE, nullptr);
}

// Answers 0 except for the skip button and the restartable restore. The close and activity-close
// cases can delete this controller, so after them the code may only leave the switch and return a
// constant.
int DcgRestoreController::cgListenToInforms(unsigned short code, void *data)
{
    switch (code) {
    case RESTORE_OPEN: open(); break;
    case RESTORE_RUN: cgPerformRestoreBasedOnTree(); break;
    case RESTORE_CLOSE: close(); break;
    case RESTORE_TOGGLE_INACTIVE:
        // The object state is part of the tree's query, so switching it means building the tree
        // again.
        showInactive = showInactive ? 0 : 1;
        rebuild();
        break;
    case RESTORE_PIT_CHANGED: rebuild(); break;
    case INFORM_STATUS_TEXT:
    case INFORM_FILTER_BUTTON: dcgSelectionInform(code, data, window); break;
    case RESTORE_ESTIMATE:
        if (tree && tree->cgIsSelMatching())
            if (GuiPrompts *p = guiPrompts())
                p->doEstimation(window, tree);
        break;
    case ACTIVITY_CLOSE: runClosed(); break;
    // The skip answer comes from the run's statistics; without them it is 0.
    case ACTIVITY_SKIP: return stats ? stats->cgHandleSkipButton(static_cast<char *>(data), restOptions.replacePrompt) : 0;
    case ACTIVITY_VIEW_FAILED:
    case ACTIVITY_REDISPLAY:
    case FAILED_LIST_CLOSED: dcgRunViewInform(code, this, failedList, activity, stats); break;
    case RESTORE_RESTARTABLE: {
        cgInitializeController();
        activity = nullptr;
        cgDoRestartable();
        // The code returned by cgDoRestartable is not used here. The activity pointer, cleared
        // just before, decides: 0 if the call left an activity behind, -1 if not.
        return activity ? 0 : -1;
    }
    default: break;
    }
    return 0;
}

DcgBaseController *DcgRestoreController::cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub,
                                                  Sess_o *session)
{
    return new DcgRestoreController(parent, application, hub, session);
}

// Ties cgCreate to the restore function's code, so the application controller can make this
// controller without knowing its class.
void DcgRestoreController::cgRegister() { DcgApplicationController::cgRegisterFunction(DCG_FN_RESTORE, cgCreate); }
