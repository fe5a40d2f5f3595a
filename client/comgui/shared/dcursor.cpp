// DCursor over the application interface.
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/hub/guiseams.h"

// Turns the application's waiting cursor on and off in matched pairs: busy records the current
// state, so that a second "on" or "off" in a row never reaches the application.
void DCursor::ciSpinCursor(hvBool_t on)
{
    GuiApp *app = guiApp();
    if (on == 1 && busy == 0) {
        if (app)
            app->startWaitingCursor();
        busy = 1;
    } else if (on == 0 && busy == 1) {
        if (app)
            app->endWaitingCursor();
        busy = 0;
    }
}

void DCursor::ciSetCursorState(hvBool_t state)
{
    if (state != busy)
        ciSpinCursor(state);
}

void dcgSpinCursor(hvBool_t on)
{
    if (DCursor *c = guiCursor())
        c->ciSpinCursor(on);
}
