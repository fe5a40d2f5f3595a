// Selective backup and archive of one operand with their own walk, and the incremental by date.
#include <cstring>

#include "common/ba/bacmp.h"
#include "common/ba/baobj.h"
#include "common/ba/bawalk.h"
#include "common/com/sessobj.h"
#include "common/fio/fiodir.h"
#include "common/filem/fmspec.h"
#include "common/mem/mempool.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Runs selective backups, archives and incrementals by date for one operand, each as a fixed
// series of steps on the object's transaction list. The preliminary steps cover the base
// directory, the parents and the root, and then the walk starts; tlEnd closes the list after a
// good walk and tlAbort after a failed one. Selective and archive use PrivSelBack, which calls
// itself for subdirectories through baWalkSubdirs and selWalk, while the by-date kind uses
// PrivIncrFileSpace. The steps swap spec->fileSpec for working copies, and the entry points put
// the caller's operand back before they return.
static const char trSrcFile[] = "basel.cpp";

enum { BIND_BACKUP = 0 };
static const char matchAll[] = "*";

static int hasWildcards(const char *text)
{
    return text != nullptr && strpbrk(text, "*?") != nullptr;
}

// Gives PrivSelBack the signature baWalkSubdirs calls for each directory; the date is dropped
// because a selective walk has none.
static RetCode selWalk(BackupObj *ba, backupSpec_t *spec, const nfDate *)
{
    return PrivSelBack(ba, spec);
}

RetCode PrivSelBack(BackupObj *ba, backupSpec_t *spec)
{
    fileSpec_t *operand = spec->fileSpec;
    int32 dirPool, filePool;
    fileSpec_t *dirCopy, *fileCopy;
    // Two pools because the lists live for different times: files are done with before the
    // descent, while the directory list drives it.
    if (baWalkSetUp(operand, &dirPool, &filePool, &dirCopy, &fileCopy) != 0)
        return RC_NO_MEMORY;
    int bind = spec->func == BA_FUNC_ARCHIVE ? (int)FIO_FUNC_ARCHIVE : (int)BIND_BACKUP;
    TRACE_NLS(TR_INCR, 21807, operand->fs, operand->hl);
    RetCode rc = (RetCode)fioPathCase(fileCopy);
    PolicyObject *policy = sessGetPolicy(ba->sess);
    dirEntry_t *dirList = nullptr, *fileList = nullptr;
    if (rc == 0) {
        // The answer of the first listing is not kept, so a name that is absent from this
        // directory does not stop the search further down. For example, a plain file name with
        // subdir 1 is looked up here and then again in each subdirectory.
        if (spec->subdir == 1 && spec->anyWild == 0) {
            // The named object alone, then the subdirectories so that every one is visited.
            fioGetDirEntries2(policy, dirPool, filePool, fileCopy, nullptr, &fileList, bind, 0, 0,
                              1, 0);
            rc = fmSetFileName(dirCopy, "");
            if (rc == 0)
                rc = fioGetDirEntries2(policy, dirPool, filePool, dirCopy, &dirList, nullptr,
                                       bind, 1, 0, 1, 0);
        } else {
            if (spec->anyWild)
                rc = fmSetFileName(fileCopy, "");
            if (rc == 0)
                rc = fioGetDirEntries2(policy, dirPool, filePool, fileCopy, &dirList, &fileList,
                                       bind, spec->anyWild, 0, 1, 0);
        }
    }
    // The listing may have cleared the name in fileCopy, so path and name are set again from the
    // operand before the files are processed. The outcome waits in its own variable so that it
    // cannot hide a listing failure in rc.
    RetCode set = fmSetPathName(fileCopy, operand->hl);
    if (set == 0)
        set = fmSetFileName(fileCopy, operand->ll);
    if (rc != 0) {
        TRACE_NLS(TR_INCR, 21808, (int)rc, operand->fs, operand->hl);
        // An unreadable directory is reported through the notification, whose answer decides
        // whether the walk goes on. A directory that has vanished counts as done.
        if (rc == RC_ACCESS_DENIED)
            rc = (RetCode)baNotifyDirUnreadable(ba, operand);
        mpDestroy(filePool);
        mpDestroy(dirPool);
        return rc == RC_FILE_NOT_FOUND ? 0 : rc;
    }
    rc = set;
    // Directories go before the files they contain. filesOnly skips sending them, but dirList is
    // still used for the descent below.
    if (rc == 0 && !spec->filesOnly) {
        spec->fileSpec = dirCopy;
        rc = ProcList(ba, spec, 1, dirList, nullptr, spec->func);
    }
    if (rc == 0 && !spec->dirsOnly) {
        spec->fileSpec = fileCopy;
        rc = ProcList(ba, spec, 2, fileList, nullptr, spec->func);
    }
    // Freed before the descent, so file lists do not pile up with each level of depth; dirPool
    // must stay, as dirCopy and dirList are still needed.
    mpDestroy(filePool);
    if (rc == 0 && spec->subdir != 0)
        rc = baWalkSubdirs(ba, spec, operand, dirCopy, dirList, selWalk, nullptr);
    spec->fileSpec = operand;
    mpDestroy(dirPool);
    return rc;
}

static RetCode selectiveOfOperand(BackupObj *ba, backupSpec_t *spec, fileSpec_t *operand,
                              fileSpec_t *copy)
{
    int archive = spec->func == BA_FUNC_ARCHIVE;
    RetCode rc = baSetPattern(ba, operand->ll);
    if (rc != 0)
        return rc;
    tlSetTxnType(ba->txn, archive ? TXN_TYPE_ARCHIVE : TXN_TYPE_SELECTIVE);
    tlSetSparseTree(ba->txn, spec->sparseFill);
    if (spec->volInfo) {
        if ((rc = ProcRoot(ba, operand, &spec->processed, nullptr, spec->func, spec->descr)) != 0)
            return rc;
        if ((rc = ProcNDSSchema(ba, operand, nullptr, spec->func, spec->descr)) != 0)
            return rc;
    }
    // The base directory is a step of its own only for a selective backup that covers all entries
    // of a directory; archives skip it. The flush that follows finishes it before the parents and
    // the walk are added.
    if (!archive && spec->allInDir && !spec->fullIncr && !spec->filesOnly && !spec->noPath) {
        spec->fileSpec = copy;
        int result = 1;
        rc = ProcBase(ba, spec, nullptr, &result);
        spec->fileSpec = operand;
        if (rc == 0)
            rc = tlFlush(ba->txn);
        if (rc != 0)
            return rc;
    }
    baFillParents(ba, spec, operand, archive ? TXN_SPARSE_ARCHIVE : TXN_SPARSE_BACKUP,
                  archive ? spec->descr : nullptr);
    rc = PrivSelBack(ba, spec);
    // The answer of tlEnd is the result of the whole operand, so a walk without errors can still
    // end in a failure here.
    if (rc == 0)
        return tlEnd(ba->txn);
    tlAbort(ba->txn);
    return rc;
}

RetCode baSelective(BackupObj *ba, backupSpec_t *spec)
{
    if (ba->txn == nullptr)
        return RC_NO_MEMORY;
    // An archive description containing * or ? is refused before the list is opened: "week*"
    // fails, while "week" or an empty description passes.
    if (spec->func == BA_FUNC_ARCHIVE && spec->descr != nullptr && spec->descr[0] != '\0' &&
        hasWildcards(spec->descr))
        return RC_WILD_DESCRIPTION;
    RetCode rc = tlInit(ba->txn);
    if (rc != 0)
        return rc;
    fileSpec_t *operand = spec->fileSpec;
    fileSpec_t *copy = fmFileSpecDup(operand);
    if (copy == nullptr)
        return RC_NO_MEMORY;
    rc = selectiveOfOperand(ba, spec, operand, copy);
    spec->fileSpec = operand;
    fmDeleteFileSpec(copy);
    return rc;
}

static RetCode byDateOfOperand(BackupObj *ba, backupSpec_t *spec, fileSpec_t *operand,
                           fileSpec_t *copy, const nfDate *date)
{
    RetCode rc = 0;
    if (spec->allInDir && !spec->fullIncr && !spec->filesOnly && !spec->noPath) {
        if ((rc = baSetPattern(ba, matchAll)) != 0)
            return rc;
        spec->fileSpec = copy;
        int result = 1;
        rc = ProcBase(ba, spec, date, &result);
        spec->fileSpec = operand;
        if (rc == 0)
            rc = tlFlush(ba->txn);
        if (rc != 0)
            return rc;
    }
    // The pattern is set to match everything again because the block above may have been skipped,
    // for instance with filesOnly, while the parents are still filled in.
    if (!spec->fullIncr) {
        if ((rc = baSetPattern(ba, matchAll)) != 0)
            return rc;
        baFillParents(ba, spec, operand, TXN_SPARSE_BACKUP, nullptr);
        if ((rc = tlFlush(ba->txn)) != 0)
            return rc;
    }
    if (spec->volInfo) {
        if ((rc = ProcRoot(ba, copy, &spec->processed, date, BA_MODE_BYDATE, nullptr)) != 0)
            return rc;
        if ((rc = ProcNDSSchema(ba, copy, date, BA_MODE_BYDATE, nullptr)) != 0)
            return rc;
    }
    // From here on the walk needs the operand's own name pattern in place of the "*" used for the
    // base and the parents. A full incremental changed nothing above and keeps the pattern it came
    // with.
    if (!spec->fullIncr && (rc = baSetPattern(ba, operand->ll)) != 0)
        return rc;
    TRACE_NLS(TR_INCR, 21800, operand->fs);
    rc = PrivIncrFileSpace(ba, spec, date);
    if (rc == 0)
        return tlEnd(ba->txn);
    tlAbort(ba->txn);
    return rc;
}

RetCode baPartIncremental(BackupObj *ba, backupSpec_t *spec, nfDate *lastIncrDate)
{
    if (ba->txn == nullptr)
        return RC_NO_MEMORY;
    fileSpec_t *operand = spec->fileSpec;
    fileSpec_t *copy = nullptr;
    RetCode rc = baBeginIncremental(ba, spec, &copy);
    // No copy means there is nothing to run or free, and the answer of baBeginIncremental is
    // final. If a copy came back along with a failure, the run is skipped but the copy is still
    // freed below.
    if (copy == nullptr)
        return rc;
    if (rc == 0)
        rc = byDateOfOperand(ba, spec, operand, copy, lastIncrDate);
    spec->fileSpec = operand;
    fmDeleteFileSpec(copy);
    return rc;
}
