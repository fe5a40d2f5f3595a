// hvkicongen: draws the built-in pictures into a new "icons.ncc" here and writes its C source.
#include <cstdio>
#include <cstring>
#include "client/unx/motif/framework/icon/icon.h"
#include "client/unx/motif/framework/icongen/artwork.h"

namespace {
// The application's fixed palette, carried in each entry's colour table.
const unsigned palette[18] = {0x000000, 0xffffff, 0xff0000, 0x00ff00, 0x0000ff, 0x00ffff,
                              0xff00ff, 0xffff00, 0x505050, 0x808080, 0xaaaaaa, 0xff8080,
                              0x80ff80, 0x8080ff, 0x80ffff, 0xffff80, 0xff80ff, 0x000080};

bool drawAndSave(const Artwork &art)
{
    // Design space: a 32-unit square, or the banner's own pixels.
    bool square = art.width == art.height;
    Canvas canvas(art.width, art.height, square ? 32 : art.width, square ? 32 : art.height);
    art.draw(canvas);
    Icon icon(ICON_INDEXED, art.width, art.height);
    if (!icon.pictureData)
        return false;
    icon.colorCount = 256;
    for (int i = 0; i < 18; i++)
        icon.colorTable[2 + i] = palette[i];
    for (int y = 0; y < art.height; y++)
        for (int x = 0; x < art.width; x++)
            icon.SetIconPoint(x, y, canvas.at(x, y));
    return icon.IconSaveIcon(art.name);
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: hvkicongen OUTPUT.c   (run in an empty directory)\n", stderr);
        return 1;
    }
    if (!IconLibrary::IconLibCreate()) {
        std::fputs("hvkicongen: cannot create icons.ncc in the current directory\n", stderr);
        return 1;
    }
    for (int i = 0; i < artworkCount; i++)
        if (!drawAndSave(artworks[i])) {
            std::fprintf(stderr, "hvkicongen: cannot store picture %s\n", artworks[i].name);
            return 1;
        }
    if (!IconLibrary::IconLibCreateCFile(argv[1])) {
        std::fprintf(stderr, "hvkicongen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
