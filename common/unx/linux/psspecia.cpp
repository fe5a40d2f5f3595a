// Special-file hooks: no file is special on this platform, and the stubs transfer nothing.
#include "common/unx/psbackup.h"
#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "psspecia.cpp";

int psIsSpecialFile(const struct fileSpec_t *, int, int *kind)
{
    if (kind)
        *kind = 0;
    return 0;
}

void *psSpecialOpen(const struct fileSpec_t *, int)
{
    return HV_CALLOC(1, 4);
}

// Reporting the length as done would tell the engine that data moved when none did.
RetCode psSpecialRead(void *, void *, uint32, uint32 *done)
{
    if (done)
        *done = 0;
    return RC_UNKNOWN_ERROR;
}

RetCode psSpecialWrite(void *, const void *, uint32, uint32 *done)
{
    if (done)
        *done = 0;
    return RC_UNKNOWN_ERROR;
}

void psSpecialClose(void **handle)
{
    if (handle && *handle) {
        HV_FREE(*handle);
        *handle = nullptr;
    }
}
