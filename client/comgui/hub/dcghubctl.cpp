// The hub controller: the form switch.
#include "client/comgui/hub/dcghubctl.h"
#include "client/comgui/hub/guiseams.h"

// Switches the hub between its large and small window, making each on first use and keeping it,
// and passes other codes to the parent.
DcgHubController::DcgHubController(DcgBaseController *p) : parent(p) {}

int DcgHubController::cgListenToInforms(unsigned short code, void *data)
{
    if (code != HUB_SHOW_LARGE && code != HUB_SHOW_SMALL)
        return parent ? parent->cgListenToInforms(code, nullptr) : 0;
    bool toLarge = code == HUB_SHOW_LARGE;
    // A reference to the member, so a window made below is stored in large or small itself and
    // found there next time.
    GuiWindow *&shown = toLarge ? large : small;
    GuiWindow *other = toLarge ? small : large;
    // Hiding stores the hidden form's geometry.
    if (other)
        other->ciHideWindow();
    if (!shown) {
        GuiWindows *windows = guiWindows();
        shown = windows ? (toLarge ? windows->createHubLarge(data) : windows->createHubSmall(data)) : nullptr;
        if (shown)
            shown->ciSetController(this);
    } else {
        shown->ciShowWindow();
    }
    current = shown;
    return 0;
}
