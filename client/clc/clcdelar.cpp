// DELETE ARCHIVE: the archive copies an operand selects, picked or confirmed, deleted on the server.
#include "client/clc/clcdelar.h"
#include <cstdio>
#include "client/clc/clcbprog.h"
#include "client/clc/clcdisp.h"
#include "client/clc/clcpick.h"
#include "client/clc/clcrest.h"
#include "client/clc/clcresult.h"
#include "client/clc/clcsrvtab.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/ba/ardel.h"
#include "common/ba/restbld.h"
#include "common/ba/restobj.h"
#include "common/ba/restrun.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/nls/nlmsg.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Deletes archive copies in stages: check the session and the permission, parse the operand, build
// the list of matching copies, let the user pick or confirm, then delete. Each stage can end the
// command, and from the moment the engine exists those exits go through endCommand, which frees
// what was built. Once the list build has been tried, exits that delete nothing also call rpAbort
// first. During the deletion BackNotifyFunc counts failures in a backupStatus, and that count
// helps decide the result.
static const char trSrcFile[] = "clcdelar.cpp";

// Sign-on answer of attribute 13 that forbids this node to delete archive copies.
enum { ARCHDEL_FORBIDDEN = 2 };

// Hands back the code it is given, so an exit can clean up and return in one statement. The caller
// passes a null spec until rmInitDefaultSpec has been called, because before that the static
// specification does not belong to this run.
static int endCommand(int rc, RestoreObj *engine, restSpec_t *spec, fileSpec_t *fs)
{
    if (spec != nullptr)
        rmDestroyRestSpec(spec);
    fmDeleteFileSpec(fs);
    delete_RestoreObj(engine);
    return rc;
}

int HvcDeleteArchive(Sess_o *session)
{
    hvkcCB *cb = &hvkcCb;
    // Operand 0 is the subcommand word, so the archive operand is number 1 and at least two are
    // needed.
    if (cb->operandCount < 2 || cb->operands[1] == nullptr) {
        nlprintf(1079);
        return CLC_RESULT_FAILED;
    }
    const char *operand = cb->operands[1];
    int rc = (int)CheckSession(session, 1);
    if (rc != 0) {
        ProcessError2(rc, session, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
        return CLC_RESULT_NOT_RUN;
    }
    // Tested before the engine is created, so a node without the right leaves with nothing to
    // clean up.
    if (sessGetUint8(session, SATTR_ARCHDELETE) == ARCHDEL_FORBIDDEN) {
        nlprintf(1127);
        return CLC_RESULT_NOT_RUN;
    }
    // Kind 2 of the restore specification queries archive copies whatever the object's copy type.
    RestoreObj *engine = new_RestoreObj(session, RM_COPY_BACKUP, nullptr, nullptr);
    if (engine == nullptr) {
        ProcessError2(RC_NO_MEMORY, session, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
        return CLC_RESULT_FAILED;
    }
    static char fsName[FM_FSNAME_SIZE];
    // The buffer is static and would otherwise still hold the name from an earlier call.
    fsName[0] = '\0';
    const char *node = session->sessGetString(session, SATTR_ACCESSNODE);
    CorrSTable *table = clcServerTable();
    fileSpec_t *fs =
        table != nullptr ? parseRestOperand(operand, node, fsName, table, session) : nullptr;
    if (fs == nullptr) {
        if (fmParseLastRc() != RC_PATH_TOO_LONG)
            nlprintf(1081, operand);
        return endCommand(CLC_RESULT_FAILED, engine, nullptr, nullptr);
    }
    TRACE_NLS(TR_GENERAL, 21953, operand, fs->fs, fs->hl, fs->ll);
    // File-space id 0 ends the command here, before a list is requested from the server.
    if (fs->fsID == 0) {
        nlprintf(1083, fmGetFullName(fs));
        return endCommand(CLC_RESULT_FAILED, engine, nullptr, fs);
    }
    static restSpec_t spec;
    if (rmInitDefaultSpec(engine, &spec, fs, nullptr, RM_KIND_ARCHDEL) != 0) {
        ProcessError2(RC_NO_MEMORY, session, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
        return endCommand(CLC_RESULT_FAILED, engine, &spec, fs);
    }
    InitRestSpec(&spec, fsName);
    if (rmInitFinalSpec(engine, &spec) != 0) {
        ProcessError2(RC_NO_MEMORY, session, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
        return endCommand(CLC_RESULT_FAILED, engine, &spec, fs);
    }
    TRACE_NLS(TR_GENERAL, 21955, spec.node, spec.owner, spec.description);

    rc = (int)rpBuildRestList(engine, &spec);
    if (rc != 0) {
        // A cancelled list build prints no error, but it returns the same failure result as the
        // other codes.
        if (rc != RR_CANCEL)
            ProcessError2(rc, session, fsName, nullptr, nullptr, 0, trSrcFile, __LINE__);
        rpAbort(engine, &spec);
        return endCommand(CLC_RESULT_FAILED, engine, &spec, fs);
    }
    // Finding nothing to delete is not an error: the message goes to standard error and the result
    // is 0.
    if (!spec.listNotEmpty || engine->numEntries == 0) {
        nlfprintf(stderr, 1092);
        rpAbort(engine, &spec);
        return endCommand(0, engine, &spec, fs);
    }
    // Picking does not replace the confirmation: after a pick the prompt below still appears
    // unless prompting is turned off.
    if (cb->pick && pkPickHandler(engine, &spec, fsName, PK_KIND_ARCHDEL) == 0) {
        rpAbort(engine, &spec);
        return endCommand(0, engine, &spec, fs);
    }
    if (!cb->noPrompt) {
        nlprintf(11316);
        if (!PromptYN()) {
            rpAbort(engine, &spec);
            nlprintf(1074);
            return endCommand(0, engine, &spec, fs);
        }
    }
    backupStatus status;
    // Sets failedCount to 0 and creates the timers, so it must come before the deletion starts
    // sending events.
    cgInitBackupStatus(&status);
    rc = (int)rpDoArDel(engine, &spec, BackNotifyFunc, &status);
    // The same word is inserted in the success and the failure message, so it is fetched once
    // before the result is tested.
    char word[64];
    clcMsgWord(11154, word, sizeof(word));
    // A refused copy is reported by the progress display; the command still failed, and its
    // exit status says so.
    if (rc == 0 && status.failedCount == 0) {
        nlprintf(11160, word);
    } else {
        nlprintf(11161, word);
        if (rc != 0)
            ProcessError2(rc, session, fsName, nullptr, nullptr, 0, trSrcFile, __LINE__);
        else
            rc = CLC_RESULT_OBJECTS_FAILED;
    }
    cgTermBackupStatus(&status);
    return endCommand(rc, engine, &spec, fs);
}
