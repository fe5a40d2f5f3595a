// DcgHierTreeLinks and DcgBaseTree: link records in a pool, flags, selection states, recursive load, expand and collapse.
#include "client/comgui/tree/dcgtree.h"
#include <cassert>
#include "client/comgui/find/dcgfilter.h"
#include <new>
#include "common/mem/mempool.h"

namespace {
// Shared by all trees of the process. While it is null, trees drop their engine pointers without
// freeing them, so it has to be set before the first engine is replaced or the first tree with
// engines is destroyed.
void (*engineDeleter)(DListDrawingEngineBase *) = nullptr;
}

// ---------------------------------------------------------------- links

DcgHierTreeLinks::DcgHierTreeLinks() : pool(mpCreate(TREE_POOL_KB)) {}

// Destroying the pool releases all links at once; they hold plain pointers and numbers, so no
// destructor has to run for them. What dataItem points to is not touched and must be dealt with
// beforehand.
DcgHierTreeLinks::~DcgHierTreeLinks()
{
    if (pool >= 0)
        mpDestroy(pool);
}

S_TreeLink *DcgHierTreeLinks::newLink(void *data)
{
    if (pool < 0)
        return nullptr;
    void *block = mpAlloc(pool, sizeof(S_TreeLink));
    if (!block)
        return nullptr;
    // Constructing in the block sets all links to null and the level to 0, whatever the memory
    // held; the inserting method then fills in the place in the tree.
    S_TreeLink *l = new (block) S_TreeLink{};
    l->dataItem = data;
    return l;
}

// The new link becomes the first child, so inserting A and then B under one parent gives the order
// B, A. To keep the order of arrival, insert the first with this and each later one with
// cgInsSibling after the one before. Without a parent the link goes to the head of the top-level
// list.
S_TreeLink *DcgHierTreeLinks::cgInsChild(S_TreeLink *parent, void *data)
{
    if (!parent)
        return cgInsSibling(nullptr, data);
    S_TreeLink *l = newLink(data);
    if (!l)
        return nullptr;
    l->parent = parent;
    l->sibling = parent->child;
    l->nestingLevel = uint16_t(parent->nestingLevel + 1);
    parent->child = l;
    return l;
}

S_TreeLink *DcgHierTreeLinks::cgInsSibling(S_TreeLink *anchor, void *data)
{
    S_TreeLink *l = newLink(data);
    if (!l)
        return nullptr;
    if (!anchor) {
        l->nestingLevel = 1;
        l->sibling = root;
        root = l;
        return l;
    }
    // Parent and level are copied from the anchor, so this serves children, pets and top-level
    // nodes alike: the new link joins whichever list the anchor is in. With A, C and anchor A,
    // inserting B gives A, B, C.
    l->parent = anchor->parent;
    l->nestingLevel = anchor->nestingLevel;
    l->sibling = anchor->sibling;
    anchor->sibling = l;
    return l;
}

S_TreeLink *DcgHierTreeLinks::cgInsPet(S_TreeLink *owner, void *data)
{
    if (!owner)
        return nullptr;
    S_TreeLink *l = newLink(data);
    if (!l)
        return nullptr;
    // A pet has its owner as parent and lies one level below it, just like a child; only the list
    // it hangs in tells the two apart. Unlike cgInsChild, a missing owner is refused, not taken as
    // the top level.
    l->parent = owner;
    l->sibling = owner->pet;
    l->nestingLevel = uint16_t(owner->nestingLevel + 1);
    owner->pet = l;
    return l;
}

void *DcgHierTreeLinks::cgGetDataItem(S_TreeLink *link) { return link ? link->dataItem : nullptr; }
void DcgHierTreeLinks::cgSetDataItem(S_TreeLink *link, void *data)
{
    if (link)
        link->dataItem = data;
}
S_TreeLink *DcgHierTreeLinks::cgGetRoot() { return root; }
S_TreeLink *DcgHierTreeLinks::cgGetChild(S_TreeLink *link) { return link ? link->child : nullptr; }
S_TreeLink *DcgHierTreeLinks::cgGetSibling(S_TreeLink *link) { return link ? link->sibling : nullptr; }
S_TreeLink *DcgHierTreeLinks::cgGetParent(S_TreeLink *link) { return link ? link->parent : nullptr; }
S_TreeLink *DcgHierTreeLinks::cgGetPet(S_TreeLink *link) { return link ? link->pet : nullptr; }
uint16_t DcgHierTreeLinks::cgGetNestingLevel(S_TreeLink *link) { return link ? link->nestingLevel : 0; }

void DcgHierTreeLinks::cgSortItemsFromList(S_TreeLink **items, unsigned int count, hvBool_t bChildren)
{
    if (!items || count == 0 || !items[0])
        return;
    S_TreeLink *parent = items[0]->parent;
    // The top-level list has no parent to hang the new order on.
    if (!parent)
        return;
    // The parent is taken from the first item alone, and any bChildren other than 1 means the pets
    // list. The items must be the complete list, since a link left out can no longer be reached
    // from the parent.
    if (bChildren == 1)
        parent->child = items[0];
    else
        parent->pet = items[0];
    for (unsigned int i = 0; i + 1 < count; i++)
        items[i]->sibling = items[i + 1];
    // The last item may still point to one now placed before it. When A, B is sorted to B, A, the
    // old pointer from A to B would make the list circular and the sibling walks endless.
    items[count - 1]->sibling = nullptr;
}

// ---------------------------------------------------------------- base tree

DcgBaseTree::DcgBaseTree(cliFuncState_t operation) : links(std::make_unique<DcgHierTreeLinks>()), operationType(operation)
{
}

DcgBaseTree::~DcgBaseTree()
{
    // The data goes first because the walk to it needs the links. In a base destructor virtual
    // calls no longer reach a derived class, so the cgDeleteDataItem run here is the empty one; a
    // concrete tree that relies on its override has to call cgFreeAllData in its own destructor.
    cgFreeAllData();
    links.reset();
    for (DListDrawingEngineBase *&e : drawingEngines) {
        if (e && engineDeleter)
            engineDeleter(e);
        e = nullptr;
    }
}

void DcgBaseTree::cgSetDrawingEngineDeleter(void (*deleter)(DListDrawingEngineBase *)) { engineDeleter = deleter; }

void DcgBaseTree::cgDeleteDataItem(DcgBaseNode *) {}

DListDrawingEngineBase *DcgBaseTree::cgGetDrawingEngine(DcgBaseNode *node)
{
    return node ? cgGetDrawingEngineForType(node->nodeType) : nullptr;
}

DListDrawingEngineBase *DcgBaseTree::cgGetDrawingEngineForType(unsigned char type)
{
    return type < MAX_DRAWING_ENGINES ? drawingEngines[type] : nullptr;
}

DcgFilterEngine *DcgBaseTree::cgGetFilterEngine() { return filterEngine.get(); }

void DcgBaseTree::cgAddDrawingEngine(unsigned char nodeType, DListDrawingEngineBase *engine)
{
    assert(nodeType < MAX_DRAWING_ENGINES);
    // Repeats the assert for builds where asserts are compiled out; valid types are 0 to 9.
    if (nodeType >= MAX_DRAWING_ENGINES)
        return;
    // A tree shown by a second window gets that window's engines; the tree owns the ones it had.
    DListDrawingEngineBase *old = drawingEngines[nodeType];
    drawingEngines[nodeType] = engine;
    // Adding the engine already in the slot must not free it, as the table still points to it.
    if (old && old != engine && engineDeleter)
        engineDeleter(old);
}

void *DcgBaseTree::cgInsChild(void *parent, DcgBaseNode *data)
{
    return links->cgInsChild(static_cast<S_TreeLink *>(parent), data);
}
void *DcgBaseTree::cgInsSibling(void *anchor, DcgBaseNode *data)
{
    return links->cgInsSibling(static_cast<S_TreeLink *>(anchor), data);
}
void *DcgBaseTree::cgInsPet(void *owner, DcgBaseNode *data)
{
    return links->cgInsPet(static_cast<S_TreeLink *>(owner), data);
}
DcgBaseNode *DcgBaseTree::cgGetDataItem(void *link)
{
    return static_cast<DcgBaseNode *>(links->cgGetDataItem(static_cast<S_TreeLink *>(link)));
}
void DcgBaseTree::cgSetDataItem(void *link, DcgBaseNode *data) { links->cgSetDataItem(static_cast<S_TreeLink *>(link), data); }
void *DcgBaseTree::cgGetRoot() { return links->cgGetRoot(); }
void *DcgBaseTree::cgGetChild(void *link) { return links->cgGetChild(static_cast<S_TreeLink *>(link)); }
void *DcgBaseTree::cgGetSibling(void *link) { return links->cgGetSibling(static_cast<S_TreeLink *>(link)); }
void *DcgBaseTree::cgGetParent(void *link) { return links->cgGetParent(static_cast<S_TreeLink *>(link)); }
void *DcgBaseTree::cgGetPet(void *link) { return links->cgGetPet(static_cast<S_TreeLink *>(link)); }
uint16_t DcgBaseTree::cgGetNestingLevel(void *link) { return links->cgGetNestingLevel(static_cast<S_TreeLink *>(link)); }

void DcgBaseTree::cgSortItemsFromList(void **items, unsigned int count, hvBool_t bChildren)
{
    links->cgSortItemsFromList(reinterpret_cast<S_TreeLink **>(items), count, bChildren);
}

uint8_t DcgBaseTree::cgGetNodeType(void *link)
{
    DcgBaseNode *d = cgGetDataItem(link);
    // 0 is none of the node kinds, which start at 1, so it can stand for a missing link or a link
    // whose data was freed.
    return d ? d->nodeType : 0;
}

char *DcgBaseTree::cgGetNodeName(void *link)
{
    DcgBaseNode *d = cgGetDataItem(link);
    return d ? d->name : nullptr;
}

void DcgBaseTree::cgGetNodeRelevantPath(void *, char *out)
{
    if (out)
        out[0] = '\0';
}

void DcgBaseTree::cgSetSelectionState(void *link, hvSelState_t state, hvBool_t bPropagate)
{
    // Only the exact value 1 propagates; otherwise this one record changes and its relatives keep
    // their states. When propagating, the node's own state is left to the downward walk, and the
    // upward one starts at the parent, which is null for a top-level node. The base versions of
    // both assert, so a tree that propagates must override them.
    if (bPropagate != 1) {
        DcgBaseNode *d = cgGetDataItem(link);
        if (d)
            d->selState = state;
        return;
    }
    cgPropagateSelectionChangeDown(link, state);
    cgPropagateSelectionChangeUp(cgGetParent(link), state);
}

hvSelState_t DcgBaseTree::cgGetSelectionState(void *link)
{
    DcgBaseNode *d = cgGetDataItem(link);
    return d ? d->selState : hvSelState_t(SEL_NONE);
}

bool DcgBaseTree::hasFlag(void *link, uint16_t flag)
{
    DcgBaseNode *d = cgGetDataItem(link);
    // A null link or one without data has no flags, so such a node counts as not loaded, not
    // visible and not expanded.
    return d && (d->flags & flag) != 0;
}

void DcgBaseTree::setFlag(void *link, uint16_t flag, hvBool_t on)
{
    DcgBaseNode *d = cgGetDataItem(link);
    if (!d)
        return;
    // Touches just the bits given and leaves NODE_LOADED and its two halves to the caller to keep
    // in step. Clearing NODE_EXPANDED (0x2000) in 0x3000 leaves 0x1000, still loaded.
    if (on)
        d->flags = uint16_t(d->flags | flag);
    else
        d->flags = uint16_t(d->flags & ~flag);
}

hvBool_t DcgBaseTree::cgIsExpanded(void *link) { return hasFlag(link, NODE_EXPANDED); }
hvBool_t DcgBaseTree::cgIsCollapsable(void *link) { return hasFlag(link, NODE_COLLAPSABLE); }
hvBool_t DcgBaseTree::cgIsNodeLoaded(void *link) { return hasFlag(link, NODE_LOADED); }
hvBool_t DcgBaseTree::cgIsNodeVisible(void *link) { return hasFlag(link, NODE_VISIBLE); }
void DcgBaseTree::cgSetVisibility(void *link, hvBool_t b) { setFlag(link, NODE_VISIBLE, b); }
hvBool_t DcgBaseTree::cgIsMatch(void *link) { return hasFlag(link, NODE_MATCH); }
void DcgBaseTree::cgSetMatch(void *link, hvBool_t b) { setFlag(link, NODE_MATCH, b); }
hvBool_t DcgBaseTree::cgWasExpandedPreviously(void *link) { return hasFlag(link, NODE_EXPANDED_BEFORE); }
void DcgBaseTree::cgSetCollapsable(void *link, hvBool_t b) { setFlag(link, NODE_COLLAPSABLE, b); }

void DcgBaseTree::cgSetExpand(void *link, hvBool_t b)
{
    // Expanding a node with no flags gives 0xA000; collapsing it again gives 0x8000, which is how
    // cgWasExpandedPreviously can still answer yes.
    setFlag(link, NODE_EXPANDED, b);
    if (b)
        setFlag(link, NODE_EXPANDED_BEFORE, 1);
}

unsigned int DcgBaseTree::cgLoadNode(void *, hvBool_t, hvBool_t)
{
    assert(bFalse);
    return RC_UNKNOWN_ERROR;
}

void DcgBaseTree::cgPropagateSelectionChangeDown(void *, hvSelState_t)
{
    assert(bFalse);
}

void DcgBaseTree::cgPropagateSelectionChangeUp(void *, hvSelState_t)
{
    assert(bFalse);
}

unsigned int DcgBaseTree::cgLoadNodesRecursiv(void *link, hvBool_t bNotify)
{
    if (!link)
        return 0;
    if (!cgIsNodeLoaded(link)) {
        unsigned int rc = cgLoadNode(link, bNotify, 0);
        if (rc)
            return rc;
    }
    // Read after the load, which is what creates the children. A node already loaded is walked
    // too, since nodes below it may not be. The first failure ends the whole walk; a repeated call
    // passes over the nodes flagged as loaded and goes on with the rest.
    for (void *c = cgGetChild(link); c; c = cgGetSibling(c)) {
        unsigned int rc = cgLoadNodesRecursiv(c, bNotify);
        if (rc)
            return rc;
    }
    return 0;
}

unsigned int DcgBaseTree::cgSetExpandRecursiv(void *link)
{
    if (!link)
        return 0;
    if (!cgIsNodeLoaded(link)) {
        unsigned int rc = cgLoadNode(link, 1, 0);
        if (rc)
            return rc;
    }
    // Set before going down, so a failure further below leaves the nodes visited so far expanded.
    // Going through cgSetExpand also records the earlier expansion.
    if (!cgIsExpanded(link))
        cgSetExpand(link, 1);
    for (void *c = cgGetChild(link); c; c = cgGetSibling(c)) {
        unsigned int rc = cgSetExpandRecursiv(c);
        if (rc)
            return rc;
    }
    return 0;
}

unsigned int DcgBaseTree::cgSetCollapseRecursiv(void *link)
{
    // Collapsing never loads anything: an unloaded node ends this branch with its flags unchanged,
    // and its siblings are still visited.
    if (!link || !cgIsNodeLoaded(link))
        return 0;
    if (cgIsExpanded(link))
        cgSetExpand(link, 0);
    for (void *c = cgGetChild(link); c; c = cgGetSibling(c)) {
        unsigned int rc = cgSetCollapseRecursiv(c);
        if (rc)
            return rc;
    }
    return 0;
}

int DcgBaseTree::cgObtainMutex()
{
    // Does not wait: 1 means the caller now holds the lock, 0 that it was already held. The
    // release clears it without asking who holds it, so only a caller that got 1 may release.
    if (mutexLocked == 1)
        return 0;
    mutexLocked = 1;
    return 1;
}

void DcgBaseTree::cgReleaseMutex() { mutexLocked = 0; }
int DcgBaseTree::cgIsMutexLocked() { return mutexLocked; }

void DcgBaseTree::cgFreeAllDataInSubtree(void *link)
{
    if (!link)
        return;
    // Pets are freed first, then the children's subtrees, then the node itself. For a pet only its
    // own record is freed; nothing is looked for below it.
    for (void *p = cgGetPet(link); p; p = cgGetSibling(p)) {
        DcgBaseNode *d = cgGetDataItem(p);
        // The link lets go of the record before it is deleted, so that no lookup can reach it any
        // more and a second pass over the same subtree finds null and frees nothing twice.
        cgSetDataItem(p, nullptr);
        if (d)
            cgDeleteDataItem(d);
    }
    for (void *c = cgGetChild(link); c; c = cgGetSibling(c))
        cgFreeAllDataInSubtree(c);
    DcgBaseNode *d = cgGetDataItem(link);
    cgSetDataItem(link, nullptr);
    if (d)
        cgDeleteDataItem(d);
}

void DcgBaseTree::cgFreeAllData()
{
    // The links stay in place with null data, which is why the walk can still step to the next
    // sibling after a subtree is freed. Afterwards cgGetRoot still answers a link, but one without
    // a record.
    for (void *t = cgGetRoot(); t; t = cgGetSibling(t))
        cgFreeAllDataInSubtree(t);
}
