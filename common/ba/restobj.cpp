// The restore object and specification: construction, the restore specification's defaults and final settings, the existing part of the destination path, and the notify helper.
#include "common/ba/restobj.h"
#include <cstring>
#include "common/ba/dirtree.h"
#include "common/ba/odread.h"
#include "common/com/sessobj.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "common/mem/hashtab.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/opt/optobj.h"
#include "common/unx/psfile.h"
#include "common/unx/psident.h"
#include "common/ut/hvrc.h"
#include "common/ut/strutils.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "restobj.cpp";

static clientOptions *optionsOf(Sess_o *sess)
{
    clientOptions *opt = sess != nullptr ? sess->sessGetOptions(sess) : nullptr;
    return opt != nullptr ? opt : optGetThreadOptionP();
}


RestoreObj *new_RestoreObj(Sess_o *sess, uint32 copyType, rNotifyFunc_t notify, void *userData)
{
    clientOptions *opt = optionsOf(sess);
    RestoreObj *obj = static_cast<RestoreObj *>(HV_CALLOC(1, (int32)sizeof(RestoreObj)));
    if (obj == nullptr)
        return nullptr;
    obj->pool = -1;
    obj->sweptPool = -1;
    obj->sess = sess;
    obj->copyType = copyType;
    obj->userData = userData;
    obj->notify = notify;
    obj->objState = RM_STATE_ACTIVE;
    obj->objType = RM_TYPE_ANY;

    obj->cbData = static_cast<rCallBackData *>(HV_CALLOC(1, (int32)sizeof(rCallBackData)));
    bool large = sess != nullptr && sess->sessGetBool(sess, SATTR_LARGEBUFFERS) != 0;
    obj->reader = new_odReader(large ? RM_EXPAND_BUF_LARGE : RM_EXPAND_BUF, TR_GENERAL);
    obj->idObj = new_idObject();
    if (obj->cbData == nullptr || obj->reader == nullptr || odReadPrepare(obj->reader) != 0 ||
        obj->idObj == nullptr) {
        delete_RestoreObj(obj);
        return nullptr;
    }
    bool verbose = opt == nullptr || opt->verbose != 0;
    bool tapePrompt = opt != nullptr && opt->tapeprompt;
    obj->mountWaitMode = (tapePrompt && verbose) ? MOUNT_ASK : MOUNT_WAIT;
    TRACE(TR_GENERAL, "new_RestoreObj: copy type %u, expansion buffer %u bytes\n",
          (unsigned)copyType, (unsigned)obj->reader->outSize);
    return obj;
}

void rmDestroyMemPool(RestoreObj *obj)
{
    if (obj == nullptr)
        return;
    if (obj->hashTable != nullptr) {
        hsDestroyTable(obj->hashTable);
        obj->hashTable = nullptr;
    }
    if (obj->pool != -1) {
        mpDestroy(obj->pool);
        obj->pool = -1;
    }
    obj->linkBuckets = nullptr;
    obj->linkBucketCount = 0;
    obj->numLinkGroups = 0;
}

void delete_RestoreObj(RestoreObj *obj)
{
    if (obj == nullptr)
        return;
    rmDestroyMemPool(obj);
    if (obj->entries != nullptr)
        HV_FREE(obj->entries);
    if (obj->cbData != nullptr)
        HV_FREE(obj->cbData);
    delete_odReader(obj->reader);
    if (obj->dirTree != nullptr)
        dtDestroy(obj->dirTree);
    if (obj->idObj != nullptr)
        delete_idObject(obj->idObj);
    if (obj->sweptDirs != nullptr)
        hsDestroyTable(obj->sweptDirs);
    if (obj->sweptPool != -1)
        mpDestroy(obj->sweptPool);
    HV_FREE(obj);
}

void rmSetrpType(RestoreObj *obj, uint32 copyType)
{
    obj->copyType = copyType;
}

RetCode rmInitDefaultSpec(RestoreObj *obj, restSpec_t *spec, fileSpec_t *source,
                          fileSpec_t *dest, uint32 kind)
{
    memset(spec, 0, sizeof *spec);
    Sess_o *sess = obj->sess;
    if (sess != nullptr) {
        strCopyTrunc(spec->node, sizeof spec->node, sess->sessGetString(sess, SATTR_ACCESSNODE));
        strCopyTrunc(spec->owner, sizeof spec->owner, sess->sessGetString(sess, SATTR_ACCESSOWNER));
    }
    spec->kind = kind;
    spec->wholeFs = 1;
    spec->preservePath = RM_PRESERVE_SUBTREE;
    spec->source = fmCopyFileSpec(source);
    spec->dest = fmCopyFileSpec(dest);
    if (spec->source == nullptr || (dest != nullptr && spec->dest == nullptr))
        return RC_NO_MEMORY;
    uint32 envType = 0;
    optionObject *oo = optGetThreadOptionObjectP();
    if (oo != nullptr && oo->optGetEnvironmentType != nullptr &&
        oo->optGetEnvironmentType(oo, &envType) == RC_OK && (envType & 0x40) != 0)
        fmParseUncName(spec->source);
    return RC_OK;
}

RetCode rmInitFinalSpec(RestoreObj *obj, restSpec_t *spec)
{
    if (spec->inactive)
        spec->latest = 1;
    obj->objState = (spec->inactive || spec->latest) ? RM_STATE_ANY : RM_STATE_ACTIVE;
    clientOptions *opt = optionsOf(obj->sess);
    spec->followSymbolic = (opt != nullptr && opt->followsymbolic == 1) ? 1 : 0;
    if (spec->kind == RM_KIND_ARCHDEL && !(spec->allFiles && spec->subdir))
        spec->filesOnly = 1;
    obj->objType = spec->dirsOnly ? RM_TYPE_DIRS : (spec->filesOnly ? RM_TYPE_FILES : RM_TYPE_ANY);
    if (obj->dirTree == nullptr) {
        obj->dirTree = dtCreate(spec->source != nullptr ? spec->source->fsID : 0,
                                spec->source != nullptr ? spec->source->fs : nullptr);
        if (obj->dirTree == nullptr)
            return RC_NO_MEMORY;
    }
    if (spec->description[0] == '\0')
        strCopyTrunc(spec->description, sizeof spec->description, "*");
    if (spec->source != nullptr)
        DoesTargetPathExist(spec->source, spec->dest, &spec->existingPathLen);
    return RC_OK;
}

void rmDestroyRestSpec(restSpec_t *spec)
{
    if (spec == nullptr)
        return;
    fmDeleteFileSpec(spec->source);
    spec->source = nullptr;
    fmDeleteFileSpec(spec->dest);
    spec->dest = nullptr;
}

int DoesTargetPathExist(fileSpec_t *source, fileSpec_t *dest, uint32 *existingLength)
{
    *existingLength = 0;
    fileSpec_t *copy = fmFileSpecDup(dest != nullptr ? dest : source);
    if (copy == nullptr)
        return 0;
    int result = 0;
    fmSetFileName(copy, "");
    if (fioCheckFileAccess(copy, PS_F_OK) == RC_OK) {
        *existingLength = (uint32)strlen(copy->hl);
        result = 1;
    } else {
        // The longest leading part of the path that exists.
        char *path = static_cast<char *>(HV_MALLOC((int32)strlen(copy->hl) + 1));
        if (path != nullptr) {
            strcpy(path, copy->hl);
            char delim = copy->dirDelimiter != '\0' ? copy->dirDelimiter : '/';
            for (char *cut; (cut = strrchr(path, delim)) != nullptr;) {
                *cut = '\0';
                if (path[0] == '\0')
                    break;
                *existingLength = 0;
                fmSetPathName(copy, path);
                if (fioCheckFileAccess(copy, PS_F_OK) == RC_OK) {
                    *existingLength = (uint32)strlen(path);
                    break;
                }
            }
            HV_FREE(path);
        }
    }
    fmDeleteFileSpec(copy);
    return result;
}

int rmNotify(RestoreObj *obj, int msgId, int value, uint64 bytes, double micros, int kind)
{
    if (obj->notify == nullptr)
        return RR_CONTINUE;
    return obj->notify(msgId, obj->cbData, obj->userData, value, bytes, micros, kind);
}
