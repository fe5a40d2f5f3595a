// The demo programs' line channel to an input driver: event lines on standard output, command lines read from standard input.
#pragma once
#include <X11/Intrinsic.h>

// One line on standard output, flushed at once: a driver waits on these lines, never on time.
void hvChannelSay(const char *format, ...) __attribute__((format(printf, 1, 2)));
// True when the widget's window is mapped and all its ancestors too.
bool hvChannelViewable(Widget w);
// "where NAME X Y W H": the widget's rectangle in root coordinates as the server has it (the
// window manager's frame included), only while it is viewable; false when it said nothing.
bool hvChannelWhere(const char *name, Widget w);
// Hands every X event the server has queued for the program to its handlers: after it, what a
// driver's input did before the call has been seen.
void hvChannelDrain(XtAppContext app, Display *display);

// Called for every whole line a driver writes on standard input (without its line end).
typedef void (*HvChannelCommand_t)(const char *line, void *data);
// Reads command lines from standard input inside the application's event loop. End of input
// removes the reader; lines longer than the buffer are dropped whole.
void hvChannelListen(XtAppContext app, HvChannelCommand_t command, void *data);
