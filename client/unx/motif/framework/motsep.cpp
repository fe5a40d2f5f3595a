// MotifSeparator: a line or gap of a line form, which can be switched to a draggable bar that reports its drags.
#include <Xm/Separator.h>
#include <Xm/Xm.h>
#include "client/unx/motif/framework/motlform.h"

namespace {
const EventMask movingEvents = ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask | Button1MotionMask;
const unsigned horizontalDoubleArrow = 108;
const unsigned verticalDoubleArrow = 116;
}  // namespace

MotifSeparator::MotifSeparator(MotifComponent *parent, const char *n, char o, char style, int margin)
    : MotifComponent(n), moving(0), cursor(0), orientation(o), motionFunction(nullptr), motionData(nullptr)
{
    if (!parent || !parent->getWidget())
        return;
    Arg args[3];
    int k = 0;
    XtSetArg(args[k], XmNorientation, o == 'R' ? XmVERTICAL : XmHORIZONTAL);
    k++;
    if (style == 'S' || style == 'D' || style == 'N') {
        XtSetArg(args[k], XmNseparatorType, style == 'S' ? XmSINGLE_LINE : style == 'D' ? XmDOUBLE_LINE : XmNO_LINE);
        k++;
    }
    XtSetArg(args[k], XmNmargin, Dimension(margin));
    k++;
    setWidget(XmCreateSeparator(parent->getWidget(), motWidgetName(name), args, Cardinal(k)));
    manage();
}

MotifSeparator::~MotifSeparator()
{
    if (moving && widget) {
        XtRemoveEventHandler(widget, movingEvents, False, SeparatorEventFunction_EF, this);
        dropCursor();
        moving = 0;
    }
}

void MotifSeparator::setMotionFunction(MotifSeparatorMotion_t function, void *data)
{
    motionFunction = function;
    motionData = data;
}

void MotifSeparator::dropCursor()
{
    if (!cursor || !widget)
        return;
    if (XtWindow(widget))
        XUndefineCursor(XtDisplay(widget), XtWindow(widget));
    XFreeCursor(XtDisplay(widget), cursor);
    cursor = 0;
}

void MotifSeparator::setMovingType(char on)
{
    if (on == moving || !widget)
        return;
    if (on)
        XtAddEventHandler(widget, movingEvents, False, SeparatorEventFunction_EF, this);
    else {
        XtRemoveEventHandler(widget, movingEvents, False, SeparatorEventFunction_EF, this);
        dropCursor();
    }
    moving = on;
}

void MotifSeparator::SeparatorEventFunction(XEvent *event, char *continueFlag)
{
    if (continueFlag)
        *continueFlag = 1;
    if (!event)
        return;
    switch (event->type) {
    case ButtonPress:
        if (motionFunction)
            motionFunction(motionData, 1, event->xbutton.x_root, event->xbutton.y_root);
        break;
    case MotionNotify:
        if (motionFunction)
            motionFunction(motionData, 2, event->xmotion.x_root, event->xmotion.y_root);
        break;
    case ButtonRelease:
        if (motionFunction)
            motionFunction(motionData, 3, event->xbutton.x_root, event->xbutton.y_root);
        break;
    case EnterNotify:
        if (!cursor && widget && XtWindow(widget)) {
            cursor = XCreateFontCursor(XtDisplay(widget), orientation == 'R' ? horizontalDoubleArrow : verticalDoubleArrow);
            XDefineCursor(XtDisplay(widget), XtWindow(widget), cursor);
        }
        break;
    default:
        break;
    }
}

void MotifSeparator::SeparatorEventFunction_EF(Widget, XtPointer data, XEvent *event, Boolean *continueFlag)
{
    char go = 1;
    if (data)
        static_cast<MotifSeparator *>(data)->SeparatorEventFunction(event, &go);
    if (continueFlag)
        *continueFlag = go ? True : False;
}
