// Test double of the GUI's message-text function: the built catalogue's text, or "??%05d??".
#include <cstdio>
#include <cstring>
#include "client/comgui/dunxtext.h"
#include "common/nls/nlmsg.h"
#include "test/gui/doubles/doubles.h"

namespace {
char placeholder[32];
}

char *dUnxTextGetCB(void *, int number)
{
    char *text = number > 0 && number <= 65535 ? nlmessage(unsigned(number)) : nullptr;
    if (!text || std::strncmp(text, "???", 3) == 0) {
        std::snprintf(placeholder, sizeof placeholder, "??%05d??", number);
        return placeholder;
    }
    return text;
}
