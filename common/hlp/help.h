// The help viewer of hvkc: the help file's menu and the paging of its topics.
#pragma once
#include <cstdio>
#include "common/ut/hvtypes.h"

// Help file kinds: the command-line client's and the graphical client's.
enum { HLP_KIND_CLIENT = 1, HLP_KIND_GUI = 2 };

// Sizes of the help file's records (all numbers big-endian).
enum {
    HLP_HEADER_SIZE = 6,       // u16 link entries A (the header is entry 0), u16 contents B, u16 W
    HLP_LINK_SIZE = 6,         // u16 unused, u16 menu entry's contents index, u16 first block
    HLP_CONTENTS_SIZE = 60,    // u16 type, u16 next block, u32 offset, u32 lines, 48 title
    HLP_TITLE_SIZE = 48,
    HLP_MAX_WIDTH = 1024,      // a wider line is taken for a damaged file
    HLP_NO_ITEM = 65535
};
// Contents entry types that are menu entries (CountButtons counts type 1 only).
enum { HLP_TYPE_MENU = 1, HLP_TYPE_MENU_HIDDEN = 3 };

typedef struct hlpLink_t {
    uint16 unused;         // entry 0: A
    uint16 menuEntry;      // entry 0: B
    uint16 firstBlock;     // entry 0: W
} hlpLink_t;

typedef struct hlpContents_t {
    uint16 type;
    uint16 next;
    uint32 offset;
    uint32 lines;
    char title[HLP_TITLE_SIZE];
} hlpContents_t;

// The terminal services the viewer asks for; the program supplies its own (CheckResp and
// friends). Without them the viewer assumes a 23 x 79 screen, clears nothing and takes every
// answer for "quit".
typedef struct hlpUi_t {
    int (*checkResp)(unsigned msgNum);
    void (*screenSize)(int32 *rows, int32 *cols);
    void (*clearScreen)();
} hlpUi_t;
void hlpSetUi(const hlpUi_t *ui);

// The loaded file (kept for every later HELP of the process).
extern hlpLink_t *LinkDir;
extern hlpContents_t *HelpContents;
extern uint16 *HelpIndex;
extern int HelpIndexCount;
extern int HelpLineWidth;
extern FILE *helpfile;
extern uint32 HelpTextLines;
extern int helpIsNotInitialized;

// The HELP command: 0, or -1 when the help file cannot be loaded (1110/1111 shown).
int Help(int kind);
// Opens and loads the help file: 0 or -1.
int InitHelp(int kind);
// The help file's path: directory + language + "/" + name, falling back to "en_US" (message
// 1110 with the first path) when that file is not readable; "C" and "POSIX" are "en_US".
void hlpHelpPath(int kind, char *path, size_t size);
// Reads header, link directory and contents, every index checked against the file: 1, or 0 (a
// short read, an index at or past B, a table past the end of the file, no memory; nothing kept).
int retrieve_toc(FILE *file);
int CountButtons();
uint16 get_menu_item(uint16 start);
int GetLinkIndex(uint16 key);
// The whole text of a topic (HelpTextLines x W bytes, HV_FREE it), following the next-block
// chain: null when the link is missing, a block lies outside the file or the chain loops.
char *GetHelpText(uint16 menuEntry);
void DispHelpIndex(int first, int count);
void DispHelpText(char *text, int rows);
void HelpCleanup();
// Drops the loaded file so the next HELP reads it again (tests, and the program's exit).
void hlpUnload();
