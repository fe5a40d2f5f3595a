// DcgRestoreController: the restore function: its options and destination records, the point in time, its selection window over the server's backup tree, the runs through the engine and the restartable restores the server keeps.
#pragma once
#include "client/comgui/shared/dcgctrl.h"
#include "client/comgui/shared/dcgdatetm.h"
#include "client/comgui/restore/dcgrestopt.h"
#include "common/ut/hvtypes.h"

class DcgActivityController;
class DcgRestoreStats;
class DcgServerFileSystemTree;
class FailedListIf;
class GuiApp;
class GuiWindow;
class RestoreWindowIf;
struct RestartEntry_t;
struct RestartList_t;
struct Sess_o;

// The restore controller's codes.
enum {
    RESTORE_OPEN = 3600, RESTORE_RUN = 3601, RESTORE_CLOSE = 3602, RESTORE_TOGGLE_INACTIVE = 3604,
    RESTORE_PIT_CHANGED = 3609, RESTORE_ESTIMATE = 3206, RESTORE_RESTARTABLE = 4000
};

// Answers of the restartable-restore dialog besides 0 (restart) and 101.
enum { RESTART_DELETE = 923, RESTART_NOT_CHOSEN = 121 };

class DcgRestoreController : public DcgBaseController {
public:
    DcgRestoreController(DcgBaseController *parent, GuiApp *application, GuiWindow *hubView, Sess_o *session);
    // Destroys what is still there: the windows, the run's objects and the tree.
    ~DcgRestoreController() override;
    int cgListenToInforms(unsigned short code, void *data) override;

    void cgInitializeController();
    void cgSetDefaultOptions();
    void cgPrepareRestoreTree();
    void cgPerformRestoreBasedOnTree();
    // The run's code; 102 when an object could not be made, 121 when the user chose nothing, -1
    // after a failed session check or when the server keeps no restartable restore.
    int cgDoRestartable();
    // The dialog's answer (0, 923, or another), the chosen entry for 0 and 923; 102 without memory.
    int cgChooseRestartSession(RestartList_t *list, RestartEntry_t **chosen);
    hvBool_t cgCanUseNoQuery(DcgServerFileSystemTree *tree, Sess_o *session, hvBool_t showInactive);
    hvBool_t cgCanUseNoBase(DcgServerFileSystemTree *tree, Sess_o *session);
    void cgCancelPrimaryView();

    RestoreWindowIf *cgGetWindow() const { return window; }
    DcgServerFileSystemTree *cgGetTree() const { return tree; }
    DcgRestOptions *cgGetOptions() { return &restOptions; }
    DcgRestoreDestOptions *cgGetDestOptions() { return &destOptions; }
    DcgDateTime *cgGetPitDate() const { return pitDate; }
    hvBool_t cgGetPitOn() const { return pitOn; }
    hvBool_t cgGetShowInactive() const { return showInactive; }
    hvBool_t cgGetNqrCapable() const { return nqrCapable; }
    int cgGetTreeAfterRun() const { return treeAfterRun; }
    DcgActivityController *cgGetActivity() const { return activity; }
    DcgRestoreStats *cgGetStats() const { return stats; }
    FailedListIf *cgGetFailedList() const { return failedList; }
    // The path the last run took: 1 without query, 0 classic, -1 none ran.
    int cgGetLastPath() const { return lastPath; }

    static DcgBaseController *cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub, Sess_o *session);
    static void cgRegister();

private:
    void open();
    void close();
    void rebuild();
    void runClosed();
    // The final box of a run by its code and what failed.
    void finalBox(int rc, hvBool_t fromWindow);
    // The selection as the path choice sees it.
    void describeSelection(struct DRestoreSelection *selection);

    DcgBaseController *parent = nullptr;
    GuiApp *application = nullptr;
    GuiWindow *hubView = nullptr;
    RestoreWindowIf *window = nullptr;
    DcgActivityController *activity = nullptr;
    FailedListIf *failedList = nullptr;
    DcgRestOptions restOptions{};
    DcgRestoreDestOptions destOptions{};
    DcgServerFileSystemTree *tree = nullptr;
    DcgRestoreStats *stats = nullptr;
    DcgDateTime pitValue{};
    DcgDateTime *pitDate = nullptr;
    hvBool_t nqrCapable = 0;
    hvBool_t pitOn = 0;
    Sess_o *session = nullptr;
    int treeAfterRun = 0;
    hvBool_t showInactive = 0;
    hvBool_t windowPrimed = 0;
    int lastPath = -1;
};
