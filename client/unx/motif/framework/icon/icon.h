// Icon: one picture in memory (bitmap, indexed or RGB), its library loaders and savers, XBM import.
#pragma once
#include <cstdint>
#include <cstdio>
#include "client/unx/motif/framework/icon/iconlib.h"

struct _XDisplay;

// Kinds of picture data.
enum { ICON_EMPTY = 0, ICON_BITMAP = 1, ICON_INDEXED = 2, ICON_RGB = 3 };
// Sides outside 1..ICON_MAX_SIDE are refused wherever they come from.
enum { ICON_MAX_SIDE = 4096 };
// Bytes of an indexed payload before the index bytes: width, height, colour count, 256 × rgb.
enum { ICON_INDEXED_HEADER = 12 + 256 * 3 };

// Sized conversion: 0 fits inside the requested size keeping the proportions; 1 (and any other
// value) is exactly the requested size. The int beneath makes every other value one the type
// holds; without it only 0 and 1 are, and a caller's 7 is undefined.
enum MotifIconConvertMode_t : int { MotifIconConvertFit = 0, MotifIconConvertExact = 1 };

// A reader over one library entry's payload.
class IconLoad {
public:
    IconLoad(const char *name, int *type, char fromFile);
    ~IconLoad();
    // 0 and nothing read when fewer than 4 bytes remain.
    int IconLoadGetInt();
    // False and nothing read when fewer than n bytes remain.
    char IconLoadGetBytes(void *buffer, int n);
    int found() const { return lib != nullptr; }
    int left() const { return bytesLeft; }

private:
    IconLibrary *lib = nullptr;
    int32_t payloadSize = 0;
    int32_t bytesLeft = 0;
};

class Icon {
public:
    Icon();
    // Loads the named entry; fromFile 0 reads the built-in image when there is one.
    Icon(const char *name, char fromFile);
    // Zero-filled picture of that kind and size; an unusable size gives an empty icon.
    Icon(int kind, int width, int height);
    // XBM import from the file at path; the first argument is not used.
    Icon(const char *unused, const char *path);
    ~Icon();
    Icon(const Icon &) = delete;
    Icon &operator=(const Icon &) = delete;

    static Icon *IconLoadDefaultIcon();
    // Imports a BMP of 1, 4, 8 or 24 bits per pixel as an indexed icon in the fixed colours and,
    // with a name, stores it; 1 on success, 0 for a refused picture or a failed save.
    static int AddBMPtoIcons(const char *path, const char *name);
    // The fixed colour index nearest to r, g, b (0 for pure cyan, the background).
    static unsigned char BMPColorIndex(int r, int g, int b);

    // True when the entry was stored complete; the library keeps its old entry otherwise.
    char IconSaveIcon(const char *name);
    char iconSaveBitmap(const char *name);
    char iconSaveIndex(const char *name);
    char iconSaveRgb(const char *name);

    bool loadIconBitmap(IconLoad *load);
    bool loadIconIndex(IconLoad *load);
    bool loadIconRgb(IconLoad *load);
    void readTheBitlines(FILE *file);

    void SetIconPoint(int x, int y, unsigned int value);
    unsigned int GetIconPoint(int x, int y) const;

    // Conversion into X pixmaps (the caller frees them); 0 on failure.
    unsigned long copyBitmapToPixmap(_XDisplay *display, unsigned long drawable, int foreground,
                                     int background, int depth);
    unsigned long copyRgbToPixmap(_XDisplay *display, unsigned long drawable, int foreground,
                                  int background, int depth);
    unsigned long copyIndexToPixmap(_XDisplay *display, unsigned long drawable, int foreground,
                                    int background, int depth, unsigned long *pixels);
    unsigned long copyIndexToPixmap(_XDisplay *display, unsigned long drawable, int foreground,
                                    int background, int depth, int targetWidth, int targetHeight,
                                    unsigned long *pixels, char transparent,
                                    unsigned long backgroundPixel);
    static unsigned long IconServerLoadToBitmap(const char *name, _XDisplay *display,
                                                unsigned long drawable, int foreground,
                                                int background, int depth, unsigned long *pixels,
                                                int *width, int *height);
    static unsigned long IconServerLoadToSizedBitmap(const char *name, _XDisplay *display,
                                                     unsigned long drawable, int foreground,
                                                     int background, int depth, int requestedWidth,
                                                     int requestedHeight, MotifIconConvertMode_t mode,
                                                     unsigned long *pixels, int *width, int *height,
                                                     char transparent, unsigned long backgroundPixel);

    // Bytes of picture data of a kind and size; 0 for an unusable one.
    static long pictureBytes(int kind, int width, int height);

    int width = 0;       // 0 for an empty icon, -1 before an XBM file named it
    int height = 0;
    int kind = 0;
    int colorCount = 0;
    uint32_t colorTable[256] = {};  // 0x00RRGGBB; carried along, not used for display
    uint8_t staticData = 0;     // the picture data is not owned (the default icon)
    unsigned char *pictureData = nullptr;

private:
    void clear();
    bool allocatePicture(const char *owner, const char *purpose);
};
