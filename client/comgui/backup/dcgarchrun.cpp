// The archive controller's run: the window's selection through the engine's selective driver as archive objects under one description, and its outcome boxes.
#include <cstdio>
#include <cstring>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/backup/dcgarchctl.h"
#include "client/comgui/run/dcgbackstat.h"
#include "client/comgui/backup/dcgbarun.h"
#include "client/comgui/tree/dcgclitree.h"
#include "client/comgui/run/dcgrunbox.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/hub/guiseams.h"
#include "common/ba/baobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctclient.h"
#include "common/fs/ctcorr.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optdflt.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/ut/dates.h"
#include "common/ut/hvrc.h"
#include "common/ut/strutils.h"
#include "common/ut/switchp.h"
#include "common/ut/vequtil.h"

namespace {
// The box of a policy without an archive copy group, and the outcome boxes of a run.
enum { MSG_NO_ARCHIVE_CG = 5007 };
const DcgRunBoxes OUTCOME = {5021, 5019, 5018, 5020, 15014};
}  // namespace

void DcgArchiveController::cgPerformArchiveBasedOnTree()
{
    clientOptions *values = session ? sessGetOptions(session) : nullptr;
    PolicyObject *pol = session ? sessGetPolicy(session) : nullptr;
    if (!tree || !window || !tree->cgIsSelMatching())
        return;
    if (!dcgBaRunMayStart(this, session, DCG_CG_ARCHIVE, MSG_NO_ARCHIVE_CG, ARCHIVE_CLOSE))
        return;
    DcgArOptions run = window->ciGetOptions();
    run.description[AROPT_DESCRIPTION_MAX] = '\0';
    if (utIsEmptyString(run.description)) {
        // The time of this run, not the one of the window's opening.
        char text[NL_MSGTEXT_SIZE];
        GenDefaultArchDescription(text);
        size_t n = strnlen(text, AROPT_DESCRIPTION_MAX);
        memcpy(run.description, text, n);
        run.description[n] = '\0';
    } else {
        strStripTrailingSpaces(run.description);
    }
    window->ciHideWindow();
    if (!activity)
        activity = new DcgActivityController(this);
    activity->cgCreateActivityWindow(ACTIVITY_BACKUP_KIND, window);
    delete stats;
    stats = new DcgBackupStats(this, session, STAT_OP_ARCHIVE, 1);
    stats->cgInitBackupStatus();
    stats->cgSetActivityView(activity);

    BackupObj *ba = baNewBackupObj(session, DcgBackupStats::cgBackStatusCallbackInterface, stats);
    const char *nodeName = session->sessGetString(session, SATTR_NODENAME);
    CorrSTable *serverTable = ba ? new_CorrSTable(session, nodeName ? nodeName : "") : nullptr;
    if (!ba || !serverTable) {
        if (ba)
            baDeleteBackupObj(ba);
        dcgSpinCursor(0);
        // The progress window's Stop must still become Close.
        if (activity)
            activity->cgActionComplete();
        dcgBox(OUTCOME.noMemory, 1);
        return;
    }
    baSetCompressStates(ba, uint8(run.compression), int(run.compressAlways));
    CorrCTable *clientTable = tree->cgGetCorrTable();
    dcgBaForgetServerIds(clientTable);
    // The override lives in the process-wide option values: a run without it must not inherit
    // the class of an earlier run.
    clearOverride();
    if (run.mcOverride == 1 && values && pol) {
        const char *name = cgClassOfEntry(run.mcIndex);
        if (name)
            values->archMC.mcP = strcmp(name, PSQ_DEFAULT_NAME) == 0 ? psqGetMC(pol, nullptr, PSQ_PRIMARY)
                                                                     : psqGetMC(pol, name, PSQ_PRIMARY);
    }
    int rc = tree->cgPrepareNodesForOperation();
    dcgSpinCursor(0);
    fileSpec_t *spec = nullptr;
    if (rc == 0) {
        spec = fmNewFileSpec("", "", "");
        // A name that did not fit would leave the previous node's specification: archiving (and
        // deleting) under it would touch the wrong object, so the walk ends there.
        rc = dcgBaForEachMarked(tree, clientTable, spec, [&](unsigned char nodeType, CorrCInfo_t *entry) -> int {
            uint32 fsID = clientTable->ctGetAssociatedFsID(clientTable, entry);
            int r = 0;
            if (fsID == 0)
                r = dcgBaAddServerFs(clientTable, entry, serverTable, session, nodeName, spec, &fsID);
            if (r != 0)
                return r;
            fmSetfsID(spec, fsID);
            backupSpec_t bs;
            baInitDefaultSpec(&bs, spec, BA_FUNC_ARCHIVE);
            bs.dirsOnly = bs.filesOnly = bs.sparseFill = 0;
            bs.descr = run.description;
            bs.deleteFiles = int32(run.deleteFiles);
            dcgBaSpecByNode(&bs, spec, nodeType);
            r = int(baSelective(ba, &bs));
            if (stats)
                stats->cgFinalStats();
            return r;
        });
    }
    if (activity)
        activity->cgActionComplete();
    SwitchProcess(1);
    dcgRunOutcomeBox(rc, OUTCOME);
    // A run the user stopped or the session ended leaves the selection to try again.
    if (rc == RC_USER_QUIT || rc == RC_FS_NOT_REGISTERED || rc == RC_WILD_DESCRIPTION)
        showTreeAfterRun = 1;
    baDeleteBackupObj(ba);
    delete_CorrSTable(serverTable);
    if (spec)
        fmDeleteFileSpec(spec);
}
