// Loading the server's inventory of one operand into the directory tree, with reconnection.
#include <cstring>

#include "common/ba/baobj.h"
#include "common/ba/bawalk.h"
#include "common/ba/dirtree.h"
#include "common/com/reopen.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cuqryresp.h"
#include "common/cu/curestvb.h"
#include "common/cu/cutxn.h"
#include "common/fio/fiodir.h"
#include "common/filem/fmspec.h"
#include "common/mem/mempool.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "bainv.cpp";

enum { INV_REPORT_EVERY = 100, INV_POOL_KB = 4 };

// The progress report of a long inventory answer: BA_NOTIFY_GO_ON goes on.
static int reportProgress(BackupObj *ba)
{
    txnTimerReport_t report;
    memset(&report, 0, sizeof(report));
    report.kind = TXN_REPORT_READ;
    return baNotify(ba, TXN_NOTIFY_TIMER, &report);
}

// Reads one query's answers into the tree. countReports: raise the progress report every 100.
static RetCode readAnswers(BackupObj *ba, int kind, const fileSpec_t *operand, uint32 *count)
{
    Sess_o *sess = ba->sess;
    for (;;) {
        char hl[FIO_MAX_PATH + 2];
        char ll[FIO_ENTRY_NAME_SIZE];
        Attrib attrib;
        ServerAttrib sAttr;
        uint32 fsID = 0;
        memset(&attrib, 0, sizeof(attrib));
        memset(&sAttr, 0, sizeof(sAttr));
        RetCode rc = cuGetBackQryResp(sess, &fsID, hl, sizeof(hl), ll, sizeof(ll), &attrib,
                                      &sAttr);
        if (rc != 0)
            return rc;
        (*count)++;
        if (*count % INV_REPORT_EVERY == 0) {
            int answer = reportProgress(ba);
            if (answer != BA_NOTIFY_GO_ON) {
                TRACE_NLS(TR_TXN, 21805, answer);
                cuFlushServerStream(sess);
                return (RetCode)answer;
            }
        }
        int ins;
        if (kind == BA_FILL_FILES) {
            TRACE(TR_FILEOPS, "FillDirTree:'%s%s'\n", hl, ll);
            ins = dtInsFile(ba->dirTree, hl, ll, &attrib);
        } else {
            if (operand->tsaType == FM_TSA_NW_DIRECTORY && strcasecmp(ll + (ll[0] == '/'), ".Schema") == 0)
                continue;
            char full[FIO_MAX_PATH + FIO_ENTRY_NAME_SIZE + 2];
            snprintf(full, sizeof(full), "%s%s", hl, ll);
            TRACE(TR_DIROPS, "FillDirTree:'%s'\n", full);
            ins = dtInsDir(ba->dirTree, full, &attrib, nullptr);
        }
        if (ins == -1 || ins == RC_NO_MEMORY) {
            cuFlushServerStream(sess);
            return RC_NO_MEMORY;
        }
        SwitchProcess(0);
    }
}

// Sends the queries of one load: BeginTxn, then BackActiveQry or BackQry (for the directories
// below a partial operand with subdirectories, the first query's answers are read here and the
// second one sent). *count* goes on to the reading half.
static RetCode sendFill(BackupObj *ba, int kind, backupSpec_t *spec, uint32 *count)
{
    Sess_o *sess = ba->sess;
    TRACE(TR_DIROPS, "FillDirTree: Building list with known %s...\n",
          kind == BA_FILL_FILES ? "files" : "directories");
    const char *ownerName = sessGetString(sess, SATTR_OWNER);
    int noOwner = ownerName == nullptr || ownerName[0] == '\0';
    const char *owner = (noOwner || (kind == BA_FILL_DIRS && sessTestFuncMap(sess, 6))) ? ""
                                                                                      : ownerName;
    RetCode rc = cuBeginTxn(sess);
    if (rc != 0) {
        TRACE_NLS(TR_TXN, 21803, (int)rc);
        return rc;
    }
    int32 pool = mpCreate(INV_POOL_KB);
    fileSpec_t *copy = pool >= 0 ? fmMPCopyFileSpec(pool, spec->fileSpec) : nullptr;
    if (copy == nullptr) {
        if (pool >= 0)
            mpDestroy(pool);
        return RC_NO_MEMORY;
    }
    if (copy->hl[0] == copy->dirDelimiter && copy->hl[1] == '\0')
        rc = fmMPSetPathName(pool, copy, "");
    const char *node = sessGetString(sess, SATTR_NODENAME);
    nfDate lowest;
    dateSetMinusInfinite(&lowest);
    if (rc == 0 && noOwner && spec->fullIncr &&
        (spec->invMode == BA_INV_FILESPACE ||
         (spec->invMode == BA_INV_PERDIR && kind == BA_FILL_DIRS))) {
        rc = cuBackActiveQry(sess, copy->fsID, (uint8)kind);
    } else if (rc == 0) {
        // A subtree load keeps its mode: only a file-space load that cannot be one falls back.
        const bool subtree = spec->invMode == BA_INV_SUBTREE;
        if (!subtree)
            spec->invMode = BA_INV_PERDIR;
        if (spec->anyWild)
            rc = fmMPSetFileName(pool, copy, "/*");
        if (rc == 0 && spec->subdir == 1 && (kind == BA_FILL_DIRS || subtree)) {
            // What the operand's own directory holds first, then everything below it: a path
            // pattern ending in "*" matches every directory below, however deep (the same
            // pair of queries a restore of a subtree asks).
            if (cuBackQry(sess, node, copy, (uint8)kind, 0, 0, owner, 1, 2, &lowest) == 0) {
                RetCode r = readAnswers(ba, kind, copy, count);
                // A stop answered to the files' progress report ends the load here too.
                const bool ended = r != RC_FINISHED && r != RC_NOTHING_FOUND;
                if (r == RC_NO_MEMORY || (ended && ((int32)r < 0 || kind == BA_FILL_FILES))) {
                    mpDestroy(pool);
                    return r;
                }
            }
            cuBeginTxn(sess);
            char below[FIO_MAX_PATH + 4];
            snprintf(below, sizeof(below), "%s/*", copy->hl);
            rc = fmMPSetPathName(pool, copy, below);
            if (rc == 0)
                rc = fmMPSetFileName(pool, copy, "/*");
        }
        if (rc == 0)
            rc = cuBackQry(sess, node, copy, (uint8)kind, 0, 0, owner, 1, 2, &lowest);
        if (rc != 0)
            TRACE_NLS(TR_TXN, 21804, (int)rc);
    }
    mpDestroy(pool);
    return rc;
}

// Reads the answers of the last query sent into the tree.
static RetCode readFill(BackupObj *ba, int kind, backupSpec_t *spec, uint32 *count)
{
    RetCode rc = readAnswers(ba, kind, spec->fileSpec, count);
    if (rc == RC_FINISHED || rc == RC_NOTHING_FOUND) {
        TRACE_NLS(TR_INCR, 21806, *count, kind == BA_FILL_FILES ? "file" : "sub-directory");
        return 0;
    }
    return rc;
}

RetCode FillDirTree2(BackupObj *ba, int kind, backupSpec_t *spec)
{
    uint32 count = 0;
    RetCode rc = sendFill(ba, kind, spec, &count);
    return rc == 0 ? readFill(ba, kind, spec, &count) : rc;
}

// After a load that failed with the session (below zero): the session opened again and the
// load repeated while that works; the first failure is the answer when it does not.
static RetCode retryFill(BackupObj *ba, int kind, backupSpec_t *spec, RetCode first)
{
    RetCode rc = first;
    while ((int32)rc < 0) {
        RetCode r = ReopenSess(ba->sess, tlHandleReopenCallBack, ba->txn);
        if (r != 0) {
            rc = r;
            break;
        }
        rc = FillDirTree2(ba, kind, spec);
    }
    if ((int32)rc < 0 || rc == RC_REOPEN_IMPOSSIBLE)
        return first;
    return rc;
}

RetCode FillDirTree(BackupObj *ba, int kind, backupSpec_t *spec)
{
    return retryFill(ba, kind, spec, FillDirTree2(ba, kind, spec));
}

RetCode baSendFileQuery(BackupObj *ba, backupSpec_t *spec, uint32 *count)
{
    *count = 0;
    RetCode rc = sendFill(ba, BA_FILL_FILES, spec, count);
    // Out now: the server answers while the directory is listed here.
    if (rc == 0)
        rc = ba->sess->sessFlushVerb(ba->sess);
    return rc;
}

RetCode baReadFileQuery(BackupObj *ba, backupSpec_t *spec, RetCode sent, uint32 *count)
{
    RetCode rc = sent == 0 ? readFill(ba, BA_FILL_FILES, spec, count) : sent;
    return retryFill(ba, BA_FILL_FILES, spec, rc);
}
