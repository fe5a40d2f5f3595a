// Policy object: constructor, destructor, method table and the references into the option values.
#include "common/pol/polobj.h"
#include <cstring>
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/opt/optobj.h"
#include "common/ut/trace.h"

// Builds and destroys the policy object and keeps its references into the client options. The
// constructor fills the method table first, because psqPolicyObjectUpdate reaches the three
// setters through the object's own slots. The setters store addresses of option fields in the
// private block, and the getters follow them at call time, so the options must outlive the object
// or be replaced through another update. The policy sets in the same block start out null;
// psqSendQuery fills them and the destructor releases them.
static const char trSrcFile[] = "polobj.cpp";

// Fills every method slot but leaves priv alone, so the private block has to be allocated
// separately.
void polPtrsInit(PolicyObject *obj)
{
    obj->psqSendQuery = psqSendQuery;
    obj->psqEnableQuery = psqEnableQuery;
    obj->psqDisableQuery = psqDisableQuery;
    obj->psqGetMC = psqGetMC;
    obj->psqGetMC_N = psqGetMC_N;
    obj->psqGetMCName = psqGetMCName;
    obj->psqGetPolHdr = psqGetPolHdr;
    obj->psqGetMCList = psqGetMCList;
    obj->psqSetOverRideMC = psqSetOverRideMC;
    obj->psqGetOverRideMC = psqGetOverRideMC;
    obj->psqSetOptInclExcl = psqSetOptInclExcl;
    obj->psqGetOptInclExcl = psqGetOptInclExcl;
    obj->psqSetOptDirExcl = psqSetOptDirExcl;
    obj->psqGetOptDirExcl = psqGetOptDirExcl;
    obj->psqPolicyObjectUpdate = psqPolicyObjectUpdate;
}

PolicyObject *new_PolicyObject(clientOptions *options)
{
    PolicyObject *obj = static_cast<PolicyObject *>(HV_CALLOC(1, (int32)sizeof(PolicyObject)));
    if (obj == nullptr)
        return nullptr;
    // HV_CALLOC zeroes the block, so both sets, the eight references and the server link start as
    // null; psqSetServerLink must supply the link before an enabled query can run.
    obj->priv = static_cast<polPrivate_t *>(HV_CALLOC(1, (int32)sizeof(polPrivate_t)));
    if (obj->priv == nullptr) {
        HV_FREE(obj);
        return nullptr;
    }
    polPtrsInit(obj);
    // The zeroed block would mean a disabled query, so the enabled state has to be set explicitly.
    obj->priv->queryEnabled = 1;
    obj->psqPolicyObjectUpdate(obj, options);
    TRACE(TR_POLICY, "new_PolicyObject: policy object created.\n");
    return obj;
}

void delete_PolicyObject(PolicyObject *obj)
{
    if (obj == nullptr)
        return;
    // The sets are reachable only through priv, so their pools go first, then the block, then the
    // object.
    polPrivate_t *priv = obj->priv;
    if (priv != nullptr) {
        // The pools hold the headers themselves.
        if (priv->primary != nullptr)
            mpDestroy(priv->primary->poolHandle);
        if (priv->secondary != nullptr)
            mpDestroy(priv->secondary->poolHandle);
        HV_FREE(priv);
    }
    HV_FREE(obj);
}

void psqEnableQuery(PolicyObject *obj)
{
    if (obj != nullptr && obj->priv != nullptr)
        obj->priv->queryEnabled = 1;
}

void psqDisableQuery(PolicyObject *obj)
{
    if (obj != nullptr && obj->priv != nullptr)
        obj->priv->queryEnabled = 0;
}

void psqPolicyObjectUpdate(PolicyObject *obj, clientOptions *options)
{
    if (obj == nullptr || obj->priv == nullptr)
        return;
    // The address of the list head is stored, not the head itself: a list that is null now and
    // gets its first statement later is found without another update. Null options clear the
    // reference.
    obj->psqSetOptInclExcl(obj, PSQ_REF_INCLEXCL, options ? &options->fileInExList : nullptr);
    obj->psqSetOptInclExcl(obj, PSQ_REF_DFSINCLEXCL, options ? &options->dfsFileInExList : nullptr);
    obj->psqSetOptDirExcl(obj, PSQ_REF_DIREXCL, options ? &options->dirExList : nullptr);
    obj->psqSetOptDirExcl(obj, PSQ_REF_FSEXCL, options ? &options->fsExList : nullptr);
    obj->psqSetOptDirExcl(obj, PSQ_REF_DFSDIREXCL, options ? &options->dfsDirExList : nullptr);
    // The overrides are mcInfo_t values inside the options, so one pointer level is enough, and
    // psqResolve writes the class it finds straight into the options through it.
    obj->psqSetOverRideMC(obj, PSQ_REF_ARCHMC, options ? &options->archMC : nullptr);
    obj->psqSetOverRideMC(obj, PSQ_REF_DIRMC, options ? &options->dirMC : nullptr);
    obj->psqSetOverRideMC(obj, PSQ_REF_DIRARCHMC, options ? &options->dirArchMC : nullptr);
}

void psqSetOptInclExcl(PolicyObject *obj, uint8 kind, OptInclExcl_t **ref)
{
    if (obj == nullptr || obj->priv == nullptr)
        return;
    // A kind that belongs to another setter, such as PSQ_REF_DIREXCL (2), matches neither branch
    // and leaves both references unchanged.
    if (kind == PSQ_REF_INCLEXCL)
        obj->priv->inclExcl = ref;
    else if (kind == PSQ_REF_DFSINCLEXCL)
        obj->priv->dfsInclExcl = ref;
}

void psqSetOptDirExcl(PolicyObject *obj, uint8 kind, OptDirExcl_t **ref)
{
    if (obj == nullptr || obj->priv == nullptr)
        return;
    if (kind == PSQ_REF_DIREXCL)
        obj->priv->dirExcl = ref;
    else if (kind == PSQ_REF_FSEXCL)
        obj->priv->fsExcl = ref;
    else if (kind == PSQ_REF_DFSDIREXCL)
        obj->priv->dfsDirExcl = ref;
}

void psqSetOverRideMC(PolicyObject *obj, uint8 kind, mcInfo_t *ref)
{
    if (obj == nullptr || obj->priv == nullptr)
        return;
    if (kind == PSQ_REF_ARCHMC)
        obj->priv->archMC = ref;
    else if (kind == PSQ_REF_DIRMC)
        obj->priv->dirMC = ref;
    else if (kind == PSQ_REF_DIRARCHMC)
        obj->priv->dirArchMC = ref;
}

OptInclExcl_t *psqGetOptInclExcl(PolicyObject *obj, uint8 kind)
{
    if (obj == nullptr || obj->priv == nullptr)
        return nullptr;
    OptInclExcl_t **ref = kind == PSQ_REF_INCLEXCL      ? obj->priv->inclExcl
                          : kind == PSQ_REF_DFSINCLEXCL ? obj->priv->dfsInclExcl
                                                        : nullptr;
    // Two different nulls end up the same here: no reference stored, and a reference to a list
    // that is currently empty.
    return ref != nullptr ? *ref : nullptr;
}

OptDirExcl_t *psqGetOptDirExcl(PolicyObject *obj, uint8 kind)
{
    if (obj == nullptr || obj->priv == nullptr)
        return nullptr;
    OptDirExcl_t **ref = kind == PSQ_REF_DIREXCL      ? obj->priv->dirExcl
                         : kind == PSQ_REF_FSEXCL     ? obj->priv->fsExcl
                         : kind == PSQ_REF_DFSDIREXCL ? obj->priv->dfsDirExcl
                                                      : nullptr;
    return ref != nullptr ? *ref : nullptr;
}

mcInfo_t *psqGetOverRideMC(PolicyObject *obj, uint8 kind)
{
    if (obj == nullptr || obj->priv == nullptr)
        return nullptr;
    // Unlike the list getters this returns the stored pointer without following it, so the caller
    // can read or change the option's own mcInfo_t.
    switch (kind) {
    case PSQ_REF_ARCHMC:
        return obj->priv->archMC;
    case PSQ_REF_DIRMC:
        return obj->priv->dirMC;
    case PSQ_REF_DIRARCHMC:
        return obj->priv->dirArchMC;
    default:
        return nullptr;
    }
}
