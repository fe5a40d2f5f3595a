// MotifMessage and the installed message-text function.
#include "client/unx/motif/framework/motmsg.h"
#include <cstdio>

namespace {
MotifMessageFunction_t messageFunction = nullptr;
void *messageData = nullptr;
char linebuffer[2000];
}  // namespace

void MotifMessageSetFunction(MotifMessageFunction_t function, void *data)
{
    messageFunction = function;
    messageData = data;
}

char *MotifMessage(int number)
{
    if (messageFunction) {
        char *text = messageFunction(messageData, number);
        if (text)
            return text;
    }
    std::snprintf(linebuffer, sizeof linebuffer, "?%d?", number);
    return linebuffer;
}
