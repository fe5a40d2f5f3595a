// DcgArchiveDeleteController: deletes archive copies of this node on the server: its selection window over the archive tree, the confirmation, and the run through the restore engine's archive-delete path.
#pragma once
#include "client/comgui/dcgctrl.h"
#include "client/comgui/dcgtree.h"
#include "common/ut/hvtypes.h"

class ArchiveDeleteWindowIf;
class DcgActivityController;
class DcgBackupStats;
class DcgServerRtrvFileSystemTree;
class FailedListIf;
class GuiApp;
class GuiWindow;
struct Sess_o;

// The codes of the archive-delete function; 3603 and 3610 are the status bar's, 3206 the
// estimate's, 35xx and 3900 the progress and failed-objects windows'.
enum { ARDEL_OPEN = 3600, ARDEL_RUN = 3601, ARDEL_CLOSE = 3602 };

class DcgArchiveDeleteController : public DcgBaseController {
public:
    DcgArchiveDeleteController(DcgBaseController *parent, GuiApp *application, GuiWindow *hubView, Sess_o *session);
    // Takes down what is still there: windows, sink, tree.
    ~DcgArchiveDeleteController() override;
    // 0, except the Skip answer for 3502.
    int cgListenToInforms(unsigned short code, void *data) override;
    // The tree of this node's archive, its root loaded and expanded, shown in the window.
    virtual void cgPrepareArchiveDeleteTree();
    // The confirmation, then the marked objects deleted on the server.
    virtual void cgPerformArchiveDeleteBasedOnTree();

    ArchiveDeleteWindowIf *cgGetWindow() const { return window; }
    DcgServerRtrvFileSystemTree *cgGetTree() const { return tree; }
    DcgActivityController *cgGetActivity() const { return activity; }
    DcgBackupStats *cgGetStats() const { return stats; }
    FailedListIf *cgGetFailedList() const { return failedList; }
    int cgGetTreeAfterRun() const { return treeAfterRun; }

    // The application controller's factory of this controller, and its registration.
    static DcgBaseController *cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub, Sess_o *session);
    static void cgRegister();

private:
    void open();
    void close();
    void runClosed();

    DcgBaseController *parent;
    GuiApp *application;
    GuiWindow *hubView;
    ArchiveDeleteWindowIf *window;
    DcgActivityController *activity;
    FailedListIf *failedList;
    DcgServerRtrvFileSystemTree *tree;
    DcgBackupStats *stats;
    Sess_o *session;
    cliFuncState_t operation;
    int treeAfterRun;
};
