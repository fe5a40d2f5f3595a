// hvkguidemo: a window of the framework's pictures and texts with one OK button, for real-input checks under Xvfb.
// It prints "button X Y" (the button's centre in its top-level window) once the window is shown, and exits
// 0 when the button is pressed, 3 when nothing pressed it within a minute.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <X11/Shell.h>
#include <cstdio>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motutil.h"
#include "test/gui/doubles/doubles.h"

namespace {
MotifApplication *app = nullptr;
int exitStatus = 3;
Widget okButton = nullptr;

void pressed(Widget, XtPointer, XtPointer)
{
    exitStatus = 0;
    app->Terminate();
}

void giveUp(XtPointer, XtIntervalId *) { app->Terminate(); }

// On the button's first exposure its geometry is final; the server translates it into the
// shell's coordinates, which a window manager's placement does not change.
void announce(Widget w, XtPointer, XEvent *event, Boolean *)
{
    static bool done = false;
    if (event->type != Expose || done)
        return;
    done = true;
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(XtDisplay(w), XtWindow(w), XtWindow(app->getTopLevel()), width / 2, height / 2, &x, &y, &child);
    std::printf("button %d %d\n", x, y);
    std::fflush(stdout);
}

Widget picture(Widget parent, const char *name)
{
    int w, h;
    Pixmap p = MotUtilIconToPixmap(name, app, app->getDepth(), &w, &h);
    return XtVaCreateManagedWidget(name, xmLabelWidgetClass, parent, XmNlabelType, XmPIXMAP, XmNlabelPixmap, p, nullptr);
}
}  // namespace

int main(int argc, char **argv)
{
    app = new MotifApplication(&argc, argv, "hvkguidemo");
    if (!hvGuiOpenCatalogue())
        std::fputs("hvkguidemo: no message catalogue; texts show as placeholders\n", stderr);
    MotifMessageSetFunction(dUnxTextGetCB, app);
    Widget shell = app->getTopLevel();
    XtVaSetValues(shell, XmNtitle, MotifMessage(15322), nullptr);
    Widget column = XtVaCreateManagedWidget("column", xmRowColumnWidgetClass, shell, XmNorientation, XmVERTICAL, nullptr);
    picture(column, "qorsplsh");
    Widget row = XtVaCreateManagedWidget("row", xmRowColumnWidgetClass, column, XmNorientation, XmHORIZONTAL, nullptr);
    for (const char *name : {"backup", "restore", "archive", "retriev", "startup", "backupx"})
        picture(row, name);
    XmString ok = XmStringCreateLocalized(MotifMessage(15641));
    okButton = XtVaCreateManagedWidget("res15641", xmPushButtonWidgetClass, column, XmNlabelString, ok, nullptr);
    XmStringFree(ok);
    XtAddCallback(okButton, XmNactivateCallback, pressed, nullptr);
    XtAddEventHandler(okButton, ExposureMask, False, announce, nullptr);
    XtAppAddTimeOut(app->getAppContext(), 60000, giveUp, nullptr);
    XtRealizeWidget(shell);
    app->Run();
    hvGuiCloseCatalogue();
    delete app;
    return exitStatus;
}
