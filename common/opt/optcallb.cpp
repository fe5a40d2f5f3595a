// Row callbacks with work of their own: file-system types, users and groups, node names, log
// retention, schedule runs, trace options, remote access and the options that change nothing.
#include <cstring>
#include "common/opt/optcallb.h"
#include "common/opt/optutil.h"
#include "common/opt/optvalid.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "optcallb.cpp";

static bool complete(optionObject *obj, const optionTableEntry *row)
{
    return optObjectComplete(obj) && row != nullptr;
}

static char *textOrEmpty(char *valueText)
{
    return valueText != nullptr ? valueText : const_cast<char *>("");
}

static bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

OPT_CALLBACK(optFsTypeCallBack)
{
    (void)context;
    (void)source;
    if (!complete(obj, row) || buffer == nullptr)
        return RC_INVALID_PARM;
    char **types = static_cast<char **>(optFieldP(obj->values, row));
    if (types == nullptr || row->type != charPtrType || row->arraySize == 0)
        return RC_OPT_ERROR;
    char *cur = textOrEmpty(valueText);
    optCommasToBlanks(cur);
    RetCode rc = optNextQuotedToken(&cur, buffer, OPT_KEYWORD_BUF_SIZE);
    if (rc != RC_OK || store != 1)
        return rc;

    // Read and check every type before anything changes; types after the third are ignored.
    const uint32 slots = row->arraySize < OPT_FSTYPES_COUNT ? row->arraySize : OPT_FSTYPES_COUNT;
    char found[OPT_FSTYPES_COUNT][OPT_FSTYPE_MAX + 1];
    uint32 count = 0;
    while (buffer[0] != '\0' && count < slots) {
        if (strlen(buffer) > OPT_FSTYPE_MAX)
            return RC_OPT_ERROR;
        strcpy(found[count], buffer);
        nls.StrUpper(found[count]);
        count++;
        if (count < slots && (rc = optNextQuotedToken(&cur, buffer, OPT_KEYWORD_BUF_SIZE)) != RC_OK)
            return rc;
    }
    char *copies[OPT_FSTYPES_COUNT] = {};
    bool filterAll = false;
    uint32 stored = 0;
    for (uint32 i = 0; i < count; i++) {
        if (strcmp(found[i], "*") == 0) {
            filterAll = true;
            continue;
        }
        copies[stored] = HV_STRDUP(found[i]);
        if (copies[stored] == nullptr) {
            for (uint32 j = 0; j < stored; j++)
                HV_FREE(copies[j]);
            return RC_NO_MEMORY;
        }
        stored++;
    }
    // A statement names the whole set: the types of an earlier one are released.
    for (uint32 i = 0; i < slots; i++) {
        if (types[i] != nullptr)
            HV_FREE(types[i]);
        types[i] = copies[i];
    }
    if (filterAll)
        obj->values->filterfs = 0;
    return RC_OK;
}

OPT_CALLBACK(optUserGroupCallBack)
{
    (void)buffer;
    (void)context;
    (void)source;
    if (!complete(obj, row))
        return RC_INVALID_PARM;
    if (store != 1)
        return RC_OK;
    char **slot = static_cast<char **>(optFieldP(obj->values, row));
    if (slot == nullptr || row->type != charPtrType || row->arraySize != 0)
        return RC_OPT_ERROR;
    const char *s = textOrEmpty(valueText);
    while (*s != '\0' && nls.IsSpace(s)) {
        int n = nls.CharSize(s);
        s += n > 0 ? n : 1;
    }
    if (*s == '\0')
        return RC_OK;
    // Kept as " a b " so that the user check can look for " name ".
    size_t add = strlen(s) + 2;
    size_t old = *slot != nullptr ? strlen(*slot) : 0;
    char *text = static_cast<char *>(HV_REALLOC(*slot, old + add + 1));
    if (text == nullptr)
        return RC_NO_MEMORY;
    char *p = text + old;
    *p++ = ' ';
    for (; *s != '\0'; s++)
        *p++ = *s == '\t' ? ' ' : *s;
    *p++ = ' ';
    *p = '\0';
    *slot = text;
    return RC_OK;
}

// The language of messages follows the locale here.
OPT_CALLBACK(optLanguageCallBack)
{
    (void)valueText;
    (void)buffer;
    (void)context;
    (void)store;
    (void)source;
    return complete(obj, row) ? RC_OK : RC_INVALID_PARM;
}

OPT_CALLBACK(optMachineNameCallBack)
{
    (void)context;
    (void)source;
    if (!complete(obj, row) || buffer == nullptr)
        return RC_INVALID_PARM;
    char *field = static_cast<char *>(optFieldP(obj->values, row));
    if (field == nullptr || row->type != charType || row->arraySize < OPT_NODENAME_SIZE)
        return RC_OPT_ERROR;
    char *cur = textOrEmpty(valueText);
    if (optNextToken(&cur, buffer) != RC_OK)
        return RC_OPT_ERROR;
    nls.StrUpper(buffer);
    size_t n = strlen(buffer);
    if (n == 0 || n > OPT_NODENAME_SIZE - 1)
        return RC_OPT_ERROR;
    if (optCheckNodeName(obj, buffer) != RC_OK)
        return RC_OPT_NODENAME_CHAR;
    if (store != 1)
        return RC_OK;
    clientOptions *v = obj->values;
    const uint32 mode = obj->priv->validMode;
    if (mode == VALID_USER) {
        // A name of the user's own is a virtual node; the host's own name is not one.
        if (nls.StrCmp(buffer, field) == 0)
            return RC_OPT_NODENAME_HOST;
        v->virtualMachine = 1;
    } else if (mode == VALID_SYSTEM && v->virtualMachine) {
        // The system file's NODENAME does not replace the user's VIRTUALNODENAME.
        return RC_OK;
    }
    memcpy(field, buffer, n + 1);
    return RC_OK;
}

OPT_CALLBACK(optLogRetentionCallBack)
{
    (void)context;
    (void)source;
    if (!complete(obj, row) || buffer == nullptr)
        return RC_INVALID_PARM;
    void *field = optFieldP(obj->values, row);
    if (field == nullptr || row->type != hvUint16Type)
        return RC_OPT_ERROR;
    char *cur = textOrEmpty(valueText);
    // "days,S": only the first comma separates.
    for (char *p = cur; *p != '\0';) {
        int n = nls.CharSize(p);
        if (n == 1 && *p == ',') {
            *p = ' ';
            break;
        }
        p += n > 0 ? n : 1;
    }
    if (optNextToken(&cur, buffer) != RC_OK)
        return RC_OPT_ERROR;
    uint16 days;
    bool save = false;
    if (isAsciiLetter(buffer[0])) {
        nls.StrUpper(buffer);
        if (buffer[0] != 'N')
            return RC_OPT_ERROR;
        days = OPT_NO_LIMIT;
    } else {
        uint32 n;
        if (!optLeadingNumber(buffer, OPT_NO_LIMIT, &n) || n >= OPT_NO_LIMIT)
            return RC_OPT_ERROR;
        days = (uint16)n;
        if (optNextToken(&cur, buffer) == RC_OK && (buffer[0] == 's' || buffer[0] == 'S'))
            save = true;
    }
    if (store == 1) {
        memcpy(field, &days, sizeof days);
        if (save) {
            if (row->id == OPT_ERRORLOGRETENTION)
                obj->values->errorLogDisposition = OPT_DISP_SAVE;
            else if (row->id == OPT_SCHEDLOGRETENTION)
                obj->values->schedLogDisposition = OPT_DISP_SAVE;
        }
    }
    return RC_OK;
}

OPT_CALLBACK(optSchedRunsCallBack)
{
    (void)context;
    (void)source;
    if (!complete(obj, row) || buffer == nullptr)
        return RC_INVALID_PARM;
    void *field = optFieldP(obj->values, row);
    if (field == nullptr || row->type != hvUint16Type)
        return RC_OPT_ERROR;
    char *cur = textOrEmpty(valueText);
    if (optNextToken(&cur, buffer) != RC_OK)
        return RC_OPT_ERROR;
    uint16 runs;
    if (isAsciiLetter(buffer[0])) {
        nls.StrUpper(buffer);
        if (buffer[0] != 'N')
            return RC_OPT_ERROR;
        runs = OPT_NO_LIMIT;
    } else {
        // Read without wrapping: 65537 is too many, not one.
        uint32 n;
        if (!optLeadingNumber(buffer, OPT_NO_LIMIT, &n) || n >= OPT_NO_LIMIT)
            return RC_OPT_ERROR;
        runs = (uint16)n;
    }
    if (store == 1)
        memcpy(field, &runs, sizeof runs);
    return RC_OK;
}

OPT_CALLBACK(optFlagCallBack)
{
    (void)buffer;
    (void)context;
    (void)source;
    if (!complete(obj, row))
        return RC_INVALID_PARM;
    char *text = textOrEmpty(valueText);
    // Flag lists may be written with commas; a trace file name keeps its commas.
    if (row->transform != transformTraceFile)
        optCommasToBlanks(text);
    if (store != 1)
        return RC_OK;
    switch (row->transform) {
    case transformTestFlag:
        return trProcTestFlags(text) == 0 ? RC_OK : RC_OPT_ERROR;
    case transformTraceFlag:
        return trEnable(text) == 0 ? RC_OK : RC_OPT_ERROR;
    case transformTraceFile: {
        // The command line's trace file wins over the options files.
        if (obj->values->traceFileName[0] != '\0')
            return RC_OK;
        while (*text != '\0' && nls.IsSpace(text))
            text++;
        return trBegin(text) == 0 ? RC_OK : RC_OPT_ERROR;
    }
    default:
        return RC_OPT_ERROR;
    }
}

OPT_CALLBACK(optMatchCharCallBack)
{
    (void)valueText;
    (void)buffer;
    (void)context;
    (void)store;
    (void)source;
    return complete(obj, row) ? RC_OK : RC_INVALID_PARM;
}

OPT_CALLBACK(optNWUserCallBack)
{
    (void)valueText;
    (void)buffer;
    (void)context;
    (void)store;
    (void)source;
    return complete(obj, row) ? RC_OK : RC_INVALID_PARM;
}

OPT_CALLBACK(optRevokeAccessCallBack)
{
    (void)context;
    (void)source;
    if (!complete(obj, row) || buffer == nullptr)
        return RC_INVALID_PARM;
    void *field = optFieldP(obj->values, row);
    if (field == nullptr || row->type != hvUint16Type)
        return RC_OPT_ERROR;
    char *cur = textOrEmpty(valueText);
    optCommasToBlanks(cur);
    RetCode rc = optNextQuotedToken(&cur, buffer, OPT_KEYWORD_BUF_SIZE);
    if (rc != RC_OK || store != 1)
        return rc;
    if (buffer[0] == '\0')
        return RC_OPT_ERROR;
    nls.StrUpper(buffer);
    uint16 mask;
    memcpy(&mask, field, sizeof mask);
    if (strcmp(buffer, "NONE") == 0)
        mask = 0xFFFF;
    else if (strcmp(buffer, "ACCESS") == 0)
        mask &= (uint16)~1u;
    else
        return RC_OPT_ERROR;
    memcpy(field, &mask, sizeof mask);
    return RC_OK;
}
