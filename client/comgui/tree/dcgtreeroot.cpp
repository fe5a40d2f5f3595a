// The machine node at the root of a function's selection tree.
#include "client/comgui/tree/dcgtreeroot.h"
#include <cstdio>
#include "client/comgui/tree/dcgfstree.h"
#include "common/com/sessobj.h"

// Creates a machine node, inserts it with no sibling as the root, then loads and expands it
// through the link that insertion returned.
void *dcgRootMachine(DcgFileSystemTree *tree, Sess_o *session, int attr, int bNotify)
{
    const char *node = session ? session->sessGetString(session, attr) : nullptr;
    char name[65];
    // Cuts a longer name to 64 bytes and the zero.
    snprintf(name, sizeof name, "%s", node ? node : "");
    DcgBaseNode *machine = tree->cgCreateMachineNode(name, SEL_NONE);
    void *root = machine ? tree->cgInsSibling(nullptr, machine) : nullptr;
    if (root) {
        tree->cgLoadNode(root, bNotify, 0);
        tree->cgSetExpand(root, 1);
    }
    return root;
}
