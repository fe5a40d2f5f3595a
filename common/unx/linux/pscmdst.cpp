// The outcome of a shell command that psCmdExecute waited for, as one number.
#include "common/unx/pscmdst.h"
#include <sys/wait.h>

[[maybe_unused]] static const char trSrcFile[] = "pscmdst.cpp";

int psCmdExitCode(int waitStatus)
{
    if (waitStatus == -1)
        return -1;
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}
