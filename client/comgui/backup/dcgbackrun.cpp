// The backup controller's runs: the selection of the tree and the default domain through the engine, their outcome boxes, and the end of a run when its progress window is closed.
#include <cstdio>
#include <cstring>
#include <string>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/backup/dcgbackctl.h"
#include "client/comgui/run/dcgbackstat.h"
#include "client/comgui/backup/dcgbarun.h"
#include "client/comgui/tree/dcgclitree.h"
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/run/dcgrunbox.h"
#include "client/comgui/run/dcgrunviews.h"
#include "client/comgui/tree/dcgspecname.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/comgui/hub/guiseams.h"
#include "common/ba/baobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cuspec.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctclient.h"
#include "common/fs/ctcorr.h"
#include "common/fs/fslist.h"
#include "common/fs/fsreg.h"
#include "common/mem/mempool.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optdflt.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

// Runs a backup either over the nodes marked in the selection tree or over the entries of the
// default domain. Both paths check that a run may start, open the progress window, give the engine
// a statistics sink as callback data, match local file spaces to server file space IDs, and call
// the engine for one specification at a time. An engine failure ends the loop; the progress window
// is told the work is complete before the outcome box appears. Closing that window later brings
// the selection back or closes the backup function.
static const char trSrcFile[] = "dcgbackrun.cpp";

namespace {
// The boxes of a policy without a backup copy group and of an empty domain, and the outcome
// boxes of a run.
enum { MSG_NO_BACKUP_CG = 5006, MSG_EMPTY_DOMAIN = 1149 };
const DcgRunBoxes OUTCOME = {5014, 5011, 5013, 5012, 15287};
// The session's node name attribute.
const int NODE_NAME = SATTR_NODENAME;

// A domain entry's name: a whole file space, nothing below one.
bool namesFileSpace(const fileSpec_t *spec)
{
    // Null parts count as empty. An empty hl with ll "/" passes as a whole file space; an hl of
    // "/docs" is a path below one and does not.
    const char *hl = spec->hl ? spec->hl : "";
    const char *ll = spec->ll ? spec->ll : "";
    return hl[0] == '\0' && (ll[0] == '\0' || strcmp(ll, "/") == 0 || strcmp(ll, "/*") == 0);
}
}  // namespace

// A box of the default-domain run, under the backup's title as its outcome boxes.
static void boxText(const char *text)
{
    if (GuiPrompts *p = guiPrompts()) {
        std::string title = dUnxTextGet(OUTCOME.title);
        p->alertString(text, 1, title.c_str());
    }
}

void DcgBackupController::startRun(GuiWindow *over)
{
    if (!activity)
        activity = new DcgActivityController(this);
    activity->cgCreateActivityWindow(ACTIVITY_BACKUP_KIND, over);
}

void DcgBackupController::cgPerformBackupBasedOnTree()
{
    if (!tree || !window || !tree->cgIsSelMatching())
        return;
    if (!dcgBaRunMayStart(this, session, DCG_CG_BACKUP, MSG_NO_BACKUP_CG, BACKUP_CLOSE))
        return;
    // The window's options apply to this run, not the controller's own, which hold the defaults.
    DcgBaOptions runOptions = window->ciGetOptions();
    // An index of 3 or more would read past the three kinds, so it falls back to entry 0, the
    // incremental backup.
    hvBackType_t kind = runOptions.kinds[runOptions.kindIndex < 3 ? runOptions.kindIndex : 0].kind;
    window->ciHideWindow();
    startRun(window);
    delete stats;
    // The sink must exist before the engine object is made, since cgBackupFileSystemTree passes it
    // as the callback's data. A new one keeps an earlier run's figures out.
    stats = new DcgBackupStats(this, session, STAT_OP_BACKUP, 1);
    stats->cgInitBackupStatus();
    stats->cgSetActivityView(activity);
    cgBackupFileSystemTree(kind, &runOptions);
}

void DcgBackupController::cgBackupFileSystemTree(hvBackType_t kind, DcgBaOptions *o)
{
    BackupObj *ba = baNewBackupObj(session, DcgBackupStats::cgBackStatusCallbackInterface, stats);
    const char *nodeName = session ? session->sessGetString(session, NODE_NAME) : nullptr;
    CorrSTable *serverTable = ba ? new_CorrSTable(session, nodeName ? nodeName : "") : nullptr;
    // The server table is not tried without an engine object, so ba is the one thing to release
    // here. The progress window must still hear that the work is complete, or it would stay in its
    // running state.
    if (!ba || !serverTable) {
        if (ba)
            baDeleteBackupObj(ba);
        dcgSpinCursor(0);
        dcgErrorBox(RC_NO_MEMORY);
        if (activity)
            activity->cgActionComplete();
        return;
    }
    baSetCompressStates(ba, uint8(o->compression), int(o->compressAlways));
    if (clientOptions *values = optionObjectP ? optGetOptionP(optionObjectP) : nullptr) {
        // These two go into the shared option object, not into the specification, and keep their
        // new values after the run.
        values->skipntpermissions = o->skipPermissions;
        values->skipntsecuritycrc = o->skipSecurityCrc;
    }
    CorrCTable *clientTable = tree->cgGetCorrTable();
    // An ID left from an earlier run would bypass the fsID == 0 branches below, and with them the
    // lookup on the server.
    dcgBaForgetServerIds(clientTable);
    int rc = tree->cgPrepareNodesForOperation();
    dcgSpinCursor(0);
    fsMountEntry_t *mounts = tree->cgGetMountListP();
    fileSpec_t *spec = nullptr;
    if (rc == 0) {
        spec = fmNewFileSpec("", "", "");
        // A name that did not fit would leave the previous node's specification: nothing runs.
        rc = dcgBaForEachMarked(tree, clientTable, spec, [&](unsigned char nodeType, CorrCInfo_t *entry) -> int {
            int r = 0;
            uint32 fsID = clientTable->ctGetAssociatedFsID(clientTable, entry);
            // This check has to precede dcgBaAddServerFs, which would supply an ID for a file
            // space that has no completion date to compare with.
            if (fsID == 0 && kind == BACK_INCR_BY_DATE) {
                // By date needs the server's completion date: a file space it lacks has none.
                serverTable->ctGetTable(serverTable);
                if (!serverTable->ctFindItem(serverTable, 0, spec->fs)) {
                    return RC_FS_NOT_KNOWN;
                }
            }
            if (fsID == 0)
                r = dcgBaAddServerFs(clientTable, entry, serverTable, session, nodeName, spec, &fsID);
            if (r != 0)
                return r;
            fmSetMountEntry(spec, mounts);
            fmSetfsID(spec, fsID);
            backupSpec_t bs;
            baInitDefaultSpec(&bs, spec, int32(kind));
            bs.dirsOnly = bs.filesOnly = bs.sparseFill = 0;
            dcgBaSpecByNode(&bs, spec, nodeType);
            // A selective run leaves the file space's backup dates alone, and so does an
            // incremental one whose specification is not marked fullIncr. Otherwise a partial run
            // would move the date that a later by-date backup relies on.
            bool recordDates = bs.fullIncr == 1 && (kind == BACK_INCREMENTAL || kind == BACK_INCR_BY_DATE);
            if (recordDates)
                fsIncrDateUpdate(session, fsID, spec->fs, FS_UPD_BACKSTART, nullptr);
            if (kind == BACK_INCREMENTAL) {
                // BA_INV_FILESPACE needs both a volume node and memoryEfficient 0; a directory
                // node with memoryEfficient 0 still gets BA_INV_PERDIR.
                bs.invMode = nodeType == DCG_NODE_VOLUME && o->memoryEfficient == 0 ? BA_INV_FILESPACE : BA_INV_PERDIR;
                fmSetCorrEntry(spec, entry);
                r = int(baIncremental(ba, &bs));
            } else if (kind == BACK_INCR_BY_DATE) {
                corrSInfo_t *se = serverTable->ctFindItem(serverTable, fsID, nullptr);
                if (!se) {
                    r = RC_FS_NOT_KNOWN;
                } else {
                    nfDate last = serverTable->ctGetBackCompleteDate(serverTable, se);
                    fmSetCorrEntry(spec, entry);
                    r = int(baPartIncremental(ba, &bs, &last));
                }
            } else if (kind == BACK_SELECTIVE) {
                r = int(baSelective(ba, &bs));
            }
            // Comes before the test of r, so the sink closes its figures for a failed node as
            // well.
            if (stats)
                stats->cgFinalStats();
            if (r != 0)
                return r;
            // Reached after success alone: a failed or stopped node keeps its new start date
            // without a new completion date.
            if (recordDates)
                fsIncrDateUpdate(session, fsID, spec->fs, FS_UPD_BACKCOMPLETE, nullptr);
            return 0;
        });
    }
    if (activity)
        activity->cgActionComplete();
    SwitchProcess(1);
    dcgRunOutcomeBox(rc, OUTCOME);
    // A run the user stopped or the session ended leaves the selection to try again.
    if (rc == RC_USER_QUIT || rc == RC_FS_NOT_REGISTERED)
        showTreeAfterRun = 1;
    baDeleteBackupObj(ba);
    delete_CorrSTable(serverTable);
    if (spec)
        fmDeleteFileSpec(spec);
}

// Needs no tree or selection window: it works with the controller's own options, a client table of
// its own, and the owner as the window behind the progress display. Entries that cannot run are
// reported and skipped, while an engine failure ends the whole run.
void DcgBackupController::cgBackupDefaultDomain()
{
    if (!dcgBaRunMayStart(this, session, DCG_CG_BACKUP, MSG_NO_BACKUP_CG, BACKUP_CLOSE))
        return;
    startRun(owner);
    clientOptions *values = optionObjectP ? optGetOptionP(optionObjectP) : nullptr;
    // The local file systems are read before domainList is used. A failure ends the run before an
    // engine object or table exists, so there is none to release.
    if (optionObjectP && optionObjectP->priv && optionObjectP->priv->gotAllLocal) {
        RetCode r = optionObjectP->optGetLocalFS(optionObjectP);
        if (r != 0) {
            dcgSpinCursor(0);
            dcgErrorBox(int(r));
            delete tree;
            tree = nullptr;
            if (activity)
                activity->cgActionComplete();
            return;
        }
    }
    if (!values || !values->domainList) {
        dcgSpinCursor(0);
        dcgBox(MSG_EMPTY_DOMAIN, 1);
        if (activity)
            activity->cgActionComplete();
        return;
    }
    if (Trace[TR_GENERAL]) {
        trNlsPrintf(trSrcFile, __LINE__, 21950);
        for (DomainEntry_t *d = values->domainList; d; d = d->nextP)
            trNlsPrintf(trSrcFile, __LINE__, 21951, d->name);
        trPrintf(trSrcFile, __LINE__, "\n");
    }
    delete stats;
    stats = new DcgBackupStats(this, session, STAT_OP_BACKUP, 1);
    stats->cgInitBackupStatus();
    stats->cgSetActivityView(activity);
    BackupObj *ba = baNewBackupObj(session, DcgBackupStats::cgBackStatusCallbackInterface, stats);
    const char *nodeName = session->sessGetString(session, NODE_NAME);
    CorrSTable *serverTable = ba ? new_CorrSTable(session, nodeName ? nodeName : "") : nullptr;
    if (!ba || !serverTable) {
        if (ba)
            baDeleteBackupObj(ba);
        dcgSpinCursor(0);
        dcgErrorBox(RC_NO_MEMORY);
        if (activity)
            activity->cgActionComplete();
        return;
    }
    baSetCompressStates(ba, uint8(options.compression), int(options.compressAlways));
    CorrCTable *clientTable = new_CorrCTable();
    dcgSpinCursor(0);
    // The pool holds the mount entries that the specifications below are pointed at, so it must
    // outlive the loop.
    int32 pool = mpCreate(4);
    fsMountEntry_t *mounts = nullptr;
    if (!clientTable || pool < 0 || fsGetMountEntries(pool, &mounts) != 0) {
        dcgErrorBox(RC_NO_MEMORY);
        if (activity)
            activity->cgActionComplete();
        if (pool >= 0)
            mpDestroy(pool);
        baDeleteBackupObj(ba);
        delete_CorrSTable(serverTable);
        if (clientTable)
            delete_CorrCTable(clientTable);
        return;
    }
    char unusable[NL_MSGTEXT_SIZE];
    nlsprintf(unusable, 11308, "");
    int rc = 0;
    // Kept as a copy because the boxes after the loop name the last file space when its
    // specification is already freed.
    std::string lastName;
    // An entry skipped with its box; when no entry ran, the run ends with that box again.
    std::string skippedText;
    bool anyRan = false;
    char text[NL_MSGTEXT_SIZE];
    // Clearing rc keeps a skipped entry from deciding the outcome of the run. If the domain's one
    // entry is skipped, its box appears here and again after the loop; if another entry ran to its
    // end, the ordinary outcome box follows instead.
    auto skip = [&](const char *message) {
        boxText(message);
        skippedText = message;
        rc = 0;
    };
    for (DomainEntry_t *d = values->domainList; d; d = d->nextP) {
        // The specification belongs to this pass of the loop: whichever way the pass ends, by
        // continue, break or falling through, it has to free it.
        fileSpec_t *spec = parseBackOperand(d->name);
        // A domain entry names a whole file space; a path below one is not a domain entry.
        if (!spec || !spec->fs || !spec->fs[0] || !namesFileSpace(spec)) {
            if (spec)
                fmDeleteFileSpec(spec);
            nlsprintf(text, 1071, d->name);
            skip(text);
            continue;
        }
        lastName = spec->fs;
        fmSetMountEntry(spec, mounts);
        void *id = nullptr;
        RetCode r = clientTable->ctCheckAddFileSpace(clientTable, spec, &id);
        if (r != 0) {
            if (r == RC_PATH_INVALID)
                nlsprintf(text, 1071, spec->fs);
            else
                nlsprintf(text, unsigned(DpsRCMap::ciMap(int(r))), "");
            skip(text);
            fmDeleteFileSpec(spec);
            continue;
        }
        CorrCInfo_t *entry = clientTable->ctFindItem(clientTable, id, nullptr, nullptr);
        const char *type = entry ? clientTable->ctGetFilespaceType(clientTable, entry) : nullptr;
        if (!entry || (entry->hasName == 1 && entry->available == 0)) {
            nlsprintf(text, 1135, spec->fs, spec->fs);
            skip(text);
            fmDeleteFileSpec(spec);
            continue;
        }
        if (!type || !type[0] || strcmp(type, unusable) == 0 || strcmp(type, "Unknown") == 0) {
            nlsprintf(text, 1072, spec->fs);
            skip(text);
            fmDeleteFileSpec(spec);
            continue;
        }
        uint32 fsID = 0;
        ctTempSetFromNode(serverTable, session, nodeName);
        r = serverTable->ctCheckAddFileSpace(serverTable, nullptr, nullptr, &fsID, spec);
        // Without the server's file space the entry cannot run: it is reported and skipped.
        if (r != 0 || fsID == 0) {
            // The call can return 0 and still leave no ID; that case takes RC_FS_NOT_REGISTERED,
            // so that there is a message to show.
            nlsprintf(text, unsigned(DpsRCMap::ciMap(int(r ? r : RetCode(RC_FS_NOT_REGISTERED)))), "");
            skip(text);
            fmDeleteFileSpec(spec);
            continue;
        }
        clientTable->ctSetAssociatedFsID(clientTable, entry, fsID);
        fmSetfsID(spec, fsID);
        backupSpec_t bs;
        baInitDefaultSpec(&bs, spec, BA_FUNC_INCR);
        // There is no tree node to derive these flags from, so they are set by hand, after
        // baInitDefaultSpec so that its defaults do not replace them.
        bs.allInDir = bs.anyWild = bs.subdir = bs.volInfo = bs.fullIncr = bs.noPath = 1;
        bs.dirsOnly = bs.filesOnly = 0;
        dcgAnyMatchName(spec);
        fsIncrDateUpdate(session, fsID, spec->fs, FS_UPD_BACKSTART, nullptr);
        bs.invMode = options.memoryEfficient == 0 ? BA_INV_FILESPACE : BA_INV_PERDIR;
        fmSetCorrEntry(spec, entry);
        anyRan = true;
        skippedText.clear();
        rc = int(baIncremental(ba, &bs));
        if (stats)
            stats->cgFinalStats();
        // The first engine failure ends the run. With entries /a, /b and /c and a failure in /b,
        // /a has its completion date, /b just its start date, and /c is not tried.
        if (rc != 0) {
            fmDeleteFileSpec(spec);
            break;
        }
        fsIncrDateUpdate(session, fsID, spec->fs, FS_UPD_BACKCOMPLETE, nullptr);
        fmDeleteFileSpec(spec);
    }
    if (activity)
        activity->cgActionComplete();
    SwitchProcess(1);
    // rc is 0 both when no entry ran and when the last one was skipped after others had run;
    // anyRan tells the two apart. The next two codes get boxes that name the file space, which
    // dcgRunOutcomeBox is not given.
    if (rc == 0 && !anyRan && !skippedText.empty()) {
        boxText(skippedText.c_str());
    } else if (rc == RC_UNUSABLE_SERVER_NAME) {
        nlsprintf(text, 1135, lastName.c_str(), lastName.c_str());
        boxText(text);
    } else if (rc == DCG_RC_FS_UNUSABLE) {
        nlsprintf(text, 1072, lastName.c_str());
        boxText(text);
    } else {
        dcgRunOutcomeBox(rc, OUTCOME);
        // The default domain has no selection window to come back to.
        if (rc == RC_USER_QUIT || rc == RC_FS_NOT_REGISTERED)
            showTreeAfterRun = 0;
    }
    mpDestroy(pool);
    baDeleteBackupObj(ba);
    delete_CorrSTable(serverTable);
    delete_CorrCTable(clientTable);
}

void DcgBackupController::runClosed()
{
    dcgEndRunViews(failedList, stats, activity);
    if (dcgReshowAfterRun(showTreeAfterRun, window))
        return;
    // Has to be the last step, because the close makes the parent delete this controller. It is
    // reached when dcgReshowAfterRun did not bring the selection window back.
    cgListenToInforms(BACKUP_CLOSE, nullptr);
}
