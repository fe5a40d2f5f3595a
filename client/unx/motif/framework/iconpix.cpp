// Icon to X pixmap conversion at the icon's own size or a requested size.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/icon/icon.h"
#include "client/unx/motif/framework/motxerr.h"

namespace {
// Points are sent in lists of up to 999, and the GC's foreground changes only with the colour.
class PointPainter {
public:
    // The GC must already have fg as its foreground: the painter takes that on trust and sends no
    // XSetForeground until a different colour comes.
    PointPainter(Display *d, Pixmap p, GC g, unsigned long fg) : display(d), pixmap(p), gc(g), current(fg), count(0) {}
    // The last points go out here, so the painter has to end before its GC is freed; the callers
    // put it in a block of its own for that.
    ~PointPainter() { flush(); }
    void add(int x, int y, unsigned long pixel)
    {
        if (pixel != current) {
            // The waiting points belong to the old colour and must be sent before the GC changes.
            flush();
            XSetForeground(display, gc, pixel);
            current = pixel;
        }
        // Sending the full list before storing keeps the index at 998 or below.
        if (count == 999)
            flush();
        points[count].x = short(x);
        points[count].y = short(y);
        count++;
    }
    void flush()
    {
        if (count > 0)
            XDrawPoints(display, pixmap, gc, points, count, CoordModeOrigin);
        count = 0;
    }

private:
    Display *display = nullptr;
    Pixmap pixmap = 0;
    GC gc = nullptr;
    unsigned long current = 0;
    int count = 0;
    XPoint points[999] = {};
};

// A pixmap of the size and depth, or 0. X reports a refused pixmap later, as an error event, so
// the request is trapped and waited for.
Pixmap newPixmap(Display *display, unsigned long drawable, int w, int h, int depth)
{
    if (!display || w < 1 || h < 1 || w > ICON_MAX_SIDE || h > ICON_MAX_SIDE || depth < 1)
        return 0;
    MotifXErrorTrap trap(display);
    // Xlib hands out an id at once, even for a request the server will refuse, so p means nothing
    // until the sync below has reported no error.
    Pixmap p = XCreatePixmap(display, drawable, unsigned(w), unsigned(h), unsigned(depth));
    if (trap.sync() != 0)
        return 0;
    return p;
}

// The caller owns the GC and must free it with XFreeGC.
GC newGC(Display *display, Pixmap p, unsigned long foreground)
{
    XGCValues values;
    values.foreground = foreground;
    return XCreateGC(display, p, GCForeground, &values);
}

// Turns a visual's channel mask into the shift that puts an 8-bit value there; any mask not listed
// counts as the top byte.
int componentShift(unsigned long mask)
{
    switch (mask) {
    case 0xFF: return 0;
    case 0xFF00: return 8;
    case 0xFF0000: return 16;
    default: return 24;
    }
}

bool usable(const Icon *icon)
{
    return icon->width > 0 && icon->height > 0 && icon->pictureData &&
           Icon::pictureBytes(icon->kind, icon->width, icon->height) > 0;
}

// The named icon, or the default question mark for a missing or empty one.
Icon *loadOrDefault(const char *name, Icon **owned)
{
    *owned = nullptr;
    // With no name nothing is loaded and the default icon is used straight away.
    Icon *icon = name ? new ("IconServerLoadToBitmap", "Icon", "Icon for Bitmap") Icon(name, char(0)) : nullptr;
    // owned is set only for an icon created here, which the caller must hand to release(). For the
    // default icon it stays null, so release() leaves that one alone.
    if (icon && usable(icon)) {
        *owned = icon;
        return icon;
    }
    if (icon) {
        // The check comes before delete, while the pointer is still valid, and carries the same
        // label as the allocation above.
        MemCheckForDelete(icon, "IconServerLoadToBitmap");
        delete icon;
    }
    return Icon::IconLoadDefaultIcon();
}

void release(Icon *owned)
{
    if (owned) {
        MemCheckForDelete(owned, "IconServerLoadToBitmap");
        delete owned;
    }
}
}  // namespace

unsigned long Icon::copyBitmapToPixmap(_XDisplay *display, unsigned long drawable, int foreground,
                                       int background, int depth)
{
    if (!usable(this) || kind != ICON_BITMAP)
        return 0;
    Pixmap p = newPixmap(display, drawable, width, height, depth);
    if (!p)
        return 0;
    // Going through unsigned stops sign extension where long has 64 bits: a pixel value of -1
    // becomes 0xFFFFFFFF, not 64 set bits.
    GC fg = newGC(display, p, (unsigned long)(unsigned)foreground);
    GC bg = newGC(display, p, (unsigned long)(unsigned)background);
    // The background is filled in one request, so that only the set points need sending.
    XFillRectangle(display, p, bg, 0, 0, unsigned(width), unsigned(height));
    {
        PointPainter painter(display, p, fg, (unsigned long)(unsigned)foreground);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (GetIconPoint(x, y))
                    painter.add(x, y, (unsigned long)(unsigned)foreground);
    }
    XFreeGC(display, fg);
    XFreeGC(display, bg);
    return p;
}

unsigned long Icon::copyRgbToPixmap(_XDisplay *display, unsigned long drawable, int foreground,
                                    int background, int depth)
{
    if (!usable(this) || kind != ICON_RGB)
        return 0;
    Pixmap p = newPixmap(display, drawable, width, height, depth);
    if (!p)
        return 0;
    // Below 24 bits the picture is reduced to two colours. Points with a channel mean under 128
    // take the foreground: pure red has 85 and is drawn, yellow has 170 and stays background.
    if (depth < 24) {
        GC fg = newGC(display, p, (unsigned long)(unsigned)foreground);
        GC bg = newGC(display, p, (unsigned long)(unsigned)background);
        XFillRectangle(display, p, bg, 0, 0, unsigned(width), unsigned(height));
        {
            PointPainter painter(display, p, fg, (unsigned long)(unsigned)foreground);
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++) {
                    unsigned v = GetIconPoint(x, y);
                    unsigned mean = (((v >> 16) & 0xff) + ((v >> 8) & 0xff) + (v & 0xff)) / 3;
                    if (mean < 128)
                        painter.add(x, y, (unsigned long)(unsigned)foreground);
                }
        }
        XFreeGC(display, fg);
        XFreeGC(display, bg);
        return p;
    }
    // The channel layout comes from the default screen's visual, not from the drawable.
    Visual *visual = DefaultVisual(display, DefaultScreen(display));
    int rs = componentShift(visual->red_mask);
    int gs = componentShift(visual->green_mask);
    int bs = componentShift(visual->blue_mask);
    // GC and painter both start at all ones, so they agree on the current colour. The loop then
    // paints over every pixel of this fill.
    GC gc = newGC(display, p, ~0ul);
    XFillRectangle(display, p, gc, 0, 0, unsigned(width), unsigned(height));
    {
        PointPainter painter(display, p, gc, ~0ul);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                unsigned v = GetIconPoint(x, y);
                unsigned long r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
                // When the background's pixel value is below the foreground's, each channel is
                // halved, 0xff to 0x7f, which darkens the picture.
                if (background < foreground) {
                    r >>= 1;
                    g >>= 1;
                    b >>= 1;
                }
                painter.add(x, y, r << rs | g << gs | b << bs);
            }
    }
    XFreeGC(display, gc);
    return p;
}

// The two unnamed colours are not used here: every point, index 0 included, takes its colour from
// pixels.
unsigned long Icon::copyIndexToPixmap(_XDisplay *display, unsigned long drawable, int, int, int depth,
                                      unsigned long *pixels)
{
    if (!usable(this) || kind != ICON_INDEXED || !pixels)
        return 0;
    Pixmap p = newPixmap(display, drawable, width, height, depth);
    if (!p)
        return 0;
    GC gc = newGC(display, p, ~0ul);
    if (depth >= 24)
        XFillRectangle(display, p, gc, 0, 0, unsigned(width), unsigned(height));
    {
        PointPainter painter(display, p, gc, ~0ul);
        // pixels is indexed with up to 255, so the caller's table needs 256 entries unless the
        // icon is known to use fewer.
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                painter.add(x, y, pixels[GetIconPoint(x, y) & 0xff]);
    }
    XFreeGC(display, gc);
    return p;
}

unsigned long Icon::copyIndexToPixmap(_XDisplay *display, unsigned long drawable, int, int, int depth,
                                      int tw, int th, unsigned long *pixels, char transparent,
                                      unsigned long backgroundPixel)
{
    if (!usable(this) || kind != ICON_INDEXED || !pixels)
        return 0;
    // The pixmap has the target size, so the side limits apply to tw and th and not only to the
    // icon.
    Pixmap p = newPixmap(display, drawable, tw, th, depth);
    if (!p)
        return 0;
    GC gc = newGC(display, p, ~0ul);
    if (depth >= 24)
        XFillRectangle(display, p, gc, 0, 0, unsigned(tw), unsigned(th));
    {
        PointPainter painter(display, p, gc, ~0ul);
        for (int ty = 0; ty < th; ty++)
            for (int tx = 0; tx < tw; tx++) {
                // Nearest neighbour.
                unsigned index = GetIconPoint(int(long(width) * tx / tw), int(long(height) * ty / th)) & 0xff;
                // Source positions are scaled down by integer division: 32 columns shown in 12
                // take column 0 for tx = 0 and 29 for tx = 11, never 32. Index 0 becomes the
                // background pixel only if transparent is set; otherwise it is looked up like the
                // rest.
                painter.add(tx, ty, index == 0 && transparent ? backgroundPixel : pixels[index]);
            }
    }
    XFreeGC(display, gc);
    return p;
}

unsigned long Icon::IconServerLoadToBitmap(const char *name, _XDisplay *display, unsigned long drawable,
                                           int foreground, int background, int depth,
                                           unsigned long *pixels, int *width, int *height)
{
    Icon *owned;
    Icon *icon = loadOrDefault(name, &owned);
    unsigned long p = 0;
    if (icon->kind == ICON_BITMAP)
        p = icon->copyBitmapToPixmap(display, drawable, foreground, background, depth);
    else if (icon->kind == ICON_RGB)
        p = icon->copyRgbToPixmap(display, drawable, foreground, background, depth);
    else if (icon->kind == ICON_INDEXED)
        p = icon->copyIndexToPixmap(display, drawable, foreground, background, depth, pixels);
    // The size is reported even when no pixmap could be made, so callers must test the returned
    // id. Either pointer may be null.
    if (width)
        *width = icon->width;
    if (height)
        *height = icon->height;
    // Has to follow the last use of icon, which may be the same object.
    release(owned);
    return p;
}

unsigned long Icon::IconServerLoadToSizedBitmap(const char *name, _XDisplay *display,
                                                unsigned long drawable, int foreground, int background,
                                                int depth, int rw, int rh, MotifIconConvertMode_t mode,
                                                unsigned long *pixels, int *width, int *height,
                                                char transparent, unsigned long backgroundPixel)
{
    Icon *owned;
    Icon *icon = loadOrDefault(name, &owned);
    // A side asked as 0 or less takes the icon's own; no side ends below one pixel.
    if (rw < 1)
        rw = icon->width;
    if (rh < 1)
        rh = icon->height;
    int tw = rw, th = rh;
    // Fit keeps the proportions by dividing both sides by the larger ratio. A 40 × 20 icon asked
    // for at 24 × 24 has ratios 1.67 and 0.83 and becomes 24 × 12; a smaller icon is enlarged the
    // same way. Other modes stretch to rw × rh.
    if (mode == MotifIconConvertFit) {
        float fx = float(icon->width) / float(rw);
        float fy = float(icon->height) / float(rh);
        float f = fx > fy ? fx : fy;
        tw = int(float(icon->width) / f + 0.5f);
        th = int(float(icon->height) / f + 0.5f);
        // Rounding to nearest could end one pixel above the request.
        if (tw > rw)
            tw = rw;
        if (th > rh)
            th = rh;
    }
    // A very flat icon can round to nothing: 100 × 1 fitted into 10 × 10 gives a height of int(0.1
    // + 0.5) = 0, raised to 1 here.
    if (tw < 1)
        tw = 1;
    if (th < 1)
        th = 1;
    unsigned long p = 0;
    if (icon->kind == ICON_INDEXED) {
        p = icon->copyIndexToPixmap(display, drawable, foreground, background, depth, tw, th, pixels,
                                    transparent, backgroundPixel);
    } else {
        // Bitmaps and RGB pictures are not scaled: report the size they have.
        if (icon->kind == ICON_BITMAP)
            p = icon->copyBitmapToPixmap(display, drawable, foreground, background, depth);
        else if (icon->kind == ICON_RGB)
            p = icon->copyRgbToPixmap(display, drawable, foreground, background, depth);
        // Replaces the computed target, so that the caller lays out for the pixmap it really gets.
        tw = icon->width;
        th = icon->height;
    }
    if (width)
        *width = tw;
    if (height)
        *height = th;
    release(owned);
    return p;
}
