// The host record: the program's functions that the library calls up into, registered once.
#pragma once
#include "common/ut/hvtypes.h"

struct loginStruct_t;

// Each program fills one record and registers it in its start-up call, before the library runs
// any of its long loops or sign-ons. A slot left null gets the library's quiet default, so a
// program (or a test) that registers nothing behaves as one with nobody to ask.
struct hvHost_t {
    // Keeps the user interface alive during long operations (SwitchProcess); default: returns.
    void (*switchProcess)(int flag);
    // The login, password and registration prompts (gsLoginCallback, request codes 1 to 8);
    // default: common/com/loginhook.h.
    uint32 (*loginCallback)(uint16 request, loginStruct_t *login);
    // 1 while an interrupt waits to be acted on; default: never.
    int (*interrupted)();
    // Acts on a waiting interrupt (may end the process); returns when there is none.
    void (*checkInterrupt)();
    // The current-password prompt of a terminal program for node (may be empty): 0, 137 or 173;
    // default: 173, no terminal.
    uint32 (*askPassword)(const char *node, char *password, uint16 size);
};

// Copies the program's record; null restores the quiet defaults.
void hvSetHost(const hvHost_t *host);
// The registered record (every slot may be null).
const hvHost_t &hvHost();
