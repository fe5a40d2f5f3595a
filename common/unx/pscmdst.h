// The outcome of a shell command that psCmdExecute waited for, as one number.
#pragma once

// The exit code of a wait status; 128 + the signal for a command a signal ended; -1 for a lost
// status (psCmdExecute's -1) or one that is neither.
int psCmdExitCode(int waitStatus);
