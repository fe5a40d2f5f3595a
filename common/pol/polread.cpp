// Policy object readers: the set by which-choice, classes by name and id, class names, the sorted name list.
#include <cstdlib>
#include <cstring>
#include "common/pol/polobj.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlsinfo.h"

static const char trSrcFile[] = "polread.cpp";

polHdr_t *psqChooseSet(PolicyObject *obj, int which)
{
    if (obj == nullptr || obj->priv == nullptr)
        return nullptr;
    if (which != PSQ_PRIMARY && obj->priv->secondary != nullptr)
        return obj->priv->secondary;
    return obj->priv->primary;
}

mcEntry_t *psqGetMC(PolicyObject *obj, const char *className, int which)
{
    polHdr_t *set = psqChooseSet(obj, which);
    if (set == nullptr)
        return nullptr;
    if (className == nullptr || className[0] == '\0' || nls.StrCmp(className, PSQ_DEFAULT_NAME) == 0)
        return set->defaultMC;
    for (mcEntry_t *mc = set->mcList; mc != nullptr; mc = mc->next)
        if (mc->mcName != nullptr && nls.StrCmp(mc->mcName, className) == 0)
            return mc;
    return nullptr;
}

mcEntry_t *psqGetMC_N(PolicyObject *obj, uint32 classId, int which)
{
    polHdr_t *set = psqChooseSet(obj, which);
    if (set == nullptr)
        return nullptr;
    // A set without its DEFAULT record is the empty one a failed exchange leaves: its ids were
    // never received, so no id stands for the default or the grace-period class.
    if (set->defaultMC == nullptr)
        return set->unknownMC;
    if (classId == set->defaultMCId)
        return set->defaultMC;
    if (classId == set->graceMCId)
        return set->graceMC;
    for (mcEntry_t *mc = set->mcList; mc != nullptr; mc = mc->next)
        if (mc->mcId == classId)
            return mc;
    return set->unknownMC;
}

const char *psqGetMCName(PolicyObject *obj, uint32 classId, int which)
{
    polHdr_t *set = psqChooseSet(obj, which);
    if (set == nullptr)
        return nullptr;
    if (set->defaultMC != nullptr && classId == set->graceMCId)
        return PSQ_GRACE_NAME;
    mcEntry_t *mc = psqGetMC_N(obj, classId, which);
    if (mc == nullptr)
        return PSQ_UNKNOWN_NAME;
    return mc->mcName != nullptr ? mc->mcName : "";
}

polHdr_t *psqGetPolHdr(PolicyObject *obj, int which)
{
    return psqChooseSet(obj, which);
}

static int psqCollate(const void *a, const void *b)
{
    return strcoll(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

char **psqGetMCList(PolicyObject *obj, int which)
{
    polHdr_t *set = psqChooseSet(obj, which);
    uint32 count = set != nullptr ? set->numMC : 0;
    char **list = static_cast<char **>(HV_CALLOC((int32)count + 1, (int32)sizeof(char *)));
    if (list == nullptr)
        return nullptr;
    // A class the server sent without a name takes "": a null in the middle would end the list.
    static char emptyName[] = "";
    uint32 n = 0;
    for (mcEntry_t *mc = set != nullptr ? set->mcList : nullptr; mc != nullptr && n < count; mc = mc->next)
        list[n++] = mc->mcName != nullptr ? mc->mcName : emptyName;
    qsort(list, n, sizeof(char *), psqCollate);
    return list;
}
