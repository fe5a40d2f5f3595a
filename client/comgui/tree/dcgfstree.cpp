// DcgFileSystemTree: node creators, loading with the busy flag and cursor, names of file space, path and file, and the selection model.
#include "client/comgui/tree/dcgfstree.h"
#include <cstdio>
#include <cstring>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/find/dcgfilter.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/hub/guiseams.h"
#include "common/filem/fmspec.h"
#include "common/fs/fslist.h"
#include "common/mem/mempool.h"
#include "common/unx/psattrib.h"

// Creates the node records of a file system tree, loads them on demand, composes names from them
// and spreads selection changes. Records, names and attribute copies come from one memory pool
// that lives as long as the tree, so a creator that fails just leaves its record there. Loading
// goes through cgLoadNode, which asks the derived tree's cgGetNodeEntries for the parts not yet
// read and sets the flags that prevent a second read. Directories are linked as children and files
// as pets, and the selection rules look at both lists.
DcgFileSystemTree::DcgFileSystemTree(cliFuncState_t fs)
    : DcgBaseTree(fs), funcState(fs), pool(mpCreate(TREE_POOL_KB))
{
    filterEngine = std::make_unique<DcgFilterEngine>(this);
}

DcgFileSystemTree::~DcgFileSystemTree()
{
    // The filter engine was built on this tree, so it goes while the tree's nodes still exist.
    filterEngine.reset();
    // Every record lives in the pool: the base's walk must not read them after this.
    cgFreeAllData();
    if (pool >= 0)
        mpDestroy(pool);
    pool = -1;
}

// ---------------------------------------------------------------- records

DcgBaseNode *DcgFileSystemTree::newRecord(size_t size, uint8_t type, const char *name, uint16_t flags,
                                          hvSelState_t state)
{
    // A negative handle means that the pool could not be created; every creator then returns null.
    if (pool < 0)
        return nullptr;
    DcgBaseNode *d = static_cast<DcgBaseNode *>(mpAlloc(pool, int32(size)));
    if (!d)
        return nullptr;
    // Pool memory is raw and no constructor runs, so fields not set below, such as attribute
    // pointers and the mount list, start as null only through this.
    std::memset(static_cast<void *>(d), 0, size);
    d->name = mpStrDup(pool, name ? name : "");
    if (!d->name)
        return nullptr;
    d->nodeType = type;
    d->flags = flags;
    // Partial and full are results of propagation, never a state a node is made in.
    d->selState = state == SEL_ALL ? SEL_ALL : SEL_NONE;
    return d;
}

// Copies the attributes into the pool, so the caller's may be freed afterwards. Either pointer may
// be null, and the node's field then stays null. False means no memory, and the creators then drop
// the node.
bool DcgFileSystemTree::copyAttribs(DcgFileNode *node, const Attrib *attrib, const ServerAttrib *serverAttrib)
{
    if (attrib) {
        node->attrib = static_cast<Attrib *>(mpAlloc(pool, sizeof(Attrib)));
        if (!node->attrib)
            return false;
        *node->attrib = *attrib;
    }
    if (serverAttrib) {
        node->serverAttrib = static_cast<ServerAttrib *>(mpAlloc(pool, sizeof(ServerAttrib)));
        if (!node->serverAttrib)
            return false;
        *node->serverAttrib = *serverAttrib;
    }
    return true;
}

DcgBaseNode *DcgFileSystemTree::newVolume(const char *name, void *entry, hvSelState_t state)
{
    DcgVolNode *d = static_cast<DcgVolNode *>(
        newRecord(sizeof(DcgVolNode), DCG_NODE_VOLUME, name, NODE_COLLAPSABLE | NODE_VISIBLE, state));
    // The pointer is stored as it is; what it points to must stay valid as long as the node is
    // used.
    if (d)
        d->volIdentifier = entry;
    return d;
}

void *DcgFileSystemTree::volEntry(void *node)
{
    DcgBaseNode *d = cgGetDataItem(node);
    return d && d->nodeType == DCG_NODE_VOLUME ? static_cast<DcgVolNode *>(d)->volIdentifier : nullptr;
}

unsigned int DcgFileSystemTree::appendVolText(void *entry, const char *text, char *fs, void **pFsId)
{
    if (!text)
        text = "";
    size_t n = std::strlen(text);
    // The terminator must fit as well, so the longest text has FST_FS_SIZE - 1 characters. On
    // failure neither fs nor *pFsId is touched.
    if (n >= FST_FS_SIZE)
        return RC_PATH_TOO_LONG;
    std::memcpy(fs, text, n + 1);
    if (pFsId)
        *pFsId = entry;
    return 0;
}

// Links a new node behind prev, or as the first child or pet when prev is null. A null node gives
// null, so callers can pass a creator's result directly and test once.
void *DcgFileSystemTree::appendEntry(void *node, void *prev, DcgBaseNode *d, bool asPet)
{
    if (!d)
        return nullptr;
    if (prev)
        return cgInsSibling(prev, d);
    return asPet ? cgInsPet(node, d) : cgInsChild(node, d);
}

unsigned int DcgFileSystemTree::openWholeSelection(void *node)
{
    if (cgGetSelectionState(node) != SEL_ALL)
        return 0;
    // Loading comes before the change of state, since entries take over SEL_ALL from the node as
    // they are read. With SEL_FULL afterwards, the selection iterator no longer returns this node
    // but enters it and finds the entries.
    unsigned int rc = cgLoadNode(node, 0, 0);
    if (rc)
        return rc;
    cgSetSelectionState(node, SEL_FULL, 0);
    return 0;
}

DcgBaseNode *DcgFileSystemTree::cgCreateVolNode(char *name, hvSelState_t state)
{
    return newVolume(name, nullptr, state);
}

DcgBaseNode *DcgFileSystemTree::cgCreateDirNode(char *name, Attrib *attrib, ServerAttrib *serverAttrib,
                                                hvBool_t bCollapsable, hvSelState_t state)
{
    // The root directory gets no node of its own; its file space stands for it.
    if (name && std::strcmp(name, "/") == 0)
        return nullptr;
    DcgFileNode *d = static_cast<DcgFileNode *>(newRecord(
        sizeof(DcgFileNode), DCG_NODE_DIRECTORY, name, uint16_t(NODE_VISIBLE | (bCollapsable ? NODE_COLLAPSABLE : 0)), state));
    if (!d || !copyAttribs(d, attrib, serverAttrib))
        return nullptr;
    return d;
}

DcgBaseNode *DcgFileSystemTree::cgCreateFileNode(char *name, Attrib *attrib, ServerAttrib *serverAttrib,
                                                 hvSelState_t state)
{
    // A file has nothing below it, so it is made without NODE_COLLAPSABLE.
    DcgFileNode *d = static_cast<DcgFileNode *>(newRecord(sizeof(DcgFileNode), DCG_NODE_FILE, name, NODE_VISIBLE, state));
    if (!d || !copyAttribs(d, attrib, serverAttrib))
        return nullptr;
    return d;
}

DcgBaseNode *DcgFileSystemTree::cgCreateLocalNode(char *name, hvSelState_t state)
{
    return newRecord(sizeof(DcgBaseNode), DCG_NODE_LOCAL, name, NODE_COLLAPSABLE | NODE_VISIBLE, state);
}

DcgBaseNode *DcgFileSystemTree::cgCreateRemovableNode(char *name, hvSelState_t state)
{
    return newRecord(sizeof(DcgBaseNode), DCG_NODE_REMOVABLE, name, NODE_COLLAPSABLE | NODE_VISIBLE, state);
}

DcgBaseNode *DcgFileSystemTree::cgCreateNetworkNode(char *name, hvSelState_t state)
{
    return newRecord(sizeof(DcgBaseNode), DCG_NODE_NETWORK, name, NODE_COLLAPSABLE | NODE_VISIBLE, state);
}

DcgBaseNode *DcgFileSystemTree::cgCreateMachineNode(char *name, hvSelState_t state)
{
    DcgMachineNode *d = static_cast<DcgMachineNode *>(
        newRecord(sizeof(DcgMachineNode), DCG_NODE_MACHINE, name, NODE_COLLAPSABLE | NODE_VISIBLE, state));
    // The mount entries go into the tree's pool and so last as long as the machine node.
    if (!d || cgSetMountListP(d, pool) != 0)
        return nullptr;   // the record stays in the pool, unused
    return d;
}

unsigned int DcgFileSystemTree::cgSetMountListP(DcgMachineNode *machine, int mountPool)
{
    if (!machine)
        return RC_NO_MEMORY;
    fsMountEntry_t *head = nullptr;
    RetCode rc = fsGetMountEntries(mountPool, &head);
    if (rc)
        return rc;
    machine->mountList = head;
    return 0;
}

// Looks only at the root; a tree with any other kind of root has no mount list and gives null.
fsMountEntry_t *DcgFileSystemTree::cgGetMountListP()
{
    DcgBaseNode *d = cgGetDataItem(cgGetRoot());
    if (!d || d->nodeType != DCG_NODE_MACHINE)
        return nullptr;
    return static_cast<DcgMachineNode *>(d)->mountList;
}

// ---------------------------------------------------------------- loading

void DcgFileSystemTree::cgRegisterCallback(DcgLoadCallback_t fn, void *data)
{
    loadCallback = fn;
    loadCallbackData = data;
}

void DcgFileSystemTree::cgSetController(DcgBaseController *c) { controller = c; }

int DcgFileSystemTree::cgNotifyLoad(char *path, int count)
{
    // Without a callback the answer is 0, which the loaders take as "go on"; RC_USER_QUIT from the
    // callback makes them stop.
    if (!loadCallback)
        return 0;
    return loadCallback(path, count, loadCallbackData);
}

void DcgFileSystemTree::displayPath(const char *fs, const char *path, char *out, size_t size)
{
    // Joining "/" and "/etc" plainly would show "//etc", so the root file space is left out, and
    // an empty path below it is shown as "/".
    if (std::strcmp(fs, "/") == 0)
        std::snprintf(out, size, "%s", path[0] ? path : "/");
    else
        std::snprintf(out, size, "%s%s", fs, path);
}

unsigned int DcgFileSystemTree::cgGetNodeEntries(void *, unsigned char) { return RC_UNKNOWN_ERROR; }

// Reads what is still missing below a node. With bDirsOnly the files are left for a later call;
// with bNotify 1 a successful read is also reported in the status bar and filtered. A node without
// data or already loaded returns 0 without reading.
unsigned int DcgFileSystemTree::cgLoadNode(void *node, hvBool_t bNotify, hvBool_t bDirsOnly)
{
    // Reading calls out to callbacks, messages and the filter; a load started from one of them is
    // turned away here instead of running inside the first.
    if (busy)
        return RC_ENV_VAR_UNSET;
    DcgBaseNode *d = cgGetDataItem(node);
    if (!d)
        return 0;
    busy = 1;
    unsigned int rc = 0;
    if (!(d->flags & NODE_LOADED)) {
        DCursor *cursor = guiCursor();
        // Remembered so that a busy cursor switched on by a caller stays on after this load.
        hvBool_t saved = cursor ? cursor->ciGetCursorState() : 0;
        if (cursor)
            cursor->ciSpinCursor(1);
        // Only the missing half is requested: after a load with bDirsOnly the mode is 1 and
        // NODE_CHILDREN_LOADED is set; a later full load then uses mode 2 and completes
        // NODE_LOADED.
        unsigned char mode = 0;
        if (!(d->flags & NODE_CHILDREN_LOADED))
            mode |= 1;
        if (!(d->flags & NODE_PETS_LOADED) && !bDirsOnly)
            mode |= 2;
        rc = cgGetNodeEntries(node, mode);
        // TREE_NOTHING_READ is success for the caller, but read stays false, so no flag is set and
        // the next call asks again.
        bool read = rc == 0;
        if (rc == TREE_NOTHING_READ)
            rc = 0;
        if (read && bNotify == 1) {
            if (controller) {
                char fs[FST_FS_SIZE], path[FST_PATH_SIZE], shown[FST_FS_SIZE + FST_PATH_SIZE];
                if (cgGetFilespacePath(node, 1, fs, path, nullptr, nullptr) == 0) {
                    displayPath(fs, path, shown, sizeof shown);
                    MessageSpec_t spec{0, shown, nullptr, 0};
                    DcgStatusBar::cgCustomMessage(controller, MSG_LOADED, &spec);
                }
            }
            // The filter runs once the new entries are linked, and busy is still 1, so it cannot
            // load further nodes through this method.
            if (filterEngine)
                filterEngine->cgDoFilter(node);
        }
        if (read && mode) {
            if (mode & 1)
                d->flags |= NODE_CHILDREN_LOADED;
            if (mode & 2)
                d->flags |= NODE_PETS_LOADED;
            if ((d->flags & NODE_CHILDREN_LOADED) && (d->flags & NODE_PETS_LOADED))
                d->flags |= NODE_LOADED;
        }
        if (cursor) {
            cursor->ciSetCursorState(saved);
            cursor->ciSpinCursorIfSpun();
        }
    }
    busy = 0;
    // An empty node that was read shows no expand mark; one that could not be read keeps it,
    // so that it can be asked again.
    if (!(styleFlags & STYLE_ALWAYS_EXPANDABLE) && (d->flags & NODE_LOADED) && !cgGetChild(node) && !cgGetPet(node))
        d->flags &= uint16_t(~NODE_COLLAPSABLE);
    return rc;
}

// ---------------------------------------------------------------- names

unsigned int DcgFileSystemTree::cgAppendVol(void *node, char *fs, void **pFsId)
{
    // In this class the file space is simply the node's name; a derived tree may put another text
    // there.
    DcgBaseNode *d = cgGetDataItem(node);
    return appendVolText(volEntry(node), d ? d->name : nullptr, fs, pFsId);
}

unsigned int DcgFileSystemTree::cgAppendDir(void *node, char *path)
{
    DcgBaseNode *d = cgGetDataItem(node);
    const char *name = d && d->name ? d->name : "";
    size_t have = std::strlen(path), n = std::strlen(name);
    // At least three bytes stay free after the terminator. Directory names bring their own slash,
    // so they are joined without one.
    if (have + n + 4 > FST_PATH_SIZE)
        return RC_PATH_TOO_LONG;
    std::memcpy(path + have, name, n + 1);
    return 0;
}

unsigned int DcgFileSystemTree::cgAppendFile(void *node, char *name)
{
    DcgBaseNode *d = cgGetDataItem(node);
    const char *n = d && d->name ? d->name : "";
    size_t len = std::strlen(n);
    // Unlike a directory, a file name is not appended but replaces what name holds.
    if (len >= FST_NAME_SIZE)
        return RC_PATH_TOO_LONG;
    std::memcpy(name, n, len + 1);
    return 0;
}

unsigned int DcgFileSystemTree::cgGetFilespacePath(void *node, hvBool_t bTop, char *fs, char *path, char *name,
                                                   void **pFsId)
{
    (void)bTop;
    if (!node)
        return 0;
    void *parent = cgGetParent(node);
    // The recursion climbs to the root first, clears the results there and fills them on the way
    // back. For volume "/home", directory "/docs" and file "/a.txt" it ends with "/home" in fs,
    // "/docs" in path and "/a.txt" in name.
    if (parent) {
        // Any failure further up is passed on as RC_PATH_TOO_LONG.
        if (cgGetFilespacePath(parent, 0, fs, path, name, pFsId) != 0)
            return RC_PATH_TOO_LONG;
    } else {
        fs[0] = '\0';
        path[0] = '\0';
        if (name)
            name[0] = '\0';
        if (pFsId)
            *pFsId = nullptr;
    }
    switch (cgGetNodeType(node)) {
    case DCG_NODE_VOLUME: return cgAppendVol(node, fs, pFsId);
    case DCG_NODE_DIRECTORY: return cgAppendDir(node, path);
    // Without a name buffer, a file gives the path of its directory.
    case DCG_NODE_FILE: return name ? cgAppendFile(node, name) : 0;
    // Machine, groups and other types add nothing, so for them fs and path stay empty.
    default: return 0;
    }
}

void DcgFileSystemTree::cgGetNodeRelevantPath(void *node, char *out)
{
    char fs[FST_FS_SIZE], path[FST_PATH_SIZE];
    // The result is empty when the path is too long; out must hold FST_FS_SIZE + FST_PATH_SIZE
    // bytes.
    out[0] = '\0';
    if (cgGetFilespacePath(node, 1, fs, path, nullptr, nullptr) != 0)
        return;
    std::snprintf(out, FST_FS_SIZE + FST_PATH_SIZE, "%s%s", fs, path);
}

unsigned int DcgFileSystemTree::cgGetQualifiedName(void *node, hvBool_t bTop, char *out)
{
    (void)bTop;
    if (!node) {
        out[0] = '\0';
        return 0;
    }
    void *parent = cgGetParent(node);
    if (parent) {
        // Every ancestor contributes its name here, machine and group included, so nodes with the
        // same path in different groups get different names.
        unsigned int rc = cgGetQualifiedName(parent, 0, out);
        if (rc)
            return rc;
    } else {
        out[0] = '\0';
    }
    const char *name = cgGetNodeName(node);
    if (!name)
        name = "";
    size_t have = std::strlen(out), n = std::strlen(name);
    if (have + n + 4 > FST_QUALIFIED_SIZE - 1)
        return RC_PATH_TOO_LONG;
    std::memcpy(out + have, name, n + 1);
    return 0;
}

unsigned int DcgFileSystemTree::cgGetAsFileSpec(void *node, fileSpec_t *spec, unsigned char *pNodeType, void **pFsId)
{
    char fs[FST_FS_SIZE], path[FST_PATH_SIZE], name[FST_NAME_SIZE];
    name[0] = '\0';
    unsigned int rc = cgGetFilespacePath(node, 1, fs, path, name, pFsId);
    if (rc)
        return rc;
    // spec may be null when only the node type or the file space identifier is wanted. A failed
    // setter ends the chain, and the parts set before it remain in spec.
    if (spec) {
        RetCode r = fmSetFileSpace(spec, fs);
        if (!r)
            r = fmSetPathName(spec, path);
        if (!r)
            r = fmSetFileName(spec, name);
        if (r)
            return RC_NO_MEMORY;
    }
    if (pNodeType)
        *pNodeType = cgGetNodeType(node);
    return 0;
}

void DcgFileSystemTree::cgGetVolIdentifier(void *node, void **pOut)
{
    *pOut = nullptr;
    // The walk starts at the node itself, so a volume gives its own identifier; above the volumes
    // the result stays null.
    for (void *n = node; n; n = cgGetParent(n)) {
        DcgBaseNode *d = cgGetDataItem(n);
        if (d && d->nodeType == DCG_NODE_VOLUME) {
            *pOut = static_cast<DcgVolNode *>(d)->volIdentifier;
            return;
        }
    }
}

// ---------------------------------------------------------------- other queries

hvBool_t DcgFileSystemTree::cgNodeIsFiltered(void *node)
{
    return filterEngine ? filterEngine->cgNodeIsFiltered(node) : 0;
}

hvBool_t DcgFileSystemTree::cgIsNodeExcluded(void *node)
{
    DcgBaseNode *d = cgGetDataItem(node);
    if (!d || (d->nodeType != DCG_NODE_DIRECTORY && d->nodeType != DCG_NODE_FILE))
        return 0;
    const Attrib *a = static_cast<DcgFileNode *>(d)->attrib;
    // A node made without attributes, as cgAddMissingDirs does, counts as not excluded.
    if (!a)
        return 0;
    // The reader's binding field, bits 5-7: 0 marks an object the include/exclude list excludes.
    return ((a->attrFlags >> 5) & 7) == 0 ? 1 : 0;
}

bool DcgFileSystemTree::nameIs(void *node, const char *name)
{
    // An exact comparison, unlike strStrCmpFS in the path search; a null name matches nothing.
    const char *n = cgGetNodeName(node);
    return n && name && std::strcmp(n, name) == 0;
}

// Returns the child that already has this name, or null when the name is free. Files are pets and
// are not compared.
void *DcgFileSystemTree::cgIsDirUnique(void *node, char *name)
{
    for (void *c = cgGetChild(node); c; c = cgGetSibling(c))
        if (nameIs(c, name))
            return c;
    return nullptr;
}

// A derived tree that supports whole selections overrides this; -1 reports that there is no
// preparation.
int DcgFileSystemTree::cgPrepareNodesForOperation() { return -1; }

int DcgFileSystemTree::cgIsSelMatching()
{
    // Without a controller the selection is not examined and passes as matching.
    if (!controller)
        return 1;
    void *n = nullptr;
    if (cgGetNextSelection(&n, 0))
        return 1;
    if (GuiPrompts *p = guiPrompts())
        p->alertNLS(15124, 1, nullptr);
    DcgStatusBar::cgCustomMessage(controller, MSG_READY, nullptr);
    return 0;
}

// ---------------------------------------------------------------- selection model

void DcgFileSystemTree::cgPropagateSelectionChangeDown(void *node, hvSelState_t state)
{
    DcgBaseNode *d = cgGetDataItem(node);
    // The walk also ends at a node that already has the state, and its descendants are not looked
    // at then.
    if (!d || !(d->flags & (NODE_VISIBLE | NODE_MATCH)) || state == d->selState)
        return;
    // Partial and full describe descendants; they are never pushed down.
    if (state != SEL_NONE && state != SEL_ALL)
        return;
    d->selState = state;
    if (d->nodeType == DCG_NODE_FILE)
        return;
    // Hidden directories keep their state, so a filtered view changes only what it shows.
    for (void *c = cgGetChild(node); c; c = cgGetSibling(c))
        if (cgIsNodeVisible(c))
            cgPropagateSelectionChangeDown(c, state);
    for (void *p = cgGetPet(node); p; p = cgGetSibling(p)) {
        DcgBaseNode *pd = cgGetDataItem(p);
        // Files have no descendants, so the state is set directly without another call.
        if (pd && (pd->flags & (NODE_VISIBLE | NODE_MATCH)))
            pd->selState = state;
    }
}

// Recomputes node and each ancestor from their children and pets. The starting node is included,
// so a node at SEL_ALL would drop to SEL_FULL or SEL_PARTIAL if the walk began at it. Example: one
// of two files in a directory gets selected and the walk starts at the directory with SEL_ALL. The
// other file is SEL_NONE, so the directory becomes partial, and so does every ancestor.
void DcgFileSystemTree::cgPropagateSelectionChangeUp(void *node, hvSelState_t state)
{
    while (node) {
        DcgBaseNode *d = cgGetDataItem(node);
        if (!d)
            return;
        bool partial = state == SEL_PARTIAL;
        const bool on = state == SEL_FULL || state == SEL_ALL;
        for (void *c = cgGetChild(node); c && !partial; c = cgGetSibling(c)) {
            hvSelState_t s = cgGetSelectionState(c);
            // When switching on, one child that is not completely selected is enough for partial;
            // when switching off, one that still has any selection.
            partial = on ? (s == SEL_NONE || s == SEL_PARTIAL) : s != SEL_NONE;
        }
        for (void *p = cgGetPet(node); p && !partial; p = cgGetSibling(p)) {
            hvSelState_t s = cgGetSelectionState(p);
            partial = on ? s == SEL_NONE : (s == SEL_FULL || s == SEL_ALL);
        }
        // An ancestor never becomes "all" by propagation: only the node the user chose is.
        d->selState = partial ? SEL_PARTIAL : on ? SEL_FULL : SEL_NONE;
        // The parent is judged by this node's new state, not by the original change; once partial,
        // the levels above skip their scans.
        state = d->selState;
        node = cgGetParent(node);
    }
}
