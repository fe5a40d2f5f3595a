// The restore controller's runs: the selection of the tree through the engine (without query or the classic way), the restartable restores the server keeps, and the final boxes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgdatetm.h"
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/restore/dcgrestctl.h"
#include "client/comgui/run/dcgreststat.h"
#include "client/comgui/restore/dcgrestutil.h"
#include "client/comgui/run/dcgrunbox.h"
#include "client/comgui/run/dcgrunviews.h"
#include "client/comgui/tree/dcgspecname.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/hub/guiseams.h"
#include "common/ba/nqr.h"
#include "common/ba/restbld.h"
#include "common/ba/restobj.h"
#include "common/ba/restrun.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/curestvb.h"
#include "common/fio/fioattr.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/mem/mempool.h"
#include "common/opt/optdflt.h"
#include "common/opt/optobj.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

// Runs a restore from the tree's selection, or resumes or deletes a restartable restore, and
// reports how it ended. Both runs first check the session, then build a stats object and a restore
// object that reports to it, fill a restore specification and hand it to the engine. The tree run
// either queues each selected node's objects for rpDoIt or passes a single node's specification to
// nqrNoQryRestore. The controller's tree, session, stats and activity members are shared by these
// methods. Engine objects are released only after the final box, because that box reads the
// failure count kept in stats.
static const char trSrcFile[] = "restcont";

namespace {
// Final boxes of a run.
enum { MSG_DONE = 5017, MSG_STOPPED = 5015, MSG_NO_MEMORY = 5016, MSG_NO_RESTART = 5147 };
// The outcome boxes bear the restore window's title.
const unsigned short MSG_TITLE = 15490;
const uint8 FUNC_NO_QUERY = 6;
// FOLLOWSYMBOLIC yes; anything else refuses a destination that is a symbolic link.
const int FOLLOW_YES = 1;
// Object type bits of a symbolic link.
const uint16 LINK_MASK = 0x38, LINK_BITS = 0x10;
// The code whose message refuses such a destination.
const int RC_DEST_REFUSED = RC_NOT_A_DIRECTORY;

// Gives null when no option object exists, so callers test the result before they use it.
clientOptions *options() { return optionObjectP ? optGetOptionP(optionObjectP) : nullptr; }
}  // namespace

// Turns the engine's return code into one box. With code 0 the stats decide between the two
// outcomes, so they must still exist when this is called. The no-memory code has a message of its
// own; other codes go to dcgErrorBox.
void DcgRestoreController::finalBox(int rc, hvBool_t fromWindow)
{
    switch (rc) {
    case 0:
        // A run whose objects failed one by one is not a complete restore.
        if (stats && stats->cgGetStatus().failed != 0)
            dcgErrorBox(RC_SOME_NOT_RESTORED, MSG_TITLE);
        else
            dcgBox(MSG_DONE, 3, MSG_TITLE);
        break;
    case RR_CANCEL:
        dcgBox(MSG_STOPPED, 1, MSG_TITLE);
        // A stopped run always comes back to the window.
        if (fromWindow)
            treeAfterRun = 1;
        break;
    case RC_NO_MEMORY: dcgBox(MSG_NO_MEMORY, 1, MSG_TITLE); break;
    default: dcgErrorBox(rc, MSG_TITLE); break;
    }
}

// Summarises the marked nodes for the path decisions. Counting stops at two because the decisions
// only ask whether exactly one node is marked: five marked directories give count 2 with the type
// and filter state of the first. Without a tree the summary stays all zero.
void DcgRestoreController::describeSelection(DRestoreSelection *s)
{
    *s = DRestoreSelection{0, 0, 0};
    if (!tree)
        return;
    // A null node starts the walk; each call then advances it to the next marked node.
    void *node = nullptr;
    while (s->count < 2 && tree->cgGetNextSelection(&node, 0) == 1) {
        if (s->count == 0) {
            s->firstType = tree->cgGetNodeType(node);
            s->firstFiltered = tree->cgNodeIsFiltered(node);
        }
        s->count++;
    }
}

// Answers for a tree and session that need not be the controller's own. A null session counts as
// not offering the function, and a null tree gives an empty selection, so both answer 0.
hvBool_t DcgRestoreController::cgCanUseNoQuery(DcgServerFileSystemTree *t, Sess_o *s, hvBool_t inactive)
{
    // describeSelection reads the tree member, so t is put there for the one call and the member
    // restored straight after. A return between the two would leave the controller on the wrong
    // tree.
    DcgServerFileSystemTree *kept = tree;
    tree = t;
    DRestoreSelection sel;
    describeSelection(&sel);
    tree = kept;
    hvBool_t offers = s && s->sessTestFuncMap && s->sessTestFuncMap(s, FUNC_NO_QUERY) ? 1 : 0;
    return DRestoreUtil::cgNoQueryPath(offers, inactive, trTestVec[TF_DISABLENQR].set ? 1 : 0, sel);
}

// True for exactly one marked directory, the same condition under which cgPreservePath yields the
// no-base value. The session is not consulted. One volume, or two directories, gives 0.
hvBool_t DcgRestoreController::cgCanUseNoBase(DcgServerFileSystemTree *t, Sess_o *)
{
    // The same temporary exchange of the tree member as in cgCanUseNoQuery.
    DcgServerFileSystemTree *kept = tree;
    tree = t;
    DRestoreSelection sel;
    describeSelection(&sel);
    tree = kept;
    return sel.count == 1 && sel.firstType == DCG_NODE_DIRECTORY ? 1 : 0;
}

// Runs the window's restore in fixed stages: session check, destination dialog, engine objects,
// destination check, one specification per node, the run, the final box, then release. Each early
// return has to undo just what the stages before it set up.
void DcgRestoreController::cgPerformRestoreBasedOnTree()
{
    if (!tree || !window || !tree->cgIsSelMatching())
        return;
    // Starts from the general setting; finalBox may later raise it to 1 when the run is stopped.
    treeAfterRun = dcgTreeViewAfterRun();
    dcgSpinCursor(1);
    // A missing session is reported through the no-memory code, so the one test below covers both
    // cases.
    RetCode check = session ? CheckSession(session, 0) : RetCode(RC_NO_MEMORY);
    dcgSpinCursor(0);
    if (check != 0) {
        dcgErrorBox(int(check));
        cgListenToInforms(RESTORE_CLOSE, nullptr);
        return;
    }
    GuiPrompts *prompts = guiPrompts();
    // Leaving here needs no cleanup: the window is still shown and nothing has been allocated.
    // Missing prompts count as a cancel.
    if (!prompts || prompts->ciDoRestoreDestination(&destOptions, window) == PROMPT_CANCEL)
        return;
    dcgSpinCursor(1);
    window->ciHideWindow();

    fileSpec_t *source = fmNewFileSpec("", "", "");
    fileSpec_t *dest = nullptr;
    if (!activity)
        activity = new DcgActivityController(this);
    activity->cgCreateActivityWindow(ACTIVITY_RESTORE_KIND, window);
    // The restore object receives stats as its callback data, so a new stats object is made before
    // it, and the exits below delete the restore object before stats.
    delete stats;
    stats = new DcgRestoreStats(this, session, RSTAT_OP_RESTORE, 1, tree->cgGetCorrTable());
    RestoreObj *obj = source ? new_RestoreObj(session, RM_COPY_BACKUP, DcgRestoreStats::cgRestStatusCallbackInterface, stats)
                             : nullptr;
    // obj is not even tried without source, so either one may be null here and each is tested
    // before its release.
    if (!source || !obj) {
        dcgSpinCursor(0);
        dcgBox(uint16(DpsRCMap::ciMap(RC_NO_MEMORY)), 1);
        if (obj)
            delete_RestoreObj(obj);
        if (source)
            fmDeleteFileSpec(source);
        cgListenToInforms(RESTORE_CLOSE, nullptr);
        return;
    }
    // Described once, so that the preserve-path value and the choice of path below rest on the
    // same selection.
    DRestoreSelection selection;
    describeSelection(&selection);
    int preservePath = DRestoreUtil::cgPreservePath(&destOptions, selection);

    int rc = 0;
    // With toOriginal set, dest stays null and is passed on as null for each node.
    if (!destOptions.toOriginal) {
        // The destination names a directory to restore into, the way a command-line operand
        // ending in the delimiter does.
        char operand[RESTDEST_PATH_SIZE + 2];
        // At most 1023 characters are copied, so the added "/" and the terminator still fit in the
        // 1026 bytes of operand. "/home/u" becomes "/home/u/", and an empty path becomes "/".
        size_t n = strnlen(destOptions.destPath, sizeof destOptions.destPath - 1);
        memcpy(operand, destOptions.destPath, n);
        operand[n] = '\0';
        if (n == 0 || operand[n - 1] != '/')
            strcat(operand, "/");
        dest = parseDestOperand(operand);
        if (!dest) {
            // The parser's own code is preferred; the general one makes sure that a failed parse
            // never leaves rc at 0.
            rc = fmParseLastRc() ? int(fmParseLastRc()) : int(RC_INVALID_PARM);
        } else {
            // A last component that is only the delimiter is emptied, so that dest carries no name
            // of its own.
            if (dest->ll && strcmp(dest->ll, "/") == 0)
                fmSetFileName(dest, "");
            clientOptions *o = options();
            Attrib attr{};
            // The link test works on a duplicate because it moves a path component into the name,
            // which dest must not see.
            fileSpec_t *probe = fmFileSpecDup(dest);
            if (probe && dest->hl && dest->hl[0]) {
                // The destination directory itself: its last component becomes the name.
                const char *slash = strrchr(dest->hl, '/');
                // For "/home/u" the parent is "/home" and the name "/u", delimiter included. For
                // "/u" the parent is empty. Without a slash the whole text becomes the name.
                std::string parentPath(dest->hl, slash ? size_t(slash - dest->hl) : 0);
                fmSetPathName(probe, parentPath.c_str());
                fmSetFileName(probe, slash ? slash : dest->hl);
            }
            // Missing options count as not following links. When the attributes cannot be read, as
            // for a directory that does not exist yet, the destination is not taken for a link and
            // the run goes on.
            bool isLink = probe && (!o || o->followsymbolic != FOLLOW_YES) && fioGetAttrib(probe, &attr, 0) == 0 &&
                          (attr.objType & LINK_MASK) == LINK_BITS;
            if (probe)
                fmDeleteFileSpec(probe);
            // Refusal undoes the whole setup. The activity view is detached from stats before
            // either is deleted, and both members are set to null so that the next run makes new
            // ones.
            if (isLink) {
                stats->cgInitRestoreStatus(15183);
                stats->cgSetActivityView(activity);
                activity->cgHideActivity();
                dcgSpinCursor(0);
                window->ciShowWindow();
                dcgErrorBox(RC_DEST_REFUSED);
                delete_RestoreObj(obj);
                fmDeleteFileSpec(source);
                fmDeleteFileSpec(dest);
                stats->cgDestroyActivityView();
                delete stats;
                stats = nullptr;
                delete activity;
                activity = nullptr;
                return;
            }
        }
    }
    // rc is nonzero here only when the operand did not parse, so dest is null and needs no
    // release.
    if (rc != 0) {
        dcgSpinCursor(0);
        window->ciShowWindow();
        delete_RestoreObj(obj);
        fmDeleteFileSpec(source);
        delete stats;
        stats = nullptr;
        delete activity;
        activity = nullptr;
        dcgErrorBox(rc);
        return;
    }

    stats->cgInitRestoreStatus(15183);
    stats->cgSetActivityView(activity);
    DcgRestOptions *shown = window->ciGetOptions();
    // The window's current options win; the controller's own record serves when the window has
    // none. The run works on a copy.
    DcgRestOptions runOptions = shown ? *shown : restOptions;
    unsigned char replaceMode = 0;
    char replaceKind = 0;
    DRestoreUtil::cgMapReplaceOption(&runOptions, replaceMode, replaceKind);
    if (clientOptions *o = options()) {
        o->skipntpermissions = runOptions.skipNtPermissions;
        o->skipntsecuritycrc = runOptions.skipNtSecurityCrc;
    }
    dcgSpinCursor(1);
    // The same decision as in cgCanUseNoQuery, here with the stored nqrCapable in place of a fresh
    // question to the session. It holds for one node at most, which the single specification used
    // after the loop relies on.
    hvBool_t noQuery = DRestoreUtil::cgNoQueryPath(nqrCapable, showInactive, trTestVec[TF_DISABLENQR].set ? 1 : 0,
                                                   selection);
    restSpec_t spec;
    memset(&spec, 0, sizeof spec);
    // Tells the code after the loop whether spec was ever initialised; until then it must not
    // reach the engine.
    bool specMade = false;
    // Owns each source specification until the end of the run. The first one, made above, is
    // included, so the variable source never needs a release of its own.
    std::vector<fileSpec_t *> sources{source};
    unsigned char lastKind = 0;
    rc = tree->cgPrepareNodesForOperation();
    CorrSTable *table = tree->cgGetCorrTable();
    if (rc == 0) {
        void *node = nullptr;
        // On the classic path each pass adds a node's objects to obj, and rpDoIt restores them
        // together after the loop. Any failure leaves the loop with rc set, so a partly built list
        // is not run.
        while (tree->cgGetNextSelection(&node, 0) == 1) {
            unsigned char kind = 0;
            void *fsIndex = nullptr;
            // Each node's names in a specification of their own: the restore specification
            // keeps its copies in that specification's pool, which lives to the end of the run.
            fileSpec_t *nodeSource = fmNewFileSpec("", "", "");
            if (!nodeSource) {
                rc = RC_NO_MEMORY;
                break;
            }
            sources.push_back(nodeSource);
            source = nodeSource;
            // A name that does not fit would leave the previous node's names in the
            // specification: the run stops before anything is restored.
            rc = int(tree->cgGetAsFileSpec(node, source, &kind, &fsIndex));
            if (rc != 0)
                break;
            lastKind = kind;
            // Without a table entry no file space ID is set and the full name stays empty.
            auto *entry = static_cast<corrSInfo_t *>(fsIndex);
            const char *fsName = "";
            if (table && entry) {
                fmSetfsID(source, table->ctGetfsID(table, entry));
                const char *n = table->ctGetFilespaceName(table, entry);
                fsName = n ? n : "";
            }
            if (kind == DCG_NODE_VOLUME || kind == DCG_NODE_DIRECTORY)
                dcgAnyMatchName(source);
            // Defaults are set anew for each node, so the run's choices are written after this
            // call and before rmInitFinalSpec. specMade is set even when the call fails, so the
            // classic path then still reaches rpAbort.
            rc = int(rmInitDefaultSpec(obj, &spec, source, dest, RM_KIND_RESTORE));
            specMade = true;
            if (rc != 0)
                break;
            snprintf(spec.fsFullName, sizeof spec.fsFullName, "%s", fsName);
            spec.replace = replaceMode;
            spec.replaceMode = uint8(replaceKind);
            spec.filesOnly = runOptions.filesOnly;
            spec.dirsOnly = runOptions.dirsOnly;
            spec.ifNewer = runOptions.ifNewer;
            spec.inactive = showInactive;
            spec.preservePath = uint32(preservePath);
            spec.noQuery = noQuery;
            // The point in time is passed on only when nqrCapable is set, though it then applies
            // to either path. With pitOn at 0 no date is converted.
            if (nqrCapable) {
                spec.pitDateGiven = pitOn;
                if (pitOn) {
                    hvDate_t when = pitDate->cgGetDateTime();
                    dateHvdateToNfdate(&when, &spec.pitDate);
                }
            }
            Attrib *attrib = nullptr;
            ServerAttrib *serverAttrib = nullptr;
            // spec is reused from node to node, so each branch writes all five flags. A volume
            // sets them all, a directory leaves out volInfo and wholeFs, and a file sets none but
            // takes its attributes from the tree's node data.
            if (kind == DCG_NODE_VOLUME) {
                spec.subdir = spec.volInfo = spec.wholeFs = spec.wildcard = spec.allFiles = 1;
            } else if (kind == DCG_NODE_DIRECTORY) {
                spec.subdir = spec.wildcard = spec.allFiles = 1;
                spec.volInfo = spec.wholeFs = 0;
            } else {
                spec.subdir = spec.volInfo = spec.wholeFs = spec.wildcard = spec.allFiles = 0;
                auto *data = static_cast<DcgFileNode *>(tree->cgGetDataItem(node));
                attrib = data ? data->attrib : nullptr;
                serverAttrib = data ? data->serverAttrib : nullptr;
            }
            rc = int(rmInitFinalSpec(obj, &spec));
            if (rc != 0)
                break;
            // Only the classic path collects objects here. A file node without both attribute
            // records cannot be listed and ends the loop with RC_NOTHING_FOUND.
            if (!noQuery) {
                if (kind == DCG_NODE_VOLUME || kind == DCG_NODE_DIRECTORY)
                    rc = int(rpBuildRestList(obj, &spec));
                else if (attrib && serverAttrib)
                    rc = int(rpBuildOneFile(obj, &spec, RM_COPY_BACKUP, attrib, serverAttrib));
                else
                    rc = RC_NOTHING_FOUND;
                if (rc != 0)
                    break;
            }
        }
    }
    dcgSpinCursor(0);
    if (rc == 0 && specMade) {
        // Records the path taken, 1 for no query and 0 for classic, just before the engine starts.
        lastPath = noQuery ? 1 : 0;
        rc = noQuery ? int(nqrNoQryRestore(obj, &spec)) : int(rpDoIt(obj, &spec));
        // Without query the marked directory was only made for its contents: now it comes back
        // itself, with its own mode, owner and times, as the classic list restores it.
        if (rc == 0 && noQuery && lastKind == DCG_NODE_DIRECTORY) {
            rc = int(rpBuildRestorePointDir(obj, &spec));
            if (rc == 0)
                rc = int(rpDoIt(obj, &spec));
        }
        // Must come before finalBox, which reads the failure count. It runs whether the engine
        // succeeded or not.
        stats->cgFinalStats();
    } else if (specMade && !noQuery) {
        // Drops what the classic path had gathered before the failure. The path without query
        // builds no list in the loop, so it has nothing to drop here.
        rpAbort(obj, &spec);
    }
    if (session && session->sessFlushEvent)
        session->sessFlushEvent(session);
    activity->cgActionComplete();
    SwitchProcess(1);
    // After an engine run or a failed preparation alike, the outcome is told here, while stats and
    // obj still exist.
    finalBox(rc, 1);
    // The restore object goes before the specifications it was given. stats and activity stay with
    // the controller; the next run replaces stats and reuses activity.
    delete_RestoreObj(obj);
    // The specification's copies go with the pools they live in.
    for (fileSpec_t *s : sources)
        fmDeleteFileSpec(s);
    // One destination served all the nodes, so it is released once, outside the loop.
    if (dest)
        fmDeleteFileSpec(dest);
}

// Shows the restart entries and returns the dialog's answer. On 0 or RESTART_DELETE, chosen points
// to an entry that still belongs to list, so the caller must keep list until it has finished with
// the entry.
int DcgRestoreController::cgChooseRestartSession(RestartList_t *list, RestartEntry_t **chosen)
{
    // The rows live in this pool and are freed with it in one step. A negative number means that
    // no pool was made, so there is none to destroy.
    int32 pool = mpCreate(4);
    LinkedList_t *rows = pool >= 0 ? new_LinkedList(nullptr) : nullptr;
    if (pool < 0 || !rows) {
        if (pool >= 0)
            mpDestroy(pool);
        return RC_NO_MEMORY;
    }
    uint16 count = list->GetNumEntries(list);
    for (uint32 i = 0; i < count; i++) {
        RestartEntry_t *e = list->GetItemAt(list, i);
        auto *row = e ? static_cast<RestartSessionRow *>(mpAlloc(pool, sizeof(RestartSessionRow))) : nullptr;
        // An entry that is missing or finds no memory is left out instead of ending the dialog.
        // Rows carry the list position i, so with entry 1 left out the next row still says 2.
        if (!row)
            continue;
        DRestoreUtil::cgRestartRow(row, i, e);
        rows->llInsertAtBottom(rows, row);
    }
    unsigned int index = 0;
    GuiPrompts *prompts = guiPrompts();
    int answer = prompts ? prompts->ciDoRestartable(rows, &index, hubView) : 101;
    if (answer == 0 || answer == RESTART_DELETE) {
        // The index comes back from the dialog: only a row of the list names an entry.
        *chosen = index < count ? list->GetItemAt(list, index) : nullptr;
        if (!*chosen)
            answer = PROMPT_CANCEL;
    }
    // The list goes before the pool that holds its rows. The chosen entry is untouched, as it
    // lives in neither.
    delete_LinkedList(rows);
    mpDestroy(pool);
    return answer;
}

// Returns the engine's result for a resumed or deleted restore, RESTART_NOT_CHOSEN when the dialog
// ends without a choice, and -1 when the session check fails or there is nothing to restart.
int DcgRestoreController::cgDoRestartable()
{
    restSpec_t spec;
    // Zeroed at once because release() destroys spec on each exit below, even when
    // rmInitDefaultSpec was never reached.
    memset(&spec, 0, sizeof spec);
    dcgSpinCursor(1);
    RetCode check = session ? CheckSession(session, 0) : RetCode(RC_NO_MEMORY);
    dcgSpinCursor(0);
    if (check != 0) {
        // -1 makes the application controller drop this controller.
        dcgErrorBox(int(check));
        return -1;
    }
    const char *node = session->sessGetString(session, SATTR_ACCESSNODE);
    const char *owner = session->sessGetString(session, SATTR_ACCESSOWNER);
    delete stats;
    stats = new DcgRestoreStats(this, session, RSTAT_OP_RESTORE, 1, nullptr);
    RestartList_t *list = new_RestartList();
    CorrSTable *table = new_CorrSTable(session, node ? node : "");
    RestoreObj *obj = new_RestoreObj(session, RM_COPY_BACKUP, DcgRestoreStats::cgRestStatusCallbackInterface, stats);
    // Shared by the exits from here on. It captures by reference, so it sees the current pointers
    // and spec, and it skips whatever could not be made. entry points into list and must not be
    // used after it.
    auto release = [&] {
        if (obj)
            delete_RestoreObj(obj);
        if (list)
            delete_RestartList(list);
        if (table)
            delete_CorrSTable(table);
        rmDestroyRestSpec(&spec);
    };
    if (!list || !table || !obj) {
        dcgBox(uint16(DpsRCMap::ciMap(RC_NO_MEMORY)), 1);
        release();
        return RC_NO_MEMORY;
    }
    rmInitDefaultSpec(obj, &spec, nullptr, nullptr, RM_KIND_RESTORE);
    RetCode rc = rmGetRestartList(session, node ? node : "", owner ? owner : "", list);
    if (rc != 0) {
        // A list that could not be read is said, not passed over in silence.
        if (rc == RC_NOTHING_FOUND)
            dcgBox(MSG_NO_RESTART, 1);
        else if (rc == RetCode(-1))
            dcgBox(uint16(DpsRCMap::ciMap(RC_NO_MEMORY)), 1);
        else
            dcgErrorBox(int(rc));
        release();
        return rc == RC_NOTHING_FOUND ? -1 : int(rc);
    }
    RestartEntry_t *entry = nullptr;
    int answer = cgChooseRestartSession(list, &entry);
    int result;
    if (answer == 0) {
        if (!activity)
            activity = new DcgActivityController(this);
        activity->cgCreateActivityWindow(ACTIVITY_RESTORE_KIND, hubView);
        stats->cgInitRestoreStatus(15183);
        stats->cgSetActivityView(activity);
        // The default specification is given up first, since rmInitRestartObjs fills the same
        // record from the entry. release() later destroys the new contents.
        rmDestroyRestSpec(&spec);
        result = int(rmInitRestartObjs(obj, &spec, entry, table));
        if (result == 0) {
            // A restartable restore is resumed without query, so lastPath is 1; it stays unchanged
            // when the setup fails.
            lastPath = 1;
            result = int(nqrNoQryRestore(obj, &spec));
        }
        if (session->sessFlushEvent)
            session->sessFlushEvent(session);
        activity->cgActionComplete();
        stats->cgFinalStats();
        SwitchProcess(1);
        // The 0 says that no restore window started this run, so a stop does not change
        // treeAfterRun.
        finalBox(result, 0);
    } else if (answer == RESTART_DELETE) {
        // entry cannot be null here: cgChooseRestartSession turns a choice without an entry into a
        // cancel. The saved restore is named by its word and start date.
        result = int(cuCancelRestore(session, entry->word, &entry->startDate));
        // A delete the server refused must not look done.
        if (result != 0)
            dcgErrorBox(result);
    } else if (answer == RC_NO_MEMORY) {
        dcgBox(uint16(DpsRCMap::ciMap(RC_NO_MEMORY)), 1);
        result = RC_NO_MEMORY;
    } else {
        result = RESTART_NOT_CHOSEN;
    }
    release();
    return result;
}
