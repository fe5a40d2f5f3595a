// DcgAuthorisationController: the access rules window and the set-user choice of whose data restore and retrieve show.
#pragma once
#include "client/comgui/shared/dcgctrl.h"

class GuiApp;
class GuiWindow;
struct Sess_o;

enum { AUTH_OPEN_WINDOW = 3800, AUTH_WINDOW_CLOSED = 3801, AUTH_SET_USER = 3802 };

class DcgAuthorisationController : public DcgBaseController {
public:
    DcgAuthorisationController(DcgBaseController *parent, GuiApp *application, GuiWindow *hubView);
    // Deletes the window when one is open.
    ~DcgAuthorisationController() override;
    // 3800 opens the window or brings it to the front, 3801 deletes it, 3802 runs the set-user
    // dialog; 0.
    int cgListenToInforms(unsigned short code, void *data) override;
    virtual void cgDoSetUser();
    GuiWindow *cgGetWindow() { return window; }

    static void cgRegister();
    static DcgBaseController *cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub, Sess_o *session);

private:
    GuiWindow *window = nullptr;
    DcgBaseController *parent = nullptr;
    GuiApp *application = nullptr;
    GuiWindow *hubView = nullptr;
};
