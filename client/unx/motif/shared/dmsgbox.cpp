// Message boxes over MotifDoSimpleDialog and the message-output hooks.
#include <Xm/Xm.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/framework/motsimple.h"
#include "client/unx/motif/framework/motutil.h"
#include "common/nls/nllog.h"
#include "common/nls/nlmsg.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "dmsgbox.cpp";

enum { MSGBOX_TEXT_MAX = 999 };

MotifApplication *dApplication() { return static_cast<MotifApplication *>(gSoup.application); }

namespace {
// A copy of a catalogue text: dUnxTextGet's buffer is reused by the next call.
std::string text(int msgno) { return dUnxTextGet(msgno); }

std::string cut(const char *s)
{
    size_t n = strnlen(s, MSGBOX_TEXT_MAX);
    return std::string(s, n);
}
}  // namespace

int msgAlertBoxString(const char *message, int kind, const char *title)
{
    if (kind < 1 || kind > 4 || !message || !message[0])
        return kind == 1 || kind == 3 ? 1 : 0;
    MotifApplication *app = dApplication();
    if (!app)
        return kind == 1 || kind == 3 ? 1 : 0;
    std::string body = cut(message);
    // A catalogue message ends its line; the box needs no empty last line.
    while (!body.empty() && body.back() == '\n')
        body.pop_back();
    std::string head = title ? cut(title) : text(15322);
    static const int types[5] = {0, MOTIF_DIALOG_ERROR, MOTIF_DIALOG_QUESTION, MOTIF_DIALOG_INFORMATION,
                                 MOTIF_DIALOG_QUESTION};
    std::string b1 = text(kind == 4 ? 15643 : 15641);
    std::string b2 = kind == 2 ? text(15642) : kind == 4 ? text(15644) : std::string();
    int pressed = MotifDoSimpleDialog(app, "msgbox", types[kind], head.c_str(), body.c_str(), b1.c_str(),
                                      b2.empty() ? nullptr : b2.c_str(), nullptr);
    return kind == 1 || kind == 3 ? 1 : pressed == 1;
}

int msgAlertBoxNLS(unsigned short msgno, int kind, const char *title)
{
    char buffer[NL_MSGTEXT_SIZE];
    nlsprintf(buffer, msgno);
    return msgAlertBoxString(buffer, kind, title);
}

void msgAlertString(const char *message)
{
    if (!message)
        return;
    if (strncmp(message, "VEQ0101E", 8) == 0 || strncmp(message, "VEQ0113E", 8) == 0) {
        // No catalogue text can be had for the box itself.
        if (MotifApplication *app = dApplication())
            MotifDoSimpleDialog(app, "msgbox", MOTIF_DIALOG_ERROR, "error", cut(message).c_str(), "OK", nullptr,
                                nullptr);
        return;
    }
    std::string title = text(15640);
    msgAlertBoxString(cut(message).c_str(), 1, title.c_str());
}

// No box for an information text; it is kept in the trace when one is written, else in the
// error log, so that nothing the engine said is lost.
void msgInfoString(const char *message)
{
    fputs("msginfostring\n", stderr);
    if (!message || !message[0])
        return;
    if (Trace[TR_GENERAL])
        trPrintf(trSrcFile, __LINE__, "%s%s", message, strchr(message, '\n') ? "" : "\n");
    else
        LogMsg(message);
}
