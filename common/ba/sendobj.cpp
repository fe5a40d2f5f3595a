// Sending one transaction item: the verb by item kind, the insert verb of an object, and the binding kept across a fresh attribute read.
#include "common/ba/sendobj.h"
#include <cstring>
#include "common/ba/confirm.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/cu/cuarchvb.h"
#include "common/cu/cubackvb.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "common/fio/fiohandle.h"
#include "common/cu/cuattrib.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "sendobj.cpp";

// attrFlags bits a fresh read keeps from the file system (1-4); the rest is binding state.
static const uint32 kFreshFlagBits = 0x0000001Eu;

void SaveAttrState(attrState_t *saved, const Attrib *attrib)
{
    saved->mcEntry = attrib->mcEntry;
    saved->mcId = attrib->mcId;
    saved->cgId = attrib->cgId;
    saved->reserved1 = attrib->reserved1;
    saved->attrFlags = attrib->attrFlags & ~kFreshFlagBits;
}

void RestoreAttrState(Attrib *attrib, const attrState_t *saved)
{
    attrib->mcEntry = saved->mcEntry;
    attrib->mcId = saved->mcId;
    attrib->cgId = saved->cgId;
    attrib->reserved1 = saved->reserved1;
    attrib->attrFlags = (attrib->attrFlags & kFreshFlagBits) | saved->attrFlags;
}

static bool isArchiveKind(int kind)
{
    return kind == TXN_KIND_ARCHFILE || kind == TXN_KIND_SM_ARCH || kind == TXN_KIND_ARCHFILE2 ||
           kind == TXN_KIND_SM_ARCH_VARIANT || kind == TXN_KIND_ARCHDIR;
}

// Object type of an expiry or a rebind: a plain directory (not a link to one) is a directory.
static uint8 delRebindObjType(const Attrib *attrib)
{
    return OBJ_KIND(attrib->objType) == OBJ_KIND_DIR &&
                   OBJ_SUBKIND(attrib->objType) != OBJ_SUB_LINK
               ? (uint8)CU_OBJ_DIR
               : (uint8)CU_OBJ_FILE;
}

RetCode sendIt(Transaction *txn, TxnBlock *item)
{
    Sess_o *sess = txn->sess;
    RetCode rc;
    item->bytesSent = 0;
    switch (item->kind) {
    case TXN_KIND_FILE: case TXN_KIND_DIR: case TXN_KIND_SYMLINK: case TXN_KIND_ARCHFILE:
    case TXN_KIND_UPDATTR: case TXN_KIND_SM_OBJ: case TXN_KIND_FILE_VARIANT: case TXN_KIND_SM_ARCH:
    case TXN_KIND_ARCHFILE2: case TXN_KIND_SM_OBJ_VARIANT: case TXN_KIND_UPDATTR_VARIANT:
    case TXN_KIND_SM_ARCH_VARIANT: case TXN_KIND_ARCHDIR: case TXN_KIND_MOUNTPOINT:
        // A space-management object that is only a stub has nothing to send.
        if (item->kind == TXN_KIND_SM_OBJ && (item->attrib.attrFlags2 & 0xC0000000u) != 0)
            rc = 0;
        else
            rc = sdSendObj(sess, item, txn->notifyFunc, txn->cbData, txn->confirmSettings,
                           txn->compressAlways, txn->idObj);
        break;
    case TXN_KIND_EXPIRE:
        rc = cuBackDel(sess, item->fileSpec, delRebindObjType(&item->attrib), item->attrib.cgId);
        break;
    case TXN_KIND_ARCHDEL:
        rc = cuArchDel(sess, item->objId);
        break;
    case TXN_KIND_REBIND:
        rc = cuBackRebind(sess, item->fileSpec, delRebindObjType(&item->attrib), item->attrib.cgId,
                          item->newMgmtClass);
        break;
    default:
        TRACE(TR_TXN, "PrivFlush - Invalid kind %d\n", (int)item->kind);
        rc = RC_UNKNOWN_ERROR;
        break;
    }
    TRACE_NLS(TR_TXN, 20265, (int)item->kind, (int)rc);
    return rc;
}

// The owner name the insert carries.
static void objectOwner(Sess_o *sess, const TxnBlock *item, idObject *idObj, char *owner,
                        size_t size)
{
    owner[0] = '\0';
    if (isArchiveKind(item->kind)) {
        const char *sessOwner = sess->sessGetString(sess, SATTR_OWNER);
        snprintf(owner, size, "%s",
                 sessOwner != nullptr && sessOwner[0] != '\0' ? sessOwner : "root");
        return;
    }
    if (idObj != nullptr)
        idObj->idObjGetName(idObj, item->attrib.dep.uid, owner, size, PS_ID_USER);
    else
        GetSingleIDName(item->attrib.dep.uid, owner, size, PS_ID_USER);
    if (item->attrib.fsKind == ATTR_FSKIND_DFS)
        fioUnixNumToName(item->attrib.dep.uid, owner);
}

// A plain file's record that the walk read from the file system is the status a fresh read
// would give: reading it again costs a system call per file and catches nothing, because the
// check after the data compares the object that was read with this record, and a change since
// the walk is a change like one during the send. Static serialization is the exception: there
// any change fails the object, so only one during the send may count. A link (archive follows
// it), a directory and a record of other origin are read again.
static bool walkRecordHolds(int kind, const Attrib *attrib, uint8 serialization)
{
    if (serialization == SERIAL_STATIC)
        return false;
    switch (kind) {
    case TXN_KIND_FILE: case TXN_KIND_FILE_VARIANT: case TXN_KIND_ARCHFILE:
    case TXN_KIND_ARCHFILE2: case TXN_KIND_SM_OBJ: case TXN_KIND_SM_OBJ_VARIANT:
    case TXN_KIND_SM_ARCH: case TXN_KIND_SM_ARCH_VARIANT:
        break;
    default:
        return false;
    }
    const uint16 objKind = OBJ_KIND(attrib->objType);
    return attrib->attrOrigin == ATTR_ORIGIN_LOCAL &&
           OBJ_SUBKIND(attrib->objType) == OBJ_SUB_PLAIN &&
           (objKind == OBJ_KIND_FILE || objKind == OBJ_KIND_SPECIAL) &&
           (attrib->objType & OBJ_MARK_STD) == OBJ_MARK_STD;
}

RetCode sdSendObj(Sess_o *sess, TxnBlock *item, txnNotify_t notifyFunc, void *cbData,
                  ConfirmSettings *confirmSettings, int compressAlways, idObject *idObj)
{
    fileSpec_t *spec = item->fileSpec;
    const char *fullName = fmGetFullName(spec);
    if (fullName == nullptr)
        fullName = "";
    clientOptions *opts = sess->sessGetOptions(sess);
    const int kind = item->kind;
    Attrib *attrib = &item->attrib;
    item->bytesSent = 0;
    item->bytesRead = 0;

    // A directory entry that is a link to a directory goes with the target's attributes, and
    // an archive stores what a link points to.
    int follow = 0;
    Attrib scratch;
    bool haveLstat = false;
    if (kind == TXN_KIND_DIR) {
        memset(&scratch, 0, sizeof scratch);
        RetCode rc = fioGetAttrib(spec, &scratch, 0);
        if (rc != 0)
            return rc;
        if (OBJ_SUBKIND(scratch.objType) == OBJ_SUB_LINK)
            follow = 1;
        haveLstat = true;
    }
    if (kind == TXN_KIND_ARCHFILE || kind == TXN_KIND_ARCHFILE2 || kind == TXN_KIND_ARCHDIR)
        follow = 1;

    RetCode rc = RC_OK;
    if (!walkRecordHolds(kind, attrib, sdSerializationOf(attrib, kind))) {
        attrState_t saved;
        SaveAttrState(&saved, attrib);
        // The status just read is the one a second call without following would read again.
        if (haveLstat && !follow)
            *attrib = scratch;
        else
            rc = fioGetAttrib(spec, attrib, follow);
        RestoreAttrState(attrib, &saved);
        if (rc != 0) {
            TRACE_NLS(TR_TXN, 21700, fullName, (int)rc);
            return rc;
        }
    }

    char owner[65];
    objectOwner(sess, item, idObj, owner, sizeof owner);
    if (kind == TXN_KIND_MOUNTPOINT) {
        // The server keeps a mount point as a link to its target.
        attrib->objType = (uint16)((attrib->objType & ~OBJ_SUB_MASK) | OBJ_SUB_LINK);
        attrib->dep.mode = (attrib->dep.mode & ~0170000u) | 0120000u;
        const char *accessOwner = sess->sessGetString(sess, SATTR_ACCESSOWNER);
        snprintf(owner, sizeof owner, "%s", accessOwner != nullptr ? accessOwner : "");
    }

    uint8 block[NET_ATTRIB_LEN];
    AttribToNet(block, attrib);
    AttribDepToNetDep(block + NET_ATTRIB_HDR_LEN, &attrib->dep);
    const uint8 mountWait = (uint8)item->mountWait;

    uint8 objType = CU_OBJ_FILE;
    switch (kind) {
    case TXN_KIND_FILE: case TXN_KIND_ARCHFILE: case TXN_KIND_SM_OBJ: case TXN_KIND_FILE_VARIANT:
    case TXN_KIND_SM_ARCH: case TXN_KIND_ARCHFILE2: case TXN_KIND_SM_ARCH_VARIANT:
        TRACE_NLS(TR_TXN, 21702, (unsigned long)attrib->size, fullName);
        break;
    case TXN_KIND_DIR: case TXN_KIND_ARCHDIR:
        objType = CU_OBJ_DIR;
        TRACE_NLS(TR_TXN, 21702, (unsigned long)attrib->size, fullName);
        break;
    case TXN_KIND_UPDATTR: {
        uint8 updType = OBJ_KIND(attrib->objType) == OBJ_KIND_DIR &&
                                OBJ_SUBKIND(attrib->objType) == OBJ_SUB_PLAIN
                            ? (uint8)CU_OBJ_DIR
                            : (uint8)CU_OBJ_FILE;
        return cuBackUpd(sess, spec, updType, attrib->cgId, nullptr, block, NET_ATTRIB_LEN,
                         CU_BACKUPD_ATTRIBS);
    }
    case TXN_KIND_SYMLINK: case TXN_KIND_MOUNTPOINT: {
        TRACE_NLS(TR_TXN, 21703, fullName);
        uint64 announced = attrib->size + (item->bigEstimate ? (uint64)SEND_LINK_BIG_EXTRA : 0);
        rc = cuBackIns(sess, spec, CU_OBJ_FILE, attrib->mcId, attrib->cgId, owner, block,
                       NET_ATTRIB_LEN, announced, mountWait);
        if (rc != 0)
            return rc;
        if (attrib->size == 0)
            return 0;
        uint64 sent = 0;
        if (kind == TXN_KIND_SYMLINK)
            rc = SendSymData(sess, spec->fs, spec->hl, spec->ll, notifyFunc, cbData, &sent);
        else
            rc = SendMntData(sess, spec->fs, spec->hl, spec->ll, notifyFunc, cbData, &sent,
                             attrib->fsKind);
        item->bytesSent = sent;
        item->bytesRead = sent;
        return rc;
    }
    default:
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TXN, 21704, (int)kind, fullName);
        break;
    }

    uint64 announced = fioApproxSize(attrib);
    if (announced != 0) {
        announced = (announced + 1 + SEND_ANNOUNCE_ROUND - 1) / SEND_ANNOUNCE_ROUND *
                    SEND_ANNOUNCE_ROUND;
        if (item->bigEstimate)
            announced += SEND_BIG_ESTIMATE_EXTRA;
    }
    if (trTestVec[TF_NODATA].set)
        announced = 0;

    bool archive = kind == TXN_KIND_ARCHFILE || kind == TXN_KIND_ARCHFILE2 ||
                   kind == TXN_KIND_ARCHDIR;
    if ((kind == TXN_KIND_SM_ARCH || kind == TXN_KIND_SM_ARCH_VARIANT) && opts != nullptr &&
        strcmp(opts->migrateserver, opts->servername) != 0)
        archive = true;
    if (archive)
        rc = cuArchIns(sess, spec, objType, attrib->mcId, attrib->cgId, owner, item->description,
                       block, NET_ATTRIB_LEN, announced, mountWait);
    else
        rc = cuBackIns(sess, spec, objType, attrib->mcId, attrib->cgId, owner, block,
                       NET_ATTRIB_LEN, announced, mountWait);
    if (rc != 0)
        return rc;
    if (announced == 0)
        return 0;

    uint64 bytesRead = 0, bytesSent = 0;
    rc = SendFileData(sess, spec, attrib, item->compress, compressAlways, notifyFunc, cbData,
                      follow, announced, &bytesRead, &bytesSent, kind, confirmSettings);
    item->bytesRead = bytesRead;
    item->bytesSent = bytesSent;
    return rc;
}
