// DTraceWindow: the console that shows trace output, with start/stop and save.
#pragma once
#include "client/unx/motif/shared/dbasewin.h"

class DcgTraceController;
class MotifPushButton;
class MotifText;

class DTraceWindow : public DBaseWindow, public GuiTraceWindow {
public:
    // Made and shown at its remembered geometry "TraceConsole"; null when it cannot be made.
    static DTraceWindow *ciCreateTraceWindow(MotifComponent *parent);
    void ciSetController(DcgBaseController *c) override;
    void ciInitializeConsole() override {}
    void ciOutputString(const char *text) override;
    // The start/stop button: switches tracing and labels itself 15907 while on, 15906 while off.
    void HandleStartStop();
    // Proposes <cwd>/trace.log in the file selection box; a failed save shows 5107.
    void HandleSave();
    // Saves into path (after the box): 0, or -1 after message 5107.
    int ciSaveTo(const char *path);
    MotifPushButton *getStartStop() { return startStop; }
    MotifText *getText() { return textArea; }

private:
    explicit DTraceWindow(MotifComponent *parent);
    static void StartStopCb(Widget w, XtPointer data, XtPointer call);
    static void save_cb(Widget w, XtPointer data, XtPointer call);
    DcgTraceController *traceController = nullptr;
    MotifPushButton *startStop = nullptr;
    MotifText *textArea = nullptr;
};
