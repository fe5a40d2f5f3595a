// DcgServerRtrvFileSystemTree: description levels from the description query, archive queries per directory, and the whole-file-space build placed by description and path.
#include "client/comgui/tree/dcgrtrvtree.h"
#include <cstdio>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>
#include "common/ba/hllist.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cuarchvb.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cuqryresp.h"
#include "common/cu/cutxn.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/mem/hashtab.h"
#include "common/mem/mempool.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/psattrib.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"
#include "common/ut/strutils.h"
#include "common/ut/switchp.h"

namespace {
// Pool and list of one query's records, released together.
struct Scratch {
    int pool = -1;
    LinkedList_t *list = nullptr;
    // False when either part could not be made; the destructor then releases whichever one exists,
    // so callers can simply return.
    bool make()
    {
        // The trees' chunk size: its chunks and the tree's fill the memory manager's segments alike.
        pool = mpCreate(TREE_POOL_KB);
        list = new_LinkedList(nullptr);
        return pool >= 0 && list;
    }
    // The list goes before the pool because its data are records in that pool. Whatever the tree
    // is to keep must have been copied out by then.
    ~Scratch()
    {
        if (list)
            delete_LinkedList(list);
        if (pool >= 0)
            mpDestroy(pool);
    }
};

// The leading part of the records that cgArchiveItemCmp sorts. Such a record must begin with two
// text pointers, the main sort key first; DcgArchiveItem begins with description and path for this
// reason.
struct TwoTexts {
    const char *first = nullptr;
    const char *second = nullptr;
};

// The list sorts its nodes; the records are their data.
int compareListNodes(const void *a, const void *b, void *context)
{
    return DcgServerRtrvFileSystemTree::cgArchiveItemCmp(static_cast<const llNode_t *>(a)->data,
                                                         static_cast<const llNode_t *>(b)->data, context);
}

// The copies of a whole-file-space build gathered by description and path as they arrive: one
// record a pair, the copies in fixed blocks of the build's pool.
class ArchiveGroups {
public:
    explicit ArchiveGroups(int pool) : pool(pool) {}

    // The record of an interned pair, made on its first copy; none without memory.
    DcgArchiveItem *find(const char *description, const char *path)
    {
        // A null text counts as lack of memory, which lets the caller pass in the results of
        // hsHashName unchecked.
        if (!description || !path)
            return nullptr;
        // The copies of one directory mostly come together.
        if (last && last->description == description && last->path == path)
            return last;
        // A new pair gets an empty slot, and g refers to the slot itself, so the assignment below
        // also fills the map.
        DcgArchiveItem *&g = known[Key{description, path}];
        if (!g) {
            g = static_cast<DcgArchiveItem *>(mpAlloc(pool, sizeof(DcgArchiveItem)));
            if (!g)
                return nullptr;
            *g = DcgArchiveItem{description, path, nullptr, nullptr};
            // The map has no order of its own; this vector keeps the order of arrival for toList.
            records.push_back(g);
        }
        return last = g;
    }

    // The records onto the list in the order first read. Only now: list nodes made between the
    // pool's chunks would leave a gap beside each chunk in the memory manager's segments.
    bool toList(LinkedList_t *list)
    {
        for (DcgArchiveItem *g : records)
            if (!list->llInsertAtBottom(list, g))
                return false;
        return true;
    }

    bool append(DcgArchiveItem *g, DcgFileNode *copy)
    {
        // A block is opened for the first copy and again whenever the last one is full, so copy
        // ARCHIVE_BLOCK_NODES + 1 starts the second block. Blocks are chained at the end, which
        // keeps the copies of a group in the order they were read.
        if (!g->last || g->last->count == ARCHIVE_BLOCK_NODES) {
            DcgArchiveBlock *b = static_cast<DcgArchiveBlock *>(mpAlloc(pool, sizeof(DcgArchiveBlock)));
            if (!b)
                return false;
            b->next = nullptr;
            b->count = 0;
            (g->last ? g->last->next : g->first) = b;
            g->last = b;
        }
        g->last->nodes[g->last->count++] = copy;
        return true;
    }

private:
    // Interned texts: equal texts are one pointer.
    struct Key {
        const char *description = nullptr, *path = nullptr;
        bool operator==(const Key &o) const { return description == o.description && path == o.path; }
    };
    struct KeyHash {
        size_t operator()(const Key &k) const
        {
            // The factor keeps the two texts from being interchangeable, so a pair and its swapped
            // counterpart do not hash alike by construction.
            return std::hash<const void *>()(k.description) * 31u + std::hash<const void *>()(k.path);
        }
    };
    int pool = -1;
    DcgArchiveItem *last = nullptr;
    std::unordered_map<Key, DcgArchiveItem *, KeyHash> known;
    std::vector<DcgArchiveItem *> records;
};

// A directory's copy as a record of the build's pool; none without memory.
DcgFileNode *scratchDirectory(int pool, const char *name, const Attrib *a, const ServerAttrib *s)
{
    DcgFileNode *d = static_cast<DcgFileNode *>(mpAlloc(pool, sizeof(DcgFileNode)));
    Attrib *ac = static_cast<Attrib *>(mpAlloc(pool, sizeof(Attrib)));
    ServerAttrib *sc = static_cast<ServerAttrib *>(mpAlloc(pool, sizeof(ServerAttrib)));
    char *n = mpStrDup(pool, name);
    // One check covers all four allocations; pieces obtained before a failure stay in the pool and
    // go with it.
    if (!d || !ac || !sc || !n)
        return nullptr;
    *ac = *a;
    *sc = *s;
    *d = DcgFileNode{};
    // Marks the copy for cgAddArchiveItemsToTree, which takes the name and attributes from it but
    // does not hang the record itself into the tree.
    d->nodeType = DCG_NODE_DIRECTORY;
    d->name = n;
    d->attrib = ac;
    d->serverAttrib = sc;
    return d;
}
}  // namespace

DcgServerRtrvFileSystemTree::DcgServerRtrvFileSystemTree(Sess_o *s, cliFuncState_t fs)
    : DcgServerFileSystemTree(s, fs), useV2(s && s->sessTestFuncMap(s, LIST_FUNC_ARCHDESC) ? 1 : 0)
{
    // Both date ranges start wide open, so archiveQuery leaves nothing out by insertion or
    // expiration date.
    dateSetMinusInfinite(&insDateLow);
    dateSetPlusInfinite(&insDateHigh);
    dateSetMinusInfinite(&expDateLow);
    dateSetPlusInfinite(&expDateHigh);
    // Matches all descriptions until cgGetFileEntries puts in the one of the branch being read.
    std::snprintf(descrPattern, sizeof descrPattern, "*");
}

// Orders by the first text, then by the second: ("a", "/x") comes before ("b", "/c"). A null text
// sorts as an empty one. The loaders rely on this to find records with the same description side
// by side.
int DcgServerRtrvFileSystemTree::cgArchiveItemCmp(const void *a, const void *b, void *)
{
    const TwoTexts *x = static_cast<const TwoTexts *>(a), *y = static_cast<const TwoTexts *>(b);
    auto cmp = [](const char *p, const char *q) {
        p = p ? p : "";
        q = q ? q : "";
        return nls.StrCmp ? nls.StrCmp(p, q) : std::strcmp(p, q);
    };
    int r = cmp(x->first, y->first);
    return r ? r : cmp(x->second, y->second);
}

// The node starts without the loaded flags, so its entries are still fetched when it is opened;
// cgAddArchiveItemsToTree sets the flags itself because it fills the node at once.
DcgBaseNode *DcgServerRtrvFileSystemTree::cgCreateDescriptionNode(char *name, hvSelState_t state, unsigned char kind,
                                                                  nfDate *date)
{
    DcgDescrNode *d = static_cast<DcgDescrNode *>(
        newRecord(sizeof(DcgDescrNode), DCG_NODE_DESCRIPTION, name, NODE_COLLAPSABLE | NODE_VISIBLE, state));
    if (!d)
        return nullptr;
    d->descrKind = kind;
    if (date)
        d->descrDate = *date;
    return d;
}

// Walks up from the node, itself included, to the nearest description. Without one, out is "*",
// which matches all, and *pKind is left untouched, so callers set it beforehand. Either pointer
// may be null.
unsigned int DcgServerRtrvFileSystemTree::cgGetDescription(void *node, char *out, unsigned char *pKind)
{
    if (out)
        std::snprintf(out, RTRV_DESCR_SIZE, "*");
    for (void *n = node; n; n = cgGetParent(n)) {
        DcgBaseNode *d = cgGetDataItem(n);
        if (d && d->nodeType == DCG_NODE_DESCRIPTION) {
            if (out)
                strCopyTrunc(out, RTRV_DESCR_SIZE, d->name);
            if (pKind)
                *pKind = static_cast<DcgDescrNode *>(d)->descrKind;
            break;
        }
    }
    return 0;
}

// Chooses the loader by node type. With useV2 the levels are machine, descriptions, file spaces,
// then files and directories; without it the file spaces hang directly under the machine, and the
// descriptions appear below them from one build per volume.
unsigned int DcgServerRtrvFileSystemTree::cgGetNodeEntries(void *node, unsigned char mode)
{
    RetCode rc = CheckSession(session, 0);
    if (rc)
        return rc;
    const uint8_t type = cgGetNodeType(node);
    if (useV2) {
        switch (type) {
        case DCG_NODE_MACHINE: return cgGetDescriptionEntries(node);
        case DCG_NODE_DESCRIPTION: return cgGetDescrFilespaceEntries(node);
        case DCG_NODE_VOLUME: {
            unsigned char kind = 0;
            cgGetDescription(node, nullptr, &kind);
            // Directory-by-directory queries are used when the description's kind is not 0 and the
            // session accesses its own node as its own owner. In all other cases the whole file
            // space is read at once for this description.
            if (kind != 0 &&
                std::strcmp(sessionText(session, SATTR_ACCESSNODE), sessionText(session, SATTR_NODENAME)) == 0 &&
                std::strcmp(sessionText(session, SATTR_ACCESSOWNER), sessionText(session, SATTR_OWNER)) == 0)
                return cgGetFileEntries(node, mode);
            return cgBuildV2DescrTree(node, 1);
        }
        case DCG_NODE_DIRECTORY:
        case DCG_NODE_FILE: return cgGetFileEntries(node, mode);
        default: return 0;
        }
    }
    switch (type) {
    case DCG_NODE_MACHINE: return cgGetFilespaceEntries(node);
    case DCG_NODE_VOLUME: return cgBuildV2DescrTree(node, 0);
    default: return 0;   // their directories came loaded with the volume's build
    }
}

unsigned int DcgServerRtrvFileSystemTree::cgGetDescriptionEntries(void *machine)
{
    Scratch s;
    if (!s.make())
        return RC_NO_MEMORY;
    // The new descriptions take over the machine's state, so that children loaded under a selected
    // machine are selected too.
    const hvSelState_t state = cgGetSelectionState(machine);
    RetCode rc = hlQryUniqueArchDescr(session, s.list, s.pool, sessionText(session, SATTR_ACCESSOWNER),
                                      sessionText(session, SATTR_ACCESSNODE), "*", 1);
    queries++;
    if (rc)
        return rc;
    if (s.list->llGetNumItems(s.list) > 1)
        s.list->llSortList(s.list, compareListNodes, nullptr);
    // One answer per description and file space: equal descriptions lie together now.
    const char *last = nullptr;
    // Rows ("a", "/home"), ("a", "/usr") and ("b", "/home") give two nodes, "a" and "b". Flag and
    // date come from the first row of each description.
    for (llNode_t *n = s.list->llGetNextItem(s.list, nullptr); n; n = s.list->llGetNextItem(s.list, n)) {
        hlArchDescr_t *r = static_cast<hlArchDescr_t *>(s.list->llGetData(s.list, n));
        if (last && std::strcmp(last, r->description) == 0)
            continue;
        last = r->description;
        DcgBaseNode *d = cgCreateDescriptionNode(r->description, state, r->flag, &r->date);
        if (!d || !cgInsChild(machine, d))
            return RC_NO_MEMORY;
    }
    return 0;
}

unsigned int DcgServerRtrvFileSystemTree::cgGetDescrFilespaceEntries(void *description)
{
    char text[RTRV_DESCR_SIZE];
    cgGetDescription(description, text, nullptr);
    // The file-space table is fetched on first need and kept. It must be filled before the loop,
    // which looks up the entry for each answer in it.
    if (corrTable->ctGetNumEntries(corrTable) == 0) {
        RetCode rc = corrTable->ctGetTable(corrTable);
        queries++;
        if (rc)
            return rc;
    }
    Scratch s;
    if (!s.make())
        return RC_NO_MEMORY;
    // Descriptions hold no wildcards (the engine refuses them): the text is its own pattern.
    RetCode rc = hlQryUniqueArchDescr(session, s.list, s.pool, sessionText(session, SATTR_ACCESSOWNER),
                                      sessionText(session, SATTR_ACCESSNODE), text, 1);
    queries++;
    if (rc)
        return rc;
    const hvSelState_t state = cgGetSelectionState(description);
    for (llNode_t *n = s.list->llGetNextItem(s.list, nullptr); n; n = s.list->llGetNextItem(s.list, n)) {
        hlArchDescr_t *r = static_cast<hlArchDescr_t *>(s.list->llGetData(s.list, n));
        // Takes over exact matches alone, whatever else the query may answer.
        if (std::strcmp(r->description, text) != 0)
            continue;
        corrSInfo_t *e = corrTable->ctFindItem(corrTable, r->value, nullptr);
        if (!e)
            continue;   // a file space the table does not know
        // A file space gets one node per description: the children already present are compared by
        // their table entry, so a repeated answer adds nothing.
        bool there = false;
        for (void *c = cgGetChild(description); c && !there; c = cgGetSibling(c)) {
            DcgBaseNode *cd = cgGetDataItem(c);
            there = cd && cd->nodeType == DCG_NODE_VOLUME && static_cast<DcgVolNode *>(cd)->volIdentifier == e;
        }
        if (there)
            continue;
        DcgBaseNode *v = cgCreateVolNode(e, state);
        if (!v || !cgInsChild(description, v))
            return RC_NO_MEMORY;
    }
    return 0;
}

// Handed to readEntries, which runs the archive query and fetches its answers through these two
// functions.
const DcgEntryVerbs DcgServerRtrvFileSystemTree::archiveVerbs = {archiveQuery, archiveNext};

// Node, dates and description pattern are taken from the tree, since the parameters carry only the
// file specification, object type and owner. Those fields must be set before the query starts.
RetCode DcgServerRtrvFileSystemTree::archiveQuery(DcgServerFileSystemTree *tree, fileSpec_t *spec, uint8 objType,
                                                  const char *owner)
{
    auto *t = static_cast<DcgServerRtrvFileSystemTree *>(tree);
    return cuArchQry(t->session, sessionText(t->session, SATTR_ACCESSNODE), spec, objType, 0, 0, owner, 1,
                     &t->insDateLow, &t->insDateHigh, &t->expDateLow, &t->expDateHigh, t->descrPattern);
}

RetCode DcgServerRtrvFileSystemTree::archiveNext(DcgServerFileSystemTree *tree, char *path, char *name, Attrib *attrib,
                                                 ServerAttrib *sAttr)
{
    Sess_o *session = static_cast<DcgServerRtrvFileSystemTree *>(tree)->session;
    // The count and the description have to be received but are dropped: the query was already
    // limited to the branch's description.
    uint32 got = 0;
    char descr[RTRV_DESCR_SIZE];
    return cuGetArchQryResp(session, &got, path, LIST_PATH_SIZE, name, LIST_PATH_SIZE, attrib, sAttr, descr,
                            sizeof descr);
}

unsigned int DcgServerRtrvFileSystemTree::cgGetFileEntries(void *node, unsigned char mode)
{
    // The queries ask for the description of the node's branch.
    unsigned char kind = 0;
    cgGetDescription(node, descrPattern, &kind);
    // archiveQuery is given the tree and not the node, so the pattern travels in descrPattern and
    // has to be in place before this call.
    return readEntries(node, mode, archiveVerbs, true, true);
}

// Reads a whole file space with one query, gathers the copies by description and path, and then
// places them in sorted order. With bUnderDescr the query is limited to the description above the
// volume and the directories hang directly below the volume; otherwise all descriptions are read
// and each gets a node between volume and directories.
unsigned int DcgServerRtrvFileSystemTree::cgBuildV2DescrTree(void *volume, hvBool_t bUnderDescr)
{
    char fs[FST_FS_SIZE], path[FST_PATH_SIZE];
    void *entry = nullptr;
    unsigned int rc = cgGetFilespacePath(volume, 1, fs, path, nullptr, &entry);
    if (rc)
        return rc;
    const uint32 fsID = corrTable->ctGetfsID(corrTable, static_cast<corrSInfo_t *>(entry));
    HashTable *names = hsCreateHashTable(0);
    Scratch s;
    // Path "*", not "/*": the file space's own files have an empty path, which "/*" misses.
    fileSpec_t *spec = fmNewFileSpec("", "*", "*");
    if (!names || !s.make() || !spec) {
        hsDestroyTable(names);
        fmDeleteFileSpec(spec);
        return RC_NO_MEMORY;
    }
    fmSetfsID(spec, fsID);
    char filter[RTRV_DESCR_SIZE];
    if (bUnderDescr)
        cgGetDescription(volume, filter, nullptr);
    else
        std::snprintf(filter, sizeof filter, "*");
    // One open range serves for insertion and expiration dates alike, so the description is the
    // one filter besides the file space.
    nfDate low, high;
    dateSetMinusInfinite(&low);
    dateSetPlusInfinite(&high);
    // If the transaction cannot be started, r skips both query and read, and is returned after the
    // clean-up below.
    RetCode r = cuBeginTxn(session);
    if (!r)
        r = cuArchQry(session, sessionText(session, SATTR_ACCESSNODE), spec, CU_OBJ_ANY, 0, 0,
                      sessionText(session, SATTR_ACCESSOWNER), 1, &low, &high, &low, &high, filter);
    queries++;
    buildRecords = 0;
    buildBytes = 0;
    if (!r) {
        char hl[LIST_PATH_SIZE], ll[LIST_PATH_SIZE], descr[RTRV_DESCR_SIZE];
        Attrib a;
        ServerAttrib sa;
        uint32 got = 0;
        bool noMemory = false;
        ArchiveGroups groups(s.pool);
        const hvSelState_t state = cgGetSelectionState(volume);
        while ((r = cuGetArchQryResp(session, &got, hl, sizeof hl, ll, sizeof ll, &a, &sa, descr, sizeof descr)) == 0) {
            if (++buildRecords % 50 == 0)
                SwitchProcess(0);
            if (noMemory)
                continue;   // the rest is read so that the session stays in step
            // Both texts are interned through the same table, so that ArchiveGroups can compare
            // pairs by pointer instead of by content.
            DcgArchiveItem *g =
                groups.find(hsHashName(names, s.pool, descr, nullptr), hsHashName(names, s.pool, hl, nullptr));
            // Only a file becomes a node of its own; a directory is placed by its path.
            DcgFileNode *copy = OBJ_KIND(a.objType) == OBJ_KIND_DIR
                                    ? scratchDirectory(s.pool, ll, &a, &sa)
                                    : static_cast<DcgFileNode *>(cgCreateFileNode(ll, &a, &sa, state));
            if (!g || !copy || !groups.append(g, copy))
                noMemory = true;
        }
        if (!noMemory && !groups.toList(s.list))
            noMemory = true;
        int64 chunks = 0, used = 0;
        mpUsage(s.pool, &chunks, &used);
        // The list nodes are added by hand, on top of the pool's own figure. This has to be taken
        // here, while the build's records still exist.
        buildBytes = size_t(used) + s.list->llGetNumItems(s.list) * sizeof(llNode_t);
        // The loop ends on a non-zero code, and these two are its normal ends. With nothing found
        // the list is empty, so the placement adds nothing and answers 0. Any other code is
        // returned as it is and nothing is placed. The selection state is read again, as it may
        // have changed during the read.
        if (r == RC_FINISHED || r == RC_NOTHING_FOUND)
            r = noMemory ? RetCode(RC_NO_MEMORY) : cgAddArchiveItemsToTree(volume, s.list, cgGetSelectionState(volume), bUnderDescr);
    }
    fmDeleteFileSpec(spec);
    hsDestroyTable(names);
    return r;
}

// Places the sorted groups in one pass, remembering the current description and directory so that
// each new one is made just once. A group's files become pets of its directory, while its
// directory copies become child directories.
unsigned int DcgServerRtrvFileSystemTree::cgAddArchiveItemsToTree(void *volume, LinkedList_t *list, hvSelState_t state,
                                                                  hvBool_t bUnderDescr)
{
    // The pass below compares a record with the one before it, so equal descriptions have to be
    // neighbours.
    if (list->llGetNumItems(list) > 1)
        list->llSortList(list, compareListNodes, nullptr);
    void *parent = bUnderDescr ? volume : nullptr;
    void *lastDescr = nullptr, *dir = nullptr;
    const char *descr = nullptr, *path = nullptr;   // match nothing yet
    char full[FST_PATH_SIZE * 2];
    for (llNode_t *n = list->llGetNextItem(list, nullptr); n; n = list->llGetNextItem(list, n)) {
        DcgArchiveItem *r = static_cast<DcgArchiveItem *>(list->llGetData(list, n));
        if (!bUnderDescr && (!descr || std::strcmp(descr, r->description) != 0)) {
            descr = r->description;
            DcgBaseNode *d = cgCreateDescriptionNode(const_cast<char *>(r->description), state, 0, nullptr);
            if (!d)
                return RC_NO_MEMORY;
            // Linking after the previous description keeps the sorted order.
            void *l = lastDescr ? cgInsSibling(lastDescr, d) : cgInsChild(volume, d);
            if (!l)
                return RC_NO_MEMORY;
            // Everything below it comes from this read.
            d->flags |= NODE_CHILDREN_LOADED | NODE_PETS_LOADED | NODE_LOADED;
            lastDescr = parent = l;
            // The next description may begin with the path the last one ended on. After ("a",
            // "/usr/") and then ("b", "/usr/"), a path left standing would put b's files into a's
            // directory.
            path = nullptr;
            dir = nullptr;
        }
        if (!parent)
            continue;
        if (!path || std::strcmp(path, r->path) != 0) {
            path = r->path;
            hvBool_t added = 0;
            std::snprintf(full, sizeof full, "%s", r->path);
            // Stored paths end with the delimiter; the placement takes components.
            size_t len = std::strlen(full);
            // "/usr/lib/" becomes "/usr/lib"; the length check keeps "/" from turning into an
            // empty path.
            if (len > 1 && full[len - 1] == '/')
                full[len - 1] = '\0';
            dir = cgAddMissingDirs(parent, full, &added, 1);
            if (!dir)
                return RC_NO_MEMORY;
        }
        void *at = dir ? dir : parent;
        for (DcgArchiveBlock *b = r->first; b; b = b->next)
            for (uint32_t i = 0; i < b->count; i++) {
                DcgFileNode *c = b->nodes[i];
                if (c->nodeType == DCG_NODE_DIRECTORY) {
                    // An archived directory is shown itself, not only the path above it.
                    if (std::strcmp(c->name, "/") != 0 && !cgIsDirUnique(at, c->name)) {
                        // Reached when no child of that name exists yet; one that is already there
                        // is left as it is.
                        hvBool_t added = 0;
                        void *d = cgAddMissingDirs(at, c->name, &added, 1);
                        if (d && added)
                            copyAttribs(static_cast<DcgFileNode *>(cgGetDataItem(d)), c->attrib, c->serverAttrib);
                    }
                    // The copy itself belongs to the build's pool and is released with it, so it
                    // must not be linked into the tree; copyAttribs has put its attributes into
                    // the tree's pool.
                    continue;
                }
                // Made while the answers arrived: the state is the one the volume has now.
                c->selState = state == SEL_ALL ? SEL_ALL : SEL_NONE;
                // A file's record, unlike a directory's, was made by cgCreateFileNode for the
                // tree, so it is linked in directly.
                if (!cgInsPet(at, c))
                    return RC_NO_MEMORY;
            }
    }
    return 0;
}

// Opens the levels above the file spaces that are selected whole, so that the selection iterator
// finds file spaces to hand out. Returns 0 without loading when the root is no machine or nothing
// is selected.
int DcgServerRtrvFileSystemTree::cgPrepareNodesForOperation()
{
    void *machine = cgGetRoot();
    if (!machine || cgGetNodeType(machine) != DCG_NODE_MACHINE || cgGetSelectionState(machine) == SEL_NONE)
        return 0;
    unsigned int rc = openWholeSelection(machine);
    // Without useV2 the machine's children already are the file spaces, so one level is enough.
    // With it they are descriptions, which have to be opened as well; the first failing load ends
    // the loop and its code is returned.
    if (rc || !useV2)
        return int(rc);
    // A description above the file spaces names none itself: its file spaces, marked with it, are
    // what the operation works on, each under the description.
    for (void *d = cgGetChild(machine); d && !rc; d = cgGetSibling(d))
        if (cgGetNodeType(d) == DCG_NODE_DESCRIPTION)
            rc = openWholeSelection(d);
    return int(rc);
}
