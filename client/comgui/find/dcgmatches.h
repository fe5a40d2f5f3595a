// The files a search flagged below a start node, collected in tree order for the find results.
#pragma once
#include <vector>

class DcgBaseTree;

// Appends to out every pet with the match flag in start's subtree, a node's pets before its
// flagged children's. Only the subtree counts: an earlier search's flags elsewhere do not.
void dcgCollectMatches(DcgBaseTree *tree, void *start, std::vector<void *> &out);
