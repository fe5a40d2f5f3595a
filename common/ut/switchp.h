// The hook that keeps a user interface alive during long operations.
#pragma once

// Calls the registered host's switchProcess (common/ut/hvhost.h); without one it returns at once.
void SwitchProcess(int flag);
