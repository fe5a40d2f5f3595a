// DSetUser: the modal dialog naming another node and owner whose data restore and retrieve show, or going back to the user's own.
#pragma once
#include "client/unx/motif/shared/dbasewin.h"

class MotifTextLine;

class DSetUser : public DBaseWindow {
public:
    // 0 after Set with node and owner (65-byte buffers) holding the typed names, at most 63
    // bytes each; 140 for the own-data button, 101 for Cancel, both leaving the buffers.
    static int ciDoSetUser(char *node, char *owner, MotifComponent *, MotifComponent *);
    // Called once the dialog is shown, before it waits (tests answer it from here).
    static void ciSetShownHook(void (*hook)(DSetUser *));
    MotifTextLine *ciNode() const { return node; }
    MotifTextLine *ciOwner() const { return owner; }

private:
    DSetUser();
    static void set_cb(Widget, XtPointer, XtPointer);
    static void myself_cb(Widget, XtPointer, XtPointer);
    static void cancel_cb(Widget, XtPointer, XtPointer);
    MotifTextLine *node = nullptr;
    MotifTextLine *owner = nullptr;
    int result = 0;
};
