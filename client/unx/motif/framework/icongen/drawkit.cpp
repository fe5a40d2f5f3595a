// The generator's drawing kit and its 5 × 7 block font.
#include "client/unx/motif/framework/icongen/drawkit.h"
#include <cmath>
#include <cstring>

namespace {
// One character as seven rows of five cells, 'X' for a filled one. Each row must have at least
// five characters, because text() reads that many without looking for the end.
struct FontGlyph {
    char ch = 0;
    const char *rows[7] = {};
};
// Our own block letters: only the characters the pictures use.
const FontGlyph font[] = {
    {'h', {"X....", "X....", "X.XX.", "XX..X", "X...X", "X...X", "X...X"}},
    {'v', {".....", ".....", "X...X", "X...X", "X...X", ".X.X.", "..X.."}},
    {'k', {"X....", "X....", "X..X.", "X.X..", "XX...", "X.X..", "X..X."}},
    {'i', {"..X..", ".....", ".XX..", "..X..", "..X..", "..X..", ".XXX."}},
    {'?', {".XXX.", "X...X", "....X", "..XX.", "..X..", ".....", "..X.."}},
    {'!', {"..X..", "..X..", "..X..", "..X..", "..X..", ".....", "..X.."}},
    {'P', {"XXXX.", "X...X", "X...X", "XXXX.", "X....", "X....", "X...."}},
};

// Lightness of the palette colours, for the insensitive look.
const int lightness[20] = {0, 0, 0, 255, 76, 150, 29, 179, 105, 226, 80, 128, 170, 166, 203, 141, 218, 242, 189, 15};
}  // namespace

// The scales are pixels per unit, 12 / 32 = 0.375 for a small icon, so dw and dh must not be 0.
// All pixels start as 0, transparent.
Canvas::Canvas(int aw, int ah, double dw, double dh) : w(aw), h(ah), sx(aw / dw), sy(ah / dh), px(size_t(aw) * ah, 0) {}

// Works in raw pixels, without scale or offset; a point outside the picture is ignored.
void Canvas::set(int x, int y, uint8_t c)
{
    if (x >= 0 && x < w && y >= 0 && y < h)
        px[size_t(y) * w + x] = c;
}

// The common path of all shapes: the caller gives a bounding box and a test in design units, and
// each pixel whose centre passes the test takes the colour. Later shapes simply overwrite earlier
// ones.
template <class Inside>
void Canvas::cover(double minX, double minY, double maxX, double maxY, uint8_t c, Inside inside)
{
    // One spare pixel on each side guards against rounding in the box; it costs only extra tests,
    // as inside() decides.
    int x0 = int(std::floor((minX + ox) * sx)) - 1, x1 = int(std::ceil((maxX + ox) * sx)) + 1;
    int y0 = int(std::floor((minY + oy) * sy)) - 1, y1 = int(std::ceil((maxY + oy) * sy)) + 1;
    for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < h; y++)
        for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < w; x++)
            if (inside((x + 0.5) / sx - ox, (y + 0.5) / sy - oy))
                px[size_t(y) * w + x] = c;
}

void Canvas::rect(double x0, double y0, double x1, double y1, uint8_t c)
{
    // At least one pixel each way, around the middle.
    double minW = 1.0 / sx, minH = 1.0 / sy;
    // At 12 pixels one pixel is 2.67 units, so a strip from 10 to 11 is widened to 9.17 to 11.83
    // and cannot fall between two centres.
    if (x1 - x0 < minW) {
        double m = (x0 + x1) / 2;
        x0 = m - minW / 2;
        x1 = m + minW / 2;
    }
    if (y1 - y0 < minH) {
        double m = (y0 + y1) / 2;
        y0 = m - minH / 2;
        y1 = m + minH / 2;
    }
    // Left and top edges count, right and bottom do not, so rectangles that share an edge, like
    // the cells of a letter, do not both claim a pixel on it.
    cover(x0, y0, x1, y1, c, [&](double u, double v) { return u >= x0 && u < x1 && v >= y0 && v < y1; });
}

void Canvas::box(double x0, double y0, double x1, double y1, double t, uint8_t o, uint8_t c)
{
    rect(x0, y0, x1, y1, o);
    double tx = t > 1.0 / sx ? t : 1.0 / sx, ty = t > 1.0 / sy ? t : 1.0 / sy;
    // Where the two outlines leave no room, the whole box stays in the outline colour.
    if (x1 - x0 > 2 * tx && y1 - y0 > 2 * ty)
        rect(x0 + tx, y0 + ty, x1 - tx, y1 - ty, c);
}

void Canvas::ellipse(double cx, double cy, double rx, double ry, uint8_t c)
{
    if (rx < 0.5 / sx)
        rx = 0.5 / sx;
    if (ry < 0.5 / sy)
        ry = 0.5 / sy;
    cover(cx - rx, cy - ry, cx + rx, cy + ry, c, [&](double u, double v) {
        double a = (u - cx) / rx, b = (v - cy) / ry;
        return a * a + b * b <= 1.0;
    });
}

void Canvas::ring(double cx, double cy, double rx, double ry, double t, uint8_t c)
{
    double tx = t > 1.0 / sx ? t : 1.0 / sx, ty = t > 1.0 / sy ? t : 1.0 / sy;
    double irx = rx - tx, iry = ry - ty;
    cover(cx - rx, cy - ry, cx + rx, cy + ry, c, [&](double u, double v) {
        double a = (u - cx) / rx, b = (v - cy) / ry;
        if (a * a + b * b > 1.0)
            return false;
        // With no inner radius left the ring is a full disc; this also keeps the divisions below
        // away from zero.
        if (irx <= 0 || iry <= 0)
            return true;
        double ia = (u - cx) / irx, ib = (v - cy) / iry;
        return ia * ia + ib * ib > 1.0;
    });
}

void Canvas::polygon(const std::vector<Pt> &p, uint8_t c)
{
    if (p.size() < 3)
        return;
    double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Pt &q : p) {
        minX = q.x < minX ? q.x : minX;
        maxX = q.x > maxX ? q.x : maxX;
        minY = q.y < minY ? q.y : minY;
        maxY = q.y > maxY ? q.y : maxY;
    }
    cover(minX, minY, maxX, maxY, c, [&](double u, double v) {
        bool in = false;
        // Even-odd test: each edge crossed to the right of the point flips the result. A
        // horizontal edge has both ends on the same side of v and is skipped, so the division is
        // never by zero.
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            if ((p[i].y > v) != (p[j].y > v) &&
                u < (p[j].x - p[i].x) * (v - p[i].y) / (p[j].y - p[i].y) + p[i].x)
                in = !in;
        return in;
    });
}

void Canvas::line(double x0, double y0, double x1, double y1, double t, uint8_t c)
{
    double half = t / 2;
    // The smaller scale decides, so the stroke is at least one pixel thick in both directions.
    double minHalf = 0.5 / (sx < sy ? sx : sy);
    if (half < minHalf)
        half = minHalf;
    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    cover((x0 < x1 ? x0 : x1) - half, (y0 < y1 ? y0 : y1) - half, (x0 > x1 ? x0 : x1) + half,
          (y0 > y1 ? y0 : y1) + half, c, [&](double u, double v) {
              double k = len2 > 0 ? ((u - x0) * dx + (v - y0) * dy) / len2 : 0;
              // Clamping k to the segment measures points beyond an end from that end, which gives
              // round caps; polyline relies on them to fill its joints. A line of length 0 becomes
              // a dot.
              k = k < 0 ? 0 : k > 1 ? 1 : k;
              double ex = x0 + k * dx - u, ey = y0 + k * dy - v;
              return ex * ex + ey * ey <= half * half;
          });
}

void Canvas::polyline(const std::vector<Pt> &p, double t, uint8_t c)
{
    for (size_t i = 1; i < p.size(); i++)
        line(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, t, c);
}

void Canvas::text(double x, double y, const char *s, double cell, uint8_t c)
{
    // Five cells plus one of space per character. A character the font lacks draws nothing but
    // still takes its place.
    for (; *s; s++, x += 6 * cell) {
        for (const FontGlyph &g : font) {
            if (g.ch != *s)
                continue;
            for (int r = 0; r < 7; r++)
                for (int k = 0; k < 5; k++)
                    if (g.rows[r][k] == 'X')
                        rect(x + k * cell, y + r * cell, x + (k + 1) * cell, y + (r + 1) * cell, c);
        }
    }
}

void Canvas::greyOut()
{
    for (uint8_t &p : px) {
        // The background stays transparent; only painted pixels turn grey.
        if (p == T)
            continue;
        int l = p < 20 ? lightness[p] : 0;
        // Four steps: blue (29) becomes D, green (150) N, yellow (226) W. The greys D, N, L and W
        // map to themselves, so a second pass changes nothing.
        p = l < 100 ? D : l < 165 ? N : l < 215 ? L : W;
    }
}
