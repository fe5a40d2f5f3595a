// The icon demo window.
#include "test/tools/icondemo/icondemo.h"
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <X11/Shell.h>
#include <chrono>
#include <thread>
#include "client/unx/motif/framework/icon/iconlib.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motutil.h"

namespace {
// mode -1: the icon's own size.
enum { OWN_SIZE = -1 };

Widget textLabel(Widget parent, const char *name, const std::string &text)
{
    XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    Widget w = XtVaCreateManagedWidget(name, xmLabelWidgetClass, parent, XmNlabelString, s, nullptr);
    // Label widgets keep their own copy of the compound string, so this one is released as soon as
    // the widget exists.
    XmStringFree(s);
    return w;
}
}  // namespace

IconDemoWindow::IconDemoWindow(MotifApplication *application) : app(application), top(nullptr)
{
    top = XtAppCreateShell("icondemo", "hvk", topLevelShellWidgetClass, app->getDisplay(), nullptr, 0);
    XtVaSetValues(top, XmNx, 0, XmNy, 0, XmNtitle, MotifMessage(15322), nullptr);
    // Rows of cells that wrap below the screen's width.
    Widget grid = XtVaCreateManagedWidget("grid", xmRowColumnWidgetClass, top, XmNpacking, XmPACK_TIGHT,
                                          XmNorientation, XmHORIZONTAL, XmNwidth, 1260, XmNresizeWidth, False,
                                          XmNspacing, 8, XmNmarginWidth, 6, XmNmarginHeight, 6, nullptr);
    IconLibrary *lib = IconLibrary::IconLibSearchOpen(0);
    if (lib) {
        char name[ICON_NAME_SIZE];
        int type, size;
        // Each step overwrites the name buffer; add takes its names as std::string, so every cell
        // gets its own copy.
        while (lib->IconLibSearchNext(name, &type, &size))
            add(grid, name, name, name, 0, 0, OWN_SIZE);
        IconLibrary::IconLibSearchClose(lib);
    }
    add(grid, "missing", "no-such-picture", "missing name", 0, 0, OWN_SIZE);
    add(grid, "fit24x24", "backup", "backup 24x24 fit", 24, 24, MotifIconConvertFit);
    // Fit keeps the picture's proportions: the window test expects 20x20 from this 20x40 box, but
    // the full 24x40 from the exact request below.
    add(grid, "fit20x40", "backup", "backup 20x40 fit", 20, 40, MotifIconConvertFit);
    add(grid, "exact80x80", "backup", "backup 80x80 exact", 80, 80, MotifIconConvertExact);
    add(grid, "exact24x40", "backup", "backup 24x40 exact", 24, 40, MotifIconConvertExact);
}

IconDemoWindow::~IconDemoWindow()
{
    // The labels still refer to the pixmaps, and Motif does not free those with the widgets, so
    // the widgets go first.
    if (top)
        XtDestroyWidget(top);
    for (Pixmap p : pixmaps)
        XFreePixmap(app->getDisplay(), p);
}

void IconDemoWindow::add(Widget parent, const std::string &cell, const std::string &icon, const std::string &caption,
                         int requestedWidth, int requestedHeight, int mode)
{
    int w = 0, h = 0;
    Pixmap p = mode == OWN_SIZE
                   ? MotUtilIconToPixmap(icon.c_str(), app, app->getDepth(), &w, &h)
                   : MotUtilIconToPixmap(icon.c_str(), app, app->getDepth(), requestedWidth, requestedHeight,
                                         MotifIconConvertMode_t(mode), &w, &h, 0, 0);
    // A failed conversion leaves neither a cell nor an entry, so later pictures move up one place
    // in the list.
    if (!p)
        return;
    pixmaps.push_back(p);
    // A form keeps each child at its own size, so the picture label is exactly the pixmap.
    Widget form = XtVaCreateManagedWidget(cell.c_str(), xmFormWidgetClass, parent, nullptr);
    // Zero margins put the icon's pixel (0,0) at the origin of the label's window; the coordinates
    // the demo prints and the tests' pixel comparisons count on that.
    Widget picture = XtVaCreateManagedWidget("picture", xmLabelWidgetClass, form, XmNlabelType, XmPIXMAP,
                                             XmNlabelPixmap, p, XmNmarginWidth, 0, XmNmarginHeight, 0,
                                             XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, nullptr);
    Widget name = textLabel(form, "caption", caption);
    XtVaSetValues(name, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, picture, XmNleftAttachment, XmATTACH_FORM,
                  nullptr);
    shown.push_back({cell, icon, picture, w, h});
}

void IconDemoWindow::showAndSettle()
{
    XtRealizeWidget(top);
    Display *d = app->getDisplay();
    XtAppContext context = app->getAppContext();
    // Without a window manager the map is immediate; with one it may take a moment.
    for (int tries = 0; tries < 200; tries++) {
        // The round trip brings the events of earlier requests into the queue, where XtAppPending
        // can see them. Only X events are handled here, not timers.
        XSync(d, False);
        while (XtAppPending(context) & XtIMXEvent)
            XtAppProcessEvent(context, XtIMXEvent);
        XWindowAttributes a;
        // The bound on tries forces at least three passes, which gives exposures that follow the
        // map time to arrive.
        if (XGetWindowAttributes(d, XtWindow(top), &a) && a.map_state == IsViewable && tries >= 2)
            break;
        // With 200 passes this limits the sleeping to about two seconds; after that the code goes
        // on even if the shell is still not viewable.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Handling an exposure sends drawing requests and may bring further events; these rounds push
    // them through before a caller reads the screen.
    for (int round = 0; round < 3; round++) {
        XSync(d, False);
        while (XtAppPending(context) & XtIMXEvent)
            XtAppProcessEvent(context, XtIMXEvent);
    }
}
