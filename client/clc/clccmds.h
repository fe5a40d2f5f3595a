// SET of hvkc (ACCESS and PASSWORD) and the answer for a command this program does not run.
#pragma once
#include "common/ut/hvtypes.h"

// SET ACCESS and SET PASSWORD; any other SET is not available.
int HvcSetTop();
// Message 11553 with the command's (and subcommand's) keyword: CLC_RESULT_NOT_RUN.
int HvcNotAvailable(int32 commandId);
