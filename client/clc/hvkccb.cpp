// The state of the command-line client: the control block, the interrupt flag and the clean-up hook.
#include "client/clc/hvkccb.h"
#include <cstdlib>

hvkcCB hvkcCb;
volatile sig_atomic_t clcInterrupted = 0;

static clcCleanUp_t gNormalCleanUp = nullptr;
static clcCleanUp_t gInterruptCleanUp = nullptr;

void clcSetCleanUp(clcCleanUp_t normal, clcCleanUp_t interrupted)
{
    gNormalCleanUp = normal;
    gInterruptCleanUp = interrupted;
}

void clcCleanUpAndExit(int code)
{
    if (gNormalCleanUp != nullptr)
        gNormalCleanUp(&hvkcCb);
    exit(code);
}

void clcCheckInterrupt()
{
    if (!clcInterrupted)
        return;
    if (gInterruptCleanUp != nullptr)
        gInterruptCleanUp(&hvkcCb);
    exit(CLC_EXIT_FAILED);
}
