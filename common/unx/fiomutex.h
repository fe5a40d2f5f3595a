// Serialisation hooks of the file-access layer, kept with the platform because what they guard is the platform's: nothing to serialise in a single-threaded process.
#pragma once

void fioMutexInit();
void fioMutexDestroy();
