// The scoped X error trap.
#include "client/unx/motif/motxerr.h"

namespace {
MotifXErrorTrap *innermost = nullptr;
}

MotifXErrorTrap::MotifXErrorTrap(Display *d) : display(d), previous(nullptr), outer(innermost), errorCode(0)
{
    // Errors of earlier requests belong to whoever made them.
    XSync(display, False);
    previous = XSetErrorHandler(&MotifXErrorTrap::handler);
    innermost = this;
}

MotifXErrorTrap::~MotifXErrorTrap()
{
    XSync(display, False);
    innermost = outer;
    XSetErrorHandler(previous);
}

int MotifXErrorTrap::sync()
{
    XSync(display, False);
    return errorCode;
}

int MotifXErrorTrap::handler(Display *d, XErrorEvent *event)
{
    MotifXErrorTrap *trap = innermost;
    if (trap && trap->display == d) {
        if (trap->errorCode == 0)
            trap->errorCode = event->error_code;
        return 0;
    }
    // Another display's error: not ours to judge.
    for (MotifXErrorTrap *t = trap; t; t = t->outer)
        if (!t->outer && t->previous)
            return t->previous(d, event);
    return 0;
}
