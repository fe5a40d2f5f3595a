// The real seams of hvk: prompts that run the Motif dialogs and the factory of its windows.
#pragma once
#include "client/comgui/hub/guiseams.h"

class MotifPrompts : public GuiPrompts {
public:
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
    int doEstimation(GuiWindow *parent, DcgFileSystemTree *tree) override;
    int doBackupOptions(GuiWindow *parent, DcgBaOptions *options) override;
    int doArchiveOptions(GuiWindow *parent, DcgArOptions *options) override;
    int doSelectDescription(GuiWindow *parent, LinkedList_t *descriptions) override;
    int doMountPrompt(const char *name, const char *text1, const char *text2, hvBool_t offerThird, hvBool_t offerFourth,
                      GuiWindow *parent) override;
    int ciDoFilespaceDelete(DcgBaseController *controller, DcgServerFileSystemTree *tree) override;
    int ciDoFileExists(const char *fileName, const char *localDir, const char *localDate, const char *localSize,
                       const char *serverName, const char *serverDate, const char *serverSize, hvBool_t accessDenied,
                       GuiWindow *parent) override;
    int ciDoRestoreDestination(DcgRestoreDestOptions *options, GuiWindow *parent) override;
    int ciDoRestoreOptions(DcgRestOptions *options, GuiWindow *parent) override;
    int ciDoPitRestore(DcgDateTime *date, hvBool_t &pitOn, GuiWindow *parent) override;
    int ciDoRestartable(LinkedList_t *rows, unsigned int *index, GuiWindow *parent) override;
    int ciDoSetDateDialog(GuiWindow *parent, nfDate *dates, const char *caption, unsigned char *dateMode) override;
    int ciDoSetUser(char *node, char *owner) override;
};

class MotifWindows : public GuiWindows {
public:
    GuiStartupBox *createStartupBox() override;
    DcgHelp *createHelp(const char *volumePattern, const char *gettingStartedPattern) override;
    GuiWindow *createHubLarge(void *data) override;
    GuiWindow *createHubSmall(void *data) override;
    GuiTraceWindow *createTraceWindow() override;
    BackupWindowIf *createBackupWindow() override;
    ActivityWindowIf *createActivityHigh(GuiWindow *owner) override;
    ActivityWindowIf *createActivityLow(GuiWindow *owner) override;
    FailedListIf *createFailedList(GuiWindow *owner) override;
    PolicyWindowIf *createPolicyInfo() override;
    ArchiveWindowIf *createArchiveWindow() override;
    ArchiveDeleteWindowIf *createArchiveDeleteWindow() override;
    RetrieveWindowIf *createRetrieveWindow() override;
    RestActivityWindowIf *createRestActivityHigh(GuiWindow *owner) override;
    RestActivityWindowIf *createRestActivityLow(GuiWindow *owner) override;
    RestoreWindowIf *createRestoreWindow() override;
    GuiWindow *createAuthorisationWindow(GuiWindow *owner) override;
};
