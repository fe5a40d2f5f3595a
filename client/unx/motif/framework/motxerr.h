// A scoped trap for X errors of requests that may fail, so that Xlib's default handler never ends the program.
#pragma once
#include <X11/Xlib.h>

// While a trap lives, X errors are recorded instead of passed to the handler installed before
// it; errors of requests sent before the trap still reach that handler. Traps nest.
class MotifXErrorTrap {
public:
    explicit MotifXErrorTrap(Display *display);
    ~MotifXErrorTrap();
    MotifXErrorTrap(const MotifXErrorTrap &) = delete;
    MotifXErrorTrap &operator=(const MotifXErrorTrap &) = delete;
    // Waits for the server to answer every request so far; the first error code seen (0 none).
    int sync();

private:
    static int handler(Display *display, XErrorEvent *event);
    Display *display = nullptr;
    XErrorHandler previous = nullptr;
    MotifXErrorTrap *outer = nullptr;
    int errorCode = 0;
};
