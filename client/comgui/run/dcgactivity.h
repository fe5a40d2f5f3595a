// DcgActivityController: the progress window of one run, switched between its compact and detailed forms, and the path of the run's status updates to it.
#pragma once
#include "client/comgui/run/dcgbackstat.h"
#include "client/comgui/shared/dcgctrl.h"
#include "common/ut/hvtypes.h"

class ActivityWindowIf;
class GuiWindow;
class RestActivityWindowIf;
struct DcgRestoreStatus;

// The progress window's informs.
enum {
    ACTIVITY_CLOSE = 3500, ACTIVITY_VIEW_FAILED = 3501, ACTIVITY_SKIP = 3502, ACTIVITY_LESS = 3202,
    ACTIVITY_MORE = 3204, ACTIVITY_REDISPLAY = 3505, FAILED_LIST_CLOSED = 3900
};

typedef int cgActivityWindowType;
enum { ACTIVITY_NONE = 0, ACTIVITY_BACKUP_KIND = 1, ACTIVITY_RESTORE_KIND = 2 };
enum { ACTIVITY_LEVEL_NONE = 0, ACTIVITY_LEVEL_LOW = 1, ACTIVITY_LEVEL_HIGH = 2 };

class DcgActivityController : private DcgBaseController {
public:
    explicit DcgActivityController(DcgBaseController *parent);
    ~DcgActivityController() override;
    int cgListenToInforms(unsigned short code, void *data) override;
    virtual int cgShowActivity();
    virtual int cgHideActivity();
    // A new detailed window in place of the current one.
    virtual int cgCreateActivityWindow(cgActivityWindowType type, GuiWindow *owner);
    virtual int cgDestroyActivityWindow();
    virtual int cgActionComplete();
    virtual GuiWindow *cgGetWindowAsOwner();
    virtual GuiWindow *cgGetWindowAsSupervisor();
    virtual void cgAdjustNLS(cliFuncState_t operation);
    // The window's answer (101 after Stop, else 140); 0 without a window.
    virtual int cgUpdateStatus(const DcgBackupStatus &record, unsigned int flags);
    // The same for a restore-kind window.
    virtual int cgUpdateStatus(const DcgRestoreStatus &record, unsigned int flags);
    // The restore-kind window draws what it left undrawn.
    void cgFlushDisplay();
    void cgSwitchToHigh();
    void cgSwitchToLow();
    // The session's feedback routine; data is the activity controller.
    static void cgSessionFeedBack(uint32 state, void *data);

    // The controller the windows send their informs to.
    DcgBaseController *cgAsController() { return this; }
    int cgGetLevel() const { return level; }
    cgActivityWindowType cgGetType() const { return type; }

private:
    void switchTo(int newLevel);
    void switchRestoreTo(int newLevel);
    void destroyWindow(GuiWindow *w, hvBool_t deferred);
    // The window of the current type, or none.
    GuiWindow *current();

    DcgBaseController *parent = nullptr;
    // Made and destroyed through the window factory; a closing window goes only once its own
    // callback has returned, so these stay plain pointers handed to the deferred destruction.
    ActivityWindowIf *backupWindow = nullptr;
    RestActivityWindowIf *restoreWindow = nullptr;
    int level = ACTIVITY_LEVEL_NONE;
    cgActivityWindowType type = ACTIVITY_NONE;
    GuiWindow *owner = nullptr;
    cliFuncState_t operation = STAT_OP_BACKUP;
};
