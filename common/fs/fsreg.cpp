// File-space registration: the registration check, the incremental backup dates, name and type updates, and the hooks without work on this platform.
#include "common/fs/fsreg.h"
#include <cstring>
#include "common/com/sessobj.h"
#include "common/cu/cufs.h"
#include "common/filem/fmspec.h"
#include "common/mem/hvkem.h"
#include "common/fio/fiostatfs.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "fsreg.cpp";

// cuGetFSQryResp: the query matched nothing.
enum { FS_NO_MATCH = 2 };
// cuFSAdd: the file space exists already, which is as good as registering it.
enum { FS_ADD_EXISTS = 19 };

static const char *nodeOf(Sess_o *sess)
{
    const char *node = sess->sessGetString(sess, SATTR_NODENAME);
    return node != nullptr ? node : "";
}

// The local type text as the server keeps it: at most FS_REC_TYPE_SIZE - 1 characters.
static void copyType(char *out, const char *typeText)
{
    size_t n = strnlen(typeText, FS_REC_TYPE_SIZE - 1);
    memcpy(out, typeText, n);
    out[n] = '\0';
}

static const char *boolText(uint32 flag)
{
    return flag ? "true" : "false";
}

// What the registration reads of one file-space record.
typedef struct fsAnswer_t {
    uint32 fsID;
    char type[FS_REC_TYPE_SIZE];
    uint8 info[FS_REC_INFO_SIZE];
    uint8 root;
    uint16 word;
    nfDate start, complete;
} fsAnswer_t;

// The messages of one use of queryExact: query failed, answer failed, more than one record.
typedef struct fsQueryMsgs_t {
    unsigned query, read, more;
} fsQueryMsgs_t;

// An answer's name is read whole (16-bit wire length), so that a long one cannot fail the answer.
enum { FS_WIRE_NAME_SIZE = 65536 };

// Queries the session's node for the file space name. The query takes '*' and '?' in the name
// as wildcards, and a mount point may hold them; only records of exactly that name count, so a
// file space is never taken for another whose name the pattern happens to match. The stream is
// always read to its end. 0 with the one record in *a; FS_NO_MATCH when there is none;
// RC_PROTOCOL_ERROR when there are more (message more); the query's (message query) or the
// reader's (message read) error. A message number 0 logs nothing.
static RetCode queryExact(Sess_o *sess, const char *name, fsAnswer_t *a, const fsQueryMsgs_t *m)
{
    memset(a, 0, sizeof *a);
    RetCode rc = cuFSQry(sess, nodeOf(sess), name);
    if (rc != 0) {
        if (m->query != 0)
            trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, m->query, (int)rc);
        return rc;
    }
    char *got = static_cast<char *>(HV_MALLOC(FS_WIRE_NAME_SIZE));
    uint32 exact = 0;
    for (;;) {
        fsAnswer_t one;
        memset(&one, 0, sizeof one);
        rc = cuGetFSQryResp(sess, got, got ? FS_WIRE_NAME_SIZE : 0, &one.fsID, one.type,
                            sizeof one.type, one.info, sizeof one.info, nullptr, &one.root,
                            &one.word, &one.start, &one.complete);
        if (rc != RC_OK)
            break;
        if (got != nullptr && strcmp(got, name) != 0)
            continue;
        if (exact++ == 0)
            *a = one;
    }
    if (got != nullptr)
        HV_FREE(got);
    else if (rc == RC_OK || rc == RC_FINISHED)
        rc = RC_NO_MEMORY;         // the rest of the stream has been read by the failed reads
    if (rc != RC_FINISHED && rc != FS_NO_MATCH) {
        if (m->read != 0)
            trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, m->read, (int)rc);
        return rc;
    }
    if (exact > 1) {
        if (m->more != 0)
            trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, m->more, (int)RC_PROTOCOL_ERROR);
        return RC_PROTOCOL_ERROR;
    }
    return exact == 1 ? (RetCode)RC_OK : (RetCode)FS_NO_MATCH;
}

RetCode fsCheckAdd(Sess_o *sess, fsRecord_t *record, fileSpec_t *spec)
{
    if (sess == nullptr || record == nullptr || spec == nullptr || record->name == nullptr ||
        record->type == nullptr || record->info == nullptr)
        return RC_INVALID_PARM;
    fsInfo_t local;
    memset(&local, 0, sizeof local);
    RetCode rc = fioStatFS(spec, &local);
    if (rc != RC_OK) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 21600, spec->fs, (int)rc);
        return rc;
    }
    if (Trace[TR_FILEOPS]) {
        trNlsPrintf(trSrcFile, __LINE__, 21601, local.name, local.delimiter ? local.delimiter : ' ',
                    (int)local.reserved16);
        trNlsPrintf(trSrcFile, __LINE__, 21602, (unsigned)(local.fsCapacity >> 32),
                    (unsigned)local.fsCapacity, (unsigned)(local.fsOccupancy >> 32),
                    (unsigned)local.fsOccupancy, (unsigned)local.blockSize);
        trNlsPrintf(trSrcFile, __LINE__, 21603, local.typeText, boolText(local.removable),
                    boolText(local.remote));
    }
    if (spec->fsIsUncName) {
        rc = fsNameMigrate(sess, spec, &local);
        if (rc != RC_OK)
            return rc;
    }

    static const fsQueryMsgs_t first = {21605, 21608, 21609}, again = {21607, 21608, 21609};
    fsAnswer_t a;
    rc = queryExact(sess, record->name, &a, &first);
    if (rc == RC_OK) {
        record->fsID = a.fsID;
        memcpy(record->type, a.type, sizeof a.type);
        memcpy(record->info, a.info, sizeof a.info);
        record->rootChar = a.root;
        record->word = a.word;
        record->backStartDate = a.start;
        record->backCompleteDate = a.complete;
    } else if (rc == FS_NO_MATCH) {
        uint8 info[FS_REC_INFO_SIZE];
        memset(info, 0, sizeof info);
        info[FS_REC_INFO_SIZE - 1] = record->driveNum;
        // cuFSAdd may lower-case the type in place: it gets a copy.
        char type[FS_REC_TYPE_SIZE];
        copyType(type, local.typeText);
        rc = cuFSAdd(sess, record->name, type, info, FS_REC_INFO_SIZE, (uint8)local.delimiter,
                     local.reserved16, local.fsCapacity, local.fsOccupancy);
        if (rc != 0 && rc != FS_ADD_EXISTS) {
            trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 21606, (int)rc);
            return rc;
        }
        rc = queryExact(sess, record->name, &a, &again);
        if (rc == FS_NO_MATCH)
            trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 21608, (int)rc);
        if (rc != RC_OK)
            return rc;
        record->fsID = a.fsID;
        record->rootChar = (uint8)local.delimiter;
        record->word = local.reserved16;
        copyType(record->type, local.typeText);
        memcpy(record->info, info, FS_REC_INFO_SIZE);
        memset(&record->backStartDate, 0, sizeof record->backStartDate);
        memset(&record->backCompleteDate, 0, sizeof record->backCompleteDate);
        record->added = 1;
    } else {
        return rc;
    }
    if (!record->added) {
        uint8 root = (uint8)local.delimiter;
        rc = cuFSUpd(sess, record->fsID, FS_UPD_SIZES, nullptr, nullptr, nullptr, 0,
                     &local.fsCapacity, &local.fsOccupancy, &root);
        if (rc != 0) {
            trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 21610, (int)rc);
            return rc;
        }
        record->added = 0;
    }
    fmSetfsID(spec, record->fsID);
    return RC_OK;
}

RetCode fsIncrDateUpdate(Sess_o *sess, uint32 fsID, const char *fsName, uint16 kind,
                         nfDate *date)
{
    if (sess == nullptr || fsID == 0)
        return RC_INVALID_PARM;
    RetCode rc = cuFSUpd(sess, fsID, kind, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                         nullptr);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 21611, (int)kind, (int)rc);
        return rc;
    }
    if (date == nullptr)
        return RC_OK;
    static const fsQueryMsgs_t msgs = {21612, 21613, 21614};
    fsAnswer_t a;
    rc = queryExact(sess, fsName != nullptr ? fsName : "", &a, &msgs);
    // No record has no date to give: not exactly one record.
    if (rc == FS_NO_MATCH) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 21614, (int)rc);
        return RC_PROTOCOL_ERROR;
    }
    if (rc != RC_OK)
        return rc;
    if (kind == FS_UPD_BACKSTART) {
        *date = a.start;
    } else if (kind == FS_UPD_BACKCOMPLETE) {
        *date = a.complete;
    } else {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 21615, (int)kind);
        return RC_BAD_PSWD_LENGTH;
    }
    return RC_OK;
}

RetCode fsNameUpdate(Sess_o *sess, uint32 fsID, const char *name)
{
    if (sess == nullptr || name == nullptr || fsID == 0)
        return RC_INVALID_PARM;
    static const fsQueryMsgs_t msgs = {21616, 21617, 21618};
    fsAnswer_t a;
    RetCode rc = queryExact(sess, name, &a, &msgs);
    // Not exactly one record: nothing to compare the fsID with.
    if (rc == FS_NO_MATCH) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 21617, (int)rc);
        return RC_PROTOCOL_ERROR;
    }
    if (rc != RC_OK)
        return rc;
    if (a.fsID != fsID) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 21619, name, a.fsID, fsID);
        return RC_PATH_INVALID;
    }
    return cuFSUpd(sess, fsID, FS_UPD_NAME, name, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
}

RetCode fsTypeUpdate(Sess_o *sess, const char *name, const char *type)
{
    if (sess == nullptr || name == nullptr || type == nullptr)
        return RC_INVALID_PARM;
    static const fsQueryMsgs_t msgs = {21620, 21621, 21622};
    fsAnswer_t a;
    RetCode rc = queryExact(sess, name, &a, &msgs);
    if (rc == FS_NO_MATCH)
        return RC_FS_NOT_KNOWN;
    if (rc != RC_OK)
        return rc;
    return cuFSUpd(sess, a.fsID, FS_UPD_TYPE, nullptr, type, nullptr, 0, nullptr, nullptr,
                   nullptr);
}

RetCode fsDriveUpdate(Sess_o *, uint32, char)
{
    trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 21626);
    return RC_UNKNOWN_ERROR;
}

static char driveLetterOf(uint8 number)
{
    return number >= 1 && number <= 26 ? (char)('A' + number - 1) : '-';
}

// The migration's own log lines for a failed query of name.
static RetCode migrateQuery(Sess_o *sess, const char *name, fsAnswer_t *a)
{
    static const fsQueryMsgs_t silent = {0, 0, 0};
    RetCode rc = queryExact(sess, name, a, &silent);
    if (rc == RC_PROTOCOL_ERROR)
        trLogPrintf(trSrcFile, __LINE__, TR_FS, "fsMigrateName(): received more than one response\n");
    else if (rc != RC_OK && rc != FS_NO_MATCH)
        trLogPrintf(trSrcFile, __LINE__, TR_FS,
                    "fsMigrateName(): received error from cuFSQryResp() RC=%d .\n", (int)rc);
    return rc;
}

RetCode fsMigrateFormerName(Sess_o *sess, const char *formerName, const char *newName,
                            uint8 localDriveNum)
{
    if (sess == nullptr || formerName == nullptr || newName == nullptr)
        return RC_INVALID_PARM;
    fsAnswer_t former;
    RetCode rc = migrateQuery(sess, formerName, &former);
    if (rc == FS_NO_MATCH)
        return RC_OK;
    if (rc != RC_OK)
        return rc;
    uint8 storedDrive = former.info[FS_REC_INFO_SIZE - 1];
    if (storedDrive != localDriveNum) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 1055, formerName, newName,
                       (int)driveLetterOf(storedDrive), (int)driveLetterOf(localDriveNum));
        return RC_OK;
    }
    fsAnswer_t present;
    rc = migrateQuery(sess, newName, &present);
    if (rc == FS_NO_MATCH) {
        rc = cuFSUpd(sess, former.fsID, FS_UPD_NAME, newName, nullptr, nullptr, 0, nullptr,
                     nullptr, nullptr);
        if (rc == 0)
            trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 1053, formerName, newName);
        else
            trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 1054, formerName, newName, (int)rc);
        return rc;
    }
    if (rc != RC_OK)
        return rc;
    trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 1057, formerName, newName);
    return RC_OK;
}

RetCode fsNameMigrate(Sess_o *sess, fileSpec_t *spec, const fsInfo_t *fsInfo)
{
    if (spec == nullptr)
        return RC_INVALID_PARM;
    TRACE(TR_ENTER, "fsNameMigrate(%s): Entry.\n", spec->fs);
    // The former name would be the record's label; records of this platform carry none (and a
    // remote file system is never moved), so there is nothing registered under another name.
    (void)sess;
    (void)fsInfo;
    return RC_OK;
}

RetCode fsGetLabel(fileSpec_t *, char *label, size_t labelSize)
{
    if (label != nullptr && labelSize > 0)
        label[0] = '\0';
    return RC_OK;
}

RetCode fsCheckLabel(Sess_o *, fileSpec_t *)
{
    return RC_OK;
}

RetCode fsCheckDupLabel(Sess_o *, fileSpec_t *)
{
    return RC_OK;
}

RetCode fsUpdFSnameEntry(const char *, const char *)
{
    return RC_OK;
}

RetCode fsDelFSnameEntry(const char *)
{
    return RC_OK;
}
