// Default SwitchProcess: programs without a user interface to keep alive use this one.
#include "common/ut/switchp.h"

__attribute__((weak)) void SwitchProcess(int)
{
}
