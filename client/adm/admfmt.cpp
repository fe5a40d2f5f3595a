// Formatting of answers: wrapped text, tables, lists and delimited values, one line at a time.
#include "client/adm/admfmt.h"
#include <cstdlib>
#include <cstring>
#include "client/adm/admglob.h"
#include "client/adm/admread.h"
#include "common/cu/cucvt.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/psfield.h"
#include "common/ut/dates.h"
#include "common/ut/numfmt.h"

// Turns a server's answer, read piece by piece from an admReader_t, into finished output lines.
// Text sits in an admText_t that owns its buffer and a read position; FormatText takes one line
// off it per call and frees it when used up, so what is left over is the state between calls. For
// a table, BeginTabularOutput comes first, then title, headings and rows are fetched line by line
// until each reports its end, and EndTabularOutput releases everything. Cells too long for their
// room leave the rest in the column's pending text, which the next line continues.
static const char trSrcFile[] = "admfmt.cpp";

enum {
    CELL_AGGREGATE = 0, CELL_STRING = 1, CELL_UNSIGNED = 2, CELL_INTEGER = 3, CELL_FLOAT = 4,
    CELL_DATE = 10, CELL_TIME = 11, CELL_DATETIME = 12, CELL_SKIP = 253, CELL_SUBEND = 0xFE,
    CELL_END = 0xFF
};
// FLOAT_TEXT_MAX bounds the text of a float cell, AGGREGATE_MAX the joined text of an aggregate.
// AGGREGATE_STEP only sets how the joined string's memory grows.
enum { FLOAT_TEXT_MAX = 31, AGGREGATE_STEP = 500, AGGREGATE_MAX = 0xFFFF };

int admTextSet(admText_t *t, const char *text, size_t len)
{
    // The old buffer goes first, so text must not point into t. FormatColumn passes a separate
    // string for this reason.
    admTextFree(t);
    t->buf = (char *)HV_MALLOC((int32)len + 1);
    if (t->buf == nullptr)
        return ADM_RC_FORMAT;
    memcpy(t->buf, text, len);
    t->buf[len] = '\0';
    t->len = (uint32)len;
    t->pos = 0;
    return 0;
}

int admTextRead(admReader_t *r, admText_t *t, uint32 len, uint8 codeSet)
{
    admTextFree(t);
    t->buf = (char *)HV_MALLOC((int32)len + 1);
    if (t->buf == nullptr)
        return ADM_RC_FORMAT;
    int rc = GetResponseBytes(r, t->buf, len);
    if (rc != 0) {
        admTextFree(t);
        return rc;
    }
    // Conversion has to come before the filter below, which compares against character values of
    // the client's code set.
    Cvt2ClientCS(codeSet, (uint8 *)t->buf, len);
    // The server's text goes to a terminal: no control sequence of its own reaches it.
    for (uint32 i = 0; i < len; i++) {
        // A tab becomes a blank, other control characters a question mark, line feeds included. A
        // '\n' in a line from FormatText therefore stems from a '~' and not from the server's
        // bytes.
        unsigned char c = (unsigned char)t->buf[i];
        if (c < 0x20 || c == 0x7F)
            t->buf[i] = c == '\t' ? ' ' : '?';
    }
    t->buf[len] = '\0';
    t->len = len;
    t->pos = 0;
    return 0;
}

void admTextFree(admText_t *t)
{
    if (t->buf != nullptr)
        HV_FREE(t->buf);
    // The reset makes a second call harmless and lets the text be filled again.
    t->buf = nullptr;
    t->len = 0;
    t->pos = 0;
}

// Takes the next line of at most width characters off the text. A '~' ends the line early and
// shows as a trailing '\n', while a '~' after a backslash is an ordinary character. With width 8,
// "hello big world" yields "hello", "big" and "world". The text is freed as soon as its last byte
// is used, so callers test admTextLeft to see whether to go on.
void FormatText(admText_t *t, std::string &line, int width)
{
    line.clear();
    if (!admTextLeft(t)) {
        admTextFree(t);
        return;
    }
    if (width < 1)
        width = 1;
    // Where each character of the line came from, so a cut can give characters back.
    std::basic_string<uint32> src;
    bool brokeAtTilde = false;
    while ((int)line.size() < width && t->pos < t->len) {
        char c = t->buf[t->pos];
        if (c == '\\' && t->len - t->pos >= 3 && t->buf[t->pos + 1] == '~') {
            // src and line grow together, so src[k] is the text position of line[k]. Here one
            // character stands for two bytes, and positions could not be found by counting back
            // from t->pos.
            src.push_back(t->pos);
            line.push_back('~');
            t->pos += 2;
            continue;
        }
        if (c == '~') {
            t->pos++;
            line.push_back('\n');
            brokeAtTilde = true;
            break;
        }
        src.push_back(t->pos);
        line.push_back(c);
        t->pos++;
    }
    if (!brokeAtTilde && (int)line.size() >= width && t->pos < t->len) {
        // The line ended exactly at a word's end: the blank is swallowed, or the next line would
        // begin with it.
        if (t->buf[t->pos] == ' ') {
            t->pos++;
        } else {
            // The cut fell inside a word, so the line goes back to its last blank. A blank at
            // index 0 does not count, since cutting there would leave an empty line.
            size_t blank = line.rfind(' ');
            if (blank != std::string::npos && blank > 0) {
                // A blank is one byte of the text: what follows it goes back.
                t->pos = src[blank] + 1;
                line.resize(blank);
            } else if (width >= 2) {
                // A word longer than the line is hyphenated: "abcdefgh" at width 5 gives "abcd-",
                // and reading resumes at 'e', whose place the hyphen took. At width 1 there is no
                // room for a hyphen and the single character stands.
                t->pos = src[(size_t)width - 1];
                line[(size_t)width - 1] = '-';
            }
        }
    }
    if (t->pos >= t->len)
        admTextFree(t);
}

// Alignment 1 pads on the right, 2 on the left, and any other value centres. Text already as wide
// as width comes back whole and is never cut.
std::string AlignText(const std::string &text, int width, int alignment)
{
    int pad = width - (int)text.size();
    if (pad <= 0)
        return text;
    if (alignment == 1)
        return text + std::string((size_t)pad, ' ');
    if (alignment == 2)
        return std::string((size_t)pad, ' ') + text;
    // An odd blank goes to the right: "abc" in width 10 gets 3 blanks before and 4 after.
    int left = pad / 2;
    return std::string((size_t)left, ' ') + text + std::string((size_t)(pad - left), ' ');
}

// The longest blank-separated word of text.
static int longestWord(const char *text, uint32 len)
{
    int best = 0, run = 0;
    for (uint32 i = 0; i < len; i++) {
        if (text[i] == ' ' || text[i] == '~') {
            run = 0;
            continue;
        }
        if (++run > best)
            best = run;
    }
    return best;
}

// Reads the column count, the title and each column's description, then decides between table and
// list. On an error the table may be half filled, and EndTabularOutput can still release it.
int BeginTabularOutput(admTable_t *t, admReader_t *r, int width, uint8 codeSet, int displayMode)
{
    // Pointers in t are overwritten without being freed, so a table used before must have gone
    // through EndTabularOutput.
    memset(t, 0, sizeof(*t));
    t->width = width;
    t->codeSet = codeSet;
    uint8 head[4];
    int rc = GetResponseBytes(r, head, sizeof(head));
    if (rc != 0)
        return rc;
    t->columns = GetTwo(head);
    if (t->columns == 0)
        return ADM_RC_WARNING;
    rc = admTextRead(r, &t->title, GetTwo(head + 2), codeSet);
    if (rc != 0)
        return rc;
    t->col = (admColumn_t *)HV_CALLOC((int32)t->columns, (int32)sizeof(admColumn_t));
    if (t->col == nullptr)
        return ADM_RC_FORMAT;
    // HV_CALLOC runs no constructors, so the strings are constructed in place. This is done for
    // all columns before the first read that may fail, because EndTabularOutput destroys the name
    // of every column.
    for (int i = 0; i < t->columns; i++)
        new (&t->col[i].name) std::string();
    long sum = 0;
    for (int i = 0; i < t->columns; i++) {
        uint8 d[5];
        rc = GetResponseBytes(r, d, sizeof(d));
        if (rc != 0)
            return rc;
        admColumn_t *c = &t->col[i];
        c->width = GetTwo(d);
        c->alignment = d[2];
        rc = admTextRead(r, &c->heading, GetTwo(d + 3), codeSet);
        if (rc != 0)
            return rc;
        // Printing the headings uses up c->heading, while the list form needs the heading on every
        // row, so a copy is kept.
        c->name.assign(c->heading.buf, c->heading.len);
        // The column is widened to its heading's longest word, so that the word is not hyphenated:
        // a width of 4 under "Platform" becomes 8.
        int w = longestWord(c->heading.buf, c->heading.len);
        if (w > c->width)
            c->width = w;
        if (c->width < 1)
            c->width = 1;
        if ((int)c->heading.len > t->longestHeading)
            t->longestHeading = (int)c->heading.len;
        sum += c->width;
    }
    int fits = 0;
    // Finds the widest gap, up to 5 blanks, with which the row still fits. Column widths of 10, 20
    // and 30 on a line of 66 take 62, 64 and 66 with gaps of 1 to 3, and 68 with 4, so fits is 3.
    for (int s = 1; s <= 5; s++) {
        if (sum + (long)s * (t->columns - 1) > width)
            break;
        fits = s;
    }
    // Mode 2 forces the list and mode 1 the table, even where no gap fits and the separator
    // becomes 0. Other modes choose the list only when the row does not fit.
    if ((fits == 0 && displayMode != 1) || displayMode == 2) {
        t->list = 1;
        t->continuation = 0;
        t->headingsDone = 1;
    } else {
        t->separator = fits;
    }
    return 0;
}

// Gives one title line per call and returns 1 when none is left.
int FormatTableTitle(admTable_t *t, std::string &line)
{
    line.clear();
    if (!admTextLeft(&t->title))
        return 1;
    FormatText(&t->title, line, t->width);
    if (line.empty() || line.back() != '\n')
        line.push_back('\n');
    return 0;
}

static void dropNewline(std::string &s)
{
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
}

// Called until it returns 1. Each call prints the next line of all headings side by side, and once
// no column has heading text left, one more call prints the row of dashes and sets headingsDone.
int FormatTableHeadings(admTable_t *t, std::string &line)
{
    line.clear();
    if (t->headingsDone)
        return 1;
    bool any = false;
    for (int i = 0; i < t->columns; i++)
        any = any || admTextLeft(&t->col[i].heading);
    for (int i = 0; i < t->columns; i++) {
        admColumn_t *c = &t->col[i];
        std::string piece;
        if (any) {
            if (admTextLeft(&c->heading)) {
                FormatText(&c->heading, piece, c->width);
                dropNewline(piece);
            }
            // A column whose heading is already used up still gets its full width of blanks, which
            // keeps the later columns in place.
            piece = AlignText(piece, c->width, c->alignment);
        } else {
            piece.assign((size_t)c->width, '-');
        }
        line += piece;
        if (i + 1 < t->columns)
            line.append((size_t)t->separator, ' ');
    }
    if (!any)
        t->headingsDone = 1;
    // Trailing blanks of the last column carry nothing.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    line.push_back('\n');
    return 0;
}

// Reads a cell's value bytes (at most max) into buf.
static int readValue(admReader_t *r, uint8 *buf, uint32 len, uint32 max)
{
    // Checked before the read, since buf holds no more than max bytes.
    if (len > max) {
        r->broken = 1;
        return ADM_RC_WARNING;
    }
    return GetResponseBytes(r, buf, len);
}

static std::string firstNonBlank(const char *p)
{
    while (*p == ' ')
        p++;
    return std::string(p);
}

static std::string u64Text(uint64 v, int decimals)
{
    char buf[64];
    // Values that itoca takes as a uint32 go there, larger ones are handed to i64toca as two
    // halves. A null result becomes an empty string, which admFormatFloat reports as failure.
    const char *p = v < 4294967295ull ? itoca((uint32)v, buf, sizeof(buf), decimals)
                                      : i64toca((uint32)(v >> 32), (uint32)v, buf, sizeof(buf),
                                                decimals);
    return p != nullptr ? firstNonBlank(p) : std::string();
}

// Works on the digits as text and goes through an integer, so no binary floating point changes the
// value. "12.345" with 2 decimals makes the digits 1234, the next digit 5 rounds up to 1235, and
// u64Text is given 1235 with 2 decimals.
int admFormatFloat(const char *text, size_t len, int decimals, std::string &out)
{
    out.clear();
    std::string s(text, len);
    size_t b = s.find_first_not_of(' ');
    size_t e = s.find_last_not_of(' ');
    if (b == std::string::npos)
        return ADM_RC_WARNING;
    s = s.substr(b, e - b + 1);
    bool negative = false;
    size_t i = 0;
    if (s[i] == '-' || s[i] == '+') {
        negative = s[i] == '-';
        i++;
    }
    std::string whole, frac;
    bool point = false;
    for (; i < s.size(); i++) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            (point ? frac : whole).push_back(c);
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            return ADM_RC_WARNING;
        }
    }
    // A sign or a decimal mark without any digit is no number.
    if (whole.empty() && frac.empty())
        return ADM_RC_WARNING;
    if (decimals > 9)
        decimals = 9;
    // The value times 10^decimals, rounded half away from zero on the next digit.
    std::string digits = whole;
    for (int k = 0; k < decimals; k++)
        digits.push_back(k < (int)frac.size() ? frac[(size_t)k] : '0');
    bool up = (int)frac.size() > decimals && frac[(size_t)decimals] >= '5';
    uint64 v = 0;
    for (char c : digits) {
        // Tested before the multiplication, so that v * 10 + 9 still fits in 64 bits.
        if (v > (UINT64_MAX - 9) / 10)
            return ADM_RC_WARNING;
        v = v * 10 + (uint64)(c - '0');
    }
    if (up) {
        if (v == UINT64_MAX)
            return ADM_RC_WARNING;
        v++;
    }
    out = u64Text(v, decimals);
    if (out.empty())
        return ADM_RC_WARNING;
    // A value that rounds to zero loses its sign: "-0.004" with 2 decimals is shown without the
    // minus.
    if (negative && v != 0)
        out.insert(out.begin(), '-');
    return 0;
}

static std::string dateText(const uint8 *value, int part)
{
    nfDate d;
    // Copied because the bytes of a cell need not be aligned for an nfDate.
    memcpy(&d, value, sizeof(d));
    char dt[DATE_TEXT_SIZE], tm[DATE_TEXT_SIZE];
    dateFmt(&d, dt, tm);
    // The formatter pads its texts; a cell shows them without the padding.
    std::string date = dt, time = tm;
    while (!date.empty() && date.back() == ' ')
        date.pop_back();
    while (!time.empty() && time.back() == ' ')
        time.pop_back();
    if (part == CELL_DATE)
        return date;
    if (part == CELL_TIME)
        return time;
    return date + " " + time;
}

// The whole text of one cell of type, value length len (already past its header); *wrap says
// whether it is wrapped at blanks (strings, aggregates, date and time) or cut.
static int cellText(admTable_t *t, admReader_t *r, uint8 type, uint8 decimals, uint32 len,
                    std::string &out, bool *wrap, int depth)
{
    out.clear();
    *wrap = false;
    // Shared by numbers, float text and dates. For a date the limit given to readValue is
    // sizeof(nfDate), so these 32 bytes must also be enough for that structure.
    uint8 value[FLOAT_TEXT_MAX + 1] = {};
    int rc;
    switch (type) {
    case CELL_AGGREGATE: {
        // An aggregate inside an aggregate is refused, which limits the recursion to one level.
        if (depth > 0) {
            r->broken = 1;
            return ADM_RC_WARNING;
        }
        std::string joined;
        joined.reserve(AGGREGATE_STEP);
        for (;;) {
            // Each part has a header like a cell's own: type at 0, decimals at 3, length at 4 and
            // 5. A header of type CELL_SUBEND closes the aggregate.
            uint8 h[6];
            rc = GetResponseBytes(r, h, sizeof(h));
            if (rc != 0)
                return rc;
            if (h[0] == CELL_SUBEND)
                break;
            std::string piece;
            bool w;
            rc = cellText(t, r, h[0], h[3], GetTwo(h + 4), piece, &w, depth + 1);
            if (rc != 0)
                return rc;
            // The test keeps empty parts at the front from adding leading blanks.
            if (!joined.empty())
                joined.push_back(' ');
            joined += piece;
            if (joined.size() > AGGREGATE_MAX) {
                r->broken = 1;
                return ADM_RC_WARNING;
            }
            if (joined.capacity() - joined.size() < AGGREGATE_STEP)
                joined.reserve(joined.capacity() + AGGREGATE_STEP);
        }
        out = joined;
        *wrap = true;
        return 0;
    }
    case CELL_STRING: {
        admText_t s = {nullptr, 0, 0};
        rc = admTextRead(r, &s, len, t->codeSet);
        if (rc != 0)
            return rc;
        out.assign(s.buf, s.len);
        admTextFree(&s);
        *wrap = true;
        return 0;
    }
    case CELL_UNSIGNED:
    case CELL_INTEGER: {
        if (len != 4) {
            r->broken = 1;
            return ADM_RC_WARNING;
        }
        if ((rc = readValue(r, value, len, 4)) != 0)
            return rc;
        uint32 u = GetFour(value);
        // Widened to 64 bits before the sign changes, because -2147483648 has no positive
        // counterpart in 32 bits.
        if (type == CELL_INTEGER && (int32)u < 0)
            out = "-" + u64Text((uint64)(-(int64)(int32)u), 0);
        else
            out = u64Text(u, 0);
        return 0;
    }
    case CELL_FLOAT:
        if ((rc = readValue(r, value, len, FLOAT_TEXT_MAX)) != 0)
            return rc;
        Cvt2ClientCS(t->codeSet, value, len);
        if (admFormatFloat((const char *)value, len, decimals, out) != 0) {
            r->broken = 1;
            return ADM_RC_WARNING;
        }
        return 0;
    case CELL_DATE:
    case CELL_TIME:
    case CELL_DATETIME:
        if (len != sizeof(nfDate)) {
            r->broken = 1;
            return ADM_RC_WARNING;
        }
        if ((rc = readValue(r, value, len, sizeof(nfDate))) != 0)
            return rc;
        out = dateText(value, type);
        *wrap = type == CELL_DATETIME;
        return 0;
    // A skipped cell has no value bytes and leaves an empty text, but still fills its column.
    case CELL_SKIP:
        if (len != 0) {
            r->broken = 1;
            return ADM_RC_WARNING;
        }
        return 0;
    default:
        r->broken = 1;
        return ADM_RC_WARNING;
    }
}

// The first piece of a cell into width; the rest stays pending in the column.
static int FormatColumn(admTable_t *t, admReader_t *r, const uint8 *header, std::string &piece,
                        int width, admColumn_t *c)
{
    std::string text;
    bool wrap;
    int rc = cellText(t, r, header[0], header[3], GetTwo(header + 4), text, &wrap, 0);
    if (rc != 0)
        return rc;
    if (width < 1)
        width = 1;
    if ((int)text.size() <= width) {
        piece = text;
        return 0;
    }
    if (wrap) {
        // The whole text becomes pending and FormatText takes the first piece off, so later lines
        // go on under the same wrapping rules.
        if ((rc = admTextSet(&c->pending, text.data(), text.size())) != 0)
            return rc;
        FormatText(&c->pending, piece, width);
        dropNewline(piece);
        return 0;
    }
    // Text that is not wrapped is cut at width, and only the remainder is stored as pending.
    piece = text.substr(0, (size_t)width);
    return admTextSet(&c->pending, text.data() + width, text.size() - (size_t)width);
}

static int readCellHeader(admTable_t *t, admReader_t *r, uint8 *h, bool first)
{
    (void)t;
    int rc = GetResponseBytes(r, h, 6);
    if (rc != 0)
        return rc;
    if (h[0] == CELL_END) {
        // The end mark is valid only where a row would begin. There -1 tells the caller of
        // FormatTableLine that the table is finished; inside a row it marks the answer as broken.
        if (first)
            return -1;
        r->broken = 1;
        return ADM_RC_WARNING;
    }
    return 0;
}

static std::string quoted(const std::string &s, char delimiter)
{
    if (s.find(delimiter) == std::string::npos)
        return s;
    return "\"" + s + "\"";
}

// Prints one line of the list form, one column below the other. Column -1 stands for the blank
// line between two rows, which is printed before the next row's first header is read.
static int listLine(admTable_t *t, admReader_t *r, std::string &line)
{
    if (t->column == -1) {
        line = "\n";
        t->column = 0;
        return 0;
    }
    admColumn_t *c = &t->col[t->column];
    // Room for the longest heading plus ": ". Names are aligned to the right: with a longest
    // heading of 12, "Owner: " gets 7 blanks in front of it, and the values start in the same
    // place.
    int label = t->longestHeading + 2;
    if (!t->continuation) {
        uint8 h[6];
        int rc = readCellHeader(t, r, h, t->column == 0);
        if (rc != 0)
            return rc;
        std::string piece;
        rc = FormatColumn(t, r, h, piece, t->width - label, c);
        if (rc != 0)
            return rc;
        line = AlignText(c->name + ": ", label, 2) + piece;
    } else {
        std::string piece;
        // Continued pieces are indented one blank more than the first, so they get one character
        // less.
        FormatText(&c->pending, piece, t->width - label - 1);
        dropNewline(piece);
        line = std::string((size_t)label + 1, ' ') + piece;
    }
    // The column advances only when its value is finished. After the last column it becomes -1.
    t->continuation = admTextLeft(&c->pending) ? 1 : 0;
    if (!t->continuation)
        t->column = t->column + 1 < t->columns ? t->column + 1 : -1;
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    line.push_back('\n');
    return 0;
}

// Prints one line of a row. While continuation is set no new cells are read, and the line is made
// of pending text alone. A delimiter other than blank gives delimited values even when the table
// was set up as a list.
int FormatTableLine(admTable_t *t, admReader_t *r, std::string &line, char delimiter)
{
    line.clear();
    if (delimiter != ' ' && delimiter != ',' && delimiter != '\t')
        return ADM_RC_WARNING;
    if (t->list && delimiter == ' ')
        return listLine(t, r, line);
    bool delimited = delimiter != ' ';
    bool cont = t->continuation != 0;
    int pendingAny = 0;
    for (int i = 0; i < t->columns; i++) {
        admColumn_t *c = &t->col[i];
        std::string piece;
        if (!cont) {
            uint8 h[6];
            int rc = readCellHeader(t, r, h, i == 0);
            if (rc != 0)
                return rc;
            // In delimited output a value may take what is left of the whole line, and in a table
            // its column's width.
            int room = delimited ? t->width - (int)line.size() : c->width;
            rc = FormatColumn(t, r, h, piece, room, c);
            if (rc != 0)
                return rc;
            piece = delimited ? quoted(piece, delimiter) : AlignText(piece, c->width, c->alignment);
        } else if (admTextLeft(&c->pending)) {
            if (delimited) {
                FormatText(&c->pending, piece, t->width - (int)line.size());
                dropNewline(piece);
                piece = quoted(piece, delimiter);
            } else {
                FormatText(&c->pending, piece, c->width - 1);
                dropNewline(piece);
                // A continued piece starts one blank in, so it is wrapped to one character less
                // and the column keeps its width.
                piece = " " + AlignText(piece, c->width - 1, c->alignment);
            }
        } else if (!delimited) {
            piece.assign((size_t)c->width, ' ');
        }
        if (admTextLeft(&c->pending))
            pendingAny = 1;
        line += piece;
        // Delimiters are written for empty fields too, so every line has the same number of
        // fields.
        if (i + 1 < t->columns) {
            if (delimited)
                line.push_back(delimiter);
            else
                line.append((size_t)t->separator, ' ');
        }
    }
    // Set while any column still has text left. The next row is not read before all of them are
    // used up.
    t->continuation = pendingAny;
    if (!delimited)
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
    line.push_back('\n');
    return 0;
}

void EndTabularOutput(admTable_t *t)
{
    if (t->col != nullptr) {
        for (int i = 0; i < t->columns; i++) {
            admTextFree(&t->col[i].heading);
            admTextFree(&t->col[i].pending);
            // HV_FREE runs no destructors, so the string built in place must be destroyed by hand
            // before the array goes.
            t->col[i].name.~basic_string();
        }
        HV_FREE(t->col);
    }
    admTextFree(&t->title);
    // The zeroed table has no columns and no pointers, so a second call finds nothing to release.
    memset(t, 0, sizeof(*t));
}
