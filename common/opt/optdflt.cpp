// Option defaults and the directories and names derived from the environment.
#include <cstring>
#include "common/opt/optdflt.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "optdflt.cpp";

// Stand-in: the catalogue defaults and the back pointer only; the environment, the lists and
// the derived fields follow.
RetCode optSetOptionDefaults(optionObject *obj, int creation)
{
    (void)trSrcFile;
    if (obj == nullptr || obj->priv == nullptr || obj->values == nullptr)
        return RC_INVALID_PARM;
    clientOptions *v = obj->values;
    if (creation == 1)
        memset(v, 0, sizeof(*v));
    v->optObjP = obj;
    optApplyCatalogueDefaults(v, creation);
    return RC_OK;
}

RetCode optEnvVarInit(optionObject *obj) { return optEnvVarInitialize(obj, nullptr); }

RetCode optNwEnvVarInit(optionObject *obj, void *arg) { return optEnvVarInitialize(obj, arg); }

RetCode optEnvVarInitialize(optionObject *obj, void *)
{
    if (obj == nullptr || obj->priv == nullptr || obj->values == nullptr)
        return RC_INVALID_PARM;
    return RC_OK;
}

void optBuildFullName(optionObject *, const char *, const char *, const char *, char *out,
                      size_t outSize)
{
    if (out != nullptr && outSize > 0)
        out[0] = '\0';
}
