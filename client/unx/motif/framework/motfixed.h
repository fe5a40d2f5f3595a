// MotifFixedLabel (a text in one-character cells of fixed widths), MotifTimeDisplay and MotifFixedIntDisplay.
#pragma once
#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <cwchar>
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motlform.h"

// Format: "^0" a digit cell, "^A" upper case, "^a" lower case, "^Z" any letter, "^" and another
// character the font's widest, any other character a cell of its own width. The text's i-th
// character shows in cell i. Only cells whose character changes are redrawn.
class MotifFixedLabel : public MotifLineForm {
public:
    // alignment 'R' keeps the cells at the right edge of the row, any other at the left.
    MotifFixedLabel(MotifComponent *parent, const char *name, const char *format, const char *text, char alignment);
    // Without cells until setFormat.
    MotifFixedLabel(MotifComponent *parent, const char *name, char alignment);
    ~MotifFixedLabel() override;

    // Ignored once the row has cells.
    void setFormat(const char *format, const char *text);
    // Blanks beyond the text's end; characters beyond the last cell are dropped.
    void setLabel(const char *text);
    void setForegroundColor(unsigned long pixel);

    int getCellCount() const { return cellCount; }
    int getCellWidth(int i) const { return i >= 0 && i < cellCount ? cellWidths[i] : 0; }
    MotifLabel *getCell(int i) const { return i >= 0 && i < cellCount ? cells[i] : nullptr; }
    MotifLabel *getFirstLabel() const { return firstLabel; }
    MotifLabel *getLastLabel() const { return lastLabel; }
    int getDigitWidth() const { return digitWidth; }
    // The width of a character in this row's font.
    int characterWidth(wchar_t c) const;

private:
    void build(const char *prefix, const char *format, const char *text);
    // Characters of a text in the row's string mode: bytes, or wide characters in multibyte
    // mode (then into the caller's buffer of max entries); the count, -1 when unconvertible.
    int decode(const char *text, wchar_t *out, int max) const;
    void showCell(int i, wchar_t c);

    XFontStruct *font = nullptr;
    MotifLabel *firstLabel = nullptr;
    MotifLabel *lastLabel = nullptr;
    MotifLabel **cells = nullptr;
    // The format's and the shown text's characters, one per cell (bytes in single-byte mode).
    wchar_t *format = nullptr;
    wchar_t *shown = nullptr;
    char alignment = 0;
    char multibyte = 0;
    int cellCount = 0;
    int *cellWidths = nullptr;
    int lowerWidth = 0;
    int upperWidth = 0;
    int digitWidth = 0;
    int letterWidth = 0;
    int maxWidth = 0;
    int fallbackWidth = 0;
    int fallbackHeight = 0;
};

class MotifTimeDisplay : public MotifFixedLabel {
public:
    // Hours in two cells, minutes and seconds; negative seconds show 0.
    MotifTimeDisplay(MotifComponent *parent, const char *name, int seconds, char alignment);
    ~MotifTimeDisplay() override;
    // Nothing for a negative value or the one shown; 100 hours or more show 99:59:59.
    void setTime(int seconds);
    // Nothing for negative hours, minutes or seconds outside 0..59, or the time shown.
    void setTime(int hours, int minutes, int seconds);
    int getSeconds() const { return seconds; }

private:
    void show(long long total);

    int seconds = 0;
};

class MotifFixedIntDisplay : public MotifFixedLabel {
public:
    // digits 1 to 20, each a digit-wide cell; zeroPadding pads with zeros, else blanks.
    MotifFixedIntDisplay(MotifComponent *parent, const char *name, int value, int digits, char zeroPadding,
                         char alignment);
    ~MotifFixedIntDisplay() override;
    // A value wider than the digits shows its leading characters.
    void setInt(int value);
    int getInt() const { return value; }

private:
    char zeroPadding = 0;
    int value = 0;
    int digits = 0;
    char numberFormat[16] = {};
};
