// `hvkserv run` and `hvkserv ctl`.
#pragma once
#include <string>
#include <vector>

namespace srv {

// Each returns the process exit code.
int runServer(const std::vector<std::string> &args);
int runCtl(const std::vector<std::string> &args);

}  // namespace srv
