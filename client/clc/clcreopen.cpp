// The reports of a session re-open shared by backup and restore: the countdown, the attempts, the interrupt.
#include "client/clc/clcreopen.h"
#include <cstdio>
#include "client/clc/hvkccb.h"
#include "common/ba/baobj.h"
#include "common/com/reopen.h"
#include "common/nls/nllog.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"

enum { REOPEN_GO_ON = BA_NOTIFY_GO_ON, REOPEN_STOP = BA_NOTIFY_STOP };

// A countdown line ends in a carriage return: what follows it needs a line of its own.
static int gCountdownShown = 0;

static void endCountdownLine()
{
    if (gCountdownShown)
        fputc('\n', stdout);
    gCountdownShown = 0;
}

static bool schedLogging()
{
    nlsGlobalObject_t *g = getNlsGlobalObjectHandle();
    return g != nullptr && g->schedLogMode;
}

// The countdown goes to the terminal alone: the schedule log would collect every second's line.
static void showCountdown(const char *t)
{
    char text[NL_MSGTEXT_SIZE] = "";
    nlsnprintf(text, sizeof text, 11025, t);
    fputs(text, stdout);
    gCountdownShown = 1;
}

// Beside a countdown on the terminal, the schedule log still learns of each attempt.
static void logAttempt(const char *t)
{
    if (!schedLogging())
        return;
    char text[NL_MSGTEXT_SIZE] = "";
    nlsnprintf(text, sizeof text, 11026, t);
    if (text[0] != '\0')
        LogSchedMsg(text);
}

int clcReopenReport(uint8 phase, const char *text)
{
    const char *t = text != nullptr ? text : "";
    int terminal = !hvkcCb.stdoutRedirected;
    // The phases that may stop the re-open come at least once a second while it waits, so an
    // interrupt ends it within a second.
    if (clcInterrupted &&
        (phase == REOPEN_PHASE_START || phase == REOPEN_PHASE_WAIT || phase == REOPEN_PHASE_ATTEMPT)) {
        endCountdownLine();
        fflush(stdout);
        return REOPEN_STOP;
    }
    switch (phase) {
    case REOPEN_PHASE_START:
        gCountdownShown = 0;
        fputc('\n', stdout);
        nlprintf(1809);
        break;
    case REOPEN_PHASE_WAIT:
        // Redirected output and logs would collect every second's line.
        if (!terminal)
            return REOPEN_GO_ON;
        showCountdown(t);
        break;
    case REOPEN_PHASE_ATTEMPT:
        if (terminal) {
            logAttempt(t);
            return REOPEN_GO_ON;
        }
        nlprintf(11026, t);
        break;
    case REOPEN_PHASE_NOTICE: endCountdownLine(); fputc('\n', stdout); break;
    case REOPEN_PHASE_DONE: endCountdownLine(); nlprintf(11551); break;
    case REOPEN_PHASE_GAVE_UP: endCountdownLine(); nlprintf(11552); break;
    default: return REOPEN_GO_ON;
    }
    fflush(stdout);
    return REOPEN_GO_ON;
}
