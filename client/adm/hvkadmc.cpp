// hvkadmc, the administrative command-line client: start-up, sign-on and the chosen mode.
#include <cstdio>
#include <cstring>
#include "client/adm/admexit.h"
#include "client/adm/admglob.h"
#include "client/adm/admlogin.h"
#include "client/adm/admloop.h"
#include "client/adm/admopts.h"
#include "common/com/hvcore.h"
#include "common/com/sessobj.h"
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/opt/opttable.h"
#include "common/unx/psident.h"
#include "common/unx/psproc.h"
#include "common/unx/psterm.h"
#include <csignal>
#include "common/ut/trace.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "hvkadmc.cpp";

int main(int argc, char **argv)
{
    admInitSettings();
    admInitOutput();
    if (hvCoreInit() != 0)
        return RC_NO_MEMORY;
    if (new_TraceObject() != 0)
        return RC_NO_MEMORY;
    trSetFileAccess(psTraceFileAccess());
    psInitialization(argv);
    psSigInstall(SIGPIPE, SIG_IGN, nullptr);
    psSigInstall(SIGUSR1, SIG_IGN, nullptr);
    admInstallHook();

    optionObject *obj = new_optionObject(ctCLAdmin, nullptr);
    if (obj == nullptr)
        return RC_NO_MEMORY;
    optionObjectP = obj;
    clientOptions *o = obj->optGetOptionP(obj);
    hvGetSystemInfo();
    obj->optEnvVarInit(obj);
    trReset();

    int rc = nlinit(o->language, 10, o->errorlogname, nullptr, sizeof(o->language));
    if (rc != 0)
        ExitClient2(nullptr, rc);

    rc = ProcessAllOptions(argc, argv);
    if (rc > 0) {
        OutMsg(8009, 0);
        ExitClient2(nullptr, rc);
    }
    // An administrator signs on with the password typed or given, never a stored one.
    o->passwordaccess = SESS_PASSWORD_PROMPT;

    adm.staticSessP = new_SessionObject(o);
    if (adm.staticSessP == nullptr) {
        OutMsg(8054, 0);
        ExitClient2(nullptr, 102);
    }
    psSetpswdA();
    OutMsg(18000, 0, 3, 1, 0, 6);
    if (adm.fileopenrc != 0) {
        if (adm.mode == ADM_MODE_BATCH) {
            OutMsg(8021, 0);
            ExitClient(adm.staticSessP, adm.fileopenrc);
        }
        adm.batchRedirectOutput = 0;
        OutMsg(8022, 0);
    }
    TRACE_NLS(TR_GENERAL, 18030);
    SetBreakHandler();
    if (adm.echoall)
        DisplayProcessingOptions();
    rc = EstablishServerSession(adm.staticSessP);
    if (rc != 0) {
        OutMsg(8023, 0);
        ExitClient(adm.staticSessP, rc);
    }
    adm.maxrc = adm.fileopenrc;
    admWord(18001, adm.CommitCmd, sizeof(adm.CommitCmd));
    admWord(18002, adm.RollbackCmd, sizeof(adm.RollbackCmd));
    if (adm.mode == ADM_MODE_CONSOLE)
        ConsoleModeProcessing(adm.staticSessP);
    else if (adm.mode == ADM_MODE_MOUNT)
        MountModeProcessing(adm.staticSessP);
    else
        CommandModeProcessing(adm.staticSessP);
    ExitClient(adm.staticSessP, adm.maxrc);
}
