// DcgRetrieveController: gets archive copies back from the server: its selection window over the archive tree of the chosen node, the options and destination records, and the run through the restore engine in retrieve mode.
#pragma once
#include "client/comgui/restore/dcgrestopt.h"
#include "client/comgui/shared/dcgselctl.h"
#include "client/comgui/tree/dcgtree.h"
#include "common/ut/hvtypes.h"

class DcgRestoreStats;
class DcgServerFileSystemTree;
class DcgServerRtrvFileSystemTree;
class RetrieveWindowIf;

// The codes of the retrieve function; 3603 and 3610 are the status bar's, 3206 the estimate's,
// 35xx and 3900 the progress and failed-objects windows'.
enum { RTRV_OPEN = 3600, RTRV_RUN = 3601, RTRV_CLOSE = 3602 };

class DcgRetrieveController
    : public DcgSelectionController<RetrieveWindowIf, DcgServerRtrvFileSystemTree, DcgRestoreStats> {
public:
    DcgRetrieveController(DcgBaseController *parent, GuiApp *application, GuiWindow *hubView, Sess_o *session);
    // 0, except the Skip answer for 3502.
    int cgListenToInforms(unsigned short code, void *data) override;
    void cgSetDefaultOptions();
    // 4 makes the run an archive delete without the destination dialog; nothing sets it.
    void cgSetFuncType(cliFuncState_t operation) { this->operation = operation; }
    // 1 when the tree's only selection is a directory.
    static int cgCanUseNoBase(DcgServerFileSystemTree *tree, Sess_o *session);
    // The tree of the chosen node's archive, its root loaded and expanded, shown in the window.
    virtual void cgPrepareRetrieveTree();
    virtual void cgPerformRetrieveBasedOnTree();

    DcgRestOptions *cgGetRestOptions() { return &restOptions; }
    DcgRestoreDestOptions *cgGetDestOptions() { return &destOptions; }
    int cgGetTreeAfterRun() const { return treeAfterRun; }

    // The application controller's factory of this controller, and its registration.
    static DcgBaseController *cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub, Sess_o *session);
    static void cgRegister();

private:
    void open();
    // The selection into the engine's list and the engine's run: the run's return code.
    int runSelection(void *restoreObj, void *source, void *destination, int preservePath, uint32 specKind);

    DcgRestOptions restOptions{};
    DcgRestoreDestOptions destOptions{};
    cliFuncState_t operation = 0;
    int treeAfterRun = 0;
};
