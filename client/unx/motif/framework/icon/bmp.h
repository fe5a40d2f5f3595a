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

    unsigned char palette[256][3] = {};
    char fileName[256] = {};
    unsigned char *buffer = nullptr;
    unsigned char *cursor = nullptr;
    unsigned char *pixelLine = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t fd = 0;
    int32_t bitsPerPixel = 0;
    int32_t compression = 0;
    int32_t colors = 0;
    int32_t usedColors = 0;
    int32_t paletteCount = 0;
    int32_t type = 0;
    int32_t bytesPerLine = 0;
    int32_t actualLine = 0;
    int32_t count = 0;
    int32_t readHeight = 0;
    int32_t bufferSize = 0;

private:
    void setupRows();
};
