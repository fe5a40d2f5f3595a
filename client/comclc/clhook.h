// The hook through which the shared terminal services reach the program that runs them.
#pragma once
#include "common/ut/hvtypes.h"

// Each command-line program fills this once at start-up. A slot left null does nothing
// (interrupted: never; checkInterrupt: returns; askPassword: 173, no terminal).
struct clHook_t {
    // 1 while an interrupt waits to be acted on.
    int (*interrupted)();
    // Acts on a waiting interrupt (may end the process); returns when there is none.
    void (*checkInterrupt)();
    // The program's current-password prompt for node (may be empty): 0, 137 or 173.
    uint32 (*askPassword)(const char *node, char *password, uint16 size);
};

// Copies the program's hook; null restores the empty one.
void clSetHook(const clHook_t *hook);
int clHookInterrupted();
void clHookCheckInterrupt();
uint32 clHookAskPassword(const char *node, char *password, uint16 size);
