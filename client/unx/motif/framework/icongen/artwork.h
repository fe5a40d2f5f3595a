// The built-in pictures: every name, its size and the glyph that draws it, in the image's order.
#pragma once
#include "client/unx/motif/framework/icongen/drawkit.h"

struct Artwork {
    const char *name = nullptr;
    int width = 0, height = 0;
    void (*draw)(Canvas &c) = nullptr;
};

// The 80 entries in the order they stand in the built-in image.
extern const Artwork artworks[];
extern const int artworkCount;
