// DcgTraceController: trace output sent to the console goes to the trace window and a line store that can be saved.
#pragma once
#include <memory>
#include "client/comgui/shared/dcgctrl.h"
#include "common/ut/trace.h"

class GuiTraceWindow;
class TextStoreClass;

class DcgTraceController : public DcgBaseController {
public:
    explicit DcgTraceController(DcgBaseController *parent);
    ~DcgTraceController() override;
    int cgListenToInforms(unsigned short code, void *data) override
    {
        (void)code;
        (void)data;
        return 0;
    }
    // The function given to trInstallConsoleCallback, with the controller as data.
    static int cgTraceCallbackInterface(trConsoleMsg_t kind, char *text, void *controller);
    virtual int cgTraceCallbackRoutine(trConsoleMsg_t kind, char *text);
    // Once: opens the trace window (102 when it cannot be made).
    virtual int cgMsgInit(trConsoleMsg_t kind, char *text);
    // Shows the text and appends it to the store's last line; a new line in it starts the next.
    virtual int cgMsgString(trConsoleMsg_t kind, char *text);
    // Suspends or resumes trace output; answers the new state (1 on).
    virtual int cgStartStopTracing();
    // Writes the collected lines (mode 0600, through a temporary): 0 or -1; 0 when nothing came yet.
    virtual int cgSaveTraceMessages(const char *fileName);

    int cgGetTracingState() const { return tracing; }
    TextStoreClass *cgGetStore() { return store.get(); }
    GuiTraceWindow *cgGetWindow() { return window.get(); }

private:
    DcgBaseController *parent = nullptr;
    std::unique_ptr<TextStoreClass> store; // ends with the line being filled
    std::unique_ptr<GuiTraceWindow> window;
    int initialised = 0;
    int tracing = 1;
};
