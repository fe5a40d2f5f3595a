// RESTORE and RETRIEVE: operand checks, the restore specification, the choice of path, the classic list-and-run, and the choice of a restartable restore.
#include "client/clc/clcrest.h"

#include <cstdio>
#include <cstring>

#include "client/clc/clcpick.h"
#include "client/clc/clcqryre.h"
#include "client/clc/clcresult.h"
#include "client/clc/clcrprog.h"
#include "client/clc/clcsrvtab.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/ba/nqr.h"
#include "common/ba/restbld.h"
#include "common/ba/restobj.h"
#include "common/ba/restrun.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/fio/fiodir.h"
#include "common/fio/fiostatfs.h"
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/opt/optobj.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/matchx.h"
#include "common/ut/trace.h"

// Runs the two commands that bring objects back from the server: HvcRestore for backup copies and
// HvcRetrieve for archive copies. Both keep their state in one restRun and go through the same
// steps: startRun checks for an operand and signs on, parseOperands turns the operands into file
// specifications, and makeSpec builds the restore specification from them and the options in
// hvkcCb. The work is then done by classicRestore, or for a restore possibly by noQueryRestore; a
// restart leaves after startRun and takes its source from the server's list. A step returns 0 to
// go on, and any other value becomes the command's result. endRun must follow startRun whatever
// the outcome, since it releases what the steps have made so far.
static const char trSrcFile[] = "clcrest.cpp";

// The server can restore without a query (and knows points in time).
enum { FUNC_NO_QUERY = 6 };
// REPLACE and QUIET/VERBOSE values of the option object.
enum { OPT_REPLACE_YES = 2, OPT_REPLACE_ALL = 4, OPT_VERBOSE_QUIET = 0, OPT_SUBDIR_YES = 1 };

// Runs between rmInitDefaultSpec and rmInitFinalSpec in makeSpec: it needs the source the first
// has put into spec, and its values must be in place before the second completes the
// specification. Without a session the option-based fields fall back to no subdirectories,
// prompting before a replace, and verbose display.
void InitRestSpec(restSpec_t *spec, const char *operandText)
{
    hvkcCB *cb = &hvkcCb;
    clientOptions *o = cb->session != nullptr ? sessGetOptions(cb->session) : nullptr;
    spec->subdir = o != nullptr && o->subdir == OPT_SUBDIR_YES;
    spec->volInfo = cb->volInformation ? 1 : 0;
    spec->pick = cb->pick ? 1 : 0;
    spec->latest = cb->latest ? 1 : 0;
    spec->inactive = cb->inactive ? 1 : 0;
    spec->detail = cb->detail ? 1 : 0;
    spec->accessLetter = (uint8)cb->accessLetter;
    spec->filesOnly = cb->filesOnly ? 1 : 0;
    spec->dirsOnly = cb->dirsOnly ? 1 : 0;
    spec->ifNewer = cb->ifNewer ? 1 : 0;
    spec->restart = cb->restart ? 1 : 0;
    spec->pitDateGiven = cb->pitDateGiven ? 1 : 0;
    spec->pitDate = cb->pitDate;
    spec->fromDateGiven = cb->fromDateGiven ? 1 : 0;
    spec->fromDate = cb->fromDate;
    spec->toDateGiven = cb->toDateGiven ? 1 : 0;
    spec->toDate = cb->toDate;
    spec->preservePath = cb->preservePath;
    snprintf(spec->fsFullName, sizeof(spec->fsFullName), "%s",
             operandText != nullptr ? operandText : "");
    // The description is copied only when one was given, so an empty one leaves what the defaults
    // put there. The precision cuts it at 254 characters.
    if (cb->description[0] != '\0')
        snprintf(spec->description, sizeof(spec->description), "%.254s", cb->description);
    fileSpec_t *src = spec->source;
    if (src != nullptr) {
        if (src->hl[0] == '\0' && src->ll[0] == '\0')
            spec->wholeFs = spec->allFiles = spec->wildcard = 1;
        const char *full = fmGetFullName(src);
        spec->wildcard = full != nullptr && clmAnyWildCards(full, (int)strlen(full)) ? 1 : 0;
        char allFiles[3] = {src->dirDelimiter != '\0' ? src->dirDelimiter : '/', '*', '\0'};
        if (spec->wildcard && strcmp(src->ll, allFiles) == 0)
            spec->allFiles = 1;
    }
    // A replace value outside the known range is treated as prompt, so a bad option value cannot
    // overwrite files unasked.
    int replace = o != nullptr ? o->replace : RM_REPLACE_PROMPT;
    if (replace < RM_REPLACE_PROMPT || replace > RM_REPLACE_ALL)
        replace = RM_REPLACE_PROMPT;
    spec->replace = (uint8)replace;
    // Only two values permit overwriting at once: yes gives RM_OVERWRITE_YES and all gives
    // RM_OVERWRITE_READONLY. Prompt and the remaining values start from no overwriting.
    spec->replaceMode = replace == OPT_REPLACE_YES   ? RM_OVERWRITE_YES
                        : replace == OPT_REPLACE_ALL ? RM_OVERWRITE_READONLY
                                                     : RM_OVERWRITE_NO;
    spec->displayLevel = o != nullptr && o->verbose == OPT_VERBOSE_QUIET ? RM_DISPLAY_QUIET
                                                                         : RM_DISPLAY_VERBOSE;
}

// Prints the list once, then asks until it gets a quit or a valid position. *chosen is set only
// when 0 is returned. It comes from the list, so the caller keeps the list until it has finished
// with the entry, as restartRestore does.
int ChooseRestartSession(RestartList_t *list, RestartEntry_t **chosen, int forCancel)
{
    uint16 count = list->GetNumEntries(list);
    HvcPrintRestQryResp(list);
    unsigned prompt = forCancel ? 11328 : 11327;
    for (;;) {
        nlprintf(prompt, (int)count);
        fflush(stdout);
        int answer = CheckResp(prompt);
        if (answer == 1) {
            nlprintf(1074);
            return RC_USER_QUIT;
        }
        // A number comes back negated; 0 is never a valid position.
        if (answer < 0 && -answer <= (int)count) {
            // Positions are shown from 1 but stored from 0. With five entries, choosing the third
            // gives the answer -3, which passes the range test and reads index 2; -6 would fail it
            // and bring the question again.
            RestartEntry_t *e = list->GetItemAt(list, (uint32)(-answer - 1));
            if (e == nullptr)
                return -1;
            *chosen = e;
            return 0;
        }
        // Whatever is neither quit nor a listed position gets this message, and the loop asks
        // again.
        nlprintf(1511);
    }
}

// What one command makes and releases.
struct restRun {
    Sess_o *sess;
    int retrieve;
    // The restore object is given this field's address for its notifications, so a restRun must
    // stay where it is, not be copied or moved, until endRun has deleted the object.
    restoreStatus status;
    RestoreObj *obj;
    restSpec_t spec;
    // Decides in endRun who releases the file specifications. It is set as soon as the
    // specification holds them, even if a later step fails, because otherwise they would be
    // released twice or not at all.
    int specMade;                  // spec owns the operands' file specifications
    fileSpec_t *source;            // until then they are ours
    fileSpec_t *dest;
    char fsFullName[FM_FSNAME_SIZE];
};

// Works after a failure at any step, because startRun zeroes the whole structure first and the
// flag tells which owner to release. The status is closed only after the restore object that
// points to it is gone.
static void endRun(restRun *r)
{
    if (r->specMade) {
        rmDestroyRestSpec(&r->spec);
    } else {
        fmDeleteFileSpec(r->source);
        fmDeleteFileSpec(r->dest);
    }
    r->source = r->dest = nullptr;
    r->specMade = 0;
    delete_RestoreObj(r->obj);
    r->obj = nullptr;
    cgTermRestoreStatus(&r->status);
    clcReleaseServerTable();
}

// Signs on and reports a failure itself, so that the caller only passes the result on.
static int signOn(restRun *r)
{
    RetCode rc = CheckSession(r->sess, 0);
    if (rc != 0) {
        ProcessError2((int32)rc, r->sess, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
        return CLC_RESULT_NOT_RUN;
    }
    return 0;
}

// Steps common to both commands up to the operand: 0, or the command's result.
static int startRun(restRun *r, Sess_o *sess, int retrieve)
{
    hvkcCB *cb = &hvkcCb;
    // Must come before the first return: endRun reads these fields even when this function fails,
    // and cgInitRestoreStatus does not clear the timers or the failure count.
    memset(r, 0, sizeof(*r));
    r->sess = sess;
    r->retrieve = retrieve;
    clientOptions *o = sessGetOptions(sess);
    if (o != nullptr && o->verbose != OPT_VERBOSE_QUIET)
        nlprintf(retrieve ? 11152 : 11151);
    if (cb->operandCount <= 0 || cb->operands == nullptr || cb->operands[0] == nullptr) {
        nlfprintf(stderr, 1079);
        return CLC_RESULT_FAILED;
    }
    // The object is told here whether it handles archive or backup copies, and gets the function
    // and status through which the engine reports progress and asks questions.
    r->obj = new_RestoreObj(sess, retrieve ? RM_COPY_ARCHIVE : RM_COPY_BACKUP, RestNotifyFunc,
                            &r->status);
    if (r->obj == nullptr) {
        ProcessError2(RC_NO_MEMORY, sess, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
        return CLC_RESULT_FAILED;
    }
    if (signOn(r) != 0)
        return CLC_RESULT_NOT_RUN;
    sess->sessSetString(sess, SATTR_ACCESSNODE, cb->fromNode);
    // A retrieve sets the owner even when it is empty, whereas a restore leaves the session's
    // owner as it is unless one was given.
    if (retrieve || cb->fromOwner[0] != '\0')
        sess->sessSetString(sess, SATTR_ACCESSOWNER, cb->fromOwner);
    // The second check comes after the access node and owner are set, so that it is made with them
    // in place. A refusal ends the command before an operand is looked at.
    RetCode rc = CheckSession(sess, 1);
    if (rc != 0) {
        ProcessError2((int32)rc, sess, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
        return CLC_RESULT_NOT_RUN;
    }
    cgInitRestoreStatus(&r->status);
    // cgInitRestoreStatus derives this field from the command id; setting it again ties it to the
    // function that was really called.
    r->status.retrieve = retrieve;
    return 0;
}

// True for a file space that is just the delimiter, or that starts with two of them: "/" and
// "//srv/share" pass, "/home" does not.
static int isRootOrUnc(const fileSpec_t *fs)
{
    const char *n = fs->fs != nullptr ? fs->fs : "";
    char d = fs->dirDelimiter != '\0' ? fs->dirDelimiter : '/';
    if (n[0] == d && n[1] == '\0')
        return 1;
    return n[0] == d && n[1] == d;
}

// The source and destination operands: 0, or the command's result (reported).
static int parseOperands(restRun *r)
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = r->sess;
    const char *operand = cb->operands[0];
    const char *node = sess->sessGetString(sess, SATTR_ACCESSNODE);
    CorrSTable *table = clcServerTable();
    // Without a server table there is nothing to match the file space against, so the source stays
    // null and is refused below like an operand that did not parse.
    r->source = table != nullptr ? parseRestOperand(operand, node != nullptr ? node : "",
                                                    r->fsFullName, table, sess)
                                 : nullptr;
    fileSpec_t *src = r->source;
    // Wildcards are accepted in the last part of the source only: one in the directory part is
    // refused, as is a source that names nothing beyond its file space.
    if (src == nullptr || (src->hl[0] == '\0' && src->ll[0] == '\0') ||
        clmAnyWildCards(src->hl, (int)strlen(src->hl))) {
        // The parser has said why an over-long operand is refused.
        if (src != nullptr || fmParseLastRc() != RC_PATH_TOO_LONG)
            nlfprintf(stderr, 1081, operand);
        return CLC_RESULT_FAILED;
    }
    clientOptions *o = sessGetOptions(sess);
    const char *ownNode = o != nullptr ? o->nodeName : "";
    // Files of another node need an explicit destination, since a single operand would put them at
    // their original path on this machine. The names are compared without regard to case.
    if (cb->operandCount == 1 && nls.StriCmp(cb->fromNode, ownNode) != 0) {
        nlfprintf(stderr, 1906);
        return CLC_RESULT_FAILED;
    }
    if (cb->operandCount >= 2) {
        const char *destOp = cb->operands[1];
        r->dest = parseDestOperand(destOp);
        fileSpec_t *dst = r->dest;
        // A destination with neither directory nor name is accepted only when its file space is
        // the root or begins with two delimiters, because then the file space alone says where to
        // write.
        if (dst == nullptr ||
            (dst->hl[0] == '\0' && dst->ll[0] == '\0' && !isRootOrUnc(dst))) {
            if (dst != nullptr || fmParseLastRc() != RC_PATH_TOO_LONG)
                nlfprintf(stderr, 1082, destOp);
            return CLC_RESULT_FAILED;
        }
        char delim[2] = {dst->dirDelimiter != '\0' ? dst->dirDelimiter : '/', '\0'};
        // A last part that is only the delimiter means a directory, so the name is emptied. Left
        // in place, it would look like a file name to the wildcard test below and a wildcard
        // source would be refused.
        if (strcmp(dst->ll, delim) == 0)
            fmSetFileName(dst, "");
        fsInfo_t info;
        memset(&info, 0, sizeof(info));
        // Only the return code matters here: it tells whether the destination lies on a file
        // system that can be used. The details in info are not read.
        RetCode rc = fioStatFS(dst, &info);
        if (rc != 0) {
            if (rc == RC_FS_NOT_KNOWN)
                nlfprintf(stderr, 1071, dst->fs);
            else if (rc == RC_FS_NOT_REGISTERED)
                nlfprintf(stderr, 1251);
            else
                nlfprintf(stderr, 1082, destOp);
            return CLC_RESULT_FAILED;
        }
        const char *full = fmGetFullName(src);
        // A wildcard source can match several objects, which cannot all go to one file name.
        // Restoring "*.c" to a destination with the last part "/b.c" is refused; to a directory it
        // is allowed.
        if (dst->ll[0] != '\0' && full != nullptr && clmAnyWildCards(full, (int)strlen(full))) {
            nlfprintf(stderr, 1082, destOp);
            return CLC_RESULT_FAILED;
        }
    }
    if (Trace[TR_GENERAL]) {
        trPrintf(trSrcFile, __LINE__, "Input operand (%s) breaks down to '%s' '%s' '%s'\n",
                 operand, src->fs, src->hl, src->ll);
        if (r->dest != nullptr)
            trPrintf(trSrcFile, __LINE__, "Output operand (%s) breaks down to '%s' '%s' '%s'\n",
                     cb->operands[1], r->dest->fs, r->dest->hl, r->dest->ll);
    }
    // Tested last, so that mistakes in the form of the operands are reported first. An fsID of 0
    // stops the command: a retrieve names the file space, a restore the operand as typed.
    if (src->fsID == 0) {
        if (r->retrieve)
            nlfprintf(stderr, 1083, r->fsFullName[0] != '\0' ? r->fsFullName : src->fs);
        else
            nlfprintf(stderr, 1084, operand);
        return CLC_RESULT_FAILED;
    }
    return 0;
}

// Hands the file specifications over to the restore specification, then fills it in three stages:
// defaults, the command's options, final values.
static int makeSpec(restRun *r)
{
    RetCode rc = rmInitDefaultSpec(r->obj, &r->spec, r->source, r->dest,
                                   r->retrieve ? RM_KIND_RETRIEVE : RM_KIND_RESTORE);
    // The source is tested rather than rc, because the specification may have taken the operands
    // even though the call failed.
    if (r->spec.source != nullptr) {
        // From here the restore specification releases the operands' file specifications.
        r->specMade = 1;
        // If the destination was not taken over, it is released here. endRun will follow specMade
        // and no longer look at the run's own pointers.
        if (r->dest != nullptr && r->spec.dest == nullptr)
            fmDeleteFileSpec(r->dest);
        r->source = r->dest = nullptr;
    }
    if (rc == 0) {
        InitRestSpec(&r->spec, r->fsFullName);
        rc = rmInitFinalSpec(r->obj, &r->spec);
    }
    if (rc != 0) {
        ProcessError2((int32)rc, r->sess, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
        return CLC_RESULT_FAILED;
    }
    return 0;
}

// The file space name for error messages, never null, so it can be used even before a restart has
// supplied a source.
static const char *sourceFs(const restRun *r)
{
    return r->spec.source != nullptr && r->spec.source->fs != nullptr ? r->spec.source->fs : "";
}

// The destination's directories when subdirectories are not walked (the list builder makes
// those of the walk itself). 0 or the command's result.
static int makeDestPath(restRun *r)
{
    restSpec_t *spec = &r->spec;
    fileSpec_t *target = nullptr;
    // A destination that has a directory part is the one to create. Without a destination the
    // source's own path is used, but a destination with no directory part needs nothing made and
    // must not fall back to the source.
    if (spec->dest != nullptr && spec->dest->hl[0] != '\0')
        target = spec->dest;
    else if (spec->dest == nullptr && spec->source->hl[0] != '\0')
        target = spec->source;
    if (spec->subdir || target == nullptr)
        return 0;
    char failed[FIO_MAX_PATH] = "";
    RetCode rc = fioMkDirPath(target, failed);
    if (rc == 0)
        return 0;
    // The list has been built but will not be run, so it is abandoned before the error is
    // reported.
    rpAbort(r->obj, spec);
    if (rc == RC_NOT_A_DIRECTORY)
        nlfprintf(stderr, 1090, failed[0] != '\0' ? failed : target->hl);
    else
        ProcessError2((int32)rc, r->sess, target->fs, nullptr, nullptr, 0, trSrcFile, __LINE__);
    return CLC_RESULT_FAILED;
}

// Query, list, run. Returns the command's result.
static int classicRestore(restRun *r)
{
    Sess_o *sess = r->sess;
    restSpec_t *spec = &r->spec;
    fileSpec_t *src = spec->source;
    if (Trace[TR_GENERAL]) {
        if (r->retrieve) {
            trPrintf(trSrcFile, __LINE__, "Issuing Archive query for node:'%s' owner:'%s'\n\t",
                     spec->node, spec->owner);
            trPrintf(trSrcFile, __LINE__, "fsID: %lu fs:'%s' hl:'%s' ll:'%s' ",
                     (unsigned long)src->fsID, src->fs, src->hl, src->ll);
            trPrintf(trSrcFile, __LINE__, "descr:'%s'\n", spec->description);
        } else {
            trPrintf(trSrcFile, __LINE__, "Issuing query for node:'%s' owner:'%s'\n\t",
                     spec->node, spec->owner);
            trPrintf(trSrcFile, __LINE__, "fsID: %lu\n\tfs:'%s' hl:'%s' ll:'%s'\n",
                     (unsigned long)src->fsID, src->fs, src->hl, src->ll);
        }
    }
    RetCode rc = rpBuildRestList(r->obj, spec);
    if (rc != 0) {
        ProcessError2((int32)rc, sess, sourceFs(r), nullptr, nullptr, 0, trSrcFile, __LINE__);
        rpAbort(r->obj, spec);
        return CLC_RESULT_FAILED;
    }
    // An empty list is not a failure: the user is told on stderr and the command ends with 0.
    if (!spec->listNotEmpty) {
        nlfprintf(stderr, 1092);
        rpAbort(r->obj, spec);
        sess->sessFlushEvent(sess);
        return 0;
    }
    if (spec->pick) {
        // A return of 0 from the pick window ends the command with 0 and drops the list, before a
        // directory has been created.
        if (pkPickHandler(r->obj, spec, sourceFs(r), r->retrieve ? PK_KIND_RETRIEVE
                                                                  : PK_KIND_RESTORE) == 0) {
            rpAbort(r->obj, spec);
            return 0;
        }
        // The session may have timed out while the user was choosing.
        if (!r->retrieve && CheckSession(sess, 0) != 0)
            return RC_REOPEN_IMPOSSIBLE;
    }
    // Comes after the list and the choice, so directories are made only when there is something to
    // restore.
    int result = makeDestPath(r);
    if (result != 0)
        return result;
    rc = rpDoIt(r->obj, spec);
    if (rc != 0) {
        ProcessError2((int32)rc, sess, sourceFs(r), nullptr, nullptr, 0, trSrcFile, __LINE__);
        sess->sessFlushEvent(sess);
        return (int)rc;
    }
    sess->sessFlushEvent(sess);
    // Every failed object was reported when it failed; the command must not end as a success.
    return r->status.failed != 0 ? CLC_RESULT_OBJECTS_FAILED : 0;
}

// The restore without query serves a whole directory or file space of active versions when
// the server offers it; single objects and every option that needs the list go the classic way.
static int noQueryWanted(const restRun *r)
{
    const hvkcCB *cb = &hvkcCb;
    const restSpec_t *spec = &r->spec;
    return r->sess->sessTestFuncMap(r->sess, FUNC_NO_QUERY) && !cb->inactive && !cb->latest &&
           !cb->pick && !cb->fromDateGiven && !cb->toDateGiven && spec->allFiles == 1 &&
           spec->source->tsaType != FM_TSA_NW_DIRECTORY && !trTestVec[TF_DISABLENQR].set &&
           !cb->volInformation;
}

// RESTART RESTORE: one of the server's restartable restores, continued without a query.
static int restartRestore(restRun *r)
{
    Sess_o *sess = r->sess;
    RestartList_t *list = new_RestartList();
    if (list == nullptr)
        return RC_NO_MEMORY;
    // Without a source the defaults are set all the same; the entry gives the source.
    (void)rmInitDefaultSpec(r->obj, &r->spec, nullptr, nullptr, RM_KIND_RESTORE);
    // Set by hand because makeSpec is not used on this path; endRun then destroys the
    // specification, including whatever the chosen entry adds to it.
    r->specMade = 1;
    const char *node = sess->sessGetString(sess, SATTR_ACCESSNODE);
    const char *owner = sess->sessGetString(sess, SATTR_ACCESSOWNER);
    RetCode rc = rmGetRestartList(sess, node != nullptr ? node : "", owner != nullptr ? owner : "",
                                  list);
    if (rc != 0) {
        delete_RestartList(list);
        // Having nothing to restart gets its own message and result instead of an error report.
        if (rc == RC_NOTHING_FOUND) {
            nlprintf(11046);
            return RC_FINISHED;
        }
        return (int)rc;
    }
    RestartEntry_t *entry = nullptr;
    int chosen = ChooseRestartSession(list, &entry, 0);
    if (chosen != 0) {
        delete_RestartList(list);
        return chosen;
    }
    // Fills the specification from the chosen entry, which takes the place of operand parsing and
    // makeSpec. The server table is passed along for this.
    rc = rmInitRestartObjs(r->obj, &r->spec, entry, clcServerTable());
    if (rc != 0) {
        ProcessError2((int32)rc, sess, sourceFs(r), nullptr, nullptr, 0, trSrcFile, __LINE__);
        delete_RestartList(list);
        return (int)rc;
    }
    rc = nqrNoQryRestore(r->obj, &r->spec);
    // A missing restart item has already been reported where it was found, so it is returned
    // without a second message.
    if (rc != 0 && rc != RC_NQR_RESTART_ITEM_MISSING)
        ProcessError2((int32)rc, sess, sourceFs(r), nullptr, nullptr, 0, trSrcFile, __LINE__);
    delete_RestartList(list);
    if (rc != 0)
        return (int)rc;
    return r->status.failed != 0 ? CLC_RESULT_OBJECTS_FAILED : 0;
}

// The server drives the restore. Nothing found is 1092; objects that failed were reported one
// by one and make the command fail (RC_NOT_A_DIRECTORY and RC_SOME_NOT_RESTORED are not a
// success when an object was lost).
static int noQueryRestore(restRun *r)
{
    Sess_o *sess = r->sess;
    r->spec.noQuery = 1;
    RetCode rc = nqrNoQryRestore(r->obj, &r->spec);
    if (rc == RC_NOTHING_FOUND) {
        nlfprintf(stderr, 1092);
        return 0;
    }
    if (rc == 0 || rc == RC_NOT_A_DIRECTORY || rc == RC_SOME_NOT_RESTORED ||
        rc == RC_NQR_RESTART_ITEM_MISSING) {
        sess->sessFlushEvent(sess);
        if (rc == RC_NQR_RESTART_ITEM_MISSING)
            return (int)rc;                  // reported where it was found
        // The result follows the count of failed objects and not rc: RC_SOME_NOT_RESTORED with no
        // failures counted gives 0, with two counted it gives CLC_RESULT_OBJECTS_FAILED.
        return r->status.failed != 0 ? CLC_RESULT_OBJECTS_FAILED : 0;
    }
    ProcessError2((int32)rc, sess, sourceFs(r), nullptr, nullptr, 0, trSrcFile, __LINE__);
    sess->sessFlushEvent(sess);
    return (int)rc;
}

// Chooses among the three ways to restore. The restart branch leaves before the operands are
// parsed.
int HvcRestore(Sess_o *sess)
{
    hvkcCB *cb = &hvkcCb;
    restRun run;
    int rc = startRun(&run, sess, 0);
    if (rc == 0 && cb->restart) {
        rc = restartRestore(&run);
        endRun(&run);
        return rc;
    }
    if (rc == 0)
        rc = parseOperands(&run);
    // A point-in-time restore needs a server with FUNC_NO_QUERY and is refused here, before a
    // specification is built.
    if (rc == 0 && cb->pitDateGiven && !sess->sessTestFuncMap(sess, FUNC_NO_QUERY)) {
        nlfprintf(stderr, 1093);
        rc = CLC_RESULT_FAILED;
    }
    if (rc == 0)
        rc = makeSpec(&run);
    if (rc == 0) {
        if (noQueryWanted(&run))
            rc = noQueryRestore(&run);
        else
            rc = classicRestore(&run);
    }
    endRun(&run);
    return rc;
}

// Takes no notice of the restart flag or the no-query path: a retrieve is always query, list and
// run.
int HvcRetrieve(Sess_o *sess)
{
    restRun run;
    int rc = startRun(&run, sess, 1);
    if (rc == 0)
        rc = parseOperands(&run);
    if (rc == 0)
        rc = makeSpec(&run);
    if (rc == 0)
        rc = classicRestore(&run);
    endRun(&run);
    return rc;
}
