// The icon library file and the built-in image: low-level access, lookup, writing, deleting, compacting.
#include "client/unx/motif/framework/icon/iconlib.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "client/unx/motif/framework/alloc/motmem.h"

namespace {
const char libraryName[] = "icons.ncc";
// These eight bytes open a library; the first record, or the end marker of an empty library,
// follows at offset 8.
const char magic[8] = {'N', 'C', 'C', '-', '1', '7', '0', '1'};

mode_t currentUmask()
{
    // The mask can only be read by setting it, so it is put back at once.
    mode_t m = umask(0);
    umask(m);
    return m;
}

// Data files are not executable: read and write for all, as the umask allows.
mode_t dataFileMode() { return 0666 & ~currentUmask(); }

// Stores the low byte first whatever the machine's byte order: 300 becomes 2c 01 00 00. Working on
// the unsigned value keeps the shifts defined for negative numbers.
void putLe(unsigned char *b, int v)
{
    uint32_t u = uint32_t(v);
    b[0] = u & 0xff;
    b[1] = (u >> 8) & 0xff;
    b[2] = (u >> 16) & 0xff;
    b[3] = (u >> 24) & 0xff;
}

int getLe(const unsigned char *b)
{
    return int(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// A write may take fewer bytes than asked, so the loop goes on with the rest. A result of 0 counts
// as failure, which keeps the loop from spinning.
bool writeAll(int fd, const void *buffer, size_t n)
{
    const char *p = static_cast<const char *>(buffer);
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// A temporary file beside path, to be renamed over it once complete.
int makeTemporary(const std::string &path, std::string &tmp)
{
    // mkstemp replaces the X characters in place, so tmp afterwards holds the real name. Being in
    // the same directory keeps the later rename within one file system.
    tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    // mkstemp gives access to the owner only, and the rename would carry that mode over to the
    // finished file.
    if (fd >= 0 && fchmod(fd, dataFileMode()) != 0) {
        close(fd);
        unlink(tmp.c_str());
        return -1;
    }
    return fd;
}

IconLibrary *newHandle(LibMode mode, const char *op, const char *purpose)
{
    return new (op, "IconLibrary", purpose) IconLibrary(mode);
}

// The destructor closes no file, so callers run Close first.
void releaseHandle(IconLibrary *lib, const char *tag)
{
    MemCheckForDelete(lib, tag);
    delete lib;
}
}  // namespace

// The -1 in fd lets Close run on a handle that was never opened, and the -1 in replacedField means
// that no old entry has to be freed.
IconLibrary::IconLibrary(LibMode m)
    : imageMode(0), fileForced(m == LibWrite || m == LibCreate), mode(m), imageBase(nullptr), fd(-1),
      position(-1), remaining(0), recordStart(0), recordLength(0), imageSize(0), fileSize(0), replacedField(-1),
      writeFailed(0)
{
}

// Has to be called before Open, which is where the choice between image and file is made.
void IconLibrary::setMemoryRead(char allowImage) { fileForced = !allowImage; }

int IconLibrary::Open(int openFlags, const char *path)
{
    if (!path)
        path = libraryName;
    // Any flags other than read-only go to the file, since the image is never written.
    if (openFlags == 0 && !fileForced && icon_memory_datei[0] != 0) {
        imageMode = 1;
        imageBase = reinterpret_cast<const unsigned char *>(icon_memory_datei);
        imageSize = int64_t(icon_memory_datei_size);
        position = 0;
        return 1;
    }
    imageMode = 0;
    fd = open(path, openFlags | O_CLOEXEC, 0);
    if (fd < 0) {
        fd = -1;
        return 0;
    }
    struct stat st;
    // If the size can't be found it counts as 0, and nextRecord then refuses every record as
    // reaching past the end.
    fileSize = fstat(fd, &st) == 0 ? int64_t(st.st_size) : 0;
    position = 0;
    return 1;
}

// Truncates an existing file at once, unlike IconLibCreate, which replaces the library by a
// rename.
int IconLibrary::Create(const char *path)
{
    if (!path)
        path = libraryName;
    imageMode = 0;
    fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        fd = -1;
        return 0;
    }
    position = 0;
    return 1;
}

// Returns 0 when there is no open file, as in image mode or on a second call, so error paths can
// call it freely.
int IconLibrary::Close()
{
    if (fd < 0)
        return 0;
    close(fd);
    fd = -1;
    return 1;
}

int IconLibrary::ReadInt(int *value)
{
    *value = 0;
    unsigned char b[4];
    if (!ReadBytes(b, 4))
        return 0;
    *value = getLe(b);
    return 1;
}

// Succeeds only with the full count. The image is checked before copying, so a refused read there
// moves nothing; a short file read still advances position by the bytes it got.
int IconLibrary::ReadBytes(void *buffer, int count)
{
    if (count < 0)
        return 0;
    if (imageMode) {
        // The sum is made in 64 bits so that a large count can't wrap around and pass the test.
        if (position < 0 || int64_t(position) + count > imageSize)
            return 0;
        std::memcpy(buffer, imageBase + position, size_t(count));
        position += count;
        return 1;
    }
    if (fd < 0)
        return 0;
    char *p = static_cast<char *>(buffer);
    int got = 0;
    while (got < count) {
        ssize_t r = read(fd, p + got, size_t(count - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += int(r);
    }
    position += got;
    return got == count;
}

int IconLibrary::WriteInt(int value)
{
    unsigned char b[4];
    putLe(b, value);
    return WriteBytes(b, 4);
}

int IconLibrary::WriteBytes(const void *buffer, int count)
{
    if (imageMode || fd < 0 || count < 0)
        return 0;
    if (!writeAll(fd, buffer, size_t(count)))
        return 0;
    position += count;
    return 1;
}

int IconLibrary::CheckValid()
{
    char b[8];
    if (!ReadBytes(b, 8))
        return 0;
    return std::memcmp(b, magic, 8) == 0;
}

int IconLibrary::Seek(int offset, int origin)
{
    // In the image only the position moves; the bounds are checked by the next ReadBytes.
    if (imageMode) {
        position = origin == 0 ? offset : position + offset;
        return 1;
    }
    if (fd < 0)
        return 0;
    off_t r = lseek(fd, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
    if (r >= 0 && r <= INT_MAX)
        position = int(r);
    return 1;
}

// A record is L, U, N, the name, the type and the payload. L counts the bytes after its own field
// and U those after the used-length field, so L is at least U + 4 and may include slack. For
// "file" with 20 payload bytes, N is 5, U is 4 + 5 + 4 + 20 = 33 and L is 37; a record at offset 8
// is followed by the next one at 49.
int IconLibrary::nextRecord(int *L, int *U, int *N, char *name)
{
    *N = 0;
    name[0] = 0;
    if (!ReadInt(L))
        return 0;   // end of file: as the end marker
    if (*L == 0)
        return 0;
    if (!ReadInt(U))
        return -1;
    // The lengths come from a file: they must describe a record that moves the scan forward and
    // whose name fits the name buffer.
    if (*U == 0) {
        // A free record still needs the 4 bytes of its used-length field, or skipping L - 4 bytes
        // would move the scan backwards.
        int64_t end = int64_t(position) - 8 + 4 + *L + 4;
        return *L >= 4 && end <= (imageMode ? imageSize : fileSize) ? 2 : -1;
    }
    if (*U < 0 || *L < 4 || int64_t(*L) < int64_t(*U) + 4)
        return -1;
    // The record, and the length field of the next one, lie inside the file or the image.
    int64_t end = int64_t(position) - 8 + 4 + *L + 4;
    // The INT_MAX limit keeps later positions within the int that holds them.
    if (end > (imageMode ? imageSize : fileSize) || end > INT_MAX)
        return -1;
    if (!ReadInt(N))
        return -1;
    // The used part must hold the N field, the name and the type, so the payload size U - N - 8
    // can't become negative.
    if (*N < 1 || *N > ICON_NAME_SIZE || *U < *N + 8)
        return -1;
    if (!ReadBytes(name, *N))
        return -1;
    name[*N - 1] = 0;
    return 1;
}

// The first match wins. On success the position is just after the name, at the type field, and
// callers compute their seeks from there.
int IconLibrary::findName(const char *wanted, int *N, int *L, int *usedOut)
{
    size_t wantedBytes = std::strlen(wanted) + 1;
    char name[ICON_NAME_SIZE];
    for (;;) {
        int U;
        int start = position;
        int kind = nextRecord(L, &U, N, name);
        if (kind <= 0) {
            // Steps back over the end marker just read, because IconLibWriteOpen puts its new
            // record exactly there.
            if (kind == 0 && !imageMode)
                Seek(start, 0);
            return kind;
        }
        if (kind == 2) {
            Seek(*L - 4, 1);
            continue;
        }
        // Exact over the stored bytes, NUL included: "file" does not match "file32".
        if (size_t(*N) == wantedBytes && std::memcmp(name, wanted, wantedBytes) == 0) {
            if (usedOut)
                *usedOut = U;
            return 1;
        }
        // The 12 + N bytes already read include the length field itself, so L - N - 8 remain: 37 -
        // 5 - 8 = 24 leads from offset 25 to 49.
        Seek(*L - *N - 8, 1);
    }
}

IconLibrary *IconLibrary::IconLibSearchOpen(char fromFile)
{
    IconLibrary *lib = newHandle(LibSearch, "IconLibrary::IconLibSearchOpen", "open for search");
    if (!lib)
        return nullptr;
    lib->setMemoryRead(!fromFile);
    if (!lib->Open(O_RDONLY, nullptr) || !lib->CheckValid()) {
        lib->Close();
        releaseHandle(lib, "IconLibSearchOpen");
        return nullptr;
    }
    return lib;
}

// Free records are skipped. The outputs are cleared first, so a result of 0 leaves an empty name
// and zero sizes.
int IconLibrary::IconLibSearchNext(char *name, int *type, int *size)
{
    name[0] = 0;
    *type = 0;
    *size = 0;
    if (mode != LibSearch)
        return 0;
    for (;;) {
        int L, U, N;
        char found[ICON_NAME_SIZE];
        int kind = nextRecord(&L, &U, &N, found);
        if (kind <= 0)
            return 0;
        if (kind == 2) {
            Seek(L - 4, 1);
            continue;
        }
        int t;
        if (!ReadInt(&t))
            return 0;
        std::memcpy(name, found, size_t(N));
        *type = t;
        *size = U - N - 8;
        // The type has been read as well, hence 4 bytes less than the skip in findName; any slack
        // is passed over too.
        Seek(L - N - 12, 1);
        return 1;
    }
}

void IconLibrary::IconLibSearchClose(IconLibrary *lib)
{
    if (!lib)
        return;
    lib->Close();
    releaseHandle(lib, "IconLibSearchColse");
}

IconLibrary *IconLibrary::IconLibReadOpen(const char *name, int *type, int *size, char fromFile)
{
    *size = 0;
    if (!name)
        return nullptr;
    IconLibrary *lib = newHandle(LibRead, "IconLibrary::IconLibReadOpen", "open for read");
    if (!lib)
        return nullptr;
    lib->setMemoryRead(!fromFile);
    int N = 0, L = 0, U = 0, t = 0;
    // The order matters: findName needs the position after the magic, and reading the type leaves
    // the handle at the first payload byte.
    if (!lib->Open(O_RDONLY, nullptr) || !lib->CheckValid() || lib->findName(name, &N, &L, &U) != 1 ||
        !lib->ReadInt(&t)) {
        lib->Close();
        releaseHandle(lib, "IconLibReadOpen");
        return nullptr;
    }
    int payload = U - N - 8;
    lib->remaining = payload;
    *type = t;
    *size = payload;
    return lib;
}

// Clamps the request to what is left of the payload, so a reader can't run into slack or the next
// record. Returns the bytes read, or 0 at the end and on a failed read.
int IconLibrary::IconLibReadRead(void *buffer, int count)
{
    if (mode != LibRead || count <= 0)
        return 0;
    if (count > remaining)
        count = remaining;
    if (count <= 0)
        return 0;
    if (!ReadBytes(buffer, count))
        return 0;
    remaining -= count;
    return count;
}

void IconLibrary::IconLibReadClose(IconLibrary *lib)
{
    if (!lib)
        return;
    lib->Close();
    releaseHandle(lib, "IconLibReadClose");
}

int IconLibrary::IconLibCreate()
{
    std::string tmp;
    int fd = makeTemporary(libraryName, tmp);
    if (fd < 0)
        return 0;
    // An empty library is the magic followed by an end marker of 0.
    unsigned char empty[12];
    std::memcpy(empty, magic, 8);
    putLe(empty + 8, 0);
    bool ok = writeAll(fd, empty, sizeof empty);
    // close may report a late write error, so its result counts; it stands first so that the file
    // is closed even after a failed write.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), libraryName) != 0) {
        unlink(tmp.c_str());
        return 0;
    }
    return 1;
}

// Appends a record whose length fields stay 0 until IconLibWriteClose fills them in, so a scan
// still ends at the old end marker while the payload is written. The library file must exist
// already.
IconLibrary *IconLibrary::IconLibWriteOpen(const char *name, int type)
{
    // The NUL has to fit as well, so the longest accepted name has 99 characters.
    if (!name || !name[0] || std::strlen(name) >= ICON_NAME_SIZE)
        return nullptr;
    IconLibrary *lib = newHandle(LibWrite, "IconLibrary::IconLibWriteOpen", "open for write");
    if (!lib)
        return nullptr;
    int N = 0, L = 0;
    int found = -1;
    if (lib->Open(O_RDWR, nullptr) && lib->CheckValid()) {
        found = lib->findName(name, &N, &L);
        // The position is after the name; going back N + 8 bytes reaches the used-length field,
        // which the close sets to 0.
        if (found == 1) {
            // The old entry is freed only once the new one is complete.
            lib->replacedField = lib->position - N - 8;
            lib->Seek(L - N - 8, 1);
            int more = lib->findName(name, &N, &L);
            // Scan on to the end marker; a later duplicate is left for the reader's first match.
            while (more == 1) {
                lib->Seek(L - N - 8, 1);
                more = lib->findName(name, &N, &L);
            }
            found = more == 0 ? 1 : -1;
        } else if (found == 0) {
            found = 1;
        }
    }
    if (found != 1) {
        lib->Close();
        releaseHandle(lib, "IconLibWriteOpen");
        return nullptr;
    }
    // The scan stopped at the end marker, which keeps ending the library until the close.
    lib->recordStart = lib->position;
    int n = int(std::strlen(name)) + 1;
    // Leaves the end marker in place and begins with the used-length field behind it.
    lib->Seek(lib->recordStart + 4, 0);
    if (!lib->WriteInt(0) || !lib->WriteInt(n) || !lib->WriteBytes(name, n) || !lib->WriteInt(type))
        lib->writeFailed = 1;
    // Counts the used-length field, the name length, the name and the type. For "file" that is 17,
    // and 20 payload bytes bring it to the final L of 37.
    lib->recordLength = 4 + 4 + n + 4;
    return lib;
}

// After one failure every later write is refused too, so the close can't store a record with a gap
// in it.
int IconLibrary::IconLibWriteWrite(const void *buffer, int count)
{
    if (mode != LibWrite || fd < 0 || writeFailed || count < 0)
        return 0;
    if (int64_t(recordLength) + count > INT_MAX - 8 || !WriteBytes(buffer, count)) {
        writeFailed = 1;
        return 0;
    }
    recordLength += count;
    return count;
}

int IconLibrary::IconLibWriteClose(IconLibrary *lib)
{
    if (!lib)
        return 0;
    if (lib->mode != LibWrite || lib->fd < 0) {
        lib->Close();
        releaseHandle(lib, "IconLibWriteClose");
        return 0;
    }
    bool ok = !lib->writeFailed;
    // The new end marker goes behind the payload before the lengths make the record visible;
    // otherwise a scan could run on into whatever follows.
    ok = ok && lib->WriteInt(0);
    // Length first: until the used length is written the record counts as free.
    ok = ok && lib->Seek(lib->recordStart, 0) && lib->WriteInt(lib->recordLength) &&
         lib->WriteInt(lib->recordLength - 4);
    // The old entry is freed last. Until then findName still meets it first, so the name can be
    // found at every step.
    if (ok && lib->replacedField >= 0)
        ok = lib->Seek(lib->replacedField, 0) && lib->WriteInt(0);
    if (!ok) {
        // Back to the library as it was: the old end marker, and nothing after it.
        lib->Seek(lib->recordStart, 0);
        lib->WriteInt(0);
        if (ftruncate(lib->fd, off_t(lib->recordStart) + 4) != 0) {
            // The bytes after the end marker are never read; the next reorganisation drops them.
        }
    }
    lib->Close();
    releaseHandle(lib, "IconLibWriteClose");
    return ok;
}

// Frees only the first entry of that name, by setting its used length to 0. The bytes stay in the
// file until IconLibReorg drops them.
void IconLibrary::IconLibDelete(const char *name)
{
    if (!name || !name[0])
        return;
    IconLibrary *lib = newHandle(LibDelete, "IconLibrary::IconLibDelete", "delete in a lib");
    if (!lib)
        return;
    int N = 0, L = 0;
    if (lib->Open(O_RDWR, nullptr) && lib->CheckValid() && lib->findName(name, &N, &L) == 1) {
        // From offset 25 in the example, back 5 + 8 bytes to offset 12, the used-length field of
        // the record at 8.
        lib->Seek(-(N + 8), 1);
        lib->WriteInt(0);
    }
    lib->Close();
    releaseHandle(lib, "IconLibDelete");
}

// Copies the used records into a temporary file and renames it over the library, so a failure at
// any step leaves the old file in place.
int IconLibrary::IconLibReorg()
{
    IconLibrary *in = newHandle(LibRead, "IconLibrary::IconLibReorg", "Reorg-Read");
    if (!in)
        return 0;
    // Forces the file; the built-in image would otherwise be read and written over the library.
    in->setMemoryRead(0);
    if (!in->Open(O_RDONLY, nullptr) || !in->CheckValid()) {
        in->Close();
        releaseHandle(in, "IconLibReorg");
        return 0;
    }
    std::string tmp;
    int out = makeTemporary(libraryName, tmp);
    bool ok = out >= 0 && writeAll(out, magic, 8);
    while (ok) {
        int L, U, N;
        char name[ICON_NAME_SIZE];
        int kind = in->nextRecord(&L, &U, &N, name);
        if (kind == 0) {
            unsigned char end[4] = {0, 0, 0, 0};
            ok = writeAll(out, end, 4);
            break;
        }
        if (kind < 0) {
            ok = false;   // malformed: keep the library as it is
            break;
        }
        if (kind == 2) {
            in->Seek(L - 4, 1);
            continue;
        }
        unsigned char head[12];
        // The new length has no slack: a record with L 50 and U 33 is written with L 37.
        putLe(head, U + 4);
        putLe(head + 4, U);
        putLe(head + 8, N);
        ok = writeAll(out, head, 12) && writeAll(out, name, size_t(N));
        char chunk[500];
        // What remains of the used part is the type and the payload, 33 - 4 - 5 = 24 bytes in the
        // example, copied unchanged in pieces of up to 500.
        for (int left = U - 4 - N; ok && left > 0;) {
            int n = left < int(sizeof chunk) ? left : int(sizeof chunk);
            ok = in->ReadBytes(chunk, n) && writeAll(out, chunk, size_t(n));
            left -= n;
        }
        // Skips the slack of the old record, so that the next read starts at a length field.
        if (ok && L > U + 4)
            in->Seek(L - U - 4, 1);
    }
    in->Close();
    releaseHandle(in, "IconLibReorg");
    if (out >= 0)
        ok = close(out) == 0 && ok;
    if (!ok || rename(tmp.c_str(), libraryName) != 0) {
        if (out >= 0)
            unlink(tmp.c_str());
        return 0;
    }
    return 1;
}

// Writes the library as a C array that can be built in as the image, through a temporary file as
// well.
int IconLibrary::IconLibCreateCFile(const char *path)
{
    if (!path)
        return 0;
    // Drops free records first to keep the array small. The result isn't needed: if it fails, the
    // library is still there and is written as it stands.
    IconLibReorg();
    FILE *lib = std::fopen(libraryName, "rb");
    if (!lib)
        return 0;
    std::string tmp;
    int fd = makeTemporary(path, tmp);
    // Once fdopen succeeds, closing out also closes fd; if it fails, fd has to be closed
    // separately.
    FILE *out = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!out) {
        if (fd >= 0) {
            close(fd);
            unlink(tmp.c_str());
        }
        std::fclose(lib);
        return 0;
    }
    std::fputs("/* automatic generated icon-datafile */ \n", out);
    std::fputs("/* MUST NOT BE CHANGED */ \n\n", out);
    std::fputs("char icon_memory_datei[] =\n", out);
    std::fputs(" {\n  ", out);
    long count = 0;
    // The int keeps a byte of 0xff apart from EOF.
    for (int c; (c = std::fgetc(lib)) != EOF;) {
        std::fprintf(out, "0x%02x, ", c);
        if (++count % 12 == 0)
            std::fputs("\n  ", out);
    }
    // EOF also follows a read error, and a library cut short must not replace the old output.
    bool ok = !std::ferror(lib);
    // This is the extra 0 byte at the end of the image; it also completes the list after the last
    // comma.
    std::fputs("0 ", out);
    std::fputs(" };\n", out);
    ok = !std::ferror(out) && ok;
    ok = std::fclose(out) == 0 && ok;
    std::fclose(lib);
    if (!ok || rename(tmp.c_str(), path) != 0) {
        unlink(tmp.c_str());
        return 0;
    }
    return 1;
}
