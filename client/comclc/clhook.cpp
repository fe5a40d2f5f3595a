// The shared terminal services' calls into the program that runs them, through its host record.
#include "client/comclc/clhook.h"
#include "common/ut/hvhost.h"
#include "common/ut/hvrc.h"

int clHookInterrupted()
{
    return hvHost().interrupted != nullptr ? hvHost().interrupted() : 0;
}

void clHookCheckInterrupt()
{
    if (hvHost().checkInterrupt != nullptr)
        hvHost().checkInterrupt();
}

uint32 clHookAskPassword(const char *node, char *password, uint16 size)
{
    if (hvHost().askPassword == nullptr)
        return RC_NO_TERMINAL;
    return hvHost().askPassword(node, password, size);
}
