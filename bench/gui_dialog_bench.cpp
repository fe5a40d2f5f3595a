// Builds, places, exposes and deletes the demo dialog 50 times; prints construction, time to first expose and deletion per dialog, and the memory growth, beside their targets.
// usage: test/tools/with-xvfb.sh build/bench/gui_dialog_bench
#include <Xm/Xm.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <vector>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/framework/motaction.h"
#include "client/unx/motif/framework/motmsg.h"
#include "test/gui/doubles/doubles.h"
#include "test/tools/dialogdemo/demodialog.h"

namespace {
const int cycles = 50;
const double targetShowMs = 100.0;        // construction + first expose: a window within a tenth of a second
const double targetGrowthBytes = 1 << 20; // one leaked dialog is about 100 KB

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

int exposed = 0;
bool timedOut = false;
void onExpose(Widget, XtPointer, XEvent *event, Boolean *)
{
    if (event->type == Expose)
        exposed = 1;
}
void giveUp(XtPointer, XtIntervalId *)
{
    timedOut = true;
    exposed = 1;
}

// Bytes the allocator has handed out and not taken back.
double heapInUse() { return double(mallinfo2().uordblks); }

int countWidgets(Widget w)
{
    int n = 1;
    if (XtIsComposite(w)) {
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &count, nullptr);
        for (Cardinal i = 0; i < count; i++)
            n += countWidgets(children[i]);
    }
    return n;
}

struct Cycle {
    double build, expose, remove;
};

// One dialog: built, placed, waited for until it is first exposed, deleted and settled.
bool cycle(MotifApplication *app, Cycle *c, int *widgets)
{
    DemoDialog d;
    Clock::time_point t0 = Clock::now();
    demoDialogBuild(app, DemoDialogCallbacks(), &d);
    Clock::time_point t1 = Clock::now();
    exposed = 0;
    // The form is covered by its children; the button row's last button is drawn last of all.
    MotifDialogBoxActionArea *area = d.dialog->getActionArea();
    XtAddEventHandler(area->getButton(area->getButtonCount() - 1)->getWidget(), ExposureMask, False, onExpose,
                      nullptr);
    XtIntervalId guard = XtAppAddTimeOut(app->getAppContext(), 10000, giveUp, nullptr);
    d.dialog->manageAt(40, 40, 0, 0);
    app->ProcessEventAndWaitFor(&exposed);
    Clock::time_point t2 = Clock::now();
    if (timedOut)
        return false;
    XtRemoveTimeOut(guard);
    if (widgets)
        *widgets = countWidgets(d.dialog->getShellWidget());
    delete d.dialog;
    app->ProcessAllEventsAndReturn();
    XSync(app->getDisplay(), False);
    Clock::time_point t3 = Clock::now();
    *c = {ms(t0, t1), ms(t1, t2), ms(t2, t3)};
    return true;
}

void row(const char *what, std::vector<double> v, const char *target)
{
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    std::printf("  %-28s mean %7.2f ms  median %7.2f ms  max %7.2f ms  %s\n", what, sum / double(v.size()),
                v[v.size() / 2], v.back(), target);
}
}  // namespace

int main(int argc, char **argv)
{
    MotifApplication *app = new MotifApplication(&argc, argv, "gui_dialog_bench");
    if (!app->getDisplay()) {
        std::fputs("gui_dialog_bench: no display (run it under test/tools/with-xvfb.sh)\n", stderr);
        return 1;
    }
    bool catalogue = hvGuiOpenCatalogue();
    MotifMessageSetFunction(dUnxTextGetCB, app);

    // The first dialog loads fonts, icons and class records once; it is not counted.
    Cycle warm;
    int widgets = 0;
    if (!cycle(app, &warm, &widgets)) {
        std::fputs("gui_dialog_bench: the dialog was never exposed\n", stderr);
        return 1;
    }
    double heapBefore = heapInUse();
    std::vector<double> build, expose, remove, shown;
    double heapHalf = heapBefore;
    for (int i = 0; i < cycles; i++) {
        if (i == cycles / 2)
            heapHalf = heapInUse();
        Cycle c;
        if (!cycle(app, &c, nullptr)) {
            std::fputs("gui_dialog_bench: a dialog was never exposed\n", stderr);
            return 1;
        }
        build.push_back(c.build);
        expose.push_back(c.expose);
        remove.push_back(c.remove);
        shown.push_back(c.build + c.expose);
    }
    double growth = heapInUse() - heapBefore;

    std::printf("gui_dialog_bench: demo dialog (%d widgets), %d cycles after one warm-up%s\n", widgets, cycles,
                catalogue ? "" : ", no catalogue");
    std::printf("  first dialog: construction %.2f ms, first expose %.2f ms, deletion %.2f ms\n", warm.build,
                warm.expose, warm.remove);
    row("construction", build, "");
    row("time to first expose", expose, "");
    row("deletion", remove, "");
    char target[64];
    std::snprintf(target, sizeof target, "target <= %.0f ms: %s", targetShowMs,
                  shown[shown.size() / 2] <= targetShowMs ? "met" : "MISSED");
    row("construction + first expose", shown, target);
    std::printf("  heap growth over %d cycles    %8.1f KB (%.2f KB per dialog)  target <= %.0f KB: %s\n", cycles,
                growth / 1024.0, growth / 1024.0 / cycles, targetGrowthBytes / 1024.0,
                growth <= targetGrowthBytes ? "met" : "MISSED");
    // Caches filled once grow the first half only; a leak grows both halves alike.
    std::printf("  of which in the second half   %8.1f KB\n", (heapInUse() - heapHalf) / 1024.0);
    MotifMessageSetFunction(nullptr, nullptr);
    hvGuiCloseCatalogue();
    delete app;
    return 0;
}
