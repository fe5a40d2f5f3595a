// The backup commands: operands to backup specifications, the engine run per operand, and the messages between operands.
#include "client/clc/clcback.h"

#include <cstdio>
#include <cstring>

#include "client/clc/clcbprog.h"
#include "client/clc/clcresult.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/ba/baobj.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/sessstate.h"
#include "common/com/signon.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "common/fs/ctclient.h"
#include "common/fs/ctcorr.h"
#include "common/fs/fslist.h"
#include "common/fs/fsreg.h"
#include "common/mem/mempool.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/dates.h"
#include "common/ut/hvrc.h"
#include "common/ut/matchx.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "clcback.cpp";

// Pool of one command, in KB.
enum { CMD_POOL_KB = 5 };

int PrepareFilespace(Sess_o *sess, CorrCTable *clientTable, CorrSTable *serverTable,
                     fileSpec_t *spec, char *fsType, const char *operand)
{
    void *id = nullptr;
    RetCode rc = clientTable->ctCheckAddFileSpace(clientTable, spec, &id);
    if (rc == RC_PATH_INVALID) {
        nlprintf(1134, spec->fs);
        return CLC_RESULT_FAILED;
    }
    CorrCInfo_t *entry = clientTable->ctFindItem(clientTable, id, nullptr, nullptr);
    if (entry == nullptr) {
        nlprintf(1134, spec->fs);
        return CLC_RESULT_FAILED;
    }
    if (entry->hasName == 1 && entry->available == 0) {
        nlprintf(1135, spec->fs, spec->fs);
        return CLC_RESULT_FAILED;
    }
    const char *type = clientTable->ctGetFilespaceType(clientTable, entry);
    char unknown[NL_MSGTEXT_SIZE];
    nlsprintf(unknown, 11308, "");
    if (type == nullptr || type[0] == '\0' || strcmp(type, unknown) == 0 ||
        strcmp(type, "Unknown") == 0) {
        nlprintf(1072, spec->fs);
        return CLC_RESULT_FAILED;
    }
    snprintf(fsType, CLC_FSTYPE_SIZE, "%s", type);
    TRACE_NLS(TR_GENERAL, 21953, operand, spec->fs, spec->hl, spec->ll);
    ctTempSetFromNode(serverTable, sess, sessGetString(sess, SATTR_NODENAME));
    uint32 fsID = 0;
    // Registered under the file specification's own file-space name; the server learns the type
    // from the local file-system facts.
    rc = serverTable->ctCheckAddFileSpace(serverTable, nullptr, nullptr, &fsID, spec);
    if (rc != 0) {
        ProcessError2((int32)rc, sess, fsType, nullptr, nullptr, 0, trSrcFile, __LINE__);
        return CLC_RESULT_FAILED;
    }
    fmSetfsID(spec, fsID);
    fmSetCorrEntry(spec, entry);
    return 0;
}

// What every command makes before its operands and releases after them.
struct backupRun {
    backupStatus status;
    BackupObj *ba;
    CorrCTable *clientTable;
    CorrSTable *serverTable;
    int32 pool;
    fsMountEntry_t *mounts;
    char fsType[CLC_FSTYPE_SIZE];
};

static void endRun(backupRun *run)
{
    baDeleteBackupObj(run->ba);
    cgTermBackupStatus(&run->status);
    if (run->clientTable != nullptr)
        delete_CorrCTable(run->clientTable);
    if (run->serverTable != nullptr)
        delete_CorrSTable(run->serverTable);
    if (run->pool >= 0)
        mpDestroy(run->pool);
}

// 0, or the command's result when something could not be made.
static int startRun(backupRun *run, Sess_o *sess)
{
    memset(run, 0, sizeof(*run));
    run->pool = -1;
    cgInitBackupStatus(&run->status);
    run->ba = baNewBackupObj(sess, BackNotifyFunc, &run->status);
    run->clientTable = new_CorrCTable();
    run->serverTable = new_CorrSTable(sess, sessGetString(sess, SATTR_NODENAME));
    if (run->ba == nullptr || run->clientTable == nullptr || run->serverTable == nullptr) {
        ProcessError2(RC_NO_MEMORY, sess, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
        endRun(run);
        return CLC_RESULT_FAILED;
    }
    run->pool = mpCreate(CMD_POOL_KB);
    if (run->pool < 0) {
        endRun(run);
        return RC_NO_MEMORY;
    }
    fsGetMountEntries(run->pool, &run->mounts);
    return 0;
}

static int signOn(Sess_o *sess)
{
    return clcCheckSession(sess, 1) != 0 ? CLC_RESULT_NOT_RUN : 0;
}

static polHdr_t *policyHeader(Sess_o *sess)
{
    PolicyObject *pol = sessGetPolicy(sess);
    return pol != nullptr ? psqGetPolHdr(pol, PSQ_PRIMARY) : nullptr;
}

// The wildcard facts of an operand, shared by the three commands.
static void wildFacts(backupSpec_t *spec, fileSpec_t *fs, const hvkcCB *cb)
{
    const char *full = fmGetFullName(fs);
    spec->dirsOnly = cb->dirsOnly;
    spec->filesOnly = cb->filesOnly;
    spec->anyWild = clmAnyWildCards(full, (int)strlen(full));
    char allFiles[3] = {fs->dirDelimiter, '*', '\0'};
    spec->allInDir = spec->anyWild && strcmp(fs->ll, allFiles) == 0;
    if (spec->anyWild && !spec->allInDir && !cb->dirsOnly)
        spec->filesOnly = 1;
}

static int endsLoop(int rc, int userStopEnds)
{
    return (rc >= 1 && rc <= 50) || rc == RC_SIGNON_NOTICE || (userStopEnds && rc == RC_USER_QUIT);
}

// The operand list of INCREMENTAL: the command's, or the DOMAIN entries.
static int domainOperands(clientOptions *o, char ***list, int *count, int32 pool)
{
    int n = 0;
    for (DomainEntry_t *d = o->domainList; d != nullptr; d = d->nextP)
        n++;
    *count = n;
    *list = n > 0 ? (char **)mpAlloc(pool, (int32)(sizeof(char *) * (size_t)n)) : nullptr;
    if (n > 0 && *list == nullptr)
        return RC_NO_MEMORY;
    int i = 0;
    for (DomainEntry_t *d = o->domainList; d != nullptr; d = d->nextP)
        (*list)[i++] = d->name;
    return 0;
}

// One INCREMENTAL operand; returns the engine's result (0, or a reported failure).
static int incrOperand(backupRun *run, Sess_o *sess, const char *operand, int fromDomain,
                       int *errors)
{
    hvkcCB *cb = &hvkcCb;
    clientOptions *o = sessGetOptions(sess);
    fileSpec_t *fs = parseBackOperand(operand);
    if (fs == nullptr || fs->fs == nullptr || fs->fs[0] == '\0') {
        if (fs != nullptr)
            fmDeleteFileSpec(fs);
        if (fromDomain && optionObjectP != nullptr &&
            optionObjectP->optFSNotAllLocal(optionObjectP, operand) == 0)
            return 0;
        nlprintf(1071, operand);
        *errors = 1;
        return 0;
    }
    fmSetMountEntry(fs, run->mounts);
    if (o->verbose != 0) {
        fputc('\n', stdout);
        nlprintf(cb->incrByDate ? 11157 : 11153, operand);
    }
    int rc = PrepareFilespace(sess, run->clientTable, run->serverTable, fs, run->fsType, operand);
    if (rc == CLC_RESULT_FAILED || rc == RC_FS_REG_FAILED) {
        *errors = 1;
        fmDeleteFileSpec(fs);
        return 0;
    }
    backupSpec_t spec;
    baInitDefaultSpec(&spec, fs, BA_FUNC_INCR);
    spec.invMode = o->memoryefficientbackup ? BA_INV_PERDIR : BA_INV_FILESPACE;
    wildFacts(&spec, fs, cb);
    if (fs->hl[0] == '\0' && fs->ll[0] == '\0') {
        spec.subdir = spec.fullIncr = spec.volInfo = spec.allInDir = spec.anyWild = 1;
    } else {
        spec.volInfo = cb->volInformation;
        spec.subdir = o->subdir ? 1 : 0;
        spec.fullIncr = 0;
        spec.noPath = fs->hl[0] == '\0';
        // A directory with all that lies below it: its files at once, as for a file space,
        // not one query per directory.
        spec.invMode = spec.subdir && spec.anyWild && !o->memoryefficientbackup ? BA_INV_SUBTREE
                                                                                 : BA_INV_PERDIR;
    }
    if (fs->tsaType == FM_TSA_BINDERY)
        spec.fullIncr = 1;
    spec.sparseFill = spec.filesOnly;
    fileSpec_t *probe = fmFileSpecDup(fs);
    if (probe != nullptr && spec.anyWild)
        fmSetFileName(probe, "");
    int exists = probe != nullptr && fioCheckFileAccess(probe, 0) == 0;
    if (probe != nullptr)
        fmDeleteFileSpec(probe);
    if (!exists) {
        nlprintf(1076, operand);
        *errors = 1;
        fmDeleteFileSpec(fs);
        return 0;
    }
    if (spec.fullIncr)
        fsIncrDateUpdate(sess, fs->fsID, fs->fs, FS_UPD_BACKSTART, nullptr);
    run->status.failedCount = 0;
    if (cb->incrByDate) {
        CorrSTable *t = run->serverTable;
        corrSInfo_t *e = t->ctFindItem(t, fs->fsID, nullptr);
        nfDate last;
        memset(&last, 0, sizeof(last));
        if (e != nullptr)
            last = t->ctGetBackCompleteDate(t, e);
        spec.func = BA_FUNC_INCRBYDATE;
        rc = (int)baPartIncremental(run->ba, &spec, &last);
    } else {
        rc = (int)baIncremental(run->ba, &spec);
    }
    if (rc == 0) {
        if (spec.fullIncr)
            fsIncrDateUpdate(sess, fs->fsID, fs->fs, FS_UPD_BACKCOMPLETE, nullptr);
        if (run->status.failedCount == 0) {
            if (o->verbose != 0)
                nlprintf(11145, operand);
        } else {
            *errors = 1;
            nlprintf(1802, operand, (int)run->status.failedCount);
        }
    } else {
        *errors = 1;
        ProcessError2(rc, sess, operand, nullptr, nullptr, 0, trSrcFile, __LINE__);
    }
    fmDeleteFileSpec(fs);
    return rc;
}

int HvcIncrBack(Sess_o *sess)
{
    hvkcCB *cb = &hvkcCb;
    if (signOn(sess) != 0)
        return CLC_RESULT_NOT_RUN;
    polHdr_t *hdr = policyHeader(sess);
    if (hdr == nullptr || !hdr->hasBackupCG) {
        nlprintf(1263);
        return CLC_RESULT_FAILED;
    }
    clientOptions *o = sessGetOptions(sess);
    backupRun run;
    int rc = startRun(&run, sess);
    if (rc != 0)
        return rc;
    char **operands = cb->operands;
    int count = cb->operandCount;
    int fromDomain = count <= 0;
    if (fromDomain) {
        if (optionObjectP != nullptr && optionObjectP->priv->gotAllLocal &&
            optionObjectP->optGetLocalFS(optionObjectP) != 0) {
            endRun(&run);
            return CLC_RESULT_FAILED;
        }
        if (domainOperands(o, &operands, &count, run.pool) != 0) {
            endRun(&run);
            return RC_NO_MEMORY;
        }
        if (count == 0) {
            nlprintf(1149);
            endRun(&run);
            return CLC_RESULT_NOT_RUN;
        }
        if (Trace[TR_GENERAL]) {
            trNlsPrintf(trSrcFile, __LINE__, 21950);
            for (int i = 0; i < count; i++)
                trNlsPrintf(trSrcFile, __LINE__, 21951, operands[i]);
            trPrintf(trSrcFile, __LINE__, "\n");
        }
    }
    int errors = 0;
    for (int i = 0; i < count; i++) {
        if (!sessIsSignedOn(sess)) {
            endRun(&run);
            return CLC_RESULT_NOT_RUN;
        }
        int r = incrOperand(&run, sess, operands[i], fromDomain, &errors);
        if (r != 0 && endsLoop(r, 1))
            break;
    }
    endRun(&run);
    return errors ? CLC_RESULT_OBJECTS_FAILED : 0;
}

// SELECTIVE and ARCHIVE differ in a few numbers and in how hard a bad operand ends the command.
static int selectiveOrArchive(Sess_o *sess, int archive)
{
    hvkcCB *cb = &hvkcCb;
    clientOptions *o = sessGetOptions(sess);
    if (o != nullptr && o->verbose != 0)
        nlprintf(archive ? 11147 : 11149);
    if (cb->operandCount <= 0) {
        nlprintf(1079);
        return CLC_RESULT_FAILED;
    }
    if (signOn(sess) != 0)
        return CLC_RESULT_NOT_RUN;
    o = sessGetOptions(sess);
    polHdr_t *hdr = policyHeader(sess);
    if (hdr == nullptr || !(archive ? hdr->hasArchiveCG : hdr->hasBackupCG)) {
        nlprintf(archive ? 1264 : 1263);
        return CLC_RESULT_FAILED;
    }
    if (archive && cb->description[0] == '\0') {
        char text[NL_MSGTEXT_SIZE];
        GenDefaultArchDescription(text);
        size_t n = strnlen(text, sizeof(cb->description) - 1);
        memcpy(cb->description, text, n);
        cb->description[n] = '\0';
    }
    backupRun run;
    int rc = startRun(&run, sess);
    if (rc != 0)
        return rc;
    int errors = 0;
    for (int i = 0; i < cb->operandCount; i++) {
        const char *operand = cb->operands[i];
        TRACE_NLS(TR_GENERAL, 21952, operand, i);
        fileSpec_t *fs = parseBackOperand(operand);
        int whole = fs != nullptr && fs->hl[0] == '\0' && fs->ll[0] == '\0';
        int rootFs = whole && fs->fs[0] == fs->dirDelimiter && fs->fs[1] == '\0';
        if (rootFs) {
            char allFiles[3] = {fs->dirDelimiter, '*', '\0'};
            fmSetFileName(fs, allFiles);
        }
        if (fs == nullptr || fs->fs[0] == '\0' || (whole && !rootFs)) {
            if (fs != nullptr)
                fmDeleteFileSpec(fs);
            nlprintf(1081, operand);
            if (archive) {
                endRun(&run);
                return CLC_RESULT_FAILED;
            }
            errors = 1;
            continue;
        }
        fmSetMountEntry(fs, run.mounts);
        rc = PrepareFilespace(sess, run.clientTable, run.serverTable, fs, run.fsType, operand);
        if (rc == RC_FS_REG_FAILED) {
            fmDeleteFileSpec(fs);
            endRun(&run);
            return CLC_RESULT_FAILED;
        }
        if (rc != 0) {
            errors = 1;
            fmDeleteFileSpec(fs);
            continue;
        }
        backupSpec_t spec;
        baInitDefaultSpec(&spec, fs, archive ? BA_FUNC_ARCHIVE : BA_FUNC_SELECTIVE);
        wildFacts(&spec, fs, cb);
        spec.subdir = o->subdir ? 1 : 0;
        spec.noPath = fs->hl[0] == '\0';
        spec.volInfo = (cb->volInformation || fs->hl[0] == '\0') ? 1 : 0;
        spec.sparseFill = spec.filesOnly;
        if (archive) {
            spec.descr = cb->description;
            spec.deleteFiles = cb->deleteFiles;
        }
        cb->noFailure = 1;
        rc = (int)baSelective(run.ba, &spec);
        if (rc != 0) {
            errors = 1;
            ProcessError2(rc, sess, operand, nullptr, nullptr, 0, trSrcFile, __LINE__);
            fmDeleteFileSpec(fs);
            if (endsLoop(rc, 0))
                break;
            continue;
        }
        if (spec.processed == 0 || cb->noFailure == 0) {
            // An operand that matched nothing backed nothing up: not a success either.
            if (spec.processed == 0)
                nlprintf(1092);
            errors = 1;
            nlprintf(archive ? 1803 : 1804, operand);
        } else if (o->verbose != 0) {
            nlprintf(archive ? 11330 : 11331, operand);
        }
        fmDeleteFileSpec(fs);
    }
    endRun(&run);
    return errors ? CLC_RESULT_OBJECTS_FAILED : 0;
}

int HvcSelBack(Sess_o *sess)
{
    return selectiveOrArchive(sess, 0);
}

int HvcArchive(Sess_o *sess)
{
    return selectiveOrArchive(sess, 1);
}
