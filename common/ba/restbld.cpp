// Restore list building: the queries of a restore, retrieve or archive delete, reading their answers into the list with the list-time skips, and the single-object add of the graphical client.
#include "common/ba/restbld.h"
#include <cstdio>
#include <cstring>
#include "common/ba/dirtree.h"
#include "common/ba/restrun.h"
#include "common/ba/restwrite.h"
#include "common/com/sessobj.h"
#include "common/cu/cuarchvb.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cuqryresp.h"
#include "common/cu/curestvb.h"
#include "common/cu/cutxn.h"
#include "common/filem/fmspec.h"
#include "common/unx/psfile.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ba/restbldi.h"

// Turns a restore specification into list entries, either by querying the server or from one
// object the caller already describes. rpBuildRestList sends a query, reads its answers, repeats
// this with a wildcard for subdirectories, and then adds the directories the destination needs.
// Each restore or retrieve answer is checked against the source path, given a destination by
// MakePreservePath and run through the date and replace rules before rpAdd takes it. The front end
// is told of events through the shared cbData record, which is filled before rmNotify is called,
// and it can cancel from there. A successful add sets spec->listNotEmpty, which later decides
// whether directories are fetched.
static const char trSrcFile[] = "restbld.cpp";

// Falls back to a slash when there is no specification or it carries no delimiter.
static char delimOf(const fileSpec_t *s)
{
    return s != nullptr && s->dirDelimiter != '\0' ? s->dirDelimiter : '/';
}

uint32 rbCopyKind(const restSpec_t *spec)
{
    // Everything but a restore works on archive copies, so an archive delete counts as archive
    // too.
    return spec->kind == RM_KIND_RESTORE ? RM_COPY_BACKUP : RM_COPY_ARCHIVE;
}

RetCode rbSendQuery(RestoreObj *obj, restSpec_t *spec, fileSpec_t *query, uint8 objType,
                    uint8 flag)
{
    RetCode rc = cuBeginTxn(obj->sess);
    if (rc != RC_OK)
        return rc;
    // A backup query carries the point-in-time date but not the from and to dates, which
    // outsideDates applies to the answers. An archive query hands both dates to the server. A null
    // date means none was given.
    if (rbCopyKind(spec) == RM_COPY_BACKUP)
        return cuBackQry(obj->sess, spec->node, query, objType, 0, 0, spec->owner,
                         (uint8)obj->objState, flag, spec->pitDateGiven ? &spec->pitDate : nullptr);
    return cuArchQry(obj->sess, spec->node, query, objType, 0, 0, spec->owner, flag,
                     spec->fromDateGiven ? &spec->fromDate : nullptr,
                     spec->toDateGiven ? &spec->toDate : nullptr, nullptr, nullptr,
                     spec->description);
}

// ---- answers the query did not ask for ----

// prefix is a component-wise start of path.
static bool underPath(const char *path, const char *prefix, size_t n, char d)
{
    // The character after the prefix must end a component: with the prefix "/home/a", the path
    // "/home/a/x" matches and "/home/ab" does not. An empty prefix matches every path.
    return strncmp(path, prefix, n) == 0 && (path[n] == '\0' || path[n] == d || n == 0);
}

// An answer must lie at or below the fixed part of the source path (before its first wildcard),
// or be a directory on the way down to it (the parent directories of a restore point).
static bool answerFits(const fileSpec_t *source, const char *path, const char *name,
                       const Attrib *attrib)
{
    char d = delimOf(source);
    const char *hl = source->hl;
    size_t fixed = strcspn(hl, "*?[");
    if (hl[fixed] != '\0') {
        while (fixed > 0 && hl[fixed] != d)
            fixed--;
    }
    if (underPath(path, hl, fixed, d))
        return true;
    if (OBJ_KIND(attrib->objType) != OBJ_KIND_DIR)
        return false;
    // An ancestor: both its directory and the directory itself lead to the source path.
    size_t pl = strlen(path);
    size_t nl = strlen(name);
    // The length test comes first so that hl + pl stays inside the string. For the source
    // "/a/b/c", a directory with path "/a" and name "/b" passes: four characters agree and a
    // delimiter follows.
    if (pl + nl > fixed || strncmp(hl, path, pl) != 0 || strncmp(hl + pl, name, nl) != 0)
        return false;
    return hl[pl + nl] == '\0' || hl[pl + nl] == d || pl + nl == fixed;
}

// A refused answer, named as the server gave it, for the failure report.
static void describeRefused(RestoreObj *obj, restSpec_t *spec, const fileSpec_t *source,
                            const char *path, const char *name, Attrib *attrib)
{
    // The record only borrows these pointers, and the reading loop reuses its buffers for the next
    // answer. No destination has been worked out yet, so the server's names stand in for it and
    // destSpec stays null.
    rCallBackData *cb = obj->cbData;
    cb->fsID = source->fsID;
    cb->path = path;
    cb->name = name;
    cb->destFs = source->fs;
    cb->destPath = path;
    cb->destName = name;
    cb->attrib = attrib;
    cb->replaceShown = spec->replace;
    cb->sess = obj->sess;
    cb->destGiven = spec->dest != nullptr ? 1 : 0;
    cb->destSpec = nullptr;
}

// Refuses a server answer that would leave the restore target or was never asked for. 0 when
// the answer is sound; RC_REST_UNSAFE_NAME (reported) or RR_CANCEL otherwise.
static RetCode checkAnswer(RestoreObj *obj, restSpec_t *spec, const fileSpec_t *source,
                           const char *path, const char *name, Attrib *attrib)
{
    char d = delimOf(source);
    bool safe = rcIsSafeServerName(path, (uint32)strlen(path), name, (uint32)strlen(name), d) != 0;
    // The place test runs only on names that passed the name test. The two refusals log different
    // messages but return the same code.
    if (safe && answerFits(source, path, name, attrib))
        return RC_OK;
    trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, safe ? 22251 : 22247,
                   safe ? path : name, safe ? name : "");
    describeRefused(obj, spec, source, path, name, attrib);
    int ans = rmNotify(obj, RN_FAILED, (int)RC_REST_UNSAFE_NAME);
    // Only a cancel ends the reading. On the other code the caller passes over this one answer and
    // goes on.
    return ans == RR_CANCEL ? (RetCode)RR_CANCEL : (RetCode)RC_REST_UNSAFE_NAME;
}

// An answer whose name holds a NUL: refused by name (as shown), with message 22261.
static int refuseUnusable(RestoreObj *obj, restSpec_t *spec, const fileSpec_t *source,
                          const char *path, const char *name, Attrib *attrib)
{
    trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 22261, "query answer");
    describeRefused(obj, spec, source, path, name, attrib);
    return rmNotify(obj, RN_FAILED, (int)RC_UNUSABLE_SERVER_NAME);
}

// ---- list-time skips ----

static int notifySkip(RestoreObj *obj, restSpec_t *spec, fileSpec_t *out, Attrib *attrib,
                      uint8 shown)
{
    // The destination fields come from out, so MakePreservePath must have filled it before. The
    // shown value is the replace mode the front end sees, which the IFNEWER case sets to
    // RM_REPLACE_NO whatever the specification says.
    rCallBackData *cb = obj->cbData;
    cb->fsID = spec->source->fsID;
    cb->path = spec->source->hl;
    cb->name = spec->source->ll;
    cb->attrib = attrib;
    cb->destFs = out->fs;
    cb->destPath = out->hl;
    cb->destName = out->ll;
    cb->replaceShown = shown;
    cb->sess = obj->sess;
    cb->destGiven = spec->dest != nullptr ? 1 : 0;
    cb->destSpec = out;
    return rmNotify(obj, RN_FILE_EXISTS, (int)RC_FILE_EXISTS);
}

// IFNEWER and REPLACE=NO at list time: 1 skip the object, 0 list it, -1 the front end cancelled.
static int listTimeSkip(RestoreObj *obj, restSpec_t *spec, fileSpec_t *out, Attrib *attrib,
                        uint32 copyKind, bool neverAllKinds)
{
    uint16 kind = OBJ_KIND(attrib->objType);
    // Directories and other kinds are listed without a look at the destination, unless they carry
    // the hard-link flag.
    if (!(kind == OBJ_KIND_FILE || (attrib->objType & OBJ_HARDLINKED) || kind == OBJ_KIND_SPECIAL))
        return 0;
    if (spec->ifNewer) {
        Attrib local;
        // When the local attributes cannot be read, as for a file that does not exist, the object
        // is not skipped here and the REPLACE=NO test still follows.
        if (fioGetAttrib(out, &local, copyKind == RM_COPY_ARCHIVE ? 1 : 0) == RC_OK &&
            fioCmpforNewer(attrib, &local) == 0)
            return notifySkip(obj, spec, out, attrib, RM_REPLACE_NO) == RR_CANCEL ? -1 : 1;
    }
    // With neverAllKinds false this skips existing plain files only. With it true, special files
    // and hard-linked objects are skipped as well.
    if (spec->replace == RM_REPLACE_NO && (kind == OBJ_KIND_FILE || neverAllKinds) &&
        fioCheckFileAccess(out, PS_F_OK) == RC_OK)
        return notifySkip(obj, spec, out, attrib, spec->replace) == RR_CANCEL ? -1 : 1;
    return 0;
}

// Both limits are inclusive: an object inserted exactly at the from or to date stays in. A limit
// that was not given does not count.
static bool outsideDates(restSpec_t *spec, const ServerAttrib *sAttr)
{
    return (spec->fromDateGiven && dateCmp(&sAttr->insDate, &spec->fromDate) < 0) ||
           (spec->toDateGiven && dateCmp(&sAttr->insDate, &spec->toDate) > 0);
}

// ---- reading the answers ----

RetCode GetFiles2RestoreRetrieve(RestoreObj *obj, restSpec_t *spec, fileSpec_t *source,
                                 fileSpec_t *dest, dirTree_t *tree, uint32 copyKind)
{
    Sess_o *sess = obj->sess;
    char path[RB_PATH_SIZE];
    char name[RB_NAME_SIZE];
    char destBuf[RB_DEST_SIZE];
    char descr[256];
    char d = delimOf(source);
    fileSpec_t *out = fmNewFileSpec("", "", "");
    // The query has been sent before this function is called, so even an early return must read
    // the answers away.
    if (out == nullptr) {
        cuFlushServerStream(sess);
        return RC_NO_MEMORY;
    }
    char *destEnd = destBuf;
    destBuf[0] = '\0';
    if (dest != nullptr) {
        size_t n = strlen(dest->hl);
        if (n >= sizeof destBuf) {
            fmDeleteFileSpec(out);
            cuFlushServerStream(sess);
            return RC_PATH_TOO_LONG;
        }
        memcpy(destBuf, dest->hl, n + 1);
        // Marks the end of the fixed destination part. Each object's own part is written from here
        // on, over the previous one: with "/tmp" it always starts at offset 4.
        destEnd = destBuf + n;
    }
    RetCode rc;
    for (;;) {
        uint32 fsID = 0;
        Attrib attrib;
        ServerAttrib sAttr;
        // Cleared for each answer so that nothing carries over from the previous one.
        memset(&attrib, 0, sizeof attrib);
        memset(&sAttr, 0, sizeof sAttr);
        rc = cuGetRestQryResp(sess, copyKind == RM_COPY_ARCHIVE ? bTrue : bFalse, &fsID, path,
                              sizeof path, name, sizeof name, &attrib, &sAttr, descr, sizeof descr);
        if (rc == RC_UNUSABLE_SERVER_NAME) {
            // Refused as the restore without query refuses it; the answers go on.
            if (refuseUnusable(obj, spec, source, path, name, &attrib) == RR_CANCEL) {
                rc = RR_CANCEL;
                break;
            }
            continue;
        }
        if (rc != RC_OK)
            break;
        TRACE(TR_GENERAL, "Received query response for file '%s' '%s' '%s'\n", source->fs, path,
              name);
        if (copyKind == RM_COPY_ARCHIVE)
            TRACE(TR_GENERAL, "with description: '%s'\n", descr);

        // Counts every usable answer, including those refused or skipped below. The front end
        // hears of it at 1000, 2000 and so on, and may cancel there.
        obj->cbData->count++;
        if (obj->cbData->count % RB_NOTIFY_EVERY == 0 &&
            rmNotify(obj, RN_FILES_PROCESSED, 0) == RR_CANCEL) {
            rc = RR_CANCEL;
            break;
        }
        // Comes before the destination is built, so a refused name never reaches MakePreservePath.
        RetCode chk = checkAnswer(obj, spec, source, path, name, &attrib);
        if (chk == RR_CANCEL) {
            rc = RR_CANCEL;
            break;
        }
        if (chk != RC_OK)
            continue;
        // The tail is a pointer into path and thus holds only until the next answer is read.
        const char *tail = rbTailOf(path, source->hl, d);
        rc = MakePreservePath(spec, path, name, source, dest, out, tail, destEnd, destBuf,
                              sizeof destBuf);
        if (rc != RC_OK)
            break;
        // Archive answers need no test here, as their query already carried the dates.
        if (copyKind == RM_COPY_BACKUP && outsideDates(spec, &sAttr))
            continue;
        int skip = listTimeSkip(obj, spec, out, &attrib, copyKind, false);
        if (skip < 0) {
            rc = RR_CANCEL;
            break;
        }
        if (skip > 0)
            continue;
        bool isDir = OBJ_KIND(attrib.objType) == OBJ_KIND_DIR;
        // A directory that is not needed is left out of the tree as well, since the tree is filled
        // further down.
        if (isDir && !rcIsDirectoryNeeded(spec, dest, out, path, name))
            continue;
        TRACE(TR_GENERAL, "Requesting restore/retrieve of fsID: %lu\n\t",
              (unsigned long)source->fsID);
        TRACE(TR_GENERAL, "'%s' '%s' '%s' as '%s' '%s' '%s'\n", source->fs, path, name, out->fs,
              out->hl, out->ll);
        // The source's file space number wins. The one from the answer serves only when the source
        // has none, that is 0.
        rc = rpAdd(obj, spec, source->fsID != 0 ? source->fsID : fsID, path, name,
                   (uint32)out->connection, (uint8)source->tsaType, (uint8)source->nameSpace,
                   out->fs, out->hl, out->ll, &attrib, &sAttr);
        if (rc != RC_OK)
            break;
        // The object's parent goes in without attributes. No directories are collected when a
        // single object goes to a given destination.
        if (tree != nullptr && (dest == nullptr || !spec->singleObject)) {
            dtInsDir(tree, path, nullptr, nullptr);
            // A listed directory carries its attributes: it is not asked for a second time.
            if (isDir && strlen(path) + strlen(name) < RB_PATH_SIZE) {
                char full[RB_PATH_SIZE + RB_NAME_SIZE];
                snprintf(full, sizeof full, "%s%s", path, name);
                dtInsDir(tree, full, &attrib, &sAttr);
            }
        }
        spec->listNotEmpty = 1;
    }
    fmDeleteFileSpec(out);
    // The end of the answers is the normal way out of the loop and becomes 0. RC_NOTHING_FOUND is
    // passed on, because rpBuildRestList treats it differently from a failure.
    if (rc == RC_FINISHED)
        return RC_OK;
    if (rc == RR_CANCEL || rc == RC_NO_MEMORY || rc == RC_PATH_TOO_LONG || rc == RC_UNKNOWN_ERROR) {
        // Stopped in the middle of the answers: the rest is read away so the session stays usable.
        RetCode drc = cuFlushServerStream(sess);
        // A failed drain is only traced, so the caller still gets the code that stopped the
        // reading.
        if (drc != RC_OK)
            TRACE(TR_GENERAL, "GetFiles2RestoreRetrieve: draining the answers failed, rc = %u\n",
                  (unsigned)drc);
    }
    return rc;
}

// Archive delete: every answer goes into the list as it is.
static RetCode readArchDel(RestoreObj *obj, restSpec_t *spec, fileSpec_t *source)
{
    char path[RB_PATH_SIZE];
    char name[RB_NAME_SIZE];
    char descr[256];
    RetCode rc;
    for (;;) {
        uint32 fsID = 0;
        Attrib attrib;
        ServerAttrib sAttr;
        memset(&attrib, 0, sizeof attrib);
        memset(&sAttr, 0, sizeof sAttr);
        rc = cuGetArchQryResp(obj->sess, &fsID, path, sizeof path, name, sizeof name, &attrib,
                              &sAttr, descr, sizeof descr);
        if (rc != RC_OK)
            break;
        // The null destination path and name make the entry use the server's own names.
        rc = rpAdd(obj, spec, fsID, path, name, (uint32)source->connection,
                   (uint8)source->tsaType, (uint8)source->nameSpace, source->fs, nullptr,
                   nullptr, &attrib, &sAttr);
        if (rc != RC_OK) {
            // The remaining answers are read away, as the query is still being answered when an
            // add fails.
            cuFlushServerStream(obj->sess);
            return rc;
        }
        spec->listNotEmpty = 1;
    }
    return rc == RC_FINISHED ? (RetCode)RC_OK : rc;
}

static RetCode queryAndRead(RestoreObj *obj, restSpec_t *spec, fileSpec_t *query, fileSpec_t *dest,
                            dirTree_t *tree)
{
    fileSpec_t *src = spec->source;
    TRACE(TR_GENERAL, "Issuing query for node:'%s' owner:'%s'\n\t", spec->node, spec->owner);
    TRACE(TR_GENERAL, "fsID: %lu\n\tfs:'%s' hl:'%s' ll:'%s'\n", (unsigned long)query->fsID,
          query->fs, query->hl, query->ll);
    uint8 flag = spec->kind == RM_KIND_ARCHDEL ? 2 : 1;
    RetCode rc = rbSendQuery(obj, spec, query, (uint8)obj->objType, flag);
    if (rc != RC_OK)
        return rc;
    // Both readers get the original source, not the query, which may have been widened by a
    // wildcard. Answers to the second query are thus still measured against the path the user
    // gave.
    if (spec->kind == RM_KIND_ARCHDEL)
        return readArchDel(obj, spec, src);
    return GetFiles2RestoreRetrieve(obj, spec, src, dest, tree, rbCopyKind(spec));
}

RetCode rpBuildRestList(RestoreObj *obj, restSpec_t *spec)
{
    if (spec->source == nullptr)
        return RC_INVALID_PARM;
    rpInitRunOps(obj);
    fileSpec_t *query = fmFileSpecDup(spec->source);
    fileSpec_t *dest = spec->dest != nullptr ? fmFileSpecDup(spec->dest) : nullptr;
    if (query == nullptr || (spec->dest != nullptr && dest == nullptr)) {
        fmDeleteFileSpec(query);
        fmDeleteFileSpec(dest);
        return RC_NO_MEMORY;
    }
    // Directories are gathered from the answers only for a subdirectory run that is limited
    // neither to files nor to the whole set. Other runs look up their directories at the end.
    spec->collectDirs = (!spec->allFiles && !spec->filesOnly && spec->subdir) ? 1 : 0;
    if (spec->collectDirs) {
        // Only this specification's directories: those of an earlier one lie elsewhere.
        dtDestroy(obj->dirTree);
        obj->dirTree = dtCreate(spec->source->fsID, spec->source->fs);
        if (obj->dirTree == nullptr) {
            fmDeleteFileSpec(query);
            fmDeleteFileSpec(dest);
            return RC_NO_MEMORY;
        }
    }
    dirTree_t *tree = spec->collectDirs ? obj->dirTree : nullptr;
    // Restarts the progress count for this specification. The two queries below share it.
    obj->cbData->count = 0;

    RetCode rc = queryAndRead(obj, spec, query, dest, tree);
    bool firstFound = rc == RC_OK;
    if ((rc == RC_OK || rc == RC_NOTHING_FOUND) && spec->subdir &&
        (spec->kind != RM_KIND_ARCHDEL || !spec->dirsOnly)) {
        fileSpec_t *sub = fmFileSpecDup(spec->source);
        if (sub == nullptr ||
            fmConCat(sub, sub->dirDelimiterText[0] != '\0' ? sub->dirDelimiterText : "/",
                     FM_CONCAT_PATH) != RC_OK ||
            fmConCat(sub, "*", FM_CONCAT_PATH) != RC_OK) {
            rc = RC_NO_MEMORY;
        } else {
            rc = queryAndRead(obj, spec, sub, dest, tree);
            if (rc == RC_NOTHING_FOUND && firstFound)
                rc = RC_OK;
        }
        fmDeleteFileSpec(sub);
    }
    // An empty result is not an error for the caller, who learns of it from spec->listNotEmpty.
    if (rc == RC_NOTHING_FOUND)
        rc = RC_OK;
    if (rc == RC_OK && spec->kind != RM_KIND_ARCHDEL && spec->listNotEmpty) {
        // Directories only for a list that has something to put into them.
        if (spec->volInfo && !spec->filesOnly && !(spec->allFiles && spec->source->hl[0] == '\0'))
            rc = GetVolInfo(obj, spec);
        if (rc == RC_OK) {
            if (spec->collectDirs) {
                // The source's upper directories must be in the tree before AddRemainingDirs turns
                // the tree into list entries.
                rc = GetTopLevelDir(spec->source, tree);
                if (rc == RC_OK)
                    rc = AddRemainingDirs(obj, spec, tree);
            } else {
                rc = spec->kind == RM_KIND_RESTORE ? GetTopLevelDir2Restore(obj, spec)
                                                   : GetTopLevelDir2Retrieve(obj, spec);
                // No parent directories to add is a normal outcome, not a failure of the build.
                if (rc == RC_NOTHING_FOUND)
                    rc = RC_OK;
            }
        }
    }
    fmDeleteFileSpec(query);
    fmDeleteFileSpec(dest);
    return rc;
}

RetCode rpBuildOneFile(RestoreObj *obj, restSpec_t *spec, uint32 copyKind, Attrib *attrib,
                       ServerAttrib *sAttr)
{
    // A specification for directories only succeeds without adding anything, not even parent
    // directories.
    if (spec->dirsOnly)
        return RC_OK;
    rpInitRunOps(obj);
    fileSpec_t *src = spec->source;
    fileSpec_t *dest = spec->dest;
    TRACE(TR_GENERAL, "Adding file for node:'%s' owner:'%s'\n\t", spec->node, spec->owner);
    TRACE(TR_GENERAL, "fsID: %lu\n\tfs:'%s' hl:'%s' ll:'%s'\n", (unsigned long)src->fsID, src->fs,
          src->hl, src->ll);
    char path[RB_PATH_SIZE];
    char destBuf[RB_DEST_SIZE];
    // These tests must stay ahead of the copies below, which do not check lengths themselves.
    if (strlen(src->hl) >= sizeof path ||
        (dest != nullptr && strlen(dest->hl) >= sizeof destBuf))
        return RC_PATH_TOO_LONG;
    strcpy(path, src->hl);
    destBuf[0] = '\0';
    if (dest != nullptr)
        strcpy(destBuf, dest->hl);
    char *destEnd = destBuf + strlen(destBuf);
    fileSpec_t *out = fmNewFileSpec("", "", "");
    if (out == nullptr)
        return RC_NO_MEMORY;
    // The tail is taken from the local copy because it must point into the same string that is
    // passed as path.
    RetCode rc = MakePreservePath(spec, path, src->ll, src, dest, out,
                                  rbTailOf(path, src->hl, delimOf(src)), destEnd, destBuf,
                                  sizeof destBuf);
    // A failure is treated as a skip so that the steps up to the add fall away. The code itself is
    // returned once out has been freed.
    bool skip = rc != RC_OK;
    if (!skip && copyKind == RM_COPY_BACKUP && sAttr != nullptr && outsideDates(spec, sAttr))
        skip = true;
    // An archive delete writes nothing locally, so an existing file is no reason to leave the
    // object out.
    if (!skip && spec->kind != RM_KIND_ARCHDEL) {
        int s = listTimeSkip(obj, spec, out, attrib, copyKind, true);
        if (s < 0) {
            fmDeleteFileSpec(out);
            return RR_CANCEL;
        }
        // A skip leaves rc at 0, so the parent directories are still looked up below even though
        // the object was not added.
        skip = s > 0;
    }
    if (rc == RC_OK && !skip) {
        TRACE(TR_GENERAL, "Requesting restore/retrieve of fsID: %lu\n\t", (unsigned long)src->fsID);
        TRACE(TR_GENERAL, "'%s' '%s' '%s' as '%s' '%s' '%s'\n", src->fs, src->hl, src->ll, out->fs,
              out->hl, out->ll);
        rc = rpAdd(obj, spec, src->fsID, src->hl, src->ll, (uint32)out->connection,
                   (uint8)out->tsaType, (uint8)out->nameSpace, out->fs, out->hl, out->ll, attrib,
                   sAttr);
        if (rc != RC_OK) {
            fmDeleteFileSpec(out);
            return rc;
        }
        spec->listNotEmpty = 1;
    }
    fmDeleteFileSpec(out);
    if (rc != RC_OK)
        return rc;
    // An archive delete matches neither case and needs no directories, so rc stays 0.
    if (spec->kind == RM_KIND_RESTORE)
        rc = GetTopLevelDir2Restore(obj, spec);
    else if (spec->kind == RM_KIND_RETRIEVE)
        rc = GetTopLevelDir2Retrieve(obj, spec);
    // Finding no directory, or reaching the end of the answers, counts as success.
    return (rc == RC_NOTHING_FOUND || rc == RC_FINISHED) ? (RetCode)RC_OK : rc;
}
