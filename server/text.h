// Text helpers the server's commands and codec share: upper-casing names, printable checks.
#pragma once
#include <string>

namespace srv {

// ASCII upper case, byte by byte (node, schedule and option names are kept upper-cased).
std::string upper(std::string s);
// No control characters (below blank, or DEL).
bool printable(const std::string &s);

}  // namespace srv
