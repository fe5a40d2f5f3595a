// The sign-on report the command-line programs print after a successful sign-on.
#pragma once
#include "common/com/loginhook.h"
#include "common/ut/hvtypes.h"

// Prints the server's name, type, level, compression, date and the node's last access when the
// session reports them (success.one is 1); always 0.
uint32 clPrintSignOnReport(const loginStruct_t *l);
