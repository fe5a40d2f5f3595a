// Range: a rectangle with inclusive corners, the currency of the self-drawn widgets.
#pragma once

class Range {
public:
    Range();
    // Stores the corners ordered and computes width and height.
    Range(int x1, int y1, int x2, int y2);
    ~Range() = default;
    void setXYXY(int x1, int y1, int x2, int y2);
    // The size is taken as given.
    void setXYWH(int x, int y, int width, int height);
    void adjustWidthHeight();
    void adjustEnd();
    bool hasIntersection(const Range &other) const;
    bool hasCoordinates(int x, int y) const;
    bool isEmpty() const;
    void setEmpty();
    void print() const;

    // x2 = x1 + width - 1 and y2 = y1 + height - 1 after every setter.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 0, height = 0;
};
