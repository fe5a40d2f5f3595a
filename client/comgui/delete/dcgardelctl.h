// DcgArchiveDeleteController: deletes archive copies of this node on the server: its selection window over the archive tree, the confirmation, and the run through the restore engine's archive-delete path.
#pragma once
#include "client/comgui/shared/dcgselctl.h"
#include "client/comgui/tree/dcgtree.h"
#include "common/ut/hvtypes.h"

class ArchiveDeleteWindowIf;
class DcgBackupStats;
class DcgServerRtrvFileSystemTree;

// The codes of the archive-delete function; 3603 and 3610 are the status bar's, 3206 the
// estimate's, 35xx and 3900 the progress and failed-objects windows'.
enum { ARDEL_OPEN = 3600, ARDEL_RUN = 3601, ARDEL_CLOSE = 3602 };

class DcgArchiveDeleteController
    : public DcgSelectionController<ArchiveDeleteWindowIf, DcgServerRtrvFileSystemTree, DcgBackupStats> {
public:
    DcgArchiveDeleteController(DcgBaseController *parent, GuiApp *application, GuiWindow *hubView, Sess_o *session);
    // 0, except the Skip answer for 3502.
    int cgListenToInforms(unsigned short code, void *data) override;
    // The tree of this node's archive, its root loaded and expanded, shown in the window.
    virtual void cgPrepareArchiveDeleteTree();
    // The confirmation, then the marked objects deleted on the server.
    virtual void cgPerformArchiveDeleteBasedOnTree();

    int cgGetTreeAfterRun() const { return treeAfterRun; }

    // The application controller's factory of this controller, and its registration.
    static DcgBaseController *cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub, Sess_o *session);
    static void cgRegister();

private:
    void open();

    cliFuncState_t operation = 0;
    int treeAfterRun = 0;
};
