// The demo programs' line channel: event lines out, command lines in, root rectangles and the drain of queued events.
#include "test/gui/channel.h"
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <Xm/Xm.h>

void hvChannelSay(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    std::fflush(stdout);
}

bool hvChannelViewable(Widget w)
{
    if (!w || !XtIsRealized(w))
        return false;
    XWindowAttributes a;
    return XGetWindowAttributes(XtDisplay(w), XtWindow(w), &a) && a.map_state == IsViewable;
}

bool hvChannelWhere(const char *name, Widget w)
{
    if (!hvChannelViewable(w))
        return false;
    Display *d = XtDisplay(w);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, XtWindow(w), RootWindowOfScreen(XtScreen(w)), 0, 0, &x, &y, &child);
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    hvChannelSay("where %s %d %d %d %d", name ? name : "", x, y, int(width), int(height));
    return true;
}

void hvChannelDrain(XtAppContext app, Display *display)
{
    XSync(display, False);
    while (XtAppPending(app) & XtIMXEvent)
        XtAppProcessEvent(app, XtIMXEvent);
}

namespace {
struct Listener {
    HvChannelCommand_t command = nullptr;
    void *data = nullptr;
    char line[512];
    size_t used = 0;
    bool overlong = false;
};
Listener listener;

void readCommands(XtPointer, int *fd, XtInputId *id)
{
    char chunk[256];
    ssize_t n = read(*fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        XtRemoveInput(*id);
        return;
    }
    for (ssize_t i = 0; i < n; i++) {
        char c = chunk[i];
        if (c == '\n') {
            listener.line[listener.used] = 0;
            bool whole = !listener.overlong;
            listener.used = 0;
            listener.overlong = false;
            if (whole && listener.command)
                listener.command(listener.line, listener.data);
        } else if (listener.used + 1 < sizeof listener.line) {
            listener.line[listener.used++] = c;
        } else {
            listener.overlong = true;
        }
    }
}
}  // namespace

void hvChannelListen(XtAppContext app, HvChannelCommand_t command, void *data)
{
    listener.command = command;
    listener.data = data;
    listener.used = 0;
    listener.overlong = false;
    XtAppAddInput(app, 0, (XtPointer)XtInputReadMask, readCommands, nullptr);
}
