// The trace controller: console callback, line store, start/stop and save.
#include <cstring>
#include <string>
#include "client/comgui/hub/dcgtrace.h"
#include "client/comgui/shared/dcgtxtstore.h"
#include "client/comgui/hub/guiseams.h"
#include "common/ut/hvrc.h"

// Receives trace text through a console callback, shows it in a window and keeps it line by line
// for saving. The init message makes the window and empties the store; text that arrives before
// then is dropped. The store's last line stays open, and the next piece of text extends it.
DcgTraceController::DcgTraceController(DcgBaseController *p) : parent(p), store(std::make_unique<TextStoreClass>())
{
    store->addLine("");
}

DcgTraceController::~DcgTraceController()
{
    // The store goes before the window, as it always has.
    store.reset();
    window.reset();
}

int DcgTraceController::cgTraceCallbackInterface(trConsoleMsg_t kind, char *text, void *controller)
{
    // The untyped pointer must be the controller that was registered with the callback.
    return controller ? static_cast<DcgTraceController *>(controller)->cgTraceCallbackRoutine(kind, text) : 0;
}

int DcgTraceController::cgTraceCallbackRoutine(trConsoleMsg_t kind, char *text)
{
    switch (kind) {
    case trConsInit:
        return cgMsgInit(kind, text);
    case trConsText:
        return cgMsgString(kind, text);
    default:
        return 0;
    }
}

int DcgTraceController::cgMsgInit(trConsoleMsg_t, char *)
{
    // Set only after success, so a failed window creation is tried again at the next init message.
    if (initialised)
        return 0;
    GuiWindows *windows = guiWindows();
    window.reset(windows ? windows->createTraceWindow() : nullptr);
    if (!window)
        return RC_NO_MEMORY;
    window->ciSetController(this);
    window->ciInitializeConsole();
    store->deleteAllLines();
    store->addLine("");
    initialised = 1;
    return 0;
}

int DcgTraceController::cgMsgString(trConsoleMsg_t, char *text)
{
    if (!window || !text)
        return 0;
    window->ciOutputString(text);
    int last = store->getNumberOfLines() - 1;
    // With "ab" as the last line, the text "c\n" makes it "abc " and opens an empty line. Text is
    // not split: "x\ny" is stored as "x y".
    std::string joined = std::string(store->getLine(last)) + text;
    bool newLine = joined.find('\n') != std::string::npos;
    for (char &c : joined)
        if (c == '\n')
            c = ' ';
    store->changeLine(last, joined.c_str());
    if (newLine)
        store->addLine("");
    return 0;
}

int DcgTraceController::cgStartStopTracing()
{
    if (tracing) {
        tracing = 0;
        trStopTracing();
    } else {
        tracing = 1;
        trStartTracing();
    }
    return tracing;
}

int DcgTraceController::cgSaveTraceMessages(const char *fileName)
{
    // Without a window no text was collected, so no file is written.
    if (!window || !store)
        return 0;
    // Trace text can hold private data: the file is the user's alone.
    return store->saveToFile(fileName, 0600);
}
