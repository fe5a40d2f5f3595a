// MotifFixedLabel, MotifTimeDisplay and MotifFixedIntDisplay: cells of fixed width that redraw only the characters that changed.
#include "client/unx/motif/framework/motfixed.h"
#include <Xm/Label.h>
#include <Xm/Xm.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motutil.h"
#include "common/nls/nlsinfo.h"

namespace {
// Longest text of one wide character in the label (the terminator not counted).
const int cellTextBytes = 9;
}  // namespace

// Builds the row at once. The alignment has to be stored first, because build uses it in its last
// step. The format fixes one label per character and its width; later texts go through setLabel,
// which compares them with the characters shown and updates only the labels that differ.
MotifFixedLabel::MotifFixedLabel(MotifComponent *parent, const char *n, const char *fmt, const char *text, char a)
    : MotifLineForm(parent, n, 0)
{
    alignment = a;
    build(n, fmt, text);
}

// Leaves the row without cells, for a subclass that must first compute its format. Until setFormat
// has run, setLabel does nothing.
MotifFixedLabel::MotifFixedLabel(MotifComponent *parent, const char *n, char a) : MotifLineForm(parent, n, 0)
{
    alignment = a;
}

// Frees the arrays only; the labels in cells were added to the row with += and are not deleted
// here.
MotifFixedLabel::~MotifFixedLabel()
{
    MemCheckForDelete(cells, "~MotifFixedLabel/label-array");
    delete[] cells;
    MemCheckForDelete(cellWidths, "~MotifFixedLabel/positions");
    delete[] cellWidths;
    MemCheckForDelete(format, "~MotifFixedLabel/format-string");
    delete[] format;
    MemCheckForDelete(shown, "~MotifFixedLabel/actualString");
    delete[] shown;
    cells = nullptr;
    cellWidths = nullptr;
    format = shown = nullptr;
    cellCount = 0;
}

int MotifFixedLabel::characterWidth(wchar_t c) const
{
    if (!font)
        return fallbackWidth;
    unsigned long code = (unsigned long)c;
    // Only a font of one byte row has per-character widths addressed by the code alone.
    if (!font->per_char || font->min_byte1 != 0 || font->max_byte1 != 0 || code < font->min_char_or_byte2 ||
        code > font->max_char_or_byte2)
        return font->max_bounds.width;
    // The table starts at the font's first character: if that is 32, 'A' (65) is entry 33. A font
    // without a table has one width for all characters, which max_bounds gives.
    return font->per_char[code - font->min_char_or_byte2].width;
}

// Returns the number of characters, at most max, or -1 for an invalid multibyte sequence. The
// output may lack a terminator, so callers must go by the count.
int MotifFixedLabel::decode(const char *text, wchar_t *out, int max) const
{
    if (!text)
        text = "";
    int n = 0;
    if (!multibyte) {
        for (; text[n] && n < max; n++)
            out[n] = wchar_t((unsigned char)text[n]);
        return n;
    }
    std::size_t converted = std::mbstowcs(out, text, std::size_t(max));
    if (converted == std::size_t(-1))
        return -1;
    return int(converted);
}

// Works once: existing cells block a second call. If it gives up early, cellCount stays 0 and the
// other methods treat the row as empty.
void MotifFixedLabel::build(const char *prefix, const char *fmt, const char *text)
{
    if (cellCount > 0 || !widget)
        return;
    multibyte = MotUtilStringMode() != NLS_KIND_SBCS;
    if (!fmt)
        fmt = "";
    if (!font && !fallbackWidth) {
        // The scratch label only tells the font; it stays unmanaged in the row.
        Widget scratch = XmCreateLabel(widget, (char *)"", nullptr, 0);
        font = GetDefaultFont(scratch, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (!font) {
            XmFontList fontList = nullptr;
            XtVaGetValues(scratch, XmNfontList, &fontList, nullptr);
            XmString sample = XmStringCreateLocalized((char *)"0123456789");
            Dimension sw = 0, sh = 0;
            if (fontList && sample)
                XmStringExtent(fontList, sample, &sw, &sh);
            XmStringFree(sample);
            // Without a font structure the average digit width is used: a sample 84 pixels wide
            // gives 8. If nothing could be measured, the width is 10 and the height 21.
            fallbackWidth = sw / 10 > 0 ? sw / 10 : 10;
            fallbackHeight = sh > 0 ? sh : 2 * fallbackWidth + 1;
        }
    }
    // The format's characters: each cell takes one or two of them.
    std::size_t bytes = std::strlen(fmt);
    wchar_t *chars = new ("MotifFixedLabel", "wchar_t", "format characters") wchar_t[bytes + 1];
    if (!chars)
        return;
    // A character takes at least one byte, so the byte count is a sufficient limit.
    int nchars = decode(fmt, chars, int(bytes));
    if (nchars < 0) {
        delete[] chars;
        return;
    }
    int cells0 = 0;
    // A caret and the character after it make one cell, while a caret at the very end stands for
    // itself. "^0^0:^0^0:^0^0" has 14 characters and gives 8 cells. The loop that fills the widths
    // must split the format the same way.
    for (int i = 0; i < nchars; i++, cells0++)
        if (chars[i] == L'^' && i + 1 < nchars)
            i++;
    format = new ("MotifFixedLabel", "char", "format-string") wchar_t[cells0 + 1];
    shown = new ("MotifFixedLabel", "char", "actualString") wchar_t[cells0 + 1];
    cellWidths = new ("MotifFixedLabel", "int", "positions") int[cells0 + 1];
    cells = new ("MotifFixedLabel", "MotifLabel *", "label-array") MotifLabel *[cells0 + 1];
    if (!format || !shown || !cellWidths || !cells) {
        // Deleting null is harmless, so this handles any mix of failed allocations; clearing the
        // members keeps the destructor from freeing them again.
        delete[] chars;
        delete[] format;
        delete[] shown;
        delete[] cellWidths;
        delete[] cells;
        format = shown = nullptr;
        cellWidths = nullptr;
        cells = nullptr;
        return;
    }
    // Takes the widest character of a range, so that in a proportional font a cell fits each of
    // them and its neighbours never move.
    auto widest = [this](wchar_t from, wchar_t to) {
        int w = 0;
        for (wchar_t c = from; c <= to; c++)
            if (characterWidth(c) > w)
                w = characterWidth(c);
        return w;
    };
    digitWidth = widest(L'0', L'9');
    upperWidth = widest(L'A', L'Z');
    lowerWidth = widest(L'a', L'z');
    letterWidth = upperWidth > lowerWidth ? upperWidth : lowerWidth;
    maxWidth = font ? font->max_bounds.width : fallbackWidth;
    int c = 0;
    for (int i = 0; i < nchars; i++, c++) {
        int w;
        if (chars[i] == L'^' && i + 1 < nchars) {
            wchar_t kind = chars[++i];
            // Any other character after the caret, a second caret included, gives a cell of the
            // font's greatest width.
            w = kind == L'0' ? digitWidth : kind == L'A' ? upperWidth : kind == L'a' ? lowerWidth
              : kind == L'Z' ? letterWidth : maxWidth;
        } else
            w = characterWidth(chars[i]);
        // For a caret pair this stores the second character. The format decides widths only:
        // setLabel does not consult it, so a text must also supply fixed characters such as the
        // colons.
        format[c] = chars[i];
        cellWidths[c] = w;
    }
    delete[] chars;
    format[cells0] = 0;
    // The shown text: the text's characters, then blanks.
    wchar_t *given = new ("MotifFixedLabel", "wchar_t", "text characters") wchar_t[cells0 + 1];
    int ngiven = given ? decode(text, given, cells0) : 0;
    // A failed decode gives -1 and a failed allocation 0; either way all cells start blank.
    for (int i = 0; i < cells0; i++)
        shown[i] = i < ngiven ? given[i] : L' ';
    shown[cells0] = 0;
    delete[] given;

    const char *p = prefix ? prefix : "";
    char labelName[MOT_LABEL_SIZE];
    auto place = [](MotifLabel *label, int x, int width) {
        if (!label || !label->getWidget())
            return;
        // With XmNrecomputeSize off, a new string does not resize the label, which keeps the
        // cell's width fixed.
        XtVaSetValues(label->getWidget(), XmNx, x, XmNy, 0, XmNwidth, Dimension(width), XmNmarginHeight, 0,
                      XmNmarginWidth, 0, XmNrecomputeSize, False, nullptr);
    };
    std::snprintf(labelName, sizeof labelName, "%s:first", p);
    firstLabel = new ("MotifFixedLabel", "MotifLabel", "labelbefore") MotifLabel(this, labelName, "");
    *this += firstLabel;
    place(firstLabel, 0, 0);
    int x = 0;
    for (int i = 0; i < cells0; i++) {
        std::snprintf(labelName, sizeof labelName, "%s:%d", p, i);
        cells[i] = new ("MotifFixedLabel", "MotifLabel", "label") MotifLabel(this, labelName, "", 'R');
        *this += cells[i];
        place(cells[i], x, cellWidths[i]);
        x += cellWidths[i];
    }
    std::snprintf(labelName, sizeof labelName, "%s:last", p);
    lastLabel = new ("MotifFixedLabel", "MotifLabel", "labelafter") MotifLabel(this, labelName, "");
    *this += lastLabel;
    place(lastLabel, x, 0);
    cellCount = cells0;
    // The cells are filled directly because shown already holds the text; setLabel would find no
    // difference and leave them empty.
    for (int i = 0; i < cellCount; i++)
        showCell(i, shown[i]);
    int height = font ? font->max_bounds.ascent + font->max_bounds.descent : fallbackHeight;
    // Xt refuses to realise a widget of zero width or height, hence the minimum of 1.
    XtVaSetValues(widget, XmNwidth, Dimension(x > 0 ? x : 1), XmNheight, Dimension(height > 0 ? height : 1), nullptr);
    // Counted in the order added, the first label is 0, the cells are 1 to cellCount and the last
    // label is cellCount + 1, which is 9 for 8 cells.
    Arrange('R', alignment == 'R' ? 0 : cellCount + 1);
}

// Changes only the label; the caller keeps shown in step.
void MotifFixedLabel::showCell(int i, wchar_t c)
{
    MotifLabel *cell = cells[i];
    if (!cell || !cell->getWidget())
        return;
    char one[cellTextBytes + 1];
    if (!multibyte) {
        one[0] = char(c);
        one[1] = 0;
    } else {
        wchar_t wide[2] = {c, 0};
        std::size_t n = std::wcstombs(one, wide, cellTextBytes);
        // A character the locale cannot convert is displayed as an empty cell.
        if (n == std::size_t(-1))
            n = 0;
        one[n] = 0;
    }
    XmString s = XmStringCreateLocalized(one);
    XtVaSetValues(cell->getWidget(), XmNlabelString, s, nullptr);
    // The label keeps its own copy of the string, so this one is freed here.
    XmStringFree(s);
}

void MotifFixedLabel::setFormat(const char *fmt, const char *text)
{
    if (cellCount > 0 || !widget)
        return;
    build(XtName(widget), fmt, text);
}

// Short texts are padded with blanks, long ones cut at the last cell, and null blanks the row.
// Going from "12:00" to "12:01" touches one label.
void MotifFixedLabel::setLabel(const char *text)
{
    if (cellCount == 0)
        return;
    if (!text)
        text = "";
    if (!multibyte) {
        // No allocation: the bytes are the characters.
        const char *p = text;
        for (int i = 0; i < cellCount; i++) {
            // The pointer stays on the terminator once it gets there, so the remaining cells turn
            // blank.
            wchar_t c = *p ? wchar_t((unsigned char)*p++) : L' ';
            if (c != shown[i]) {
                shown[i] = c;
                showCell(i, c);
            }
        }
        return;
    }
    wchar_t *given = new ("MotifFixedLabel::setLabel", "wchar_t", "text characters") wchar_t[cellCount + 1];
    if (!given)
        return;
    int n = decode(text, given, cellCount);
    // An invalid multibyte text leaves the display as it was.
    if (n >= 0)
        for (int i = 0; i < cellCount; i++) {
            wchar_t c = i < n ? given[i] : L' ';
            if (c != shown[i]) {
                shown[i] = c;
                showCell(i, c);
            }
        }
    delete[] given;
}

void MotifFixedLabel::setForegroundColor(unsigned long pixel)
{
    for (int i = 0; i < cellCount; i++)
        if (cells[i])
            cells[i]->setForegroundColor(pixel);
}

MotifTimeDisplay::MotifTimeDisplay(MotifComponent *parent, const char *n, int s, char a)
    : MotifFixedLabel(parent, n, "^0^0:^0^0:^0^0", "00:00:00", a), seconds(0)
{
    // Calls show directly because setTime would ignore a start of 0 as unchanged and leave
    // "00:00:00" instead of " 0:00:00".
    show(s < 0 ? 0 : s);
}

MotifTimeDisplay::~MotifTimeDisplay() {}

void MotifTimeDisplay::show(long long total)
{
    char text[32];
    if (total / 3600 >= 100) {
        // 359999 is 99 * 3600 + 59 * 60 + 59, the largest time the cells can hold; longer times
        // are stored and shown as this.
        seconds = 359999;
        std::snprintf(text, sizeof text, "%2d:%02d:%02d", 99, 59, 59);
    } else {
        seconds = int(total);
        // 3725 seconds leave 125 after one hour, which gives " 1:02:05".
        int h = int(total / 3600), m = int(total % 3600 / 60), s = int(total % 3600 % 60);
        std::snprintf(text, sizeof text, "%2d:%02d:%02d", h, m, s);
    }
    setLabel(text);
}

void MotifTimeDisplay::setTime(int s)
{
    if (s < 0 || s == seconds)
        return;
    show(s);
}

void MotifTimeDisplay::setTime(int h, int m, int s)
{
    if (h < 0 || m < 0 || m >= 60 || s < 0 || s >= 60)
        return;
    // Summed as long long because a large hour count would overflow an int: 1000000 hours are
    // 3600000000 seconds.
    long long total = 3600LL * h + 60LL * m + s;
    if (total == seconds)
        return;
    if (h >= 100) {
        show(total);
        return;
    }
    char text[32];
    seconds = int(total);
    std::snprintf(text, sizeof text, "%2d:%02d:%02d", h, m, s);
    setLabel(text);
}

MotifFixedIntDisplay::MotifFixedIntDisplay(MotifComponent *parent, const char *n, int v, int d, char zero, char a)
    : MotifFixedLabel(parent, n, a), zeroPadding(zero), value(v), digits(d)
{
    // The limits must be applied before the format is built: fmt has room for exactly 20 "^0"
    // pairs and the terminator.
    if (digits > 20)
        digits = 20;
    if (digits < 1)
        digits = 1;
    char fmt[2 * 20 + 1];
    fmt[0] = 0;
    for (int i = 0; i < digits; i++)
        std::strcat(fmt, "^0");
    // The doubled percent signs leave a format for the value itself: 5 digits give "%05d" or
    // "%5d", so 42 becomes "00042" or is padded with three blanks.
    std::snprintf(numberFormat, sizeof numberFormat, zeroPadding ? "%%0%dd" : "%%%dd", digits);
    char text[32];
    std::snprintf(text, sizeof text, numberFormat, value);
    setFormat(fmt, text);
}

MotifFixedIntDisplay::~MotifFixedIntDisplay() {}

void MotifFixedIntDisplay::setInt(int v)
{
    // An unchanged value skips the formatting too; otherwise setLabel limits the redraw, so 198 to
    // 199 changes one cell.
    if (v == value)
        return;
    value = v;
    char text[32];
    std::snprintf(text, sizeof text, numberFormat, value);
    setLabel(text);
}
