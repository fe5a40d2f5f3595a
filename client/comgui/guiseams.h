// The seams between the GUI's controllers and its windows: the prompts, the window factory and the application interface.
#pragma once
#include "common/ut/hvtypes.h"

class DcgBaseController;
class DcgHelp;
struct loginStruct_t;

// What a controller sees of a top-level window.
class GuiWindow {
public:
    virtual ~GuiWindow() = default;
    virtual void ciHideWindow() = 0;
    virtual void ciShowWindow() = 0;
    virtual void ciWindowToFront() = 0;
    virtual int ciListenToInforms(unsigned short code, void *data) = 0;
    // The controller the window sends its informs to.
    virtual void ciSetController(DcgBaseController *controller) = 0;
};

// The start-up box: shown when made, removed when deleted.
class GuiStartupBox {
public:
    virtual ~GuiStartupBox() = default;
    // Shows the text at once, while start-up keeps the event loop waiting.
    virtual void ciChangeMsgLine(const char *text) = 0;
};

// The trace console.
class GuiTraceWindow {
public:
    virtual ~GuiTraceWindow() = default;
    virtual void ciSetController(DcgBaseController *controller) = 0;
    virtual void ciInitializeConsole() = 0;
    virtual void ciOutputString(const char *text) = 0;
};

// One entry point per modal dialog. Each waits for the user and answers as its dialog does: 0
// for OK (log in), 101 for Cancel, unless said otherwise. The one object in use is the one made
// last (guiPrompts()).
class GuiPrompts {
public:
    GuiPrompts();
    virtual ~GuiPrompts();
    // A message box (kinds 1 error, 2 question OK/Cancel, 3 information, 4 question Yes/No; a
    // null title is the program's name): 1 for the first button, else 0. An empty text or
    // another kind shows nothing (1 for kinds 1 and 3, else 0).
    virtual int alertString(const char *text, int kind, const char *title) = 0;
    // The same with the catalogue text of msgno.
    virtual int alertNLS(unsigned short msgno, int kind, const char *title) = 0;
    // Log-on: the user name field starts with user; with wantPassword the password field is
    // open. The fields go back into the buffers within their sizes.
    virtual int doLoginDialog(char *user, uint16 userSize, char *password, uint16 passwordSize,
                              hvBool_t wantPassword) = 0;
    virtual int doPassword(const char *node, char *password, uint16 size) = 0;
    // Old, new and verification password, upper-cased; expired selects the heading.
    virtual int doChangePassword(const char *node, char *oldPassword, char *newPassword, uint16 size,
                                 hvBool_t expired) = 0;
    virtual int doOpenRegistration(const char *node, char *password, uint16 size, char *contact,
                                   uint16 contactSize) = 0;
    virtual int doConnectionInfo(loginStruct_t *block) = 0;
    // The option-error dialog: where the option files are wrong.
    virtual void doPreferencesError(const char *fileName, const char *text1, const char *text2,
                                    const char *message, const char *lineNumber) = 0;
    // The about box; returns after OK.
    virtual void doAboutBox() = 0;
    // The directory chooser: 0 with the chosen directory in path (no final "/"), 101 with path
    // emptied. second is handed to the chooser's box.
    virtual int selectPath(char *path, const char *second) = 0;
};

// The factory of every window and help object the controllers and start-up create.
class GuiWindows {
public:
    GuiWindows();
    virtual ~GuiWindows();
    virtual GuiStartupBox *createStartupBox() = 0;
    virtual DcgHelp *createHelp(const char *volumePattern, const char *gettingStartedPattern) = 0;
    // The hub's large and small forms, shown; data is the application object their informs carry.
    virtual GuiWindow *createHubLarge(void *data) = 0;
    virtual GuiWindow *createHubSmall(void *data) = 0;
    // Shown at its remembered geometry; null when it cannot be made.
    virtual GuiTraceWindow *createTraceWindow() = 0;
};

// The application as controllers use it: the busy cursor and the event loop.
class GuiApp {
public:
    GuiApp();
    virtual ~GuiApp();
    virtual void startWaitingCursor() = 0;
    virtual void endWaitingCursor() = 0;
    // Lets the display catch up on every n-th call.
    virtual void update(int n) = 0;
    virtual void processAllEvents() = 0;
    // Redraws what is exposed at once.
    virtual void switchProcess() = 0;
    // Runs destroy(object) once the event handler now running has returned.
    virtual void deferDelete(void (*destroy)(void *), void *object) = 0;
    // The application object, passed as the data of the hub's informs.
    virtual void *applicationData() = 0;
};

// The objects in use; null before one is made.
GuiPrompts *guiPrompts();
GuiWindows *guiWindows();
GuiApp *guiApp();
