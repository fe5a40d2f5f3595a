// The per-program hook that keeps a user interface alive during long operations.
#pragma once

// Each program may define its own; the library's default returns at once.
void SwitchProcess(int flag);
