// Wildcard matching of query patterns as they travel: 0x18 any run, 0x19 any one byte.
#pragma once
#include <string_view>

namespace srv {

inline constexpr char kWildAny = 0x18;
inline constexpr char kWildOne = 0x19;

// True when `name` matches `pattern` as a whole.
bool wildMatch(std::string_view pattern, std::string_view name);

}  // namespace srv
