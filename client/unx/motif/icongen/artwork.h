// The built-in pictures: every name, its size and the glyph that draws it, in the image's order.
#pragma once
#include "client/unx/motif/icongen/drawkit.h"

struct Artwork {
    const char *name;
    int width, height;
    void (*draw)(Canvas &c);
};

// The 80 entries in the order they stand in the built-in image.
extern const Artwork artworks[];
extern const int artworkCount;
