// The login hook of hvkadmc and the hook it gives the shared terminal services.
#pragma once

// Ties the shared terminal services to hvkadmc: its interrupt flag and check, its password prompt.
void admInstallHook();
