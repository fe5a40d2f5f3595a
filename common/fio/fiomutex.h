// Serialisation hooks of the file-access layer; nothing to serialise in a single-threaded process.
#pragma once

void fioMutexInit();
void fioMutexDestroy();
