// Wildcard matching over bytes with one backtrack point, so no pattern costs more than
// pattern length times name length.
#include "server/pattern.h"

[[maybe_unused]] static const char trSrcFile[] = "pattern.cpp";

namespace srv {

bool wildMatch(std::string_view pattern, std::string_view name)
{
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == kWildAny) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == kWildOne || pattern[p] == name[n])) {
            p++;
            n++;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == kWildAny)
        p++;
    return p == pattern.size();
}

}  // namespace srv
