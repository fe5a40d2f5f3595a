// DcgClientFileSystemTree: groups and file spaces from the client correlation table, directory reading with the include/exclude binding, preparing whole selections.
#include "client/comgui/tree/dcgclitree.h"
#include <cstdio>
#include <cstring>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/comgui/hub/guiseams.h"
#include "common/com/sessobj.h"
#include "common/filem/fmspec.h"
#include "common/fio/fiodir.h"
#include "common/fs/ctclient.h"
#include "common/mem/mempool.h"

// Fills the tree for the local machine level by level: the machine gets three groups, a group gets
// its file spaces from the correlation table, and a file space or directory gets what the
// directory reader finds on disk. The base class's cgLoadNode asks for each level through
// cgGetNodeEntries and marks it as read only when the result is 0. Volume nodes keep pointers to
// the table's entries, so the table has to outlive their use. New nodes take over a whole
// selection from the node they are read into.
DcgClientFileSystemTree::DcgClientFileSystemTree(cliFuncState_t fs) : DcgFileSystemTree(fs), corrTable(new_CorrCTable()) {}

DcgClientFileSystemTree::~DcgClientFileSystemTree()
{
    if (corrTable)
        delete_CorrCTable(corrTable);
}

CorrCTable *DcgClientFileSystemTree::cgGetCorrTable() { return corrTable; }

DcgBaseNode *DcgClientFileSystemTree::cgCreateVolNode(CorrCInfo_t *entry, hvSelState_t state)
{
    return entry ? newVolume(entry->name, entry, state) : nullptr;
}

// The base class calls this for the volume on a node's path, so paths are built with the access
// name from the table, which may differ from the name the node shows. A volume without an entry
// falls back to its node name.
unsigned int DcgClientFileSystemTree::cgAppendVol(void *node, char *fs, void **pFsId)
{
    CorrCInfo_t *entry = static_cast<CorrCInfo_t *>(volEntry(node));
    if (!entry || !corrTable)
        return DcgFileSystemTree::cgAppendVol(node, fs, pFsId);
    return appendVolText(entry, corrTable->ctGetFilespaceAccess(corrTable, entry), fs, pFsId);
}

// Bit 1 of mode asks for children (directories), bit 2 for pets (files); machine and groups have
// only children and ignore it. A nonzero result leaves the node unmarked, so the next load asks
// again.
unsigned int DcgClientFileSystemTree::cgGetNodeEntries(void *node, unsigned char mode)
{
    DcgBaseNode *d = cgGetDataItem(node);
    if (!d)
        return 0;
    switch (d->nodeType) {
    case DCG_NODE_MACHINE: {
        // Each group goes in front: the list reads network, removable, local until a view sorts it.
        static const struct { unsigned msg; uint8_t type; } groups[] = {
            {15127, DCG_NODE_LOCAL}, {15128, DCG_NODE_REMOVABLE}, {15129, DCG_NODE_NETWORK}};
        for (const auto &g : groups) {
            // The text sits in the one static buffer of dUnxTextGet; this works because the node
            // creator copies the name before the next round overwrites it.
            char *name = dUnxTextGet(int(g.msg));
            DcgBaseNode *n = g.type == DCG_NODE_LOCAL       ? cgCreateLocalNode(name, d->selState)
                             : g.type == DCG_NODE_REMOVABLE ? cgCreateRemovableNode(name, d->selState)
                                                            : cgCreateNetworkNode(name, d->selState);
            if (!n || !cgInsChild(node, n))
                return RC_NO_MEMORY;
        }
        return 0;
    }
    case DCG_NODE_LOCAL:
    case DCG_NODE_REMOVABLE:
    case DCG_NODE_NETWORK: return cgGetFilespaceEntries(node);
    case DCG_NODE_VOLUME: {
        // A file space without a name, or with one that is a duplicate, is not read; the user gets
        // a message instead.
        CorrCInfo_t *entry = static_cast<CorrCInfo_t *>(static_cast<DcgVolNode *>(d)->volIdentifier);
        if (entry && (!entry->hasName || entry->duplicate)) {
            if (GuiPrompts *p = guiPrompts())
                p->alertNLS(entry->hasName ? 5164 : 5165, 1, nullptr);
            // Left unloaded: the user may ask again.
            return TREE_NOTHING_READ;
        }
        return cgGetFileEntries(node, mode);
    }
    case DCG_NODE_DIRECTORY:
    case DCG_NODE_FILE: return cgGetFileEntries(node, mode);
    default: return 0;
    }
}

unsigned int DcgClientFileSystemTree::cgGetFilespaceEntries(void *group)
{
    DcgBaseNode *g = cgGetDataItem(group);
    if (!g || !corrTable)
        return RC_NO_MEMORY;
    // A group type other than network or removable selects the local file spaces.
    const uint32 mask = g->nodeType == DCG_NODE_NETWORK ? CT_SEL_REMOTE : g->nodeType == DCG_NODE_REMOVABLE ? CT_SEL_REMOVABLE : CT_SEL_LOCAL;
    // Count 0 announces the start, so the user can quit before the table is read.
    if (cgNotifyLoad(g->name, 0) == RC_USER_QUIT)
        return RC_USER_QUIT;
    RetCode rc = corrTable->ctGetTable(corrTable, mask);
    if (rc)
        return rc;
    int count = 0;
    for (CorrCInfo_t *e = corrTable->ctGetNextItem(corrTable, nullptr, mask); e; e = corrTable->ctGetNextItem(corrTable, e, mask)) {
        DcgBaseNode *v = cgCreateVolNode(e, g->selState);
        if (!v || !cgInsChild(group, v))
            continue;   // left out without memory
        // Only file spaces that made it into the tree are counted.
        if (cgNotifyLoad(g->name, ++count) == RC_USER_QUIT)
            return RC_USER_QUIT;
    }
    return 0;
}

unsigned int DcgClientFileSystemTree::cgGetFileEntries(void *node, unsigned char mode)
{
    DcgAppState *state = guiAppState();
    Sess_o *sess = state ? state->cgGetCurrentSession() : nullptr;
    // -1 means "not created", so release can run at any exit, whichever pools exist by then.
    int dirPool = -1, filePool = -1;
    auto release = [&]() {
        if (dirPool >= 0)
            mpDestroy(dirPool);
        if (filePool >= 0)
            mpDestroy(filePool);
    };
    if ((mode & 1) && (dirPool = mpCreate(4)) < 0)
        return RC_NO_MEMORY;
    if ((mode & 2) && (filePool = mpCreate(4)) < 0) {
        release();
        return RC_NO_MEMORY;
    }
    // Only SEL_ALL is handed on; newRecord turns partial and full into SEL_NONE.
    const hvSelState_t selState = cgGetSelectionState(node);
    char fs[FST_FS_SIZE], path[FST_PATH_SIZE], shown[FST_FS_SIZE + FST_PATH_SIZE];
    void *entry = nullptr;
    unsigned int rc = cgGetFilespacePath(node, 1, fs, path, nullptr, &entry);
    if (rc) {
        release();
        return rc;
    }
    displayPath(fs, path, shown, sizeof shown);
    if (cgNotifyLoad(shown, 0) == RC_USER_QUIT) {
        release();
        return RC_USER_QUIT;
    }
    fileSpec_t *spec = fmNewFileSpec(fs, path, "");
    if (!spec) {
        release();
        return RC_NO_MEMORY;
    }
    fmSetCorrEntry(spec, entry);
    fmSetMountEntry(spec, cgGetMountListP());
    if (controller) {
        MessageSpec_t ms{0, shown, nullptr, 0};
        DcgStatusBar::cgCustomMessage(controller, MSG_READING, &ms);
    }
    dirEntry_t *dirs = nullptr, *files = nullptr;
    PolicyObject *policy = sess ? sess->sessGetPolicy(sess) : nullptr;
    // A list that was not asked for gets a null pointer and stays null, so its loop below does
    // nothing. The entries need their pools only until the node creators have copied names and
    // attributes into the tree's own pool.
    RetCode r = fioGetDirEntries2(policy, dirPool, filePool, spec, (mode & 1) ? &dirs : nullptr, (mode & 2) ? &files : nullptr,
                                  funcState, 1, 1, 1, 0);
    if (r) {
        fmDeleteFileSpec(spec);
        release();
        return r;
    }
    fmSetFileSpace(spec, fs);
    int count = 0;
    void *prev = nullptr;
    char childPath[FST_PATH_SIZE];
    for (dirEntry_t *e = dirs; e; e = reinterpret_cast<dirEntry_t *>(e->link.next)) {
        // Assumed expandable; the disk is searched for subdirectories only when the style does not
        // show every directory as expandable.
        hvBool_t collapsable = 1;
        if (!(styleFlags & STYLE_ALWAYS_EXPANDABLE)) {
            // Entry names bring their own delimiter: "/home" and "/docs" give "/home/docs". A
            // directory whose path would be cut off is left out.
            if (std::snprintf(childPath, sizeof childPath, "%s%s", path, e->name) >= int(sizeof childPath))
                continue;
            fmSetPathName(spec, childPath);
            collapsable = fioDoSubdirsExist(spec, (styleFlags & STYLE_VIEWS_ATTACHED) ? 1 : 0) ? 1 : 0;
        }
        // Each entry is hung behind the previous one, which keeps the reader's order; inserting
        // every one as a child would put it in front and reverse the list.
        void *l = appendEntry(node, prev, cgCreateDirNode(e->name, &e->attrib, nullptr, collapsable, selState), false);
        if (!l)
            continue;
        prev = l;
        // The count runs on through the files, so the callback sees one rising number per node.
        if (cgNotifyLoad(shown, ++count) == RC_USER_QUIT) {
            fmDeleteFileSpec(spec);
            release();
            return RC_USER_QUIT;
        }
    }
    fmDeleteFileSpec(spec);
    // Files are pets, a list apart from the children; without the reset the first file would be
    // linked behind the last directory.
    prev = nullptr;
    for (dirEntry_t *e = files; e; e = reinterpret_cast<dirEntry_t *>(e->link.next)) {
        void *l = appendEntry(node, prev, cgCreateFileNode(e->name, &e->attrib, nullptr, selState), true);
        if (!l)
            continue;
        prev = l;
        if (cgNotifyLoad(shown, ++count) == RC_USER_QUIT) {
            release();
            return RC_USER_QUIT;
        }
    }
    release();
    return 0;
}

// The machine must come first: opening it turns a whole selection into SEL_FULL and leaves its
// groups at SEL_ALL, and the loop then opens those groups in the same way. The first failure ends
// the loop and is returned. A tree whose root is not a machine has nothing to prepare.
int DcgClientFileSystemTree::cgPrepareNodesForOperation()
{
    void *machine = cgGetRoot();
    if (!machine || cgGetNodeType(machine) != DCG_NODE_MACHINE)
        return 0;
    unsigned int rc = openWholeSelection(machine);
    for (void *g = cgGetChild(machine); g && !rc; g = cgGetSibling(g))
        rc = openWholeSelection(g);
    return int(rc);
}
