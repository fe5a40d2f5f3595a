// The seams between the GUI's controllers and its windows: the prompts, the window factory and the application interface.
#pragma once
#include "client/comgui/backup/dcgaropt.h"
#include "client/comgui/backup/dcgbaopt.h"
#include "client/comgui/restore/dcgrestopt.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvtypes.h"

// What the prompts answer besides 0: the user cancelled, or (the set-user dialog) chose the
// user's own node and owner.
enum { PROMPT_CANCEL = (int)RC_USER_QUIT, PROMPT_OWN_DATA = (int)RC_MORE_DATA };

class DcgBaseController;
class DcgClientFileSystemTree;
class DcgServerFileSystemTree;
class DcgDateTime;
class DcgFileSystemTree;
class DcgHelp;
class DcgServerFileSystemTree;
struct DcgBackupStatus;
struct DcgRestoreStatus;
struct FailedObjInfo;
struct LinkedList_t;
struct loginStruct_t;
struct nfDate;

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

// What the backup controller sees of its selection window.
class BackupWindowIf : public GuiWindow {
public:
    // The kinds' texts are taken from the first record only; later records replace the values.
    virtual void ciInitializeOptions(DcgBaOptions options) = 0;
    virtual DcgBaOptions ciGetOptions() = 0;
    virtual void ciInitializeWindowItems() = 0;
    // Installs the tree (not owned) and shows the window.
    virtual void ciInitializeListboxes(DcgClientFileSystemTree *tree) = 0;
    virtual void ciStatusMessage(char *text) = 0;
    virtual void ciUpdateFilterStatusButton(int active) = 0;
};

// What the management class controller sees of the policy information window.
class PolicyWindowIf : public GuiWindow {
public:
    // Fills every widget from the controller set before.
    virtual void ciInitializeWindowItems() = 0;
};

// What the archive-delete controller sees of its selection window.
class ArchiveDeleteWindowIf : public GuiWindow {
public:
    virtual void ciInitializeWindowItems() = 0;
    // Installs the archive tree (not owned) and shows the window.
    virtual void ciInitializeListboxes(DcgServerFileSystemTree *tree) = 0;
    virtual void ciStatusMessage(char *text) = 0;
    virtual void ciUpdateFilterStatusButton(int active) = 0;
};

// What the retrieve controller sees of its selection window.
class RetrieveWindowIf : public GuiWindow {
public:
    // The controller's record (not owned); the options button edits it through a copy.
    virtual void ciInitializeOptions(DcgRestOptions *options) = 0;
    virtual DcgRestOptions *ciGetOptions() = 0;
    virtual void ciInitializeWindowItems() = 0;
    // Installs the archive tree (not owned) and shows the window.
    virtual void ciInitializeListboxes(DcgServerFileSystemTree *tree) = 0;
    virtual void ciStatusMessage(char *text) = 0;
    virtual void ciUpdateFilterStatusButton(int active) = 0;
};

// What the restore controller sees of its selection window.
class RestoreWindowIf : public GuiWindow {
public:
    // The controller's record (not owned); the options button edits it through a copy.
    virtual void ciInitializeOptions(DcgRestOptions *options) = 0;
    virtual DcgRestOptions *ciGetOptions() = 0;
    // The point-in-time date and its in-use flag (the controller's, not owned) and whether the
    // server can restore a point in time.
    virtual void ciInitializeWindowItems(DcgDateTime *date, hvBool_t *inUse, hvBool_t allowed) = 0;
    // Installs the tree (not owned): the first time (primed 0) with the layout read and the
    // window shown, afterwards a refill of the lists of the shown window.
    virtual void ciInitializeListboxes(DcgServerFileSystemTree *tree, hvBool_t primed) = 0;
    // Forgets the tree and everything kept of it, before the controller deletes it.
    virtual void ciClearListboxes() = 0;
    virtual void ciStatusMessage(char *text) = 0;
    virtual void ciUpdateFilterStatusButton(int active) = 0;
};

// A progress window's button state, carried over when the compact and detailed forms switch.
struct DActivStatusVariables {
    uint32_t stopRequested = 0;
    uint32_t complete = 0;
    uint32_t skipPending = 0;
};

// What the activity controller sees of a backup-kind progress window (compact or detailed).
class ActivityWindowIf : public GuiWindow {
public:
    // Shows the fields flags names and processes pending events: 101 when Stop was pressed since
    // the last update, else 140. The window may be replaced during the call (More, Less): it is
    // then not touched again once the call has returned.
    virtual int ciUpdateBackupStatus(const DcgBackupStatus &record, unsigned int flags) = 0;
    // Stop becomes Close.
    virtual void ciActionComplete() = 0;
    // Titles, labels and help by operation (2 backup, 3 archive, 4 archive delete).
    virtual void ciAdjustNLS(int operation) = 0;
    // 1 sending, 2 receiving, 0 idle.
    virtual void ciSessionFeedBack(uint32_t state) = 0;
    virtual DActivStatusVariables ciGetState() = 0;
    virtual void ciSetState(DActivStatusVariables state) = 0;
};

// What the activity controller sees of a restore-kind progress window (compact or detailed),
// shared by restore and retrieve. The state words are stop requested, finished and skipping.
class RestActivityWindowIf : public GuiWindow {
public:
    // As ciUpdateBackupStatus, for the restore record.
    virtual int ciUpdateRestoreStatus(const DcgRestoreStatus &record, unsigned int flags) = 0;
    // Stop becomes OK; the next press closes.
    virtual void ciActionComplete() = 0;
    // Titles, labels and help by operation (5 restore, 6 retrieve).
    virtual void ciAdjustNLS(int operation) = 0;
    // 1 sending, 2 receiving, 0 idle.
    virtual void ciSessionFeedBack(uint32_t state) = 0;
    virtual DActivStatusVariables ciGetState() = 0;
    virtual void ciSetState(DActivStatusVariables state) = 0;
    // Draws what updates left undrawn (the window may draw at most so many times a second);
    // the sink calls it before it asks the user something.
    virtual void ciFlushDisplay() {}
};

// What a controller sees of the failed-objects window.
class FailedListIf : public GuiWindow {
public:
    // Rows are FailedObjInfo records of the list (not owned; the list outlives the window).
    virtual void ciInitListView(LinkedList_t *failedList) = 0;
    virtual void ciInsertItemToListView(FailedObjInfo *row) = 0;
};

// What the archive controller sees of its selection window.
class ArchiveWindowIf : public GuiWindow {
public:
    // A copy of the whole record; the lists stay the controller's.
    virtual void ciInitializeOptions(DcgArOptions options) = 0;
    // The record with the description field's text (at most 255 characters).
    virtual DcgArOptions ciGetOptions() = 0;
    // The first description in the field; the selector button only with the description query.
    virtual void ciInitializeWindowItems() = 0;
    // Installs the tree (not owned) and shows the window.
    virtual void ciInitializeListboxes(DcgClientFileSystemTree *tree) = 0;
    virtual void ciStatusMessage(char *text) = 0;
    virtual void ciUpdateFilterStatusButton(int active) = 0;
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
    // The about box, over the window whose menu asked for it (null: none); returns after OK.
    virtual void doAboutBox(GuiWindow *owner) = 0;
    // The directory chooser: 0 with the chosen directory in path (no final "/"), 101 with path
    // emptied. second is handed to the chooser's box.
    virtual int selectPath(char *path, const char *second) = 0;
    // The estimation dialog over a tree's selection, opened over parent; returns after it
    // closes. 0. The base shows nothing.
    virtual int doEstimation(GuiWindow *parent, DcgFileSystemTree *tree);
    // The mount prompt for object name, with two lines of text; offerThird and offerFourth open
    // the third and fourth answers. 908 to 912 by the answer chosen, 101 for Cancel. The base
    // cancels.
    virtual int doMountPrompt(const char *name, const char *text1, const char *text2, hvBool_t offerThird,
                              hvBool_t offerFourth, GuiWindow *parent);
    // The backup options over options: 0 with options changed, 101 leaving them. The base cancels.
    virtual int doBackupOptions(GuiWindow *parent, DcgBaOptions *options);
    // The file-space delete dialog over the tree (not owned): its Delete sends 3601 to the
    // controller while the dialog is up, then 0; 101 for Cancel. The base cancels.
    virtual int ciDoFilespaceDelete(DcgBaseController *controller, DcgServerFileSystemTree *tree);
    // The file-exists prompt of a restore or retrieve (with accessDenied, the write-protected
    // form): 141 replace, 142 do not replace, 904 and 905 the same for every later object, 101
    // stop. The local side names the file that exists, the server side the server's object.
    // The base stops.
    virtual int ciDoFileExists(const char *fileName, const char *localDir, const char *localDate,
                               const char *localSize, const char *serverName, const char *serverDate,
                               const char *serverSize, hvBool_t accessDenied, GuiWindow *parent);
    // The destination dialog over options (operation 6: the retrieve texts): 0 with the record
    // rewritten, 101 leaving it byte for byte. The base cancels.
    virtual int ciDoRestoreDestination(DcgRestoreDestOptions *options, GuiWindow *parent);
    // The restore options dialog (operation 6: the retrieve texts): 0 with the record rewritten,
    // 101 leaving it. What forcedMask names cannot be changed. The base cancels.
    virtual int ciDoRestoreOptions(DcgRestOptions *options, GuiWindow *parent);
    // The point-in-time dialog: 0 with date (second 59) and pitOn set, 101 leaving both. The base
    // cancels.
    virtual int ciDoPitRestore(DcgDateTime *date, hvBool_t &pitOn, GuiWindow *parent);
    // The restartable restores, rows of RestartSessionRow: 0 restart, 923 delete, each with the
    // chosen row's index in *index; 101 cancel. The base cancels.
    virtual int ciDoRestartable(LinkedList_t *rows, unsigned int *index, GuiWindow *parent);
    // The date-range dialog over dates[0] and dates[1] and the date mode (1-5): OK writes the two
    // dates (seconds 0 and 59) and the mode, Cancel nothing; 0 either way. The base leaves them.
    virtual int ciDoSetDateDialog(GuiWindow *parent, nfDate *dates, const char *caption,
                                  unsigned char *dateMode);
    // The archive options over options: 0 with compression, compress always, delete files, the
    // override and the class entry changed; 101 leaving them. The base cancels.
    virtual int doArchiveOptions(GuiWindow *parent, DcgArOptions *options);
    // The description selector over the texts of descriptions: the 0-based index picked, or -1
    // for Cancel (the base's answer).
    virtual int doSelectDescription(GuiWindow *parent, LinkedList_t *descriptions);
    // The set-user dialog over node and owner (65-byte buffers): 0 after Set with the typed
    // names (at most 63 bytes each), 140 for the user's own data and 101 for Cancel, both leaving
    // the buffers. The base cancels.
    virtual int ciDoSetUser(char *node, char *owner);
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
    // The backup selection window, not yet shown; deleted by destroyWindow. Null when it cannot be
    // made (the base makes none).
    virtual BackupWindowIf *createBackupWindow();
    // The backup-kind progress windows, detailed and compact, shown; null when none can be made
    // (the base makes none). Deleted by destroyWindow.
    virtual ActivityWindowIf *createActivityHigh(GuiWindow *owner);
    virtual ActivityWindowIf *createActivityLow(GuiWindow *owner);
    // The failed-objects window, shown; null when none can be made.
    virtual FailedListIf *createFailedList(GuiWindow *owner);
    // The policy information window, shown; null when none can be made (the base makes none).
    virtual PolicyWindowIf *createPolicyInfo();
    // The archive selection window, not yet shown; deleted by destroyWindow. Null when it cannot
    // be made (the base makes none).
    virtual ArchiveWindowIf *createArchiveWindow();
    // The archive-delete selection window, not yet shown; deleted by destroyWindow. Null when it
    // cannot be made (the base makes none).
    virtual ArchiveDeleteWindowIf *createArchiveDeleteWindow();
    // The retrieve selection window, not yet shown; deleted by destroyWindow. Null when it cannot
    // be made (the base makes none).
    virtual RetrieveWindowIf *createRetrieveWindow();
    // The restore-kind progress windows, detailed and compact, shown; null when none can be made
    // (the base makes none). Deleted by destroyWindow.
    virtual RestActivityWindowIf *createRestActivityHigh(GuiWindow *owner);
    virtual RestActivityWindowIf *createRestActivityLow(GuiWindow *owner);
    // The restore selection window, not yet shown; deleted by destroyWindow. Null when it cannot
    // be made (the base makes none).
    virtual RestoreWindowIf *createRestoreWindow();

    // The access rules window, shown at its remembered geometry (its informs go to the controller
    // set with ciSetController); null when none can be made (the base makes none).
    virtual GuiWindow *createAuthorisationWindow(GuiWindow *owner);
    // Destroys a window this factory made (the base deletes it).
    virtual void destroyWindow(GuiWindow *window);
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

// hvk's login hook: the session's requests answered through guiPrompts() (0 when none is made).
uint32 guiLoginCallback(uint16 request, loginStruct_t *block);
// Registers hvk's host record (common/ut/hvhost.h): guiLoginCallback and the window framework's
// refresh (null: none).
void guiInstallHost(void (*switchProcess)(int));

// The objects in use; null before one is made.
GuiPrompts *guiPrompts();
GuiWindows *guiWindows();
GuiApp *guiApp();
