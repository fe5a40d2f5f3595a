// Fakes of the GUI's seams for controller tests without X: scripted prompts, recording windows and a counting application.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>
#include "client/comgui/shared/dcghelp.h"
#include "client/comgui/hub/guiseams.h"

// One answer of a scripted dialog: its return value and what the user typed into its fields.
struct ScriptedAnswer {
    int rc = 0;
    std::string user;          // log-on: the user-name field
    std::string password;      // log-on, password, registration: the password field
    std::string oldPassword;   // change password
    std::string newPassword;
    std::string verify;        // change password, registration
    std::string contact;
    std::string path;          // directory chooser
    // Runs while the dialog "waits" (as a nested event loop would deliver informs).
    std::function<void()> during;
};

// What a prompt showed.
struct ShownPrompt {
    std::string call;          // "alertString", "alertNLS", "login", "password", "change", ...
    int msgno = 0;             // alertNLS: the message number
    std::string text;          // alertString: the text; alertNLS: the catalogue text
    int kind = 0;
    std::string title;
    std::string node;          // dialogs: the node name shown
};

// Every modal entry point answers from one queue, in order (an empty queue: OK, rc 0 and for
// message boxes the first button) and records what it showed.
class ScriptedPrompts : public GuiPrompts {
public:
    std::deque<ScriptedAnswer> answers;
    std::vector<ShownPrompt> shown;
    // Queues an answer that is only a return value.
    void push(int rc)
    {
        ScriptedAnswer a;
        a.rc = rc;
        answers.push_back(a);
    }
    // The box answers 1 for the first button; queued rc values are used as the box's answer.
    int alertString(const char *text, int kind, const char *title) override;
    int alertNLS(unsigned short msgno, int kind, const char *title) override;
    int doLoginDialog(char *user, uint16 userSize, char *password, uint16 passwordSize, hvBool_t wantPassword) override;
    int doPassword(const char *node, char *password, uint16 size) override;
    int doChangePassword(const char *node, char *oldPassword, char *newPassword, uint16 size, hvBool_t expired) override;
    int doOpenRegistration(const char *node, char *password, uint16 size, char *contact, uint16 contactSize) override;
    int doConnectionInfo(loginStruct_t *block) override;
    void doPreferencesError(const char *fileName, const char *text1, const char *text2, const char *message,
                            const char *lineNumber) override;
    void doAboutBox(GuiWindow *owner) override;
    int selectPath(char *path, const char *second) override;

    // The message numbers of the alertNLS calls, in order.
    std::vector<int> messages() const;
    ScriptedAnswer next(int defaultRc);
};

class FakeWindow : public GuiWindow {
public:
    explicit FakeWindow(std::string k) : kind(std::move(k)) {}
    void ciHideWindow() override { hides++, visible = false; }
    void ciShowWindow() override { shows++, visible = true; }
    void ciWindowToFront() override { fronts++; }
    int ciListenToInforms(unsigned short code, void *) override
    {
        informs.push_back(code);
        return 0;
    }
    void ciSetController(DcgBaseController *c) override { controller = c; }
    std::string kind;
    DcgBaseController *controller = nullptr;
    int hides = 0, shows = 0, fronts = 0;
    bool visible = true;
    std::vector<unsigned short> informs;
    void *data = nullptr;
};

class FakeTraceWindow : public GuiTraceWindow {
public:
    void ciSetController(DcgBaseController *c) override { controller = c; }
    void ciInitializeConsole() override { initialised++; }
    void ciOutputString(const char *text) override { output += text; }
    DcgBaseController *controller = nullptr;
    int initialised = 0;
    std::string output;
};

class FakeStartupBox : public GuiStartupBox {
public:
    explicit FakeStartupBox(std::vector<std::string> *log) : lines(log) { lines->push_back("<shown>"); }
    ~FakeStartupBox() override { lines->push_back("<removed>"); }
    void ciChangeMsgLine(const char *text) override { lines->push_back(text ? text : ""); }
    std::vector<std::string> *lines;
};

class FakeHelp : public DcgHelp {
public:
    FakeHelp(const char *v, const char *g) : DcgHelp(v, g) {}
    void cgDisplayHelpSection(const char *location) override { calls.push_back(std::string("section ") + (location ? location : "")); }
    void cgDisplayHelp(const char *location) override { calls.push_back(std::string("help ") + (location ? location : "")); }
    void cgDisplayHelpOnHelp() override { calls.push_back("onhelp"); }
    void cgDisplayGettingStarted() override { calls.push_back("gettingstarted"); }
    void cgReInitialize() override
    {
        calls.push_back("reinit");
        DcgHelp::cgReInitialize();
    }
    void cgQuitHelp() override { calls.push_back("quit"); }
    std::vector<std::string> calls;
};

// Makes fake windows and keeps them (the windows are owned here: controllers never delete the hub).
class RecordingWindows : public GuiWindows {
public:
    ~RecordingWindows() override;
    GuiStartupBox *createStartupBox() override { return new FakeStartupBox(&startupLines); }
    DcgHelp *createHelp(const char *volumePattern, const char *gettingStartedPattern) override;
    GuiWindow *createHubLarge(void *data) override;
    GuiWindow *createHubSmall(void *data) override;
    // The trace window is owned by its controller.
    GuiTraceWindow *createTraceWindow() override;
    bool failTraceWindow = false;
    std::vector<std::string> made;            // kinds in order of creation
    std::vector<FakeWindow *> hubs;
    std::vector<std::string> startupLines;    // "<shown>", the message lines, "<removed>"
    FakeTraceWindow *lastTrace = nullptr;
    FakeHelp *lastHelp = nullptr;
};

// Counts the calls the controllers make of the application.
class CountingApp : public GuiApp {
public:
    void startWaitingCursor() override { cursorOn++; }
    void endWaitingCursor() override { cursorOff++; }
    void update(int) override { updates++; }
    void processAllEvents() override { processed++; }
    void switchProcess() override { switches++; }
    void deferDelete(void (*destroy)(void *), void *object) override { deferred.push_back({destroy, object}); }
    void *applicationData() override { return this; }
    // Runs the deferred deletions, as the event loop would once the handler returned.
    void runDeferred();
    int cursorOn = 0, cursorOff = 0, updates = 0, processed = 0, switches = 0;
    std::vector<std::pair<void (*)(void *), void *>> deferred;
};
