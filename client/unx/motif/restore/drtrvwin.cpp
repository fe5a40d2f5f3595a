// The retrieve selection window.
#include "client/unx/motif/restore/drtrvwin.h"
#include <Xm/Xm.h>
#include "client/comgui/backup/dcgbackctl.h"
#include "client/comgui/restore/dcgrtrvctl.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/unx/motif/tree/dlistdraw.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/framework/motbutton.h"

namespace {
// Sets up the selection frame for a retrieve with its own columns, texts and drawing engines, and
// leaves nearly all behaviour to the frame. What it adds is the options button, which edits the
// caller's record through the shared restore options prompt. The tree comes in through
// ciInitializeListboxes and goes straight to the frame.
const DSelColumn retrieveColumns[] = {
    {"Name", 15101, CG_COL_NAME},         {"Size", 15102, CG_COL_SIZE},       {"Modified", 15103, CG_COL_MODIFIED},
    {"Accessed", 15109, CG_COL_ACCESSED}, {"Archived", 15108, CG_COL_DATE},   {"Management", 15105, CG_COL_MGMTCLASS},
};
}  // namespace

const DSelWindowConfig DRetrieveByTree::config = {
    "res23000", 15914, "ret", "RetrieveWindow", "res2700", "res2900", "res23002", "ret24", 15910, 15911,
    "res23001", "res23001", false, 15247, "res30010", 15608, RTRV_RUN, RTRV_CLOSE, BACKUP_ESTIMATE,
    retrieveColumns, int(sizeof retrieveColumns / sizeof retrieveColumns[0]), nullptr,
};

DRetrieveByTree::DRetrieveByTree(MotifComponent *parent, MotifApplication *app)
    : DSelectionFrame(parent, app, config), options(nullptr)
{
    getCommandRow()->addCharSpace(1);
    finishCommandRow();
    // The frame may have no options button; only an existing one is connected and made usable.
    if (MotifIconButton *b = getOptionsButton()) {
        XtAddCallback(b->getWidget(), XmNactivateCallback, options_cb, this);
        b->sensitive();
    }
}

DRetrieveByTree *DRetrieveByTree::ciCreateRetrieveByTree(MotifComponent *parent, MotifComponent *)
{
    MotifApplication *app = dApplication();
    return new DRetrieveByTree(parent ? parent : app, app);
}

int DRetrieveByTree::ciDestroyRetrieveByTree(DRetrieveByTree *window)
{
    delete window;
    return 1;
}

// Volumes are drawn by the directory engine here, where the restore window uses the volume engine,
// and description nodes get an engine as well.
void DRetrieveByTree::addDrawingEngines(DcgFileSystemTree *t)
{
    t->cgAddDrawingEngine(DCG_NODE_VOLUME, new DListDrawingDirectory);
    t->cgAddDrawingEngine(DCG_NODE_DIRECTORY, new DListDrawingDirectory);
    t->cgAddDrawingEngine(DCG_NODE_FILE, new DListDrawingFile);
    t->cgAddDrawingEngine(DCG_NODE_MACHINE, new DListDrawingBaseNode);
    t->cgAddDrawingEngine(DCG_NODE_DESCRIPTION, new DListDrawingBaseNode);
}

void DRetrieveByTree::ciInitializeListboxes(DcgServerFileSystemTree *t) { installTree(t); }

// Takes the general tree type, so the server tree is converted to its base on the way to the
// frame.
void DRetrieveByTree::installTree(DcgFileSystemTree *t) { initializeListboxes(t); }

void DRetrieveByTree::HandleRetrieveOptionsButton()
{
    if (!options)
        return;
    // The prompt edits a copy. The caller's record changes only on result 0; without prompts or
    // after Cancel the copy is simply dropped.
    DcgRestOptions copy = *options;
    GuiPrompts *prompts = guiPrompts();
    if (prompts && prompts->ciDoRestoreOptions(&copy, static_cast<RetrieveWindowIf *>(this)) == 0)
        *options = copy;
}

void DRetrieveByTree::options_cb(Widget, XtPointer d, XtPointer) { static_cast<DRetrieveByTree *>(d)->HandleRetrieveOptionsButton(); }
