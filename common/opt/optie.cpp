// Include/exclude statements, directory and file-space excludes, and the name lists.
#include "common/opt/optie.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "optie.cpp";

// Stand-in bodies until the statement lists are written.
RetCode optAddIncludeExcludeEntry(optionObject *, int, const char *, int32, int32, OptInclExcl_t **added)
{
    (void)trSrcFile;
    if (added != nullptr)
        *added = nullptr;
    return RC_INVALID_PARM;
}
RetCode AddIncludeExcludeEntry(const char *pattern, int32 mode, int32 func)
{
    return optAddIncludeExcludeEntry(optionObjectP, 1, pattern, mode, func, nullptr);
}
RetCode optAddDirExcludeEntry(optionObject *, const char *) { return RC_INVALID_PARM; }
RetCode optAddFsExcludeEntry(optionObject *, const char *) { return RC_INVALID_PARM; }
RetCode optCheckFsExclude(optionObject *, const char *) { return 3; }
RetCode optGetLocalFS(optionObject *) { return RC_OK; }
int optAddDomainEntry(optionObject *, const char *, FSnameEntry_t **) { return 0; }
RetCode optGetEnvString(optionObject *, const char *, char *out, size_t outSize)
{
    if (out != nullptr && outSize > 0)
        out[0] = '\0';
    return RC_OPT_ERROR;
}
