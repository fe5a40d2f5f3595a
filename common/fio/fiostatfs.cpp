// The measurement of a file specification's file space through the platform layer's GetFSInfo.
#include "common/fio/fiostatfs.h"
#include <cstdio>
#include "common/filem/fmspec.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "fiostatfs.cpp";

RetCode fioStatFS(fileSpec_t *fileSpec, fsInfo_t *info)
{
    if (fileSpec == nullptr || info == nullptr)
        return RC_INVALID_PARM;
    TRACE(TR_FS, "fioStatFS for path %s.\n", fileSpec->fs);
    RetCode rc = GetFSInfo(fileSpec->fs, info);
    // A name longer than the field is cut, as the mount list cuts it.
    if (rc == RC_OK)
        snprintf(info->name, sizeof info->name, "%s", fileSpec->fs[0] ? fileSpec->fs : "/");
    info->statWord = 0;
    return rc;
}
