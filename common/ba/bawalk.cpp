// The incremental walk of one directory and its subdirectories: listing, filters and the merge with the server's names.
#include "common/ba/bawalk.h"

#include <cstring>

#include "common/ba/bacmp.h"
#include "common/ba/baobj.h"
#include "common/ba/dirtree.h"
#include "common/ba/dtpriv.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/fio/fiodir.h"
#include "common/filem/fmspec.h"
#include "common/mem/mempool.h"
#include "common/unx/psident.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

// Compares directories on disk with the names the server holds, one directory at a time, and
// descends into the subdirectories. PrivIncrFileSpace lists a directory into pool-backed lists,
// thins them with the filters, then merges directories first and files second; without a date the
// names in ba->dirTree are the other side of the merge. The backupSpec_t is shared by the whole
// recursion: its fileSpec points at scratch copies while a step runs and goes back to the operand
// afterwards. The tree has one examination cursor, so dtStrtExam must place it before ProcList
// reads names from the tree.
static const char trSrcFile[] = "bawalk.cpp";

enum { WALK_POOL_KB = 32, OWNER_NAME_SIZE = 64, BIND_INCR = 1 };

int baNotifyExamined(BackupObj *ba, fileSpec_t *where, const Attrib *attrib)
{
    TxnBlock block;
    memset(&block, 0, sizeof(block));
    block.kind = TXN_KIND_FILE;
    block.fileSpec = where;
    // With attrib null the block keeps the zeroed attributes from the memset.
    if (attrib != nullptr)
        block.attrib = *attrib;
    // Only the go-on answer reaches the counter, so an object at which the callback stopped is not
    // counted. After a go-on the counter's own result becomes the answer.
    int answer = baNotify(ba, TXN_NOTIFY_SPARSEDIR, &block);
    if (answer != BA_NOTIFY_GO_ON)
        return answer;
    return (int)baCountExamined(ba);
}

int baNotifyDirUnreadable(BackupObj *ba, const fileSpec_t *dir)
{
    // The file name is blanked below, so the work is done on a duplicate and the caller's spec
    // stays as it was. The duplicate is released on the one way out, whether or not the rename
    // worked.
    fileSpec_t *where = fmFileSpecDup(dir);
    if (where == nullptr)
        return RC_NO_MEMORY;
    // The directory itself: its path, no name pattern.
    RetCode rc = fmSetFileName(where, "");
    TxnBlock block;
    memset(&block, 0, sizeof(block));
    block.kind = TXN_KIND_DIR;
    block.fileSpec = where;
    block.rc = RC_ACCESS_DENIED;
    int answer = rc == 0 ? baNotify(ba, TXN_NOTIFY_FAILED, &block) : (int)rc;
    fmDeleteFileSpec(where);
    return answer == BA_NOTIFY_GO_ON ? 0 : answer;
}

// Keeps an entry only when its sub-kind is plain and bit 0x40 of the type is set. Unlike
// FileFilter, it pays no attention to the session's owner setting.
int DirFilter(BackupObj *, Attrib *attrib)
{
    uint16 t = attrib->objType;
    if (OBJ_SUBKIND(t) == OBJ_SUB_PLAIN && (t & 0x40) != 0)
        return 0;
    return BA_FILTER_DROP;
}

// Two tests in a row: the owner must match when one is set, then flags and type must qualify.
// Passing the first is not enough, since the final return drops whatever the second did not
// accept.
int FileFilter(BackupObj *ba, Attrib *attrib)
{
    uint16 t = attrib->objType;
    const char *owner = sessGetString(ba->sess, SATTR_OWNER);
    if (owner != nullptr && owner[0] != '\0' && OBJ_SUBKIND(t) != OBJ_SUB_MOUNT_OBJ) {
        // The name starts empty so that an owner that was not looked up cannot match: with ids
        // null the comparison is between an empty string and a non-empty owner, and the entry is
        // dropped.
        char name[OWNER_NAME_SIZE] = "";
        idObject *ids = tlGetIdObject(ba->txn);
        if (attrib->fsKind == ATTR_FSKIND_DFS)
            fioUnixNumToName(attrib->dep.uid, name);
        else if (ids != nullptr)
            ids->idObjGetName(ids, attrib->dep.uid, name, sizeof(name), 0);
        if (strcmp(name, owner) != 0)
            return BA_FILTER_DROP;
    }
    if ((attrib->attrFlags & 0xE0) != 0) {
        // The mask ignores bits 6 to 11: type 0x0049 gives 9 and passes, while 0x1009 keeps its
        // high bit and fails this particular test.
        if ((t & 0xF03F) == 9 || OBJ_KIND(t) == OBJ_KIND_SPECIAL || OBJ_SUBKIND(t) == OBJ_SUB_LINK ||
            OBJ_SUBKIND(t) == OBJ_SUB_MOUNT_OBJ)
            return 0;
    }
    return BA_FILTER_DROP;
}

int FilterObjList(BackupObj *ba, dirEntry_t **list, const char *fs, const char *hl,
                  baFilter_t filter)
{
    // link addresses the pointer that leads to the current entry, so the head needs no special
    // case. With A, B, C and B dropped, link is A's next field; it is set to C and stays put, so C
    // is judged next.
    dirEntry_t **link = list;
    fileSpec_t *where = nullptr;
    int rc = 0;
    while (*link != nullptr) {
        dirEntry_t *e = *link;
        // Unreadable entries bypass the filter and stay listed: ProcList hands them on without
        // attributes, and baWalkSubdirs skips them.
        if ((e->flags & DIRENT_UNREADABLE) != 0 || filter(ba, &e->attrib) != BA_FILTER_DROP) {
            link = (dirEntry_t **)&e->link.next;
            continue;
        }
        // Built at the first drop and reused for later ones, so a list that loses nothing costs no
        // allocation.
        if (where == nullptr && (where = fmNewFileSpec(fs, hl, "")) == nullptr)
            return RC_NO_MEMORY;
        // A dropped object still counts as examined. It is unlinked even when the notification
        // ends the loop; the entries behind it are then left unfiltered, which is why a nonzero
        // result has to stop the caller.
        rc = baNotifyExamined(ba, where, &e->attrib);
        *link = (dirEntry_t *)e->link.next;      // dropped from the list
        if (rc != 0)
            break;
    }
    if (where != nullptr)
        fmDeleteFileSpec(where);
    return rc;
}

// Adapts CompareIncr to the signature ProcList calls through; the date is not passed on.
static int compareIncrEntry(BackupObj *ba, backupSpec_t *spec, const char *lName, Attrib *lAttr,
                            const char *sName, Attrib *sAttr, int caseFlag, int kind,
                            const nfDate *, int *advance)
{
    return CompareIncr(ba, spec, lName, lAttr, sName, sAttr, caseFlag, kind, advance);
}

// Walks the local list and the server's names side by side and lets the comparison decide in each
// round which side moves on. In BA_MODE_INCR the tree cursor must already stand on the directory;
// in the other modes sName stays null and the loop is a plain pass over the local list.
RetCode ProcList(BackupObj *ba, backupSpec_t *spec, int kind, dirEntry_t *clientList,
                 const nfDate *date, int mode)
{
    // Only the incremental merges with the server's names; the others look at the local side.
    const bool withServer = mode == BA_MODE_INCR;
    const baCompare_t compare = withServer ? compareIncrEntry
                                : mode == BA_MODE_BYDATE ? ComparePartIncr : CompareSel;
    fileSpec_t *fs = spec->fileSpec;
    Attrib sAttr;
    memset(&sAttr, 0, sizeof(sAttr));
    const char *sName = nullptr;
    int dtKind = kind == CMP_KIND_DIR ? DT_NEXT_DIR : DT_NEXT_FILE;
    if (withServer && ba->dirTree != nullptr)
        sName = dtGetNext(ba->dirTree, dtKind, &sAttr);
    dirEntry_t *local = clientList;
    while (local != nullptr || sName != nullptr) {
        // An unreadable entry keeps its name but loses its attributes here, so the comparison can
        // tell it from an absent local object, where both are null.
        Attrib *lAttr = local != nullptr && (local->flags & DIRENT_UNREADABLE) == 0
                            ? &local->attrib : nullptr;
        RetCode rc = fmSetFileName(fs, sName != nullptr ? sName : local->name);
        if (rc != 0)
            return rc;
        int answer = baNotifyExamined(ba, fs, sName != nullptr ? &sAttr : &local->attrib);
        if (answer != 0)
            return (RetCode)answer;
        // The notification above ran with the server's name if there was one. The comparison runs
        // with the spec naming the local object, or no file when only the server's side is left.
        rc = fmSetFileName(fs, local != nullptr ? local->name : "");
        if (rc != 0)
            return rc;
        const char *lName = local != nullptr ? local->name : nullptr;
        // Preset so that a comparison that leaves it alone uses up both names.
        int advance = CMP_ADV_BOTH;
        int cmp = compare(ba, spec, lName, lAttr, sName, &sAttr, 1, kind, date, &advance);
        SwitchProcess(0);
        // RC_MORE_DATA does not end the merge; every other nonzero result does.
        if (cmp != 0 && cmp != RC_MORE_DATA)
            return (RetCode)cmp;
        // A side is fetched again only if it was used up. With local b and server a,
        // CMP_ADV_SERVER replaces a with the next server name and holds b for the next round.
        if (advance != CMP_ADV_LOCAL && sName != nullptr)
            sName = dtGetNext(ba->dirTree, dtKind, &sAttr);
        if (advance != CMP_ADV_SERVER && local != nullptr)
            local = (dirEntry_t *)local->link.next;
        // The merge must make progress even when one side is already exhausted.
        if (advance == CMP_ADV_SERVER && sName == nullptr && local == nullptr)
            break;
    }
    return 0;
}

void baFillParents(BackupObj *ba, backupSpec_t *spec, fileSpec_t *fileSpec, int kind,
                   const char *descr)
{
    tlSetSparseTree(ba->txn, 1);
    tlSolveSparseTree(ba->txn, ba->sess, fileSpec, kind, descr);
    // Goes to the spec's own setting, not to whatever mode was in force before the call.
    tlSetSparseTree(ba->txn, spec->sparseFill);
}

RetCode baWalkSubdirs(BackupObj *ba, backupSpec_t *spec, fileSpec_t *operand, fileSpec_t *dirCopy,
                      dirEntry_t *dirList, baDirWalk_t walk, const nfDate *date)
{
    RetCode rc = 0;
    for (dirEntry_t *e = dirList; rc == 0 && e != nullptr; e = (dirEntry_t *)e->link.next) {
        if ((e->flags & DIRENT_UNREADABLE) != 0)
            continue;
        // The two strings are joined without a separator, so e->name has to bring its own: "/home"
        // and "/docs" make "/home/docs". The length test leaves room for the terminator copied
        // along with the name.
        size_t hlLen = strlen(operand->hl), nameLen = strlen(e->name);
        if (hlLen + nameLen >= FIO_MAX_PATH)
            return RC_PATH_TOO_LONG;
        char path[FIO_MAX_PATH + 1];
        memcpy(path, operand->hl, hlLen);
        memcpy(path + hlLen, e->name, nameLen + 1);
        rc = fmSetPathName(dirCopy, path);
        // Listing and merging can overwrite the copy's file name, so the operand's pattern is put
        // back for each subdirectory.
        if (rc == 0)
            rc = fmSetFileName(dirCopy, operand->ll);
        if (rc == 0) {
            spec->fileSpec = dirCopy;
            rc = walk(ba, spec, date);
        }
        spec->fileSpec = operand;
    }
    return rc;
}

static const char *examPath(const fileSpec_t *fs)
{
    return fs->hl;
}

// Drops the server files loaded for one directory: their entries live in a pool about to go.
static void forgetDirFiles(dirTree_t *tree, const char *path)
{
    dirNode_t *node = nullptr;
    // The directory node stays, since it comes from the tree's own pool; only its file list is cut
    // off. A directory missing from the tree is no error here.
    if (PrivFindDir(tree, path, &node, DT_FIND, 0) == 0 && node != nullptr) {
        node->fileHead = nullptr;
        node->fileTail = nullptr;
    }
    // The cursor could still point into the list just cut off.
    tree->curFile = nullptr;
}

static RetCode listDirectory(BackupObj *ba, backupSpec_t *spec, int32 dirPool, int32 filePool,
                             fileSpec_t *dirCopy, fileSpec_t *fileCopy, dirEntry_t **dirList,
                             dirEntry_t **fileList)
{
    PolicyObject *policy = sessGetPolicy(ba->sess);
    // When subdirectories are walked and the operand names files without wildcards, the
    // directories get a scan of their own with the name blanked, so that they are not held to the
    // operand's file name. In the other cases one scan fills both lists.
    if (spec->fullIncr == 0 && spec->subdir == 1) {
        if (spec->anyWild) {
            // The file list is of the whole directory too (the pattern is matched later): one
            // scan gives both lists.
            RetCode rc = fmSetFileName(dirCopy, "");
            if (rc != 0)
                return rc;
            return fioGetDirEntries2(policy, dirPool, filePool, fileCopy, dirList, fileList,
                                     BIND_INCR, 1, 1, 1, 0);
        }
        fioGetDirEntries2(policy, dirPool, filePool, fileCopy, nullptr, fileList, BIND_INCR,
                          spec->anyWild, 1, 1, 0);
        RetCode rc = fmSetFileName(dirCopy, "");
        if (rc != 0)
            return rc;
        return fioGetDirEntries2(policy, dirPool, filePool, dirCopy, dirList, nullptr, BIND_INCR,
                                 1, 1, 1, 0);
    }
    return fioGetDirEntries2(policy, dirPool, filePool, fileCopy, dirList, fileList, BIND_INCR,
                             spec->anyWild, 1, 1, 0);
}

// prefilled: the server's files of the directory are in the tree already (the load's result).
static RetCode walkFiles(BackupObj *ba, backupSpec_t *spec, fileSpec_t *fileCopy,
                         dirEntry_t *fileList, int32 filePool, const nfDate *date,
                         const RetCode *prefilled)
{
    spec->fileSpec = fileCopy;
    // A walk by date works from the local list alone, so the tree, its pool and its cursor are
    // left untouched.
    if (date != nullptr)
        return spec->dirsOnly ? 0 : ProcList(ba, spec, CMP_KIND_FILE, fileList, date,
                                             BA_MODE_BYDATE);
    dirTree_t *tree = ba->dirTree;
    if (spec->invMode == BA_INV_PERDIR) {
        // File entries loaded from here on go into filePool, which the caller destroys with this
        // directory. The previous pool has to be back before then, or later insertions would use a
        // dead pool.
        int32 previous = dtChgMemPool(tree, filePool);
        RetCode rc = prefilled != nullptr ? *prefilled : FillDirTree(ba, BA_FILL_FILES, spec);
        if (rc == 0 && !spec->dirsOnly) {
            // Must follow the load: the cursor is taken from the head of the file list as it
            // stands at this moment.
            dtStrtExam(tree, examPath(fileCopy));
            rc = ProcList(ba, spec, CMP_KIND_FILE, fileList, nullptr, BA_MODE_INCR);
        }
        // Runs after a failure as well, since a partial load can also leave entries in the pool.
        forgetDirFiles(tree, examPath(fileCopy));
        dtChgMemPool(tree, previous);
        return rc;
    }
    if (spec->dirsOnly)
        return 0;
    dtStrtExam(tree, examPath(fileCopy));
    return ProcList(ba, spec, CMP_KIND_FILE, fileList, nullptr, BA_MODE_INCR);
}

RetCode baWalkSetUp(const fileSpec_t *operand, int32 *dirPool, int32 *filePool,
                    fileSpec_t **dirCopy, fileSpec_t **fileCopy)
{
    *dirPool = mpCreate(WALK_POOL_KB);
    *filePool = *dirPool >= 0 ? mpCreate(WALK_POOL_KB) : -1;
    *dirCopy = *filePool >= 0 ? fmMPCopyFileSpec(*dirPool, operand) : nullptr;
    *fileCopy = *dirCopy != nullptr ? fmMPCopyFileSpec(*filePool, operand) : nullptr;
    // Each step above is tried only if the one before it worked, so a non-null *fileCopy proves
    // all four. If the second pool fails, *filePool is -1, both copies are null and just the first
    // pool is destroyed. The copies live in the pools and need no release of their own.
    if (*fileCopy != nullptr)
        return 0;
    if (*filePool >= 0)
        mpDestroy(*filePool);
    if (*dirPool >= 0)
        mpDestroy(*dirPool);
    return RC_NO_MEMORY;
}

// Calls itself through baWalkSubdirs for each level. The file pool is gone before the descent,
// while the directory pool must outlive it because dirList and dirCopy are still in use; memory
// held by the open levels therefore grows with their directories, not their files.
RetCode PrivIncrFileSpace(BackupObj *ba, backupSpec_t *spec, const nfDate *date)
{
    fileSpec_t *operand = spec->fileSpec;
    int32 dirPool, filePool;
    fileSpec_t *dirCopy, *fileCopy;
    if (baWalkSetUp(operand, &dirPool, &filePool, &dirCopy, &fileCopy) != 0)
        return RC_NO_MEMORY;
    RetCode rc = 0;
    // The server's files of a directory loaded one directory at a time are asked for before
    // the directory is listed and read after it: the server answers while the scan runs.
    // Nothing is sent in between (the listing is local). The files of the whole file space,
    // when they are still to be loaded, likewise around the top directory's listing.
    const bool loadAll = spec->invLoad == BA_INVLOAD_PENDING;
    // Cleared before any descent, as the levels below share the spec and would otherwise load the
    // whole file space again.
    spec->invLoad = 0;
    const bool prefetch = !loadAll && date == nullptr && spec->invMode == BA_INV_PERDIR;
    RetCode sent = 0, filled = 0;
    uint32 answers = 0;
    if (prefetch) {
        spec->fileSpec = fileCopy;
        // Sent while fileCopy still carries the operand's file name, which may be blanked for the
        // scan further down.
        sent = baSendFileQuery(ba, spec, &answers);
        spec->fileSpec = operand;
    } else if (loadAll) {
        sent = baSendFileQuery(ba, spec, &answers);
    }
    if (spec->anyWild)
        rc = fmSetFileName(fileCopy, "");
    dirEntry_t *dirList = nullptr, *fileList = nullptr;
    if (rc == 0)
        rc = listDirectory(ba, spec, dirPool, filePool, dirCopy, fileCopy, &dirList, &fileList);
    // The scan may have run with a blank name, and the prefetched answers are read with this same
    // spec, so path and name are put back first. A failure is kept in set and acted on only after
    // the answers are in.
    RetCode set = fmSetPathName(fileCopy, operand->hl);
    if (set == 0)
        set = fmSetFileName(fileCopy, operand->ll);
    if (prefetch) {
        // The answers are read whatever the listing gave, or the next verb would meet them;
        // they live in the file pool, which goes with this directory.
        int32 previous = dtChgMemPool(ba->dirTree, filePool);
        spec->fileSpec = fileCopy;
        filled = baReadFileQuery(ba, spec, sent, &answers);
        spec->fileSpec = operand;
        dtChgMemPool(ba->dirTree, previous);
    } else if (loadAll) {
        // Into the tree's own pool: these answers serve the whole walk.
        filled = baReadFileQuery(ba, spec, sent, &answers);
        if (filled == RC_NO_MEMORY) {
            // Not enough memory for every file at once: load them directory by directory.
            spec->invMode = BA_INV_PERDIR;
            // prefetch is already settled as false for this level, so walkFiles loads this
            // directory's files itself; the levels below see the new mode and prefetch theirs.
            filled = 0;
        }
        if (filled != 0) {
            spec->invLoad = BA_INVLOAD_FAILED;
            mpDestroy(filePool);
            mpDestroy(dirPool);
            return filled;
        }
    }
    // RC_PATH_NOT_FOUND is let through: in an incremental walk the merges still run, so names that
    // only the server has are compared.
    if (rc != 0 && rc != RC_PATH_NOT_FOUND) {
        TRACE_NLS(TR_INCR, 21808, (int)rc, operand->fs, operand->hl);
        if (prefetch)
            forgetDirFiles(ba->dirTree, examPath(fileCopy));
        // A directory that vanished is no failure; one that cannot be read is (its contents
        // are not backed up).
        if (rc == RC_ACCESS_DENIED)
            rc = (RetCode)baNotifyDirUnreadable(ba, operand);
        mpDestroy(filePool);
        mpDestroy(dirPool);
        return rc == RC_FILE_NOT_FOUND ? 0 : rc;
    }
    rc = set;
    if (rc == 0)
        rc = (RetCode)FilterObjList(ba, &dirList, operand->fs, operand->hl, DirFilter);
    if (rc == 0)
        rc = (RetCode)FilterObjList(ba, &fileList, operand->fs, operand->hl, FileFilter);
    if (rc == 0 && !spec->filesOnly) {
        spec->fileSpec = dirCopy;
        if (date == nullptr) {
            dtStrtExam(ba->dirTree, examPath(dirCopy));
            rc = ProcList(ba, spec, CMP_KIND_DIR, dirList, nullptr, BA_MODE_INCR);
        } else {
            rc = ProcList(ba, spec, CMP_KIND_DIR, dirList, date, BA_MODE_BYDATE);
        }
    }
    // The result of the early read is passed by address, so walkFiles can tell files already
    // loaded from files it must load itself. A failed early read surfaces there.
    if (rc == 0)
        rc = walkFiles(ba, spec, fileCopy, fileList, filePool, date, prefetch ? &filled : nullptr);
    // walkFiles does this too, but it is not reached when a filter or the directory merge fails,
    // and the entries must be off the tree before their pool goes.
    if (prefetch)
        forgetDirFiles(ba->dirTree, examPath(fileCopy));
    mpDestroy(filePool);
    if (rc == 0 && spec->subdir == 1)
        rc = baWalkSubdirs(ba, spec, operand, dirCopy, dirList, PrivIncrFileSpace, date);
    // The steps above can leave spec->fileSpec on a pool copy, which must not be referenced once
    // the pools are destroyed.
    spec->fileSpec = operand;
    mpDestroy(dirPool);
    return rc;
}
