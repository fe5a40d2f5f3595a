// MotifScrollbar and MotifScale.
#include "client/unx/motif/framework/motscroll.h"
#include <Xm/Scale.h>
#include <Xm/ScrollBar.h>
#include <Xm/Xm.h>
#include "client/unx/motif/framework/motlform.h"

namespace {
void setOrientation(Arg *args, int *n, char orientation)
{
    // XtSetArg names its argument twice: the index moves outside it.
    if (orientation == 'R') {
        XtSetArg(args[*n], XmNorientation, XmHORIZONTAL);
        (*n)++;
    } else if (orientation == 'C') {
        XtSetArg(args[*n], XmNorientation, XmVERTICAL);
        (*n)++;
    }
}
}  // namespace

MotifScrollbar::MotifScrollbar(MotifComponent *parent, const char *n, char orientation) : MotifComponent(n)
{
    if (!parent || !parent->getWidget())
        return;
    Arg args[2];
    int count = 0;
    setOrientation(args, &count, orientation);
    Widget bar = XtCreateWidget(motWidgetName(name), xmScrollBarWidgetClass, parent->getWidget(), args, Cardinal(count));
    setWidget(bar);
    manage();
    XtAddCallback(bar, XmNvalueChangedCallback, value_change_cb, this);
    XtAddCallback(bar, XmNdragCallback, value_change_cb, this);
}

MotifScrollbar::~MotifScrollbar() = default;

void MotifScrollbar::setScrollbar(int total, int size, int position)
{
    if (!widget)
        return;
    int slider = size > 1 ? size : 1;
    XtVaSetValues(widget, XmNmaximum, total > 1 ? total : 1, XmNsliderSize, slider, XmNpageIncrement, slider,
                  XmNvalue, position, nullptr);
}

void MotifScrollbar::setTotalSize(int total)
{
    if (widget)
        XtVaSetValues(widget, XmNmaximum, total, nullptr);
}

void MotifScrollbar::setBarSize(int size)
{
    if (widget)
        XtVaSetValues(widget, XmNsliderSize, size, nullptr);
}

void MotifScrollbar::setBarPosition(int position)
{
    if (widget)
        XtVaSetValues(widget, XmNvalue, position, nullptr);
}

void MotifScrollbar::setArrowIncrement(int increment)
{
    if (widget)
        XtVaSetValues(widget, XmNincrement, increment, nullptr);
}

void MotifScrollbar::setPageIncrement(int increment)
{
    if (widget)
        XtVaSetValues(widget, XmNpageIncrement, increment, nullptr);
}

int MotifScrollbar::getBarPosition()
{
    int value = 0;
    if (widget)
        XtVaGetValues(widget, XmNvalue, &value, nullptr);
    return value;
}

void MotifScrollbar::setChangeCallback(MotifChangeCallback_t f, void *data)
{
    changeFunction = f;
    changeData = data;
}

void MotifScrollbar::ValueChangeCB(Widget w, void *callData)
{
    if (changeFunction)
        changeFunction(w, changeData, callData);
}

void MotifScrollbar::value_change_cb(Widget w, XtPointer clientData, XtPointer callData)
{
    static_cast<MotifScrollbar *>(clientData)->ValueChangeCB(w, callData);
}

MotifScale::MotifScale(MotifComponent *parent, const char *n, char orientation, char showValue, char displayOnly)
    : MotifComponent(n)
{
    if (!parent || !parent->getWidget())
        return;
    Arg args[3];
    int count = 0;
    setOrientation(args, &count, orientation);
    XtSetArg(args[count], XmNshowValue, showValue ? True : False);
    count++;
    if (displayOnly) {
        XtSetArg(args[count], XmNsensitive, False);
        count++;
    }
    Widget scale = XtCreateWidget(motWidgetName(name), xmScaleWidgetClass, parent->getWidget(), args, Cardinal(count));
    setWidget(scale);
    manage();
    XtAddCallback(scale, XmNvalueChangedCallback, value_change_cb, this);
    XtAddCallback(scale, XmNdragCallback, value_change_cb, this);
}

MotifScale::~MotifScale() = default;

int MotifScale::getPosition()
{
    int value = 0;
    if (widget)
        XmScaleGetValue(widget, &value);
    return value;
}

void MotifScale::setPosition(int value)
{
    if (!widget)
        return;
    int low = 0, high = 0;
    XtVaGetValues(widget, XmNminimum, &low, XmNmaximum, &high, nullptr);
    if (value < low)
        value = low;
    if (value > high)
        value = high;
    XmScaleSetValue(widget, value);
}

void MotifScale::setChangeCallback(MotifChangeCallback_t f, void *data)
{
    changeFunction = f;
    changeData = data;
}

void MotifScale::ValueChangeCB(Widget w, void *callData)
{
    if (changeFunction)
        changeFunction(w, changeData, callData);
}

void MotifScale::value_change_cb(Widget w, XtPointer clientData, XtPointer callData)
{
    static_cast<MotifScale *>(clientData)->ValueChangeCB(w, callData);
}
