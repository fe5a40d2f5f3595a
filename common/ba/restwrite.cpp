// Writing restored files: the data verbs through the object data reader with the write retries, temporary names renamed into place, objects without data, and the answers of the front end.
#include "common/ba/restwrite.h"

#include "common/ba/odread.h"
#include "common/ba/restdtime.h"
#include <cstdio>
#include <cstring>
#include <strings.h>
#include "common/com/sessobj.h"
#include "common/filem/fmspec.h"
#include "common/fio/fiodir.h"
#include "common/fio/fiostrm.h"
#include "common/mem/hashtab.h"
#include "common/mem/mempool.h"
#include "common/unx/pserrno.h"
#include "common/unx/psfile.h"
#include "common/unx/psrand.h"
#include "common/unx/psrestlnk.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "restwrite.cpp";

// Report kinds of RN_WAKEUP.
enum { XFER_OPEN = 0, XFER_PLAIN = 1, XFER_EXPANDED = 2, XFER_COMPRESSED = 3 };
// Instrumentation samples.
enum { INSTR_WRITE_BEGIN = 9, INSTR_WRITE_END = 10, INSTR_EXPAND_BEGIN = 11,
       INSTR_EXPAND_END = 12 };

static char delimOf(const fileSpec_t *spec)
{
    return spec->dirDelimiter != '\0' ? spec->dirDelimiter : '/';
}

// ---- names the server chose ----

static bool dotComponent(const char *s, size_t n)
{
    return (n == 1 && s[0] == '.') || (n == 2 && s[0] == '.' && s[1] == '.');
}

// A path is empty or starts with the delimiter (else it would run on into the name of the
// directory before it), and none of its components is "." or "..".
static bool pathIsSafe(const char *p, size_t len, char d, bool mustLead)
{
    if (len == 0)
        return true;
    if (mustLead && p[0] != d)
        return false;
    size_t start = 0;
    for (size_t i = 0; i <= len; i++) {
        if (i == len || p[i] == d) {
            if (dotComponent(p + start, i - start))
                return false;
            start = i + 1;
        }
    }
    return true;
}

// A name is empty, or the delimiter followed by one component that is not "." or "..".
static bool nameIsSafe(const char *n, size_t len, char d)
{
    if (len == 0)
        return true;
    if (n[0] != d || memchr(n + 1, d, len - 1) != nullptr)
        return false;
    return !dotComponent(n + 1, len - 1);
}

int rcIsSafeDestName(const fileSpec_t *spec)
{
    char d = delimOf(spec);
    return pathIsSafe(spec->fs, strlen(spec->fs), d, false) &&
           pathIsSafe(spec->hl, strlen(spec->hl), d, true) &&
           nameIsSafe(spec->ll, strlen(spec->ll), d) ? 1 : 0;
}

int rcIsSafeServerName(const char *path, uint32 pathLen, const char *name, uint32 nameLen,
                       char delimiter)
{
    if ((pathLen > 0 && memchr(path, '\0', pathLen) != nullptr) ||
        (nameLen > 0 && memchr(name, '\0', nameLen) != nullptr))
        return 0;
    return pathIsSafe(path, pathLen, delimiter, true) && nameIsSafe(name, nameLen, delimiter)
               ? 1 : 0;
}

RetCode rcCheckDestName(RestoreObj *obj, fileSpec_t *spec)
{
    if (spec == nullptr)
        return RC_INVALID_PARM;
    if (rcIsSafeDestName(spec))
        return RC_OK;
    const char *full = fmGetFullName(spec);
    trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 22247, full != nullptr ? full : spec->ll);
    obj->cbData->destSpec = spec;
    int ans = rmNotify(obj, RN_FAILED, (int)RC_REST_UNSAFE_NAME);
    return ans == RR_CANCEL ? (RetCode)RR_CANCEL : (RetCode)RC_REST_UNSAFE_NAME;
}

// ---- times, directories, temporary names ----

void FIOChgUtime(fileSpec_t *spec, const Attrib *attrib)
{
    if (spec == nullptr || attrib == nullptr)
        return;
    const char *name = fmGetFullName(spec);
    if (name == nullptr)
        return;
    int err = psSetTimesBeneath(name, fioFileSpacePartLen(spec, name), (int64)attrib->dep.atime,
                                (int64)attrib->dep.mtime);
    if (err != 0 && (Trace[TR_GENERAL] || Trace[TR_DIROPS]))
        trNlsPrintf(trSrcFile, __LINE__, 21909, err, name);
}

// The parent's times go back only when they were read; once the run is done with the
// directory.
static void restoreParentTimes(RestData_t *rd)
{
    if (rd->parentSpec != nullptr && OBJ_KIND(rd->parentAttrib.objType) == OBJ_KIND_DIR)
        rcDeferParentTimes(rd->parentSpec, &rd->parentAttrib);
}

// The directory object: its whole path, then its attributes.
static RetCode makeDirectory(RestData_t *rd)
{
    fileSpec_t *copy = fmFileSpecDup(rd->destSpec);
    if (copy == nullptr)
        return RC_NO_MEMORY;
    RetCode rc = fmConCat(copy, copy->ll, FM_CONCAT_PATH);
    if (rc == RC_OK)
        rc = fmSetFileName(copy, "");
    if (rc == RC_OK)
        rc = fioMkDirPath(copy, nullptr);
    if (rc == RC_OK) {
        FIOChgAttrib(copy, &rd->attrib);
        rcRememberDirTimes(copy, &rd->attrib);
    }
    fmDeleteFileSpec(copy);
    return rc;
}

// Stale temporary files of dead restores go the first time a run writes into their directory.
void rcSweepStaleTemps(RestoreObj *obj, fileSpec_t *dest)
{
    fileSpec_t *dir = fmFileSpecDup(dest);
    if (dir == nullptr)
        return;
    fmSetFileName(dir, "");
    const char *path = fmGetFullName(dir);
    if (path != nullptr) {
        if (obj->sweptDirs == nullptr) {
            obj->sweptPool = mpCreate(8);
            obj->sweptDirs = obj->sweptPool != -1 ? hsCreateHashTable(0) : nullptr;
        }
        int isNew = 1;
        if (obj->sweptDirs != nullptr)
            hsHashName(obj->sweptDirs, obj->sweptPool, path, &isNew);
        if (isNew) {
            uint32 removed = 0;
            psSweepStaleTemps(path, fioFileSpacePartLen(dir, path), REST_TEMP_PREFIX, &removed);
            if (removed > 0)
                TRACE_NLS(TR_GENERAL, 22249, (unsigned)removed, path);
        }
    }
    fmDeleteFileSpec(dir);
}

fileSpec_t *rcNewTempSpec(fileSpec_t *dest)
{
    fileSpec_t *temp = fmFileSpecDup(dest);
    if (temp == nullptr)
        return nullptr;
    uint8 r[4] = {0, 0, 0, 0};
    psGetRandomBytes(r, sizeof r);
    char name[64];
    snprintf(name, sizeof name, "%c%s%u.%02x%02x%02x%02x", delimOf(dest), REST_TEMP_PREFIX,
             (unsigned)psGetPid(), r[0], r[1], r[2], r[3]);
    if (fmSetFileName(temp, name) != RC_OK) {
        fmDeleteFileSpec(temp);
        return nullptr;
    }
    return temp;
}

// Puts the complete temporary file in the destination's place.
static RetCode commitTemp(RestData_t *rd)
{
    const char *tempName = fmGetFullName(rd->tempSpec);
    const char *destName = fmGetFullName(rd->destSpec);
    if (tempName == nullptr || destName == nullptr)
        return RC_NO_MEMORY;
    int err = psRenameBeneath(tempName, destName, fioFileSpacePartLen(rd->destSpec, destName),
                              rd->tempNoReplace ? 1 : 0);
    if (err == 0)
        return RC_OK;
    TRACE(TR_FILEOPS, "rcCloseFileHandle: '%s' not put in place of '%s', errno = %d\n", tempName,
          destName, err);
    return TransErrno(err, "rename");
}

// Names the complete unnamed file: the destination's name, or, where that is taken and may be
// replaced, a temporary name renamed over it, so that the old object goes in one step.
static RetCode nameUnnamed(RestData_t *rd)
{
    fioHandle_t *h = rd->handle;
    rd->handle = nullptr;
    rd->unnamed = 0;
    RetCode rc = fioCloseAs(h, rd->destSpec);
    if (rc != RC_FILE_EXISTS)
        return rc;
    if (rd->tempNoReplace) {
        fioClose(h);
        return RC_FILE_EXISTS;
    }
    for (int attempt = 0;; attempt++) {
        fileSpec_t *temp = rcNewTempSpec(rd->destSpec);
        if (temp == nullptr) {
            fioClose(h);
            return RC_NO_MEMORY;
        }
        rc = fioCloseAs(h, temp);
        if (rc == RC_FILE_EXISTS && attempt < 4) {
            fmDeleteFileSpec(temp);
            continue;
        }
        if (rc == RC_FILE_EXISTS)
            fioClose(h);
        if (rc == RC_OK) {
            rd->tempSpec = temp;
            rc = commitTemp(rd);
            if (rc != RC_OK)
                fioDelete(temp);
            rd->tempSpec = nullptr;
        }
        fmDeleteFileSpec(temp);
        return rc;
    }
}

RetCode rcCloseFileHandle(RestData_t *rd)
{
    RetCode rc = RC_OK;
    if (rd->handle != nullptr && rd->unnamed) {
        rc = nameUnnamed(rd);
        if (rc == RC_OK)
            restoreParentTimes(rd);
        return rc;
    }
    if (rd->handle != nullptr) {
        rc = fioClose(rd->handle);
        rd->handle = nullptr;
    }
    if (rd->tempSpec != nullptr) {
        if (rc == RC_OK)
            rc = commitTemp(rd);
        if (rc != RC_OK)
            fioDelete(rd->tempSpec);
        fmDeleteFileSpec(rd->tempSpec);
        rd->tempSpec = nullptr;
        if (rc == RC_OK)
            restoreParentTimes(rd);
    }
    return rc;
}

void rcAbandonFile(RestData_t *rd)
{
    if (rd->handle != nullptr) {
        // An unnamed file goes with its descriptor.
        fioClose(rd->handle);
        rd->handle = nullptr;
    }
    rd->unnamed = 0;
    if (rd->tempSpec != nullptr) {
        fioDelete(rd->tempSpec);
        fmDeleteFileSpec(rd->tempSpec);
        rd->tempSpec = nullptr;
        // Removing the temporary file changed them.
        restoreParentTimes(rd);
    }
    rd->tempWritten = 0;
}

// ---- opening ----

void rcSetOverWrite(restSpec_t *spec)
{
    spec->replaceMode = spec->replace == RM_REPLACE_YES   ? RM_OVERWRITE_YES
                        : spec->replace == RM_REPLACE_ALL ? RM_OVERWRITE_READONLY
                                                          : RM_OVERWRITE_NO;
}

// A part of the parent's path below the file space that is not a directory (a symbolic link
// included, whatever it points to): the open refuses to go through it, and no access right of
// the user's would change that.
static bool belowNonDirectory(const RestData_t *rd)
{
    const char *parent = rd->parentSpec != nullptr ? fmGetFullName(rd->parentSpec) : nullptr;
    if (parent == nullptr)
        return false;
    char path[sizeof rd->fullName];
    size_t n = strlen(parent);
    if (n >= sizeof path)
        return false;
    memcpy(path, parent, n + 1);
    size_t trusted = fioFileSpacePartLen(rd->parentSpec, parent);
    char d = rd->parentSpec->dirDelimiter != '\0' ? rd->parentSpec->dirDelimiter : '/';
    for (;;) {
        while (n > 1 && path[n - 1] == d)
            path[--n] = '\0';
        if (n <= trusted)
            return false;
        Attrib a;
        if (fioGetAttribByName(rd->parentSpec, path, &a, 0) == RC_OK)
            return OBJ_KIND(a.objType) != OBJ_KIND_DIR || OBJ_SUBKIND(a.objType) == OBJ_SUB_LINK;
        char *cut = strrchr(path, d);
        if (cut == nullptr)
            return false;
        n = (size_t)(cut - path);
        path[n] = '\0';
    }
}

RetCode rcOpenForRestore(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    RetCode rc = rcCheckDestName(obj, rd->destSpec);
    if (rc != RC_OK)
        return rc;
    if (OBJ_KIND(rd->attrib.objType) == OBJ_KIND_DIR)
        return makeDirectory(rd);
    if (rd->tempSpec != nullptr)
        rcAbandonFile(rd);

    int mode = spec->replaceMode == RM_OVERWRITE_YES        ? FH_MODE_REPLACE
               : spec->replaceMode == RM_OVERWRITE_READONLY ? FH_MODE_UNPROTECT
                                                            : FH_MODE_NEW;
    rcSweepStaleTemps(obj, rd->destSpec);
    // What is there now decides; it is replaced as a name later, never written into. A new
    // file whose name the caller found free just now, and a replacement of whatever is there
    // (REPLACE=ALL), need not ask: the name or the rename finds what is there when the file is
    // complete (nameUnnamed, commitTemp; a directory refuses the rename), and an object that
    // appeared meanwhile stays.
    bool ask = mode == FH_MODE_REPLACE || (mode == FH_MODE_NEW && !rd->nameFree);
    rd->nameFree = 0;
    Attrib cur;
    if (ask && fioGetAttrib(rd->destSpec, &cur, 0) == RC_OK) {
        if (mode == FH_MODE_NEW)
            return RC_FILE_EXISTS;
        if (OBJ_KIND(cur.objType) == OBJ_KIND_DIR)
            return RC_ACCESS_DENIED;
        // Replacing a read-only file takes REPLACE=ALL (mode 64).
        if (mode == FH_MODE_REPLACE && OBJ_KIND(cur.objType) == OBJ_KIND_FILE &&
            OBJ_SUBKIND(cur.objType) != OBJ_SUB_LINK) {
            RetCode ac = fioCheckFileAccess(rd->destSpec, PS_W_OK);
            if (ac == RC_ACCESS_DENIED || ac == RC_ROOT_READ_ONLY)
                return RC_ACCESS_DENIED;
        }
    }
    rd->unnamed = 0;
    // A file without a name needs no temporary name, no rename, and nothing to sweep after a
    // crash; where the file system makes none, a temporary name does the same.
    fioHandle_t *unnamed = nullptr;
    rc = fioOpen(rd->destSpec, &rd->attrib, FH_MODE_NEW, FIO_OPEN_UNNAMED, &unnamed);
    if (rc == RC_OK && unnamed != nullptr) {
        rd->handle = unnamed;
        rd->unnamed = 1;
        rd->tempNoReplace = mode == FH_MODE_NEW ? 1 : 0;
        rd->tempWritten = 0;
        return RC_OK;
    }
    for (int attempt = 0;; attempt++) {
        if (rc == RC_OK) {
            fileSpec_t *temp = rcNewTempSpec(rd->destSpec);
            if (temp == nullptr)
                return RC_NO_MEMORY;
            fioHandle_t *h = nullptr;
            rc = fioOpen(temp, &rd->attrib, FH_MODE_NEW, 0, &h);
            if (rc == RC_OK) {
                rd->handle = h;
                rd->tempSpec = temp;
                rd->tempNoReplace = mode == FH_MODE_NEW ? 1 : 0;
                rd->tempWritten = 0;
                return RC_OK;
            }
            fmDeleteFileSpec(temp);
        }
        // A file where the path needs a directory is no matter of access rights: no prompt.
        if (rc == RC_ACCESS_DENIED && belowNonDirectory(rd))
            return RC_NOT_A_DIRECTORY;
        if (rc != RC_FILE_EXISTS || attempt >= 4)
            return rc;
        rc = RC_OK;         // another temporary name
    }
}

// ---- questions ----

RetCode rcHandleFileExistsCallBack(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    obj->cbData->destSpec = rd->destSpec;
    int ans = rmNotify(obj, RN_FILE_EXISTS, RC_FILE_EXISTS);
    switch (ans) {
    case RR_REPLACE:
        spec->replaceMode = RM_OVERWRITE_YES;
        rd->inProgress = bTrue;
        return RC_OK;
    case RR_REPLACE_ALL:
        spec->replaceMode = RM_OVERWRITE_YES;
        spec->replace = RM_REPLACE_YES;
        obj->cbData->replaceShown = RM_REPLACE_YES;
        rd->inProgress = bTrue;
        return RC_OK;
    case RR_SKIP:
        rd->skipped = bTrue;
        rd->inProgress = bFalse;
        return RR_SKIPPED;
    case RR_SKIP_ALL:
        spec->replaceMode = RM_OVERWRITE_NO;
        spec->replace = RM_REPLACE_NO;
        obj->cbData->replaceShown = 0;
        rd->skipped = bTrue;
        rd->inProgress = bFalse;
        return RR_SKIPPED;
    case RR_CANCEL:
        rd->inProgress = bFalse;
        return RR_CANCEL;
    default:
        rd->inProgress = bFalse;
        return RR_SKIPPED;
    }
}

RetCode rcHandleAccessCallBack(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    obj->cbData->destSpec = rd->destSpec;
    int ans = rmNotify(obj, RN_ACCESS_DENIED, RC_ACCESS_DENIED);
    switch (ans) {
    case RR_RETRY:
        spec->replaceMode = RM_OVERWRITE_READONLY;
        return RR_RETRY;
    case RR_REPLACE_ALL:
        spec->replace = RM_REPLACE_ALL;
        spec->replaceMode = RM_OVERWRITE_READONLY;
        return RR_RETRY;
    case RR_SKIP_ALL:
        obj->cbData->skipAccessDenied = 1;
        spec->replaceMode = RM_OVERWRITE_NO;
        rd->inProgress = bFalse;
        return RR_SKIPPED;
    case RR_CONTINUE:
    case RR_ABANDON:
        rd->inProgress = bFalse;
        rd->failed = bTrue;
        return RR_SKIPPED;
    case RR_CANCEL:
        rd->inProgress = bFalse;
        return RR_CANCEL;
    default:
        return (RetCode)ans;
    }
}

RetCode rcHandleDiskFullCallBack(RestoreObj *obj, restSpec_t *, RestData_t *rd)
{
    int ans = rmNotify(obj, RN_DISK_FULL, RC_NO_SPACE);
    switch (ans) {
    case RR_CANCEL:
        rd->inProgress = bFalse;
        return RR_CANCEL;
    case RR_RETRY:
    case RC_NO_SPACE:
        return (RetCode)ans;
    case RR_ABANDON:
        rcAbandonFile(rd);
        rd->inProgress = bFalse;
        return RR_SKIPPED;
    default:
        rd->inProgress = bFalse;
        return RR_ABANDON;
    }
}

uint32 rcHandleReopenCallBack(Sess_o *, uint8 phase, void *data, char *text)
{
    RestoreObj *obj = static_cast<RestoreObj *>(data);
    if (obj == nullptr || phase < 1 || phase > 6)
        return RR_CONTINUE;
    snprintf(obj->reconnText, sizeof obj->reconnText, "%s",
             ((phase == 2 || phase == 6) && text != nullptr) ? text : "");
    obj->cbData->reconnText = obj->reconnText;
    return (uint32)rmNotify(obj, RN_REOPEN_FIRST + phase - 1, 0);
}

// ---- writing ----

void rcSetupRestData(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    rd->handle = nullptr;
    rd->skipFirstByte = 0;
    rd->compressed = bFalse;
    rd->parentSpec = nullptr;
    rd->destSpec = nullptr;
    rd->firstDataPending = bFalse;
    rd->inProgress = bFalse;
    rd->xferTime = 0;
    rd->restartItemFound = 0;
    rd->failed = bFalse;
    rd->linkTargetSpec = nullptr;
    rd->lastObjName[0] = '\0';
    rd->lastObjDone = bFalse;
    rd->tempSpec = nullptr;
    rd->tempWritten = 0;
    rd->unnamed = 0;
    rd->nameFree = 0;
    rd->flush = 0;
    rd->restartSkipping = spec->restart;
    rd->verbBuf = obj->sess != nullptr ? obj->sess->sessGetBufferP(obj->sess) : nullptr;
    rd->noQuery = spec->noQuery;
    obj->cbData->replaceShown = spec->replace;
    obj->cbData->sess = obj->sess;
}

static RetCode writeOnce(RestData_t *rd, const uint8 *data, uint32 len)
{
    if (Trace[TR_INSTR_CLIENT_DETAIL])
        trPrintInstrDetail(INSTR_WRITE_BEGIN);
    RetCode rc = fioWrite(rd->handle, data, len, &rd->bytesWritten);
    if (Trace[TR_INSTR_CLIENT_DETAIL])
        trPrintInstrDetail(INSTR_WRITE_END);
    return rc;
}

// Writes bytes of the object's stream, asking the front end when access is denied.
static RetCode writeOut(RestoreObj *obj, restSpec_t *spec, RestData_t *rd, const uint8 *data,
                        uint32 len)
{
    for (;;) {
        RetCode rc = writeOnce(rd, data, len);
        if (rc == RC_OK) {
            rd->tempWritten += len;
            return RC_OK;
        }
        if (rc != RC_ACCESS_DENIED)
            return rc;
        rc = rcHandleAccessCallBack(obj, spec, rd);
        if (rc != RR_RETRY)
            return rc;
        // Starting the file again is sound only while none of the object's data is in it:
        // the bytes of earlier verbs are not there to be written a second time.
        if (rd->tempWritten > 0 || rd->compressed)
            return RC_ACCESS_DENIED;
        rcAbandonFile(rd);
        rc = rcOpenForRestore(obj, spec, rd);
        if (rc != RC_OK)
            return rc;
    }
}

// The reader's sink: the object's bytes into its file; each expanded piece is reported first.
struct fileSink {
    RestoreObj *obj;
    restSpec_t *spec;
    RestData_t *rd;
};

static RetCode toFile(odReader_t *r, const uint8 *bytes, uint32 len, uint32 *taken)
{
    fileSink *s = static_cast<fileSink *>(r->ctx);
    *taken = 0;
    if (r->compressed) {
        s->rd->expandedLen = len;
        int ans = rmNotify(s->obj, RN_WAKEUP, 0, len, 0, XFER_EXPANDED);
        if (ans == RR_SKIPPED)
            return RR_ABANDON;
        if (ans != RR_CONTINUE)
            return (RetCode)ans;
    }
    RetCode rc = writeOut(s->obj, s->spec, s->rd, bytes, len);
    if (rc == RC_OK)
        *taken = len;
    return rc;
}

static RetCode timedExpand(odReader_t *r, const uint8 *in, uint32 len, uint32 *produced,
                           int *status)
{
    if (Trace[TR_INSTR_CLIENT_DETAIL])
        trPrintInstrDetail(INSTR_EXPAND_BEGIN);
    RetCode rc = odExpandStep(r, in, len, produced, status);
    if (Trace[TR_INSTR_CLIENT_DETAIL])
        trPrintInstrDetail(INSTR_EXPAND_END);
    return rc;
}

// Opens the output for the object's first data verb, whose indicator the reader takes from *in
// (which moves past it).
static RetCode openFirst(RestoreObj *obj, restSpec_t *spec, RestData_t *rd, const uint8 **in,
                         uint32 *inLen)
{
    rd->failed = bTrue;
    rd->inProgress = bFalse;
    int ans = rmNotify(obj, RN_WAKEUP, 0, 0, 0, XFER_OPEN);
    if (ans != RR_CONTINUE)
        return (RetCode)ans;
    RetCode rc;
    do {
        ans = rmNotify(obj, RN_RESTORING, 0);
        if (ans != RR_CONTINUE)
            return (RetCode)ans;
        rc = rcOpenForRestore(obj, spec, rd);
        if (rc == RC_ACCESS_DENIED || rc == RC_NOT_A_FILE || rc == RC_OBJ_UNREADABLE) {
            rc = rcHandleAccessCallBack(obj, spec, rd);
        } else if (rc == RC_NO_SPACE) {
            rc = rcHandleDiskFullCallBack(obj, spec, rd);
        } else if (rc == RC_NOT_A_DIRECTORY && OBJ_KIND(rd->attrib.objType) != OBJ_KIND_DIR) {
            // A file below a non-directory fails alone: reported here, it goes on as a failure
            // already reported (106), in either restore loop.
            rmNotify(obj, RN_FAILED, (int)rc);
            rc = RC_ACCESS_DENIED;
        } else if (rc == RC_NOT_A_DIRECTORY || rc == RC_SOME_NOT_RESTORED ||
                   rc == RC_NAME_TOO_LONG || rc == RC_PATH_TOO_LONG) {
            rmNotify(obj, RN_FAILED, (int)rc);
        } else if (rc == RC_MKDIR_DENIED) {
            rmNotify(obj, RN_FAILED, (int)rc);
            rc = RC_ACCESS_DENIED;
        }
        // A temporary file changes the parent again when it is renamed into place or removed,
        // and its times go back then: once per file, not twice.
        if (rc == RC_OK && rd->tempSpec == nullptr && !rd->unnamed)
            restoreParentTimes(rd);
    } while (rc == RR_RETRY);
    // An answer that applied to this object only is undone for the next one.
    rcSetOverWrite(spec);
    if (rc != RC_OK) {
        if (rc == RR_ABANDON)
            rd->skipped = bTrue;
        return rc;
    }
    rd->failed = bFalse;
    rd->inProgress = bTrue;
    rd->skipFirstByte = 1;
    odReadReset(obj->reader);
    RetCode irc = odReadBegin(obj->reader, in, inLen);
    rd->compressed = obj->reader->compressed;
    if (irc != RC_OK && irc != RC_MORE_DATA)
        return irc;
    if (rd->compressed)
        rd->flush = 0;
    rd->firstDataPending = bFalse;
    return RC_OK;
}

static RetCode writeVerb(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    rd->dataP = rd->verbBuf + (rd->extended ? 12 : 4);
    uint32 payload = rd->verbLen > rd->hdrLen ? rd->verbLen - rd->hdrLen : 0;
    const uint8 *in = rd->dataP;
    uint32 inLen = payload;
    odReader_t *reader = obj->reader;
    fileSink sink = {obj, spec, rd};
    reader->sink = toFile;
    reader->expand = timedExpand;
    reader->ctx = &sink;
    if (rd->firstDataPending) {
        // The compression flag comes with the first data byte; an empty verb holds none, and
        // an object that never got data has nothing to drain.
        if (payload == 0 || rd->flush)
            return RC_OK;
        RetCode rc = openFirst(obj, spec, rd, &in, &inLen);
        if (rc != RC_OK)
            return rc;
    }
    if (rd->handle == nullptr)
        return RC_OK;       // a directory, or an object given up before
    if (!rd->flush) {
        rd->xferTime = SubTod(&rd->recvEnd, &rd->recvStart);
        int ans = rmNotify(obj, RN_WAKEUP, 0, rd->verbLen, rd->xferTime,
                           rd->compressed ? XFER_COMPRESSED : XFER_PLAIN);
        if (ans != RR_CONTINUE)
            return (RetCode)ans;
    }
    RetCode rc = rd->flush ? odReadEnd(reader) : odReadVerb(reader, in, inLen);
    rd->expandState = reader->expandStatus;
    if (rd->compressed) {
        if (rc == RR_ABANDON || rc == RR_SKIPPED) {
            rcAbandonFile(rd);
            rd->inProgress = bFalse;
            return RR_SKIPPED;
        }
        if (rc == RC_CM_BAD_MAGIC) {
            if (Trace[TR_GENERAL] || Trace[TR_COMPRESS])
                trNlsPrintf(trSrcFile, __LINE__, 22207, rd->fullName);
            rd->compressed = bFalse;
        } else if (rc == RC_CM_BITS_TOO_BIG) {
            if (Trace[TR_GENERAL] || Trace[TR_COMPRESS])
                trNlsPrintf(trSrcFile, __LINE__, 22208, rd->fullName);
        }
    }
    rd->skipFirstByte = 0;
    if (rc == RC_FINISHED)
        rc = RC_OK;
    if (rc == RC_OK)
        return RC_OK;
    TRACE_NLS(TR_GENERAL, 22209, (unsigned)rc, rd->fullName);
    if (rc == RR_ABANDON || rc == RR_SKIPPED) {
        rcAbandonFile(rd);
        rd->inProgress = bFalse;
        return rc;
    }
    if (rc == RC_NO_SPACE)
        return rcHandleDiskFullCallBack(obj, spec, rd);
    // A file cut short by a failure is no restored file: it goes, and the object failed.
    rcAbandonFile(rd);
    rd->inProgress = bFalse;
    rd->failed = bTrue;
    int ans = rmNotify(obj, RN_FAILED, (int)rc);
    return ans != RR_CONTINUE ? (RetCode)ans : rc;
}

RetCode rcWriteFile(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    RetCode rc = writeVerb(obj, spec, rd);
    if (rc != RC_OK) {
        rcAbandonFile(rd);
        rd->inProgress = bFalse;
    }
    return rc;
}

RetCode rcCreateZeroLengthFile(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    int ans = rmNotify(obj, RN_RESTORING, 0);
    if (ans != RR_CONTINUE)
        return (RetCode)ans;
    RetCode rc;
    if (OBJ_KIND(rd->attrib.objType) == OBJ_KIND_DIR) {
        rc = rcCheckDestName(obj, rd->destSpec);
        if (rc == RC_OK)
            rc = makeDirectory(rd);
    } else {
        do {
            rc = rcOpenForRestore(obj, spec, rd);
            if (rc == RC_ACCESS_DENIED)
                rc = rcHandleAccessCallBack(obj, spec, rd);
        } while (rc == RR_RETRY);
        if (rc == RC_OK) {
            rc = rcCloseFileHandle(rd);
            if (rc == RC_OK)
                FIOChgAttrib(rd->destSpec, &rd->attrib);
        } else {
            rcAbandonFile(rd);
        }
    }
    if (!spec->pick || spec->kind == RM_KIND_RETRIEVE)
        restoreParentTimes(rd);
    return rc == RC_OK ? (RetCode)RR_CONTINUE : rc;
}

// ---- directories the list builder asks about ----

int rcIsDirectoryNeeded(restSpec_t *spec, fileSpec_t *dest, fileSpec_t *object, const char *path,
                        const char *name)
{
    if (object != nullptr && object->nameSpace == 7)
        return 1;
    const fileSpec_t *src = spec->source;
    size_t dirLen = strlen(path) + strlen(name);
    size_t objLen = object != nullptr ? strlen(object->hl) + strlen(object->ll) : dirLen;
    if (spec->singleObject) {
        if (dest == nullptr || spec->preservePath == RM_PRESERVE_COMPLETE)
            return 1;
        return src != nullptr && strcasecmp(name, src->ll) == 0 && strcasecmp(path, src->hl) == 0
                   ? 1 : 0;
    }
    if (spec->preservePath == RM_PRESERVE_NONE) {
        if (dest != nullptr)
            return 0;
        return spec->existingPathLen < objLen ? 1 : 0;
    }
    size_t srcPathLen = src != nullptr ? strlen(src->hl) : 0;
    if (srcPathLen < dirLen)
        return 1;
    if (spec->preservePath == RM_PRESERVE_COMPLETE)
        return 1;
    if (dest == nullptr && spec->existingPathLen < objLen)
        return 1;
    if (spec->preservePath == RM_PRESERVE_SUBTREE && srcPathLen == dirLen)
        return 1;
    return 0;
}
