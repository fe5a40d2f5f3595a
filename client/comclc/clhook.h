// The shared terminal services' calls into the program that runs them, through its host record.
#pragma once
#include "common/ut/hvtypes.h"

// Each command-line program fills these slots of its host record (common/ut/hvhost.h). A slot
// left null does nothing (interrupted: never; checkInterrupt: returns; askPassword: 173, no
// terminal).
int clHookInterrupted();
void clHookCheckInterrupt();
uint32 clHookAskPassword(const char *node, char *password, uint16 size);
