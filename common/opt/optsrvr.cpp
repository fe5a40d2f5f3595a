// Options from the server: the items of the option query's answers, each item's conversion and its validation as a server-set option.
#include "common/opt/optsrvr.h"
#include <cstdio>
#include <cstring>
#include "common/mem/hvkem.h"
#include "common/nls/nlsinfo.h"
#include "common/opt/optkeyw.h"
#include "common/opt/optutil.h"
#include "common/opt/optvalid.h"
#include "common/unx/psfield.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "optsrvr.cpp";

// Options the server may set although the keyword table does not mark them administered; they
// are applied as server defaults even where the user set them (the lists add up).
static hvBool_t optAlwaysForceOpt(uint16 id)
{
    return id == OPT_DOMAIN || id == OPT_EXCLUDE || id == OPT_INCLUDE || id == OPT_QUIET ||
           id == OPT_VERBOSE;
}

static hvBool_t isIncludeId(uint16 id)
{
    return id == OPT_INCLUDE || id == OPT_INCLUDE_FILE;
}

static hvBool_t isExcludeId(uint16 id)
{
    return id >= OPT_EXCLUDE && id <= OPT_EXCLUDE_SPACEMGMT;
}

static hvBool_t complete(const optionObject *obj)
{
    return obj != nullptr && obj->priv != nullptr && obj->values != nullptr;
}

// The server sends its statements again on every sign-on, and exclude entries keep no source by
// which the earlier ones could be removed first: a new head entry that repeats one already in the
// list is dropped again.
static void optDropRepeatedExclude(OptDirExcl_t **head, OptDirExcl_t *before)
{
    OptDirExcl_t *added = *head;
    if (added == nullptr || added == before)
        return;
    for (OptDirExcl_t *e = before; e != nullptr; e = e->nextP) {
        if (e->patternLen == added->patternLen && memcmp(e->pattern, added->pattern, e->patternLen) == 0) {
            *head = added->nextP;
            if (added->rawForm != nullptr)
                HV_FREE(added->rawForm);
            HV_FREE(added);
            return;
        }
    }
}

// statement: the item came as an INCLEXCL statement, which the server may always send; it is
// kept under its own keyword, so an EXCLUDE.DIR still excludes the tree below the directory.
static RetCode optApplyServerItem(optionObject *obj, uint16 id, char *value, int force, hvBool_t statement)
{
    if (!complete(obj))
        return RC_INVALID_PARM;
    if (id >= OPT_LASTENTRY) {
        TRACE(TR_CONFIG, "apply server option: id %u is outside the option table.\n", (unsigned)id);
        return RC_OPT_ERROR;
    }
    uint8 source = force ? OPT_SRC_SERVER_FORCE : OPT_SRC_SERVER_DEF;
    const optSharedTableEntry *entry = obj->shTab != nullptr ? obj->shTab->optSTGetEntry(obj->shTab, id) : nullptr;
    if (entry == nullptr)
        return RC_OPT_ERROR;
    hvBool_t always = optAlwaysForceOpt(id) || (statement && (isIncludeId(id) || isExcludeId(id)));
    if ((entry->flags & OPT_KW_ADMINISTERED) == 0 && !always)
        return RC_OPT_NOT_ADMINISTERED;
    if (!force && !always) {
        uint8 set = 0;
        optGetSourceEntry(obj, id, &set);
        if (set & (OPT_SRC_FILE | OPT_SRC_CMDLINE))
            return RC_OPT_USER_SET;
    }
    TRACE(TR_CONFIG, "validating server option(%s) value(%s)\n", entry->keyword, value != nullptr ? value : "");
    char text[OPT_SRV_TEXT_MAX + 1];
    int n = snprintf(text, sizeof(text), "%s %s", entry->keyword, value != nullptr ? value : "");
    if (n < 0 || n > OPT_SRV_TEXT_MAX) {
        TRACE(TR_CONFIG, "apply server option: '%s' with its value is longer than %d characters.\n",
              entry->keyword, OPT_SRV_TEXT_MAX);
        return RC_OPT_ERROR;
    }
    OptDirExcl_t **excl = id == OPT_EXCLUDE_DIR  ? &obj->values->dirExList
                          : id == OPT_EXCLUDE_FS ? &obj->values->fsExList
                                                 : nullptr;
    OptDirExcl_t *before = excl != nullptr ? *excl : nullptr;
    RetCode rc = obj->optValidateAnyOptionStr(obj, text, 1, source);
    if (rc == RC_OK && excl != nullptr)
        optDropRepeatedExclude(excl, before);
    return rc;
}

RetCode optApplyServerOption(optionObject *obj, uint16 id, char *value, int force)
{
    return optApplyServerItem(obj, id, value, force, bFalse);
}

RetCode optIsOptServerForced(optionObject *obj, uint16 id, int *forced)
{
    if (forced == nullptr)
        return RC_INVALID_PARM;
    *forced = 0;
    if (!complete(obj))
        return RC_INVALID_PARM;
    if (id >= OPT_LASTENTRY)
        return RC_OPT_ERROR;
    uint8 source = 0;
    if (optGetSourceEntry(obj, id, &source) && (source & OPT_SRC_SERVER_FORCE))
        *forced = 1;
    return RC_OK;
}

uint16 ConvertInclExcl(uint16 id, char *text)
{
    if (id != OPT_INCLEXCL)
        return id;
    TRACE(TR_ENTER, "enter ConvertInclExcl: '%s'\n", text);
    char head[5] = {0};
    for (int i = 0; i < 4 && text[i] != '\0'; i++)
        head[i] = (char)nls.ToUpper((unsigned char)text[i]);
    uint16 plain = strcmp(head, "INCL") == 0 ? OPT_INCLUDE : strcmp(head, "EXCL") == 0 ? OPT_EXCLUDE : 0;
    char *blank = plain != 0 ? strchr(text, ' ') : nullptr;
    if (blank == nullptr) {
        TRACE(TR_CONFIG, "Illegal syntax found in INCLEXCL option: %s\n", text);
        return 0;
    }
    // The statement's own keyword decides its kind and function.
    char keyword[OPT_KEYWORD_BUF_SIZE];
    size_t len = (size_t)(blank - text);
    uint16 own = 0;
    if (len < sizeof(keyword)) {
        memcpy(keyword, text, len);
        keyword[len] = '\0';
        nls.StrUpper(keyword);
        own = optGetOptionId(keyword);
    }
    uint16 result = plain;
    if ((plain == OPT_INCLUDE && isIncludeId(own)) || (plain == OPT_EXCLUDE && isExcludeId(own)))
        result = own;
    memmove(text, blank, strlen(blank) + 1);
    return result;
}

void GetItemFields(const uint8 *item, uint16 *id, uint16 *length, uint8 *force, const uint8 **value)
{
    *length = GetTwo(item);
    *id = GetTwo(item + 2);
    *force = item[4];
    *value = item + OPT_SRV_ITEM_HEAD;
}

RetCode optApplyItems(optionObject *obj, const uint8 *data, uint16 dataLength, optToClientText_t toClient,
                      uint8 codeSet)
{
    // An object without its tables takes nothing; the caller still reads the whole answer.
    if (!complete(obj))
        return RC_OK;
    const uint8 *pos = data, *end = data + dataLength;
    while (pos < end) {
        if ((size_t)(end - pos) < OPT_SRV_ITEM_HEAD) {
            TRACE(TR_CONFIG, "optSendQuery: %u bytes left, too few for an option item.\n", (unsigned)(end - pos));
            return RC_PROTOCOL_ERROR;
        }
        uint16 id, length;
        uint8 force;
        const uint8 *valueBytes;
        GetItemFields(pos, &id, &length, &force, &valueBytes);
        if (length < OPT_SRV_ITEM_HEAD || length > (size_t)(end - pos)) {
            TRACE(TR_CONFIG, "optSendQuery: option item of length %u with %u bytes left.\n", (unsigned)length,
                  (unsigned)(end - pos));
            return RC_PROTOCOL_ERROR;
        }
        pos += length;
        uint32 valueLength = length - OPT_SRV_ITEM_HEAD;
        if (valueLength > OPT_SRV_VALUE_MAX) {
            TRACE(TR_CONFIG, "optSendQuery: value of item %u is %u bytes long; skipped.\n", (unsigned)id, valueLength);
            continue;
        }
        char value[OPT_SRV_VALUE_MAX + 1];
        memcpy(value, valueBytes, valueLength);
        value[valueLength] = '\0';
        toClient(codeSet, reinterpret_cast<uint8 *>(value), valueLength);
        hvBool_t statement = id == OPT_INCLEXCL;
        uint16 applyId = ConvertInclExcl(id, value);
        if (applyId == 0)
            continue;
        TRACE(TR_CONFIG, "calling optApplyServerOption(): item(%d) string(%s) force(%d)\n", (int)applyId, value,
              (int)force);
        RetCode rc = optApplyServerItem(obj, applyId, value, force, statement);
        TRACE(TR_CONFIG, "apply server option: rc(%d) item(%d) string(%s) force(%d)\n", (int)rc, (int)applyId, value,
              (int)force);
    }
    return RC_OK;
}
