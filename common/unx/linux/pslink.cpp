// Reading the target of a symbolic link.
#include "common/unx/pslink.h"
#include <cerrno>
#include <unistd.h>
#include "common/unx/pserrno.h"
#include "common/ut/hvrc.h"

[[maybe_unused]] static const char trSrcFile[] = "pslink.cpp";

RetCode psReadLink(const char *path, char *buffer, size_t size, size_t *length, int *sysErrno)
{
    if (sysErrno != nullptr)
        *sysErrno = 0;
    *length = 0;
    if (path == nullptr || buffer == nullptr || size == 0)
        return RC_INVALID_PARM;
    ssize_t n = readlink(path, buffer, size);
    if (n < 0) {
        int e = errno;
        if (sysErrno != nullptr)
            *sysErrno = e;
        return TransErrno(e, "psReadLink:readlink");
    }
    *length = (size_t)n;
    return 0;
}
