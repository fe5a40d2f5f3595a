// The paged output of hvkc's lists: screen pages, the scroll prompt, the headings.
#pragma once
#include <cstddef>

// QueryBA and PrintQryResp kinds; also the list kinds of HvcDisplayResp with 3 (restartable
// restores), 2 (access rules) and 4 (access rules to delete).
enum { CLC_QRY_BACKUP = 1, CLC_QRY_ARCHIVE = 2, CLC_LIST_RESTART = 3, CLC_LIST_ACCESS = 2,
       CLC_LIST_DELACCESS = 4 };
// The longest text HvcDisplayResp shows of one line.
enum { CLC_DISPLAY_MAX = 2046 };
// HvcDisplayResp's answer for an empty text.
enum { CLC_DISPLAY_EMPTY = 999 };

// A new list starts with HvcDisplayStart: the first page gets no screen clear. Pages are prompted only with SCROLLPROMPT on and standard output a terminal.
void HvcDisplayStart();
// 0, 101 (the user quit), or CLC_DISPLAY_EMPTY for an empty text.
int HvcDisplayResp(const char *text, int listKind, int *lineCount);
// 0, or 101 (quit).
int CheckPrompt(int *lineCount, int *firstPage, int *noPrompt);
// Whether prompting may happen at all: SCROLLPROMPT on, not switched off, a terminal.
int clcScrollPromptOn();
// Prints the heading of the list the current command shows.
void clcPrintHeading();
// The text of a word message (no inserts) without its line end, cut to size - 1 characters.
void clcMsgWord(unsigned msgNum, char *out, size_t size);
