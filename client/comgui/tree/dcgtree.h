// The tree model: link records in a pool, the node head every tree's records begin with, and the base tree with its flags, selection states, recursive walks and drawing-engine table.
#pragma once
#include "common/ut/hvrc.h"
#include <cstdint>
#include <memory>
#include "common/ut/hvtypes.h"
#include "common/ut/dates.h"

struct Attrib;
struct ServerAttrib;
class DcgFilterEngine;
class DListDrawingEngineBase;

// Selection state of a node: 1 partial (some descendants selected), 2 full (every loaded
// descendant selected), 3 all (the node itself selected as a whole, unloaded parts included).
typedef uint32_t hvSelState_t;
enum { SEL_NONE = 0, SEL_PARTIAL = 1, SEL_FULL = 2, SEL_ALL = 3 };

// The function a tree, sink or window serves.
typedef int cliFuncState_t;
enum {
    FUNC_BACKUP = 0, FUNC_BACKUP_1 = 1, FUNC_BACKUP_2 = 2, FUNC_ARCHIVE = 3, FUNC_ARCHIVE_DELETE = 4,
    FUNC_RESTORE = 5, FUNC_RETRIEVE = 6, FUNC_FS_DELETE = 9
};

// Node kinds; they index the drawing-engine table.
enum {
    DCG_NODE_VOLUME = 1, DCG_NODE_DIRECTORY = 2, DCG_NODE_FILE = 3, DCG_NODE_LOCAL = 4,
    DCG_NODE_REMOVABLE = 5, DCG_NODE_NETWORK = 6, DCG_NODE_MACHINE = 7, DCG_NODE_DESCRIPTION = 8
};
enum { MAX_DRAWING_ENGINES = 10 };

// The node flag word; bits not listed stay 0.
enum : uint16_t {
    NODE_EXPANDED_BEFORE = 0x8000,   // never cleared by a collapse
    NODE_COLLAPSABLE = 0x4000,
    NODE_EXPANDED = 0x2000,
    NODE_LOADED = 0x1000,            // set exactly when both halves below are
    NODE_CHILDREN_LOADED = 0x0800,
    NODE_PETS_LOADED = 0x0400,
    NODE_VISIBLE = 0x0200,           // passes the current filter
    NODE_MATCH = 0x0100              // matched the last find
};

// One per node, from the links' pool, never freed singly.
struct S_TreeLink {
    S_TreeLink *parent = nullptr;  // none for a top-level node
    S_TreeLink *sibling = nullptr; // next of the same children or pets list
    S_TreeLink *child = nullptr;
    S_TreeLink *pet = nullptr;
    uint16_t nestingLevel = 0;     // 1 at the top
    void *dataItem = nullptr;      // the node's DcgBaseNode
};

// The common head of every node's data record; concrete trees append their own fields. The
// small fields share the first word, so that the head takes 16 bytes, not 24.
struct DcgBaseNode {
    uint8_t nodeType = 0;
    uint16_t flags = 0;
    hvSelState_t selState = 0;
    char *name = nullptr;              // in the owning tree's pool
};
static_assert(sizeof(DcgBaseNode) == 16, "a node head is two words");

// Chunk size of the trees' pools in KB: four chunks of 16 KB fill a segment of the memory
// manager exactly, where 8 KB chunks leave an eighth of every segment unused.
enum { TREE_POOL_KB = 16 };

// Directories and files: copies of their attribute records in the tree's pool, or none.
struct DcgFileNode : DcgBaseNode {
    Attrib *attrib = nullptr;
    ServerAttrib *serverAttrib = nullptr;
};

class DcgHierTreeLinks {
public:
    DcgHierTreeLinks();
    virtual ~DcgHierTreeLinks();
    DcgHierTreeLinks(const DcgHierTreeLinks &) = delete;
    DcgHierTreeLinks &operator=(const DcgHierTreeLinks &) = delete;

    // Each insertion answers the new link, or none when the pool is exhausted.
    virtual S_TreeLink *cgInsChild(S_TreeLink *parent, void *data);
    virtual S_TreeLink *cgInsSibling(S_TreeLink *anchor, void *data);
    virtual S_TreeLink *cgInsPet(S_TreeLink *owner, void *data);
    virtual void *cgGetDataItem(S_TreeLink *link);
    virtual void cgSetDataItem(S_TreeLink *link, void *data);
    virtual S_TreeLink *cgGetRoot();
    virtual S_TreeLink *cgGetChild(S_TreeLink *link);
    virtual S_TreeLink *cgGetSibling(S_TreeLink *link);
    virtual S_TreeLink *cgGetParent(S_TreeLink *link);
    virtual S_TreeLink *cgGetPet(S_TreeLink *link);
    virtual uint16_t cgGetNestingLevel(S_TreeLink *link);
    // items: the links of one list (same parent) in the wanted order; relinks that list.
    virtual void cgSortItemsFromList(S_TreeLink **items, unsigned int count, hvBool_t bChildren);

    S_TreeLink *root = nullptr;
    int pool = -1;

private:
    S_TreeLink *newLink(void *data);
};

// A node is identified by the address of its link, an untyped pointer.
class DcgBaseTree {
public:
    explicit DcgBaseTree(cliFuncState_t operation = FUNC_BACKUP);
    virtual ~DcgBaseTree();
    DcgBaseTree(const DcgBaseTree &) = delete;
    DcgBaseTree &operator=(const DcgBaseTree &) = delete;

    virtual DListDrawingEngineBase *cgGetDrawingEngine(DcgBaseNode *node);
    virtual DListDrawingEngineBase *cgGetDrawingEngineForType(unsigned char type);
    virtual DcgFilterEngine *cgGetFilterEngine();
    virtual void cgAddDrawingEngine(unsigned char type, DListDrawingEngineBase *engine);
    virtual void *cgInsChild(void *parent, DcgBaseNode *data);
    virtual void *cgInsSibling(void *anchor, DcgBaseNode *data);
    virtual void *cgInsPet(void *owner, DcgBaseNode *data);
    virtual DcgBaseNode *cgGetDataItem(void *link);
    virtual void cgSetDataItem(void *link, DcgBaseNode *data);
    virtual void *cgGetRoot();
    virtual void *cgGetChild(void *link);
    virtual void *cgGetSibling(void *link);
    virtual void *cgGetParent(void *link);
    virtual void *cgGetPet(void *link);
    virtual uint16_t cgGetNestingLevel(void *link);
    virtual uint8_t cgGetNodeType(void *link);
    virtual char *cgGetNodeName(void *link);
    virtual void cgGetNodeRelevantPath(void *link, char *out);
    virtual void cgSetSelectionState(void *link, hvSelState_t state, hvBool_t bPropagate);
    virtual hvSelState_t cgGetSelectionState(void *link);
    virtual hvBool_t cgIsExpanded(void *link);
    virtual hvBool_t cgIsCollapsable(void *link);
    virtual hvBool_t cgIsNodeLoaded(void *link);
    virtual hvBool_t cgIsNodeVisible(void *link);
    virtual void cgSetVisibility(void *link, hvBool_t b);
    virtual hvBool_t cgIsMatch(void *link);
    virtual void cgSetMatch(void *link, hvBool_t b);
    virtual hvBool_t cgWasExpandedPreviously(void *link);
    virtual void cgSetExpand(void *link, hvBool_t b);
    virtual void cgSetCollapsable(void *link, hvBool_t b);
    // Concrete trees read entries; the base's is a call error.
    virtual unsigned int cgLoadNode(void *link, hvBool_t bNotify, hvBool_t bDirsOnly);
    virtual unsigned int cgLoadNodesRecursiv(void *link, hvBool_t bNotify);
    virtual unsigned int cgSetExpandRecursiv(void *link);
    virtual unsigned int cgSetCollapseRecursiv(void *link);
    virtual unsigned int cgGetQualifiedName(void *link, hvBool_t bTop, char *out) = 0;
    virtual void cgSortItemsFromList(void **items, unsigned int count, hvBool_t bChildren);
    virtual int cgObtainMutex();
    virtual void cgReleaseMutex();
    virtual int cgIsMutexLocked();
    virtual void cgPropagateSelectionChangeDown(void *link, hvSelState_t state);
    virtual void cgPropagateSelectionChangeUp(void *link, hvSelState_t state);
    virtual void cgFreeAllData();
    virtual void cgFreeAllDataInSubtree(void *link);

    void cgSetStyleFlags(unsigned int f) { styleFlags = f; }
    unsigned int cgGetStyleFlags() const { return styleFlags; }
    void cgSetOperationType(cliFuncState_t t) { operationType = t; }
    cliFuncState_t cgGetOperationType() const { return operationType; }
    // The pool of the link records, for measurements.
    int cgGetLinksPool() const { return links ? links->pool : -1; }

    // The windows' layer owns the engines' type; it names how the tree frees them.
    static void cgSetDrawingEngineDeleter(void (*deleter)(DListDrawingEngineBase *));

    // Style bits.
    enum { STYLE_VIEWS_ATTACHED = 1, STYLE_ALWAYS_EXPANDABLE = 2 };

protected:
    // Frees one data record; the records of the base are plain heap blocks of the concrete
    // trees, which override this when they keep them elsewhere.
    virtual void cgDeleteDataItem(DcgBaseNode *data);
    void setFlag(void *link, uint16_t flag, hvBool_t on);
    bool hasFlag(void *link, uint16_t flag);

    std::unique_ptr<DcgHierTreeLinks> links;
    // Made by the concrete trees.
    std::unique_ptr<DcgFilterEngine> filterEngine;
    // Freed through the deleter the windows' layer names, which owns their type.
    DListDrawingEngineBase *drawingEngines[MAX_DRAWING_ENGINES] = {};
    unsigned int styleFlags = 0;
    cliFuncState_t operationType = FUNC_BACKUP;
    int mutexLocked = 0;
};
