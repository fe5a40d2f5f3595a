// MotifBubbleElement: a help text shown in a small yellow box below a component after the pointer rests on it.
#pragma once
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motcomp.h"

class MotifDialogShell;

class MotifBubbleElement {
public:
    // Keeps its own copy of the text.
    MotifBubbleElement(MotifComponent *component, MotifDialogShell *dialog, const char *text);
    // Cancels the timer, removes the handler, destroys the box and frees the text.
    ~MotifBubbleElement();
    // On entry: the box appears after 800 ms.
    void drawTheBubble(Widget w);
    void hideTheBubble(Widget w);
    // Hides the box and clears the dialog's current element.
    void deactivate();
    static void enter_cb(Widget w, XtPointer element, XEvent *event, Boolean *continueFlag);
    void HandleEnter(Widget w, XEvent *event);
    static void timeoutfunction_CB(XtPointer element, XtIntervalId *id);
    void TimerCallback();
    static void map_cb(Widget w, XtPointer data, XEvent *event, Boolean *continueFlag);

    MotifComponent *getComponent() const { return component; }
    Widget getPopupShell() const { return popupShell; }
    Widget getRow() const { return row; }
    bool isShown() const { return shown; }
    bool isTimerPending() const { return timerPending; }
    const char *getText() const { return text; }

    enum { DELAY_MS = 800 };

private:
    void show();

    MotifComponent *component = nullptr;
    Widget widget = nullptr;
    Widget popupShell = nullptr;
    Widget row = nullptr;
    bool shown = false;
    bool timerPending = false;
    XtIntervalId timer = 0;
    MotifDialogShell *dialog = nullptr;
    char *text = nullptr;
};
