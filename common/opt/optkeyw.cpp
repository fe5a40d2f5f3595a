// Keyword-table object: the id index over the keyword table, keyword lookups, language lookups.
#include <cstring>
#include "common/opt/optkeyw.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

static const char trSrcFile[] = "optkeyw.cpp";

static void fillMethods(optSharedTable *obj)
{
    obj->new_optSharedTable = new_optSharedTable;
    obj->delete_optSharedTable = delete_optSharedTable;
    obj->optSTStringToId = optSTStringToId;
    obj->optSTGetEntry = optSTGetEntry;
    obj->optSTGetKeyWord = optSTGetKeyWord;
    obj->optSTGetMinLen = optSTGetMinLen;
    obj->optSTGetAdministered = optSTGetAdministered;
    obj->optSTAbbrev = optSTAbbrev;
}

optSharedTable *new_optSharedTable()
{
    optSharedTable *obj = (optSharedTable *)HV_CALLOC(1, sizeof(optSharedTable));
    if (obj == nullptr)
        return nullptr;
    fillMethods(obj);
    obj->index = (const optSharedTableEntry **)HV_CALLOC(OPT_ID_COUNT, sizeof(*obj->index));
    if (obj->index == nullptr) {
        HV_FREE(obj);
        return nullptr;
    }
    // A later row with the same id replaces an earlier one, so a short synonym listed before
    // its full keyword leads back to the full keyword.
    const optSharedTableEntry *row = optSharedOptionTable;
    for (; row->id < OPT_LASTENTRY; row++)
        obj->index[row->id] = row;
    if (row->id < OPT_ID_COUNT)
        obj->index[row->id] = row;
    return obj;
}

void delete_optSharedTable(optSharedTable *obj)
{
    if (obj == nullptr)
        return;
    if (obj->index != nullptr)
        HV_FREE(obj->index);
    HV_FREE(obj);
}

uint16 optGetOptionId(const char *text)
{
    if (text == nullptr)
        return OPT_LASTENTRY;
    for (const optSharedTableEntry *row = optSharedOptionTable; row->id < OPT_LASTENTRY; row++)
        if (Abbrev(text, row->keyword, row->minLen))
            return row->id;
    return OPT_LASTENTRY;
}

uint16 optSTStringToId(optSharedTable *, const char *text)
{
    return optGetOptionId(text);
}

const optSharedTableEntry *optSTGetEntry(optSharedTable *obj, uint16 id)
{
    // The end row sits in the index at 999 but is never handed out.
    if (obj == nullptr || obj->index == nullptr || id >= OPT_LASTENTRY)
        return nullptr;
    return obj->index[id];
}

static const optSharedTableEntry *entryOf(optSharedTable *obj, uint16 id)
{
    if (obj == nullptr || obj->optSTGetEntry == nullptr)
        return nullptr;
    return obj->optSTGetEntry(obj, id);
}

const char *optSTGetKeyWord(optSharedTable *obj, uint16 id)
{
    const optSharedTableEntry *row = entryOf(obj, id);
    return row != nullptr ? row->keyword : nullptr;
}

uint16 optSTGetMinLen(optSharedTable *obj, uint16 id)
{
    const optSharedTableEntry *row = entryOf(obj, id);
    return row != nullptr ? row->minLen : 0;
}

uint16 optSTGetAdministered(optSharedTable *obj, uint16 id)
{
    const optSharedTableEntry *row = entryOf(obj, id);
    return row != nullptr ? (uint16)(row->flags >> 16) : 0;
}

int optSTAbbrev(optSharedTable *obj, const char *text, uint16 id)
{
    const optSharedTableEntry *row = entryOf(obj, id);
    if (row == nullptr || text == nullptr)
        return 0;
    return Abbrev(text, row->keyword, row->minLen);
}

// The rows before the end row; the end row itself is the fallback.
static const optLangEntry *langEnd()
{
    const optLangEntry *row = optLangTable;
    while (row->id != OPT_LANG_END)
        row++;
    return row;
}

// suffixOut was zeroed: copy what fits before its last byte.
static void copySuffix(char *suffixOut, const char *suffix)
{
    size_t n = strlen(suffix);
    if (n > OPT_LANG_ABBREV_SIZE - 1)
        n = OPT_LANG_ABBREV_SIZE - 1;
    memcpy(suffixOut, suffix, n);
}

RetCode optLangToken2Abbrev(char *languageKeyword, char *suffixOut, int allowUnknown)
{
    if (languageKeyword == nullptr || suffixOut == nullptr)
        return RC_INVALID_PARM;
    memset(suffixOut, 0, OPT_LANG_ABBREV_SIZE);
    nls.StrLower(languageKeyword);
    const optLangEntry *end = langEnd();
    for (const optLangEntry *row = optLangTable; row < end; row++) {
        if (nls.StrCmp(languageKeyword, row->keyword) == 0) {
            copySuffix(suffixOut, row->suffix);
            return RC_OK;
        }
    }
    if (allowUnknown != 1) {
        TRACE(TR_CONFIG, "optLangToken2Abbrev(): unknown language '%s'\n", languageKeyword);
        return RC_OPT_ERROR;
    }
    copySuffix(suffixOut, end->suffix);
    return RC_OK;
}

RetCode optLangAbbrev2Radio(char *suffix, uint32 *idOut, int allowUnknown)
{
    if (suffix == nullptr || idOut == nullptr)
        return RC_INVALID_PARM;
    *idOut = 0;
    nls.StrLower(suffix);
    const optLangEntry *end = langEnd();
    for (const optLangEntry *row = optLangTable; row < end; row++) {
        if (nls.StrCmp(suffix, row->suffix) == 0) {
            *idOut = row->id;
            return RC_OK;
        }
    }
    return allowUnknown == 1 ? RC_OK : RC_OPT_ERROR;
}
