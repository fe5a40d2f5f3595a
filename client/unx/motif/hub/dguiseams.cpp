// The real prompts and window factory.
#include <memory>
#include "client/unx/motif/hub/dabout.h"
#include "client/unx/motif/access/dauthwin.h"
#include "client/unx/motif/access/dsetuser.h"
#include "client/unx/motif/run/dbackprog.h"
#include "client/unx/motif/backup/darchopt.h"
#include "client/unx/motif/backup/darchwin.h"
#include "client/unx/motif/delete/dardelwin.h"
#include "client/unx/motif/restore/drtrvwin.h"
#include "client/unx/motif/backup/dbackopt.h"
#include "client/unx/motif/backup/dbackwin.h"
#include "client/unx/motif/run/dfailed.h"
#include "client/unx/motif/delete/dfsdel.h"
#include "client/unx/motif/restore/dfexist.h"
#include "client/unx/motif/restore/dpitrest.h"
#include "client/unx/motif/restore/drestartable.h"
#include "client/unx/motif/restore/drestdst.h"
#include "client/unx/motif/restore/drestopt.h"
#include "client/unx/motif/shared/dsetdate.h"
#include "client/unx/motif/restore/dmount.h"
#include "client/unx/motif/hub/dconninfo.h"
#include "client/unx/motif/backup/destim.h"
#include "client/unx/motif/hub/dguiseams.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/hub/dhub.h"
#include "client/unx/motif/hub/dlogin.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/access/dpolicy.h"
#include "client/unx/motif/run/drestprog.h"
#include "client/unx/motif/restore/drestwin.h"
#include "client/unx/motif/hub/dtracewin.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/comgui/hub/guiseams.h"

int MotifPrompts::alertString(const char *text, int kind, const char *title) { return msgAlertBoxString(text, kind, title); }

int MotifPrompts::alertNLS(unsigned short msgno, int kind, const char *title) { return msgAlertBoxNLS(msgno, kind, title); }

int MotifPrompts::doLoginDialog(char *user, uint16 userSize, char *password, uint16 passwordSize, hvBool_t wantPassword)
{
    return DoLoginDialog(user, userSize, password, passwordSize, wantPassword);
}

int MotifPrompts::doPassword(const char *node, char *password, uint16 size) { return DoPassword(node, password, size); }

int MotifPrompts::doChangePassword(const char *node, char *oldPassword, char *newPassword, uint16 size, hvBool_t expired)
{
    return DoChangePassword(node, oldPassword, newPassword, size, expired);
}

int MotifPrompts::doOpenRegistration(const char *node, char *password, uint16 size, char *contact, uint16 contactSize)
{
    return DoOpenRegDialog(node, password, size, contact, contactSize);
}

int MotifPrompts::doConnectionInfo(loginStruct_t *block) { return DoConnectionInfo(block); }

void MotifPrompts::doPreferencesError(const char *fileName, const char *text1, const char *text2, const char *message,
                                      const char *lineNumber)
{
    DPreferencesError::ciDoPreferencesError(fileName, text1, text2, message, lineNumber, dApplication());
}

void MotifPrompts::doAboutBox(GuiWindow *owner)
{
    DAboutDialog::ciDoAboutBox(1, dynamic_cast<MotifComponent *>(owner));
}

int MotifPrompts::selectPath(char *path, const char *second) { return DGuiUtil::ciSelectPath(path, second); }

GuiStartupBox *MotifWindows::createStartupBox() { return DAboutDialog::ciDoAboutBox(0); }

DcgHelp *MotifWindows::createHelp(const char *volumePattern, const char *gettingStartedPattern)
{
    return new DUnxHelp(volumePattern, gettingStartedPattern);
}

GuiWindow *MotifWindows::createHubLarge(void *data) { return DHubNormalView::ciCreateHubNormalView(data); }

GuiWindow *MotifWindows::createHubSmall(void *data) { return DHubSmallView::ciCreateHubSmallView(data); }

GuiTraceWindow *MotifWindows::createTraceWindow() { return DTraceWindow::ciCreateTraceWindow(dApplication()); }

int MotifPrompts::doEstimation(GuiWindow *parent, DcgFileSystemTree *tree)
{
    MotifComponent *owner = dynamic_cast<MotifComponent *>(parent);
    return DEstimationDialog::ciDoEstimationDialog(owner ? owner : dApplication(), owner, tree);
}

int MotifPrompts::doMountPrompt(const char *name, const char *text1, const char *text2, hvBool_t third, hvBool_t fourth,
                                GuiWindow *parent)
{
    MotifComponent *owner = dynamic_cast<MotifComponent *>(parent);
    // The progress window shows the object the prompt is about.
    if (auto *progress = dynamic_cast<DActivityWindow *>(parent))
        progress->ciFlushDisplay();
    return DMountPromptDialog::ciDoMountPrompt(name, text1, text2, third, fourth, owner ? owner : dApplication(), nullptr);
}

int MotifPrompts::doBackupOptions(GuiWindow *parent, DcgBaOptions *options)
{
    if (!options)
        return PROMPT_CANCEL;
    DciBackupOptionsDialogData d{options->forcedMask, options->compression, options->compressAlways,
                                 options->memoryEfficient};
    int rc = DBackupOptionsDialog::ciDoBackupOptions(&d, dynamic_cast<MotifComponent *>(parent));
    if (rc == 0) {
        options->compression = d.compression;
        options->compressAlways = d.compressAlways;
        options->memoryEfficient = d.memoryEfficient;
    }
    return rc;
}

int MotifPrompts::ciDoFileExists(const char *fileName, const char *localDir, const char *localDate,
                                 const char *localSize, const char *serverName, const char *serverDate,
                                 const char *serverSize, hvBool_t accessDenied, GuiWindow *parent)
{
    MotifComponent *owner = dynamic_cast<MotifComponent *>(parent);
    return DFileExistsDialog::ciDoFileExists(fileName, localDir, localDate, localSize, serverName, serverDate,
                                             serverSize, accessDenied, owner, owner);
}

int MotifPrompts::ciDoRestoreDestination(DcgRestoreDestOptions *options, GuiWindow *parent)
{
    MotifComponent *owner = dynamic_cast<MotifComponent *>(parent);
    return DRestoreDestinationDialog::ciDoRestoreDestination(options, owner, owner);
}

int MotifPrompts::ciDoRestoreOptions(DcgRestOptions *options, GuiWindow *parent)
{
    return DRestoreOptionsDialog::ciDoRestoreOptions(options, dynamic_cast<MotifComponent *>(parent));
}

int MotifPrompts::ciDoPitRestore(DcgDateTime *date, hvBool_t &pitOn, GuiWindow *parent)
{
    return DPitRestore::ciDoPitRestore(date, pitOn, dynamic_cast<MotifComponent *>(parent));
}

int MotifPrompts::ciDoRestartable(LinkedList_t *rows, unsigned int *index, GuiWindow *parent)
{
    MotifComponent *owner = dynamic_cast<MotifComponent *>(parent);
    return DRestartableDialog::ciDoRestartable(owner, owner, rows, index);
}

int MotifPrompts::ciDoSetDateDialog(GuiWindow *parent, nfDate *dates, const char *caption, unsigned char *dateMode)
{
    MotifComponent *owner = dynamic_cast<MotifComponent *>(parent);
    return DSetDateDialog::ciDoSetDateDialog(owner ? owner : dApplication(), dates, caption, dateMode);
}

BackupWindowIf *MotifWindows::createBackupWindow() { return DBackupByTree::ciCreateBackupByTree(dApplication(), nullptr); }

ActivityWindowIf *MotifWindows::createActivityHigh(GuiWindow *) { return DActivityHigh::ciCreateActivityHigh(nullptr, nullptr); }

ActivityWindowIf *MotifWindows::createActivityLow(GuiWindow *) { return DActivityLow::ciCreateActivityLow(nullptr, nullptr); }

FailedListIf *MotifWindows::createFailedList(GuiWindow *) { return DFailedListView::ciCreateListView(nullptr, nullptr); }

int MotifPrompts::ciDoFilespaceDelete(DcgBaseController *controller, DcgServerFileSystemTree *tree)
{
    return DFilespaceDeleteDialog::ciDoFilespaceDelete(controller, tree, nullptr, nullptr);
}

PolicyWindowIf *MotifWindows::createPolicyInfo() { return DPolicyInfo::ciCreatePolicyInfo(nullptr, nullptr); }
int MotifPrompts::doArchiveOptions(GuiWindow *parent, DcgArOptions *options)
{
    if (!options)
        return PROMPT_CANCEL;
    DciArchiveOptionsDialogData d{options->forcedMask, options->mcMenu,       options->mcIndex, options->compression,
                                  options->compressAlways, options->deleteFiles, options->mcOverride};
    int rc = DArchiveOptionsDialog::ciDoArchiveOptions(&d, dynamic_cast<MotifComponent *>(parent));
    if (rc == 0) {
        options->compression = d.compression;
        options->compressAlways = d.compressAlways;
        options->deleteFiles = d.deleteFiles;
        options->mcOverride = d.mcOverride;
        options->mcIndex = d.mcIndex;
    }
    return rc;
}

int MotifPrompts::doSelectDescription(GuiWindow *parent, LinkedList_t *descriptions)
{
    MotifComponent *owner = dynamic_cast<MotifComponent *>(parent);
    auto selector = std::make_unique<DArchiveDescriptionSelector>(owner ? owner : dApplication());
    return selector->ciDoSelection(descriptions);
}

ArchiveWindowIf *MotifWindows::createArchiveWindow() { return DArchiveByTree::ciCreateArchiveByTree(dApplication(), nullptr); }
ArchiveDeleteWindowIf *MotifWindows::createArchiveDeleteWindow()
{
    return DArchiveDeleteByTree::ciCreateArchiveDeleteByTree(dApplication(), nullptr);
}

RetrieveWindowIf *MotifWindows::createRetrieveWindow() { return DRetrieveByTree::ciCreateRetrieveByTree(dApplication(), nullptr); }

RestActivityWindowIf *MotifWindows::createRestActivityHigh(GuiWindow *)
{
    return DRestActivityHigh::ciCreateRestActivityHigh(nullptr, nullptr);
}

RestActivityWindowIf *MotifWindows::createRestActivityLow(GuiWindow *)
{
    return DRestActivityLow::ciCreateRestActivityLow(nullptr, nullptr);
}

RestoreWindowIf *MotifWindows::createRestoreWindow() { return DRestoreByTree::ciCreateRestoreByTree(dApplication(), nullptr); }

int MotifPrompts::ciDoSetUser(char *node, char *owner) { return DSetUser::ciDoSetUser(node, owner, nullptr, nullptr); }

GuiWindow *MotifWindows::createAuthorisationWindow(GuiWindow *owner)
{
    return DAuthorisationAccessWindow::ciCreateAuthorisationAccessWindow(dApplication(), dynamic_cast<MotifComponent *>(owner));
}
