// The raw terminal under the line editor: raw mode on the controlling terminal, keys, key sequences by TERM, cursor moves.
#pragma once
#include <cstdio>
#include "common/ut/hvtypes.h"

// Key codes the editor acts on (a terminal table turns byte sequences into them).
enum {
    PS_KEY_CTRL_C = 3, PS_KEY_CTRL_D = 4, PS_KEY_BEEP = 7, PS_KEY_BACKSPACE = 8,
    PS_KEY_TAB_RIGHT = 9, PS_KEY_ENTER = 10, PS_KEY_CTRL_L = 12, PS_KEY_ENTER2 = 13,
    PS_KEY_CTRL_R = 18, PS_KEY_CTRL_Z = 26, PS_KEY_ESC = 27, PS_KEY_INSERT = 51, PS_KEY_END = 52,
    PS_KEY_CTRL_LEFT = 53, PS_KEY_CTRL_RIGHT = 54, PS_KEY_F1 = 59, PS_KEY_F3 = 61,
    PS_KEY_UP = 65, PS_KEY_DOWN = 66, PS_KEY_RIGHT = 67, PS_KEY_LEFT = 68, PS_KEY_HOME = 72,
    PS_KEY_DELETE = 80, PS_KEY_TAB_LEFT = 90, PS_KEY_CTRL_DELETE = 113
};

// psInitialize's answer when standard input is a regular file: read plain lines instead.
enum { PS_RAW_STDIN_IS_FILE = 921 };
// psGetch's answers besides a byte: the end of input (or an error), and a signal other than the
// interrupt that cut the wait short (the caller restores the terminal and lets it act).
enum { PS_GETCH_EOF = -1, PS_GETCH_SIGNAL = -2, PS_GETCH_TIMEOUT = -3 };
// How long the rest of an escape sequence may take to arrive after the ESC byte. Over a remote
// terminal the bytes of one key come split; a lone ESC is a key of its own (it ends the line).
enum { PS_ESC_WAIT_MS = 50 };

// One row of a terminal description: the key's byte sequence (padded with zeros) and its code.
typedef struct psTermRow_t {
    uint32 code;
    uint8 seq[7];
    uint8 len;
    const char *name;
} psTermRow_t;

// The rows are in ascending order of their sequences; the first matching row wins.
typedef struct psTermDesc_t {
    const char *term;              // the TERM value it serves
    const psTermRow_t *rows;
    int count;
} psTermDesc_t;

// The terminal while a line is edited; the contents belong to this layer.
struct psRawTerm_t;

// Puts the controlling terminal into raw mode (no canonical input, no echo, reads of at least
// one byte without time-out) and installs the interrupt catcher: 0, PS_RAW_STDIN_IS_FILE, 102
// (no terminal, no memory) or -1 (the settings cannot be read or set). Everything it changed is
// put back by psCleanUp, and also at process exit and around a suspend, should the caller not
// get to it.
int psInitialize(psRawTerm_t **term);
// Restores the terminal settings and the interrupt action, closes the terminal, frees *term.
void psCleanUp(psRawTerm_t **term);
// A term over fd that changes no settings (for input that is not the controlling terminal).
int psRawFromFd(int fd, psRawTerm_t **term);
// The terminal's descriptor.
int psRawFd(const psRawTerm_t *term);
// The next byte (0-255). The interrupt key (with the terminal's signal characters on) comes back
// as PS_KEY_CTRL_C; another signal gives PS_GETCH_SIGNAL; the end of input PS_GETCH_EOF.
int psGetch(psRawTerm_t *term);
// The same, but PS_GETCH_TIMEOUT when no byte comes within ms milliseconds, so that the caller
// can look for a signal that arrived before the wait began.
int psGetchWait(psRawTerm_t *term, int ms);
// Bytes waiting on fd (0 when it cannot tell).
int psRemainingBytes(int fd);
// Reads and drops every waiting byte.
void psScarf(int fd);

// The description chosen by TERM, once per process (xterm's for an unset or unknown TERM).
const psTermDesc_t *SetupTerm();
// The description of one TERM value (xterm's for any other); for tests and SetupTerm.
const psTermDesc_t *psTermDescFor(const char *term);
// The description SetupTerm hands out from now on (null: choose again by TERM).
void psSetTermDesc(const psTermDesc_t *desc);

// Before the editor acts: Ctrl-Z suspends the process (the terminal is restored meanwhile and
// raw again afterwards); Ctrl-D, Ctrl-L and Ctrl-R are control keys.
void psPreDetermineControl(psRawTerm_t *term, int key, int *controlFlag);
// Turns the byte in *key (read from fd) into a key code by the chosen description, reading the
// rest of an escape sequence from fd. An unknown sequence rings the bell (on out), drops the
// typed-ahead input and gives PS_KEY_BEEP. A key from a row sets *sequenceFlag and *controlFlag.
void psRemapControlChar(int *key, int previousKey, int fd, FILE *out, int *sequenceFlag,
                        int *controlFlag);
// The same over an explicit description (tests).
void psRemapControlCharDesc(const psTermDesc_t *desc, int *key, int fd, FILE *out,
                            int *sequenceFlag, int *controlFlag);
void psPostDetermineControl(int *controlFlag, int *sequenceFlag);

// Writes ch at the cursor. At the last column (columns) the terminal wraps: the column becomes
// promptColumn, the row grows by 1 and indent blanks put the continuation under the prompt's end.
void MoveFwd(FILE *out, int ch, int *column, int columns, int promptColumn, int *row, int indent);
// From the first column of a continuation line back to the last character of the line above.
void psLineUp(FILE *out, int columns, const char *buffer, int position, int *column, int *row,
              int promptColumn, int indent);

// Cursor shape services: nothing to do on this platform.
void psDisplayInputCursor();
void psHideInputCursor();
int psGetCursorSize();
int psGetCursorShape();
void psSetCursorShape(int shape);
