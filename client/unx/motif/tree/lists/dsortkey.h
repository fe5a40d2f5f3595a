// Node handles put in the order of a sort mode with each node's key read once: DSortNodeClass's element order for long lists.
#pragma once
#include <vector>
#include "client/unx/motif/tree/lists/dsort.h"

// Orders links (node handles of tree) as DSortNodeClass with its element comparison orders them;
// equal elements may end in any order. The keys and names are read once per node and compared
// from a compact copy, not through the tree at every comparison. A list that mixes files with
// other nodes (which have no key) orders the others as files of the lowest key.
void dsortLinks(DcgBaseTree *tree, const SortBaseMode &mode, std::vector<void *> &links);
