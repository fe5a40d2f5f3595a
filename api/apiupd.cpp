// API object update and delete: hvkUpdateObj (a query and a transaction of its own) and hvkDeleteObj inside the caller's transaction.
#include <cstring>
#include "api/apisend.h"
#include "common/com/sessobj.h"
#include "common/cu/cuarchvb.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cuverbs.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Updates the active backup version of an object and deletes backup or archived objects.
// hvkUpdateObj is built from the public calls: it queries the active version, begins a
// transaction, binds the object, sends the update and ends the transaction itself. hvkDeleteObj
// sends one delete within a transaction that the caller began and must end. Both turn a name into
// a file specification through specOf, which needs the session's file-space table.
static const char trSrcFile[] = "apiupd.cpp";

enum { API_ATTR_HDR = 20 };

// Returns a specification that the caller must release with fmDeleteFileSpec, or null with the
// reason in *rc. A session without a table gives the same code as an unknown file space.
static fileSpec_t *specOf(ApiSessBlock *blk, const ApiObjName *name, int16 *rc)
{
    // An empty file space is looked up as "/", but the specification below is still built with the
    // name as given.
    const char *fs = name->fs[0] != '\0' ? name->fs : "/";
    corrSInfo_t *entry =
        blk->corrTable != nullptr ? blk->corrTable->ctFindItem(blk->corrTable, 0, fs) : nullptr;
    if (entry == nullptr) {
        *rc = (int16)API_RC_FS_UNKNOWN;
        return nullptr;
    }
    fileSpec_t *spec = fmNewFileSpec(name->fs, name->hl, name->ll);
    if (spec == nullptr) {
        *rc = (int16)RC_NO_MEMORY;
        return nullptr;
    }
    fmSetfsID(spec, blk->corrTable->ctGetfsID(blk->corrTable, entry));
    *rc = 0;
    return spec;
}

static int16 UpdateBackup(Anchor *anchor, const ApiObjName *name, const ApiObjAttr *attr,
                          uint16 action)
{
    ApiSessBlock *blk = anchor->sessBlk;
    int16 rc;
    fileSpec_t *spec = specOf(blk, name, &rc);
    if (spec == nullptr)
        return rc;
    // ApiAttribToNet writes the header and sets len to the place where the object information
    // starts. With a full header of 20 bytes and the longest information of 255, the block ends at
    // byte 275 of 276. The length is not tested here.
    uint8 block[API_ATTR_HDR + 256];
    uint16 len;
    const uint16 infoLen = attr->objInfoLength;
    ApiAttribToNet(block, infoLen, attr->sizeEstimate.hi, attr->sizeEstimate.lo, &len);
    if (infoLen > 0 && attr->objInfo != nullptr)
        memcpy(block + len, attr->objInfo, infoLen);
    const ApiBindInfo *bi = blk->bindInfo;
    // Depends on the hvkBindMC call that hvkUpdateObj makes just before. Without a copy group in
    // the binding, the id sent is 0.
    const uint32 cgId = bi != nullptr && bi->cgEntry != nullptr ? bi->cgEntry->cgId : 0;
    rc = (int16)cuBackUpd(blk->sess, spec, name->objType, cgId, attr->owner, block,
                          (uint16)(len + infoLen), action);
    fmDeleteFileSpec(spec);
    return rc;
}

// The active version's size estimate, when the caller gave none. An answer without any object
// ("nothing matched") is no active version: the update still goes out.
static int16 queryActive(uint32 handle, const ApiObjName *name, ApiObjAttr *attr)
{
    // The query record takes a pointer that is not const, so it gets a copy and the caller's name
    // stays untouched.
    ApiObjName copy;
    memcpy(&copy, name, sizeof(copy));
    char owner[1] = "";
    ApiBackQry q;
    // The cleared pitDate matters, because version 2 reads it: a year of 0 asks for no point in
    // time.
    memset(&q, 0, sizeof(q));
    q.version = 2;
    q.objName = &copy;
    q.owner = owner;
    q.objState = HVK_STATE_ACTIVE;
    int16 rc = hvkBeginQuery(handle, HVK_QRY_BACKUP, &q);
    if (rc != 0)
        return rc;
    ApiBackQryResp resp;
    DataBlk blk;
    // Stays true until a record is delivered, which tells an empty answer from one that broke off
    // later.
    bool first = true;
    for (;;) {
        // Record and block are set up anew each time round, so nothing from the previous answer
        // remains in them.
        memset(&resp, 0, sizeof(resp));
        resp.version = 2;
        memset(&blk, 0, sizeof(blk));
        blk.version = HVK_DATABLK_VERSION;
        blk.bufferLen = sizeof(resp);
        blk.bufferPtr = reinterpret_cast<char *>(&resp);
        rc = hvkGetNextQObj(handle, &blk);
        if (rc != (int16)API_RC_MORE_DATA)
            break;
        first = false;
        // The first estimate that is not 0 wins, and it is written into the caller's own record.
        // With 0/0 given and records of 0/4096 and 0/8192, attr ends with 0/4096. The loop still
        // reads on to the end of the answer.
        if (attr->sizeEstimate.hi == 0 && attr->sizeEstimate.lo == 0)
            attr->sizeEstimate = resp.sizeEstimate;
    }
    if (first && rc == (int16)VB_REASON_NO_MATCH)
        rc = (int16)RC_FINISHED;
    // The query ends in every case, so that the handle is idle again.
    int16 ended = hvkEndQuery(handle);
    // An error from reading outranks the result of ending the query.
    if (rc != (int16)RC_FINISHED)
        return rc;
    return ended;
}

extern "C" int16_t hvkUpdateObj(uint32_t handle, uint32_t sendType, void *sendBuffer,
                                ApiObjName *name, ApiObjAttr *attr, uint32_t action)
{
    // The handle is just looked up here, because the public calls used below each run their own
    // step of the call sequence and expect an idle handle at the start.
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    // A plain cast would turn 256 into 0, which is HVK_SEND_BACKUP. Values that do not fit become
    // 255 instead.
    const uint8 type = sendType <= 0xFF ? (uint8)sendType : (uint8)0xFF;
    rc = ParmSyntaxCheck(name, attr,
                         type == HVK_SEND_ARCHIVE || type == HVK_SEND_ARCHIVE_MOUNTWAIT
                             ? static_cast<const ApiSndArchiveData *>(sendBuffer)
                             : nullptr,
                         type, blk->sess != nullptr ? sessGetOptions(blk->sess) : nullptr);
    if (rc != 0)
        return rc;
    if (sendType != HVK_SEND_BACKUP && sendType != HVK_SEND_BACKUP_MOUNTWAIT)
        return (int16)API_RC_BAD_SENDTYPE_SEND;
    rc = queryActive(handle, name, attr);
    if (rc != 0)
        return rc;
    // At least one known bit is needed: 4 is refused, while 5 passes because it contains
    // HVK_UPD_OWNER. No transaction is open yet, so returning is enough.
    if ((action & (HVK_UPD_OWNER | HVK_UPD_INFO)) == 0)
        return (int16)API_RC_BAD_ACTION;
    rc = hvkBeginTxn(handle);
    if (rc != 0)
        return rc;
    // The transaction is open from here on, so each step runs only if the one before gave 0, and
    // every way out goes through hvkEndTxn.
    uint16 reason;
    ApiMcBindKey key;
    memset(&key, 0, sizeof(key));
    key.version = HVK_MCBINDKEY_VERSION;
    rc = hvkBindMC(handle, name, HVK_SEND_BACKUP, &key);
    if (rc == 0)
        rc = anRunStateMachine(anchor, EV_UPDATE_OBJ);
    if (rc == 0) {
        rc = UpdateBackup(anchor, name, attr, (uint16)action);
        if (rc != 0)
            TRACE(TR_API, "hvkUpdateObj: rc = %d\n", (int)rc);
    }
    if (rc == 0) {
        TRACE(TR_API, "hvkUpdateObj: object = %s %s %s.\n", name->fs, name->hl, name->ll);
        TRACE(TR_API,
              "hvkUpdateObj: owner = %s, objInfoLen = %u sizeEstimate = %lu %lu.\ninfo:'%s'\n",
              attr->owner, (unsigned)attr->objInfoLength, (unsigned long)attr->sizeEstimate.hi,
              (unsigned long)attr->sizeEstimate.lo, "");
        rc = anFinishStateMachine(anchor);
    }
    if (rc != 0) {
        // The result of the abort is dropped, so that the caller sees the error that caused it.
        hvkEndTxn(handle, HVK_VOTE_ABORT, &reason);
        return rc;
    }
    // The server can still refuse at this point, so the update holds only if the commit returns 0.
    return hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason);
}

// The type decides which member of the union is read. On an error the function returns without
// finishing the state step or counting the object, and the transaction remains for the caller to
// end.
extern "C" int16_t hvkDeleteObj(uint32_t handle, uint32_t type, ApiDelInfo info)
{
    TRACE(TR_API, "hvkDeleteObj: start function\n");
    Anchor *anchor = nullptr;
    int16 rc = anEnterCall(handle, EV_DELETE_OBJ, &anchor);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    if (type == HVK_DEL_BACKUP) {
        const hvkDelBack &b = info.backInfo;
        if (b.version != 1)
            return (int16)API_RC_BAD_VERSION;
        if (b.objNameP == nullptr)
            return (int16)API_RC_NO_OBJNAME;
        rc = checkDirDel(b.objNameP);
        if (rc != 0)
            return rc;
        fileSpec_t *spec = specOf(blk, b.objNameP, &rc);
        if (spec == nullptr)
            return rc;
        // The specification already exists at this point, so this way out has to release it too.
        if (b.copyGroup == 0) {
            fmDeleteFileSpec(spec);
            return (int16)API_RC_NO_COPYGROUP;
        }
        rc = (int16)cuBackDel(blk->sess, spec, b.objNameP->objType, b.copyGroup);
        fmDeleteFileSpec(spec);
        if (rc != 0) {
            TRACE(TR_API, "hvkDeleteObj: Backup delete rc = %d\n", (int)rc);
            return rc;
        }
    } else if (type == HVK_DEL_ARCHIVE) {
        const hvkDelArch &a = info.archInfo;
        if (a.version != 1)
            return (int16)API_RC_BAD_VERSION;
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined. Halves of 1 and 5 give 4294967301.
        rc = (int16)cuArchDel(blk->sess, ((uint64)a.objId.hi << 32) | a.objId.lo);
        if (rc != 0) {
            TRACE(TR_API, "hvkDeleteObj: Archive delete rc = %d\n", (int)rc);
            return rc;
        }
    } else {
        return (int16)API_RC_BAD_DELTYPE;
    }
    // A delete counts towards the transaction's item limit as a sent object does.
    ApiTxnInfo *ti = static_cast<ApiTxnInfo *>(blk->txnInfo);
    if (ti != nullptr)
        ti->objsEnded++;
    return anFinishStateMachine(anchor);
}
