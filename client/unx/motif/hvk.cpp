// Entry point of hvk, the graphical client: signals, start-up, the event loop and the normal end.
#include <X11/Intrinsic.h>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include "client/comgui/hub/dcgappinit.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/hub/dhvkapp.h"
#include "client/unx/motif/shared/devpump.h"
#include "common/com/hvcore.h"
#include "common/unx/psproc.h"
#ifdef HV_GUI_TEST_CHANNEL
#include "client/unx/motif/testchannel.h"
#endif

static const char trSrcFile[] = "hvk.cpp";

namespace {
XtSignalId signalId = 0;
volatile sig_atomic_t signalled = 0;
volatile sig_atomic_t loopReady = 0;

// Only notes the signal: the clean-up runs from the event loop, not inside the handler.
void CleanUp(int)
{
    if (!loopReady || signalled)
        _exit(255);
    signalled = 1;
    XtNoticeSignal(signalId);
}

void signalArrived(XtPointer, XtSignalId *)
{
    DcgAppInitAndCleanup::cgPrepareToExitApplication();
    exit(-1);
}
}  // namespace

int main(int argc, char **argv)
{
    (void)trSrcFile;
    pkInstallSignalHandler(SIGINT, CleanUp);
    pkInstallSignalHandler(SIGQUIT, CleanUp);
    pkInstallSignalHandler(SIGTERM, CleanUp);
    pkInstallSignalHandler(SIGPIPE, SIG_IGN);
    pkInstallSignalHandler(SIGUSR1, SIG_IGN);
    guiInstallHost(motSwitchProcess);
    hvCoreInit();
    auto app = std::make_unique<DHvkApplication>(&argc, argv);
    gSoup.application = static_cast<MotifApplication *>(app.get());
    signalId = XtAppAddSignal(app->getAppContext(), signalArrived, nullptr);
    loopReady = 1;
#ifdef HV_GUI_TEST_CHANNEL
    TestChannelStart(app.get());
#endif
    int rc = app->StartUp();
    if (rc != 0) {
        // A failed or cancelled sign-on is no success; the settings are still saved.
        app.reset();
        hvCoreCleanUp();
        return rc % 256 != 0 ? rc % 256 : 1;
    }
    app->Run();
    DcgAppInitAndCleanup::cgPrepareToExitApplication();
    app.reset();
    hvCoreCleanUp();
    return 0;
}
