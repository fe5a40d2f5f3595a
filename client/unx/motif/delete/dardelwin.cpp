// The archive-delete selection window.
#include "client/unx/motif/delete/dardelwin.h"
#include "client/comgui/delete/dcgardelctl.h"
#include "client/comgui/backup/dcgbackctl.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/unx/motif/tree/dlistdraw.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/framework/motmenu.h"

namespace {
// As in the backup window, "Created" keeps the modification time and "Modified" the access time.
const DSelColumn archiveDeleteColumns[] = {
    {"Name", 15101, CG_COL_NAME},       {"Size", 15102, CG_COL_SIZE},
    {"Created", 15103, CG_COL_MODIFIED}, {"Modified", 15109, CG_COL_ACCESSED},
    {"Management", 15105, CG_COL_MGMTCLASS},
};

// This window's ids of the frame's entries.
struct IdPair {
    int frame = 0, own = 0;
};
const IdPair renumbered[] = {
    {SELWIN_INFO, ARDELWIN_INFO},         {SELWIN_EXPAND, ARDELWIN_EXPAND},
    {SELWIN_EXPAND_ALL, ARDELWIN_EXPAND_ALL}, {SELWIN_COLLAPSE, ARDELWIN_COLLAPSE},
    {SELWIN_COLLAPSE_ALL, ARDELWIN_COLLAPSE_ALL}, {SELWIN_LAYOUT, ARDELWIN_LAYOUT},
    {SELWIN_SELECT, ARDELWIN_SELECT},     {SELWIN_DESELECT, ARDELWIN_DESELECT},
};

// The information window tells its owner with this inform that it is gone.
const unsigned short INFORM_INFO_GONE = 3300;
}  // namespace

const DSelWindowConfig DArchiveDeleteByTree::config = {
    "res25000", 15890, "adel24", "ArchiveDeleteWindow", "", "", "res25002", "adel24", 15891, 15893,
    nullptr, "res23001", false, 15259, "res30039", 15609, ARDEL_RUN, ARDEL_CLOSE, BACKUP_ESTIMATE,
    archiveDeleteColumns, int(sizeof archiveDeleteColumns / sizeof archiveDeleteColumns[0]), nullptr,
};

DArchiveDeleteByTree::DArchiveDeleteByTree(MotifComponent *parent, MotifApplication *app)
    : DSelectionFrame(parent, app, config)
{
    getCommandRow()->addCharSpace(1);
    finishCommandRow();
    MotifMenu *m = getMenu();
    // Renumbered in one pass, each entry once: the ids here overlap the frame's.
    for (int i = 0; i < m->getEntryCount(); i++) {
        MotifMenuEntry *e = m->getEntry(i);
        for (const IdPair &p : renumbered)
            if (e->id == p.frame) {
                e->id = p.own;
                break;
            }
    }
    m->setCallback(menu_cb, this);
}

DArchiveDeleteByTree *DArchiveDeleteByTree::ciCreateArchiveDeleteByTree(MotifComponent *parent, MotifComponent *)
{
    MotifApplication *app = dApplication();
    return new DArchiveDeleteByTree(parent ? parent : app, app);
}

int DArchiveDeleteByTree::ciDestroyArchiveDeleteByTree(DArchiveDeleteByTree *window)
{
    delete window;
    return 1;
}

void DArchiveDeleteByTree::addDrawingEngines(DcgFileSystemTree *t)
{
    t->cgAddDrawingEngine(DCG_NODE_VOLUME, new DListDrawingVolume);
    t->cgAddDrawingEngine(DCG_NODE_DIRECTORY, new DListDrawingDirectory);
    t->cgAddDrawingEngine(DCG_NODE_FILE, new DListDrawingFile);
    t->cgAddDrawingEngine(DCG_NODE_MACHINE, new DListDrawingBaseNode);
    t->cgAddDrawingEngine(DCG_NODE_DESCRIPTION, new DListDrawingBaseNode);
}

void DArchiveDeleteByTree::ciInitializeListboxes(DcgServerFileSystemTree *t) { installTree(t); }

void DArchiveDeleteByTree::installTree(DcgFileSystemTree *t)
{
    initializeListboxes(t);
    // The archive tree's loads report nothing in the status line here.
    if (t)
        t->cgRegisterCallback(nullptr, nullptr);
}

int DArchiveDeleteByTree::ciListenToInforms(unsigned short code, void *data)
{
    if (code == INFORM_INFO_GONE) {
        // The window freed itself: only the pointer to it is dropped.
        (void)infoWindow.release();
        return 0;
    }
    return DSelectionFrame::ciListenToInforms(code, data);
}

void DArchiveDeleteByTree::HandleMenuEntry(int id)
{
    for (const IdPair &p : renumbered)
        if (id == p.own) {
            HandleMenu(p.frame);
            return;
        }
    // Ids 0 to 7 are the frame's; any other is the help menu's.
    HandleMenu(id);
}

void DArchiveDeleteByTree::menu_cb(Widget, XtPointer d, XtPointer call)
{
    if (call)
        static_cast<DArchiveDeleteByTree *>(d)->HandleMenuEntry(*static_cast<int *>(call));
}
