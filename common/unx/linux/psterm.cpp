// Terminal and signal services of the command-line programs on Linux (termios, TIOCGWINSZ, sigaction).
#include "common/unx/psterm.h"
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// Gives command-line programs access to the controlling terminal, single-byte reads, the window
// size and signal actions. Terminal settings and signal actions are saved as raw bytes in
// caller-owned buffers, so a restore call needs a buffer filled by the matching earlier call.
static const char trSrcFile[] = "psterm.cpp";

// The save and restore functions copy whole structures with memcpy, so a smaller buffer would be
// overrun.
static_assert(sizeof(struct termios) <= sizeof(psTtyState_t::data), "termios fits");
static_assert(sizeof(struct sigaction) <= sizeof(psSigState_t::data), "sigaction fits");

int psTtyOpen()
{
    (void)trSrcFile;
    return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

void psTtyClose(int fd)
{
    if (fd >= 0)
        close(fd);
}

int psTtyEchoOff(int fd, psTtyState_t *saved)
{
    struct termios t;
    if (tcgetattr(fd, &t) != 0)
        return -1;
    // The old settings are stored before the change. ECHONL is cleared too, so that the newline is
    // not shown either; line editing stays on.
    memcpy(saved->data, &t, sizeof(t));
    t.c_lflag &= ~(tcflag_t)(ECHO | ECHOE | ECHOK | ECHONL);
    return tcsetattr(fd, TCSANOW, &t) == 0 ? 0 : -1;
}

int psTtyRestore(int fd, const psTtyState_t *saved)
{
    struct termios t;
    memcpy(&t, saved->data, sizeof(t));
    return tcsetattr(fd, TCSANOW, &t) == 0 ? 0 : -1;
}

// Returns 1 for a byte, 0 at end of input, PS_READ_INTR when a signal came first, and -1 for other
// errors.
int psReadByte(int fd, char *c)
{
    ssize_t n = read(fd, c, 1);
    if (n == 1)
        return 1;
    if (n == 0)
        return 0;
    return errno == EINTR ? PS_READ_INTR : -1;
}

int psWindowSize(int *rows, int *cols)
{
    struct winsize ws;
    memset(&ws, 0, sizeof(ws));
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0)
        return -1;
    *rows = ws.ws_row;
    *cols = ws.ws_col;
    return 0;
}

int psIsFileOrFifo(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return 0;
    return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) ? 1 : 0;
}

int psIsTerminal(int fd)
{
    return isatty(fd) ? 1 : 0;
}

// The flags stay 0, without SA_RESTART, so a handled signal makes a blocked terminal read fail
// with EINTR, which psReadByte reports as PS_READ_INTR.
int psSigInstall(int sig, psSigFunc_t handler, psSigState_t *saved)
{
    struct sigaction sa, old;
    memset(&sa, 0, sizeof(sa));
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    if (sigaction(sig, &sa, &old) != 0)
        return -1;
    if (saved != nullptr)
        memcpy(saved->data, &old, sizeof(old));
    return 0;
}

int psSigRestore(int sig, const psSigState_t *saved)
{
    struct sigaction sa;
    memcpy(&sa, saved->data, sizeof(sa));
    return sigaction(sig, &sa, nullptr) == 0 ? 0 : -1;
}

void psSigRaise(int sig)
{
    kill(getpid(), sig);
}
