// hvkc's host record: its login hook, interrupt flag and check, and password prompt.
#pragma once

// Registers hvkc's host record (common/ut/hvhost.h) with the library and the terminal services.
void clcInstallHook();
