// BMPInfoType: a reader of uncompressed BMP pictures, header by header and row by row, and the fixed colours pictures are mapped to.
#pragma once
#include <cstdint>

// The application's fixed palette in order: entry k is colour index k + 2.
extern const unsigned char default_colors[18][3];

// Results of analyze, readHeader and readData.
enum { BMP_OK = 0, BMP_UNREADABLE = -1, BMP_NOT_BMP = -2, BMP_REFUSED = -3 };

class BMPInfoType {
public:
    BMPInfoType();
    // Releases the buffers and closes the file.
    ~BMPInfoType();
    BMPInfoType(const BMPInfoType &) = delete;
    BMPInfoType &operator=(const BMPInfoType &) = delete;

    // At most 255 characters.
    void setFileName(const char *path);
    // Opens the file, reads the headers and prepares the rows: BMP_OK, BMP_UNREADABLE (cannot
    // open, short header), BMP_NOT_BMP (no "BM") or BMP_REFUSED (a size, offset, depth or
    // compression this reader does not take).
    int analyze();
    int readHeader();
    // The next stored row into the buffer: one byte per pixel (type 1) or r, g, b (type 3).
    int readData();
    int resetFile();
    void close();
    void setBuffer(unsigned char *b) { buffer = b; }
    void print();

    unsigned char palette[256][3];
    char fileName[256];
    unsigned char *buffer;
    unsigned char *cursor;
    unsigned char *pixelLine;
    int32_t width;
    int32_t height;
    int32_t fd;
    int32_t bitsPerPixel;
    int32_t compression;
    int32_t colors;
    int32_t usedColors;
    int32_t paletteCount;
    int32_t type;
    int32_t bytesPerLine;
    int32_t actualLine;
    int32_t count;
    int32_t readHeight;
    int32_t bufferSize;

private:
    void setupRows();
};
