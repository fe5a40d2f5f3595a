// The option layer's answers to the mount list: whether EXCLUDE.FS leaves a file system out, and the VIRTUALMOUNTPOINT names.
#include "common/opt/optfs.h"
#include "common/opt/optobj.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvrc.h"

// The process's option object, when it has its values; asked anew each time, so the answers
// follow the object in force.
static optionObject *fsOptions()
{
    optionObject *opt = optGetThreadOptionObjectP();
    return (opt != nullptr && opt->values != nullptr) ? opt : nullptr;
}

static uint32 isExcluded(const char *mountPoint)
{
    optionObject *opt = fsOptions();
    if (opt != nullptr && opt->optCheckFsExclude != nullptr)
        return opt->optCheckFsExclude(opt, mountPoint) != RC_NO_EXCLUDE_MATCH ? 1 : 0;
    return 0;
}

static const char *nextVirtualMount(const void **cursor)
{
    const FSnameEntry_t *next;
    if (*cursor == nullptr) {
        optionObject *opt = fsOptions();
        next = opt != nullptr ? opt->values->fileSpaceList : nullptr;
    } else {
        next = static_cast<const FSnameEntry_t *>(*cursor)->nextP;
    }
    *cursor = next;
    return next != nullptr ? next->name : nullptr;
}

void optInstallFsHooks()
{
    static const psFsOptionHooks_t hooks = {isExcluded, nextVirtualMount};
    psSetFsOptionHooks(&hooks);
}
