// The activity controller: making, switching and destroying the progress window and passing its informs and the status updates on.
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/run/dcgreststat.h"
#include "client/comgui/hub/guiseams.h"

// At most one progress window is live at a time, of the backup or the restore kind, and the kind
// decides which of two pointers each call goes to. Creating a window drops the earlier one, and
// switching between detail levels swaps the window while carrying its state over. Calls for a kind
// that is not current, or made while there is no window, do nothing, so a run can go on without a
// display. Informs other than the two level switches climb to the parent. Windows that may be
// inside their own callback are hidden first and deleted later.
DcgActivityController::DcgActivityController(DcgBaseController *p) : parent(p) {}

DcgActivityController::~DcgActivityController()
{
    // Destroyed at once rather than deferred: the windows hold this object as their controller and
    // must not outlive it.
    destroyWindow(backupWindow, 0);
    backupWindow = nullptr;
    destroyWindow(restoreWindow, 0);
    restoreWindow = nullptr;
}

// Null also when the kind is set but its window could not be made.
GuiWindow *DcgActivityController::current()
{
    if (type == ACTIVITY_BACKUP_KIND)
        return backupWindow;
    if (type == ACTIVITY_RESTORE_KIND)
        return restoreWindow;
    return nullptr;
}

// A deferred request needs both the factory and the application; if either is missing the window
// is destroyed at once. The caller clears or replaces its own pointer, since w is passed by value.
void DcgActivityController::destroyWindow(GuiWindow *w, hvBool_t deferred)
{
    if (!w)
        return;
    GuiWindows *factory = guiWindows();
    GuiApp *app = guiApp();
    if (deferred && factory && app) {
        // The window may be inside its own status update: it goes once that has returned.
        w->ciHideWindow();
        // The routine captures nothing and looks the factory up again when it runs, because the
        // factory may be gone by then. The window goes in as a GuiWindow pointer and is cast back
        // to that same type, as a trip through void requires.
        app->deferDelete([](void *o) {
            if (GuiWindows *f = guiWindows())
                f->destroyWindow(static_cast<GuiWindow *>(o));
            else
                delete static_cast<GuiWindow *>(o);
        }, w);
        return;
    }
    if (factory)
        factory->destroyWindow(w);
    else
        delete w;
}

int DcgActivityController::cgCreateActivityWindow(cgActivityWindowType t, GuiWindow *o)
{
    // Kept for later: a switch of level makes its new window under the same owner.
    owner = o;
    destroyWindow(backupWindow, 0);
    backupWindow = nullptr;
    destroyWindow(restoreWindow, 0);
    restoreWindow = nullptr;
    // Level stays at none unless a window is really made, while type is set regardless. The result
    // is 0 in either case, so a caller learns of a missing window from cgGetLevel, not from here.
    level = ACTIVITY_LEVEL_NONE;
    type = t;
    GuiWindows *factory = guiWindows();
    if (t == ACTIVITY_BACKUP_KIND) {
        backupWindow = factory ? factory->createActivityHigh(owner) : nullptr;
        if (backupWindow) {
            // From here on the window's informs arrive in cgListenToInforms below.
            backupWindow->ciSetController(this);
            level = ACTIVITY_LEVEL_HIGH;
        }
    } else if (t == ACTIVITY_RESTORE_KIND) {
        restoreWindow = factory ? factory->createRestActivityHigh(owner) : nullptr;
        if (restoreWindow) {
            restoreWindow->ciSetController(this);
            level = ACTIVITY_LEVEL_HIGH;
        }
    }
    return 0;
}

int DcgActivityController::cgDestroyActivityWindow()
{
    // Closing comes from the window's own button: it goes once that callback has returned.
    destroyWindow(backupWindow, 1);
    backupWindow = nullptr;
    destroyWindow(restoreWindow, 1);
    restoreWindow = nullptr;
    level = ACTIVITY_LEVEL_NONE;
    // With no type set, later status updates answer 0 and session feedback is dropped.
    type = ACTIVITY_NONE;
    return 0;
}

int DcgActivityController::cgShowActivity()
{
    if (GuiWindow *w = current())
        w->ciShowWindow();
    return 0;
}

int DcgActivityController::cgHideActivity()
{
    if (GuiWindow *w = current())
        w->ciHideWindow();
    return 0;
}

int DcgActivityController::cgActionComplete()
{
    // Uses the typed pointers, since current() gives only the common window type.
    if (type == ACTIVITY_BACKUP_KIND && backupWindow)
        backupWindow->ciActionComplete();
    else if (type == ACTIVITY_RESTORE_KIND && restoreWindow)
        restoreWindow->ciActionComplete();
    return 0;
}

GuiWindow *DcgActivityController::cgGetWindowAsOwner() { return current(); }

GuiWindow *DcgActivityController::cgGetWindowAsSupervisor() { return cgGetWindowAsOwner(); }

void DcgActivityController::cgAdjustNLS(cliFuncState_t op)
{
    // Remembered even without a window, so that one made by a later switch gets the same wording.
    operation = op;
    if (type == ACTIVITY_BACKUP_KIND && backupWindow)
        backupWindow->ciAdjustNLS(op);
    else if (type == ACTIVITY_RESTORE_KIND && restoreWindow)
        restoreWindow->ciAdjustNLS(op);
}

int DcgActivityController::cgUpdateStatus(const DcgBackupStatus &record, unsigned int flags)
{
    // A record that does not fit the current kind is dropped with 0. Otherwise the window's answer
    // goes back to the caller, which is how a Stop travels from the window towards the engine.
    if (type != ACTIVITY_BACKUP_KIND || !backupWindow)
        return 0;
    return backupWindow->ciUpdateBackupStatus(record, flags);
}

int DcgActivityController::cgUpdateStatus(const DcgRestoreStatus &record, unsigned int flags)
{
    if (type != ACTIVITY_RESTORE_KIND || !restoreWindow)
        return 0;
    return restoreWindow->ciUpdateRestoreStatus(record, flags);
}

void DcgActivityController::cgFlushDisplay()
{
    // Nothing is done for a backup window.
    if (type == ACTIVITY_RESTORE_KIND && restoreWindow)
        restoreWindow->ciFlushDisplay();
}

void DcgActivityController::cgSessionFeedBack(uint32 state, void *data)
{
    // data has to be passed as a DcgActivityController pointer, not as a pointer to its base: the
    // cast back from void makes no adjustment. Null is ignored.
    auto *self = static_cast<DcgActivityController *>(data);
    if (!self)
        return;
    if (self->type == ACTIVITY_BACKUP_KIND && self->backupWindow)
        self->backupWindow->ciSessionFeedBack(state);
    else if (self->type == ACTIVITY_RESTORE_KIND && self->restoreWindow)
        self->restoreWindow->ciSessionFeedBack(state);
}

void DcgActivityController::switchTo(int newLevel)
{
    // Asking for the level already shown leaves the window alone, and only the redisplay inform
    // below is sent.
    if (type == ACTIVITY_BACKUP_KIND && level != newLevel) {
        ActivityWindowIf *old = backupWindow;
        DActivStatusVariables state{};
        if (old) {
            // Read before the window is hidden and replaced; the new window takes it over further
            // down.
            state = old->ciGetState();
            old->ciHideWindow();
        }
        // The new window is made before the old one goes, so it opens at its own place while
        // the old one is still on the screen.
        GuiWindows *factory = guiWindows();
        ActivityWindowIf *made = nullptr;
        if (factory)
            made = newLevel == ACTIVITY_LEVEL_HIGH ? factory->createActivityHigh(owner) : factory->createActivityLow(owner);
        if (made) {
            // Pointer and level change only once the new window exists. If it cannot be made, the
            // old window comes back on screen and the same switch can be tried again.
            backupWindow = made;
            level = newLevel;
            made->ciSetController(this);
            // Without an old window the state is still blank, and setting it would replace the new
            // window's own start values.
            if (old)
                made->ciSetState(state);
            made->ciAdjustNLS(operation);
            // Deferred, because the switch is asked for by an inform from the old window, which
            // may still be running its callback.
            destroyWindow(old, 1);
        } else if (old) {
            old->ciShowWindow();
        }
    } else if (type == ACTIVITY_RESTORE_KIND && level != newLevel) {
        switchRestoreTo(newLevel);
    }
    // Sent for both kinds, and also when the level did not change or no window could be made.
    if (parent)
        parent->cgListenToInforms(ACTIVITY_REDISPLAY, nullptr);
}

// The same exchange for the restore kind, in the same order: state out, new window in, old one
// deferred. It does not inform the parent; switchTo does that on its return.
void DcgActivityController::switchRestoreTo(int newLevel)
{
    RestActivityWindowIf *old = restoreWindow;
    DActivStatusVariables state{};
    if (old) {
        state = old->ciGetState();
        old->ciHideWindow();
    }
    GuiWindows *factory = guiWindows();
    RestActivityWindowIf *made = nullptr;
    if (factory)
        made = newLevel == ACTIVITY_LEVEL_HIGH ? factory->createRestActivityHigh(owner)
                                               : factory->createRestActivityLow(owner);
    if (made) {
        restoreWindow = made;
        level = newLevel;
        made->ciSetController(this);
        if (old)
            made->ciSetState(state);
        made->ciAdjustNLS(operation);
        destroyWindow(old, 1);
    } else if (old) {
        old->ciShowWindow();
    }
}

void DcgActivityController::cgSwitchToHigh() { switchTo(ACTIVITY_LEVEL_HIGH); }

void DcgActivityController::cgSwitchToLow() { switchTo(ACTIVITY_LEVEL_LOW); }

int DcgActivityController::cgListenToInforms(unsigned short code, void *data)
{
    // Only the two level codes end here: 3202 gives the compact window and 3204 the detailed one.
    // The others, such as Skip (3502), go to the parent, whose answer is returned to the window.
    switch (code) {
    case ACTIVITY_LESS: cgSwitchToLow(); return 0;
    case ACTIVITY_MORE: cgSwitchToHigh(); return 0;
    default: return parent ? parent->cgListenToInforms(code, data) : 0;
    }
}
