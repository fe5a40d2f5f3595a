// Range: rectangles with inclusive corners.
#include "client/unx/motif/framework/motrange.h"
#include <cstdio>

Range::Range() : x1(0), y1(0), x2(0), y2(0), width(0), height(0) {}

Range::Range(int ax1, int ay1, int ax2, int ay2) { setXYXY(ax1, ay1, ax2, ay2); }

void Range::setXYXY(int ax1, int ay1, int ax2, int ay2)
{
    x1 = ax1 < ax2 ? ax1 : ax2;
    x2 = ax1 < ax2 ? ax2 : ax1;
    y1 = ay1 < ay2 ? ay1 : ay2;
    y2 = ay1 < ay2 ? ay2 : ay1;
    adjustWidthHeight();
}

void Range::setXYWH(int x, int y, int w, int h)
{
    x1 = x;
    y1 = y;
    width = w;
    height = h;
    adjustEnd();
}

void Range::adjustWidthHeight()
{
    width = x2 - x1 + 1;
    height = y2 - y1 + 1;
}

void Range::adjustEnd()
{
    x2 = x1 + width - 1;
    y2 = y1 + height - 1;
}

namespace {
bool overlap(int a1, int a2, int b1, int b2)
{
    return (a1 >= b1 && a1 <= b2) || (b1 >= a1 && b1 <= a2);
}
}  // namespace

bool Range::hasIntersection(const Range &o) const
{
    if (width == 0 || height == 0 || o.width == 0 || o.height == 0)
        return false;
    return overlap(x1, x2, o.x1, o.x2) && overlap(y1, y2, o.y1, o.y2);
}

bool Range::hasCoordinates(int x, int y) const
{
    if (width == 0 || height == 0)
        return false;
    return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

bool Range::isEmpty() const { return !(width > 0 && height > 0); }

void Range::setEmpty() { width = height = 0; }

void Range::print() const
{
    std::fprintf(stderr, "range (%d/%d) - (%d/%d)  w=%d h=%d\n", x1, y1, x2, y2, width, height);
}
