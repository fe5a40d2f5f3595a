// Test double of the tree model: a few nodes with child and pet lists.
#include "test/gui/doubles/doubles.h"
#include <cstdio>

// Keeps a small in-memory tree and answers the tree-model queries from it. add() appends each new
// link to its parent's child or pet list, or to the top list at first; the getters follow those
// pointers and the sort call rewrites them. The destructor frees links through all rather than
// through the lists, so relinking neither leaks a link nor frees it twice.
TreeDouble::~TreeDouble()
{
    for (Link *l : all)
        delete l;
}

TreeDouble::Link *TreeDouble::add(Link *parent, const char *name, uint8_t type, bool asPet)
{
    Link *l = new Link;
    all.push_back(l);
    l->name = name ? name : "";
    l->node.nodeType = type;
    // Points into the link's own string, so l->name must not change while the node is in use.
    l->node.name = l->name.data();
    l->parent = parent;
    Link **slot = parent ? (asPet ? &parent->pet : &parent->child) : &first;
    while (*slot)
        slot = &(*slot)->sibling;
    *slot = l;
    return l;
}

std::vector<std::string> TreeDouble::names(Link *l)
{
    std::vector<std::string> out;
    for (; l; l = l->sibling)
        out.push_back(l->name);
    return out;
}

DcgBaseNode *TreeDouble::cgGetDataItem(void *link) { return link ? &static_cast<Link *>(link)->node : nullptr; }
void *TreeDouble::cgGetChild(void *link) { return link ? static_cast<Link *>(link)->child : nullptr; }
void *TreeDouble::cgGetSibling(void *link) { return static_cast<Link *>(link)->sibling; }
void *TreeDouble::cgGetParent(void *link) { return link ? static_cast<Link *>(link)->parent : nullptr; }
void *TreeDouble::cgGetPet(void *link) { return link ? static_cast<Link *>(link)->pet : nullptr; }

void TreeDouble::cgSortItemsFromList(void **links, unsigned int count, hvBool_t bChildren)
{
    if (!links || count == 0)
        return;
    // The first link's parent stands for the whole array, which must hold one complete sibling
    // list: a link left out drops from the chain.
    Link *parent = static_cast<Link *>(links[0])->parent;
    for (unsigned i = 0; i < count; i++)
        static_cast<Link *>(links[i])->sibling = i + 1 < count ? static_cast<Link *>(links[i + 1]) : nullptr;
    Link *head = static_cast<Link *>(links[0]);
    if (!parent)
        first = head;
    else if (bChildren)
        parent->child = head;
    else
        parent->pet = head;
}

unsigned int TreeDouble::cgGetQualifiedName(void *link, hvBool_t, char *out)
{
    if (out)
        std::snprintf(out, 2048, "%s", link ? static_cast<Link *>(link)->name.c_str() : "");
    return 0;
}
