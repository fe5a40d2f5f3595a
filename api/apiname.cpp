// Object-name checks shared by the calls: first characters of the three parts, the full path, and the entry hook.
#include <cstring>
#include "api/apiint.h"
#include "common/ut/hvrc.h"

int16 checkDirDel(const ApiObjName *name)
{
    if (name->fs[0] != '/')
        return (int16)API_RC_BAD_FS;
    if (name->hl[0] != '\0' && name->hl[0] != '*' && name->hl[0] != '?' && name->hl[0] != '/')
        return (int16)API_RC_BAD_HL;
    if (name->ll[0] != '/')
        return (int16)API_RC_BAD_LL;
    return 0;
}

int16 getFullPath(char *out, const ApiObjName *name)
{
    if (out == nullptr || name == nullptr)
        return (int16)RC_INVALID_PARM;
    // Each part is read only within its field, so an unterminated field cannot run over.
    const size_t fsLen = strnlen(name->fs, sizeof(name->fs) - 1);
    const size_t hlLen = strnlen(name->hl, sizeof(name->hl) - 1);
    const size_t llLen = strnlen(name->ll, sizeof(name->ll) - 1);
    char joined[API_FULL_PATH_SIZE];
    static_assert(sizeof(joined) >= HVK_FS_SIZE - 1 + HVK_HL_SIZE - 1 + HVK_LL_SIZE - 1 + 1,
                  "the three longest parts and the NUL");
    memcpy(joined, name->fs, fsLen);
    memcpy(joined + fsLen, name->hl, hlLen);
    memcpy(joined + fsLen + hlLen, name->ll, llLen);
    size_t len = fsLen + hlLen + llLen;
    joined[len] = '\0';
    if (len == 0 || joined[0] != '/')
        return (int16)API_RC_BAD_PATH;
    if (len >= 2 && joined[len - 1] == '/')
        joined[--len] = '\0';
    size_t o = 0;
    for (size_t i = 0; i < len; i++) {
        if (joined[i] == '/' && o > 0 && out[o - 1] == '/')
            continue;
        out[o++] = joined[i];
    }
    out[o] = '\0';
    return 0;
}

// Every call is allowed on this platform.
int psIsEntryAllowed(int x)
{
    (void)x;
    return 0;
}
