// The seams' current objects: each registers itself when made and leaves when deleted.
#include "client/comgui/hub/guiseams.h"

namespace {
GuiPrompts *currentPrompts = nullptr;
GuiWindows *currentWindows = nullptr;
GuiApp *currentApp = nullptr;
}  // namespace

GuiPrompts::GuiPrompts() { currentPrompts = this; }
GuiPrompts::~GuiPrompts()
{
    if (currentPrompts == this)
        currentPrompts = nullptr;
}

GuiWindows::GuiWindows() { currentWindows = this; }
GuiWindows::~GuiWindows()
{
    if (currentWindows == this)
        currentWindows = nullptr;
}

GuiApp::GuiApp() { currentApp = this; }
GuiApp::~GuiApp()
{
    if (currentApp == this)
        currentApp = nullptr;
}

GuiPrompts *guiPrompts() { return currentPrompts; }
GuiWindows *guiWindows() { return currentWindows; }
GuiApp *guiApp() { return currentApp; }

int GuiPrompts::doEstimation(GuiWindow *, DcgFileSystemTree *) { return 0; }

int GuiPrompts::doMountPrompt(const char *, const char *, const char *, hvBool_t, hvBool_t, GuiWindow *)
{
    return PROMPT_CANCEL;
}

int GuiPrompts::doBackupOptions(GuiWindow *, DcgBaOptions *) { return PROMPT_CANCEL; }

int GuiPrompts::ciDoFilespaceDelete(DcgBaseController *, DcgServerFileSystemTree *) { return PROMPT_CANCEL; }
int GuiPrompts::ciDoFileExists(const char *, const char *, const char *, const char *, const char *, const char *,
                               const char *, hvBool_t, GuiWindow *)
{
    return PROMPT_CANCEL;
}

int GuiPrompts::ciDoRestoreDestination(DcgRestoreDestOptions *, GuiWindow *) { return PROMPT_CANCEL; }

int GuiPrompts::ciDoRestoreOptions(DcgRestOptions *, GuiWindow *) { return PROMPT_CANCEL; }

int GuiPrompts::ciDoPitRestore(DcgDateTime *, hvBool_t &, GuiWindow *) { return PROMPT_CANCEL; }

int GuiPrompts::ciDoRestartable(LinkedList_t *, unsigned int *, GuiWindow *) { return PROMPT_CANCEL; }

int GuiPrompts::ciDoSetDateDialog(GuiWindow *, nfDate *, const char *, unsigned char *) { return 0; }

int GuiPrompts::doArchiveOptions(GuiWindow *, DcgArOptions *) { return PROMPT_CANCEL; }

int GuiPrompts::doSelectDescription(GuiWindow *, LinkedList_t *) { return -1; }

BackupWindowIf *GuiWindows::createBackupWindow() { return nullptr; }

ActivityWindowIf *GuiWindows::createActivityHigh(GuiWindow *) { return nullptr; }

ActivityWindowIf *GuiWindows::createActivityLow(GuiWindow *) { return nullptr; }

FailedListIf *GuiWindows::createFailedList(GuiWindow *) { return nullptr; }

PolicyWindowIf *GuiWindows::createPolicyInfo() { return nullptr; }
ArchiveWindowIf *GuiWindows::createArchiveWindow() { return nullptr; }

ArchiveDeleteWindowIf *GuiWindows::createArchiveDeleteWindow() { return nullptr; }

RetrieveWindowIf *GuiWindows::createRetrieveWindow() { return nullptr; }

RestActivityWindowIf *GuiWindows::createRestActivityHigh(GuiWindow *) { return nullptr; }

RestActivityWindowIf *GuiWindows::createRestActivityLow(GuiWindow *) { return nullptr; }

void GuiWindows::destroyWindow(GuiWindow *window) { delete window; }

RestoreWindowIf *GuiWindows::createRestoreWindow() { return nullptr; }

int GuiPrompts::ciDoSetUser(char *, char *) { return PROMPT_CANCEL; }

GuiWindow *GuiWindows::createAuthorisationWindow(GuiWindow *) { return nullptr; }
