// The destination of a server object by the PRESERVEPATH rule, and where the source path's last component sits in an object's path.
#include <cstring>
#include "common/ba/restbld.h"
#include "common/filem/fmspec.h"
#include "common/ut/hvrc.h"

[[maybe_unused]] static const char trSrcFile[] = "restpath.cpp";

const char *rbTailOf(const char *objPath, const char *sourcePath, char delimiter)
{
    // By depth, not by offset: a wildcard in the source path may stand for a component of
    // another length than the object's.
    uint32 depth = 0;
    for (const char *p = sourcePath; *p != '\0'; p++)
        if (*p == delimiter)
            depth++;
    if (depth == 0)
        return objPath;
    uint32 seen = 0;
    for (const char *p = objPath; *p != '\0'; p++)
        if (*p == delimiter && ++seen == depth)
            return p;
    return objPath + strlen(objPath);
}

// The destination names a directory only: no file name, or the delimiter alone.
static bool namesDirectory(const fileSpec_t *dest)
{
    return dest->ll[0] == '\0' || strcmp(dest->ll, dest->dirDelimiterText) == 0 ||
           (dest->ll[0] == dest->dirDelimiter && dest->ll[1] == '\0');
}

static RetCode append(char *destEnd, char *destBuf, size_t destSize, const char *text)
{
    size_t used = (size_t)(destEnd - destBuf) + strlen(destEnd);
    size_t n = strlen(text);
    if (used + n >= destSize)
        return RC_PATH_TOO_LONG;
    memcpy(destBuf + used, text, n + 1);
    return RC_OK;
}

// Location fields of a specification into out.
static RetCode copyPlace(fileSpec_t *out, const fileSpec_t *from)
{
    RetCode rc = fmSetFileSpace(out, from->fs);
    if (rc == RC_OK && from->serverName != nullptr)
        rc = fmSetNTWServer(out, from->serverName);
    if (rc == RC_OK && from->volume != nullptr)
        rc = fmSetVolume(out, from->volume);
    if (rc != RC_OK)
        return rc;
    fmSetfsID(out, from->fsID);
    fmSetConnection(out, from->connection);
    fmSetTsaType(out, from->tsaType);
    fmSetNameSpace(out, from->nameSpace);
    fmSetnwremoteSrv(out, from->nwremoteSrv);
    fmSetDriveLetter(out, from->driveLetter);
    fmSetFsIsUncName(out, from->fsIsUncName);
    fmSetFsIsLocal(out, from->fsIsLocal);
    fmSetDirDelimiter(out, from->dirDelimiter);
    return RC_OK;
}

RetCode MakePreservePath(restSpec_t *spec, const char *path, const char *name, fileSpec_t *source,
                         fileSpec_t *dest, fileSpec_t *out, const char *tail, char *destEnd,
                         char *destBuf, size_t destSize)
{
    if (dest == nullptr) {
        if (!spec->wildcard && !spec->subdir)
            spec->singleObject = 1;
        RetCode rc = copyPlace(out, source);
        if (rc == RC_OK)
            rc = fmSetPathName(out, path);
        if (rc == RC_OK)
            rc = fmSetFileName(out, name);
        return rc;
    }
    *destEnd = '\0';
    const char *fileName = name;
    RetCode rc = RC_OK;
    if (!namesDirectory(dest)) {
        fileName = dest->ll;
        if (dest->nameSpace != 7)
            spec->singleObject = 1;
    } else if (spec->wildcard || spec->subdir) {
        char d = source->dirDelimiter != '\0' ? source->dirDelimiter : '/';
        switch (spec->preservePath) {
        case RM_PRESERVE_SUBTREE:
            rc = append(destEnd, destBuf, destSize, tail);
            break;
        case RM_PRESERVE_COMPLETE:
            rc = append(destEnd, destBuf, destSize, path);
            break;
        case RM_PRESERVE_NOBASE: {
            const char *below = tail[0] != '\0' ? strchr(tail + 1, d) : nullptr;
            if (below != nullptr)
                rc = append(destEnd, destBuf, destSize, below);
            break;
        }
        default:
            break;
        }
    } else if (spec->preservePath == RM_PRESERVE_COMPLETE) {
        rc = append(destEnd, destBuf, destSize, path);
    } else {
        spec->singleObject = 1;
    }
    if (rc == RC_OK)
        rc = copyPlace(out, dest);
    if (rc == RC_OK)
        rc = fmSetPathName(out, destBuf);
    if (rc == RC_OK)
        rc = fmSetFileName(out, fileName);
    return rc;
}
