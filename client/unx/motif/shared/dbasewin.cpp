// DBaseWindow's geometry in thousandths of the screen, and DDialog.
#include <X11/Xlib.h>
#include <Xm/Xm.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <cstring>
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/framework/motapp.h"

int DBaseWindowToThousandths(int pixels, int screen)
{
    if (screen <= 0)
        return pixels;
    return int(std::floor(double(pixels) * 1000.0 / screen + 0.5));
}

int DBaseWindowToPixels(int thousandths, int screen, int minimum)
{
    long p = screen > 0 ? long(std::floor(double(thousandths) * screen / 1000.0 + 0.5)) : thousandths;
    if (p < minimum)
        p = minimum;
    if (screen > 0 && p > screen)
        p = screen;
    return int(p);
}

void DBaseWindowFitToScreen(int *x, int *y, int *width, int *height, int screenWidth, int screenHeight,
                            const DBaseWindowFrame &frame, int minimum)
{
    auto fit = [minimum](int *pos, int *size, int screen, int before, int after) {
        if (screen <= 0)
            return;
        int room = screen - before - after;
        if (*size > room)
            *size = room < minimum ? minimum : room;
        if (*pos < 0)
            return;
        // A window of the natural size is known only to be at least the minimum.
        int extent = *size > 0 ? *size : minimum;
        if (*pos + extent + after > screen)
            *pos = screen - after - extent;
        if (*pos < before)
            *pos = before;
    };
    fit(x, width, screenWidth, frame.left, frame.right);
    fit(y, height, screenHeight, frame.top, frame.bottom);
}

DBaseWindow::DBaseWindow(MotifComponent *parent, MotifApplication *application, const char *name)
    : MotifDialogShell(parent, name, application, 'C'), controller(nullptr)
{
    geometryKey[0] = '\0';
}

DBaseWindow::DBaseWindow(MotifComponent *parent, const char *name)
    : MotifDialogShell(parent, name, nullptr, 'C'), controller(nullptr)
{
    geometryKey[0] = '\0';
}

const MotifSettingsAccess dDataServerAccess = {
    [](void *store, const char *key, int *value) {
        return static_cast<DcgBaseDataServer *>(store)->getInt(key, value) != 0;
    },
    [](void *store, const char *key, int value) { static_cast<DcgBaseDataServer *>(store)->setInt(key, value); },
};

static DcgBaseDataServer *storeOf(MotifApplication *app)
{
    return app ? static_cast<DcgBaseDataServer *>(app->getBaseDataServer()) : nullptr;
}

static std::string keyed(const char *key, const char *suffix) { return std::string(key) + suffix; }

void DBaseWindow::ciStoredGeometry(const char *key, int *x, int *y, int *width, int *height)
{
    *x = *y = *width = *height = -1;
    DcgBaseDataServer *store = storeOf(getApplication());
    if (!store || !key)
        return;
    Screen *screen = getApplication()->getScreen();
    int sw = screen ? WidthOfScreen(screen) : 0, sh = screen ? HeightOfScreen(screen) : 0;
    int w, h;
    if (store->getInt(keyed(key, ".Width").c_str(), &w) && store->getInt(keyed(key, ".Height").c_str(), &h)) {
        *width = DBaseWindowToPixels(w, sw, DBASEWIN_MIN_SIZE);
        *height = DBaseWindowToPixels(h, sh, DBASEWIN_MIN_SIZE);
    }
    int px, py;
    if (store->getInt(keyed(key, ".PositionX").c_str(), &px) && store->getInt(keyed(key, ".PositionY").c_str(), &py)) {
        *x = DBaseWindowToPixels(px, sw, 1);
        *y = DBaseWindowToPixels(py, sh, 1);
    }
}

DBaseWindowFrame DBaseWindow::ciFrame() const
{
    DBaseWindowFrame f{0, 0, 0, 0};
    bool fixed = isFixedDialog();
    int ox = -1, oy = -1;
    if (offsetsMeasured(fixed)) {
        getOffsets(fixed, &ox, &oy);
    } else if (DcgBaseDataServer *store = storeOf(getApplication())) {
        if (!store->getInt(fixed ? MOTIF_KEY_DIALOG_OFFSET_X : MOTIF_KEY_SHELL_OFFSET_X, &ox) ||
            !store->getInt(fixed ? MOTIF_KEY_DIALOG_OFFSET_Y : MOTIF_KEY_SHELL_OFFSET_Y, &oy))
            ox = oy = -1;
    }
    if (ox < 0 || oy < 0)
        return f;
    // The offsets are the frame's left border and its top (border and title bar); the right and
    // bottom borders are as wide as the left one.
    f.left = f.right = f.bottom = ox;
    f.top = oy;
    return f;
}

void DBaseWindow::ciNaturalSize(int *width, int *height)
{
    *width = *height = -1;
    Widget shell = getShellWidget();
    // Once laid out, the form stands at the size its children asked for (or the user gave it).
    if (!getWidget() || !shell || !XtIsRealized(shell))
        return;
    Dimension w = 0, h = 0;
    XtVaGetValues(getWidget(), XmNwidth, &w, XmNheight, &h, nullptr);
    if (w > 1 && h > 1) {
        *width = w;
        *height = h;
    }
}

void DBaseWindow::manageAt(const char *key, int firstWidth, int firstHeight)
{
    snprintf(geometryKey, sizeof geometryKey, "%s", key ? key : "");
    if (!storeOf(getApplication())) {
        manage();
        return;
    }
    int x, y, w, h;
    ciStoredGeometry(geometryKey, &x, &y, &w, &h);
    Screen *screen = getApplication()->getScreen();
    int sw = screen ? WidthOfScreen(screen) : 0, sh = screen ? HeightOfScreen(screen) : 0;
    if (w <= 0 && (firstWidth > 0 || firstHeight > 0)) {
        // The shell's minimum size resources are ints, not Dimensions.
        int minWidth = 0, minHeight = 0;
        if (Widget shell = getShellWidget())
            XtVaGetValues(shell, XmNminWidth, &minWidth, XmNminHeight, &minHeight, nullptr);
        ciNaturalSize(&w, &h);
        w = std::max({firstWidth, w, minWidth});
        h = std::max({firstHeight, h, minHeight});
    }
    DBaseWindowFitToScreen(&x, &y, &w, &h, sw, sh, ciFrame(), DBASEWIN_MIN_SIZE);
    if (w > 0 && x > 0) {
        MotifDialogShell::manageAt(x, y, w, h);
    } else if (w > 0) {
        // The window manager places it.
        setPosition(-1, -1, w, h);
        manage();
    } else {
        manage();
    }
}

void DBaseWindow::manageAtPosition(const char *key)
{
    snprintf(geometryKey, sizeof geometryKey, "%s", key ? key : "");
    if (!storeOf(getApplication())) {
        manage();
        return;
    }
    int x, y, w, h;
    ciStoredGeometry(geometryKey, &x, &y, &w, &h);
    Screen *screen = getApplication()->getScreen();
    // The window keeps its natural size; it is asked for only to keep the window on the screen.
    ciNaturalSize(&w, &h);
    DBaseWindowFitToScreen(&x, &y, &w, &h, screen ? WidthOfScreen(screen) : 0, screen ? HeightOfScreen(screen) : 0,
                           ciFrame(), DBASEWIN_MIN_SIZE);
    if (x > 0)
        MotifDialogShell::manageAt(x, y, -1, -1);
    else
        manage();
}

void DBaseWindow::unmanage()
{
    DcgBaseDataServer *store = storeOf(getApplication());
    if (store && geometryKey[0] && isManagedShell()) {
        measureFrameInPlace();
        int x = 0, y = 0, w = 0, h = 0;
        getPosition(&x, &y, &w, &h);
        Screen *screen = getApplication()->getScreen();
        int sw = screen ? WidthOfScreen(screen) : 0, sh = screen ? HeightOfScreen(screen) : 0;
        store->setInt(keyed(geometryKey, ".Width").c_str(), DBaseWindowToThousandths(w, sw));
        store->setInt(keyed(geometryKey, ".Height").c_str(), DBaseWindowToThousandths(h, sh));
        store->setInt(keyed(geometryKey, ".PositionX").c_str(), DBaseWindowToThousandths(x, sw));
        store->setInt(keyed(geometryKey, ".PositionY").c_str(), DBaseWindowToThousandths(y, sh));
    }
    MotifDialogShell::unmanage();
}

void DBaseWindow::ciWindowToFront()
{
    Widget shell = getShellWidget();
    if (shell && XtIsRealized(shell))
        XRaiseWindow(XtDisplay(shell), XtWindow(shell));
}

DDialog::DDialog(MotifComponent *parent, MotifApplication *application, const char *name)
    : MotifDialogShell(parent, name, application, 'R')
{
}
