// Keyboard polling, sleeps and short delays.
#include "common/unx/psproc.h"
#include <cerrno>
#include <ctime>
#include <termios.h>
#include <unistd.h>

static const char trSrcFile[] = "pssleep.cpp";

int psKeyhit(char *key)
{
    struct termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return 0;
    struct termios raw = saved;
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0)
        return 0;
    ssize_t n = read(STDIN_FILENO, key, 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return n == 1 ? 1 : 0;
}

int psGetkey()
{
    // Without a terminal no key can ever come: do not poll for ever.
    if (!isatty(STDIN_FILENO))
        return -1;
    char key;
    while (!psKeyhit(&key)) {
        if (!isatty(STDIN_FILENO))
            return -1;
        psSuspendCPU(1);
    }
    return (unsigned char)key;
}

// nanosleep continued after interruptions, so that the whole time passes.
static void sleepFully(struct timespec ts)
{
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void psSuspendCPU(uint32 seconds)
{
    struct timespec ts = {(time_t)seconds, 0};
    sleepFully(ts);
}

void psDelay(uint32 microseconds)
{
    struct timespec ts = {(time_t)(microseconds / 1000000), (long)(microseconds % 1000000) * 1000};
    sleepFully(ts);
}
