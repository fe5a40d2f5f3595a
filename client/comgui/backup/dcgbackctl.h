// DcgBackupController: the backup function: its options, its selection window over the client tree, and the informs that open, close and serve that window.
#pragma once
#include "client/comgui/backup/dcgbaopt.h"
#include "client/comgui/shared/dcgctrl.h"
#include "common/ut/hvtypes.h"

class BackupWindowIf;
class DcgActivityController;
class DcgBackupStats;
class FailedListIf;
class DcgClientFileSystemTree;
class GuiApp;
class GuiWindow;
struct Sess_o;

// The backup controller's codes.
enum {
    BACKUP_OPEN = 3200, BACKUP_RUN = 3201, BACKUP_CLOSE = 3205, BACKUP_ESTIMATE = 3206, BACKUP_SCRIPT = 3207,
    BACKUP_DEFAULT_DOMAIN = 3208
};

class DcgBackupController : public DcgBaseController {
public:
    DcgBackupController(DcgBaseController *parent, GuiApp *application, GuiWindow *owner, Sess_o *session);
    // Destroys the window and the tree that are still there.
    ~DcgBackupController() override;
    int cgListenToInforms(unsigned short code, void *data) override;
    void cgSetDefaultOptions();
    // The runs: the window's selection, the default domain, and the engine calls over the tree.
    virtual void cgPerformBackupBasedOnTree();
    virtual void cgBackupDefaultDomain();
    virtual void cgBackupFileSystemTree(hvBackType_t kind, DcgBaOptions *runOptions);

    BackupWindowIf *cgGetWindow() const { return window; }
    DcgClientFileSystemTree *cgGetTree() const { return tree; }
    const DcgBaOptions &cgGetOptions() const { return options; }
    hvBool_t cgGetShowTreeAfterRun() const { return showTreeAfterRun; }
    DcgActivityController *cgGetActivity() const { return activity; }
    DcgBackupStats *cgGetStats() const { return stats; }
    FailedListIf *cgGetFailedList() const { return failedList; }

    // The application controller's factory of this controller, and its registration.
    static DcgBaseController *cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub, Sess_o *session);
    static void cgRegister();

private:
    void open();
    void close();
    // The progress window was closed after the run.
    void runClosed();
    // Makes the activity controller when there is none, and the sink of a new run.
    void startRun(GuiWindow *over);

    DcgBaseController *parent = nullptr;
    GuiApp *application = nullptr;
    GuiWindow *owner = nullptr;
    BackupWindowIf *window = nullptr;
    DcgActivityController *activity = nullptr;
    FailedListIf *failedList = nullptr;
    DcgBaOptions options{};
    DcgClientFileSystemTree *tree = nullptr;
    DcgBackupStats *stats = nullptr;
    Sess_o *session = nullptr;
    hvBool_t showTreeAfterRun = 0;
};
