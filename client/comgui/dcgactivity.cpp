// The activity controller: making, switching and destroying the progress window and passing its informs and the status updates on.
#include "client/comgui/dcgactivity.h"
#include "client/comgui/guiseams.h"

DcgActivityController::DcgActivityController(DcgBaseController *p)
    : parent(p), backupWindow(nullptr), level(ACTIVITY_LEVEL_NONE), type(ACTIVITY_NONE), owner(nullptr),
      operation(STAT_OP_BACKUP)
{
}

DcgActivityController::~DcgActivityController()
{
    destroyWindow(backupWindow, 0);
    backupWindow = nullptr;
}

void DcgActivityController::destroyWindow(ActivityWindowIf *w, hvBool_t deferred)
{
    if (!w)
        return;
    GuiWindows *factory = guiWindows();
    GuiApp *app = guiApp();
    if (deferred && factory && app) {
        // The window may be inside its own status update: it goes once that has returned.
        w->ciHideWindow();
        app->deferDelete([](void *o) {
            if (GuiWindows *f = guiWindows())
                f->destroyWindow(static_cast<ActivityWindowIf *>(o));
            else
                delete static_cast<ActivityWindowIf *>(o);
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
    owner = o;
    destroyWindow(backupWindow, 0);
    backupWindow = nullptr;
    level = ACTIVITY_LEVEL_NONE;
    type = t;
    // The restore kind's windows are the restore functions' own.
    if (t == ACTIVITY_BACKUP_KIND) {
        GuiWindows *factory = guiWindows();
        backupWindow = factory ? factory->createActivityHigh(owner) : nullptr;
        if (backupWindow) {
            backupWindow->ciSetController(this);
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
    level = ACTIVITY_LEVEL_NONE;
    type = ACTIVITY_NONE;
    return 0;
}

int DcgActivityController::cgShowActivity()
{
    if (type == ACTIVITY_BACKUP_KIND && backupWindow)
        backupWindow->ciShowWindow();
    return 0;
}

int DcgActivityController::cgHideActivity()
{
    if (type == ACTIVITY_BACKUP_KIND && backupWindow)
        backupWindow->ciHideWindow();
    return 0;
}

int DcgActivityController::cgActionComplete()
{
    if (type == ACTIVITY_BACKUP_KIND && backupWindow)
        backupWindow->ciActionComplete();
    return 0;
}

GuiWindow *DcgActivityController::cgGetWindowAsOwner() { return type == ACTIVITY_BACKUP_KIND ? backupWindow : nullptr; }

GuiWindow *DcgActivityController::cgGetWindowAsSupervisor() { return cgGetWindowAsOwner(); }

void DcgActivityController::cgAdjustNLS(cliFuncState_t op)
{
    operation = op;
    if (type == ACTIVITY_BACKUP_KIND && backupWindow)
        backupWindow->ciAdjustNLS(op);
}

int DcgActivityController::cgUpdateStatus(const DcgBackupStatus &record, unsigned int flags)
{
    if (type != ACTIVITY_BACKUP_KIND || !backupWindow)
        return 0;
    return backupWindow->ciUpdateBackupStatus(record, flags);
}

void DcgActivityController::cgSessionFeedBack(uint32 state, void *data)
{
    auto *self = static_cast<DcgActivityController *>(data);
    if (self && self->type == ACTIVITY_BACKUP_KIND && self->backupWindow)
        self->backupWindow->ciSessionFeedBack(state);
}

void DcgActivityController::switchTo(int newLevel)
{
    if (type == ACTIVITY_BACKUP_KIND && level != newLevel) {
        ActivityWindowIf *old = backupWindow;
        DActivStatusVariables state{};
        if (old) {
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
            backupWindow = made;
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
    if (parent)
        parent->cgListenToInforms(ACTIVITY_REDISPLAY, nullptr);
}

void DcgActivityController::cgSwitchToHigh() { switchTo(ACTIVITY_LEVEL_HIGH); }

void DcgActivityController::cgSwitchToLow() { switchTo(ACTIVITY_LEVEL_LOW); }

int DcgActivityController::cgListenToInforms(unsigned short code, void *data)
{
    switch (code) {
    case ACTIVITY_LESS: cgSwitchToLow(); return 0;
    case ACTIVITY_MORE: cgSwitchToHigh(); return 0;
    default: return parent ? parent->cgListenToInforms(code, data) : 0;
    }
}
