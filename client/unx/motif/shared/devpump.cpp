// The display kept alive while long work holds the event loop: the repaint between the engine's objects.
#include "client/unx/motif/shared/devpump.h"
#include <Xm/Xm.h>
#include <chrono>
#include "client/unx/motif/framework/motutil.h"

Widget applicationBaseWidget = nullptr;

void motSwitchProcess(int flag)
{
    // The engine calls this after every object: flag 0 repaints at most 25 times a second, so a
    // run of small files does not wait for the display once per object; flag 1 repaints now.
    static std::chrono::steady_clock::time_point last;
    auto now = std::chrono::steady_clock::now();
    if (flag == 0 && now - last < std::chrono::milliseconds(40))
        return;
    last = now;
    if (!applicationBaseWidget)
        return;
    // Between objects the display draws while the engine goes on; a repaint asked for now waits.
    if (flag == 0)
        MotUtilUpdateDisplayNoWait(applicationBaseWidget);
    else
        XmUpdateDisplay(applicationBaseWidget);
}
