// DcgFilespaceDeleteController: deletes whole file spaces of this node on the server, one confirmation per file space, over a one-level tree of them.
#pragma once
#include <memory>
#include "client/comgui/shared/dcgctrl.h"
#include "common/ut/hvtypes.h"

class DcgServerFileSystemTree;
class GuiApp;
class GuiWindow;
struct Sess_o;

// The controller's codes: 3600 prepares and shows the dialog, 3601 deletes what it marked.
enum { FSDEL_OPEN = 3600, FSDEL_DELETE = 3601 };

// The session calls the controller makes; tests put their own in place.
struct DcgFsDelCalls {
    RetCode (*checkSession)(Sess_o *session, uint32 full) = nullptr;
    RetCode (*fsDel)(Sess_o *session, uint32 fsID, uint8 kind) = nullptr;
    // Whether this process runs for the user the node's password belongs to.
    int (*authorised)() = nullptr;
};

class DcgFilespaceDeleteController : public DcgBaseController {
public:
    DcgFilespaceDeleteController(DcgBaseController *parent, GuiApp *application, GuiWindow *hubView, Sess_o *session);
    // Deletes the tree.
    ~DcgFilespaceDeleteController() override;
    // 0 for every code.
    int cgListenToInforms(unsigned short code, void *data) override;
    void cgDoFilespaceDelete();
    void cgPerformDelete();

    DcgServerFileSystemTree *cgGetTree() const { return tree.get(); }

    static DcgBaseController *cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub, Sess_o *session);
    static void cgRegister();
    // Null puts the library's calls back.
    static void cgSetCalls(const DcgFsDelCalls *calls);

private:
    DcgBaseController *parent = nullptr;
    GuiApp *application = nullptr;
    GuiWindow *hubView = nullptr;
    Sess_o *session = nullptr;
    std::unique_ptr<DcgServerFileSystemTree> tree;
};
