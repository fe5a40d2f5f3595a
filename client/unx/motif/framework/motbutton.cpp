// MotifButton, MotifPushButton, MotifToggleButton and MotifArrowButton: Motif buttons with one owner callback each.
#include "client/unx/motif/framework/motbutton.h"
#include <Xm/ArrowB.h>
#include <Xm/PushB.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>
#include "client/unx/motif/framework/motlform.h"
#include "client/unx/motif/framework/motmsg.h"

MotifButton::MotifButton(const char *n) : MotifComponent(n), ownerCallback(nullptr), ownerData(nullptr) {}
MotifButton::~MotifButton() {}

void MotifButton::setText(const char *text)
{
    if (!text || !widget)
        return;
    XmString s = XmStringCreateLocalized(const_cast<char *>(text));
    XtVaSetValues(widget, XmNlabelString, s, nullptr);
    XmStringFree(s);
}

void MotifButton::setText(int message) { setText(MotifMessage(message)); }

void MotifButton::setCallback(XtCallbackProc callback, XtPointer data)
{
    ownerCallback = callback;
    ownerData = data;
}

void MotifButton::buttonactivateCB(Widget w, XtPointer clientData, XtPointer callData)
{
    if (clientData)
        static_cast<MotifButton *>(clientData)->ButtonActivate(w, callData);
}

void MotifButton::ButtonActivate(Widget w, XtPointer callData)
{
    if (ownerCallback)
        ownerCallback(w, ownerData, callData);
}

void MotifPushButton::create(Widget parent, const char *text)
{
    if (!parent)
        return;
    Arg args[1];
    int k = 0;
    XmString s = text ? XmStringCreateLocalized(const_cast<char *>(text)) : nullptr;
    if (s) {
        XtSetArg(args[k], XmNlabelString, s);
        k++;
    }
    setWidget(XmCreatePushButton(parent, motWidgetName(name), args, Cardinal(k)));
    if (s)
        XmStringFree(s);
    XtAddCallback(widget, XmNactivateCallback, buttonactivateCB, this);
    manage();
}

MotifPushButton::MotifPushButton(Widget parent, const char *n, const char *text, XtCallbackProc cb, XtPointer data)
    : MotifButton(n)
{
    setCallback(cb, data);
    create(parent, text ? text : "");
}

MotifPushButton::MotifPushButton(MotifComponent *parent, const char *n, const char *text, XtCallbackProc cb,
                                 XtPointer data)
    : MotifButton(n)
{
    setCallback(cb, data);
    create(parent ? parent->getWidget() : nullptr, text ? text : "");
}

MotifPushButton::MotifPushButton(MotifComponent *parent, const char *n, int message, XtCallbackProc cb, XtPointer data)
    : MotifButton(n)
{
    setCallback(cb, data);
    create(parent ? parent->getWidget() : nullptr, message > 0 ? MotifMessage(message) : " ");
}

MotifPushButton::MotifPushButton(MotifComponent *parent, const char *n, XtCallbackProc cb, XtPointer data)
    : MotifButton(n)
{
    setCallback(cb, data);
    create(parent ? parent->getWidget() : nullptr, nullptr);
}

MotifPushButton::~MotifPushButton() {}

MotifToggleButton::MotifToggleButton(MotifComponent *parent, const char *n, const char *text, char state,
                                     XtCallbackProc cb, XtPointer data, char alignment)
    : MotifButton(n)
{
    setCallback(cb, data);
    create(parent ? parent->getWidget() : nullptr, text, state, alignment);
}

MotifToggleButton::MotifToggleButton(MotifComponent *parent, const char *n, int message, char state,
                                     XtCallbackProc cb, XtPointer data, char alignment)
    : MotifButton(n)
{
    setCallback(cb, data);
    create(parent ? parent->getWidget() : nullptr, MotifMessage(message), state, alignment);
}

void MotifToggleButton::create(Widget parent, const char *text, char state, char alignment)
{
    if (!parent)
        return;
    Arg args[3];
    int k = 0;
    XmString s = XmStringCreateLocalized(const_cast<char *>(text ? text : ""));
    XtSetArg(args[k], XmNlabelString, s);
    k++;
    XtSetArg(args[k], XmNset, state ? XmSET : XmUNSET);
    k++;
    if (alignment == 'C' || alignment == 'L' || alignment == 'R') {
        XtSetArg(args[k], XmNalignment,
                 alignment == 'C' ? XmALIGNMENT_CENTER : alignment == 'L' ? XmALIGNMENT_BEGINNING : XmALIGNMENT_END);
        k++;
    }
    setWidget(XmCreateToggleButton(parent, motWidgetName(name), args, Cardinal(k)));
    XmStringFree(s);
    XtAddCallback(widget, XmNvalueChangedCallback, buttonactivateCB, this);
    manage();
}

MotifToggleButton::~MotifToggleButton() {}

char MotifToggleButton::getState()
{
    if (!widget)
        return 0;
    unsigned char set = XmUNSET;
    XtVaGetValues(widget, XmNset, &set, nullptr);
    return set == XmSET ? 1 : 0;
}

void MotifToggleButton::setState(char state)
{
    if (widget)
        XmToggleButtonSetState(widget, state ? True : False, False);
}

MotifArrowButton::MotifArrowButton(MotifComponent *parent, const char *n, char direction, XtCallbackProc cb,
                                   XtPointer data)
    : MotifButton(n)
{
    setCallback(cb, data);
    if (!parent || !parent->getWidget())
        return;
    unsigned char d = direction == 'U' ? XmARROW_UP : direction == 'D' ? XmARROW_DOWN
                    : direction == 'L' ? XmARROW_LEFT : XmARROW_RIGHT;
    Arg args[1];
    XtSetArg(args[0], XmNarrowDirection, d);
    setWidget(XmCreateArrowButton(parent->getWidget(), motWidgetName(name), args, 1));
    XtAddCallback(widget, XmNactivateCallback, buttonactivateCB, this);
    manage();
}

MotifArrowButton::~MotifArrowButton() {}
