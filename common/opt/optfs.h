// What the options tell the platform layer's mount list: EXCLUDE.FS and VIRTUALMOUNTPOINT.
#pragma once

// Installs the answers of the process's option object in the platform layer (idempotent).
void optInstallFsHooks();
