// Management-class binding of an object name: hvkBindMC and the binding it keeps for the send.
#include <cstdio>
#include <cstring>
#include "api/apiint.h"
#include "common/com/sessobj.h"
#include "common/fio/fioattr.h"
#include "common/mem/hvkem.h"
#include "common/pol/polbind.h"
#include "common/pol/polobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "apibind.cpp";

static void copyField(char *dst, size_t size, const char *src)
{
    snprintf(dst, size, "%s", src != nullptr ? src : "");
}

static char *newText()
{
    return static_cast<char *>(HV_CALLOC(1, HVK_MC_SIZE));
}

// Creates what is missing of the binding information: 0 or 102 (what exists stays).
static int16 ensureBindInfo(ApiSessBlock *blk)
{
    if (blk->bindInfo == nullptr) {
        blk->bindInfo = static_cast<ApiBindInfo *>(HV_CALLOC(1, sizeof(ApiBindInfo)));
        if (blk->bindInfo == nullptr)
            return (int16)RC_NO_MEMORY;
    }
    ApiBindInfo *bi = blk->bindInfo;
    if (bi->boundObj == nullptr)
        bi->boundObj = static_cast<ApiObjName *>(HV_CALLOC(1, sizeof(ApiObjName)));
    if (bi->mcName == nullptr)
        bi->mcName = newText();
    if (bi->cgEntry == nullptr)
        bi->cgEntry = static_cast<ApiCgEntry *>(HV_CALLOC(1, sizeof(ApiCgEntry)));
    if (bi->cgEntry != nullptr) {
        if (bi->cgEntry->cgName == nullptr)
            bi->cgEntry->cgName = newText();
        if (bi->cgEntry->cgDest == nullptr)
            bi->cgEntry->cgDest = newText();
    }
    if (bi->boundObj == nullptr || bi->mcName == nullptr || bi->cgEntry == nullptr ||
        bi->cgEntry->cgName == nullptr || bi->cgEntry->cgDest == nullptr)
        return (int16)RC_NO_MEMORY;
    return 0;
}

static void dropCgEntry(ApiBindInfo *bi)
{
    if (bi->cgEntry == nullptr)
        return;
    HV_FREE(bi->cgEntry->cgName);
    HV_FREE(bi->cgEntry->cgDest);
    HV_FREE(bi->cgEntry);
    bi->cgEntry = nullptr;
}

extern "C" int16_t hvkBindMC(uint32_t handle, ApiObjName *objName, uint8_t sendType,
                             ApiMcBindKey *mcBindKey)
{
    TRACE(TR_API, "hvkBindMC: function started\n");
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    Sess_o *sess = blk->sess;
    PolicyObject *policy = sess != nullptr ? sess->sessGetPolicy(sess) : nullptr;
    rc = anRunStateMachine(anchor, EV_BIND_MC);
    if (rc != 0)
        return rc;
    if (mcBindKey == nullptr || objName == nullptr)
        return (int16)RC_INVALID_PARM;
    if (mcBindKey->version != HVK_MCBINDKEY_VERSION)
        return (int16)API_RC_BAD_VERSION;
    rc = checkDirDel(objName);
    if (rc != 0)
        return rc;
    char fullPath[API_FULL_PATH_SIZE];
    rc = getFullPath(fullPath, objName);
    if (rc != 0)
        return rc;
    int kind;
    bool backup;
    switch (sendType) {
    case HVK_SEND_BACKUP:
    case HVK_SEND_BACKUP_MOUNTWAIT:
        kind = PB_OP_BACKUP;
        backup = true;
        break;
    case HVK_SEND_ARCHIVE:
    case HVK_SEND_ARCHIVE_MOUNTWAIT:
        kind = PB_OP_ARCHIVE;
        backup = false;
        break;
    default:
        return (int16)API_RC_BAD_SENDTYPE;
    }
    if (policy == nullptr)
        return (int16)API_RC_NO_POLICY_HDR;
    Attrib attrib;
    memset(&attrib, 0, sizeof(attrib));
    if (objName->objType == HVK_OBJ_FILE)
        pbFileBind(policy, fullPath, &attrib, kind);
    else if (objName->objType == HVK_OBJ_DIRECTORY)
        pbDirBind(policy, &attrib, kind);
    else
        return (int16)API_RC_BAD_OBJTYPE;
    const uint32 bits = pbGetBindKind(&attrib);
    if (backup && bits == PB_KIND_EXCLUDED) {
        TRACE(TR_API, "hvkBindMC: object is excluded.\n");
        return (int16)RC_EXCLUDED;
    }
    rc = ensureBindInfo(blk);
    if (rc != 0)
        return rc;
    ApiBindInfo *bi = blk->bindInfo;
    memcpy(bi->boundObj, objName, sizeof(ApiObjName));
    bi->boundObj->fs[sizeof(bi->boundObj->fs) - 1] = '\0';
    bi->boundObj->hl[sizeof(bi->boundObj->hl) - 1] = '\0';
    bi->boundObj->ll[sizeof(bi->boundObj->ll) - 1] = '\0';
    mcEntry_t *mc = attrib.mcEntry;
    memset(bi->mcName, 0, 4);
    if (mc != nullptr) {
        bi->mcId = mc->mcId;
        if (mc->mcName != nullptr)
            copyField(bi->mcName, HVK_MC_SIZE, mc->mcName);
    }
    const char *cgName = nullptr;
    const char *cgDest = nullptr;
    uint32 cgId = 0;
    bool haveCg = false;
    if (mc != nullptr && backup && mc->bcg != nullptr) {
        haveCg = true;
        cgName = mc->bcg->cgName;
        cgDest = mc->bcg->destination;
        cgId = mc->bcg->cgId;
    } else if (mc != nullptr && !backup && mc->acg != nullptr) {
        haveCg = true;
        cgName = mc->acg->cgName;
        cgDest = mc->acg->destination;
        cgId = mc->acg->cgId;
    }
    if (haveCg) {
        bi->bindResult = bits;
        bi->cgEntry->cgId = cgId;
        if (cgName != nullptr)
            copyField(bi->cgEntry->cgName, HVK_MC_SIZE, cgName);
        if (cgDest != nullptr)
            copyField(bi->cgEntry->cgDest, HVK_MC_SIZE, cgDest);
    } else {
        dropCgEntry(bi);
    }

    copyField(mcBindKey->mcName, sizeof(mcBindKey->mcName), bi->mcName);
    const bool hasBcg = mc != nullptr && mc->bcg != nullptr;
    const bool hasAcg = mc != nullptr && mc->acg != nullptr;
    mcBindKey->backupCopyGroupExists = hasBcg ? 1 : 0;
    copyField(mcBindKey->backupCopyGroupName, sizeof(mcBindKey->backupCopyGroupName),
              hasBcg ? mc->bcg->cgName : nullptr);
    mcBindKey->archiveCopyGroupExists = hasAcg ? 1 : 0;
    copyField(mcBindKey->archiveCopyGroupName, sizeof(mcBindKey->archiveCopyGroupName),
              hasAcg ? mc->acg->cgName : nullptr);
    // A failed commit leaves the new binding recorded: it belongs to the object all the same.
    rc = anFinishStateMachine(anchor);
    if (rc != 0)
        return rc;
    TRACE(TR_API, "hvkBindMC: ended successfully.mcName = %s\n", bi->mcName);
    return 0;
}
