// The files a search flagged below a start node, collected in tree order.
#include "client/comgui/find/dcgmatches.h"
#include "client/comgui/tree/dcgtree.h"

void dcgCollectMatches(DcgBaseTree *tree, void *start, std::vector<void *> &out)
{
    if (!tree || !start)
        return;
    // A directory carries the flag when anything below it matched: only flagged children are
    // entered.
    for (void *node = start; node;) {
        for (void *p = tree->cgGetPet(node); p; p = tree->cgGetSibling(p))
            if (tree->cgIsMatch(p))
                out.push_back(p);
        void *next = nullptr;
        for (void *c = tree->cgGetChild(node); c && !next; c = tree->cgGetSibling(c))
            if (tree->cgIsMatch(c))
                next = c;
        if (next) {
            node = next;
            continue;
        }
        // Up to the next flagged sibling, never past the start node.
        for (;;) {
            if (node == start) {
                node = nullptr;
                break;
            }
            void *s = tree->cgGetSibling(node);
            while (s && !tree->cgIsMatch(s))
                s = tree->cgGetSibling(s);
            if (s) {
                node = s;
                break;
            }
            node = tree->cgGetParent(node);
        }
    }
}
