// Small option methods: node-name check, password, domain-list checks, language, statement removal, sources.
#include <cctype>
#include <cstdio>
#include <cstring>
#include "common/opt/optutil.h"
#include "common/opt/optdflt.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

static const char trSrcFile[] = "optutil.cpp";

// Upper, lower, digit, punctuation or the blank (a tab is not one). ASCII is classified here so
// that the answer does not depend on the locale; other bytes by the locale's classification.
static bool nodeNameByteAllowed(unsigned char c)
{
    if (c == '*' || c == '#')
        return false;
    if (c < 0x80)
        return c == ' ' || (c > 0x20 && c < 0x7F);
    return isupper(c) || islower(c) || isdigit(c) || ispunct(c);
}

RetCode optCheckNodeName(optionObject *obj, const char *name)
{
    if (obj == nullptr || name == nullptr)
        return RC_INVALID_PARM;
    size_t n = nls.StrLen(name);
    for (size_t i = 0; i < n; i++)
        if (!nodeNameByteAllowed((unsigned char)name[i]))
            return 1;
    return RC_OK;
}

RetCode optSetVerifier(optionObject *obj, char *password)
{
    if (!optObjectComplete(obj) || password == nullptr)
        return RC_INVALID_PARM;
    char *field = obj->values->curVerifier;
    const size_t max = sizeof obj->values->curVerifier - 1;
    nls.StrUpper(password);
    nls.StrnCpy(field, password, max);
    field[max] = '\0';
    return RC_OK;
}

const char *optAddNWServerName(optionObject *, const char *pattern, char *, int *)
{
    return pattern;
}

int optFSNotAllLocal(optionObject *obj, const char *fsName)
{
    if (!optObjectComplete(obj) || fsName == nullptr)
        return 0;
    const DomainEntry_t *mark = obj->priv->LastNotAllLocal;
    if (mark == nullptr)
        return 0;
    // Only the entries the user named (head through the mark) answer 1; the local file
    // systems appended behind the mark answer 0, so a vanished one is passed over silently.
    for (const DomainEntry_t *e = obj->values->domainList; e != nullptr; e = e->nextP) {
        if (strcmp(e->name, fsName) == 0)
            return 1;
        if (e == mark)
            return 0;
    }
    return 0;
}

int optRefreshLocal(optionObject *obj)
{
    if (obj == nullptr || obj->priv == nullptr)
        return 0;
    return obj->priv->localFSAdded;
}

// Reads the rest of a physical line that did not fit the buffer, so that its tail is never
// taken for a line of its own.
static void skipRestOfLine(FILE *f)
{
    int c;
    while ((c = fgetc(f)) != EOF && c != '\n') {
    }
}

int optGetLanguage(char *suffixOut)
{
    if (suffixOut == nullptr)
        return 0;
    memset(suffixOut, 0, OPT_LANG_ABBREV_SIZE);
    strcpy(suffixOut, "ameng");

    optionObject *tmp = new_optionObject(ctCLBackup, nullptr);
    if (tmp == nullptr)
        return 0;
    char name[OPT_FILE_NAME_SIZE] = "";
    FILE *f = nullptr;
    if (tmp->optEnvVarInit(tmp) == RC_OK)
        f = tmp->optOpenUserOptionFile(tmp, name, sizeof name, "r");
    if (f == nullptr) {
        tmp->delete_optionObject(tmp);
        return 0;
    }

    int result = 1;
    char line[OPT_KEYWORD_BUF_SIZE];
    char word[OPT_KEYWORD_BUF_SIZE];
    while (fgets(line, sizeof line, f) != nullptr) {
        size_t n = strlen(line);
        if (n > 0 && line[n - 1] == '\n')
            line[--n] = '\0';
        else if (!feof(f))
            skipRestOfLine(f);
        char *cur = line;
        if (GetToken(&cur, word, sizeof word) != RC_OK || word[0] == '\0' || word[0] == '*')
            continue;
        nls.StrUpper(word);
        if (!tmp->shTab->optSTAbbrev(tmp->shTab, word, OPT_LANGUAGE))
            continue;
        if (GetToken(&cur, word, sizeof word) != RC_OK) {
            memset(suffixOut, 0, OPT_LANG_ABBREV_SIZE);
            result = 0;
            continue;
        }
        // A later LANGUAGE line replaces an earlier one.
        result = optLangToken2Abbrev(word, suffixOut, 0) == RC_OK ? 1 : 0;
    }
    fclose(f);
    tmp->delete_optionObject(tmp);
    return result;
}

static void removeBySource(OptInclExcl_t **head, uint8 mask)
{
    OptInclExcl_t **link = head;
    while (*link != nullptr) {
        OptInclExcl_t *e = *link;
        if ((e->source & mask) == 0) {
            link = &e->nextP;
            continue;
        }
        *link = e->nextP;
        if (e->mcInfo.mcName != nullptr)
            HV_FREE(e->mcInfo.mcName);
        if (e->rawForm != nullptr)
            HV_FREE(e->rawForm);
        HV_FREE(e);
    }
}

void optTypeFreeOptions(optionObject *obj, uint32 sourceMask)
{
    if (obj == nullptr || obj->values == nullptr)
        return;
    const uint8 mask = (uint8)(sourceMask & 0xFF);
    removeBySource(&obj->values->fileInExList, mask);
    removeBySource(&obj->values->dfsFileInExList, mask);
}

int optGetSourceEntry(optionObject *obj, uint16 id, uint8 *sourceOut)
{
    if (obj == nullptr || obj->priv == nullptr || sourceOut == nullptr ||
        id >= OPT_LASTENTRY || obj->priv->sourceTable == nullptr)
        return 0;
    *sourceOut = obj->priv->sourceTable[id];
    return 1;
}
