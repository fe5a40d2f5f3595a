// Counting label updates through Xt's change hook, and activating buttons without real input, for the menu, display and container tests.
#pragma once
#include "test/client/unx/motif/controls/ctlfixture.h"
#include <Xm/PushB.h>
#include <Xm/ToggleB.h>
#include <X11/IntrinsicP.h>

// Counts XtSetValues calls on widgets below root (root included) while it lives.
class SetValuesCounter {
public:
    explicit SetValuesCounter(Widget root) : root(root)
    {
        XtAddCallback(XtHooksOfDisplay(hvGuiDisplay()), XtNchangeHook, hook, this);
    }
    ~SetValuesCounter() { XtRemoveCallback(XtHooksOfDisplay(hvGuiDisplay()), XtNchangeHook, hook, this); }
    int count = 0;

private:
    static void hook(Widget, XtPointer data, XtPointer call)
    {
        auto *self = static_cast<SetValuesCounter *>(data);
        auto *change = static_cast<XtChangeHookDataRec *>(call);
        if (std::string(change->type) != XtHsetValues)
            return;
        for (Widget w = change->widget; w; w = XtParent(w))
            if (w == self->root) {
                self->count++;
                return;
            }
    }
    Widget root;
};

// What a click would call: the push button's activate callbacks.
inline void hvActivate(Widget button)
{
    XmPushButtonCallbackStruct cbs{};
    cbs.reason = XmCR_ACTIVATE;
    XtCallCallbacks(button, XmNactivateCallback, &cbs);
}

// A toggle entry activated as a click does: its state flips, then its value-changed callbacks.
inline void hvToggle(Widget toggle)
{
    XmToggleButtonCallbackStruct cbs{};
    cbs.reason = XmCR_VALUE_CHANGED;
    XmToggleButtonSetState(toggle, !XmToggleButtonGetState(toggle), False);
    cbs.set = XmToggleButtonGetState(toggle);
    XtCallCallbacks(toggle, XmNvalueChangedCallback, &cbs);
}

inline std::string hvXmText(XmString s)
{
    if (!s)
        return "";
    char *text = (char *)XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL);
    std::string out = text ? text : "";
    XtFree(text);
    return out;
}
