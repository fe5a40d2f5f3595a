// The new-password prompts the command-line programs share.
#pragma once
#include "common/ut/hvtypes.h"

// The new password twice (prompt promptMsg, then 11346) until both entries match and are
// not empty: 0, or 173 when the terminal cannot be read.
uint32 GetNewPassword(char *password, uint16 size, unsigned promptMsg);
// The new-password login request: the current password through the program's own prompt when
// it is empty, then the new one when that is empty.
uint32 DoNewPassword(const char *nodeName, char *current, char *fresh, uint16 size);
