// Drawing utilities: default font, icons as pixmaps, locale-aware strings, mnemonics, bounded copies.
#pragma once
#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <cstddef>
#include "client/unx/motif/framework/icon/icon.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motrange.h"

// Byte bounds of the framework's fixed buffers, terminator included.
enum {
    MOT_LABEL_SIZE = 1024,
    MOT_COLUMN_TITLE_SIZE = 64,
    MOT_PATH_SIZE = 500,
    MOT_DIALOG_TEXT_SIZE = 200,
    MOT_REASON_SIZE = 1000,
    MOT_MNEMONIC_LABEL_SIZE = 300
};

// The first font of the widget's font list (null when it has none, or for an Xft rendition);
// the metric outputs given are the font's maximum bounds and are left alone without a font.
XFontStruct *GetDefaultFont(Widget widget, short *charWidth, short *charHeight, short *leftBearing,
                            short *rightBearing, short *ascent, short *descent, XFontSet *fontSet);

// The named icon (the question mark when missing) in the application's colours; 0 without an
// application, in which case the size outputs are left alone.
Pixmap MotUtilIconToPixmap(const char *name, MotifApplication *application, int depth, int *width,
                           int *height);
Pixmap MotUtilIconToPixmap(const char *name, MotifApplication *application, int depth,
                           int requestedWidth, int requestedHeight, MotifIconConvertMode_t mode,
                           int *width, int *height, char transparent, unsigned long backgroundPixel);

// By the NLS string mode: single-byte, multibyte (the locale mode 4 as well) or wide characters.
void MotUtilDrawString(MotifDrawingContext *context, int x, int y, const char *text);
int MotUtilTextWidth(MotifDrawingContext *context, const char *text);

// Copies text into buffer without the first marker; 1 and *mnemonic at the character after the
// marker in text when there is one, else 0. The sized form never writes more than size bytes;
// the other assumes a buffer of MOT_MNEMONIC_LABEL_SIZE.
int MotUtilPrepareMnemonic(const char *text, char marker, char *buffer, const char **mnemonic);
int MotUtilPrepareMnemonic(const char *text, char marker, char *buffer, size_t size, const char **mnemonic);

// Copies at most size - 1 bytes of text and a terminator, cut at a character boundary; returns
// the bytes copied. A null text copies an empty one.
size_t MotUtilCopyBounded(char *buffer, size_t size, const char *text);
// The NLS string mode as the GUI's string routines use it: the locale mode 4 counts as 3.
int MotUtilStringMode();

// As XmUpdateDisplay without its round trip: sends what is buffered and redraws the exposures
// that have arrived, without waiting for the display to answer. A run that updates its labels
// many times a second uses it, so the display draws while the run goes on; what a draw exposes
// is redrawn at the next call or the next event pass.
void MotUtilUpdateDisplayNoWait(Widget widget);
