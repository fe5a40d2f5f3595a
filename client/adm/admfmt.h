// Formatting of answers: wrapped text, tables, lists and delimited values, one line at a time.
#pragma once
#include <string>
#include "common/ut/hvtypes.h"

struct admReader_t;

// A text being wrapped: its bytes, how many, how far it has been taken.
struct admText_t {
    char *buf;
    uint32 len;
    uint32 pos;
};
inline bool admTextLeft(const admText_t *t)
{
    return t->buf != nullptr && t->pos < t->len;
}
// Reads len bytes of text from the answer into t, converted to the client's code set with
// control characters made harmless: 0, 5 (no memory) or the reader's code.
int admTextRead(admReader_t *r, admText_t *t, uint32 len, uint8 codeSet);
// t holds a copy of text: 0 or 5.
int admTextSet(admText_t *t, const char *text, size_t len);
void admTextFree(admText_t *t);

// The next line of t into line, at most width characters: "~" breaks the line (a newline is
// appended), "\~" is a literal "~", a line is cut at its last blank, a word longer than the
// width gets "-" in the last column. The text is freed once it is used up.
void FormatText(admText_t *t, std::string &line, int width);
// Pads text to width: left for 1, right for 2, centred otherwise (the odd blank on the right).
std::string AlignText(const std::string &text, int width, int alignment);

struct admColumn_t {
    int width;
    int alignment;
    admText_t heading;      // wrapped by the heading lines
    std::string name;       // the whole heading, for the list form
    admText_t pending;      // the rest of the current cell
};

struct admTable_t {
    int columns;
    int width;              // available width
    int separator;
    int list;
    int longestHeading;
    int column;             // the list's current column, -1 after the last of a row
    int continuation;       // wrapped cell text pending
    int headingsDone;       // the dash line was given (the list form has no headings)
    int atRowEnd;           // the list form's blank line is due
    uint8 codeSet;
    admText_t title;
    admColumn_t *col;
};

// Reads the table header and the column descriptors and picks the table or the list form
// (displayMode 0 by width, 1 always a table, 2 always a list): 0, 4, 5 or a read error.
int BeginTabularOutput(admTable_t *t, admReader_t *r, int width, uint8 codeSet, int displayMode);
// The next title line (with its newline); 1 when the title is done.
int FormatTableTitle(admTable_t *t, std::string &line);
// The next heading line, then the dash line; 1 when done.
int FormatTableHeadings(admTable_t *t, std::string &line);
// The next row line: 0, -1 at the end of the table, 4 for a bad delimiter or a malformed cell,
// 5 or a read error.
int FormatTableLine(admTable_t *t, admReader_t *r, std::string &line, char delimiter);
// Frees headings, pending values, the columns and the title.
void EndTabularOutput(admTable_t *t);

// The float cell's text (at most 31 bytes) rounded half away from zero to decimals places on
// its decimal digits, with the NLS separators: 0, or 4 for a text that is not a number or
// does not fit 64 bits once scaled.
int admFormatFloat(const char *text, size_t len, int decimals, std::string &out);
