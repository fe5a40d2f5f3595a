// The generator's drawing kit: shapes in design units over palette indices, sampled at pixel centres.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Palette indices of the application's fixed colours; 0 is transparent.
enum Colour : uint8_t {
    T = 0, K = 2, W = 3, R = 4, G = 5, B = 6, C = 7, M = 8, Y = 9, D = 10, N = 11, L = 12,
    LR = 13, LG = 14, LB = 15, LC = 16, LY = 17, LP = 18, NV = 19
};

struct Pt {
    double x = 0, y = 0;
};

// A picture of w × h pixels drawn in a design space of dw × dh units. Every shape covers the
// pixels whose centres it contains, and is widened to at least one pixel so that small sizes
// keep thin strokes.
class Canvas {
public:
    Canvas(int w, int h, double dw, double dh);
    int width() const { return w; }
    int height() const { return h; }
    uint8_t at(int x, int y) const { return px[size_t(y) * w + x]; }
    void set(int x, int y, uint8_t c);

    // Shifts later shapes by (dx, dy) design units.
    void offset(double dx, double dy) { ox = dx; oy = dy; }
    void rect(double x0, double y0, double x1, double y1, uint8_t c);
    // A rectangle with an outline of t units in o and the inside in c.
    void box(double x0, double y0, double x1, double y1, double t, uint8_t o, uint8_t c);
    void ellipse(double cx, double cy, double rx, double ry, uint8_t c);
    void ring(double cx, double cy, double rx, double ry, double t, uint8_t c);
    void polygon(const std::vector<Pt> &points, uint8_t c);
    void line(double x0, double y0, double x1, double y1, double t, uint8_t c);
    void polyline(const std::vector<Pt> &points, double t, uint8_t c);
    // Text in the 5 × 7 block font, each cell `cell` units wide; x, y the top left corner.
    void text(double x, double y, const char *s, double cell, uint8_t c);
    // Every colour replaced by a grey of its lightness.
    void greyOut();

private:
    template <class Inside> void cover(double minX, double minY, double maxX, double maxY, uint8_t c, Inside inside);
    int w = 0, h = 0;
    double sx = 0, sy = 0;   // pixels per unit
    double ox = 0, oy = 0;
    std::vector<uint8_t> px;
};
