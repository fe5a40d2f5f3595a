// Option object: construction and destruction, the method table, client type and valid-mode accessors.
#include <cstring>
#include "common/opt/optobj.h"
#include "common/opt/optcallb.h"
#include "common/opt/optdflt.h"
#include "common/opt/optdisp.h"
#include "common/opt/optfs.h"
#include "common/opt/optie.h"
#include "common/opt/optsrc.h"
#include "common/opt/optsrvr.h"
#include "common/opt/optutil.h"
#include "common/opt/optvalid.h"
#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "optobj.cpp";

optionObject *optionObjectP = nullptr;

// Client type number -> client bit; 5 and 6 are out of bit order.
static const uint32 clientBits[OPT_CLIENT_TYPE_MAX + 1] = {
    CLIENT_BACKUP, CLIENT_ADMIN, CLIENT_GUIBACKUP, CLIENT_GUIADMIN, CLIENT_GUISCHED,
    CLIENT_API, CLIENT_SPACEMGT, CLIENT_DICAD, CLIENT_DIAGENT,
};

static bool complete(optionObject *obj)
{
    return obj != nullptr && obj->priv != nullptr;
}

void optResetMethods(optionObject *obj)
{
    if (!complete(obj))
        return;
    obj->new_optionObject = new_optionObject;
    obj->delete_optionObject = delete_optionObject;
    obj->optGetClientType = optGetClientType;
    obj->optSetClientType = optSetClientType;
    obj->optSetClientTypeAny = optSetClientTypeAny;
    obj->optGetEnvironmentType = optGetEnvironmentType;
    obj->optGetValidMode = optGetValidMode;
    obj->optSetValidMode = optSetValidMode;
    obj->optGetOptionP = optGetOptionP;
    obj->optGetShTabP = optGetShTabP;
    obj->unusedSlot = nullptr;
    obj->optEnvVarInit = optEnvVarInit;
    obj->optNwEnvVarInit = optNwEnvVarInit;
    obj->optDisplay = optDisplay;
    obj->optDispInclExclList = optDispInclExclList;
    obj->optPrintToScreen = optPrintToScreen;
    obj->optValidateOptionStr = optValidateOptionStr;
    obj->optValidateAnyOptionStr = optValidateAnyOptionStr;
    obj->optValidateOption = optValidateOption;
    obj->optSetVerifier = optSetVerifier;
    obj->optSetOptionDefaults = optSetOptionDefaults;
    obj->optOpenUserOptionFile = optOpenUserOptionFile;
    obj->optOpenSystemOptionFile = optOpenSystemOptionFile;
    obj->optProcessOptions = optProcessOptions;
    obj->optAddIncludeExcludeEntry = optAddIncludeExcludeEntry;
    obj->optGetLocalFS = optGetLocalFS;
    obj->optPrintPrivateData = optPrintPrivateData;
    obj->optPrintOptions = optPrintOptions;
    obj->optIsOptServerForced = optIsOptServerForced;
    obj->optApplyServerOption = optApplyServerOption;
    obj->optResetMethods = optResetMethods;
    obj->optGetSourceEntry = optGetSourceEntry;
    obj->optAddDirExcludeEntry = optAddDirExcludeEntry;
    obj->optAddFsExcludeEntry = optAddFsExcludeEntry;
    obj->optCheckFsExclude = optCheckFsExclude;
    obj->optCheckNodeName = optCheckNodeName;
    obj->optCheckUser = optCheckUser;
    obj->optFSNotAllLocal = optFSNotAllLocal;
    obj->optRefreshLocal = optRefreshLocal;
    obj->optTypeFreeOptions = optTypeFreeOptions;
}

// Fills the private block of a new object; the arrays are allocated here.
static RetCode optPrivateDataInitialize(optionObject *obj, int32 clientType)
{
    optPrivate_t *p = obj->priv;
    RetCode rc = optSetClientType(obj, clientType);
    if (rc != RC_OK)
        return rc;
    p->validMode = VALID_COMBINED;
    p->source = OPT_SRC_NONE;
    p->environment = OPT_ENVIRONMENT_WORD;
    p->numOptions = optOptTableEntries;
    p->sourceTable = (uint8 *)HV_CALLOC(OPT_ID_COUNT, 1);
    p->rowIndex = (const optionTableEntry **)HV_CALLOC(OPT_ID_COUNT, sizeof(*p->rowIndex));
    if (p->sourceTable == nullptr || p->rowIndex == nullptr)
        return RC_NO_MEMORY;
    const optionTableEntry *row = optionTable;
    for (; row->id < OPT_LASTENTRY; row++)
        p->rowIndex[row->id] = row;
    p->rowIndex[OPT_LASTENTRY] = row;
    return RC_OK;
}

// Frees what new_optionObject built; safe on a partly built object.
static void releaseObject(optionObject *obj)
{
    optPrivate_t *p = obj->priv;
    if (p != nullptr) {
        if (p->rowIndex != nullptr)
            HV_FREE(p->rowIndex);
        if (p->sourceTable != nullptr)
            HV_FREE(p->sourceTable);
        if (p->optionsAllocated && obj->values != nullptr) {
            optFreeOptions(obj->values);
            HV_FREE(obj->values);
        }
        HV_FREE(p);
    }
    if (obj->shTab != nullptr)
        delete_optSharedTable(obj->shTab);
    if (optionObjectP == obj)
        optionObjectP = nullptr;
    HV_FREE(obj);
}

optionObject *new_optionObject(int32 clientType, clientOptions *values)
{
    if (clientType < 0 || clientType > OPT_CLIENT_TYPE_MAX) {
        TRACE(TR_CONFIG, "new_optionObject(): client type %d out of range\n", (int)clientType);
        return nullptr;
    }
    optionObject *obj = (optionObject *)HV_CALLOC(1, sizeof(optionObject));
    if (obj == nullptr)
        return nullptr;
    obj->priv = (optPrivate_t *)HV_CALLOC(1, sizeof(optPrivate_t));
    obj->shTab = new_optSharedTable();
    if (obj->priv == nullptr || obj->shTab == nullptr ||
        optPrivateDataInitialize(obj, clientType) != RC_OK) {
        releaseObject(obj);
        return nullptr;
    }
    optResetMethods(obj);
    if (values != nullptr) {
        obj->values = values;
    } else {
        obj->values = (clientOptions *)HV_CALLOC(1, sizeof(clientOptions));
        if (obj->values == nullptr) {
            releaseObject(obj);
            return nullptr;
        }
        obj->priv->optionsAllocated = 1;
    }
    if (obj->optSetOptionDefaults(obj, 1) != RC_OK) {
        releaseObject(obj);
        return nullptr;
    }
    // The mount list asks the options through these; the platform layer cannot include them.
    optInstallFsHooks();
    return obj;
}

void delete_optionObject(optionObject *obj)
{
    if (!complete(obj))
        return;
    releaseObject(obj);
}

RetCode optGetClientType(optionObject *obj, int32 *out)
{
    if (!complete(obj) || out == nullptr)
        return RC_INVALID_PARM;
    *out = obj->priv->clitype;
    return RC_OK;
}

RetCode optSetClientType(optionObject *obj, int32 clientType)
{
    if (!complete(obj) || clientType < 0 || clientType > OPT_CLIENT_TYPE_MAX)
        return RC_INVALID_PARM;
    obj->priv->clitype = clientType;
    obj->priv->clientType = clientBits[clientType];
    return RC_OK;
}

RetCode optSetClientTypeAny(optionObject *obj)
{
    if (!complete(obj))
        return RC_INVALID_PARM;
    obj->priv->clientType = CLIENT_ANY;
    return RC_OK;
}

RetCode optGetEnvironmentType(optionObject *obj, uint32 *out)
{
    if (!complete(obj) || out == nullptr)
        return RC_INVALID_PARM;
    *out = obj->priv->environment;
    return RC_OK;
}

RetCode optGetValidMode(optionObject *obj, uint32 *out)
{
    if (!complete(obj) || out == nullptr)
        return RC_INVALID_PARM;
    *out = obj->priv->validMode;
    return RC_OK;
}

RetCode optSetValidMode(optionObject *obj, uint32 mode)
{
    const uint32 known = VALID_COMBINED | VALID_SYSTEM | VALID_USER | VALID_INCLEXCL |
                         VALID_DFSINCLEXCL;
    if (!complete(obj) || (mode != VALID_ANY && (mode & known) == 0))
        return RC_INVALID_PARM;
    obj->priv->validMode = mode;
    return RC_OK;
}

clientOptions *optGetOptionP(optionObject *obj)
{
    return obj != nullptr ? obj->values : nullptr;
}

optSharedTable *optGetShTabP(optionObject *obj)
{
    if (obj == nullptr || obj->values == nullptr)
        return nullptr;
    return obj->shTab;
}

optionObject *optGetThreadOptionObjectP()
{
    return optionObjectP;
}

clientOptions *optGetThreadOptionP()
{
    return optGetOptionP(optGetThreadOptionObjectP());
}

const optionTableEntry *optGetRowById(optionObject *obj, uint16 id)
{
    if (!complete(obj) || obj->priv->rowIndex == nullptr || id >= OPT_ID_COUNT)
        return nullptr;
    return obj->priv->rowIndex[id];
}

const optionTableEntry *optGetOptionTableEntryP(optionObject *obj, const char *text)
{
    if (!complete(obj) || obj->shTab == nullptr || text == nullptr)
        return nullptr;
    uint16 id = obj->shTab->optSTStringToId(obj->shTab, text);
    if (id >= OPT_LASTENTRY)
        return nullptr;
    return optGetRowById(obj, id);
}

void optRecordSource(optionObject *obj, uint16 id, uint8 source)
{
    if (!complete(obj) || obj->priv->sourceTable == nullptr || id >= OPT_ID_COUNT)
        return;
    obj->priv->sourceTable[id] |= source;
}
