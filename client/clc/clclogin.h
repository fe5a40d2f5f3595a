// The login hook of hvkc and the hook it gives the shared terminal services.
#pragma once

// Ties the shared terminal services to hvkc: its interrupt flag and check, its password prompt.
void clcInstallHook();
