// The results of hvkc's commands besides the server's and the engine's codes; the last
// command's result is the process exit status.
#pragma once

enum {
    // The command failed on a bad operand or a local failure, reported where it was found.
    CLC_RESULT_FAILED = -1,
    // The command did not run: the sign-on failed, the server does not allow it, the user
    // refused or quit, or this program does not have it (each reported).
    CLC_RESULT_NOT_RUN = 1,
    // The command ran, but objects failed (each reported when it failed).
    CLC_RESULT_OBJECTS_FAILED = 4
};
