// Tests of icon objects: loaders, savers, pixel access, XBM import and the default icon.
#include "client/unx/motif/framework/icon/icon.h"
#include <csignal>
#include <sys/resource.h>
#include "test/client/unx/motif/framework/icon/icontmp.h"

using IconTest = IconDirTest;

TEST(IconImageLoad, BuiltInPicturesUseOnlyTransparentAndPaletteIndexes)
{
    // Argument 0 selects the picture data compiled into the program, so this test needs no library
    // file or temporary directory.
    IconLibrary *lib = IconLibrary::IconLibSearchOpen(0);
    ASSERT_NE(lib, nullptr);
    char name[ICON_NAME_SIZE];
    int type, size, count = 0;
    while (lib->IconLibSearchNext(name, &type, &size)) {
        SCOPED_TRACE(name);
        // The cast picks the constructor that loads from a library; a bare 0 could equally be a
        // null file name and would be ambiguous.
        Icon icon(name, char(0));
        ASSERT_EQ(icon.kind, ICON_INDEXED);
        EXPECT_EQ(icon.colorCount, 256);
        EXPECT_EQ(size, ICON_INDEXED_HEADER + icon.width * icon.height);
        int used = 0;
        for (int y = 0; y < icon.height; y++)
            for (int x = 0; x < icon.width; x++) {
                unsigned v = icon.GetIconPoint(x, y);
                ASSERT_TRUE(v == 0 || (v >= 2 && v <= 19)) << x << "," << y << " = " << v;
                used += v != 0;
            }
        // For a 12x12 picture, more than 18 of its 144 pixels must be other than transparent.
        EXPECT_GT(used, icon.width * icon.height / 8) << "a picture, not an empty square";
        count++;
    }
    IconLibrary::IconLibSearchClose(lib);
    EXPECT_EQ(count, 80);
    Icon backup("backup", char(0));
    EXPECT_EQ(backup.width, 40);
    EXPECT_EQ(backup.height, 40);
}

TEST(IconImageLoad, InsensitiveLooksAreGreyOnly)
{
    for (const char *name : {"bkupx", "restx", "archx", "retx", "archivex", "backupx", "retrievx", "restorex", "startupx"}) {
        SCOPED_TRACE(name);
        Icon icon(name, char(0));
        ASSERT_EQ(icon.kind, ICON_INDEXED);
        for (int y = 0; y < icon.height; y++)
            for (int x = 0; x < icon.width; x++) {
                unsigned v = icon.GetIconPoint(x, y);
                // Index 3 is white and 11 the middle grey (128, 128, 128); 0 leaves the background
                // visible.
                ASSERT_TRUE(v == 0 || v == 3 || v == 10 || v == 11 || v == 12) << v;
            }
    }
}

TEST(IconObjects, MissingNameGivesAnEmptyIcon)
{
    Icon icon("no such picture", char(0));
    EXPECT_EQ(icon.width, 0);
    EXPECT_EQ(icon.height, 0);
    // A constructor has no result to return, so a caller learns of the failure from kind or from
    // the null pictureData.
    EXPECT_EQ(icon.kind, ICON_EMPTY);
    EXPECT_EQ(icon.pictureData, nullptr);
}

TEST(IconObjects, BitmapPixelsRunOnAsOneBitStream)
{
    Icon icon(ICON_BITMAP, 12, 12);
    ASSERT_NE(icon.pictureData, nullptr);
    // Rows are not padded: 144 bits make 18 bytes, where rows filled up to whole bytes would take
    // 24.
    EXPECT_EQ(Icon::pictureBytes(ICON_BITMAP, 12, 12), 18);
    icon.SetIconPoint(0, 1, 1);
    // Pixel (0, 1) is bit 1 * 12 + 0 = 12 of the stream, counted from the lowest bit of each byte,
    // hence bit 4 of byte 1.
    EXPECT_EQ(icon.pictureData[1], 1u << 4);
    EXPECT_EQ(icon.GetIconPoint(0, 1), 1u);
    icon.SetIconPoint(0, 1, 2);
    EXPECT_EQ(icon.GetIconPoint(0, 1), 0u);
    // Points outside must be ignored. Unchecked, (12, 0) would land on bit 12, which belongs to
    // pixel (0, 1), and (0, 12) on bit 144, just past the 18 bytes.
    icon.SetIconPoint(-1, 0, 1);
    icon.SetIconPoint(12, 0, 1);
    icon.SetIconPoint(0, 12, 1);
    for (int i = 0; i < 18; i++)
        EXPECT_EQ(icon.pictureData[i], 0) << i;
    EXPECT_EQ(icon.GetIconPoint(-1, 0), 0u);
    EXPECT_EQ(icon.GetIconPoint(12, 0), 0u);
    Icon rgb(ICON_RGB, 2, 2);
    rgb.SetIconPoint(1, 1, 0x123456);
    EXPECT_EQ(rgb.GetIconPoint(1, 1), 0x123456u);
    // Pixel (1, 1) is the fourth, so it starts at byte 3 * 3 = 9, with red stored first.
    EXPECT_EQ(rgb.pictureData[9], 0x12);
}

TEST(IconObjects, UnusableSizesGiveEmptyIcons)
{
    // The largest side times 10 does not fit a 32-bit int, so the side has to be refused before
    // any size is computed from it.
    for (int side : {0, -3, 4097, 1 << 30}) {
        Icon icon(ICON_INDEXED, side, 10);
        EXPECT_EQ(icon.kind, ICON_EMPTY) << side;
        EXPECT_EQ(icon.pictureData, nullptr);
    }
}

TEST(IconObjects, DefaultIconIsOneStaticQuestionMark)
{
    Icon *a = Icon::IconLoadDefaultIcon();
    Icon *b = Icon::IconLoadDefaultIcon();
    // Callers share one object, so a change made through one pointer shows through the other.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->width, 16);
    EXPECT_EQ(a->kind, ICON_BITMAP);
    EXPECT_EQ(a->staticData, 1);
    // Row 1 is the top of the question mark: bits 7 to 9 (bytes 2 and 3).
    EXPECT_EQ(a->GetIconPoint(7, 1), 1u);
    // With width 16, row 1 begins at bit 16: x 7 is bit 23 in byte 2 and x 9 is bit 25 in byte 3.
    EXPECT_EQ(a->GetIconPoint(9, 1), 1u);
    EXPECT_EQ(a->GetIconPoint(0, 0), 0u);
}

TEST_F(IconTest, SavedPicturesLoadBackByteForByte)
{
    ASSERT_EQ(IconLibrary::IconLibCreate(), 1);
    Icon indexed(ICON_INDEXED, 7, 5);
    indexed.colorCount = 256;
    // Table entries hold 24 bits. The last product, 255 * 0x010203 = 0x10100fd, is cut to
    // 0x0100fd.
    for (int i = 0; i < 256; i++)
        indexed.colorTable[i] = uint32_t(i * 0x010203) & 0xffffff;
    // With y below 7 the value x * 7 + y differs for every pixel, up to 46, so swapped or shifted
    // pixels would show.
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++)
            indexed.SetIconPoint(x, y, unsigned(x * 7 + y) & 0xff);
    ASSERT_TRUE(indexed.IconSaveIcon("idx"));
    Icon bitmap(ICON_BITMAP, 13, 3);
    // This is the last pixel, bit 2 * 13 + 12 = 38 of 39, so it is lost if the byte count is
    // rounded down.
    bitmap.SetIconPoint(12, 2, 1);
    bitmap.SetIconPoint(5, 0, 1);
    ASSERT_TRUE(bitmap.IconSaveIcon("bits"));
    Icon rgb(ICON_RGB, 3, 2);
    rgb.SetIconPoint(2, 1, 0xa0b0c0);
    ASSERT_TRUE(rgb.IconSaveIcon("rgb"));

    Icon back("idx", char(1));
    ASSERT_EQ(back.kind, ICON_INDEXED);
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 5);
    EXPECT_EQ(back.colorCount, 256);
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(back.colorTable[i], indexed.colorTable[i]) << i;
    EXPECT_EQ(std::string((char *)back.pictureData, 35), std::string((char *)indexed.pictureData, 35));
    Icon bitsBack("bits", char(1));
    ASSERT_EQ(bitsBack.kind, ICON_BITMAP);
    EXPECT_EQ(bitsBack.GetIconPoint(12, 2), 1u);
    EXPECT_EQ(bitsBack.GetIconPoint(5, 0), 1u);
    EXPECT_EQ(bitsBack.GetIconPoint(4, 0), 0u);
    Icon rgbBack("rgb", char(1));
    ASSERT_EQ(rgbBack.kind, ICON_RGB);
    EXPECT_EQ(rgbBack.GetIconPoint(2, 1), 0xa0b0c0u);

    Icon empty;
    // An icon without a picture and a save without a name are both refused.
    EXPECT_FALSE(empty.IconSaveIcon("empty"));
    EXPECT_FALSE(indexed.IconSaveIcon(nullptr));
}

TEST_F(IconTest, PayloadsThatCannotHoldTheirPictureGiveEmptyIcons)
{
    ASSERT_EQ(IconLibrary::IconLibCreate(), 1);
    // The sizes claim more than is there: "short" needs 100 pixel bytes and has 99, "rgbshort"
    // needs 4 * 4 * 3 = 48 and has 47, and "nosize" ends before its width is complete.
    struct Case {
        const char *name;
        int type;
        std::string payload;
    } cases[] = {
        {"huge", ICON_TYPE_INDEXED, leBytes(5000) + leBytes(5000) + leBytes(256) + std::string(768, '\0') + "xx"},
        {"negative", ICON_TYPE_BITMAP, leBytes(-8) + leBytes(8) + std::string(8, '\xff')},
        {"short", ICON_TYPE_INDEXED, leBytes(10) + leBytes(10) + leBytes(256) + std::string(768, '\0') + std::string(99, '\2')},
        {"rgbshort", ICON_TYPE_RGB, leBytes(4) + leBytes(4) + std::string(47, '\1')},
        {"nosize", ICON_TYPE_BITMAP, "ab"},
        {"othertype", 12345, leBytes(1) + leBytes(1) + "x"},
    };
    for (const Case &c : cases) {
        // The payloads go in through the library writer, which takes any bytes; saving an Icon
        // could not produce these.
        IconLibrary *lib = IconLibrary::IconLibWriteOpen(c.name, c.type);
        ASSERT_NE(lib, nullptr);
        lib->IconLibWriteWrite(c.payload.data(), int(c.payload.size()));
        ASSERT_EQ(IconLibrary::IconLibWriteClose(lib), 1);
    }
    for (const Case &c : cases) {
        Icon icon(c.name, char(1));
        EXPECT_EQ(icon.kind, ICON_EMPTY) << c.name;
        EXPECT_EQ(icon.pictureData, nullptr) << c.name;
    }
}

TEST_F(IconTest, FailedSaveReportsFalseAndKeepsTheOldPicture)
{
    ASSERT_EQ(IconLibrary::IconLibCreate(), 1);
    Icon small(ICON_INDEXED, 2, 2);
    small.SetIconPoint(0, 0, 5);
    ASSERT_TRUE(small.IconSaveIcon("pic"));
    std::string before = readFile("icons.ncc");
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // Exceeding the file size limit raises SIGXFSZ, which would end the test program. Ignored, it
    // leaves a write error for the save to report.
    auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    // The file may grow by 100 bytes, while a 40x40 picture needs a payload of 780 + 1600.
    // Lowering just the soft limit allows it to be raised again.
    limit.rlim_cur = before.size() + 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    Icon large(ICON_INDEXED, 40, 40);
    char saved = large.IconSaveIcon("pic");
    // The limit and the signal handler are put back before the checks, so that a failed check does
    // not affect later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile("icons.ncc"), before);
    Icon back("pic", char(1));
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(back.GetIconPoint(0, 0), 5u);
}

TEST_F(IconTest, XbmImportReadsWidthHeightAndLeastSignificantBitFirst)
{
    // XBM rows start on a byte boundary, so 12 pixels take two bytes. 0x01 sets x 0 and the 0x08
    // of the second byte sets x 8 + 3 = 11. The icon's bitmap has no such padding, so rows cannot
    // be copied over as they are.
    writeFile("p.xbm", "#define p_width 12\n#define p_height 2\nstatic unsigned char p_bits[] = {\n"
                       "   0x01, 0x08, 0xff, 0x0f};\n");
    Icon icon("", "p.xbm");
    ASSERT_EQ(icon.kind, ICON_BITMAP);
    EXPECT_EQ(icon.width, 12);
    EXPECT_EQ(icon.height, 2);
    EXPECT_EQ(icon.colorCount, 2);
    EXPECT_EQ(icon.GetIconPoint(0, 0), 1u);
    EXPECT_EQ(icon.GetIconPoint(1, 0), 0u);
    EXPECT_EQ(icon.GetIconPoint(11, 0), 1u);
    for (int x = 0; x < 12; x++)
        EXPECT_EQ(icon.GetIconPoint(x, 1), 1u) << x;
    // Upper-case digits, and input that ends early.
    writeFile("q.xbm", "#define q_width 8\n#define q_height 3\nstatic char q_bits[] = {\n0xA5,\n");
    Icon q("", "q.xbm");
    EXPECT_EQ(q.GetIconPoint(0, 0), 1u);
    EXPECT_EQ(q.GetIconPoint(1, 0), 0u);
    EXPECT_EQ(q.GetIconPoint(7, 0), 1u);
    // The data ends after the first of three rows; the pixels that were not supplied read as 0.
    EXPECT_EQ(q.GetIconPoint(0, 1), 0u);
}

TEST_F(IconTest, XbmWithUnusableSizesOrNoFileGivesNoPicture)
{
    Icon none("", "absent.xbm");
    // A file that cannot be opened leaves width -1, unlike a name missing from a library, which
    // leaves 0.
    EXPECT_EQ(none.width, -1);
    EXPECT_EQ(none.pictureData, nullptr);
    Icon nopath("", (const char *)nullptr);
    EXPECT_EQ(nopath.width, -1);
    // The last size is the largest int, where rounding the width up to whole bytes by adding 7
    // would overflow.
    for (const char *size : {"0", "-5", "100000", "2147483647"}) {
        writeFile("bad.xbm", std::string("#define b_width ") + size + "\n#define b_height 4\nstatic char b_bits[] = {\n0xff, 0xff};\n");
        Icon bad("", "bad.xbm");
        EXPECT_EQ(bad.kind, ICON_EMPTY) << size;
        EXPECT_EQ(bad.pictureData, nullptr) << size;
    }
}
