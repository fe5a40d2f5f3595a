// The retrieve controller: its records, window and tree, the informs that serve them, and the run that retrieves the marked archive copies to their place or elsewhere.
#include "client/comgui/restore/dcgrtrvctl.h"
#include <cstdio>
#include <string>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/backup/dcgbackctl.h"
#include "client/comgui/shared/dcgforced.h"
#include "client/comgui/restore/dcgrestdst.h"
#include "client/comgui/run/dcgreststat.h"
#include "client/comgui/restore/dcgrtrvrun.h"
#include "client/comgui/tree/dcgrtrvtree.h"
#include "client/comgui/run/dcgrunbox.h"
#include "client/comgui/run/dcgrunviews.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/tree/dcgtreeroot.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/hub/guiseams.h"
#include "common/ba/restobj.h"
#include "common/ba/restrun.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/opt/optids.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

// Informs drive this controller: the open code makes the window and then its tree, and the run
// code reads both back. A run settles the destination first, then starts the statistics and
// progress views, then hands the engine object, the scratch name and the chosen options to the
// shared archive run, which calls back into the two routines below. The options and destination
// records live as long as the controller, so one run's choices are there for the next until the
// defaults are set again. The tree, window and statistics must exist before the steps that use
// them, hence the early returns.
static const char trSrcFile[] = "rtrvcont";

namespace {
// The status text a run starts with, and the outcome boxes.
enum { MSG_STARTING = 15183 };
const DcgRunBoxes OUTCOME = {5024, 5022, 5023, 0, 15914};

// The engine's replace bytes of the options record: the REPLACE value (1 prompt, 2 yes, 3 no,
// 4 all) and the overwrite kind (1 for yes, 2 for all, else 0).
void mapReplaceOption(const DcgRestOptions &o, uint8 &replace, uint8 &overwrite)
{
    // The prompt flag wins over the other two, and replaceAll counts only together with replace.
    // Flags 0, 1, 1 (prompt, replace, all) give 4 here and 2 as the overwrite kind; replaceAll
    // without replace gives 3 and 0.
    replace = o.replacePrompt ? RM_REPLACE_PROMPT
              : o.replace     ? (o.replaceAll ? RM_REPLACE_ALL : RM_REPLACE_YES)
                              : RM_REPLACE_NO;
    overwrite = replace == RM_REPLACE_YES ? RM_OVERWRITE_YES
                : replace == RM_REPLACE_ALL ? RM_OVERWRITE_READONLY
                                            : RM_OVERWRITE_NO;
}

// What the user chose for a retrieve, as each node's specification takes it.
struct RetrieveRun {
    // Held by value: runSelection copies the record once, so each node of a run gets the same
    // choices.
    DcgRestOptions options{};
    int preservePath = 0;
    uint8 replace = 0;
    uint8 overwrite = 0;
    // Borrowed from the controller; runRetrieve copes with null.
    DcgRestoreStats *stats = nullptr;
};

// Called by addNode for each marked node, after the engine's defaults are in the specification. It
// leaves alone the description and the subtree flags, which addNode sets afterwards from the
// node's kind.
void fillRetrieve(restSpec_t *spec, void *context)
{
    const RetrieveRun &r = *static_cast<RetrieveRun *>(context);
    spec->filesOnly = r.options.filesOnly;
    spec->dirsOnly = r.options.dirsOnly;
    spec->preservePath = uint32(r.preservePath);
    spec->replace = r.replace;
    spec->replaceMode = r.overwrite;
    spec->ifNewer = r.options.ifNewer;
}

// Reached only when the whole list was built and holds at least one node. The final figures follow
// the engine's run whether it succeeded or not, and its code is kept aside so that they cannot
// change it.
RetCode runRetrieve(RestoreObj *restoreObj, restSpec_t *spec, void *context)
{
    DcgRestoreStats *stats = static_cast<RetrieveRun *>(context)->stats;
    RetCode rc = rpDoIt(restoreObj, spec);
    if (stats)
        stats->cgFinalStats();
    return rc;
}
}  // namespace

DcgRetrieveController::DcgRetrieveController(DcgBaseController *p, GuiApp *app, GuiWindow *hub, Sess_o *s)
    : DcgSelectionController(p, app, hub, s, {RTRV_CLOSE, APP_CLOSE_RETRIEVE}), operation(FUNC_RETRIEVE),
      treeAfterRun(dcgTreeViewAfterRun())
{
    // Copies operation into the options record, so operation has to be set in the initialiser list
    // before this call.
    cgSetDefaultOptions();
}

void DcgRetrieveController::cgSetDefaultOptions()
{
    // Without an options object the value is taken as 0, which matches none of the replace cases:
    // all three flags stay 0 and mapReplaceOption later turns that into no replace.
    clientOptions *values = optionObjectP ? optGetOptionP(optionObjectP) : nullptr;
    restOptions = DcgRestOptions();
    restOptions.operation = uint32_t(operation);
    restOptions.filesAndDirs = 1;
    int replace = values ? int(values->replace) : 0;
    restOptions.replacePrompt = replace == RM_REPLACE_PROMPT ? 1 : 0;
    restOptions.replace = replace == RM_REPLACE_YES || replace == RM_REPLACE_ALL ? 1 : 0;
    restOptions.replaceAll = replace == RM_REPLACE_ALL ? 1 : 0;
    static const DcgForcedOption forcedOptions[] = {{OPT_REPLACE, RESTOPT_FORCED_REPLACE},
                                                    {OPT_IFNEWER, RESTOPT_FORCED_IFNEWER}};
    // Must follow the fresh record above, which would otherwise clear the forced mask again.
    dcgReadForcedOptions(forcedOptions, restOptions.forcedMask, trSrcFile);
    destOptions = DcgRestoreDestOptions();
    destOptions.operation = FUNC_RETRIEVE;
    destOptions.toOriginal = 1;
    destOptions.subtreePath = 1;
}

// Walks the selection with node as its cursor: the first step must give a directory and the second
// must give nothing. One marked directory answers 1; a directory and a file, or a single file,
// answer 0. A null tree or an empty selection also answers 0.
int DcgRetrieveController::cgCanUseNoBase(DcgServerFileSystemTree *t, Sess_o *)
{
    if (!t)
        return 0;
    void *node = nullptr;
    if (t->cgGetNextSelection(&node, 0) != 1 || t->cgGetNodeType(node) != DCG_NODE_DIRECTORY)
        return 0;
    return t->cgGetNextSelection(&node, 0) == 0 ? 1 : 0;
}

void DcgRetrieveController::cgPrepareRetrieveTree()
{
    // The tree gets its controller and its root before the window's list boxes are given it, so
    // the window starts from a loaded tree.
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
    if (dcgOpenSelection(window, this, &GuiWindows::createRetrieveWindow))
        cgPrepareRetrieveTree();
}

void DcgRetrieveController::cgPerformRetrieveBasedOnTree()
{
    if (!tree || !window || !tree->cgIsSelMatching())
        return;
    dcgSpinCursor(1);
    const uint32 specKind = operation == FUNC_ARCHIVE_DELETE ? RM_KIND_ARCHDEL : RM_KIND_RETRIEVE;
    if (!runSessionReady())
        return;
    if (operation == FUNC_RETRIEVE) {
        // The spinning cursor stops while the dialog waits for the user. The dialog works on the
        // member record that the code below reads, and having no prompts object counts as a
        // cancel.
        dcgSpinCursor(0);
        GuiPrompts *p = guiPrompts();
        if (!p || p->ciDoRestoreDestination(&destOptions, window) == PROMPT_CANCEL)
            return;
    }
    // Elsewhere: the destination directory as hvkc takes it; a path that cannot be one stops
    // here, before anything is read or written.
    fileSpec_t *destination = nullptr;
    if (!destOptions.toOriginal && specKind == RM_KIND_RETRIEVE) {
        std::string path = destOptions.destPath;
        // The closing slash marks the path as a directory: "/tmp/out" becomes "/tmp/out/", and an
        // empty path becomes "/".
        if (path.empty() || path.back() != '/')
            path += '/';
        destination = parseDestOperand(path.c_str());
        if (!destination) {
            // The parser can fail without leaving a code; the box then shows RC_PATH_INVALID
            // instead of 0.
            RetCode why = fmParseLastRc();
            dcgErrorBox(int(why ? why : RetCode(RC_PATH_INVALID)));
            return;
        }
        // When the file part comes back as nothing but the delimiter it is emptied, so that the
        // destination names a directory and no file. A specification without a delimiter is
        // compared with '/'.
        char delim[2] = {destination->dirDelimiter ? destination->dirDelimiter : '/', '\0'};
        if (destination->ll && std::string(destination->ll) == delim)
            fmSetFileName(destination, "");
    }
    dcgSpinCursor(1);
    // Comes before the restore object, which is given stats as the data of its status callback.
    startRunViews(ACTIVITY_RESTORE_KIND, new DcgRestoreStats(this, session, operation, 1, tree->cgGetCorrTable()));
    // An empty scratch name; the run overwrites it for each marked node.
    fileSpec_t *source = fmNewFileSpec("", "", "");
    RestoreObj *restoreObj = new_RestoreObj(session, RM_COPY_ARCHIVE, DcgRestoreStats::cgRestStatusCallbackInterface,
                                            stats);
    // Either allocation may have failed alone, so each object is freed only if it was made, the
    // destination included.
    if (!source || !restoreObj) {
        if (restoreObj)
            delete_RestoreObj(restoreObj);
        if (source)
            fmDeleteFileSpec(source);
        if (destination)
            fmDeleteFileSpec(destination);
        runWithoutMemory();
        return;
    }
    int preservePath = cgDestPreservePath(&destOptions, cgCanUseNoBase(tree, session) == 1);
    stats->cgInitRestoreStatus(MSG_STARTING);
    stats->cgSetActivityView(activity);
    // The whole run happens while the first argument is worked out; runEnded then gets its return
    // code. The engine object and both names are freed only after that.
    runEnded(runSelection(restoreObj, source, destination, preservePath, specKind), OUTCOME, treeAfterRun);
    delete_RestoreObj(restoreObj);
    fmDeleteFileSpec(source);
    if (destination)
        fmDeleteFileSpec(destination);
}

int DcgRetrieveController::runSelection(void *restoreObj, void *source, void *destination, int preservePath,
                                        uint32 specKind)
{
    // The window's own record comes first, with the controller's as the fallback when the window
    // has none. The two zeros are placeholders that the next line fills.
    RetrieveRun chosen{window->ciGetOptions() ? *window->ciGetOptions() : restOptions, preservePath, 0, 0, stats};
    mapReplaceOption(chosen.options, chosen.replace, chosen.overwrite);
    // The true makes a description node stand for its whole file space. The context points at a
    // local, which is fine because the run is over before this method returns.
    const DcgRtrvRun run = {specKind, static_cast<fileSpec_t *>(destination), true, fillRetrieve, runRetrieve, &chosen};
    return dcgRunArchiveSelection(tree, static_cast<RestoreObj *>(restoreObj), static_cast<fileSpec_t *>(source), run);
}

int DcgRetrieveController::cgListenToInforms(unsigned short code, void *data)
{
    switch (code) {
    case RTRV_OPEN: open(); break;
    case RTRV_RUN: cgPerformRetrieveBasedOnTree(); break;
    case RTRV_CLOSE: closeSelection(); break;
    case ACTIVITY_SKIP:
        // Passes on the answer of the statistics, or 0 when there are none. The prompt flag comes
        // from the controller's record here, not from the window's.
        return stats ? stats->cgHandleSkipButton(static_cast<char *>(data), hvBool_t(restOptions.replacePrompt)) : 0;
    default: sharedInform(code, data, true, treeAfterRun); break;
    }
    return 0;
}

DcgBaseController *DcgRetrieveController::cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub,
                                                   Sess_o *session)
{
    return new DcgRetrieveController(parent, application, hub, session);
}

// Only after this call can the application controller make a retrieve controller through
// DCG_FN_RETRIEVE.
void DcgRetrieveController::cgRegister() { DcgApplicationController::cgRegisterFunction(DCG_FN_RETRIEVE, cgCreate); }
