// Message texts for widgets, with the missing-text placeholder.
#include <cstdio>
#include <cstring>
#include "client/comgui/shared/dunxtext.h"
#include "common/nls/nlmsg.h"

namespace {
char text[NL_MSGTEXT_SIZE];
}

char *dUnxTextGet(int number)
{
    char *found = number > 0 && number <= 65535 ? nlmessage(unsigned(number)) : nullptr;
    if (!found || strncmp(found, "???", 3) == 0)
        snprintf(text, sizeof text, "??%05d??", number);
    else
        snprintf(text, sizeof text, "%s", found);
    return text;
}

char *dUnxTextGetCB(void *, int number) { return dUnxTextGet(number); }
