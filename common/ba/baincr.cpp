// baIncremental: one operand's incremental backup from the inventory load to the end of its transaction list.
#include <cstring>

#include "common/ba/baobj.h"
#include "common/ba/bawalk.h"
#include "common/ba/dirtree.h"
#include "common/filem/fmspec.h"
#include "common/opt/optobj.h"
#include "common/com/sessobj.h"
#include "common/unx/psbackup.h"
#include "common/ut/hvrc.h"
#include "common/ut/timer.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "baincr.cpp";

enum { PREP_STARTED = 4, PREP_DONE = 5, PREP_FAILED = 6 };
static const char matchAll[] = "*";

// Local file spaces are never the system drive on this platform.
static int isSystemDrive(const void *) { return 0; }

static int prepStatus(BackupObj *ba, uint32 status)
{
    uint32 words[3] = {1, 0, status};
    return baNotify(ba, BA_NOTIFY_PREPSTATUS, words);
}

RetCode PrepareSystemDrive(backupSpec_t *spec, void *corrEntry, BackupObj *ba)
{
    clientOptions *o = sessGetOptions(ba->sess);
    if (!spec->fullIncr || !isSystemDrive(corrEntry) || o == nullptr || !o->backupregistry)
        return 0;
    int answer = prepStatus(ba, PREP_STARTED);
    if (answer != BA_NOTIFY_GO_ON)
        return (RetCode)answer;
    int rc = psPrepareSystemDriveForBackup();
    answer = prepStatus(ba, rc == 0 ? PREP_DONE : PREP_FAILED);
    if (answer != BA_NOTIFY_GO_ON)
        return (RetCode)answer;
    return (RetCode)rc;
}

// The incremental of one operand once its transaction list and its empty tree are made: the base
// directory of a partial operand, the parents the server lacks, the server's directories (and,
// loaded up front, its files), the root's own objects with VOLINFORMATION, then the walk, ending
// the list or aborting it. The caller puts the operand back and drops the tree.
static RetCode incrementalOfOperand(BackupObj *ba, backupSpec_t *spec, fileSpec_t *operand,
                                fileSpec_t *copy)
{
    RetCode rc = 0;
    if (spec->allInDir && !spec->fullIncr && !spec->filesOnly && !spec->noPath) {
        if ((rc = baSetPattern(ba, matchAll)) != 0)
            return rc;
        spec->fileSpec = copy;
        tlSetSparseTree(ba->txn, 1);
        int result = 1;
        rc = ProcBase(ba, spec, nullptr, &result);
        tlSetSparseTree(ba->txn, spec->sparseFill);
        spec->fileSpec = operand;
        if (rc != 0)
            return rc;
        if (result == 0)
            return tlEnd(ba->txn);      // the base directory existed only on the server
        if ((rc = tlFlush(ba->txn)) != 0)
            return rc;
    }
    if (!spec->fullIncr) {
        if ((rc = baSetPattern(ba, matchAll)) != 0)
            return rc;
        baFillParents(ba, spec, operand, TXN_SPARSE_BACKUP, nullptr);
        if ((rc = baSetPattern(ba, operand->ll)) != 0)
            return rc;
    }
    timeValue t0, t1;
    GetTod(&t0);
    if ((rc = FillDirTree(ba, BA_FILL_DIRS, spec)) != 0)
        return rc;
    GetTod(&t1);
    TRACE_NLS(TR_INCR, 21801, SubTod(&t1, &t0) / 1000000.0);
    if (Trace[TR_DIROPS] || Trace[TR_DIRDETAIL]) {
        trPrintf(trSrcFile, __LINE__, "\nBuilt the following directory tree...\n");
        dtPrintDirTree(ba->dirTree);
    }
    if (spec->volInfo) {
        if ((rc = ProcRoot(ba, copy, &spec->processed, nullptr, 0, nullptr)) != 0)
            return rc;
        if ((rc = ProcNDSSchema(ba, copy, nullptr, 0, nullptr)) != 0)
            return rc;
    }
    // Every file of the file space (or of the operand's subtree) is loaded by the walk, around
    // the listing of the top directory, so that the server streams them while the directory is
    // read here.
    spec->invLoad = spec->invMode == BA_INV_FILESPACE || spec->invMode == BA_INV_SUBTREE
                        ? BA_INVLOAD_PENDING
                        : 0;
    GetTod(&t0);
    rc = PrivIncrFileSpace(ba, spec, nullptr);
    GetTod(&t1);
    TRACE_NLS(TR_INCR, 21802, SubTod(&t1, &t0) / 1000000.0);
    const bool loadFailed = spec->invLoad == BA_INVLOAD_FAILED;
    spec->invLoad = 0;
    if (rc != 0) {
        // A failed load has examined nothing: there is nothing of the walk to take back.
        if (!loadFailed)
            tlAbort(ba->txn);
        return rc;
    }
    return tlEnd(ba->txn);
}

RetCode baBeginIncremental(BackupObj *ba, backupSpec_t *spec, fileSpec_t **copy)
{
    fileSpec_t *operand = spec->fileSpec;
    *copy = fmFileSpecDup(operand);
    if (*copy == nullptr)
        return RC_NO_MEMORY;
    tlSetTxnType(ba->txn, TXN_TYPE_INCR);
    RetCode rc = tlInit(ba->txn);
    if (rc == 0)
        rc = PrepareSystemDrive(spec, operand->corrEntry, ba);
    return rc;
}

RetCode baIncremental(BackupObj *ba, backupSpec_t *spec)
{
    if (ba->txn == nullptr)
        return RC_NO_MEMORY;
    fileSpec_t *operand = spec->fileSpec;
    TRACE_NLS(TR_INCR, 21800, operand->fs);
    fileSpec_t *copy = nullptr;
    RetCode rc = baBeginIncremental(ba, spec, &copy);
    if (copy == nullptr)
        return rc;
    int madeTree = 0;
    if (rc == 0) {
        ba->dirTree = dtCreate(operand->fsID, operand->fs);
        if (ba->dirTree == nullptr)
            rc = RC_NO_MEMORY;
        else
            madeTree = 1;
    }
    if (rc == 0)
        rc = incrementalOfOperand(ba, spec, operand, copy);
    spec->fileSpec = operand;
    if (madeTree)
        dtDestroy(ba->dirTree);
    ba->dirTree = nullptr;
    fmDeleteFileSpec(copy);
    return rc;
}
