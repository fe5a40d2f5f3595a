// DFilterExtension: owner and group criteria from names or numbers, modification and access date ranges, and the owner restriction of ordinary users' local trees.
#include "client/comgui/find/dfiltext.h"
#include <cassert>
#include <cctype>
#include <cstring>
#include <ctime>
#include "common/unx/psattrib.h"
#include "common/unx/psident.h"
#include "common/unx/psuser.h"

namespace {
// A text of digits only, as an id; false when it is not one or lies beyond the ids the
// criterion can hold (the two highest values mean "any" and "none").
bool digitsId(const char *text, uint32_t *id)
{
    if (!text[0])
        return false;
    uint64_t v = 0;
    for (const char *p = text; *p; p++) {
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
        v = v * 10 + uint64_t(*p - '0');
        if (v > 0xFFFFFFFDu)
            return false;
    }
    *id = uint32_t(v);
    return true;
}

// Empty: any; a known name: its id; digits: the number; anything else: no match at all.
int32_t criterion(const char *text, int (*byName)(const char *, uint32_t *))
{
    if (!text[0])
        return CRIT_ANY;
    uint32_t id = 0;
    if (byName(text, &id) && id <= 0xFFFFFFFDu)
        return int32_t(id);
    if (std::isdigit(static_cast<unsigned char>(text[0])) && digitsId(text, &id))
        return int32_t(id);
    return CRIT_NONE;
}

void copyText(char *dst, const char *src)
{
    size_t n = src ? std::strlen(src) : 0;
    if (n > FILTER_TEXT_SIZE - 1)
        n = FILTER_TEXT_SIZE - 1;
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = '\0';
}

const Attrib *attribOf(DcgBaseNode *data)
{
    if (!data || (data->nodeType != DCG_NODE_DIRECTORY && data->nodeType != DCG_NODE_FILE))
        return nullptr;
    return static_cast<DcgFileNode *>(data)->attrib;
}
}  // namespace

DFilterExtension::DFilterExtension(DcgBaseTree *t)
    : uid(psGetRealUid()), tree(t), operationType(t ? t->cgGetOperationType() : FUNC_BACKUP)
{
    // Without password authorization the local backup tree shows the user's own files: a display
    // filter only, the system's permissions still guard the files.
    if (psGetpswdA() == 0 && (operationType == FUNC_BACKUP || operationType == FUNC_BACKUP_1))
        ownerCrit = int32_t(uid);
    dateLocal(&modDateFrom);
    modDateTo = modDateFrom;
    accDateFrom = modDateFrom;
    accDateTo = modDateFrom;
}

hvBool_t DFilterExtension::MatchesDate(nfDate *, nfDate *, nfDate *, unsigned char)
{
    assert(bFalse);
    return 1;
}

void DFilterExtension::cgSetModDates(const nfDate *from, const nfDate *to, unsigned char mode)
{
    modDateFrom = *from;
    modDateTo = *to;
    modDateMode = mode;
}

void DFilterExtension::cgSetAccDates(const nfDate *from, const nfDate *to, unsigned char mode)
{
    accDateFrom = *from;
    accDateTo = *to;
    accDateMode = mode;
}

void DFilterExtension::cgGetModDates(nfDate *from, nfDate *to, unsigned char *pMode)
{
    *from = modDateFrom;
    *to = modDateTo;
    if (pMode)
        *pMode = modDateMode;
}

void DFilterExtension::cgGetAccDates(nfDate *from, nfDate *to, unsigned char *pMode)
{
    *from = accDateFrom;
    *to = accDateTo;
    if (pMode)
        *pMode = accDateMode;
}

void DFilterExtension::cgSetSpecUser(const char *name)
{
    copyText(ownerText, name);
    ownerCrit = criterion(ownerText, psUserIdByName);
}

void DFilterExtension::cgSetSpecGroup(const char *name)
{
    copyText(groupText, name);
    groupCrit = criterion(groupText, psGroupIdByName);
}

hvBool_t DFilterExtension::ExtIsFullyWildcarded()
{
    const bool dates = modDateMode == DATE_MODE_ANY && accDateMode == DATE_MODE_ANY;
    if (operationType == FUNC_ARCHIVE)
        return ownerCrit == CRIT_ANY && groupCrit == CRIT_ANY && dates ? 1 : 0;
    // Without the flag an owner or group restriction is the implicit one: it stays applied
    // through MatchImplicit and does not count as a filter.
    const bool authorised = psGetpswdA() != 0;
    const bool owner = ownerCrit == CRIT_ANY || !authorised;
    const bool group = groupCrit == CRIT_ANY || !authorised;
    return dates && owner && group ? 1 : 0;
}

hvBool_t DFilterExtension::MatchesUser(DcgBaseNode *data)
{
    if (ownerCrit == CRIT_ANY)
        return 1;
    const Attrib *a = attribOf(data);
    return ownerCrit != CRIT_NONE && a && a->dep.uid == uint32_t(ownerCrit) ? 1 : 0;
}

hvBool_t DFilterExtension::MatchesGroup(DcgBaseNode *data)
{
    if (groupCrit == CRIT_ANY)
        return 1;
    const Attrib *a = attribOf(data);
    return groupCrit != CRIT_NONE && a && a->dep.gid == uint32_t(groupCrit) ? 1 : 0;
}

hvBool_t DFilterExtension::MatchImplicit(DcgBaseNode *data) { return MatchesUser(data); }

hvBool_t DFilterExtension::matchesTime(DcgBaseNode *data, bool access)
{
    const uint8_t mode = access ? accDateMode : modDateMode;
    if (mode == DATE_MODE_ANY)
        return 1;
    const Attrib *a = attribOf(data);
    if (!a)
        return 0;
    time_t t = time_t(access ? a->dep.atime : a->dep.mtime);
    struct tm tmv;
    if (!localtime_r(&t, &tmv))
        return 0;
    nfDate d;
    dateConvert(&tmv, &d);
    return access ? MatchesDate(&d, &accDateFrom, &accDateTo, mode) : MatchesDate(&d, &modDateFrom, &modDateTo, mode);
}

hvBool_t DFilterExtension::MatchesModDate(DcgBaseNode *data) { return matchesTime(data, false); }
hvBool_t DFilterExtension::MatchesAccDate(DcgBaseNode *data) { return matchesTime(data, true); }

hvBool_t DFilterExtension::MatchesExtendedSpec(DcgBaseNode *data)
{
    return MatchesUser(data) && MatchesGroup(data) && MatchesModDate(data) && MatchesAccDate(data) ? 1 : 0;
}
