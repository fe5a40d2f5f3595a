// The icon library: the file "icons.ncc" of named picture records, and the same bytes built in.
#pragma once
#include <cstdint>

// The built-in image: a whole library file and one extra 0 byte; a first byte of 0 means none.
extern "C" char icon_memory_datei[];
// Its size in bytes, so that reads from the image stay inside it.
extern "C" const unsigned long icon_memory_datei_size;

enum LibMode : int32_t { LibRead = 0, LibWrite = 1, LibSearch = 2, LibCreate = 3, LibDelete = 4 };

// Icon types of the records.
enum { ICON_TYPE_BITMAP = 77001, ICON_TYPE_INDEXED = 77002, ICON_TYPE_RGB = 77003 };

// Longest stored name, its NUL included.
enum { ICON_NAME_SIZE = 100 };

// The access object over the file or the image. Every static operation works on "icons.ncc" in
// the current directory.
class IconLibrary {
public:
    explicit IconLibrary(LibMode mode);
    // Releases the handle only; it closes no file.
    ~IconLibrary() = default;

    void setMemoryRead(char allowImage);
    // Null path: "icons.ncc". Read-only flags (0) read the image unless file access is forced
    // or the image is empty. 1, or 0 when the file cannot be opened.
    int Open(int openFlags, const char *path);
    int Create(const char *path);
    int Close();
    int ReadInt(int *value);
    int ReadBytes(void *buffer, int count);
    int WriteInt(int value);
    int WriteBytes(const void *buffer, int count);
    int CheckValid();
    int Seek(int offset, int origin);

    static IconLibrary *IconLibSearchOpen(char fromFile);
    // 1 with the next used record's name (buffer of ICON_NAME_SIZE bytes), type and payload
    // size; 0 at the end or on a malformed record.
    int IconLibSearchNext(char *name, int *type, int *size);
    static void IconLibSearchClose(IconLibrary *lib);

    // Positioned at the named entry's payload, or null.
    static IconLibrary *IconLibReadOpen(const char *name, int *type, int *size, char fromFile);
    int IconLibReadRead(void *buffer, int count);
    static void IconLibReadClose(IconLibrary *lib);

    static int IconLibCreate();
    // A new record at the end; it replaces an entry of the same name only when it is closed
    // complete.
    static IconLibrary *IconLibWriteOpen(const char *name, int type);
    int IconLibWriteWrite(const void *buffer, int count);
    // 1 when the entry was stored. A handle that saw a failed write stores nothing and leaves
    // the library as it was.
    static int IconLibWriteClose(IconLibrary *lib);

    static void IconLibDelete(const char *name);
    // 1 when the file was rewritten without free records.
    static int IconLibReorg();
    static int IconLibCreateCFile(const char *path);

    int getPosition() const { return position; }
    int getRemaining() const { return remaining; }
    int isImageMode() const { return imageMode; }

private:
    // One record head at the current position: 1 a used record (name read), 2 a free one, 0 the
    // end marker, -1 a malformed record or a failed read.
    int nextRecord(int *L, int *U, int *N, char *name);
    // Scans for the name; 1 positioned after the matching name, 0 not found (positioned at the
    // end marker), -1 malformed.
    int findName(const char *name, int *N, int *L, int *U = nullptr);

    uint8_t imageMode = 0;
    uint8_t fileForced = 0;
    LibMode mode = LibRead;
    const unsigned char *imageBase = nullptr;
    int32_t fd = 0;
    int32_t position = 0;
    int32_t remaining = 0;
    int32_t recordStart = 0;
    int32_t recordLength = 0;
    int64_t imageSize = 0;
    // Size of the file when it was opened: a scan never trusts a length beyond it.
    int64_t fileSize = 0;
    // Offset of the used-length field of the entry a write replaces; -1 none.
    int32_t replacedField = 0;
    uint8_t writeFailed = 0;
};
