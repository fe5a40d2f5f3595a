// Icon objects: construction, library loaders and savers, pixel access and the default question mark.
#include "client/unx/motif/framework/icon/icon.h"
#include <cstring>
#include "client/unx/motif/framework/alloc/motmem.h"

namespace {
// A question mark, 16 × 16, in the bitmap layout (LSB first, one continuous bit stream).
unsigned char defaultIconData[32] = {
    0x00, 0x00, 0x80, 0x03, 0xc0, 0x02, 0x30, 0x04, 0x10, 0x04, 0x00, 0x04, 0x00, 0x02, 0x80, 0x01,
    0x40, 0x00, 0x40, 0x00, 0x40, 0x02, 0x80, 0x01, 0x00, 0x00, 0x80, 0x01, 0x80, 0x01, 0x00, 0x00};
// Owns no heap memory: its picture data is the static array above.
Icon defaultIcon;
bool defaultIconSet = false;

bool sideOk(int side) { return side >= 1 && side <= ICON_MAX_SIDE; }

// Lowest byte first, the order IconLoadGetInt expects: 258 becomes 2, 1, 0, 0.
void putLe(unsigned char *b, int v)
{
    uint32_t u = uint32_t(v);
    b[0] = u & 0xff;
    b[1] = (u >> 8) & 0xff;
    b[2] = (u >> 16) & 0xff;
    b[3] = (u >> 24) & 0xff;
}
}  // namespace

// The payload size becomes the budget that each read draws from. When the entry cannot be opened,
// lib is null and the budget is 0, so later reads fail without further checks by the loaders.
IconLoad::IconLoad(const char *name, int *type, char fromFile) : lib(nullptr), payloadSize(0), bytesLeft(0)
{
    int size = 0;
    lib = IconLibrary::IconLibReadOpen(name, type, &size, fromFile);
    if (lib)
        payloadSize = bytesLeft = size;
}

IconLoad::~IconLoad()
{
    IconLibrary::IconLibReadClose(lib);
    lib = nullptr;
}

// A failed read gives 0, the same as a stored 0. For the sizes this is enough, because
// pictureBytes rejects a side of 0 and the loader stops.
int IconLoad::IconLoadGetInt()
{
    unsigned char b[4];
    if (!lib || bytesLeft < 4 || lib->IconLibReadRead(b, 4) != 4)
        return 0;
    bytesLeft -= 4;
    return int(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// Returns 1 only when all n bytes arrived. The budget is tested first so that no read runs past
// the payload, and it is lowered only after success.
char IconLoad::IconLoadGetBytes(void *buffer, int n)
{
    if (!lib || n < 0 || bytesLeft < n)
        return 0;
    if (n > 0 && lib->IconLibReadRead(buffer, n) != n)
        return 0;
    bytesLeft -= n;
    return 1;
}

// Gives 0 for an unknown kind or a side out of range, so callers test for a result above 0. A
// bitmap is packed without row padding: 10 × 3 is 30 pixels and takes (30 + 7) / 8 = 4 bytes,
// where padded rows would take 6.
long Icon::pictureBytes(int kind, int w, int h)
{
    if (!sideOk(w) || !sideOk(h))
        return 0;
    long pixels = long(w) * h;
    switch (kind) {
    case ICON_BITMAP: return (pixels + 7) / 8;
    case ICON_INDEXED: return pixels;
    case ICON_RGB: return pixels * 3;
    default: return 0;
    }
}

// Drops the picture pointer without freeing it, so call it only while the icon owns no picture, as
// the constructors do.
void Icon::clear()
{
    width = height = kind = colorCount = 0;
    std::memset(colorTable, 0, sizeof colorTable);
    staticData = 0;
    pictureData = nullptr;
}

// kind, width and height must be set first, since the size is computed from them. The new block is
// zero-filled, so a fresh picture starts with every pixel at 0.
bool Icon::allocatePicture(const char *owner, const char *purpose)
{
    long bytes = pictureBytes(kind, width, height);
    if (bytes <= 0)
        return false;
    pictureData = new (owner, "char", purpose) unsigned char[size_t(bytes)];
    return pictureData != nullptr;
}

Icon::Icon() { clear(); }

// The entry type reported by the library picks the loader. A constructor cannot return a failure:
// if the entry is not found or has another type, the icon stays empty and pictureData is null.
Icon::Icon(const char *name, char fromFile)
{
    clear();
    int type = 0;
    IconLoad *load = new ("Icon", "IconLoad", "Iconloader") IconLoad(name, &type, fromFile);
    if (!load)
        return;
    if (load->found()) {
        if (type == ICON_TYPE_BITMAP)
            loadIconBitmap(load);
        else if (type == ICON_TYPE_INDEXED)
            loadIconIndex(load);
        else if (type == ICON_TYPE_RGB)
            loadIconRgb(load);
    }
    MemCheckForDelete(load, "ICON");
    // Also closes the library entry, through the loader's destructor.
    delete load;
}

// A refused kind, side or allocation leaves an empty icon with both sides 0, on which SetIconPoint
// does nothing and GetIconPoint gives 0.
Icon::Icon(int k, int w, int h)
{
    clear();
    if ((k != ICON_BITMAP && k != ICON_INDEXED && k != ICON_RGB) || !sideOk(w) || !sideOk(h))
        return;
    kind = k;
    width = w;
    height = h;
    const char *purpose = k == ICON_BITMAP ? "bitmap pictureData" : k == ICON_INDEXED ? "index pictureData"
                                                                                       : "rgb pictureData";
    if (!allocatePicture("Icon::Icon", purpose))
        clear();
}

Icon::~Icon()
{
    // staticData marks a picture that is not on the heap, such as the default icon's array, which
    // must not reach delete[].
    if (!staticData && pictureData) {
        MemCheckForDelete(pictureData, "~Icon");
        delete[] pictureData;
    }
    pictureData = nullptr;
}

// Returns one shared object, filled on the first call. Callers must not delete it, and a point set
// in it shows for everyone who uses it.
Icon *Icon::IconLoadDefaultIcon()
{
    if (!defaultIconSet) {
        defaultIcon.width = 16;
        defaultIcon.height = 16;
        defaultIcon.kind = ICON_BITMAP;
        defaultIcon.colorCount = 2;
        defaultIcon.colorTable[0] = 0xffffff;
        defaultIcon.colorTable[1] = 0x000000;
        defaultIcon.staticData = 1;
        defaultIcon.pictureData = defaultIconData;
        defaultIconSet = true;
    }
    return &defaultIcon;
}

// The payload's sizes come from a file: a picture the payload cannot hold leaves the icon empty.
bool Icon::loadIconBitmap(IconLoad *load)
{
    int w = load->IconLoadGetInt();
    int h = load->IconLoadGetInt();
    long bytes = pictureBytes(ICON_BITMAP, w, h);
    // Compared with what is left in the payload before anything is allocated, so a large size in a
    // short entry costs no memory. Surplus bytes after the picture are tolerated.
    if (bytes <= 0 || load->left() < bytes)
        return false;
    width = w;
    height = h;
    kind = ICON_BITMAP;
    colorCount = 2;
    colorTable[0] = 0xffffff;
    colorTable[1] = 0x000000;
    if (!allocatePicture("load_icon_bitmap", "picture-data"))
        return false;
    load->IconLoadGetBytes(pictureData, int(bytes));
    return true;
}

// The payload holds width, height, colour count, 256 colour triples and then one index byte per
// pixel. The table is always 768 bytes long, whatever the count says.
bool Icon::loadIconIndex(IconLoad *load)
{
    int w = load->IconLoadGetInt();
    int h = load->IconLoadGetInt();
    long bytes = pictureBytes(ICON_INDEXED, w, h);
    // Covers everything after the two sizes in one test, before the icon is changed: a 16 × 16
    // picture needs 4 + 768 + 256 = 1028 bytes.
    if (bytes <= 0 || load->left() < 4 + 256 * 3 + bytes)
        return false;
    int count = load->IconLoadGetInt();
    unsigned char rgb[256 * 3];
    load->IconLoadGetBytes(rgb, sizeof rgb);
    width = w;
    height = h;
    kind = ICON_INDEXED;
    colorCount = count;
    // Packs each triple as 0xrrggbb: 0x12, 0x34, 0x56 become 0x123456. iconSaveIndex takes them
    // apart in the same order.
    for (int i = 0; i < 256; i++)
        colorTable[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    if (!allocatePicture("icon_load_index", "pictureData"))
        return false;
    load->IconLoadGetBytes(pictureData, int(bytes));
    return true;
}

// The pixels carry their own colours, so no table is read and colorCount stays 0.
bool Icon::loadIconRgb(IconLoad *load)
{
    int w = load->IconLoadGetInt();
    int h = load->IconLoadGetInt();
    long bytes = pictureBytes(ICON_RGB, w, h);
    if (bytes <= 0 || load->left() < bytes)
        return false;
    width = w;
    height = h;
    kind = ICON_RGB;
    if (!allocatePicture("icon_load_rgb", "pictureData"))
        return false;
    load->IconLoadGetBytes(pictureData, int(bytes));
    return true;
}

// The picture's kind selects the entry type. An empty icon gives 0, as it has no picture data to
// write.
char Icon::IconSaveIcon(const char *name)
{
    if (!name)
        return 0;
    switch (kind) {
    case ICON_BITMAP: return iconSaveBitmap(name);
    case ICON_INDEXED: return iconSaveIndex(name);
    case ICON_RGB: return iconSaveRgb(name);
    default: return 0;
    }
}

namespace {
// Writes the header integers and the data; the entry is stored only when every write and the
// close succeeded.
char saveEntry(const char *name, int type, const int *ints, int nints, const unsigned char *colours,
               const unsigned char *data, long bytes)
{
    if (!name || !data || bytes <= 0)
        return 0;
    // Once this has succeeded, the path must reach IconLibWriteClose. That is why the return below
    // calls it before looking at ok: with the operands swapped, a failed write would leave the
    // handle open.
    IconLibrary *lib = IconLibrary::IconLibWriteOpen(name, type);
    if (!lib)
        return 0;
    bool ok = true;
    // Stops at the first failed write; the colours and data are then skipped too.
    for (int i = 0; ok && i < nints; i++) {
        unsigned char b[4];
        putLe(b, ints[i]);
        ok = lib->IconLibWriteWrite(b, 4) == 4;
    }
    if (ok && colours)
        ok = lib->IconLibWriteWrite(colours, 256 * 3) == 256 * 3;
    ok = ok && lib->IconLibWriteWrite(data, int(bytes)) == int(bytes);
    // A failed write leaves the handle unable to commit, so the close keeps the old entry.
    return IconLibrary::IconLibWriteClose(lib) && ok;
}
}  // namespace

// Stores no colours: loadIconBitmap sets white for 0 and black for 1, so other colours in a
// bitmap's table do not survive saving.
char Icon::iconSaveBitmap(const char *name)
{
    int ints[2] = {width, height};
    return saveEntry(name, ICON_TYPE_BITMAP, ints, 2, nullptr, pictureData, pictureBytes(ICON_BITMAP, width, height));
}

char Icon::iconSaveIndex(const char *name)
{
    kind = ICON_INDEXED;
    int ints[3] = {width, height, colorCount};
    unsigned char colours[256 * 3];
    // The full table is written even if colorCount is smaller, because loadIconIndex expects 768
    // bytes.
    for (int i = 0; i < 256; i++) {
        colours[3 * i] = (colorTable[i] >> 16) & 0xff;
        colours[3 * i + 1] = (colorTable[i] >> 8) & 0xff;
        colours[3 * i + 2] = colorTable[i] & 0xff;
    }
    return saveEntry(name, ICON_TYPE_INDEXED, ints, 3, colours, pictureData,
                     pictureBytes(ICON_INDEXED, width, height));
}

char Icon::iconSaveRgb(const char *name)
{
    int ints[2] = {width, height};
    return saveEntry(name, ICON_TYPE_RGB, ints, 2, nullptr, pictureData, pictureBytes(ICON_RGB, width, height));
}

// Points outside the picture are ignored, so drawing may run over the edge. A bitmap uses the
// lowest bit of value, an indexed picture the low byte, and an RGB picture 0xrrggbb.
void Icon::SetIconPoint(int x, int y, unsigned int value)
{
    if (x < 0 || x >= width || y < 0 || y >= height || !pictureData)
        return;
    // Pixels are numbered row by row without padding. In a bitmap 10 wide, point (3, 2) is p = 23,
    // which is bit 7 of byte 2.
    long p = long(y) * width + x;
    switch (kind) {
    case ICON_BITMAP:
        // Changes one bit and leaves the other seven pixels in the byte as they were.
        if (value & 1)
            pictureData[p / 8] |= (unsigned char)(1u << (p % 8));
        else
            pictureData[p / 8] &= (unsigned char)~(1u << (p % 8));
        break;
    case ICON_INDEXED: pictureData[p] = value & 0xff; break;
    case ICON_RGB:
        pictureData[3 * p] = (value >> 16) & 0xff;
        pictureData[3 * p + 1] = (value >> 8) & 0xff;
        pictureData[3 * p + 2] = value & 0xff;
        break;
    default: break;
    }
}

// Mirrors SetIconPoint, so a value written there reads back in the same form. Outside the picture
// the result is 0, which cannot be told from a stored 0; callers that care must compare with the
// sizes first.
unsigned int Icon::GetIconPoint(int x, int y) const
{
    if (x < 0 || x >= width || y < 0 || y >= height || !pictureData)
        return 0;
    long p = long(y) * width + x;
    switch (kind) {
    case ICON_BITMAP: return (pictureData[p / 8] >> (p % 8)) & 1;
    case ICON_INDEXED: return pictureData[p];
    case ICON_RGB:
        return unsigned(pictureData[3 * p]) << 16 | unsigned(pictureData[3 * p + 1]) << 8 | pictureData[3 * p + 2];
    default: return 0;
    }
}
