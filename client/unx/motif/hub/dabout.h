// DAboutDialog: the start-up box with its message line, and the modal about box.
#pragma once
#include <X11/Intrinsic.h>
#include <memory>
#include "client/comgui/hub/guiseams.h"
#include "common/ut/hvtypes.h"

class DBaseWindow;
class MotifComponent;
class MotifLabel;

class DAboutDialog : public GuiStartupBox {
public:
    // about 1: the modal about box, answered null after OK. about 0: the start-up box, answered
    // at once and shown until ciDestroyAboutDialog. The about box belongs to owner when given, so
    // that the window manager keeps it above that window while it waits.
    static DAboutDialog *ciDoAboutBox(hvBool_t about, MotifComponent *owner = nullptr);
    static void ciDestroyAboutDialog(DAboutDialog *box);
    // Shows the text at once.
    void ciChangeMsgLine(const char *text) override;
    ~DAboutDialog() override;
    DBaseWindow *getWindow() { return window.get(); }

private:
    DAboutDialog(hvBool_t about, MotifComponent *owner);
    static void okCb(Widget w, XtPointer data, XtPointer call);
    std::unique_ptr<DBaseWindow> window;
    MotifLabel *msgLine = nullptr;
    int done = 0;
};
