// Text helpers the server's commands and codec share.
#include "server/text.h"

#include <cctype>

[[maybe_unused]] static const char trSrcFile[] = "text.cpp";

namespace srv {

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool printable(const std::string &s)
{
    for (unsigned char c : s)
        if (c < ' ' || c == 0x7F)
            return false;
    return true;
}

}  // namespace srv
