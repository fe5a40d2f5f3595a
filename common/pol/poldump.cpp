// Policy-set dump to the trace: the header, then every class with its copy groups.
#include "common/pol/polobj.h"
#include "common/ut/dates.h"
#include "common/ut/trace.h"

// Writes a policy set to the trace as text: one message for the header, then one per class, each
// followed by its backup and archive copy groups where present. DumpPS walks the class list, and
// the small helpers turn code bytes and null pointers into words. It changes nothing in the set
// and returns at once when the policy trace is off.
static const char trSrcFile[] = "poldump.cpp";

static const char *orNull(const char *text)
{
    // In a set built by psqReadItems null means the item never came; an item without data gives an
    // empty text instead.
    return text != nullptr ? text : "<NULL>";
}

static const char *techniqueText(uint8 technique)
{
    // 0, which psqReadItems leaves when a class brought no such item, falls to the default text.
    switch (technique) {
    case 1: return "Auto";
    case 2: return "Selective";
    case 3: return "None";
    default: return "Not supported - old server";
    }
}

static const char *serialText(uint8 serialization)
{
    switch (serialization) {
    case 1: return "Static";
    case 2: return "Shared Static";
    case 3: return "Shared Dynamic";
    default: return "Dynamic";
    }
}

static const char *modeText(uint8 mode)
{
    return mode == 1 ? "Modified" : "Absolute";
}

void DumpPS(const polHdr_t *set)
{
    if (!Trace[TR_POLICY] || set == nullptr)
        return;
    char dateText[DATE_TEXT_SIZE], timeText[DATE_TEXT_SIZE];
    dateFmt(&set->actDate, dateText, timeText);
    trNlsPrintf(trSrcFile, __LINE__, 20310, orNull(set->domainName), orNull(set->policySetName),
                dateText, timeText, orNull(set->defaultMCName), set->defaultMCId, set->graceMCId,
                (unsigned)set->graceBackRet, (unsigned)set->graceArchRet, (unsigned)set->numMC,
                (unsigned)set->maxMCNameLen, set->hasBackupCG ? "True" : "False",
                set->hasArchiveCG ? "True" : "False");
    // The last class received comes first, as the reader links each one at the head. The DEFAULT
    // record is not on this list; the header message gives the default class's name and id.
    for (const mcEntry_t *mc = set->mcList; mc != nullptr; mc = mc->next) {
        trNlsPrintf(trSrcFile, __LINE__, 20311, orNull(mc->mcName), mc->mcId, orNull(mc->description),
                    techniqueText(mc->smTechnique), (unsigned)mc->smNumber, mc->smFlag ? "Yes" : "No",
                    orNull(mc->smText));
        if (const bcgEntry_t *b = mc->bcg)
            trNlsPrintf(trSrcFile, __LINE__, 20312, orNull(b->cgName), b->cgId, (unsigned)b->frequency,
                        (unsigned)b->verExists, (unsigned)b->verDeleted, (unsigned)b->retExtra,
                        (unsigned)b->retOnly, serialText(b->serialization), modeText(b->mode),
                        orNull(b->destination));
        if (const acgEntry_t *a = mc->acg)
            trNlsPrintf(trSrcFile, __LINE__, 20313, orNull(a->cgName), a->cgId, (unsigned)a->frequency,
                        (unsigned)a->retention, serialText(a->serialization), modeText(a->mode),
                        orNull(a->destination));
    }
}
