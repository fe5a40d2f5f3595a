// DcgHubController: which form of the hub is shown; every other inform of the hub goes up to the application controller.
#pragma once
#include "client/comgui/shared/dcgctrl.h"

class GuiWindow;

enum { HUB_SHOW_LARGE = 3100, HUB_SHOW_SMALL = 3101 };

class DcgHubController : public DcgBaseController {
public:
    explicit DcgHubController(DcgBaseController *parent);
    // The windows are left alone: they live until the process ends.
    ~DcgHubController() override = default;
    // 3100 and 3101 show the large or the small form (each made on first use, data being the
    // application object) and hide the other; any other code goes to the parent with null data.
    int cgListenToInforms(unsigned short code, void *data) override;
    GuiWindow *cgGetCurrentHubView() { return current; }
    GuiWindow *cgGetLargeView() { return large; }
    GuiWindow *cgGetSmallView() { return small; }

private:
    DcgBaseController *parent = nullptr;
    GuiWindow *current = nullptr;
    GuiWindow *large = nullptr;
    GuiWindow *small = nullptr;
};
