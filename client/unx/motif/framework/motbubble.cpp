// MotifBubbleElement: the pointer handler, the 800 ms timer and the box that shows one component's help text.
#include "client/unx/motif/framework/motbubble.h"
#include <Xm/Label.h>
#include <Xm/MenuShell.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>
#include <cstring>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motdlg.h"

namespace {
const EventMask crossing = EnterWindowMask | LeaveWindowMask;
}

MotifBubbleElement::MotifBubbleElement(MotifComponent *c, MotifDialogShell *d, const char *t)
    : component(c), widget(c ? c->getWidget() : nullptr), popupShell(nullptr), row(nullptr), shown(false),
      timerPending(false), timer(0), dialog(d), text(nullptr)
{
    text = MemStrdup(t ? t : "", "MotifBubbleElement", "text");
    if (widget)
        XtAddEventHandler(widget, crossing, False, enter_cb, this);
}

MotifBubbleElement::~MotifBubbleElement()
{
    if (timerPending)
        XtRemoveTimeOut(timer);
    timerPending = false;
    if (widget)
        XtRemoveEventHandler(widget, crossing, False, enter_cb, this);
    if (dialog && dialog->getCurrentBubble() == this)
        dialog->setCurrentBubble(nullptr);
    // The box goes with its element, so a closed window leaves no popups behind.
    if (popupShell)
        XtDestroyWidget(popupShell);
    popupShell = row = nullptr;
    MemFree(text, "~MotifBubbleElement");
    text = nullptr;
}

void MotifBubbleElement::enter_cb(Widget w, XtPointer element, XEvent *event, Boolean *)
{
    if (element)
        static_cast<MotifBubbleElement *>(element)->HandleEnter(w, event);
}

void MotifBubbleElement::HandleEnter(Widget w, XEvent *event)
{
    if (!event || !dialog || !dialog->isBubbleEnabled())
        return;
    if (event->type == EnterNotify)
        drawTheBubble(w);
    else if (event->type == LeaveNotify)
        hideTheBubble(w);
}

void MotifBubbleElement::drawTheBubble(Widget w)
{
    MotifApplication *app = dialog ? dialog->getApplication() : nullptr;
    if (!app || !w)
        return;
    if (timerPending)
        XtRemoveTimeOut(timer);
    timer = XtAppAddTimeOut(app->getAppContext(), DELAY_MS, timeoutfunction_CB, this);
    timerPending = true;

    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    Position rootX = 0, rootY = 0;
    XtTranslateCoords(w, 0, 0, &rootX, &rootY);
    Position x = Position(rootX + width / 2), y = Position(rootY + height);
    if (popupShell) {
        XtVaSetValues(row, XmNx, x, XmNy, y, nullptr);
        return;
    }
    popupShell = XtVaCreatePopupShell("menushell", xmMenuShellWidgetClass, app->getTopLevel(), XmNx, rootX, XmNy,
                                      rootY, XmNwidth, 6, XmNheight, 6, nullptr);
    row = XtVaCreateManagedWidget("rc", xmRowColumnWidgetClass, popupShell, XmNx, x, XmNy, y, XmNmarginHeight, 0,
                                  XmNmarginWidth, 0, nullptr);
    XmString s = XmStringCreateLocalized(text);
    XtVaCreateManagedWidget("label", xmLabelWidgetClass, row, XmNlabelString, s, XmNforeground,
                            Pixel(app->getPixelForIndex(2)), XmNbackground, Pixel(app->getPixelForIndex(9)),
                            XmNborderWidth, 1, XmNmarginHeight, 2, XmNmarginWidth, 2, nullptr);
    XmStringFree(s);
}

void MotifBubbleElement::show()
{
    if (!popupShell)
        return;
    if (!XtIsRealized(popupShell))
        XtRealizeWidget(popupShell);
    XMapRaised(XtDisplay(popupShell), XtWindow(popupShell));
    shown = true;
}

void MotifBubbleElement::timeoutfunction_CB(XtPointer element, XtIntervalId *)
{
    if (!element)
        return;
    MotifBubbleElement *e = static_cast<MotifBubbleElement *>(element);
    e->timerPending = false;
    e->show();
}

void MotifBubbleElement::TimerCallback() { show(); }

void MotifBubbleElement::hideTheBubble(Widget)
{
    if (timerPending)
        XtRemoveTimeOut(timer);
    timerPending = false;
    if (shown && popupShell && XtWindow(popupShell))
        XUnmapWindow(XtDisplay(popupShell), XtWindow(popupShell));
    shown = false;
    if (dialog)
        dialog->setCurrentBubble(this);
}

void MotifBubbleElement::deactivate()
{
    hideTheBubble(widget);
    if (dialog)
        dialog->setCurrentBubble(nullptr);
}

void MotifBubbleElement::map_cb(Widget, XtPointer, XEvent *, Boolean *) {}
