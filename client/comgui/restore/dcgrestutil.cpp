// The restore's pure decisions: replace mapping, choice of path, preserve-path value, restartable rows.
#include "client/comgui/restore/dcgrestutil.h"
#include "client/comgui/tree/dcgtree.h"
#include "common/ba/restobj.h"

namespace {
// Messages by code; the index is the entry's byte.
const uint32_t replaceMessages[] = {15039, 15030, 15031, 15032, 15033};
const uint32_t pathMessages[] = {15035, 15036, 15034};
const uint32_t subdirMessages[] = {15038, 15037};

// The table's length comes from its type, so the bound follows when a message is added. With the
// two subdirectory messages, code 1 gives 15037 and code 2 gives 0.
template <size_t N>
uint32_t byCode(const uint32_t (&table)[N], uint8_t code)
{
    return code < N ? table[code] : 0;
}
}  // namespace

// The order of the tests matters: prompt wins even when replace is 1 too, and replaceAll counts
// only together with replace. A null record gives the no-replace mode.
void DRestoreUtil::cgMapReplaceOption(const DcgRestOptions *o, unsigned char &mode, char &kind)
{
    if (o && o->replacePrompt)
        mode = RM_REPLACE_PROMPT;
    else if (o && o->replace && o->replaceAll)
        mode = RM_REPLACE_ALL;
    else if (o && o->replace)
        mode = RM_REPLACE_YES;
    else
        mode = RM_REPLACE_NO;
    kind = mode == RM_REPLACE_YES ? 1 : mode == RM_REPLACE_ALL ? 2 : 0;
}

// Writes all three flags, so no earlier choice survives. Feeding the result to cgMapReplaceOption
// gives the same mode back for prompt, yes and all.
void DRestoreUtil::cgReplaceFromOption(int value, DcgRestOptions *o)
{
    o->replace = value == RM_REPLACE_YES || value == RM_REPLACE_ALL ? 1 : 0;
    o->replacePrompt = value == RM_REPLACE_PROMPT ? 1 : 0;
    o->replaceAll = value == RM_REPLACE_ALL ? 1 : 0;
}

// serverOffers must be exactly 1, so callers turn other true values into 1 first. The selection's
// count stops at 2, which is enough to rule out several nodes.
hvBool_t DRestoreUtil::cgNoQueryPath(hvBool_t serverOffers, hvBool_t showInactive, hvBool_t disabled,
                                     const DRestoreSelection &s)
{
    return serverOffers == 1 && !showInactive && !disabled && s.count == 1 &&
                   (s.firstType == DCG_NODE_VOLUME || s.firstType == DCG_NODE_DIRECTORY) && !s.firstFiltered
               ? 1
               : 0;
}

// The first field that is 1 decides. With noBase, one directory gives 3, while one volume or two
// directories fall back to 1.
int DRestoreUtil::cgPreservePath(const DcgRestoreDestOptions *d, const DRestoreSelection &s)
{
    if (d->completePath == 1)
        return RM_PRESERVE_COMPLETE;
    if (d->subtreePath == 1)
        return RM_PRESERVE_SUBTREE;
    if (d->noBase == 1)
        return s.count == 1 && s.firstType == DCG_NODE_DIRECTORY ? RM_PRESERVE_NOBASE : RM_PRESERVE_SUBTREE;
    return RM_PRESERVE_NONE;
}

uint32_t DRestoreUtil::cgReplaceMessage(uint8_t code) { return byCode(replaceMessages, code); }
uint32_t DRestoreUtil::cgPathMessage(uint8_t code) { return byCode(pathMessages, code); }
uint32_t DRestoreUtil::cgSubdirMessage(uint8_t code) { return byCode(subdirMessages, code); }

// Reads e without a test, so the caller skips missing entries first. The index is stored as given
// and ties the row to its place in the restart list.
void DRestoreUtil::cgRestartRow(RestartSessionRow *row, uint32_t index, RestartEntry_t *e)
{
    row->index = index;
    row->firstText = e->owner;
    row->messageNumbers[0] = cgReplaceMessage(e->replace);
    row->messageNumbers[1] = cgPathMessage(e->preservePath);
    row->messageNumbers[2] = cgSubdirMessage(e->subdir);
    row->secondText = e->source;
    row->thirdText = e->dest;
    row->date = e->startDate;
}
