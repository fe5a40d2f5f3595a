// The hook through which the shared terminal services reach the program that runs them.
#include "client/comclc/clhook.h"
#include "common/ut/hvrc.h"

static clHook_t gHook = {nullptr, nullptr, nullptr};

void clSetHook(const clHook_t *hook)
{
    gHook = hook != nullptr ? *hook : clHook_t{nullptr, nullptr, nullptr};
}

int clHookInterrupted()
{
    return gHook.interrupted != nullptr ? gHook.interrupted() : 0;
}

void clHookCheckInterrupt()
{
    if (gHook.checkInterrupt != nullptr)
        gHook.checkInterrupt();
}

uint32 clHookAskPassword(const char *node, char *password, uint16 size)
{
    if (gHook.askPassword == nullptr)
        return RC_NO_TERMINAL;
    return gHook.askPassword(node, password, size);
}
