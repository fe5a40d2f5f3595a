// DFilterExtension: the owner, group, modification-date and access-date criteria of filter and find, and the implicit owner restriction of the local trees.
#pragma once
#include <cstdint>
#include "client/comgui/tree/dcgtree.h"
#include "common/ut/dates.h"

// Owner and group criteria besides an id.
enum { CRIT_ANY = -1, CRIT_NONE = -2 };
// Date modes: any, before, after, on the day, between.
enum { DATE_MODE_ANY = 1, DATE_MODE_BEFORE = 2, DATE_MODE_AFTER = 3, DATE_MODE_DAY = 4, DATE_MODE_BETWEEN = 5 };
enum { FILTER_TEXT_SIZE = 64 };

class DFilterExtension {
public:
    explicit DFilterExtension(DcgBaseTree *tree);
    virtual ~DFilterExtension() = default;

    // Only an engine's override is ever used.
    virtual hvBool_t MatchesDate(nfDate *date, nfDate *from, nfDate *to, unsigned char mode);

    void cgSetModDates(const nfDate *from, const nfDate *to, unsigned char mode);
    void cgSetAccDates(const nfDate *from, const nfDate *to, unsigned char mode);
    void cgGetModDates(nfDate *from, nfDate *to, unsigned char *pMode);
    void cgGetAccDates(nfDate *from, nfDate *to, unsigned char *pMode);
    // Empty: any; a known name: its id; digits: the number when it is a 32-bit id; else none.
    void cgSetSpecUser(const char *name);
    char *cgGetSpecUser() { return ownerText; }
    void cgSetSpecGroup(const char *name);
    char *cgGetSpecGroup() { return groupText; }

    hvBool_t ExtIsFullyWildcarded();
    // data: a directory or file record with its attribute copy.
    hvBool_t MatchesUser(DcgBaseNode *data);
    hvBool_t MatchesGroup(DcgBaseNode *data);
    hvBool_t MatchImplicit(DcgBaseNode *data);
    hvBool_t MatchesModDate(DcgBaseNode *data);
    hvBool_t MatchesAccDate(DcgBaseNode *data);
    hvBool_t MatchesExtendedSpec(DcgBaseNode *data);

    int32_t cgGetOwnerCrit() const { return ownerCrit; }
    int32_t cgGetGroupCrit() const { return groupCrit; }

protected:
    uint32_t uid = 0;
    DcgBaseTree *tree = nullptr;
    cliFuncState_t operationType = FUNC_BACKUP;
    int32_t ownerCrit = CRIT_ANY;
    int32_t groupCrit = CRIT_ANY;
    nfDate modDateFrom = {}, modDateTo = {};
    uint8_t modDateMode = DATE_MODE_ANY;
    nfDate accDateFrom = {}, accDateTo = {};
    uint8_t accDateMode = DATE_MODE_ANY;
    char ownerText[FILTER_TEXT_SIZE] = {};
    char groupText[FILTER_TEXT_SIZE] = {};

private:
    hvBool_t matchesTime(DcgBaseNode *data, bool access);
};
