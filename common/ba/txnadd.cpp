// Adding items to the transaction list: the flush rules, the refusal checks, the owner check and the item's initial state.
#include <cstring>
#include "common/ba/txnflush.h"
#include "common/ba/baobj.h"
#include "common/ba/txnlist.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/filem/fmspec.h"
#include "common/fio/fiohandle.h"
#include "common/mem/mempool.h"
#include "common/nls/nlsinfo.h"
#include "common/opt/optobj.h"
#include "common/pol/polbind.h"
#include "common/pol/polobj.h"
#include "common/unx/psfile.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Queues backup, archive, delete and rebind requests in the transaction's item array and sends the
// pending batch when the next request would not fit. A request passes through an optional sparse
// fill, the flush test, the filling of the slot at itemCount and, for backup and archive, the
// refusal checks; only then is itemCount raised. The order matters because both the fill and the
// flush can change the list, so the slot is chosen after them. The entry points share the
// Transaction's byte total, item count, last destination and string pool.
static const char trSrcFile[] = "txnadd.cpp";

// Compression pays only beyond this estimate.
static const uint64 TXN_COMPRESS_MIN = 1024;
// Buffer size for the DFS owner name looked up in AuthToBackup.
enum { TXN_NAME_SIZE = 256 };

static const char *textOf(const char *s) { return s != nullptr ? s : ""; }

// Decides which backup kinds count bytes towards the transaction and, in a selective backup, go
// through the owner check. Directories, attribute updates and expiries are not among them.
static bool isFileLike(int kind)
{
    return kind == TXN_KIND_FILE || kind == TXN_KIND_SYMLINK || kind == TXN_KIND_FILE_VARIANT ||
           kind == TXN_KIND_MOUNTPOINT;
}

// Null means there is no management class or no backup copy group; a group without a destination
// name gives "" instead. Callers depend on the difference: null can refuse the item and switches
// the destination rule off, while "" is compared like any other name.
static const char *backupDest(const Attrib *attrib)
{
    if (attrib->mcEntry == nullptr || attrib->mcEntry->bcg == nullptr)
        return nullptr;
    return textOf(attrib->mcEntry->bcg->destination);
}

static const char *archiveDest(const Attrib *attrib)
{
    if (attrib->mcEntry == nullptr || attrib->mcEntry->acg == nullptr)
        return nullptr;
    return textOf(attrib->mcEntry->acg->destination);
}

// The flush-first rule: 0 no flush, else the rule that asks for one (1 bytes, 2 items,
// 3 destination).
int tlFlushRule(const Transaction *txn, uint64 estimate, const char *dest)
{
    // A total exactly at the limit still fits: with 900 bytes queued and a limit of 1000, an
    // estimate of 100 passes and 101 asks for a flush. The item count is not consulted, so one
    // estimate above the limit asks for a flush even when the list is empty.
    if (txn->txnBytes + estimate > (uint64)txn->byteLimit)
        return 1;
    if (txn->itemCount >= txn->maxItems)
        return 2;
    // Items without data never force a flush for their destination, and neither does the first
    // data item, since lastDest is still null then.
    if (estimate != 0 && txn->lastDest != nullptr && dest != nullptr &&
        nls.StrCmp(txn->lastDest, dest) != 0)
        return 3;
    return 0;
}

// A failure is reported here, so callers just return the code and must not report it again. The
// flush has to come before the item is initialized, because the slot is picked from itemCount.
static RetCode flushFirst(Transaction *txn, uint64 estimate, const char *dest, unsigned traceMsg)
{
    if (tlFlushRule(txn, estimate, dest) == 0)
        return 0;
    RetCode rc = PrivFlush(txn);
    if (rc != 0) {
        TRACE_NLS(TR_TXN, traceMsg, (int)rc);
        tlReportAddFailure(txn, rc);
    }
    return rc;
}

// The first data-carrying item of a transaction names its destination.
static RetCode UpdateLastDest(Transaction *txn, uint64 estimate, const char *dest)
{
    // Once set, the name stays for the later items, which tlFlushRule has already compared with
    // it.
    if (estimate == 0 || txn->lastDest != nullptr || dest == nullptr)
        return 0;
    txn->lastDest = mpStrDup(txn->txnPool, dest);
    if (txn->lastDest == nullptr) {
        tlReportAddFailure(txn, RC_NO_MEMORY);
        return RC_NO_MEMORY;
    }
    return 0;
}

// A refused item: reported; dropped when the callback goes on, else the list is aborted.
static RetCode refuse(Transaction *txn, TxnBlock *item, RetCode status)
{
    // Stored before the callback runs, so the callback can read the reason from the item.
    item->rc = (int32)status;
    int answer = txn->notifyFunc != nullptr
                     ? txn->notifyFunc(TXN_NOTIFY_FAILED, item, txn->cbData) : BA_NOTIFY_GO_ON;
    // Returning 0 makes a dropped item look like success to the caller. itemCount was not raised,
    // so the next add overwrites this slot. Without a callback, a refusal always ends here.
    if (answer == BA_NOTIFY_GO_ON)
        return 0;
    TRACE(TR_TXN, "tlAdd: callback answered %d for a refused item\n", answer);
    // Any other answer gives up the whole list, not just this item, and becomes the return code of
    // the add.
    tlAbort(txn);
    return (RetCode)answer;
}

// Takes the value from the backup or archive copy group according to the kind; 0 stands for no
// class, no matching group or a kind that has neither. Only TXN_KIND_DIR has its value changed: a
// backed-up directory with 2 gets 3, while a file or an archived directory keeps 2.
static uint8 serializationOf(int kind, const Attrib *attrib)
{
    const mcEntry_t *mc = attrib->mcEntry;
    if (mc == nullptr)
        return 0;
    uint8 ser = 0;
    switch (kind) {
    case TXN_KIND_FILE: case TXN_KIND_DIR: case TXN_KIND_SYMLINK: case TXN_KIND_FILE_VARIANT:
        ser = mc->bcg != nullptr ? mc->bcg->serialization : 0;
        break;
    case TXN_KIND_ARCHFILE: case TXN_KIND_SM_ARCH: case TXN_KIND_ARCHFILE2:
    case TXN_KIND_SM_ARCH_VARIANT: case TXN_KIND_ARCHDIR:
        ser = mc->acg != nullptr ? mc->acg->serialization : 0;
        break;
    default:
        return 0;
    }
    // A directory cannot be locked for a static copy: shared static reads it as shared dynamic.
    if (kind == TXN_KIND_DIR && ser == 2)
        ser = 3;
    return ser;
}

// Fills the slot at itemCount but leaves the count alone, so the item is not in the list until the
// caller raises it. Callers must have made room first. The strings and the file spec are copied
// into the transaction's pool, whereas the attribute record is copied flat and still points to the
// caller's mcEntry.
RetCode InitializeTxnItem(Transaction *txn, int kind, fileSpec_t *fileSpec, Attrib *attrib,
                          uint64 estimate, const char *description, uint64 objId,
                          uint32 newMgmtClass, int32 callerData)
{
    TxnBlock *item = &txn->items[txn->itemCount];
    memset(item, 0, sizeof *item);
    item->kind = kind;
    item->attrib = *attrib;
    item->callerData = callerData;
    item->newMgmtClass = newMgmtClass;
    item->objId = objId;
    if (description != nullptr) {
        item->description = mpStrDup(txn->txnPool, description);
        if (item->description == nullptr)
            return RC_NO_MEMORY;
    }
    item->fileSpec = fmMPCopyFileSpec(txn->txnPool, fileSpec);
    if (item->fileSpec == nullptr)
        return RC_NO_MEMORY;
    // An estimate of exactly 1024 stays uncompressed and 1025 takes the transaction's setting.
    // Kinds added with an estimate of 0, such as directories in a backup, are therefore never
    // compressed.
    item->compress = estimate > TXN_COMPRESS_MIN ? txn->compressState : 0;
    if (kind == TXN_KIND_ARCHDEL || kind == TXN_KIND_REBIND || kind == TXN_KIND_SM_DEL)
        item->compress = 0;
    if (kind == TXN_KIND_SM_OBJ || kind == TXN_KIND_SM_OBJ_VARIANT) {
        // Space-management objects follow the tapeprompt option instead of the verbose setting;
        // with no session or no options the value is 2.
        clientOptions *opt = txn->sess != nullptr ? txn->sess->sessGetOptions(txn->sess) : nullptr;
        item->mountWait = (opt != nullptr && opt->tapeprompt) ? 1 : 2;
    } else if (kind == TXN_KIND_SM_DEL) {
        item->mountWait = 2;
    } else {
        item->mountWait = txn->verbose != 0 ? 1 : 2;
    }
    item->serialization = serializationOf(kind, attrib);
    return 0;
}

// Returns 1 when the item may be backed up, 0 when not. A session without an owner name restricts
// nothing. Otherwise the real user id must own the object, with two exceptions: mount objects in
// AFS or DFS pass, and in DFS a match between the owner's name and the session's is enough.
int AuthToBackup(Transaction *txn, Sess_o *sess, TxnBlock *item)
{
    (void)txn;
    const char *owner = sess != nullptr ? sess->sessGetString(sess, SATTR_OWNER) : nullptr;
    if (owner == nullptr || owner[0] == '\0')
        return 1;
    const Attrib *a = &item->attrib;
    if (psGetRuid() == a->dep.uid)
        return 1;
    if ((a->fsKind == ATTR_FSKIND_AFS || a->fsKind == ATTR_FSKIND_DFS) &&
        OBJ_SUBKIND(a->objType) == OBJ_SUB_MOUNT_OBJ)
        return 1;
    if (a->fsKind == ATTR_FSKIND_DFS) {
        // Starts empty, so a lookup that writes nothing cannot match the session owner, which is
        // known to be non-empty here.
        char name[TXN_NAME_SIZE] = "";
        fioUnixNumToName(a->dep.uid, name);
        if (nls.StrCmp(name, owner) == 0)
            return 1;
    }
    TRACE_NLS(TR_TXN, 20273, textOf(item->fileSpec != nullptr ? item->fileSpec->ll : nullptr));
    return 0;
}

// The sparse fill for an item about to be added, on a scratch copy of its file spec.
static RetCode sparseFill(Transaction *txn, fileSpec_t *fileSpec, int kind, bool dirItself,
                          const char *description)
{
    // The scratch pool holds the copy and everything built on it, so the caller's file spec keeps
    // its path and name. Once the pool exists, each path through the function reaches mpDestroy.
    int pool = mpCreate(4);
    if (pool == -1)
        return RC_NO_MEMORY;
    // Preset so that a failed copy, which skips the block below, is returned as out of memory.
    RetCode rc = RC_NO_MEMORY;
    fileSpec_t *copy = fmMPCopyFileSpec(pool, fileSpec);
    if (copy != nullptr) {
        rc = 0;
        if (dirItself) {
            // The directory itself counts as part of the path.
            rc = fmMPConCat(pool, copy, copy->ll, FM_CONCAT_PATH);
            if (rc == 0)
                rc = fmMPSetFileName(pool, copy, "");
        }
        if (rc == 0)
            rc = tlSolveSparseTree(txn, txn->sess, copy, kind, description);
    }
    mpDestroy(pool);
    return rc;
}

// Backup-side items; checkAll selects the full status checks of tlBackObj.
static RetCode backObj(Transaction *txn, int kind, fileSpec_t *fileSpec, Attrib *attrib,
                       int32 callerData, bool checkAll)
{
    TRACE_NLS(TR_TXN, checkAll ? 20223 : 21219, kind, textOf(fileSpec->fs), textOf(fileSpec->hl),
              textOf(fileSpec->ll), (unsigned)txn->itemCount, (unsigned long)attrib->size);
    // Runs before the flush test because the fill can add items of its own, which changes
    // itemCount and the byte total. An expiry sends no object and needs no parent directories.
    if (txn->sparseMode && kind != TXN_KIND_EXPIRE) {
        RetCode rc = sparseFill(txn, fileSpec, TXN_SPARSE_BACKUP, false, nullptr);
        if (rc != 0) {
            tlReportAddFailure(txn, rc);
            return rc;
        }
    }
    uint64 estimate = isFileLike(kind) ? fioApproxSize(attrib) : 0;
    const char *dest = backupDest(attrib);
    RetCode rc = flushFirst(txn, estimate, dest, 20224);
    if (rc != 0)
        return rc;
    rc = InitializeTxnItem(txn, kind, fileSpec, attrib, estimate, nullptr, 0, 0, callerData);
    if (rc != 0) {
        tlReportAddFailure(txn, rc);
        return rc;
    }
    // Same slot that InitializeTxnItem just filled. The checks wait until now because refuse hands
    // the finished item to the callback.
    TxnBlock *item = &txn->items[txn->itemCount];
    if (txn->txnType == TXN_TYPE_SELECTIVE && isFileLike(kind)) {
        // The owner check applies even when checkAll is false; the exclusion and copy group checks
        // do not.
        if (!AuthToBackup(txn, txn->sess, item))
            return refuse(txn, item, TXN_RC_NOT_OWNER);
        if (checkAll && pbGetBindKind(attrib) == PB_KIND_EXCLUDED)
            return refuse(txn, item, RC_EXCLUDED);
        if (checkAll && dest == nullptr)
            return refuse(txn, item, RC_NO_BACKUP_CG);
    } else if (checkAll && txn->txnType == TXN_TYPE_SELECTIVE && kind == TXN_KIND_DIR) {
        // Directories in a selective backup skip the owner check and may lack a backup copy group;
        // only an exclusion refuses them.
        if (pbGetBindKind(attrib) == PB_KIND_EXCLUDED)
            return refuse(txn, item, RC_EXCLUDED);
    } else if (checkAll && txn->txnType == TXN_TYPE_INCR && dest == nullptr) {
        // In an incremental backup the missing copy group refuses an item of any kind, but
        // exclusion is not tested here.
        return refuse(txn, item, RC_NO_BACKUP_CG);
    }
    // From here the item belongs to the list. A refused item returned earlier, so it adds neither
    // to the count nor to the bytes.
    txn->itemCount++;
    txn->txnBytes += estimate;
    if (txn->sparseMode && kind == TXN_KIND_DIR) {
        rc = tlNoteSparseDir(txn, fileSpec, attrib);
        if (rc != 0)
            return rc;
    }
    return UpdateLastDest(txn, estimate, dest);
}

RetCode tlBackObj(Transaction *txn, int kind, fileSpec_t *fileSpec, Attrib *attrib)
{
    return backObj(txn, kind, fileSpec, attrib, 0, true);
}

// Differs from tlBackObj in passing callerData through and in leaving out the exclusion and copy
// group checks.
RetCode tlBackUpdAttr(Transaction *txn, int kind, fileSpec_t *fileSpec, Attrib *attrib,
                      int32 callerData)
{
    return backObj(txn, kind, fileSpec, attrib, callerData, false);
}

RetCode tlArchFile(Transaction *txn, int kind, fileSpec_t *fileSpec, Attrib *attrib,
                   const char *description)
{
    TRACE_NLS(TR_TXN, 20226, kind, textOf(fileSpec->fs), textOf(fileSpec->hl),
              textOf(fileSpec->ll), (unsigned)txn->itemCount, (unsigned long)attrib->size);
    if (txn->sparseMode) {
        RetCode rc = sparseFill(txn, fileSpec, TXN_SPARSE_ARCHIVE, kind == TXN_KIND_ARCHDIR,
                                description);
        if (rc != 0) {
            tlReportAddFailure(txn, rc);
            return rc;
        }
        // The fill has queued the directory itself.
        if (kind == TXN_KIND_ARCHDIR && fileSpec->nameSpace != 7)
            return 0;
    }
    // Unlike the backup side, each archive kind counts its approximate size, directories included.
    uint64 estimate = fioApproxSize(attrib);
    const char *dest = archiveDest(attrib);
    RetCode rc = flushFirst(txn, estimate, dest, 20227);
    if (rc != 0)
        return rc;
    // Counted before the item is made: a refused item's estimate stays in the total.
    txn->txnBytes += estimate;
    rc = InitializeTxnItem(txn, kind, fileSpec, attrib, estimate, description, 0, 0, 0);
    if (rc != 0) {
        tlReportAddFailure(txn, rc);
        return rc;
    }
    TxnBlock *item = &txn->items[txn->itemCount];
    // The test is on the copy group id in the record, not on the destination; a null destination
    // alone does not refuse an archive item.
    if (attrib->cgId == 0)
        return refuse(txn, item, RC_NO_ARCHIVE_CG);
    txn->itemCount++;
    return UpdateLastDest(txn, estimate, dest);
}

// Archive delete and rebind: no data, so only the byte and item limits flush first.
static RetCode addNoData(Transaction *txn, int kind, fileSpec_t *fileSpec, Attrib *attrib,
                         uint64 objId, uint32 newMgmtClass)
{
    // With an estimate of 0, a byte total equal to the limit still passes. The destination plays
    // no part, so a delete or rebind can share a transaction with data for any destination.
    if (txn->txnBytes > (uint64)txn->byteLimit || txn->itemCount >= txn->maxItems) {
        RetCode rc = PrivFlush(txn);
        if (rc != 0) {
            TRACE(TR_TXN, "tlAdd: flush before kind %d failed, rc=%d\n", kind, (int)rc);
            tlReportAddFailure(txn, rc);
            return rc;
        }
    }
    RetCode rc = InitializeTxnItem(txn, kind, fileSpec, attrib, 0, nullptr, objId, newMgmtClass, 0);
    if (rc != 0) {
        tlReportAddFailure(txn, rc);
        return rc;
    }
    txn->itemCount++;
    return 0;
}

// objId is what the delete verb later identifies the object by; the file spec is copied into the
// item as well.
RetCode tlArchDel(Transaction *txn, fileSpec_t *fileSpec, Attrib *attrib, uint64 objId)
{
    TRACE_NLS(TR_TXN, 20229, (unsigned)(objId >> 32), (unsigned)(objId & 0xFFFFFFFFu),
              textOf(fileSpec->hl), textOf(fileSpec->ll));
    return addNoData(txn, TXN_KIND_ARCHDEL, fileSpec, attrib, objId, 0);
}

// The new class travels in the item, while the record keeps its present mcId and cgId; sendIt
// passes that cgId along with the new class.
RetCode tlBackRebind(Transaction *txn, fileSpec_t *fileSpec, Attrib *attrib, uint32 newMgmtClass)
{
    TRACE_NLS(TR_TXN, 20231, attrib->mcId, newMgmtClass, attrib->cgId);
    return addNoData(txn, TXN_KIND_REBIND, fileSpec, attrib, 0, newMgmtClass);
}
