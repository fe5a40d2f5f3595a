// Serialisation hooks of the file-access layer: a single-threaded process has nothing to serialise.
#include "common/unx/fiomutex.h"

static const char trSrcFile[] = "fiomutex.cpp";

void fioMutexInit()
{
}

void fioMutexDestroy()
{
}
