// API sending of objects: hvkSendObj with its checks, hvkSendData and hvkEndSendObj.
#include <cstdio>
#include <cstring>
#include "api/apisend.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/matchx.h"
#include "common/ut/trace.h"

// Takes one object at a time through an open transaction: an insert with its attributes, then data
// in any number of further calls, then an end that flushes and cleans up. hvkSendObj checks the
// caller's records, settles the management class, creates fresh send information on the session
// block and passes the object down through ProcessObj and apiSendOne to apiSendObj. That send
// information carries the compression choice and the writer to hvkSendData and hvkEndSendObj, so
// both depend on an earlier successful hvkSendObj. The bind information must already name the same
// object, while the transaction information holds the ended-object count and the destination
// shared between objects.
static const char trSrcFile[] = "apisend.cpp";

// Size classes at or below this many bytes go uncompressed.
static const uint64 API_COMPRESS_MIN = 2048;

// The mount-wait variants count as plain backups here; the difference matters only where
// apiSendOne sets mountWait.
static bool isBackupType(uint8 sendType)
{
    return sendType == HVK_SEND_BACKUP || sendType == HVK_SEND_BACKUP_MOUNTWAIT;
}
static bool isArchiveType(uint8 sendType)
{
    return sendType == HVK_SEND_ARCHIVE || sendType == HVK_SEND_ARCHIVE_MOUNTWAIT;
}

static const char *sendTypeName(uint8 sendType)
{
    switch (sendType) {
    case HVK_SEND_BACKUP: return "Backup";
    case HVK_SEND_ARCHIVE: return "Archive";
    case HVK_SEND_BACKUP_MOUNTWAIT: return "BackupMountWait";
    case HVK_SEND_ARCHIVE_MOUNTWAIT: return "ArchiveMountWait";
    default: return "???";
    }
}

// Length of a fixed-width field of the caller's record, never reading past it.
static size_t fieldLen(const char *text, size_t width)
{
    // A result equal to width means no terminator lies inside the field, which ParmSyntaxCheck
    // turns into a "too long" code.
    return strnlen(text, width);
}

// Checks only the caller's records and options, without touching session state. Passing it
// guarantees that fs, hl and ll are terminated inside their arrays, which the later strcmp,
// fmNewFileSpec and trace calls rely on. The first failing check decides the code returned, so
// reordering the checks changes what callers see.
int16 ParmSyntaxCheck(const ApiObjName *name, const ApiObjAttr *attr,
                             const ApiSndArchiveData *archive, uint8 sendType,
                             const clientOptions *opts)
{
    if (name == nullptr)
        return (int16)API_RC_NO_OBJNAME;
    size_t fsLen = fieldLen(name->fs, sizeof(name->fs));
    if (fsLen >= sizeof(name->fs))
        return (int16)API_RC_FS_TOO_LONG;
    if (clmAnyWildCards(name->fs, (int)fsLen))
        return (int16)API_RC_WILDCARD;
    size_t hlLen = fieldLen(name->hl, sizeof(name->hl));
    if (hlLen >= sizeof(name->hl))
        return (int16)API_RC_HL_TOO_LONG;
    // The option lifts the wildcard ban for hl only; fs and ll are checked regardless, and missing
    // options count as not allowed.
    const bool wildPathOk = opts != nullptr && opts->allowwildcardch == 1;
    if (!wildPathOk && clmAnyWildCards(name->hl, (int)hlLen))
        return (int16)API_RC_WILDCARD;
    size_t llLen = fieldLen(name->ll, sizeof(name->ll));
    if (llLen >= sizeof(name->ll))
        return (int16)API_RC_LL_TOO_LONG;
    int16 rc = checkDirDel(name);
    if (rc != 0)
        return rc;
    if (clmAnyWildCards(name->ll, (int)llLen))
        return (int16)API_RC_WILDCARD;
    if (attr == nullptr)
        return (int16)API_RC_NO_ATTRIB;
    if (attr->version != 1 && attr->version != 2)
        return (int16)API_RC_BAD_VERSION;
    // The longest accepted object information is 255 bytes: 255 passes, 256 is refused.
    if (attr->objInfoLength >= 256)
        return (int16)API_RC_OBJINFO_TOO_LONG;
    if (isBackupType(sendType)) {
        if (name->objType != HVK_OBJ_FILE && name->objType != HVK_OBJ_DIRECTORY)
            return (int16)API_RC_BAD_OBJTYPE;
    } else if (isArchiveType(sendType)) {
        if (name->objType != HVK_OBJ_FILE && name->objType != HVK_OBJ_DIRECTORY)
            return (int16)API_RC_BAD_OBJTYPE;
        // The strnlen bound stops the scan at 256 bytes, so an unterminated description is refused
        // rather than read on. The 255 characters that can pass fit apiSendOne's 256-byte copy
        // with its terminator.
        if (archive != nullptr && archive->descr != nullptr && strnlen(archive->descr, 256) >= 256)
            return (int16)API_RC_DESCR_TOO_LONG;
    } else {
        return (int16)API_RC_BAD_SENDTYPE_SEND;
    }
    return 0;
}

// The binding holds for one exact name: all three name parts and the object type must match, case
// included. Success also proves that bindInfo is not null, which CheckMcOverride and apiSendOne
// use without testing again.
static int16 IsBindMcDone(const ApiSessBlock *blk, const ApiObjName *name)
{
    const ApiBindInfo *bi = blk->bindInfo;
    if (bi == nullptr || bi->boundObj == nullptr)
        return (int16)API_RC_NOT_BOUND;
    const ApiObjName *b = bi->boundObj;
    if (strcmp(b->fs, name->fs) != 0 || strcmp(b->hl, name->hl) != 0 ||
        strcmp(b->ll, name->ll) != 0 || b->objType != name->objType)
        return (int16)API_RC_NOT_BOUND;
    return 0;
}

// dst must have room for HVK_MC_SIZE bytes. Longer text is cut but still terminated, and a null
// source gives an empty string.
static void copyText(char *dst, const char *src)
{
    snprintf(dst, HVK_MC_SIZE, "%s", src != nullptr ? src : "");
}

// Replaces the bound management class with the one named in the attributes, writing into bindInfo,
// where apiSendObj later picks up mcId and cgId for the insert. Version 1 attributes, or a null or
// empty name, leave the binding as it was.
static int16 CheckMcOverride(ApiSessBlock *blk, uint8 sendType, const ApiObjAttr *attr)
{
    if (attr->version != 2 || attr->mcNameP == nullptr || attr->mcNameP[0] == '\0')
        return 0;
    // Thirty characters pass and 31 fail; the scan never looks past the 31st byte, so a missing
    // terminator ends as a bad name.
    if (strnlen(attr->mcNameP, 31) > 30)
        return (int16)API_RC_BAD_MCNAME;
    char upper[HVK_MC_SIZE];
    snprintf(upper, sizeof(upper), "%s", attr->mcNameP);
    // Only ASCII a to z are raised, independent of locale, so "daily1" is looked up as "DAILY1".
    for (char *c = upper; *c != '\0'; c++)
        if (*c >= 'a' && *c <= 'z')
            *c = (char)(*c - 'a' + 'A');
    Sess_o *sess = blk->sess;
    PolicyObject *policy = sess->sessGetPolicy(sess);
    mcEntry_t *mc = policy != nullptr ? psqGetMC(policy, upper, PSQ_PRIMARY) : nullptr;
    // The returned entry's name is compared as well, so a lookup that yields some other class
    // counts as not found.
    if (mc == nullptr || mc->mcName == nullptr || strcmp(mc->mcName, upper) != 0) {
        TRACE(TR_API, "Mgmt class (%s) not found\n", upper);
        return (int16)API_RC_BAD_MCNAME;
    }
    const char *cgName, *cgDest;
    uint32 cgId;
    // Backup and archive use different copy groups of the same class; a class lacking the group
    // needed is refused before bindInfo is changed.
    if (isBackupType(sendType)) {
        if (mc->bcg == nullptr || mc->bcg->cgName == nullptr)
            return (int16)RC_NO_BACKUP_CG;
        cgName = mc->bcg->cgName;
        cgDest = mc->bcg->destination;
        cgId = mc->bcg->cgId;
    } else if (isArchiveType(sendType)) {
        if (mc->acg == nullptr || mc->acg->cgName == nullptr)
            return (int16)RC_NO_ARCHIVE_CG;
        cgName = mc->acg->cgName;
        cgDest = mc->acg->destination;
        cgId = mc->acg->cgId;
    } else {
        return (int16)API_RC_BAD_SENDTYPE_SEND;
    }
    ApiBindInfo *bi = blk->bindInfo;
    // Entry and buffers are created only when absent and then reused by later overrides. Both
    // buffers must exist before any text or id is written, so running out of memory leaves the
    // previous class id and group id in place.
    if (bi->cgEntry == nullptr) {
        bi->cgEntry = static_cast<ApiCgEntry *>(HV_CALLOC(1, sizeof(ApiCgEntry)));
        if (bi->cgEntry == nullptr)
            return (int16)RC_NO_MEMORY;
    }
    if (bi->cgEntry->cgName == nullptr)
        bi->cgEntry->cgName = static_cast<char *>(HV_CALLOC(1, HVK_MC_SIZE));
    if (bi->cgEntry->cgDest == nullptr)
        bi->cgEntry->cgDest = static_cast<char *>(HV_CALLOC(1, HVK_MC_SIZE));
    if (bi->cgEntry->cgName == nullptr || bi->cgEntry->cgDest == nullptr)
        return (int16)RC_NO_MEMORY;
    copyText(bi->cgEntry->cgName, cgName);
    if (cgDest != nullptr)
        copyText(bi->cgEntry->cgDest, cgDest);
    bi->cgEntry->cgId = cgId;
    bi->mcId = mc->mcId;
    if (bi->mcName != nullptr)
        copyText(bi->mcName, mc->mcName);
    return 0;
}

// Drops whatever an earlier object left behind, then installs a zeroed pair, or nothing at all if
// either allocation fails. The zeroed writer pointer matters: it makes the first apiSendData of
// this object build its own writer instead of continuing an old stream.
static int16 InitSendInfo(ApiSessBlock *blk)
{
    apiFreeSendInfo(blk);
    ApiSendInfo *si = static_cast<ApiSendInfo *>(HV_CALLOC(1, sizeof(ApiSendInfo)));
    ApiObjState *obj = static_cast<ApiObjState *>(HV_CALLOC(1, sizeof(ApiObjState)));
    if (si == nullptr || obj == nullptr) {
        if (si != nullptr)
            HV_FREE(si);
        if (obj != nullptr)
            HV_FREE(obj);
        return (int16)RC_NO_MEMORY;
    }
    si->obj = obj;
    blk->sendInfo = si;
    return 0;
}

// Size class, limits, object state and compression of one object, then its insert and first
// data. The size class is computed in 64 bits: an archive file of almost 4 GB must not wrap
// into a directory's class or a small file's.
static int16 apiSendOne(Anchor *anchor, int16 kind, const ApiObjAttr *attr, const char *descr,
                        DataBlk *data, uint8 sendType, uint8 objType)
{
    ApiSessBlock *blk = anchor->sessBlk;
    Sess_o *sess = blk->sess;
    ApiTxnInfo *ti = static_cast<ApiTxnInfo *>(blk->txnInfo);
    ApiSendInfo *si = static_cast<ApiSendInfo *>(blk->sendInfo);
    ApiBindInfo *bi = blk->bindInfo;
    const clientOptions *opts = sessGetOptions(sess);
    const bool archive = kind == API_KIND_ARCHFILE || kind == API_KIND_ARCHDIR;
    const bool dir = kind == API_KIND_BACKDIR || kind == API_KIND_ARCHDIR;

    // Zero is kept for directories, which thereby skip the destination rules below and go
    // uncompressed.
    uint64 sizeClass = 0;
    if (!dir) {
        if (archive) {
            // The cast comes before the addition: an estimate of 4294967290 gives 4294967300,
            // where 32 bits would wrap to 4. Adding 10 also keeps an empty archive file apart from
            // a directory's 0. With the 2048 limit, an estimate of 2038 stays uncompressed and
            // 2039 may be compressed.
            sizeClass = (uint64)attr->sizeEstimate.lo + 10;
            if (bi->cgEntry == nullptr)
                return (int16)API_RC_NO_ARCH_CG;
        } else {
            // A backup gets one of two classes: 10 for an empty estimate, or 2049, just above
            // API_COMPRESS_MIN, for anything else. Even a one-byte backup file may therefore be
            // compressed.
            sizeClass = attr->sizeEstimate.lo == 0 ? 10 : 2049;
        }
    }
    // Both tests run before apiSendObj, so nothing of a refused object has been sent. objsEnded
    // counts finished objects: with a limit of 5, five ended objects make the sixth return
    // API_RC_TXN_FULL. The second test keeps files bound for a different destination out of the
    // same transaction.
    const uint16 itemLimit = sess->sessGetUint16(sess, SATTR_ITEMLIMIT);
    if (ti->objsEnded >= itemLimit ||
        (sizeClass != 0 && ti->destination != nullptr && bi->cgEntry != nullptr &&
         bi->cgEntry->cgDest != nullptr && strcmp(bi->cgEntry->cgDest, ti->destination) != 0))
        return (int16)API_RC_TXN_FULL;

    ApiObjState *obj = si->obj;
    obj->kind = kind;
    // This is a shallow copy, so objInfo and mcNameP still point at the caller's memory until
    // apiSendObj clears them.
    obj->attr = *attr;
    obj->objType = objType;
    if (archive) {
        obj->descr = static_cast<char *>(HV_CALLOC(1, 256));
        if (obj->descr == nullptr)
            return (int16)RC_NO_MEMORY;
        snprintf(obj->descr, 256, "%s", descr != nullptr ? descr : "");
    }
    // The value is 1 only for the plain send types with tapeprompt on; a mount-wait type, missing
    // options or tapeprompt off give 2.
    obj->mountWait = (sendType == HVK_SEND_BACKUP || sendType == HVK_SEND_ARCHIVE) &&
                             opts != nullptr && opts->tapeprompt
                         ? 1
                         : 2;
    // Data the caller declares already compressed, and small size classes, bypass the session's
    // setting altogether. The mode chosen here stays in the object state, and every later data
    // call for the object reads it from there.
    if (attr->objCompressed == 1 || sizeClass <= API_COMPRESS_MIN) {
        obj->compressMode = API_COMPRESS_NONE;
    } else {
        // Session value 3 leaves the choice to the client's compression option, 1 forces LZW
        // whatever that option says, and other values turn compression off.
        switch (sess->sessGetUint8(sess, SATTR_COMPRESSION)) {
        case 3:
            obj->compressMode = opts != nullptr && opts->compression ? API_COMPRESS_LZW
                                                                     : API_COMPRESS_NONE;
            break;
        case 1:
            obj->compressMode = API_COMPRESS_LZW;
            break;
        default:
            obj->compressMode = API_COMPRESS_NONE;
        }
    }
    int16 rc = apiSendObj(anchor, data);
    TRACE(TR_API, "%s: ApiSendIt rc = %d\n", archive ? "apiArchObj" : "apiBackObj", (int)rc);
    if (rc != 0)
        return rc;
    // Set only on success; after an error the count stays at the 0 that hvkSendObj stored.
    if (data != nullptr)
        data->numBytes = obj->taken;
    // The first file sent successfully fixes the transaction's destination, and the check above
    // holds later files to it. Recording it after the send means a failed object does not bind the
    // transaction.
    if (sizeClass != 0 && ti->destination == nullptr && bi->cgEntry != nullptr &&
        bi->cgEntry->cgDest != nullptr) {
        ti->destination = static_cast<char *>(HV_CALLOC(1, HVK_MC_SIZE));
        if (ti->destination != nullptr)
            copyText(ti->destination, bi->cgEntry->cgDest);
    }
    return 0;
}

static int16 ProcessObj(Anchor *anchor, ApiObjName *name, uint8 sendType,
                        const ApiSndArchiveData *archive, ApiObjAttr *attr, DataBlk *data)
{
    ApiSessBlock *blk = anchor->sessBlk;
    Sess_o *sess = blk->sess;
    const char *owner = sess->sessGetString(sess, SATTR_OWNER);
    // The field is terminated by force in the caller's own record, because strcmp and the insert
    // treat it as a string.
    attr->owner[sizeof(attr->owner) - 1] = '\0';
    // A session with an owner fills in an empty field, again in the caller's record, and refuses a
    // different name. A session without one lets the caller's owner through unchanged.
    if (owner != nullptr && owner[0] != '\0') {
        if (attr->owner[0] == '\0')
            snprintf(attr->owner, sizeof(attr->owner), "%s", owner);
        else if (strcmp(attr->owner, owner) != 0)
            return (int16)API_RC_OWNER_MISMATCH;
    }
    // The file space must already be in the session's correlation table, since the insert's spec
    // takes its file space id from that entry. An empty fs is treated as unknown without a lookup.
    corrSInfo_t *entry = name->fs[0] != '\0' && blk->corrTable != nullptr
                             ? blk->corrTable->ctFindItem(blk->corrTable, 0, name->fs)
                             : nullptr;
    if (entry == nullptr)
        return (int16)API_RC_FS_UNKNOWN;
    ApiSendInfo *si = static_cast<ApiSendInfo *>(blk->sendInfo);
    fileSpec_t *spec = fmNewFileSpec(name->fs, name->hl, name->ll);
    if (spec == nullptr)
        return (int16)RC_NO_MEMORY;
    fmSetfsID(spec, blk->corrTable->ctGetfsID(blk->corrTable, entry));
    // The object state only borrows the spec for the length of apiSendOne. From here every path
    // must reach the delete below, so errors are kept in rc instead of returning early.
    si->obj->spec = spec;
    int16 rc;
    if (isBackupType(sendType)) {
        const int16 kind = name->objType == HVK_OBJ_FILE ? API_KIND_BACKFILE : API_KIND_BACKDIR;
        rc = apiSendOne(anchor, kind, attr, nullptr, data, sendType, name->objType);
    } else if (archive == nullptr || archive->version != HVK_ARCHDATA_VERSION) {
        rc = (int16)API_RC_BAD_VERSION;
    } else {
        const int16 kind = name->objType == HVK_OBJ_FILE ? API_KIND_ARCHFILE : API_KIND_ARCHDIR;
        rc = apiSendOne(anchor, kind, attr, archive->descr, data, sendType, name->objType);
    }
    fmDeleteFileSpec(spec);
    // Cleared because the send information outlives this function; otherwise it would keep a
    // pointer to a deleted spec.
    si->obj->spec = nullptr;
    if (rc != 0)
        TRACE(TR_API, "Error %d from ProcessObj of %s file '%s%s%s'\n", (int)rc,
              isBackupType(sendType) ? "Backup" : "Archive", name->fs, name->hl, name->ll);
    return rc;
}

extern "C" int16_t hvkSendObj(uint32_t handle, uint8_t sendType, void *archData,
                              ApiObjName *objName, ApiObjAttr *objAttr, DataBlk *dataBlk)
{
    if (dataBlk != nullptr) {
        if (dataBlk->version != HVK_DATABLK_VERSION)
            return (int16)API_RC_BAD_VERSION;
        // Zeroed before any other check, so a call that fails early reports no bytes taken.
        dataBlk->numBytes = 0;
    }
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    // archData is interpreted only for the archive types; a backup ignores whatever the caller
    // passes there.
    const ApiSndArchiveData *archive =
        isArchiveType(sendType) ? static_cast<const ApiSndArchiveData *>(archData) : nullptr;
    rc = ParmSyntaxCheck(objName, objAttr, archive, sendType,
                         blk->sess != nullptr ? sessGetOptions(blk->sess) : nullptr);
    if (rc != 0)
        return rc;
    rc = anRunStateMachine(anchor, EV_SEND_OBJ);
    if (rc != 0)
        return rc;
    if (Trace[TR_INSTR_API])
        trPrintInstrAPI(3);
    rc = IsBindMcDone(blk, objName);
    if (rc != 0)
        return rc;
    rc = CheckMcOverride(blk, sendType, objAttr);
    if (rc != 0)
        return rc;
    // Comes after the binding and class checks, so a call refused by them leaves existing send
    // information alone, and before ProcessObj, which stores the spec in the new object state.
    rc = InitSendInfo(blk);
    if (rc != 0)
        return rc;
    TRACE(TR_API, "hvkSendObj: object = %s %s %s, sendType = %s.\n", objName->fs, objName->hl,
          objName->ll, sendTypeName(sendType));
    TRACE(TR_API,
          "hvkSendObj: owner=%.64s, size=%lu-%lu, objComp =%s, objInfoLen =%u, mcName = %s.\n",
          objAttr->owner, (unsigned long)objAttr->sizeEstimate.hi,
          (unsigned long)objAttr->sizeEstimate.lo, objAttr->objCompressed == 1 ? "True" : "False",
          (unsigned)objAttr->objInfoLength,
          blk->bindInfo->mcName != nullptr ? blk->bindInfo->mcName : "");
    if (dataBlk != nullptr)
        TRACE(TR_API, "hvkSendObj: DataBlk Len = %lu.\n", (unsigned long)dataBlk->bufferLen);
    rc = ProcessObj(anchor, objName, sendType, archive, objAttr, dataBlk);
    if (rc != 0) {
        TRACE(TR_API, "hvkSendObj: rc = %d\n", (int)rc);
        // The transaction stays open; the object's information goes.
        apiFreeSendInfo(blk);
        return rc;
    }
    return anFinishStateMachine(anchor);
}

extern "C" int16_t hvkSendData(uint32_t handle, DataBlk *dataBlk)
{
    if (dataBlk != nullptr) {
        if (dataBlk->version != HVK_DATABLK_VERSION)
            return (int16)API_RC_BAD_VERSION;
        dataBlk->numBytes = 0;
    }
    Anchor *anchor = nullptr;
    int16 rc = anEnterCall(handle, EV_SEND_DATA, &anchor);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    ApiSendInfo *si = static_cast<ApiSendInfo *>(blk->sendInfo);
    if (dataBlk == nullptr)
        return anFinishStateMachine(anchor);
    TRACE(TR_API, "hvkSendData: DataBlk Len = %lu.\n", (unsigned long)dataBlk->bufferLen);
    if (si == nullptr || si->obj == nullptr)
        return (int16)RC_PROTOCOL_ERROR;
    // An empty block sends nothing; only hvkEndSendObj's ends a compressed stream.
    if (dataBlk->bufferLen == 0 || dataBlk->bufferPtr == nullptr)
        return anFinishStateMachine(anchor);
    uint32 taken = 0;
    rc = apiSendData(blk->sess, (int16)si->obj->compressMode, &taken, dataBlk, anchor);
    // Stored before rc is tested, so a failed plain send still reports progress: if the third verb
    // fails, numBytes covers the first two. A compressed send reports the whole block or 0.
    dataBlk->numBytes = taken;
    if (rc != 0)
        return rc;
    return anFinishStateMachine(anchor);
}

// Must follow the object's last data call, since a compressor may still hold output that only the
// empty block brings out. For a plain object, or one that never got data, that block sends
// nothing.
extern "C" int16_t hvkEndSendObj(uint32_t handle)
{
    if (Trace[TR_INSTR_API])
        trPrintInstrAPI(4);
    Anchor *anchor = nullptr;
    int16 rc = anEnterCall(handle, EV_END_SEND_OBJ, &anchor);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    ApiTxnInfo *ti = static_cast<ApiTxnInfo *>(blk->txnInfo);
    ApiSendInfo *si = static_cast<ApiSendInfo *>(blk->sendInfo);
    // Counted before the final flush, so an object whose last verb fails still uses up one place
    // of the item limit.
    if (ti != nullptr)
        ti->objsEnded++;
    int16 saved = 0;
    if (si != nullptr && si->obj != nullptr) {
        // An empty block makes a compressor emit what it still holds.
        DataBlk empty;
        memset(&empty, 0, sizeof(empty));
        empty.version = HVK_DATABLK_VERSION;
        uint32 taken = 0;
        saved = apiSendData(blk->sess, (int16)si->obj->compressMode, &taken, &empty, anchor);
    }
    // Has to wait until the flush is done, because the writer used by apiSendData hangs off this
    // information. It runs even when the flush failed.
    apiFreeSendInfo(blk);
    rc = anFinishStateMachine(anchor);
    TRACE(TR_API, "hvkEndSendObj: ended. rc = %d saverc= %d \n", (int)rc, (int)saved);
    // A flush error takes precedence over the state machine's result, so the caller learns that
    // the object's data did not go out completely.
    return saved != 0 ? saved : rc;
}
