// SwitchProcess: a call through the host record; without a registered one it returns at once.
#include "common/ut/switchp.h"
#include "common/ut/hvhost.h"

void SwitchProcess(int flag)
{
    if (hvHost().switchProcess != nullptr)
        hvHost().switchProcess(flag);
}
