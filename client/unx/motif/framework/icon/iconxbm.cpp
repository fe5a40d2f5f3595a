// XBM import into a bitmap icon.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/icon/icon.h"

namespace {
// The line reader of the import: lines of at most 98 characters, newlines replaced by NUL.
struct XbmLines {
    FILE *file = nullptr;
    char line[99] = {};
    size_t at = 0;

    bool next()
    {
        if (!std::fgets(line, sizeof line, file))
            return false;
        for (char *p = line; *p; p++)
            if (*p == '\n')
                *p = 0;
        at = 0;
        return true;
    }
    // The character after the next 'x', reading further lines as needed; false at end of input.
    bool findX()
    {
        for (;;) {
            char *x = std::strchr(line + at, 'x');
            if (x) {
                at = size_t(x - line) + 1;
                return true;
            }
            if (!next())
                return false;
        }
    }
    // The next character of the line; a line that ends gives NUL and stays there.
    char take()
    {
        char c = line[at];
        if (c)
            at++;
        return c;
    }
};

int digit(char c)
{
    int ch = (unsigned char)c;
    if (ch >= 'a')
        ch -= 32;
    int v = ch - '0';
    if (v >= 10)
        v -= 7;
    return v;
}

int numberAfter(const char *line, const char *key)
{
    const char *p = std::strstr(line, key);
    int value = 0;
    if (p && std::sscanf(p + std::strlen(key), "%d", &value) == 1)
        return value;
    return 0;
}
}  // namespace

void Icon::readTheBitlines(FILE *file)
{
    if (!file || !pictureData || width < 1 || height < 1)
        return;
    XbmLines in{file, {0}, 0};
    int rowBytes = (width + 7) / 8;
    for (int y = 0; y < height; y++)
        for (int b = 0; b < rowBytes; b++) {
            if (!in.findX())
                return;
            int hi = digit(in.take());
            int lo = digit(in.take());
            unsigned byte = unsigned(hi * 16 + lo) & 0xff;
            for (int k = 0; k < 8; k++) {
                int x = 8 * b + k;
                if (x < width)
                    SetIconPoint(x, y, (byte >> k) & 1);
            }
        }
}

Icon::Icon(const char *, const char *path)
{
    clear();
    width = height = -1;
    if (!path)
        return;
    FILE *f = std::fopen(path, "r");
    if (!f)
        return;
    XbmLines in{f, {0}, 0};
    while (in.next()) {
        if (std::strstr(in.line, "_width")) {
            width = numberAfter(in.line, "_width");
        } else if (std::strstr(in.line, "_height")) {
            height = numberAfter(in.line, "_height");
        } else if (std::strstr(in.line, "bits")) {
            // Sizes from a file: an unusable one gives an empty icon, never a short block.
            if (pictureBytes(ICON_BITMAP, width, height) <= 0) {
                width = height = 0;
                break;
            }
            kind = ICON_BITMAP;
            if (allocatePicture("Icon", "picture-data"))
                readTheBitlines(f);
            break;
        }
    }
    std::fclose(f);
    if (pictureBytes(ICON_BITMAP, width, height) <= 0) {
        width = height = 0;
        kind = ICON_EMPTY;
    } else {
        kind = ICON_BITMAP;
        colorCount = 2;
        colorTable[0] = 0xffffff;
        colorTable[1] = 0x000000;
    }
}
