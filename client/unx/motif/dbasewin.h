// DBaseWindow (a top-level window that remembers its geometry in the settings store) and DDialog (a short-lived dialog).
#pragma once
#include "client/comgui/guiseams.h"
#include "client/unx/motif/motdlg.h"

class DcgBaseController;

enum { DBASEWIN_KEY_SIZE = 100, DBASEWIN_MIN_SIZE = 20 };

// A size or position kept in thousandths of the screen, and back to pixels: rounded to the
// nearest (halves upward); pixels pulled into [minimum, screen].
int DBaseWindowToThousandths(int pixels, int screen);
int DBaseWindowToPixels(int thousandths, int screen, int minimum);

class DBaseWindow : public MotifDialogShell, public GuiWindow {
public:
    DBaseWindow(MotifComponent *parent, MotifApplication *application, const char *name);
    // Without an application: no settings are read or written.
    DBaseWindow(MotifComponent *parent, const char *name);
    ~DBaseWindow() override = default;

    // Shows the window at its remembered size and position; the key names them from now on.
    void manageAt(const char *key);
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
    // What manageAt would ask for: pixels, -1 for what is not stored (width and height count only
    // together, as do x and y).
    void ciStoredGeometry(const char *key, int *x, int *y, int *width, int *height);

protected:
    DcgBaseController *controller;

private:
    char geometryKey[DBASEWIN_KEY_SIZE];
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
