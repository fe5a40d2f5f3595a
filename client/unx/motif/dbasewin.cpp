// DBaseWindow's geometry in thousandths of the screen, and DDialog.
#include <X11/Xlib.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <cstring>
#include "client/comgui/dcgdatasrv.h"
#include "client/unx/motif/dbasewin.h"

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

void DBaseWindow::manageAt(const char *key)
{
    snprintf(geometryKey, sizeof geometryKey, "%s", key ? key : "");
    if (!storeOf(getApplication())) {
        manage();
        return;
    }
    int x, y, w, h;
    ciStoredGeometry(geometryKey, &x, &y, &w, &h);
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
    if (x > 0)
        MotifDialogShell::manageAt(x, y, -1, -1);
    else
        manage();
}

void DBaseWindow::unmanage()
{
    DcgBaseDataServer *store = storeOf(getApplication());
    if (store && geometryKey[0] && isManagedShell()) {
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
