// Terminal services the command-line programs share: redirection tests, screen size, reading a password.
#include "client/comclc/clterm.h"
#include <csignal>
#include <cstdio>
#include <cstring>
#include "client/comclc/clhook.h"
#include "common/opt/optobj.h"
#include "common/unx/psproc.h"
#include "common/unx/psterm.h"
#include "common/ut/vequtil.h"

static volatile sig_atomic_t intrupt = 0;
static int gPasswordEof = 0;

int clcPasswordEof()
{
    return gPasswordEof;
}

void clUtGetScreenSize(int32 *rows, int32 *cols)
{
    if (clUtIsStdoutRedirected()) {
        *rows = 23;
        *cols = 1024;
        return;
    }
    int r = 0, c = 0;
    if (psWindowSize(&r, &c) == 0 && r > 0 && c > 0) {
        // Callers divide by both; a one-row or one-column terminal still counts as 1.
        *rows = r > 1 ? r - 1 : 1;
        *cols = c > 1 ? c - 1 : 1;
    } else {
        *rows = 23;
        *cols = 79;
    }
}


int clUtIsStdoutRedirected()
{
    return psIsFileOrFifo(1);
}

int clUtIsStdinRedirected()
{
    return psIsFileOrFifo(0);
}

int clUtUseFget()
{
    // The line editor needs a terminal to draw on and the EDITOR option.
    const clientOptions *o = optionObjectP != nullptr ? optionObjectP->optGetOptionP(optionObjectP)
                                                      : nullptr;
    if (o != nullptr && o->editor && !clUtIsStdinRedirected())
        return 0;
    return 1;
}

void Catch(int sig)
{
    (void)sig;
    intrupt = 1;
}

int clUtReadPassword(char *buffer, uint16 size)
{
    fflush(stdout);
    if (size == 0)
        return -1;
    buffer[0] = '\0';
    gPasswordEof = 0;
    int fd = psTtyOpen();
    if (fd < 0)
        return -1;
    intrupt = 0;
    psSigState_t savedSig;
    if (psSigInstall(SIGINT, Catch, &savedSig) != 0) {
        psTtyClose(fd);
        return -1;
    }
    psTtyState_t savedTty;
    if (psTtyEchoOff(fd, &savedTty) != 0) {
        psSigRestore(SIGINT, &savedSig);
        psTtyClose(fd);
        return -1;
    }
    uint16 n = 0;
    for (;;) {
        char c;
        int r = psReadByte(fd, &c);
        if (r == 0 && n == 0)
            gPasswordEof = 1;
        if (intrupt || r == 0 || (r < 0 && r != PS_READ_INTR))
            break;
        if (r == PS_READ_INTR) {
            if (clHookInterrupted())
                break;
            continue;
        }
        if (c == '\n' || c == '\r')
            break;
        if (n + 1 < size)
            buffer[n++] = c;
    }
    buffer[n] = '\0';
    int rc = psTtyRestore(fd, &savedTty) == 0 ? 0 : -1;
    psSigRestore(SIGINT, &savedSig);
    psTtyClose(fd);
    if (intrupt || clHookInterrupted()) {
        memset(buffer, 0, size);
    }
    if (intrupt) {
        psSigRaise(SIGINT);
    }
    if (rc != 0)
        return -1;
    StrUpper(buffer);
    return 0;
}

