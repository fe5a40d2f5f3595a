// The authorisation controller: one access rules window at a time, and the from-node and from-owner the set-user dialog chooses.
#include <cstring>
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/access/dcgauthctl.h"
#include "client/comgui/hub/guiseams.h"
#include "common/com/sessobj.h"

namespace {
void destroyLater(void *w)
{
    if (GuiWindows *windows = guiWindows())
        windows->destroyWindow(static_cast<GuiWindow *>(w));
    else
        delete static_cast<GuiWindow *>(w);
}
}  // namespace

DcgAuthorisationController::DcgAuthorisationController(DcgBaseController *p, GuiApp *app, GuiWindow *hub)
    : parent(p), application(app), hubView(hub)
{
}

DcgAuthorisationController::~DcgAuthorisationController()
{
    if (window)
        destroyLater(window);
    window = nullptr;
}

void DcgAuthorisationController::cgRegister()
{
    DcgApplicationController::cgRegisterFunction(DCG_FN_AUTHORISATION, cgCreate);
}

DcgBaseController *DcgAuthorisationController::cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub,
                                                        Sess_o *)
{
    return new DcgAuthorisationController(parent, application, hub);
}

int DcgAuthorisationController::cgListenToInforms(unsigned short code, void *)
{
    switch (code) {
    case AUTH_OPEN_WINDOW:
        if (window) {
            window->ciWindowToFront();
        } else if (GuiWindows *windows = guiWindows()) {
            window = windows->createAuthorisationWindow(hubView);
            if (window)
                window->ciSetController(this);
        }
        break;
    case AUTH_WINDOW_CLOSED:
        if (window) {
            GuiWindow *closed = window;
            window = nullptr;
            // The window is in its own button's callback: it goes once that has returned.
            if (application)
                application->deferDelete(destroyLater, closed);
            else
                destroyLater(closed);
        }
        break;
    case AUTH_SET_USER:
        cgDoSetUser();
        break;
    default:
        break;
    }
    return 0;
}

void DcgAuthorisationController::cgDoSetUser()
{
    DcgAppState *state = guiAppState();
    GuiPrompts *prompts = guiPrompts();
    if (!state || !prompts)
        return;
    Sess_o *session = state->cgGetCurrentSession();
    char node[68], owner[68];
    state->cgGetFromNodeOwner(node, owner);
    int answer = prompts->ciDoSetUser(node, owner);
    if (answer == 0) {
        state->cgSetFromNodeOwner(node, owner);
    } else if (answer == PROMPT_OWN_DATA) {
        const char *own = session ? session->sessGetString(session, SATTR_NODENAME) : nullptr;
        const char *ownOwner = session ? session->sessGetString(session, SATTR_OWNER) : nullptr;
        state->cgSetFromNodeOwner(own ? own : "", ownOwner ? ownOwner : "");
    }
}
