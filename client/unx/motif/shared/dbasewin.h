// DBaseWindow (a top-level window that remembers its geometry in the settings store) and DDialog (a short-lived dialog).
#pragma once
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/framework/motdlg.h"

class DcgBaseController;

enum { DBASEWIN_KEY_SIZE = 100, DBASEWIN_MIN_SIZE = 20 };

// A size or position kept in thousandths of the screen, and back to pixels: rounded to the
// nearest (halves upward); pixels pulled into [minimum, screen].
int DBaseWindowToThousandths(int pixels, int screen);
int DBaseWindowToPixels(int thousandths, int screen, int minimum);

// The window manager's decorations around a window's inside, in pixels.
struct DBaseWindowFrame {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Pulls a window's inside (x, y its root position, -1 when the window manager places it;
// width and height, -1 for the natural size) onto a screen of the size given so that the window
// with its frame lies wholly on it: shrunk to what the screen leaves beside the frame (not below
// minimum), then moved in from the edges it crosses.
void DBaseWindowFitToScreen(int *x, int *y, int *width, int *height, int screenWidth, int screenHeight,
                            const DBaseWindowFrame &frame, int minimum);

struct MotifSettingsAccess;
// How the framework reaches the GUI's settings store (a DcgBaseDataServer) through the application.
extern const MotifSettingsAccess dDataServerAccess;

class DBaseWindow : public MotifDialogShell, public GuiWindow {
public:
    DBaseWindow(MotifComponent *parent, MotifApplication *application, const char *name);
    // Without an application: no settings are read or written.
    DBaseWindow(MotifComponent *parent, const char *name);
    ~DBaseWindow() override = default;

    // Shows the window at its remembered size and position, pulled onto the screen; the key names
    // them from now on. Without a remembered size, a window given a first width or height (pixels,
    // 0 for none) opens at least that large, and never below its laid-out or minimum size.
    void manageAt(const char *key, int firstWidth = 0, int firstHeight = 0);
    // The size of the window's contents, -1 while it was never laid out.
    void ciNaturalSize(int *width, int *height);
    // The same for the position only: the window keeps its natural size.
    void manageAtPosition(const char *key);
    // Remembers the geometry under the key, then hides the window.
    void unmanage() override;

    void ciHideWindow() override { unmanage(); }
    void ciShowWindow() override { manage(); }
    void ciWindowToFront() override;
    int ciListenToInforms(unsigned short code, void *data) override
    {
        (void)code;
        (void)data;
        return 0;
    }
    void ciSetController(DcgBaseController *c) override { controller = c; }
    DcgBaseController *ciGetController() const { return controller; }
    const char *ciGetGeometryKey() const { return geometryKey; }
    // The stored geometry in pixels, before it is fitted to the screen: -1 for what is not stored
    // (width and height count only together, as do x and y).
    void ciStoredGeometry(const char *key, int *x, int *y, int *width, int *height);
    // The frame the window manager gives this kind of window, as measured (zeros before that).
    DBaseWindowFrame ciFrame() const;

protected:
    DcgBaseController *controller = nullptr;

private:
    char geometryKey[DBASEWIN_KEY_SIZE] = {};
};

class DDialog : public MotifDialogShell {
public:
    DDialog(MotifComponent *parent, MotifApplication *application, const char *name);
    ~DDialog() override = default;
    virtual int ciListenToInforms(unsigned short code, void *data)
    {
        (void)code;
        (void)data;
        return 0;
    }
};
