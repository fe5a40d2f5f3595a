// fixedlabel_bench: the cost of the time and integer displays' updates, and how many label changes they make per call.
// Run on a display: test/tools/with-xvfb.sh build/bench/fixedlabel_bench
#include <X11/IntrinsicP.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>
#include <X11/Shell.h>
#include <chrono>
#include <cstdio>
#include <string>
#include "client/unx/motif/framework/motfixed.h"
#include "client/unx/motif/framework/motlform.h"

namespace {
// Counted up by hook and set back to zero by main before each measured loop.
long updates = 0;

// Runs for every change the toolkit reports on this display, whichever widget it concerns. Only
// set-values changes count; the type is compared as text, not by pointer.
void hook(Widget, XtPointer, XtPointer call)
{
    if (std::string(static_cast<XtChangeHookDataRec *>(call)->type) == XtHsetValues)
        updates++;
}
}  // namespace

int main(int argc, char **argv)
{
    MotifApplication *app = new MotifApplication(&argc, argv, "fixedlabel_bench");
    Widget shell = XtAppCreateShell("bench", "hvk", topLevelShellWidgetClass, app->getDisplay(), nullptr, 0);
    MotifLineForm *holder = new MotifLineForm(shell, "holder");
    auto *time = new MotifTimeDisplay(holder, "elapsed", 0, 'L');
    *holder += time;
    auto *count = new MotifFixedIntDisplay(holder, "count", 0, 5, 0, 'L');
    *holder += count;
    holder->Arrange('C', 0);
    XtRealizeWidget(shell);
    app->ProcessAllEventsAndReturn();
    // Added after the window is realized and its events are handled, so the hook is not called for
    // the set-up.
    XtAddCallback(XtHooksOfDisplay(app->getDisplay()), XtNchangeHook, hook, nullptr);

    const int calls = 100000;
    updates = 0;
    auto start = std::chrono::steady_clock::now();
    // Starts at 1 because the display was created with 0: each call brings a new value, and none
    // can be passed over as unchanged.
    for (int s = 1; s <= calls; s++)
        time->setTime(s);
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls;
    // 120000 updates in 100000 calls give 1.2, which still meets the target.
    double perTime = double(updates) / calls;
    std::printf("setTime: %d calls counting up from 0, mean %.2f us per call (target <= 20), "
                "%.3f label updates per call (target <= 1.2)\n",
                calls, us, perTime);

    updates = 0;
    start = std::chrono::steady_clock::now();
    for (int v = 1; v <= 99999; v++)
        count->setInt(v);
    double usInt = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / 99999;
    double perInt = double(updates) / 99999;
    std::printf("setInt: 0 to 99999, mean %.2f us per call, %.3f label updates per call (target <= 1.2)\n", usInt,
                perInt);
    // Removed before the widgets go, so the teardown no longer reaches the hook. The application
    // object goes last because its display is needed until then.
    XtRemoveCallback(XtHooksOfDisplay(app->getDisplay()), XtNchangeHook, hook, nullptr);
    delete holder;
    XtDestroyWidget(shell);
    delete app;
    // The mean time of setInt is printed but does not affect the exit status.
    return us <= 20 && perTime <= 1.2 && perInt <= 1.2 ? 0 : 1;
}
