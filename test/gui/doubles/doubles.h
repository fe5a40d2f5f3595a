// Test doubles of the GUI application's services and helpers over its real ones, for the framework's tests and demo programs only.
#pragma once
#include <string>
#include <vector>
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/tree/dcgtree.h"

// Opens the built catalogue (HV_TEST_CATALOG_DIR) for dUnxTextGetCB; false when it cannot.
bool hvGuiOpenCatalogue();
void hvGuiCloseCatalogue();

// The lines of a settings store, in order; and lines planted in place of its own.
std::vector<std::string> hvDataStoreLines(DcgBaseDataServer *store);
void hvDataStoreSetLines(DcgBaseDataServer *store, const std::vector<std::string> &lines);

// A small in-memory tree: links are Link records; children and pets are singly linked.
class TreeDouble : public DcgBaseTree {
public:
    struct Link {
        Link *parent = nullptr, *sibling = nullptr, *child = nullptr, *pet = nullptr;
        DcgFileNode node{};
        std::string name;
    };
    ~TreeDouble() override;
    // A new first-level node, or the last child (pet when asPet) of parent.
    Link *add(Link *parent, const char *name, uint8_t type, bool asPet);
    Link *root() const { return first; }
    // Names of a list in link order.
    static std::vector<std::string> names(Link *first);

    DcgBaseNode *cgGetDataItem(void *link) override;
    void *cgGetChild(void *link) override;
    void *cgGetSibling(void *link) override;
    void *cgGetParent(void *link) override;
    void *cgGetPet(void *link) override;
    void cgSortItemsFromList(void **links, unsigned int count, hvBool_t bChildren) override;
    unsigned int cgGetQualifiedName(void *link, hvBool_t bTop, char *out) override;

private:
    Link *first = nullptr;
    std::vector<Link *> all;
};
