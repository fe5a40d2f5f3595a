// Icon::AddBMPtoIcons: a BMP picture becomes an indexed icon in the application's fixed colours, stored in the library.
#include <climits>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/icon/bmp.h"
#include "client/unx/motif/framework/icon/icon.h"

// Returns the fixed colour with the smallest squared distance as 2 to 19; AddBMPtoIcons uses it
// for palette entries and for direct 24-bit pixels. The background test comes first, because the
// search can never give 0.
unsigned char Icon::BMPColorIndex(int r, int g, int b)
{
    // Pure cyan is the picture's background.
    if (r == 0 && g == 255 && b == 255)
        return 0;
    // Larger than any distance between components of 0 to 255 (3 × 255² = 195075), so the first
    // colour is always taken.
    long best = 0xFFFFFF;
    int bestIndex = 0;
    for (int k = 0; k < 18; k++) {
        long dr = r - default_colors[k][0], dg = g - default_colors[k][1], db = b - default_colors[k][2];
        long d = dr * dr + dg * dg + db * db;
        // Only a strictly nearer colour replaces the best: the earliest wins a tie.
        if (d < best) {
            best = d;
            bestIndex = k;
        }
    }
    return (unsigned char)(bestIndex + 2);
}

int Icon::AddBMPtoIcons(const char *path, const char *name)
{
    BMPInfoType bmp;
    bmp.setFileName(path);
    if (bmp.analyze() != BMP_OK || bmp.width < 1 || bmp.height < 1)
        return 0;
    Icon *icon = new ("AddBMPtoIcons", "Icon", "Icon for BMP") Icon(ICON_INDEXED, bmp.width, bmp.height);
    // An unusable size leaves the icon without picture data, so it is refused here, before any
    // pixel is written.
    if (!icon || !icon->pictureData) {
        delete icon;
        return 0;
    }
    int colours = bmp.paletteCount;
    icon->colorCount = colours < 0 ? 0 : colours > 256 ? 256 : colours;
    // Each palette entry is matched once, not once per pixel. The icon's colorTable keeps the
    // original colours, while the pixels hold fixed colour indices.
    unsigned char map[256];
    for (int i = 0; i < 256; i++) {
        icon->colorTable[i] = uint32_t(bmp.palette[i][0]) << 16 | uint32_t(bmp.palette[i][1]) << 8 | bmp.palette[i][2];
        map[i] = BMPColorIndex(bmp.palette[i][0], bmp.palette[i][1], bmp.palette[i][2]);
    }
    bool ok = true;
    for (int r = 0; ok && r < bmp.height; r++) {
        if (bmp.readData() != BMP_OK) {
            ok = false;
            break;
        }
        // Rows arrive bottom first: with height 10, the first row read becomes row 9.
        int row = bmp.height - 1 - r;
        const unsigned char *p = bmp.buffer;
        for (int x = 0; x < bmp.width; x++) {
            unsigned value = bmp.type == 3 ? BMPColorIndex(p[3 * x], p[3 * x + 1], p[3 * x + 2]) : map[p[x]];
            icon->SetIconPoint(x, row, value);
        }
    }
    // Without a name the picture is only converted, and nothing is stored.
    if (ok && name)
        ok = icon->IconSaveIcon(name) != 0;
    MemCheckForDelete(icon, "AddBmpToIcons");
    delete icon;
    return ok ? 1 : 0;
}
