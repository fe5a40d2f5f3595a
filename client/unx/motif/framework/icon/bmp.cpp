// BMPInfoType: headers checked against the file before any seek or allocation, rows converted to palette indexes or r, g, b.
#include "client/unx/motif/framework/icon/bmp.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/icon/icon.h"

// Each row is red, green, blue. The position carries meaning: row 0, black, is colour index 2 and
// row 1, white, is index 3, so moving a row changes the colour an index stands for.
const unsigned char default_colors[18][3] = {
    {0x00, 0x00, 0x00}, {0xff, 0xff, 0xff}, {0xff, 0x00, 0x00}, {0x00, 0xff, 0x00}, {0x00, 0x00, 0xff},
    {0x00, 0xff, 0xff}, {0xff, 0x00, 0xff}, {0xff, 0xff, 0x00}, {0x50, 0x50, 0x50}, {0x80, 0x80, 0x80},
    {0xaa, 0xaa, 0xaa}, {0xff, 0x80, 0x80}, {0x80, 0xff, 0x80}, {0x80, 0x80, 0xff}, {0x80, 0xff, 0xff},
    {0xff, 0xff, 0x80}, {0xff, 0x80, 0xff}, {0x00, 0x00, 0x80}};

namespace {
const int fileHeaderSize = 14;
const int infoHeaderSize = 40;

// Builds the number from its bytes, lowest first, so the result does not depend on the host's byte
// order or on alignment. The bytes 0x36, 0, 0, 0 give 54. Shifting as uint32_t keeps a high top
// byte from overflowing an int.
int32_t le32(const unsigned char *p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }
int le16(const unsigned char *p) { return p[0] | p[1] << 8; }

// Reads exactly n bytes; false on an error or the end of the file.
bool readFully(int fd, void *buffer, long n)
{
    auto *p = static_cast<unsigned char *>(buffer);
    while (n > 0) {
        // One read may deliver fewer bytes than asked, so the loop moves p on and lowers n until
        // nothing is missing. A read interrupted by a signal is simply repeated.
        ssize_t got = ::read(fd, p, size_t(n));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= got;
    }
    return true;
}
}  // namespace

BMPInfoType::BMPInfoType()
{
    std::memset(palette, 0, sizeof palette);
    std::strcpy(fileName, "empty-file");
    buffer = cursor = pixelLine = nullptr;
    width = height = bitsPerPixel = compression = colors = usedColors = paletteCount = 0;
    type = bytesPerLine = actualLine = count = bufferSize = 0;
    // No file is open: 0 would be standard input.
    fd = -1;
    // One row per readData call unless the caller sets more.
    readHeight = 1;
}

// cursor points into buffer and is not freed itself. Whatever buffer holds is deleted here, so a
// pointer given to setBuffer must come from new[] and passes into this object's ownership.
BMPInfoType::~BMPInfoType()
{
    close();
    MemCheckForDelete(buffer, "~BMPInfoType:Buffer");
    delete[] buffer;
    MemCheckForDelete(pixelLine, "~BMPInfoType:pixelLine");
    delete[] pixelLine;
    buffer = pixelLine = cursor = nullptr;
}

// Only stores the name, cut to fit and still terminated; the file is opened by analyze.
void BMPInfoType::setFileName(const char *path)
{
    std::snprintf(fileName, sizeof fileName, "%s", path ? path : "");
}

void BMPInfoType::close()
{
    if (fd >= 0)
        ::close(fd);
    // Forgetting the number makes a repeated close harmless; otherwise it could close a descriptor
    // the system has since given to another file.
    fd = -1;
}

// Needs fd at the start of the file and, on success, leaves it at the first stored row, where
// readData continues. The fields are filled before they are checked, so after a refusal they hold
// the file's raw values.
int BMPInfoType::readHeader()
{
    unsigned char head[fileHeaderSize + infoHeaderSize];
    if (fd < 0 || !readFully(fd, head, sizeof head))
        return BMP_UNREADABLE;
    if (head[0] != 'B' || head[1] != 'M')
        return BMP_NOT_BMP;
    struct stat st;
    if (fstat(fd, &st) != 0)
        return BMP_UNREADABLE;
    long long fileSize = st.st_size;
    // Read as unsigned and kept in 64 bits, so 0xffffffff stays a large positive number that the
    // file size check can refuse, instead of becoming -1.
    long long offset = uint32_t(le32(head + 10));
    long long infoSize = uint32_t(le32(head + 14));
    width = le32(head + 18);
    height = le32(head + 22);
    bitsPerPixel = le16(head + 28);
    compression = le32(head + 30);
    colors = le32(head + 46);
    // A zero in the header stands for the default number of colours. For depths below 24,
    // paletteCount is later replaced by the number of entries found in the file.
    if (colors == 0)
        colors = 256;
    usedColors = le32(head + 50);
    paletteCount = colors;
    // Every value that steers a seek or an allocation is checked against the file first.
    if (width < 1 || width > ICON_MAX_SIDE || height < 1 || height > ICON_MAX_SIDE)
        return BMP_REFUSED;
    // Rows are read with one fixed length, which holds only for uncompressed data.
    if (compression != 0)
        return BMP_REFUSED;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24)
        return BMP_REFUSED;
    // An info header longer than 40 bytes is accepted; the seek to paletteStart skips its
    // additional fields.
    if (infoSize < infoHeaderSize || fileHeaderSize + infoSize > fileSize || offset > fileSize)
        return BMP_REFUSED;
    if (bitsPerPixel < 24) {
        long long paletteStart = fileHeaderSize + infoSize;
        if (offset < paletteStart)
            return BMP_REFUSED;
        // The palette fills the room between the info header and the pixels, four bytes per entry.
        // With a 40-byte info header and offset 1078, that is (1078 - 54) / 4 = 256 entries.
        long long n = (offset - paletteStart) / 4;
        if (lseek(fd, off_t(paletteStart), SEEK_SET) < 0)
            return BMP_UNREADABLE;
        // Entries beyond 256 are read and dropped.
        for (long long i = 0; i < n; i++) {
            unsigned char bgra[4];
            if (!readFully(fd, bgra, 4))
                return BMP_UNREADABLE;
            if (i < 256) {
                // Entries are stored blue, green, red and a fourth byte that is dropped; the
                // palette holds red, green, blue.
                palette[i][0] = bgra[2];
                palette[i][1] = bgra[1];
                palette[i][2] = bgra[0];
            }
        }
        // Counts the dropped entries too, so it can exceed the 256 rows of palette and must be
        // limited before it is used as an index bound.
        paletteCount = int32_t(n);
    }
    if (lseek(fd, off_t(offset), SEEK_SET) < 0)
        return BMP_UNREADABLE;
    return BMP_OK;
}

// Derives the stored row length, which BMP pads to a multiple of four. At 24 bits and width 5,
// unpadded is 15, count is 15 % 4 = 3 and bytesPerLine is (15 + 3) / 4 * 4 = 16. At 1 bit and
// width 10, 2 bytes become 4.
void BMPInfoType::setupRows()
{
    type = 1;
    long unpadded;
    const char *purpose;
    switch (bitsPerPixel) {
    case 1: unpadded = (long(width) + 7) / 8; purpose = "pixelline bit"; break;
    case 4: unpadded = (long(width) + 1) / 2; purpose = "pixelline 4 bit"; break;
    case 8: unpadded = width; purpose = "pixelline byte"; break;
    case 24: unpadded = 3L * width; purpose = "pixelline rgb"; type = 3; break;
    default: return;
    }
    count = int32_t(unpadded % 4);
    bytesPerLine = int32_t((unpadded + 3) / 4 * 4);
    MemCheckForDelete(pixelLine, "BMPInfoType::analyze");
    delete[] pixelLine;
    pixelLine = new ("BMPInfoType::analyze", "char", purpose) unsigned char[bytesPerLine];
    actualLine = height - 1;
}

// The order matters: readHeader supplies the width and depth that setupRows needs. After a failed
// header the file stays open until the next analyze, close or the destructor.
int BMPInfoType::analyze()
{
    close();
    fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return BMP_UNREADABLE;
    int rc = readHeader();
    if (rc != BMP_OK)
        return rc;
    setupRows();
    // The tagged new returns null instead of throwing, so a refused row buffer shows up here.
    return pixelLine ? BMP_OK : BMP_UNREADABLE;
}

// Reopens the file, so the next readData starts again with the first stored row.
int BMPInfoType::resetFile() { return analyze(); }

// Converts readHeight rows and continues where the last call stopped. Rows come in file order,
// which for the positive heights accepted here means the bottom row of the picture first.
int BMPInfoType::readData()
{
    long need = long(readHeight) * width * type;
    if (need <= 0 || !pixelLine || fd < 0)
        return BMP_UNREADABLE;
    // The buffer is reused while it is large enough. When readHeight grows it is replaced, so a
    // pointer kept from an earlier call may no longer be valid.
    if (bufferSize < need || !buffer) {
        MemCheckForDelete(buffer, "BMPInfoType::readData-Buffer");
        delete[] buffer;
        buffer = new ("BMPInfoType::readData", "char", "buffer") unsigned char[size_t(need)];
        bufferSize = buffer ? int32_t(need) : 0;
        if (!buffer)
            return BMP_UNREADABLE;
    }
    cursor = buffer;
    for (int row = 0; row < readHeight; row++) {
        // Reads the padding along with the pixels, which puts the next read at the start of the
        // next row.
        if (!readFully(fd, pixelLine, bytesPerLine))
            return BMP_UNREADABLE;
        switch (bitsPerPixel) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 lies in byte 1 and is shifted down by
            // 7 - 2 = 5.
            for (int x = 0; x < width; x++)
                *cursor++ = (pixelLine[x / 8] >> (7 - x % 8)) & 1;
            break;
        case 4:
            // The high half of a byte is the left pixel: x = 2 is the upper and x = 3 the lower
            // half of byte 1.
            for (int x = 0; x < width; x++)
                *cursor++ = x % 2 == 0 ? pixelLine[x / 2] >> 4 : pixelLine[x / 2] & 0x0f;
            break;
        case 8:
            std::memcpy(cursor, pixelLine, size_t(width));
            cursor += width;
            break;
        case 24:
            // Pixels are stored blue, green, red, so the three bytes are taken from last to first.
            for (int x = 0; x < width; x++) {
                *cursor++ = pixelLine[3 * x + 2];
                *cursor++ = pixelLine[3 * x + 1];
                *cursor++ = pixelLine[3 * x];
            }
            break;
        default: break;
        }
    }
    return BMP_OK;
}

void BMPInfoType::print()
{
    std::fprintf(stderr, "Filepointer = %d\n", fd);
    std::fprintf(stderr, "Filename = <%s>\n", fileName);
    std::fprintf(stderr, "width = %d height = %d\n", width, height);
    std::fprintf(stderr, "bitsPerPixel= %d\n", bitsPerPixel);
    std::fprintf(stderr, "compression= %d\n", compression);
    std::fprintf(stderr, "colors= %d\n", colors);
    std::fprintf(stderr, "usedColors= %d\n", usedColors);
    std::fprintf(stderr, "type= %d\n", type);
    std::fprintf(stderr, "bytesPerLine = %d\n", bytesPerLine);
    std::fprintf(stderr, "actualLine= %d\n", actualLine);
    std::fprintf(stderr, "count = %d\n", count);
    std::fprintf(stderr, "readHeight=%d\n", readHeight);
    std::fprintf(stderr, "bufferSize = %d\n", bufferSize);
}
