// DListDrawingEngineBase: clipping and filling on a drawing context.
#include "client/unx/motif/dlistdraw.h"
#include <X11/Xlib.h>

namespace {
// Sets and lifts the clip of a drawing context and fills rectangles through Xlib, doing nothing
// unless the context has a display and a GC. The clip stays in the GC until it is replaced, so it
// also limits later fills.
bool usable(const MotifDrawingContext *c) { return c && c->display && c->gc; }
}  // namespace

void DListDrawingEngineBase::ciSetClipRectangle(MotifDrawingContext *c)
{
    if (usable(c))
        XSetClipMask(c->display, c->gc, None);
}

void DListDrawingEngineBase::ciSetClipRectangle(MotifDrawingContext *c, Range *range)
{
    if (!usable(c) || !range)
        return;
    long x = range->x1, y = range->y1, w = range->width, h = range->height;
    if (x < 0) {
        // With x = -5 and width 20, the clip starts at 0 and is 15 wide.
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    // XRectangle holds its origin in shorts, so a start beyond 32767 is treated as empty; a list
    // of zero rectangles suppresses all drawing.
    if (w <= 0 || h <= 0 || x > 32767 || y > 32767) {
        XSetClipRectangles(c->display, c->gc, 0, 0, nullptr, 0, Unsorted);
        return;
    }
    XRectangle r;
    r.x = short(x);
    r.y = short(y);
    r.width = (unsigned short)(w > 65535 ? 65535 : w);
    r.height = (unsigned short)(h > 65535 ? 65535 : h);
    XSetClipRectangles(c->display, c->gc, 0, 0, &r, 1, Unsorted);
}

void DListDrawingEngineBase::FillRect(Range *range, unsigned int pixel, MotifDrawingContext *c)
{
    if (!usable(c) || !range || !c->drawable || range->width <= 0 || range->height <= 0)
        return;
    XSetForeground(c->display, c->gc, pixel);
    XFillRectangle(c->display, c->drawable, c->gc, range->x1, range->y1, unsigned(range->width), unsigned(range->height));
}
