// MotifDialogShell: construction, close handling, window-manager hints, placement corrected by measured frame offsets, cut/copy/paste and the bubble table.
#include "client/unx/motif/framework/motdlg.h"
#include <algorithm>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/MwmUtil.h>
#include <Xm/Protocols.h>
#include <Xm/Separator.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>
#include <X11/Xatom.h>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motbubble.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motutil.h"
#include "client/unx/motif/framework/motxerr.h"

// Builds a dialog as a form with a control area, a separator and a row of buttons, and manages its
// place on screen, window manager hints, closing, clipboard commands and bubble help. To place a
// window, manageAt subtracts the known size of the window manager's frame from the wanted
// position. If that size has not been measured, map_cb starts measureFrame, which looks repeatedly
// by timer until recordOffsets can store it. These offsets are static, so one dialog's measurement
// serves the others. Handlers and timer hold a pointer to the dialog and must be removed before it
// goes.
bool MotifDialogShell::offsetSetDialog = false;
int MotifDialogShell::offsetXDialog = 0;
int MotifDialogShell::offsetYDialog = 0;
// This set serves shells that can be resized, the one above those of fixed size, since a window
// manager may give the two kinds different frames.
bool MotifDialogShell::offsetSet = false;
int MotifDialogShell::offsetX = 0;
int MotifDialogShell::offsetY = 0;

namespace {
const int initialBubbleSlots = 42;
// Frames of 60 pixels or more are taken as a wrong measurement.
const int largestOffset = 60;

// True when some client, a window manager, redirects the root window's map requests.
bool windowManagerRuns(Widget w)
{
    XWindowAttributes a;
    // all_event_masks joins the selections of all clients, so a redirect selected by the window
    // manager shows up here.
    return XGetWindowAttributes(XtDisplay(w), RootWindowOfScreen(XtScreen(w)), &a) &&
           (a.all_event_masks & SubstructureRedirectMask);
}

bool isText(Widget w) { return w && (XmIsText(w) || XmIsTextField(w)); }
}  // namespace

MotifDialogShell::MotifDialogShell(MotifComponent *parent, const char *n, MotifApplication *app, char orientation)
    : MotifComponent(n)
{
    application = app;
    // Only a name that was really given becomes the title; the default serves just as the form's
    // name.
    build(parent ? parent->getWidget() : nullptr, n ? n : "DialogShell", n != nullptr, orientation, true);
}

MotifDialogShell::MotifDialogShell(Widget parent, const char *n, MotifApplication *app) : MotifComponent(n)
{
    application = app;
    build(parent, n ? n : "Dialog Shell", false, ' ', false);
    if (actionArea && actionArea->getButtonCount() == 0)
        hideEmptyActionArea();
    // build() switched mapping off for the form alone. The shell needs the same, or manage() would
    // bring the dialog up at once.
    if (getShellWidget())
        XtVaSetValues(getShellWidget(), XmNmappedWhenManaged, False, nullptr);
    manage();
}

void MotifDialogShell::build(Widget parent, const char *formName, bool asTitle, char orientation, bool mapped)
{
    currentBubble = nullptr;
    bubbleEnabled = true;
    actionArea = nullptr;
    shellDeleteFunction = nullptr;
    shellDeleteData = nullptr;
    separator = nullptr;
    controlArea = nullptr;
    managed = false;
    shellIcon = 0;
    visibilityPending = false;
    fixedDialog = false;
    requestedX = requestedY = 0;
    bubbleTable = nullptr;
    bubbleTableSize = 0;
    // The fields are set before this return, so the destructor and the guarded methods find nulls
    // when no parent was given.
    if (!parent)
        return;

    Arg args[1];
    int k = 0;
    if (!mapped) {
        XtSetArg(args[k], XmNmappedWhenManaged, False);
        k++;
    }
    // Motif creates a dialog shell and the form in it and returns the form. widget is therefore
    // the form, while title, size limits and window manager hints go to the shell.
    setWidget(XmCreateFormDialog(parent, (char *)formName, args, Cardinal(k)));
    Widget shell = getShellWidget();
    if (asTitle)
        XtVaSetValues(shell, XmNtitle, formName, nullptr);

    // The three parts are created as children of this dialog, so setWidget must have run before.
    controlArea = new ("MotifDialogShell", "MotifLineForm", "controlAreaP") MotifLineForm(this, nullptr, orientation, 0);
    separator = new ("MotifDialogShell", "MotifSeparator", "separator") MotifSeparator(this, nullptr, 'C', 'S', 0);
    actionArea = new ("MotifDialogShell", "MotifDialogBoxActionArea", "actionl_area") MotifDialogBoxActionArea(this, nullptr);
    Widget action = actionArea ? actionArea->getWidget() : nullptr;
    Widget line = separator ? separator->getWidget() : nullptr;
    // The parts are attached from the bottom up: buttons to the form's lower edge, the line above
    // them, the control area in the rest. Extra height thus goes to the control area. If a lower
    // part is missing, the next one attaches to the form instead.
    if (action)
        XtVaSetValues(action, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                      XmNrightAttachment, XmATTACH_FORM, nullptr);
    if (line)
        XtVaSetValues(line, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
                      action ? XmATTACH_WIDGET : XmATTACH_FORM, XmNbottomWidget, action, nullptr);
    if (controlArea && controlArea->getWidget())
        XtVaSetValues(controlArea->getWidget(), XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                      XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, line ? XmATTACH_WIDGET : XmATTACH_FORM,
                      XmNbottomWidget, line, nullptr);
    if (controlArea) {
        controlArea->manage();
        controlArea->setResizePolicy(1);
    }
    if (separator)
        separator->manage();
    if (actionArea)
        actionArea->manage();
    addDeleteFunction();

    int minWidth = 200, minHeight = 200;
    if (application) {
        application->addShell(this);
        // Three tenths of the screen, so 576 by 324 on a screen of 1920 by 1080; without an
        // application 200 by 200 stands.
        minWidth = WidthOfScreen(application->getScreen()) * 30 / 100;
        minHeight = HeightOfScreen(application->getScreen()) * 30 / 100;
    }
    XtVaSetValues(shell, XmNminWidth, minWidth, XmNminHeight, minHeight, nullptr);

    bubbleTable = new ("MotifDialogShell", "MotifBubbleElement *", "bubble table") MotifBubbleElement *[initialBubbleSlots];
    if (bubbleTable)
        bubbleTableSize = initialBubbleSlots;
}

void MotifDialogShell::addDeleteFunction()
{
    Widget shell = getShellWidget();
    // Motif would otherwise act on the close request by itself; now delete_function_cb decides.
    // Without an application no callback is added, and the request has no effect.
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    if (!application)
        return;
    Atom deleteWindow = XmInternAtom(application->getDisplay(), (char *)"WM_DELETE_WINDOW", False);
    XmAddWMProtocolCallback(shell, deleteWindow, delete_function_cb, this);
}

MotifDialogShell::~MotifDialogShell()
{
    // Comes first because the handlers and the timer carry this object as client data and could
    // still fire while it is being taken apart.
    removeVisibilityHandler();
    if (application)
        application->removeShell(this);
    if (widget)
        XtUnmanageChild(widget);
    // The bubble on display belongs to the table deleted below, so it has to be taken down before.
    if (currentBubble)
        currentBubble->deactivate();
    disableBubbleHelp();
    for (int i = 0; i < bubbleTableSize; i++) {
        delete bubbleTable[i];
        bubbleTable[i] = nullptr;
    }
    MemCheckForDelete(bubbleTable, "~MotifDialogShell");
    delete[] bubbleTable;
    bubbleTable = nullptr;
    bubbleTableSize = 0;
    delete actionArea;
    delete separator;
    delete controlArea;
    actionArea = nullptr;
    separator = nullptr;
    controlArea = nullptr;
    Widget shell = getShellWidget();
    if (shellIcon && application) {
        // The shell must stop naming the pixmap before it is freed.
        XtVaSetValues(shell, XmNiconPixmap, None, nullptr);
        XFreePixmap(application->getDisplay(), shellIcon);
    }
    shellIcon = 0;
    // The dialog shell goes with its form: it is of no use without it.
    if (shell)
        XtDestroyWidget(shell);
    widget = nullptr;
}

// The button count is final only when the dialog is shown, so each manage() asks again. manage()
// does not undo the hiding: buttons have to be added before the first one.
void MotifDialogShell::hideEmptyActionArea()
{
    if (!actionArea || actionArea->getButtonCount() != 0)
        return;
    if (actionArea->getWidget())
        XtVaSetValues(actionArea->getWidget(), XmNheight, 0, nullptr);
    if (separator && separator->getWidget())
        XtVaSetValues(separator->getWidget(), XmNseparatorType, XmNO_LINE, XmNheight, 0, nullptr);
    // The control area was attached to the separator; now it reaches down to the form's edge.
    if (controlArea && controlArea->getWidget())
        XtVaSetValues(controlArea->getWidget(), XmNbottomAttachment, XmATTACH_FORM, nullptr);
    actionArea->unmanage();
    if (separator)
        separator->unmanage();
}

void MotifDialogShell::manage()
{
    hideEmptyActionArea();
    // unmanage() leaves this set, so it tells that the dialog has been managed, not that it is on
    // screen now.
    managed = true;
    if (widget)
        XtManageChild(widget);
}

void MotifDialogShell::unmanage()
{
    if (widget)
        XtUnmanageChild(widget);
}

// Works on the shell's window; the inherited version would map just the form inside it.
void MotifDialogShell::map()
{
    Widget shell = getShellWidget();
    if (shell && XtWindow(shell))
        XMapWindow(XtDisplay(shell), XtWindow(shell));
}

void MotifDialogShell::unmap()
{
    Widget shell = getShellWidget();
    if (shell && XtWindow(shell))
        XUnmapWindow(XtDisplay(shell), XtWindow(shell));
}

void MotifDialogShell::DoCut()
{
    if (!widget)
        return;
    Display *d = application ? application->getDisplay() : XtDisplay(widget);
    // The text to cut is found through the owner of the primary selection, not the keyboard focus.
    // A selection held by another program has no widget here, so nothing is cut.
    Window owner = XGetSelectionOwner(d, XA_PRIMARY);
    Widget w = owner ? XtWindowToWidget(d, owner) : nullptr;
    if (isText(w))
        XmTextCut(w, XtLastTimestampProcessed(d));
}

void MotifDialogShell::DoCopy()
{
    if (!widget)
        return;
    Display *d = application ? application->getDisplay() : XtDisplay(widget);
    Window owner = XGetSelectionOwner(d, XA_PRIMARY);
    Widget w = owner ? XtWindowToWidget(d, owner) : nullptr;
    if (isText(w))
        XmTextCopy(w, XtLastTimestampProcessed(d));
}

void MotifDialogShell::DoPaste()
{
    if (!widget)
        return;
    Display *d = application ? application->getDisplay() : XtDisplay(widget);
    // Pasting goes to the text widget last used for editing, as the selection may well be
    // elsewhere. One that is fully obscured is left alone, so no text lands where the user cannot
    // see it.
    Widget w = XmGetDestination(d);
    if (isText(w) && XmGetVisibility(w) != XmVISIBILITY_FULLY_OBSCURED)
        XmTextPaste(w);
}

void MotifDialogShell::setTitel(const char *text)
{
    if (getShellWidget() && text)
        XtVaSetValues(getShellWidget(), XmNtitle, text, nullptr);
}

void MotifDialogShell::setTitel(int message) { setTitel(MotifMessage(message)); }

// The style is a resource of the form, not the shell, and Motif accepts a change only while the
// form is unmanaged.
void MotifDialogShell::setApplicationModal()
{
    if (widget)
        XtVaSetValues(widget, XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL, nullptr);
}

void MotifDialogShell::setMinimalSize(int width, int height)
{
    Widget shell = getShellWidget();
    if (!shell)
        return;
    if (width > 0)
        XtVaSetValues(shell, XmNminWidth, width, nullptr);
    if (height > 0)
        XtVaSetValues(shell, XmNminHeight, height, nullptr);
}

namespace {
int applyBit(int value, int argument, int bit)
{
    // 0 clears the bit, 1 sets it, and another value such as -1 keeps it. With value 6 and bit 2,
    // argument 0 gives 4 and -1 gives 6.
    if (argument == 0)
        return value & ~bit;
    if (argument == 1)
        return value | bit;
    return value;
}
}  // namespace

void MotifDialogShell::setWMFunctions(int close, int resize, int minimize, int maximize)
{
    Widget shell = getShellWidget();
    if (!shell)
        return;
    int functions = 0;
    XtVaGetValues(shell, XmNmwmFunctions, &functions, nullptr);
    functions = applyBit(functions, close, MWM_FUNC_CLOSE);
    functions = applyBit(functions, resize, MWM_FUNC_RESIZE);
    functions = applyBit(functions, minimize, MWM_FUNC_MINIMIZE);
    functions = applyBit(functions, maximize, MWM_FUNC_MAXIMIZE);
    // With the ALL bit set, the other bits would name functions to take away. Motif's default of
    // -1 has every bit set, so once ALL is cleared the functions not mentioned stay on offer.
    functions &= ~MWM_FUNC_ALL;
    XtVaSetValues(shell, XmNmwmFunctions, functions, nullptr);
}

// The order of arguments differs from setWMFunctions: here maximize comes before minimize, there
// after it.
void MotifDialogShell::setWMStyle(int resize, int menu, int maximize, int minimize)
{
    Widget shell = getShellWidget();
    if (!shell)
        return;
    int decorations = 0;
    XtVaGetValues(shell, XmNmwmDecorations, &decorations, nullptr);
    decorations = applyBit(decorations, resize, MWM_DECOR_RESIZEH);
    decorations = applyBit(decorations, menu, MWM_DECOR_MENU);
    decorations = applyBit(decorations, maximize, MWM_DECOR_MAXIMIZE);
    decorations = applyBit(decorations, minimize, MWM_DECOR_MINIMIZE);
    // Same rule as for the functions: with this bit set, the others would mean decorations to
    // leave out.
    decorations &= ~MWM_DECOR_ALL;
    XtVaSetValues(shell, XmNmwmDecorations, decorations, nullptr);
    if (resize == 0) {
        // Lifts the minimum size from build(), so a fixed dialog can be as small as its contents.
        // The flag below also selects the other set of offsets, so the style must be set before
        // manageAt.
        XtVaSetValues(shell, XmNminWidth, 1, XmNminHeight, 1, nullptr);
        fixedDialog = true;
        // The first call drops resizing, minimizing and maximizing and keeps close; the second
        // offers close only if a delete function is set. setShellDeleteFunction updates the same
        // bit, so the two may come in either order.
        setWMFunctions(-1, 0, 0, 0);
        setWMFunctions(shellDeleteFunction ? 1 : 0, -1, -1, -1);
    }
}

void MotifDialogShell::getPosition(int *x, int *y, int *width, int *height)
{
    Widget shell = getShellWidget();
    // Xt writes values of exactly these types, narrower than int, so they are read here first and
    // widened on assignment.
    Position px = 0, py = 0;
    Dimension w = 0, h = 0;
    if (shell)
        XtVaGetValues(shell, XmNx, &px, XmNy, &py, XmNwidth, &w, XmNheight, &h, nullptr);
    if (x)
        *x = px;
    if (y)
        *y = py;
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void MotifDialogShell::setPosition(int x, int y, int width, int height)
{
    Widget shell = getShellWidget();
    if (!shell)
        return;
    // A negative coordinate means that the position is left alone; a usable size is still applied,
    // through the form.
    if (x < 0 || y < 0) {
        if (width > 0 && height > 0 && widget)
            XtVaSetValues(widget, XmNwidth, width, XmNheight, height, nullptr);
        return;
    }
    if (width > 0 && height > 0)
        XtVaSetValues(shell, XmNx, x, XmNy, y, XmNwidth, width, XmNheight, height, nullptr);
    else
        XtVaSetValues(shell, XmNx, x, XmNy, y, nullptr);
}

bool MotifDialogShell::offsetsMeasured(bool fixed) { return fixed ? offsetSetDialog : offsetSet; }

void MotifDialogShell::getOffsets(bool fixed, int *x, int *y)
{
    if (x)
        *x = fixed ? offsetXDialog : offsetX;
    if (y)
        *y = fixed ? offsetYDialog : offsetY;
}

void MotifDialogShell::forgetOffsets()
{
    // Values saved in the application's settings are not touched, so manageAt can still start from
    // them while it measures again.
    offsetSetDialog = offsetSet = false;
    offsetXDialog = offsetYDialog = offsetX = offsetY = 0;
}

void MotifDialogShell::getRequestedPosition(int *x, int *y) const
{
    if (x)
        *x = requestedX;
    if (y)
        *y = requestedY;
}

void MotifDialogShell::manageAt(int x, int y, int width, int height)
{
    Widget shell = getShellWidget();
    if (!shell)
        return;
    hideEmptyActionArea();
    // Zero and negative coordinates become 1 here, so a negative value further down can only come
    // from subtracting the frame.
    if (x <= 0)
        x = 1;
    if (y <= 0)
        y = 1;
    bool measured = offsetsMeasured(fixedDialog);
    if (measured) {
        int ox, oy;
        getOffsets(fixedDialog, &ox, &oy);
        // The shell's position is where the window manager puts the frame. For a window at 100,
        // 100 with a frame 5 wide and 25 high, 95, 75 is asked for.
        x -= ox;
        y -= oy;
    } else if (application) {
        int ox = -1, oy = -1;
        bool haveX = application->getSettingInt(fixedDialog ? MOTIF_KEY_DIALOG_OFFSET_X : MOTIF_KEY_SHELL_OFFSET_X, &ox);
        bool haveY = application->getSettingInt(fixedDialog ? MOTIF_KEY_DIALOG_OFFSET_Y : MOTIF_KEY_SHELL_OFFSET_Y, &oy);
        // Saved sizes give a first guess and are used only as a pair. measured stays false, so the
        // frame is measured again after mapping.
        if (haveX && haveY && ox >= 0 && oy >= 0) {
            x -= ox;
            y -= oy;
        }
    }
    // A window given a position is not also centred over its parent by the toolkit at each
    // manage, and a window not yet realised is created there: moves of a realised window go
    // to the window manager as requests of their own, which race with its framing.
    if (x >= 0 && y >= 0 && widget) {
        XtVaSetValues(widget, XmNdefaultPosition, False, nullptr);
        if (!XtIsRealized(shell))
            XtVaSetValues(shell, XmNx, x, XmNy, y, nullptr);
    }
    // Realised invisibly first, so that the window's own unmanage can record its geometry.
    XtVaSetValues(shell, XmNmappedWhenManaged, False, nullptr);
    manage();
    unmanage();
    XtVaSetValues(shell, XmNmappedWhenManaged, True, nullptr);
    XtVaSetValues(shell, XmNmappedWhenManaged, False, nullptr);
    manage();

    // If the frame is larger than the wanted coordinate, as with 1 - 5 = -4, no position is set
    // and the window manager chooses one.
    if (x < 0 || y < 0) {
        if (width > 0 && height > 0 && widget)
            XtVaSetValues(widget, XmNwidth, width, XmNheight, height, nullptr);
    } else if (width > 0 && height > 0)
        XtVaSetValues(shell, XmNx, x, XmNy, y, XmNwidth, width, XmNheight, height, nullptr);
    else
        XtVaSetValues(shell, XmNx, x, XmNy, y, nullptr);
    // The handler is in place before the window is mapped: the server reports a visibility
    // change only to those who selected it by then, and without a window manager the map
    // takes effect at once. Under a reparenting window manager the form's visibility change
    // does not always come (seen with mwm on Xvfb), so the shell's own map, which the window
    // manager makes only once the frame is in place, measures as well.
    if (!measured && !visibilityPending && widget) {
        // Kept after the subtraction: this is where the frame should stand, and measureFrame
        // compares against it.
        requestedX = x;
        requestedY = y;
        visibilityPending = true;
        XtAddEventHandler(widget, VisibilityChangeMask, False, map_cb, this);
        XtAddEventHandler(shell, StructureNotifyMask, False, map_cb, this);
    }
    // The window is shown here and not by manage(), so it appears with its size and position
    // already requested.
    if (XtWindow(shell))
        XMapWindow(XtDisplay(shell), XtWindow(shell));
    XtVaSetValues(shell, XmNmappedWhenManaged, True, nullptr);
    managed = true;
}

// May be called repeatedly, as flag and timer id tell what is still installed. Xt removes a
// handler only if mask, function and client data match those it was added with.
void MotifDialogShell::removeVisibilityHandler()
{
    if (visibilityPending && widget) {
        XtRemoveEventHandler(widget, VisibilityChangeMask, False, map_cb, this);
        if (getShellWidget())
            XtRemoveEventHandler(getShellWidget(), StructureNotifyMask, False, map_cb, this);
    }
    // A timeout left running would call measure_cb with this object after its destruction.
    if (measureTimer) {
        XtRemoveTimeOut(measureTimer);
        measureTimer = 0;
    }
    visibilityPending = false;
}

void MotifDialogShell::map_cb(Widget, XtPointer clientData, XEvent *event, Boolean *)
{
    // Of the shell's structure events only its map counts.
    if (event && event->type != VisibilityNotify && event->type != MapNotify)
        return;
    if (clientData)
        static_cast<MotifDialogShell *>(clientData)->MapCB();
}

// The shell window's root position as the server has it. The shell's x and y resources follow
// the window manager's move only once its configure event has been processed, which may come
// after the first visibility change; measured from them, the frame would be missed.
// The root position of the window manager's frame: the shell window's ancestor just below
// the root (the shell window itself without a window manager).
void MotifDialogShell::framePosition(int *x, int *y)
{
    Widget shell = getShellWidget();
    *x = *y = -1;
    if (!shell || !XtWindow(shell))
        return;
    Display *d = XtDisplay(shell);
    // The frame belongs to the window manager and can vanish between two requests. The position is
    // taken only if sync() reports no error; otherwise both results stay -1.
    MotifXErrorTrap trap(d);
    Window frame = XtWindow(shell);
    // Climbs until the parent is the root. With the shell inside a frame F, the first round moves
    // to F and the second stops there. The limit bounds the number of requests to the server.
    for (int depth = 0; depth < 32; depth++) {
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, frame, &root, &parent, &children, &n))
            return;
        // The list of children is not wanted, but Xlib allocates it and the caller has to free it.
        if (children)
            XFree(children);
        if (parent == root || !parent)
            break;
        frame = parent;
    }
    Window child;
    int fx = -1, fy = -1;
    if (XTranslateCoordinates(d, frame, RootWindowOfScreen(XtScreen(shell)), 0, 0, &fx, &fy, &child) &&
        trap.sync() == 0) {
        *x = fx;
        *y = fy;
    }
}

void MotifDialogShell::windowPosition(int *x, int *y)
{
    Widget shell = getShellWidget();
    if (!shell || !XtWindow(shell)) {
        // Without a window, or after a failed request, the shell's resources are the best answer
        // left.
        getPosition(x, y, nullptr, nullptr);
        return;
    }
    Display *d = XtDisplay(shell);
    Window child;
    MotifXErrorTrap trap(d);
    if (!XTranslateCoordinates(d, XtWindow(shell), RootWindowOfScreen(XtScreen(shell)), 0, 0, x, y, &child) ||
        trap.sync() != 0)
        getPosition(x, y, nullptr, nullptr);
}

void MotifDialogShell::MapCB()
{
    // Visibility and map events both arrive, possibly several times. A running timer or a count of
    // looks means that a measurement is already under way.
    if (!visibilityPending || measureTimer || measureLooks)
        return;
    // Another dialog of the same kind may have finished measuring in the meantime.
    if (offsetsMeasured(fixedDialog)) {
        removeVisibilityHandler();
        return;
    }
    // Wipes the look left by an earlier measurement, which could otherwise pass for the first of
    // two equal ones.
    for (int &v : lastLook)
        v = -1;
    measureFrame();
}

void MotifDialogShell::measure_cb(XtPointer clientData, XtIntervalId *)
{
    MotifDialogShell *self = static_cast<MotifDialogShell *>(clientData);
    // The id is spent once the timeout fires, and removeVisibilityHandler must not try to remove
    // it.
    self->measureTimer = 0;
    self->measureFrame();
}

// The shell's map or visibility change may come while the window manager is still at its work:
// the frame made but not yet moved where asked, or moved once more after. The frame is measured
// only once it stands where asked on two looks in a row; a window that stays unframed (no
// window manager) or that the manager places elsewhere gives no frame size.
void MotifDialogShell::measureFrame()
{
    // A frame that stands elsewhere over this many looks was placed there by the manager.
    enum { LOOK_MS = 50, MOST_LOOKS = 60, SETTLED_LOOKS = 6 };
    Widget shell = getShellWidget();
    if (!visibilityPending || !shell || !XtWindow(shell)) {
        measureLooks = 0;
        removeVisibilityHandler();
        return;
    }
    int sx = 0, sy = 0;
    windowPosition(&sx, &sy);
    int fx = -1, fy = -1;
    framePosition(&fx, &fy);
    int look[4] = {sx, sy, fx, fy};
    bool still = std::equal(look, look + 4, lastLook);
    std::copy(look, look + 4, lastLook);
    measureLooks++;
    // Without a frame, framePosition returns the shell window itself, so both positions agree.
    bool framed = fx != sx || fy != sy;
    // The frame must stand exactly where asked and the window lie inside it on both axes. Asked
    // for 95, 75 with the window at 100, 100, the offsets become 5 and 25.
    bool framedAsAsked = framed && fx == requestedX && fy == requestedY && sx > requestedX && sy > requestedY &&
                         requestedX > 0 && requestedY > 0;
    if (framedAsAsked && still) {
        recordOffsets(sx - requestedX, sy - requestedY);
    } else if (measureLooks < MOST_LOOKS && (framed || windowManagerRuns(shell)) &&
               !(framed && still && measureLooks >= SETTLED_LOOKS)) {
        // Looks every 50 ms, at most 60 times, so for about three seconds. A frame that stands
        // still in another place is given up from the sixth look on, and an unframed window at
        // once if no window manager runs.
        measureTimer = XtAppAddTimeOut(XtWidgetToApplicationContext(shell), LOOK_MS, measure_cb, this);
        if (measureTimer)
            return;
    }
    // Must return to 0, or MapCB would refuse to measure the next time the dialog is placed.
    measureLooks = 0;
    removeVisibilityHandler();
}

// With dx = 5 and dy = 70 both values are stored, but neither the flag nor the settings change, so
// manageAt does not use them.
void MotifDialogShell::recordOffsets(int dx, int dy)
{
    (fixedDialog ? offsetXDialog : offsetX) = dx;
    (fixedDialog ? offsetYDialog : offsetY) = dy;
    // A larger difference is kept but not trusted: the next placement measures again.
    if (dx >= largestOffset || dy >= largestOffset)
        return;
    (fixedDialog ? offsetSetDialog : offsetSet) = true;
    if (application) {
        // manageAt falls back on these settings while no measured values exist.
        application->setSettingInt(fixedDialog ? MOTIF_KEY_DIALOG_OFFSET_X : MOTIF_KEY_SHELL_OFFSET_X, dx);
        application->setSettingInt(fixedDialog ? MOTIF_KEY_DIALOG_OFFSET_Y : MOTIF_KEY_SHELL_OFFSET_Y, dy);
    }
}

// Takes a single look at a window already on screen and does not compare it with a requested
// position, so it should be called once the window has settled.
bool MotifDialogShell::measureFrameInPlace()
{
    if (offsetsMeasured(fixedDialog))
        return true;
    Widget shell = getShellWidget();
    if (!managed || !shell || !XtWindow(shell))
        return false;
    int sx = 0, sy = 0, fx = -1, fy = -1;
    windowPosition(&sx, &sy);
    framePosition(&fx, &fy);
    // Unframed (no window manager, or not yet framed): nothing to measure.
    if (fx < 0 || fy < 0 || sx < fx || sy < fy || (sx == fx && sy == fy))
        return false;
    recordOffsets(sx - fx, sy - fy);
    // Asked again because recordOffsets does not accept a frame of 60 pixels or more.
    return offsetsMeasured(fixedDialog);
}

// Gets the dialog managed without showing it; map() can bring it up later.
void MotifDialogShell::manageHidden()
{
    if (getShellWidget())
        XtVaSetValues(getShellWidget(), XmNmappedWhenManaged, False, nullptr);
    manage();
}

void MotifDialogShell::setShellIcon(const char *iconName)
{
    Widget shell = getShellWidget();
    if (!application || !shell)
        return;
    if (shellIcon) {
        // The old icon goes before the new one is loaded, so a name that yields no pixmap leaves
        // the shell without an icon.
        XtVaSetValues(shell, XmNiconPixmap, None, nullptr);
        XFreePixmap(application->getDisplay(), shellIcon);
        shellIcon = 0;
    }
    Pixmap p = MotUtilIconToPixmap(iconName, application, application->getDepth(), nullptr, nullptr);
    if (p) {
        shellIcon = p;
        XtVaSetValues(shell, XmNiconPixmap, p, nullptr);
    }
}

void MotifDialogShell::setShellDeleteFunction(XtCallbackProc function, XtPointer data)
{
    shellDeleteFunction = function;
    shellDeleteData = data;
    // The close entry follows the function: passing null also withdraws it from the window
    // manager's menu. The -1 arguments keep the other entries.
    setWMFunctions(function ? 1 : 0, -1, -1, -1);
}

void MotifDialogShell::delete_function_cb(Widget w, XtPointer clientData, XtPointer callData)
{
    MotifDialogShell *shell = static_cast<MotifDialogShell *>(clientData);
    if (!shell)
        return;
    // Without a function of its own, the dialog passes the request to its action area. These calls
    // stay last, since a delete function may well delete the dialog.
    if (shell->shellDeleteFunction)
        shell->shellDeleteFunction(w, shell->shellDeleteData, callData);
    else if (shell->actionArea)
        shell->actionArea->callCloseButton();
}

// A registered element belongs to the dialog, which deletes it in removeFromBubble or in its
// destructor; the caller must not delete it.
MotifBubbleElement *MotifDialogShell::addToBubble(MotifComponent *component, const char *text)
{
    MotifBubbleElement *element =
        new ("MotifDialogShell::addToBubble", "MotifBubbleElement", "bubble") MotifBubbleElement(component, this, text);
    if (!element)
        return nullptr;
    // A slot emptied by removeFromBubble is null and gets used again before the table grows.
    for (int i = 0; i < bubbleTableSize; i++)
        if (!bubbleTable[i]) {
            bubbleTable[i] = element;
            return element;
        }
    // A full table of 42 grows to 84 and the new element takes index 42. If build() made no table,
    // the first one is made here.
    int larger = bubbleTableSize > 0 ? 2 * bubbleTableSize : initialBubbleSlots;
    MotifBubbleElement **table =
        new ("MotifDialogShell::addToBubble", "MotifBubbleElement *", "larger table") MotifBubbleElement *[larger];
    // Unregistered: it works, but the shell neither deactivates nor deletes it.
    if (!table)
        return element;
    // Only pointers are copied, so elements handed out earlier stay valid.
    for (int i = 0; i < bubbleTableSize; i++)
        table[i] = bubbleTable[i];
    table[bubbleTableSize] = element;
    delete[] bubbleTable;
    bubbleTable = table;
    bubbleTableSize = larger;
    return element;
}

void MotifDialogShell::removeFromBubble(MotifComponent *component)
{
    if (!bubbleTable)
        return;
    // The bubble on display has to come down before its element is deleted below.
    if (bubbleEnabled && currentBubble && currentBubble->getComponent() == component)
        currentBubble->deactivate();
    // Goes on after a match, because a component may have been registered more than once.
    for (int i = 0; i < bubbleTableSize; i++)
        if (bubbleTable[i] && bubbleTable[i]->getComponent() == component) {
            delete bubbleTable[i];
            bubbleTable[i] = nullptr;
        }
}

void MotifDialogShell::disableBubbleHelp()
{
    // A second call does nothing, so the destructor can call this whether or not help was switched
    // off before.
    if (!bubbleEnabled)
        return;
    if (currentBubble)
        currentBubble->deactivate();
    bubbleEnabled = false;
}
