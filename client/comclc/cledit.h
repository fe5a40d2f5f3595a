// The line editor of LOOP mode: cursor keys, insert and overwrite, word jumps, and the last 20 lines.
#pragma once
#include <cstdio>
#include "common/ut/hvtypes.h"

struct psRawTerm_t;

// One stored line; the list ends with a node without text that stands for the line being typed.
typedef struct edLine_t {
    char *text;
    struct edLine_t *next;
    struct edLine_t *prev;
} edLine_t;

enum { ED_HISTORY_LIMIT = 20, ED_TAB_WIDTH = 5 };

typedef struct editor_t editor_t;
struct editor_t {
    // The terminal under the editor; tests put their own in place (a pipe, a fixed screen).
    // edOpenTerm: 0, PS_RAW_STDIN_IS_FILE (plain lines from now on) or another failure.
    int (*edOpenTerm)(editor_t *ed);
    void (*edCloseTerm)(editor_t *ed);
    void (*edScreenSize)(int32 *rows, int32 *cols);
    // 1 when a signal is waiting to be acted on: the line is given up so the caller can act.
    int (*edSignalPending)();

    edLine_t *first;            // oldest
    edLine_t *last;             // the textless node
    edLine_t *cursor;           // what the arrow keys showed last
    int limit;
    int count;
    int plainInput;
    struct psRawTerm_t *term;
    FILE *out;                  // where the line is drawn (standard output)

    // The line being edited.
    char *buf;
    int size;
    int len;
    int pos;
    int row;
    int col;
    int promptCol;
    int32 rows;
    int32 cols;
    int insert;
    int prevKey;
};

// The editor with an empty history: 0, or 102 (no memory; *ed stays null).
int StartEditor(editor_t **ed, int plainInput);
// Frees the history and the state; *ed becomes null.
void EndEditor(editor_t **ed);
// One line into buffer (size bytes). From the terminal: NUL-terminated, no newline; Ctrl-C gives
// "QUIT", Esc alone or F3 the single character ESC. In plain-input mode: fgets on standard input
// (newline kept). Null at the end of input, when the terminal cannot be prepared, or when a
// signal other than the interrupt arrives (the terminal is restored first in every case).
char *Edit(editor_t *ed, char *buffer, int size, int promptColumn);
// 1 while lines are read plainly.
int EditIsPlain(const editor_t *ed);

// History.
void DeleteFirst(editor_t *ed);
void DeleteLinesInMemory(editor_t *ed);
// The stored line i, oldest first (null past the end).
const char *EditHistoryLine(const editor_t *ed, int i);

// Screen operations on the line being edited.
void MoveBack(editor_t *ed);
void GoHome(editor_t *ed);
void GoToEnd(editor_t *ed);
void MoveBackToCurrPos(editor_t *ed, int from, int to);
int PutTheRest(editor_t *ed, int from);
void ClearTheRest(editor_t *ed, int oldLen);
