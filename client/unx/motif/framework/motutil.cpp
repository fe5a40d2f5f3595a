// Drawing utilities: default font, icon pixmaps, string drawing and measuring, mnemonics.
#include "client/unx/motif/framework/motutil.h"
#include <Xm/Xm.h>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "common/nls/nlsinfo.h"

// Gives widget text, fonts and icons the form that Xlib drawing needs. The string routines branch
// on the mode returned here, read afresh from the shared nls state at each call, with
// NLS_KIND_SBCS_PLAIN taken as NLS_KIND_MBCS. Drawing and measuring take their font or font set
// from a MotifDrawingContext, and wide mode first converts the text into a temporary buffer. The
// mnemonic routine builds on the bounded copy, while the icon routines pass the application's
// display, pixels and pixel table to the icon loader.
int MotUtilStringMode()
{
    int mode = int(nls.codeSetKind);
    return mode == NLS_KIND_SBCS_PLAIN ? NLS_KIND_MBCS : mode;
}

size_t MotUtilCopyBounded(char *buffer, size_t size, const char *text)
{
    if (!buffer || size == 0)
        return 0;
    if (!text)
        text = "";
    size_t used = 0;
    bool multi = MotUtilStringMode() != NLS_KIND_SBCS;
    // The bound is tested for a whole character before it is counted, so none is split: with size
    // 4 and two 2-byte characters, used stops at 2 because 2 + 2 exceeds 3. Size 1 leaves room for
    // the terminator alone.
    while (text[used]) {
        size_t step = 1;
        if (multi && nls.CharAdv) {
            const char *next = nls.CharAdv(text + used);
            // An advance that does not move forward counts as one byte, so the loop cannot stall.
            step = next > text + used ? size_t(next - (text + used)) : 1;
        }
        if (used + step > size - 1)
            break;
        used += step;
    }
    std::memcpy(buffer, text, used);
    buffer[used] = 0;
    return used;
}

XFontStruct *GetDefaultFont(Widget widget, short *charWidth, short *charHeight, short *leftBearing,
                            short *rightBearing, short *ascent, short *descent, XFontSet *fontSet)
{
    // Cleared before the first early return, so the caller never reads a stale value. It may be
    // set even when the function returns null, because the font is looked up separately below.
    if (fontSet)
        *fontSet = nullptr;
    if (!widget)
        return nullptr;
    XmFontList fontList = nullptr;
    XtVaGetValues(widget, XmNfontList, &fontList, nullptr);
    if (!fontList)
        return nullptr;
    XmFontContext context;
    if (fontSet && XmFontListInitFontContext(&context, fontList)) {
        XmFontListEntry entry = XmFontListNextEntry(context);
        if (entry) {
            XmFontType type;
            XtPointer font = XmFontListEntryGetFont(entry, &type);
            *fontSet = type == XmFONT_IS_FONTSET ? (XFontSet)font : nullptr;
        }
        XmFontListFreeFontContext(context);
    }
    XFontStruct *font = nullptr;
    // A font context walks forward only, so a second one starts again at the first entry, this
    // time asking for an XFontStruct. The charset string is ours to free with XtFree; the font
    // still belongs to the font list, so the caller must not free it.
    if (XmFontListInitFontContext(&context, fontList)) {
        XmStringCharSet charset = nullptr;
        if (!XmFontListGetNextFont(context, &charset, &font))
            font = nullptr;
        if (charset)
            XtFree(charset);
        XmFontListFreeFontContext(context);
    }
    if (!font)
        return nullptr;
    if (charWidth)
        *charWidth = font->max_bounds.width;
    if (charHeight)
        *charHeight = short(font->max_bounds.ascent + font->max_bounds.descent);
    if (leftBearing)
        *leftBearing = font->max_bounds.lbearing;
    if (rightBearing)
        *rightBearing = font->max_bounds.rbearing;
    if (ascent)
        *ascent = font->max_bounds.ascent;
    if (descent)
        *descent = font->max_bounds.descent;
    return font;
}

Pixmap MotUtilIconToPixmap(const char *name, MotifApplication *app, int depth, int *width, int *height)
{
    if (!app)
        return 0;
    // The application's mode picks the table: an 8-bit shared mode may run at any depth.
    return Icon::IconServerLoadToBitmap(name, app->getDisplay(), app->getRootWindow(),
                                        int(app->getPixelForIndex(1)), int(app->getPixelForIndex(0)),
                                        depth, app->getPixelTable(), width, height);
}

Pixmap MotUtilIconToPixmap(const char *name, MotifApplication *app, int depth, int requestedWidth,
                           int requestedHeight, MotifIconConvertMode_t mode, int *width, int *height,
                           char transparent, unsigned long backgroundPixel)
{
    if (!app)
        return 0;
    return Icon::IconServerLoadToSizedBitmap(name, app->getDisplay(), app->getRootWindow(),
                                             int(app->getPixelForIndex(1)), int(app->getPixelForIndex(0)),
                                             depth, requestedWidth, requestedHeight, mode,
                                             app->getPixelTable(), width, height, transparent,
                                             backgroundPixel);
}

namespace {
// Wide characters of a multibyte text; the caller frees the result with delete[].
wchar_t *toWide(const char *text, int *count)
{
    *count = 0;
    // The first pass only counts: without a target, mbstowcs returns the length less the
    // terminator, or size_t(-1) for a sequence invalid in the locale. Such a text, or one above
    // 100000 characters, gives null with a count of 0.
    size_t n = std::mbstowcs(nullptr, text, 0);
    if (n == size_t(-1) || n > 100000)
        return nullptr;
    wchar_t *wide = new ("MotUtil", "wchar_t", "wide text") wchar_t[n + 1];
    if (!wide)
        return nullptr;
    std::mbstowcs(wide, text, n + 1);
    *count = int(n);
    return wide;
}

// Counts bytes in single-byte mode and characters otherwise: a 2-byte character followed by a
// letter gives 3 or 2. With an average width of 10, fallbackWidth then answers 30 or 20 pixels.
int characterCount(const char *text)
{
    int count = 0;
    bool multi = MotUtilStringMode() != NLS_KIND_SBCS;
    for (const char *p = text; *p; count++) {
        const char *next = multi && nls.CharAdv ? nls.CharAdv(p) : p + 1;
        p = next > p ? next : p + 1;
    }
    return count;
}

// Without a font (an Xft rendition gives none): the application's average width per character.
int fallbackWidth(MotifDrawingContext *c, const char *text)
{
    int average = c->application ? c->application->getAverageCharWidth() : 10;
    return average * characterCount(text);
}

int coreWidth(MotifDrawingContext *c, const char *text)
{
    if (!c->font)
        return fallbackWidth(c, text);
    return XTextWidth(c->font, text, int(std::strlen(text)));
}
}  // namespace

// As in the Xlib calls, y is the baseline, not the top of the text. The multibyte and wide modes
// draw through the font set, single-byte mode with the font already in the graphics context.
void MotUtilDrawString(MotifDrawingContext *c, int x, int y, const char *text)
{
    if (!c || !text || !c->display || !c->drawable || !c->gc)
        return;
    int len = int(std::strlen(text));
    switch (MotUtilStringMode()) {
    case NLS_KIND_SBCS:
        XDrawString(c->display, c->drawable, c->gc, x, y, text, len);
        break;
    case NLS_KIND_MBCS:
        if (c->fontSet)
            XmbDrawString(c->display, c->drawable, c->fontSet, c->gc, x, y, text, len);
        break;
    case NLS_KIND_WIDE:
        if (c->fontSet) {
            int n;
            wchar_t *wide = toWide(text, &n);
            if (wide)
                XwcDrawString(c->display, c->drawable, c->fontSet, c->gc, x, y, wide, n);
            delete[] wide;
        }
        break;
    default:
        break;
    }
}

int MotUtilTextWidth(MotifDrawingContext *c, const char *text)
{
    if (!c || !text)
        return 0;
    XRectangle ink, logical;
    switch (MotUtilStringMode()) {
    case NLS_KIND_SBCS:
        return coreWidth(c, text);
    case NLS_KIND_MBCS: {
        if (!c->fontSet)
            return coreWidth(c, text);
        int bytes = 0;
        for (const char *p = text; *p;) {
            const char *next = nls.CharAdv ? nls.CharAdv(p) : p + 1;
            next = next > p ? next : p + 1;
            bytes += int(next - p);
            p = next;
        }
        // The logical width is the advance, blanks included; the ink rectangle would leave out
        // trailing spaces, so text placed after this one would start too early.
        XmbTextExtents(c->fontSet, text, bytes, &ink, &logical);
        return logical.width;
    }
    case NLS_KIND_WIDE: {
        if (!c->fontSet)
            return coreWidth(c, text);
        int n;
        wchar_t *wide = toWide(text, &n);
        int w = 0;
        // A text that toWide rejects measures 0, in step with MotUtilDrawString, which draws
        // nothing for it.
        if (wide) {
            XwcTextExtents(c->fontSet, wide, n, &ink, &logical);
            w = logical.width;
        }
        delete[] wide;
        return w;
    }
    default:
        return 1;
    }
}

int MotUtilPrepareMnemonic(const char *text, char marker, char *buffer, const char **mnemonic)
{
    return MotUtilPrepareMnemonic(text, marker, buffer, MOT_MNEMONIC_LABEL_SIZE, mnemonic);
}

int MotUtilPrepareMnemonic(const char *text, char marker, char *buffer, size_t size, const char **mnemonic)
{
    if (!text || !buffer || size == 0)
        return 0;
    size_t copied = MotUtilCopyBounded(buffer, size, text);
    // Searches text and not the copy, so *mnemonic points into the caller's string and lives only
    // as long as that does. A marker beyond the cut is still found: the result is 1 and the buffer
    // stays as copied.
    const char *at = nls.StrChr ? nls.StrChr(text, (unsigned char)marker) : std::strchr(text, marker);
    if (!at || marker == 0)
        return 0;
    if (mnemonic)
        *mnemonic = at + 1;
    size_t offset = size_t(at - text);
    // Closes the gap, terminator included: "Save &As" with marker '&' has offset 5 and copied 8,
    // so the 3 bytes "As" and the zero move down one place and leave "Save As". The ranges
    // overlap, hence memmove.
    if (offset < copied)
        std::memmove(buffer + offset, buffer + offset + 1, copied - offset);
    return 1;
}

// Takes exposures for every window on the widget's display, not just its own. Their handlers run
// inside this call, so the caller's state must be fit for a redraw.
void MotUtilUpdateDisplayNoWait(Widget widget)
{
    if (!widget)
        return;
    Display *display = XtDisplay(widget);
    XEvent event;
    // XCheckMaskEvent flushes and reads what has arrived without blocking; other events stay queued.
    while (XCheckMaskEvent(display, ExposureMask, &event))
        XtDispatchEvent(&event);
    XFlush(display);
}
