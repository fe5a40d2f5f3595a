// The scoped X error trap.
#include "client/unx/motif/framework/motxerr.h"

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
    // Another display's error: for the handler that was there before the outermost trap.
    MotifXErrorTrap *outermost = trap;
    while (outermost && outermost->outer)
        outermost = outermost->outer;
    return outermost && outermost->previous ? outermost->previous(d, event) : 0;
}
