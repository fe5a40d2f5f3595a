// DHvkApplication.
#include <X11/Intrinsic.h>
#include <memory>
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/hub/dcgappinit.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/backup/dcgarchctl.h"
#include "client/comgui/delete/dcgardelctl.h"
#include "client/comgui/backup/dcgbackctl.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/backup/dcgestim.h"
#include "client/comgui/delete/dcgfsdel.h"
#include "client/comgui/access/dcgmgmtcl.h"
#include "client/comgui/restore/dcgrestctl.h"
#include "client/comgui/restore/dcgrtrvctl.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/hub/dhvkapp.h"
#include "client/comgui/access/dcgauthctl.h"
#include "client/unx/motif/prefs/dprefs.h"
#include "client/unx/motif/shared/devpump.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/framework/motmsg.h"
#include "common/ut/switchp.h"

namespace {
struct Deferred {
    void (*destroy)(void *) = nullptr;
    void *object = nullptr;
};

void runDeferred(XtPointer data, XtIntervalId *)
{
    Deferred *d = static_cast<Deferred *>(data);
    d->destroy(d->object);
    delete d;
}
}  // namespace

DHvkApplication::DHvkApplication(int *ac, char **av)
    : MotifApplication(ac, av, "HOLV"), dataServer(nullptr), controller(nullptr), argc(ac ? *ac : 0), argv(av)
{
    char path[DATA_SERVER_PATH_SIZE];
    DcgBaseDataServer::cgSettingsPath(path);
    dataServer = std::make_unique<DcgBaseDataServer>(path);
    setBaseDataServer(dataServer.get(), &dDataServerAccess);
    // The transfer estimate learns from and reads the history kept with the settings.
    DcgEstimation::cgSetDataServer(dataServer.get());
    MotifMessageSetFunction(dUnxTextGetCB, this);
    applicationBaseWidget = getTopLevel();
    DcgAppInitAndCleanup::cgSetMessageHooks(msgInfoString, msgAlertString);
}

DHvkApplication::~DHvkApplication()
{
    if (dataServer)
        dataServer->saveAllData();
    setBaseDataServer(nullptr, nullptr);
    DcgEstimation::cgSetDataServer(nullptr);
    dataServer.reset();
}

int DHvkApplication::StartUp()
{
    controller = new DcgApplicationController(this);
    DcgBackupController::cgRegister();
    DcgFilespaceDeleteController::cgRegister();
    DcgMgmtClassController::cgRegister();
    DcgArchiveController::cgRegister();
    DcgArchiveDeleteController::cgRegister();
    DcgRetrieveController::cgRegister();
    DcgRestoreController::cgRegister();
    DcgAuthorisationController::cgRegister();
    uint32 rc = DcgAppInitAndCleanup::cgInitializeApplication(argc, argv, nullptr);
    if (rc != 0)
        return int(rc);
    controller->cgListenToInforms(3000, applicationData());
    return 0;
}

int DHvkApplication::ObeyCommand(int command, void *)
{
    if (!controller)
        return 1;
    if (command == 2001)
        controller->cgListenToInforms(3002, applicationData());
    else if (command == 2011)
        DPreferencesDialog::CreatePreferencesDialog(this);
    else if (command == 2021)
        controller->cgListenToInforms(3021, applicationData());
    return 1;
}

void DHvkApplication::ciExitApplication(int code) { DcgAppInitAndCleanup::cgExitApplication(code); }

void DHvkApplication::switchProcess() { motSwitchProcess(0); }

void DHvkApplication::deferDelete(void (*destroy)(void *), void *object)
{
    if (destroy)
        XtAppAddTimeOut(getAppContext(), 0, runDeferred, new Deferred{destroy, object});
}
