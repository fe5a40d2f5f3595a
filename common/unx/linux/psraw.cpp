// The raw terminal on Linux: termios raw mode on /dev/tty, FIONREAD, the key tables chosen by TERM, cursor moves.
#include "common/unx/psraw.h"
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include "common/mem/hvkem.h"
#include "common/unx/psterm.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Puts a terminal into raw mode, reads keys from it and turns bytes and escape sequences into key
// codes. psInitialize opens /dev/tty, saves its settings and has SetupTerm pick a key table;
// psGetch or psGetchWait then fetch a byte, psRemapControlChar looks it up and may read further
// bytes, and psCleanUp undoes the setup. Shared state is gDesc, the table in use, gActive, the
// term an exit must restore, and gIntr, which the SIGINT handler sets and the readers consume.
// MoveFwd and psLineUp stand apart and keep a caller's column and row in step with the output.
static const char trSrcFile[] = "psraw.cpp";

// One terminal session, allocated by psRawFromFd and freed by psCleanUp. The saved fields hold
// something to put back only when raw, haveStdout or intrInstalled says so.
struct psRawTerm_t {
    int fd;
    int ownsFd;                 // 1: opened here, closed by psCleanUp
    int raw;                    // 1 while the raw settings are in force
    int haveStdout;             // standard output's settings were saved
    struct termios saved;
    // A copy of saved with the raw changes made, kept so that raw mode can be set again after a
    // suspend.
    struct termios rawSettings;
    struct termios savedStdout;
    psSigState_t savedIntr;
    int intrInstalled;
};


#define ESC 0x1B
// The length is given by hand and not counted from the bytes: a sequence may end in 0x00, and an
// empty row has length 0.
#define ROW(code, name, len, ...) { code, { __VA_ARGS__ }, len, name }

// Key names shared by the tables.
#define N_CC "Ctrl-C"
#define N_CD "Ctrl-D"
#define N_BEEP "Beep"
#define N_BS "BackSpace"
#define N_TAB "Tab right"
#define N_ENTER "Enter key"
#define N_CL "Ctrl-L"
#define N_ENTER2 "Enter key 2"
#define N_CR "Ctrl-R"
#define N_CZ "Ctrl-Z"
#define N_ESC "Esc"
#define N_INS "Insert"
#define N_END "End"
#define N_CLEFT "Ctrl left"
#define N_CRIGHT "Ctrl right"
#define N_F1 "F1"
#define N_F3 "F3"
#define N_UP "Up arrow"
#define N_DOWN "Down arrow"
#define N_RIGHT "Right arrow"
#define N_LEFT "Left arrow"
#define N_HOME "Home"
#define N_DEL "Delete"
#define N_TABL "Tab left"
#define N_CDEL "Ctrl delete"

// The control bytes every table starts with (after any empty rows).
#define CONTROL_ROWS                                                                        \
    ROW(3, N_CC, 1, 0x03), ROW(4, N_CD, 1, 0x04), ROW(7, N_BEEP, 1, 0x07),                \
    ROW(8, N_BS, 1, 0x08), ROW(9, N_TAB, 1, 0x09)
// Split from CONTROL_ROWS so that xterm can put its second 0x09 row between the two halves and
// stay in byte order.
#define CONTROL_ROWS2                                                                       \
    ROW(10, N_ENTER, 1, 0x0A), ROW(12, N_CL, 1, 0x0C), ROW(13, N_ENTER2, 1, 0x0D),        \
    ROW(18, N_CR, 1, 0x12), ROW(26, N_CZ, 1, 0x1A), ROW(27, N_ESC, 1, ESC)

// Where two rows share a sequence, the lookup stops at the first: ESC [ C gives Right arrow (67)
// and not Ctrl right (54), and 0x7F gives Delete (80) and not Ctrl delete (113).
static const psTermRow_t xtermRows[] = {
    CONTROL_ROWS, ROW(90, N_TABL, 1, 0x09), CONTROL_ROWS2,
    ROW(72, N_HOME, 3, ESC, '[', 0x00), ROW(52, N_END, 3, ESC, '[', 0x00),
    ROW(59, N_F1, 5, ESC, '[', '1', '1', '~'), ROW(61, N_F3, 5, ESC, '[', '1', '3', '~'),
    ROW(51, N_INS, 4, ESC, '[', '2', '~'),
    ROW(65, N_UP, 3, ESC, '[', 'A'), ROW(66, N_DOWN, 3, ESC, '[', 'B'),
    ROW(67, N_RIGHT, 3, ESC, '[', 'C'), ROW(54, N_CRIGHT, 3, ESC, '[', 'C'),
    ROW(68, N_LEFT, 3, ESC, '[', 'D'), ROW(53, N_CLEFT, 3, ESC, '[', 'D'),
    ROW(80, N_DEL, 1, 0x7F), ROW(113, N_CDEL, 1, 0x7F),
};

static const psTermRow_t qortermRows[] = {
    CONTROL_ROWS, CONTROL_ROWS2,
    ROW(59, N_F1, 6, ESC, '[', '0', '0', '1', 'q'), ROW(61, N_F3, 6, ESC, '[', '0', '0', '3', 'q'),
    ROW(51, N_INS, 6, ESC, '[', '1', '3', '9', 'q'), ROW(113, N_CDEL, 6, ESC, '[', '1', '4', '2', 'q'),
    ROW(52, N_END, 6, ESC, '[', '1', '4', '6', 'q'), ROW(53, N_CLEFT, 6, ESC, '[', '1', '5', '9', 'q'),
    ROW(54, N_CRIGHT, 6, ESC, '[', '1', '6', '8', 'q'),
    ROW(65, N_UP, 3, ESC, '[', 'A'), ROW(66, N_DOWN, 3, ESC, '[', 'B'),
    ROW(67, N_RIGHT, 3, ESC, '[', 'C'), ROW(68, N_LEFT, 3, ESC, '[', 'D'),
    ROW(72, N_HOME, 3, ESC, '[', 'H'), ROW(80, N_DEL, 3, ESC, '[', 'P'),
    ROW(90, N_TABL, 3, ESC, '[', 'Z'),
};

// The two empty rows come first because their zero bytes sort below the control bytes. They stand
// for key 0, for which the first one, Home, wins.
static const psTermRow_t dttermRows[] = {
    ROW(72, N_HOME, 0, 0), ROW(52, N_END, 0, 0),
    CONTROL_ROWS, CONTROL_ROWS2,
    ROW(59, N_F1, 5, ESC, '[', '1', '1', '~'), ROW(61, N_F3, 5, ESC, '[', '1', '3', '~'),
    ROW(51, N_INS, 4, ESC, '[', '2', '~'),
    ROW(80, N_DEL, 4, ESC, '[', '3', '~'), ROW(113, N_CDEL, 4, ESC, '[', '3', '~'),
    ROW(65, N_UP, 3, ESC, '[', 'A'), ROW(66, N_DOWN, 3, ESC, '[', 'B'),
    ROW(67, N_RIGHT, 3, ESC, '[', 'C'), ROW(54, N_CRIGHT, 3, ESC, '[', 'C'),
    ROW(68, N_LEFT, 3, ESC, '[', 'D'), ROW(53, N_CLEFT, 3, ESC, '[', 'D'),
    // Length 1 with three bytes: never matches, as every sequence compared is longer.
    ROW(90, N_TABL, 1, ESC, '[', 'Z'),
};

// Delete comes last although the other tables have it earlier: 0x7F sorts after every sequence
// that begins with ESC.
static const psTermRow_t irisAnsiRows[] = {
    ROW(72, N_HOME, 0, 0), ROW(52, N_END, 0, 0),
    CONTROL_ROWS, CONTROL_ROWS2,
    ROW(59, N_F1, 6, ESC, '[', '0', '0', '1', 'q'), ROW(61, N_F3, 6, ESC, '[', '0', '0', '3', 'q'),
    ROW(51, N_INS, 6, ESC, '[', '1', '3', '9', 'q'), ROW(113, N_CDEL, 6, ESC, '[', '1', '4', '2', 'q'),
    ROW(53, N_CLEFT, 6, ESC, '[', '1', '5', '9', 'q'), ROW(54, N_CRIGHT, 6, ESC, '[', '1', '6', '8', 'q'),
    ROW(65, N_UP, 3, ESC, '[', 'A'), ROW(66, N_DOWN, 3, ESC, '[', 'B'),
    ROW(67, N_RIGHT, 3, ESC, '[', 'C'), ROW(68, N_LEFT, 3, ESC, '[', 'D'),
    ROW(90, N_TABL, 3, ESC, '[', 'Z'), ROW(80, N_DEL, 1, 0x7F),
};

// Insert, F1 and F3 (ESC [ L, M, O) sort after the arrows: the matcher walks the rows in
// sequence order, so out of order they would hide every row after them.
static const psTermRow_t ansiTermRows[] = {
    CONTROL_ROWS, CONTROL_ROWS2,
    ROW(65, N_UP, 3, ESC, '[', 'A'), ROW(66, N_DOWN, 3, ESC, '[', 'B'),
    ROW(67, N_RIGHT, 3, ESC, '[', 'C'), ROW(54, N_CRIGHT, 3, ESC, '[', 'C'),
    ROW(68, N_LEFT, 3, ESC, '[', 'D'), ROW(53, N_CLEFT, 3, ESC, '[', 'D'),
    ROW(52, N_END, 3, ESC, '[', 'F'), ROW(72, N_HOME, 3, ESC, '[', 'H'),
    ROW(51, N_INS, 3, ESC, '[', 'L'), ROW(59, N_F1, 3, ESC, '[', 'M'), ROW(61, N_F3, 3, ESC, '[', 'O'),
    ROW(90, N_TABL, 3, ESC, '[', 'Z'),
};

static const psTermRow_t vt100Rows[] = {
    CONTROL_ROWS, CONTROL_ROWS2,
    ROW(59, N_F1, 3, ESC, 'O', 'P'), ROW(61, N_F3, 3, ESC, 'O', 'R'),
    ROW(65, N_UP, 3, ESC, '[', 'A'), ROW(66, N_DOWN, 3, ESC, '[', 'B'),
    ROW(67, N_RIGHT, 3, ESC, '[', 'C'), ROW(68, N_LEFT, 3, ESC, '[', 'D'),
    ROW(72, N_HOME, 3, ESC, '[', 'H'),
};

static const psTermRow_t link220Rows[] = {
    CONTROL_ROWS, CONTROL_ROWS2,
    ROW(59, N_F1, 3, ESC, 'O', 'P'), ROW(61, N_F3, 3, ESC, 'O', 'R'),
    ROW(51, N_INS, 4, ESC, '[', '1', '~'), ROW(72, N_HOME, 4, ESC, '[', '2', '~'),
    ROW(80, N_DEL, 4, ESC, '[', '4', '~'), ROW(113, N_CDEL, 4, ESC, '[', '4', '~'),
    ROW(52, N_END, 4, ESC, '[', '5', '~'),
    ROW(65, N_UP, 3, ESC, '[', 'A'), ROW(66, N_DOWN, 3, ESC, '[', 'B'),
    ROW(67, N_RIGHT, 3, ESC, '[', 'C'), ROW(54, N_CRIGHT, 3, ESC, '[', 'C'),
    ROW(68, N_LEFT, 3, ESC, '[', 'D'), ROW(53, N_CLEFT, 3, ESC, '[', 'D'),
};

// rows must be the array itself; with a pointer the sizeof division would give a wrong count.
#define DESC(name, rows) { name, rows, (int)(sizeof(rows) / sizeof(rows[0])) }
static const psTermDesc_t xtermDesc = DESC("xterm", xtermRows);
static const psTermDesc_t qortermDesc = DESC("qorterm", qortermRows);
static const psTermDesc_t dttermDesc = DESC("dtterm", dttermRows);
static const psTermDesc_t irisAnsiDesc = DESC("iris-ansi", irisAnsiRows);
static const psTermDesc_t ansiTermDesc = DESC("ansi-term", ansiTermRows);
static const psTermDesc_t vt100Desc = DESC("vt100", vt100Rows);
static const psTermDesc_t link220Desc = DESC("link220", link220Rows);

// A new table is found by psTermDescFor only once it is listed here.
static const psTermDesc_t *const allDescs[] = {
    &xtermDesc, &qortermDesc, &dttermDesc, &irisAnsiDesc, &ansiTermDesc, &vt100Desc, &link220Desc
};

static const psTermDesc_t *gDesc = nullptr;

// Compares whole names, so "vt100" finds its own table while "xterm-256color" matches no entry and
// gets the xterm default. The result is never null.
const psTermDesc_t *psTermDescFor(const char *term)
{
    if (term != nullptr)
        for (const psTermDesc_t *d : allDescs)
            if (strcmp(term, d->term) == 0)
                return d;
    return &xtermDesc;
}

const psTermDesc_t *SetupTerm()
{
    // TERM is read just once; a later change to it goes unnoticed while gDesc is set.
    if (gDesc == nullptr)
        gDesc = psTermDescFor(getenv("TERM"));
    return gDesc;
}

// Passing nullptr drops the cached choice, so the next SetupTerm looks at TERM again.
void psSetTermDesc(const psTermDesc_t *desc)
{
    gDesc = desc;
}

// The term in raw mode, so that an exit from anywhere (or a suspend) can put the terminal back.
static psRawTerm_t *volatile gActive = nullptr;
// Written by the signal handler, hence volatile sig_atomic_t. It stays set until a reader turns it
// into Ctrl-C or psInitialize clears it.
static volatile sig_atomic_t gIntr = 0;
static int gAtExitSet = 0;

// Runs at exit and does nothing if psCleanUp came first, since that clears gActive. It leaves the
// struct allocated and the descriptor open.
static void restoreActive()
{
    psRawTerm_t *t = gActive;
    if (t != nullptr && t->raw) {
        if (t->haveStdout)
            tcsetattr(STDOUT_FILENO, TCSANOW, &t->savedStdout);
        // Done after standard output: if both are the same terminal, the settings saved from fd
        // are the ones that stay.
        tcsetattr(t->fd, TCSANOW, &t->saved);
        t->raw = 0;
    }
}

// Only sets the flag, as little else may be done in a signal handler. The key is delivered when
// the interrupted read or poll fails with EINTR.
static void rawCatch(int sig)
{
    (void)sig;
    gIntr = 1;
}

// Wraps a descriptor the caller keeps: the zeroed ownsFd and raw make psCleanUp neither close it
// nor touch its settings. On failure *term is left as it was.
int psRawFromFd(int fd, psRawTerm_t **term)
{
    psRawTerm_t *t = (psRawTerm_t *)HV_MALLOC(sizeof(psRawTerm_t));
    if (t == nullptr)
        return RC_NO_MEMORY;
    memset(t, 0, sizeof *t);
    t->fd = fd;
    *term = t;
    return 0;
}

int psRawFd(const psRawTerm_t *term)
{
    return term != nullptr ? term->fd : -1;
}

int psInitialize(psRawTerm_t **term)
{
    *term = nullptr;
    struct stat st;
    // Only a regular file is turned away; with a pipe on standard input the keys still come from
    // /dev/tty.
    if (fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode))
        return PS_RAW_STDIN_IS_FILE;
    int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return RC_NO_MEMORY;
    psRawTerm_t *t = nullptr;
    if (psRawFromFd(fd, &t) != 0) {
        close(fd);
        return RC_NO_MEMORY;
    }
    t->ownsFd = 1;
    // Drops an interrupt left over from an earlier session, which would otherwise show up as a
    // Ctrl-C in this one.
    gIntr = 0;
    t->intrInstalled = psSigInstall(SIGINT, rawCatch, &t->savedIntr) == 0;
    if (tcgetattr(fd, &t->saved) != 0) {
        TRACE(TR_GENERAL, "psInitialize: the terminal's settings cannot be read (%d).\n", errno);
        *term = t;
        // raw is still 0 here, so the cleanup closes the descriptor and restores the handler but
        // does not write the unread settings back.
        psCleanUp(term);
        return -1;
    }
    // Standard output may be redirected while the keys come from the terminal.
    t->haveStdout = tcgetattr(STDOUT_FILENO, &t->savedStdout) == 0;
    t->rawSettings = t->saved;
    // ISIG is not cleared, so an interrupt key enabled in the saved settings still raises SIGINT
    // and arrives through gIntr.
    t->rawSettings.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    // With VMIN 1 and VTIME 0 a read blocks until there is at least one byte, with no time limit.
    t->rawSettings.c_cc[VMIN] = 1;
    t->rawSettings.c_cc[VTIME] = 0;
    // Registered once per process, because atexit would run a repeated handler once for each
    // registration.
    if (!gAtExitSet) {
        atexit(restoreActive);
        gAtExitSet = 1;
    }
    // gActive and raw are set before the settings change, so that an exit right after it, or the
    // failure path below, restores the terminal.
    gActive = t;
    t->raw = 1;
    if (tcsetattr(fd, TCSANOW, &t->rawSettings) != 0) {
        *term = t;
        psCleanUp(term);
        return -1;
    }
    SetupTerm();
    *term = t;
    return 0;
}

// Sets *term to nullptr at the end, so a second call does nothing.
void psCleanUp(psRawTerm_t **term)
{
    psRawTerm_t *t = *term;
    if (t == nullptr)
        return;
    if (t->raw) {
        if (t->haveStdout)
            tcsetattr(STDOUT_FILENO, TCSANOW, &t->savedStdout);
        tcsetattr(t->fd, TCSANOW, &t->saved);
        t->raw = 0;
    }
    // Must come before the free, or restoreActive would follow a dangling pointer at exit.
    if (gActive == t)
        gActive = nullptr;
    // open can return descriptor 0 when standard input was closed; it is then left open.
    if (t->ownsFd && t->fd != STDIN_FILENO)
        close(t->fd);
    if (t->intrInstalled)
        psSigRestore(SIGINT, &t->savedIntr);
    HV_FREE(t);
    *term = nullptr;
}

// Returns the byte as 0 to 255, or a PS_ code. An interrupted read is not retried but reported, as
// Ctrl-C for SIGINT and as PS_GETCH_SIGNAL for another signal.
int psGetch(psRawTerm_t *term)
{
    for (;;) {
        unsigned char c;
        ssize_t n = read(term->fd, &c, 1);
        if (n == 1)
            return c;
        if (n == 0)
            return PS_GETCH_EOF;
        if (errno != EINTR)
            return PS_GETCH_EOF;
        if (gIntr) {
            // The interrupt key acts on the line as Ctrl-C does, whatever the terminal makes of it.
            gIntr = 0;
            return PS_KEY_CTRL_C;
        }
        return PS_GETCH_SIGNAL;
    }
}

// A negative ms waits without limit, as poll does. After a hangup poll also reports the descriptor
// ready, and the read in psGetch then tells the end of input.
int psGetchWait(psRawTerm_t *term, int ms)
{
    struct pollfd p;
    p.fd = term->fd;
    p.events = POLLIN;
    p.revents = 0;
    int n = poll(&p, 1, ms);
    if (n == 0)
        return PS_GETCH_TIMEOUT;
    if (n < 0) {
        if (errno != EINTR)
            return PS_GETCH_EOF;
        if (gIntr) {
            gIntr = 0;
            return PS_KEY_CTRL_C;
        }
        return PS_GETCH_SIGNAL;
    }
    return psGetch(term);
}

// An ioctl failure counts as nothing waiting, which also ends the loop in psScarf.
int psRemainingBytes(int fd)
{
    int n = 0;
    if (ioctl(fd, FIONREAD, &n) != 0)
        return 0;
    return n;
}

void psScarf(int fd)
{
    char junk[256];
    int n;
    while ((n = psRemainingBytes(fd)) > 0) {
        // Asks for no more than is waiting, so the read does not block: 700 pending bytes go as
        // 256, 256 and 188.
        ssize_t got = read(fd, junk, n < (int)sizeof junk ? (size_t)n : sizeof junk);
        if (got <= 0)
            break;
    }
}

// Whether a byte arrives on fd within ms milliseconds.
static bool waitByte(int fd, int ms)
{
    if (psRemainingBytes(fd) > 0)
        return true;
    struct pollfd p;
    p.fd = fd;
    p.events = POLLIN;
    p.revents = 0;
    // poll also returns above 0 for a hangup or an error, so the byte count has to confirm it.
    return poll(&p, 1, ms) > 0 && psRemainingBytes(fd) > 0;
}

static void ringBell(FILE *out)
{
    if (out != nullptr) {
        fputc(0x07, out);
        // The bell has no newline after it and could otherwise sit in the stream's buffer.
        fflush(out);
    }
}

void psPreDetermineControl(psRawTerm_t *term, int key, int *controlFlag)
{
    if (key == PS_KEY_CTRL_Z) {
        // Stopped with the terminal as the shell expects it, raw again once continued.
        if (term != nullptr && term->raw) {
            if (term->haveStdout)
                tcsetattr(STDOUT_FILENO, TCSANOW, &term->savedStdout);
            // raw stays 1 while stopped; the test after the kill relies on it to set raw mode
            // again.
            tcsetattr(term->fd, TCSANOW, &term->saved);
        }
        kill(getpid(), SIGTSTP);
        if (term != nullptr && term->raw)
            tcsetattr(term->fd, TCSANOW, &term->rawSettings);
    } else if (key == PS_KEY_CTRL_D || key == PS_KEY_CTRL_L || key == PS_KEY_CTRL_R) {
        *controlFlag = 1;
    }
}

// The next byte of a sequence; -1 when none comes (end of input or a signal).
static int nextSeqByte(int fd)
{
    // Retries after a signal other than SIGINT, so that a window resize, for example, does not
    // break a sequence in two.
    for (;;) {
        unsigned char c;
        ssize_t n = read(fd, &c, 1);
        if (n == 1)
            return c;
        if (n == 0 || errno != EINTR || gIntr)
            return -1;
    }
}

// A lone ESC stays as it is with no flag set, and so does a byte no row begins with. Both flags
// must be 0 on entry, which psPostDetermineControl sees to, since a leftover sequenceFlag would
// mark a plain character as control.
void psRemapControlCharDesc(const psTermDesc_t *desc, int *key, int fd, FILE *out,
                            int *sequenceFlag, int *controlFlag)
{
    if (*key == ESC) {
        if (!waitByte(fd, PS_ESC_WAIT_MS))
            return;
        *sequenceFlag = 1;
        uint8 seq[8];
        int len = 1;
        seq[0] = ESC;
        int row = 0;
        // Rows are sorted by sequence: the matching row, if any, is at or after the current one.
        for (;;) {
            // Seven bytes is the limit, which keeps seq within its array; the longest row has six.
            int b = len < 7 ? nextSeqByte(fd) : -1;
            bool found = b >= 0;
            if (found) {
                seq[len++] = (uint8)b;
                // A skipped row sorts below the bytes read so far and so cannot match a longer
                // sequence either. For ESC [ 2 ~ on xterm the '2' passes Home, End, F1 and F3 and
                // stops at Insert, and the '~' completes it as 51.
                while (row < desc->count && memcmp(desc->rows[row].seq, seq, (size_t)len) < 0)
                    row++;
                found = row < desc->count && memcmp(desc->rows[row].seq, seq, (size_t)len) == 0;
            }
            if (!found) {
                // The rest of an unknown sequence is thrown away, or its bytes would be read next
                // as typed characters.
                psScarf(fd);
                *key = PS_KEY_BEEP;
                ringBell(out);
                break;
            }
            // A row that matches but is longer is only a prefix so far, and the loop reads on.
            if (desc->rows[row].len == len) {
                *key = (int)desc->rows[row].code;
                break;
            }
        }
    } else {
        for (int i = 0; i < desc->count; i++) {
            const psTermRow_t *r = &desc->rows[i];
            if ((r->len == 0 && *key == 0) || (r->len > 0 && r->seq[0] == (uint8)*key)) {
                *key = (int)r->code;
                *sequenceFlag = 1;
                break;
            }
        }
    }
    if (*sequenceFlag) {
        if (*key == PS_KEY_ENTER2)
            *key = PS_KEY_ENTER;
        *controlFlag = 1;
    }
}

void psRemapControlChar(int *key, int previousKey, int fd, FILE *out, int *sequenceFlag,
                        int *controlFlag)
{
    (void)previousKey;
    psRemapControlCharDesc(SetupTerm(), key, fd, out, sequenceFlag, controlFlag);
}

void psPostDetermineControl(int *controlFlag, int *sequenceFlag)
{
    *controlFlag = 0;
    *sequenceFlag = 0;
}

// *column is the cell ch goes into, at most columns, since the wrap tests for equality. With 80
// columns, a character at 79 moves it to 80, and the next one wraps to promptColumn on the
// following row, after indent spaces.
void MoveFwd(FILE *out, int ch, int *column, int columns, int promptColumn, int *row, int indent)
{
    fputc(ch, out);
    if (*column == columns) {
        *column = promptColumn;
        (*row)++;
        for (int i = 0; i < indent; i++)
            fputc(' ', out);
    } else {
        (*column)++;
    }
}

void psLineUp(FILE *out, int columns, const char *buffer, int position, int *column, int *row,
              int promptColumn, int indent)
{
    // Start of the text to reprint so that the cursor travels to the last column. With columns 80,
    // *column 75 and position 40 it is 34, and buffer[34] to buffer[38] take the column from 75 to
    // 80.
    int index = position - (columns - *column) - 1;
    if (index < 0)
        return;
    fputs("\x1b[A", out);
    (*row)--;
    while (*column < columns && index < position) {
        // MoveFwd gets a copy of the row; as the column is below columns on each call, it does not
        // wrap here.
        int r = *row;
        MoveFwd(out, buffer[index++], column, columns, promptColumn, &r, indent);
    }
    *column = columns;
    (void)trSrcFile;
}

// Cursor visibility and shape are not handled on this platform: a shape that is set is dropped,
// and the getters report 0.
void psDisplayInputCursor() {}
void psHideInputCursor() {}
int psGetCursorSize() { return 0; }
int psGetCursorShape() { return 0; }
void psSetCursorShape(int shape) { (void)shape; }
