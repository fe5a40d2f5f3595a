// The administrative client's interrupt handling and its ways out of the process.
#include "client/adm/admexit.h"
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include "client/adm/admglob.h"
#include "client/adm/admloop.h"
#include "client/comclc/cledit.h"
#include "common/com/sessobj.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/unx/psident.h"
#include "common/unx/psterm.h"

// Ends the client in order, whether on an interrupt or by request. The signal handler merely
// raises a flag, and admCheckInterrupt later turns it into a call of ExitClient. Both client exits
// run endAll first, then close their outputs and finish in ExitProgram, which does not return.
void BreakHandler(int sig)
{
    (void)sig;
    admInterrupted = 1;
}

void SetBreakHandler()
{
    psSigInstall(SIGPIPE, SIG_IGN, nullptr);
    psSigInstall(SIGUSR1, SIG_IGN, nullptr);
    psSigInstall(SIGINT, BreakHandler, nullptr);
}

void admCheckInterrupt()
{
    if (!admInterrupted)
        return;
    // Cleared before anything else, so that a nested call of this function on the way out returns
    // at once.
    admInterrupted = 0;
    OutMsg(11281, 0);
    OutMsg(8035, 0);
    ExitClient(adm.staticSessP, adm.maxrc);
}

static void endAll(Sess_o *sess)
{
    // No second interrupt cuts the way out.
    psSigInstall(SIGINT, SIG_IGN, nullptr);
    if (adm.editorHandle != nullptr)
        EndEditor(&adm.editorHandle);
    if (sess != nullptr) {
        CloseServerSession(sess);
        delete_SessionObject(sess);
        // The global pointer must not outlive the object just destroyed.
        adm.staticSessP = nullptr;
    }
    psCleanUpatExit();
}

void ExitClient(Sess_o *sess, int code)
{
    endAll(sess);
    admCloseOutput(&adm.redirectfileout, adm.redirectfile, &adm.redirectFailed);
    // The code shown is the one the program ends with.
    code = admExitCode(code);
    OutMsg(11281, 0);
    OutMsg(8002, 0, code);
    OutMsg(11281, 0);
    admCloseOutput(&adm.outlist, adm.outfile, &adm.outlistFailed);
    adm.fileout = 0;
    // Message handling ends only after the last OutMsg above.
    nlterm();
    ExitProgram(code);
}

void ExitClient2(Sess_o *sess, int code)
{
    endAll(sess);
    admCloseOutput(&adm.outlist, adm.outfile, &adm.outlistFailed);
    ExitProgram(code);
}

void ExitProgram(int code)
{
    code = admExitCode(code);
    destroyNlsGlobalObject();
    exit(code);
}
