// The archive controller's run: the window's selection through the engine's selective driver as archive objects under one description, and its outcome boxes.
#include <cstdio>
#include <cstring>
#include "client/comgui/dcgactivity.h"
#include "client/comgui/dcgappst.h"
#include "client/comgui/dcgarchctl.h"
#include "client/comgui/dcgbackstat.h"
#include "client/comgui/dcgclitree.h"
#include "client/comgui/dcgrcmap.h"
#include "client/comgui/guiseams.h"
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
#include "common/ut/clntmisc.h"
#include "common/ut/hvrc.h"
#include "common/ut/strutils.h"
#include "common/ut/switchp.h"
#include "common/ut/vequtil.h"

namespace {
// Outcome boxes of a run.
enum { MSG_DONE = 5021, MSG_ENGINE_ERROR = 5020, MSG_STOPPED = 5019, MSG_NO_MEMORY = 5018, MSG_NO_ARCHIVE_CG = 5007 };
enum { RC_FS_DUPLICATE = 600, RC_FS_UNUSABLE = 601, RC_SESSION_LOST = 162, RC_ENGINE_ERROR = 11,
       RC_SESSION_REOPEN_FAILED = 924 };

bool hasArchiveCopyGroup(Sess_o *session)
{
    PolicyObject *pol = session ? sessGetPolicy(session) : nullptr;
    polHdr_t *hdr = pol ? psqGetPolHdr(pol, PSQ_PRIMARY) : nullptr;
    return hdr && hdr->hasArchiveCG;
}

void boxNLS(unsigned short msgno, int kind)
{
    if (GuiPrompts *p = guiPrompts())
        p->alertNLS(msgno, kind, nullptr);
}

void anyMatchName(fileSpec_t *spec)
{
    char delim[2] = {spec->dirDelimiter ? spec->dirDelimiter : '/', '\0'};
    fmSetFileName(spec, delim);
    fmConCat(spec, gStrOSAnyMatch, FM_CONCAT_NAME);
}
}  // namespace

void DcgArchiveController::cgPerformArchiveBasedOnTree()
{
    clientOptions *values = session ? sessGetOptions(session) : nullptr;
    PolicyObject *pol = session ? sessGetPolicy(session) : nullptr;
    if (!tree || !window || !tree->cgIsSelMatching())
        return;
    spin(1);
    RetCode check = session ? CheckSession(session, 0) : RetCode(RC_NO_MEMORY);
    if (check != 0) {
        spin(0);
        errorBox(int(check));
        cgListenToInforms(ARCHIVE_CLOSE, nullptr);
        return;
    }
    if (!hasArchiveCopyGroup(session)) {
        spin(0);
        boxNLS(MSG_NO_ARCHIVE_CG, 1);
        cgListenToInforms(ARCHIVE_CLOSE, nullptr);
        return;
    }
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
        spin(0);
        // The progress window's Stop must still become Close.
        if (activity)
            activity->cgActionComplete();
        boxNLS(MSG_NO_MEMORY, 1);
        return;
    }
    baSetCompressStates(ba, uint8(run.compression), int(run.compressAlways));
    CorrCTable *clientTable = tree->cgGetCorrTable();
    if (clientTable)
        for (CorrCInfo_t *e = clientTable->ctGetNextItem(clientTable, nullptr, 0xff); e;
             e = clientTable->ctGetNextItem(clientTable, e, 0xff))
            clientTable->ctSetAssociatedFsID(clientTable, e, 0);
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
    spin(0);
    fileSpec_t *spec = nullptr;
    if (rc == 0) {
        spec = fmNewFileSpec("", "", "");
        char unusable[NL_MSGTEXT_SIZE];
        nlsprintf(unusable, 11308, "");
        void *node = nullptr;
        while (spec && tree->cgGetNextSelection(&node, 0) == 1) {
            unsigned char nodeType = 0;
            void *id = nullptr;
            rc = int(tree->cgGetAsFileSpec(node, spec, &nodeType, &id));
            // A name that did not fit leaves the previous node's specification: archiving (and
            // deleting) under it would touch the wrong object.
            if (rc != 0)
                break;
            auto *entry = static_cast<CorrCInfo_t *>(id);
            if (!entry || !clientTable || (entry->recordWord == 0 && entry->name && strcmp(entry->name, unusable) == 0)) {
                rc = RC_FS_UNUSABLE;
                break;
            }
            if (entry->duplicate == 1) {
                rc = RC_FS_DUPLICATE;
                break;
            }
            uint32 fsID = clientTable->ctGetAssociatedFsID(clientTable, entry);
            if (fsID == 0) {
                fmSetDriveLetter(spec, 0);
                fmSetVolume(spec, "");
                ctTempSetFromNode(serverTable, session, nodeName);
                rc = int(serverTable->ctCheckAddFileSpace(serverTable, nullptr, nullptr, &fsID, spec));
                if (rc != 0)
                    break;
                clientTable->ctSetAssociatedFsID(clientTable, entry, fsID);
            }
            fmSetfsID(spec, fsID);
            backupSpec_t bs;
            baInitDefaultSpec(&bs, spec, BA_FUNC_ARCHIVE);
            bs.dirsOnly = bs.filesOnly = bs.sparseFill = 0;
            bs.descr = run.description;
            bs.deleteFiles = int32(run.deleteFiles);
            if (nodeType == DCG_NODE_VOLUME) {
                bs.allInDir = bs.anyWild = bs.subdir = bs.volInfo = bs.fullIncr = bs.noPath = 1;
                anyMatchName(spec);
            } else if (nodeType == DCG_NODE_DIRECTORY) {
                bs.allInDir = bs.anyWild = bs.subdir = 1;
                bs.volInfo = bs.fullIncr = 0;
                anyMatchName(spec);
            } else {
                bs.allInDir = bs.anyWild = bs.subdir = bs.volInfo = bs.fullIncr = 0;
            }
            rc = int(baSelective(ba, &bs));
            if (stats)
                stats->cgFinalStats();
            if (rc != 0)
                break;
            tree->cgSetSelectionState(node, SEL_NONE, 1);
        }
    }
    if (activity)
        activity->cgActionComplete();
    SwitchProcess(1);
    switch (rc) {
    case 0: boxNLS(MSG_DONE, 3); break;
    case RC_ENGINE_ERROR: boxNLS(MSG_ENGINE_ERROR, 1); break;
    case RC_USER_QUIT:
        boxNLS(MSG_STOPPED, 1);
        showTreeAfterRun = 1;
        break;
    case RC_NO_MEMORY: boxNLS(MSG_NO_MEMORY, 1); break;
    case RC_SESSION_LOST:
    case RC_SESSION_REOPEN_FAILED:
        errorBox(rc);
        showTreeAfterRun = 1;
        break;
    default: errorBox(rc); break;
    }
    baDeleteBackupObj(ba);
    delete_CorrSTable(serverTable);
    if (spec)
        fmDeleteFileSpec(spec);
}
