// What the administrator commands read and change in the catalogue: nodes streamed in name order, node removal, seeding.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "server/store.h"

namespace srv {

// Calls row for every node that is not an administrator, in name order, with its number of
// file spaces; the rows come from one statement and are never held together.
void forEachClientNode(Store &s, const std::function<void(const NodeRecord &, int64_t)> &row);
// Number of file spaces of a node.
int64_t fileSpaceCount(Store &s, const std::string &node);
// Removes a node (its file spaces, objects and rules with it, by the catalogue's cascades).
void removeNode(Store &s, const std::string &node);
// Registers count nodes PREFIX0001... with one password in one transaction; returns the
// first name that existed already (nothing is registered then), or "".
std::string seedNodes(Store &s, const std::string &prefix, int64_t count,
                      const std::string &password);
// The `node seed COUNT [--prefix NAME] [--password P]` command of ctl.
int cmdNodeSeed(Store &s, const std::vector<std::string> &a);

}  // namespace srv
