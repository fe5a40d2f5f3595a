// The pick list of hvkc: the objects a restore list found, shown a page at a time, chosen by number, range or all.
#pragma once
#include "common/ut/hvtypes.h"

struct RestoreObj;
struct restSpec_t;

// List kinds.
enum { PK_KIND_RESTORE = 0, PK_KIND_RETRIEVE = 1, PK_KIND_ARCHDEL = 2 };
// pkHighlightEntry modes.
enum { PK_UNCHOOSE = 0, PK_CHOOSE = 1, PK_TOGGLE = 2 };
// Horizontal scrolling: the default step and the largest offset.
enum { PK_SHIFT_STEP = 20, PK_SHIFT_MAX = 1053 };
// The smallest screen the list is drawn on; the longest answer read.
enum { PK_MIN_COLS = 20, PK_MIN_ROWS = 10, PK_ANSWER_SIZE = 255 };
// Room of a row text, and of the 13-character size column with its NUL.
enum { PK_LINE_SIZE = 4096, PK_SIZE_TEXT_SIZE = 14 };

// Runs the dialogue: 1 when the user confirmed (O), 0 when cancelled (C, Q, end of input),
// when the screen is too small or the pick array could not be made. Entries not chosen are
// marked done, so the engine passes over them.
int pkPickHandler(RestoreObj *ro, restSpec_t *spec, const char *fileSpaceName, int kind);
// Builds the pick array (the list sorted for showing, each entry followed by its further hard
// links) and marks every entry not chosen: the number of entries, or 0 when out of memory.
int pkInitEntries(RestoreObj *ro);
// Entries are numbered from 1; numbers outside the array are ignored. PK_* modes.
void pkHighlightEntry(RestoreObj *ro, int number, int mode);
// The row text of entry number into line (PK_LINE_SIZE bytes; empty when the number is outside
// the array): 1 when the entry is chosen.
int pkFormatEntry(RestoreObj *ro, restSpec_t *spec, int kind, char *line,
                  const char *fileSpaceName, int number);
// The 13-character size column (PK_SIZE_TEXT_SIZE bytes) of entry number index (from 1), an
// object stored through the client API: "API", the scaled size and its unit letter T, G, M, K
// or B, or UNKNOWN for the sizes 0 and all ones.
void ScaleFileSizeForPick(RestoreObj *ro, int index, char *sizeText);
// The same for a size alone.
void pkApiSizeText(uint64 size, char *sizeText);
// Draws one screen; returns the page size (lines - 8).
int DisplayList(RestoreObj *ro, restSpec_t *spec, int kind, const char *fileSpaceName, int top,
                int lines, int columns, int offset);
// in from the character at offset on, at most width characters, into out (width + 1 bytes);
// a shorter input gives a single blank, a null input an empty text; a null out does nothing.
void FitStringToScreenSize(char *out, const char *in, int offset, int width);
// Applies a numeric answer: "7" toggles 7, "7+" chooses, "7-" unchooses, "3:9+" and "3:9-"
// a range, several separated by blanks or commas.
void ProcessAnswer(RestoreObj *ro, const char *answer);
// Releases the pick array.
void pkFreeEntries();
// The number of entries of the pick array, and entry number (from 1; null outside).
int pkEntryCount();
struct restEntry_t *pkEntry(int number);
