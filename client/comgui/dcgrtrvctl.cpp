// The retrieve controller: its records, window and tree, the informs that serve them, and the run that retrieves the marked archive copies to their place or elsewhere.
#include "client/comgui/dcgrtrvctl.h"
#include <cstdio>
#include <string>
#include "client/comgui/dcgactivity.h"
#include "client/comgui/dcgappctl.h"
#include "client/comgui/dcgappst.h"
#include "client/comgui/dcgbackctl.h"
#include "client/comgui/dcgrcmap.h"
#include "client/comgui/dcgrestdst.h"
#include "client/comgui/dcgreststat.h"
#include "client/comgui/dcgrtrvtree.h"
#include "client/comgui/dcgrunviews.h"
#include "client/comgui/dcgstatus.h"
#include "client/comgui/dcgtreeroot.h"
#include "client/comgui/dcursor.h"
#include "client/comgui/guiseams.h"
#include "common/ba/restbld.h"
#include "common/ba/restobj.h"
#include "common/ba/restrun.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/opt/optdflt.h"
#include "common/opt/optids.h"
#include "common/opt/optobj.h"
#include "common/opt/optsrvr.h"
#include "common/ut/hvrc.h"
#include "common/ut/strutils.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "dcgrtrvctl.cpp";

namespace {
// The outcome boxes and the status text a run starts with.
enum { MSG_DONE = 5024, MSG_STOPPED = 5022, MSG_NO_MEMORY = 5023, MSG_STARTING = 15183 };

// Without a prompts object no box appears and the answer is 0, so a run still goes through its
// cleanup when there is nothing to show messages with.
int box(unsigned short msgno, int kind)
{
    GuiPrompts *p = guiPrompts();
    return p ? p->alertNLS(msgno, kind, nullptr) : 0;
}

// The engine's return code is first mapped to a message number; callers pass the raw code, not a
// number from the enum above.
void errorBox(int rc) { box(uint16(DpsRCMap::ciMap(rc)), 1); }

// Turns the file name of spec into the delimiter followed by the match-anything pattern, so that
// the specification covers whatever lies below its directory. A specification with no delimiter of
// its own gets '/'. The pattern is appended only if setting the name succeeded.
RetCode anyMatchName(fileSpec_t *spec)
{
    char delim[2] = {spec->dirDelimiter ? spec->dirDelimiter : '/', '\0'};
    RetCode rc = fmSetFileName(spec, delim);
    return rc ? rc : fmConCat(spec, gStrOSAnyMatch, FM_CONCAT_NAME);
}

// The engine's replace bytes of the options record: the REPLACE value (1 prompt, 2 yes, 3 no,
// 4 all) and the overwrite kind (1 for yes, 2 for all, else 0).
void mapReplaceOption(const DcgRestOptions &o, uint8 &replace, uint8 &overwrite)
{
    // The prompt wins over the other two flags, and replaceAll counts only together with replace.
    // With replacePrompt 0, replace 1 and replaceAll 1 the result is 4 and overwrite 2; with
    // replace 0 and replaceAll 1 it is 3 and overwrite 0.
    replace = o.replacePrompt ? RM_REPLACE_PROMPT
              : o.replace     ? (o.replaceAll ? RM_REPLACE_ALL : RM_REPLACE_YES)
                              : RM_REPLACE_NO;
    overwrite = replace == RM_REPLACE_YES ? RM_OVERWRITE_YES
                : replace == RM_REPLACE_ALL ? RM_OVERWRITE_READONLY
                                            : RM_OVERWRITE_NO;
}
}  // namespace

DcgRetrieveController::DcgRetrieveController(DcgBaseController *p, GuiApp *app, GuiWindow *hub, Sess_o *s)
    : parent(p), application(app), hubView(hub), window(nullptr), activity(nullptr), failedList(nullptr),
      restOptions(), destOptions(), tree(nullptr), stats(nullptr), session(s), operation(FUNC_RETRIEVE),
      treeAfterRun(dcgTreeViewAfterRun())
{
    cgSetDefaultOptions();
}

DcgRetrieveController::~DcgRetrieveController()
{
    // The order matters: the statistics were given the tree's correlation table and the window's
    // list boxes were filled from the tree, so both go before the tree is deleted.
    dcgDestroyRunViews(failedList, stats, activity);
    GuiWindows *factory = guiWindows();
    if (window) {
        if (factory)
            factory->destroyWindow(window);
        window = nullptr;
    }
    delete tree;
    tree = nullptr;
}

// Splits the single REPLACE value into the three flags that mapReplaceOption later joins again: 4
// sets replace and replaceAll, 2 sets replace alone, and 3 sets none. Without an option object the
// value is 0, which also sets none and so ends up as 3, no replacing.
void DcgRetrieveController::cgSetDefaultOptions()
{
    clientOptions *values = optionObjectP ? optGetOptionP(optionObjectP) : nullptr;
    restOptions = DcgRestOptions();
    restOptions.operation = uint32_t(operation);
    restOptions.filesAndDirs = 1;
    int replace = values ? int(values->replace) : 0;
    restOptions.replacePrompt = replace == RM_REPLACE_PROMPT ? 1 : 0;
    restOptions.replace = replace == RM_REPLACE_YES || replace == RM_REPLACE_ALL ? 1 : 0;
    restOptions.replaceAll = replace == RM_REPLACE_ALL ? 1 : 0;
    long sum = 0;
    struct Forced {
        uint16 id;
        uint32_t bit;
    } const forcedOptions[] = {{OPT_REPLACE, RESTOPT_FORCED_REPLACE}, {OPT_IFNEWER, RESTOPT_FORCED_IFNEWER}};
    // A failed query leaves the option's bit clear, so the option counts as not forced. The codes
    // are only added up for the log line: failures of 5 and 7 would be logged as 12.
    for (const Forced &f : forcedOptions) {
        int forced = 0;
        RetCode rc = optionObjectP ? optIsOptServerForced(optionObjectP, f.id, &forced) : 0;
        sum += long(rc);
        if (rc == 0 && forced)
            restOptions.forcedMask |= f.bit;
    }
    if (sum != 0)
        trLogPrintf(trSrcFile, __LINE__, 0, "Error %d obtaining server force setting for options.\n", int(sum));
    // Until the user chooses otherwise, copies go back to their original place, and the subtree
    // path is what is kept for a destination elsewhere.
    destOptions = DcgRestoreDestOptions();
    destOptions.operation = FUNC_RETRIEVE;
    destOptions.toOriginal = 1;
    destOptions.subtreePath = 1;
}

// Answers 1 only when exactly one node is selected and it is a directory. The second
// cgGetNextSelection must find nothing: two marked directories give 0, and so does a single marked
// file.
int DcgRetrieveController::cgCanUseNoBase(DcgServerFileSystemTree *t, Sess_o *)
{
    if (!t)
        return 0;
    void *node = nullptr;
    if (t->cgGetNextSelection(&node, 0) != 1 || t->cgGetNodeType(node) != DCG_NODE_DIRECTORY)
        return 0;
    return t->cgGetNextSelection(&node, 0) == 0 ? 1 : 0;
}

void DcgRetrieveController::spin(hvBool_t on)
{
    if (auto *cursor = static_cast<DCursor *>(gSoup[GSOUP_CURSOR]))
        cursor->ciSpinCursor(on);
}

void DcgRetrieveController::cgPrepareRetrieveTree()
{
    // The member is overwritten without deleting an earlier tree, so this may run only when none
    // is held; open calls it just after making a new window.
    tree = new DcgServerRtrvFileSystemTree(session, FUNC_RETRIEVE);
    tree->cgSetController(this);
    // The node whose archive is shown: the one chosen (this node's own unless another was).
    dcgRootMachine(tree, session, SATTR_ACCESSNODE);
    if (window) {
        window->ciInitializeOptions(&restOptions);
        window->ciInitializeWindowItems();
        window->ciInitializeListboxes(tree);
    }
}

void DcgRetrieveController::open()
{
    // A second open request only raises the existing window, which keeps its tree and the marks in
    // it.
    if (window) {
        window->ciWindowToFront();
        return;
    }
    GuiWindows *factory = guiWindows();
    window = factory ? factory->createRetrieveWindow() : nullptr;
    if (!window)
        return;
    window->ciSetController(this);
    cgPrepareRetrieveTree();
}

void DcgRetrieveController::close()
{
    // Nothing the window still delivers may reach this controller, which its parent deletes.
    dcgCloseSelection(application, window, tree);
    if (parent)
        parent->cgListenToInforms(APP_CLOSE_RETRIEVE, this);
}

void DcgRetrieveController::cgPerformRetrieveBasedOnTree()
{
    // An inform may arrive with nothing usable selected; the run then ends silently, before any
    // dialog or engine call.
    if (!tree || !window || !tree->cgIsSelMatching())
        return;
    spin(1);
    const uint32 specKind = operation == FUNC_ARCHIVE_DELETE ? RM_KIND_ARCHDEL : RM_KIND_RETRIEVE;
    // The session is checked before the user is asked for a destination. A missing session is
    // reported as a memory shortage, and either failure closes the whole controller.
    RetCode check = session ? CheckSession(session, 0) : RetCode(RC_NO_MEMORY);
    if (check != 0) {
        errorBox(int(check));
        cgListenToInforms(RTRV_CLOSE, nullptr);
        spin(0);
        return;
    }
    // Only a retrieve has a destination to ask for. The cursor stops spinning while the dialog is
    // up; the answer 101, or no prompts object, leaves the selection window open as it was.
    if (operation == FUNC_RETRIEVE) {
        spin(0);
        GuiPrompts *p = guiPrompts();
        if (!p || p->ciDoRestoreDestination(&destOptions, window) == 101)
            return;
    }
    // Elsewhere: the destination directory as hvkc takes it; a path that cannot be one stops
    // here, before anything is read or written.
    fileSpec_t *destination = nullptr;
    if (!destOptions.toOriginal && specKind == RM_KIND_RETRIEVE) {
        // The trailing delimiter marks the path as a directory: "/home/a" becomes "/home/a/", an
        // empty path becomes "/", and "/home/a/" stays unchanged.
        std::string path = destOptions.destPath;
        if (path.empty() || path.back() != '/')
            path += '/';
        destination = parseDestOperand(path.c_str());
        if (!destination) {
            // The parser may have failed without leaving a code, so RC_PATH_INVALID stands in and
            // the box still names an error.
            RetCode why = fmParseLastRc();
            errorBox(int(why ? why : RetCode(RC_PATH_INVALID)));
            return;
        }
        // When the parse leaves a bare delimiter as the last part, the file name is emptied, so
        // that the destination names a directory alone.
        char delim[2] = {destination->dirDelimiter ? destination->dirDelimiter : '/', '\0'};
        if (destination->ll && std::string(destination->ll) == delim)
            fmSetFileName(destination, "");
    }
    // The checks that return to an open selection window end here. From now on the window is
    // hidden, and it comes back, if at all, through runClosed.
    spin(1);
    window->ciHideWindow();
    fileSpec_t *source = fmNewFileSpec("", "", "");
    if (!activity)
        activity = new DcgActivityController(this);
    activity->cgCreateActivityWindow(ACTIVITY_RESTORE_KIND, window);
    // Each run gets new statistics, so no figures carry over. They must exist before the engine
    // object, which receives them as the user pointer of its callback, and must outlive it.
    delete stats;
    stats = new DcgRestoreStats(this, session, operation, 1, tree->cgGetCorrTable());
    RestoreObj *restoreObj = new_RestoreObj(session, RM_COPY_ARCHIVE, DcgRestoreStats::cgRestStatusCallbackInterface,
                                            stats);
    // Either allocation may have failed alone, so each object is released only if it was made. The
    // statistics and activity objects stay with the controller, whose destructor disposes of them.
    if (!source || !restoreObj) {
        errorBox(RC_NO_MEMORY);
        if (restoreObj)
            delete_RestoreObj(restoreObj);
        if (source)
            fmDeleteFileSpec(source);
        if (destination)
            fmDeleteFileSpec(destination);
        cgListenToInforms(RTRV_CLOSE, nullptr);
        spin(0);
        return;
    }
    // Whether the selection is one lone directory affects how much of the path is kept, so this is
    // settled for the whole run before the nodes are walked.
    int preservePath = cgDestPreservePath(&destOptions, cgCanUseNoBase(tree, session) == 1);
    stats->cgInitRestoreStatus(MSG_STARTING);
    stats->cgSetActivityView(activity);
    int rc = runSelection(restoreObj, source, destination, preservePath, specKind);
    if (activity)
        activity->cgActionComplete();
    SwitchProcess(1);
    // The box tells the outcome, but the selection window is not shown again here; that waits for
    // ACTIVITY_CLOSE. A run stopped by the user sets treeAfterRun, which runClosed passes on when
    // it decides about reshowing the window.
    switch (rc) {
    case 0: box(MSG_DONE, 3); break;
    case RC_USER_QUIT:
        box(MSG_STOPPED, 1);
        treeAfterRun = 1;
        break;
    case RC_NO_MEMORY: box(MSG_NO_MEMORY, 1); break;
    default: errorBox(rc); break;
    }
    delete_RestoreObj(restoreObj);
    fmDeleteFileSpec(source);
    if (destination)
        fmDeleteFileSpec(destination);
}

// Works in two stages: first each selected node is turned into a specification and added to the
// engine object, then one rpDoIt carries out the whole lot. The first error ends the loop and is
// returned. The caller keeps ownership of the engine object and both file specifications.
int DcgRetrieveController::runSelection(void *engine, void *sourceData, void *destData, int preservePath,
                                        uint32 specKind)
{
    RestoreObj *restoreObj = static_cast<RestoreObj *>(engine);
    fileSpec_t *source = static_cast<fileSpec_t *>(sourceData);
    fileSpec_t *destination = static_cast<fileSpec_t *>(destData);
    // The window's current choices count, with the controller's defaults as fallback. Taking a
    // copy gives every node of the run the same options.
    DcgRestOptions options = window->ciGetOptions() ? *window->ciGetOptions() : restOptions;
    uint8 replace = 0, overwrite = 0;
    mapReplaceOption(options, replace, overwrite);
    spin(1);
    CorrSTable *table = tree->cgGetCorrTable();
    int rc = tree->cgPrepareNodesForOperation();
    restSpec_t spec{};
    bool specMade = false;
    if (rc == 0) {
        void *node = nullptr;
        while (tree->cgGetNextSelection(&node, 0) == 1) {
            spin(1);
            unsigned char kind = 0;
            void *fsIndex = nullptr;
            // A name that could not be built must not leave the previous node's names in the
            // specification.
            rc = int(tree->cgGetAsFileSpec(node, source, &kind, &fsIndex));
            if (rc != 0)
                break;
            // The engine needs the file space ID, which is found only through the correlation
            // table; a node without an entry there stops the run.
            if (!fsIndex || !table) {
                rc = RC_FS_NOT_REGISTERED;
                break;
            }
            fmSetfsID(source, table->ctGetfsID(table, static_cast<corrSInfo_t *>(fsIndex)));
            // Frees the previous node's specification before the next one is built in the same
            // variable. The last one is left alive, because rpDoIt or rpAbort still needs it after
            // the loop.
            if (specMade)
                rmDestroyRestSpec(&spec);
            rc = int(rmInitDefaultSpec(restoreObj, &spec, source, destination, specKind));
            // Set before the code is tested, so that a specification whose initialization failed
            // is also aborted and destroyed below.
            specMade = true;
            if (rc != 0)
                break;
            char description[RTRV_DESCR_SIZE];
            tree->cgGetDescription(node, description, nullptr);
            spec.filesOnly = options.filesOnly;
            spec.dirsOnly = options.dirsOnly;
            spec.preservePath = uint32(preservePath);
            spec.replace = replace;
            spec.replaceMode = overwrite;
            spec.ifNewer = options.ifNewer;
            strCopyTrunc(spec.description, sizeof spec.description, description);
            DcgFileNode *data = static_cast<DcgFileNode *>(tree->cgGetDataItem(node));
            // A volume or description node stands for a whole file space, so volume information
            // and subdirectories are included and the name matches anything.
            if (kind == DCG_NODE_VOLUME || kind == DCG_NODE_DESCRIPTION) {
                spec.subdir = spec.volInfo = spec.wholeFs = spec.wildcard = spec.allFiles = 1;
                rc = int(anyMatchName(spec.source));
            } else if (kind == DCG_NODE_DIRECTORY) {
                // A directory takes its subtree in the same way, but without the volume
                // information and not as a whole file space.
                spec.subdir = spec.wildcard = spec.allFiles = 1;
                spec.volInfo = spec.wholeFs = 0;
                rc = int(anyMatchName(spec.source));
            } else {
                // A single file is matched by its exact name, so every widening flag is cleared.
                spec.subdir = spec.volInfo = spec.wholeFs = spec.wildcard = spec.allFiles = 0;
            }
            if (rc != 0)
                break;
            // Finalizing comes after the flags and the name pattern are set and before the list is
            // built from them.
            rc = int(rmInitFinalSpec(restoreObj, &spec));
            if (rc != 0)
                break;
            // The tree node already holds a file's attributes, so the file is added directly; for
            // the other kinds the engine builds the list from the specification.
            if (kind == DCG_NODE_FILE)
                rc = int(rpBuildOneFile(restoreObj, &spec, RM_COPY_ARCHIVE, data ? data->attrib : nullptr,
                                        data ? data->serverAttrib : nullptr));
            else
                rc = int(rpBuildRestList(restoreObj, &spec));
            if (rc != 0)
                break;
        }
    }
    spin(0);
    // All or nothing: if the third of five nodes fails, rpDoIt is not called for the first two
    // either, and the engine object is told to abort. With no node selected neither call is made
    // and the result is 0.
    if (rc == 0 && specMade) {
        rc = int(rpDoIt(restoreObj, &spec));
        // The final figures are brought up to date even when rpDoIt fails, since part of the work
        // may have been done.
        if (stats)
            stats->cgFinalStats();
    } else if (specMade) {
        rpAbort(restoreObj, &spec);
    }
    if (specMade)
        rmDestroyRestSpec(&spec);
    return rc;
}

void DcgRetrieveController::runClosed()
{
    // The run's views are ended first. If the window is then shown again, the controller lives on
    // for another run; otherwise it closes itself through the same inform the window uses.
    dcgEndRunViews(failedList, stats, activity);
    if (dcgReshowAfterRun(treeAfterRun, window))
        return;
    cgListenToInforms(RTRV_CLOSE, nullptr);
}

// Only ACTIVITY_SKIP has a meaningful answer, the result of the skip handling; the other codes,
// unknown ones included, give 0.
int DcgRetrieveController::cgListenToInforms(unsigned short code, void *data)
{
    switch (code) {
    case RTRV_OPEN: open(); break;
    case RTRV_RUN: cgPerformRetrieveBasedOnTree(); break;
    case RTRV_CLOSE: close(); break;
    case INFORM_STATUS_TEXT:
    case INFORM_FILTER_BUTTON: dcgSelectionInform(code, data, window); break;
    case BACKUP_ESTIMATE:
        if (tree && tree->cgIsSelMatching())
            if (GuiPrompts *p = guiPrompts())
                p->doEstimation(window, tree);
        break;
    case ACTIVITY_CLOSE: runClosed(); break;
    case ACTIVITY_SKIP:
        // Here data is the name of the object to skip. Before a run has made its statistics there
        // is nothing to skip, and the answer is 0.
        return stats ? stats->cgHandleSkipButton(static_cast<char *>(data), hvBool_t(restOptions.replacePrompt)) : 0;
    case ACTIVITY_VIEW_FAILED:
    case ACTIVITY_REDISPLAY:
    case FAILED_LIST_CLOSED: dcgRunViewInform(code, this, failedList, activity, stats); break;
    default: break;
    }
    return 0;
}

// The caller receives a new controller without a window; the window and tree are made only when
// RTRV_OPEN arrives.
DcgBaseController *DcgRetrieveController::cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub,
                                                   Sess_o *session)
{
    return new DcgRetrieveController(parent, application, hub, session);
}

// Must run before the application controller is asked for DCG_FN_RETRIEVE, since this ties that
// function to cgCreate.
void DcgRetrieveController::cgRegister() { DcgApplicationController::cgRegisterFunction(DCG_FN_RETRIEVE, cgCreate); }
