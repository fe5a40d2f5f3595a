// `hvkserv ctl seed`: puts file spaces, backup versions, archive copies and access rules into a
// node's store directly, so client queries can be tested before any client has sent them.
#pragma once
#include <string>
#include <vector>

namespace srv {

class Store;

// a[0] is "seed". Returns the exit code of ctl (0 done, 1 refused, 2 usage).
int cmdSeed(Store &st, const std::vector<std::string> &a);
// The usage lines of the seed commands, for ctl's usage text.
const char *seedUsage();

}  // namespace srv
