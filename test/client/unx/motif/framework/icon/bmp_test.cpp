// Tests of the BMP reader and import: rows of every depth, the colour mapping, hostile headers, and icontool addbmp.
#include <array>
#include <cstdio>
#include <sys/wait.h>
#include <vector>
#include "client/unx/motif/framework/icon/bmp.h"
#include "client/unx/motif/framework/icon/icon.h"
#include "test/client/unx/motif/framework/icon/icontmp.h"

namespace {
// A BMP written by the test: headers, palette (r, g, b per entry) and rows given bottom row first,
// each row already padded by the caller or not (pad true pads to 4 bytes).
struct BmpSpec {
    int width = 1, height = 1, bits = 8, compression = 0;
    // A value over 1024 goes into the size field but is not followed by a header of that length,
    // which lets a test announce a header lying beyond the end of the file.
    int infoSize = 40;
    std::vector<std::array<unsigned char, 3>> palette;
    std::vector<std::string> rows;
    long offsetOverride = -1;  // the pixel-data offset written instead of the true one
};

std::string le32(int v)
{
    // The shift works on uint32_t, so a negative height such as -1 is written as four 0xff bytes
    // and the result does not depend on the host's byte order.
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++)
        s[size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xff);
    return s;
}

std::string le16(int v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; }

std::string bmpBytes(const BmpSpec &s)
{
    // Palette and pixels are built first because the file header needs their sizes. A palette
    // entry takes four bytes: blue, green, red and a zero.
    std::string palette;
    for (auto &c : s.palette)
        palette += std::string{char(c[2]), char(c[1]), char(c[0]), 0};
    std::string pixels;
    for (auto &r : s.rows) {
        std::string row = r;
        while (row.size() % 4)
            row += '\0';
        pixels += row;
    }
    // Counts the header bytes really written, so an oversized infoSize counts as 40. With two
    // palette entries and the usual header the pixels start at 14 + 40 + 8 = 62.
    long offset = 14 + (s.infoSize <= 1024 ? s.infoSize : 40) + long(palette.size());
    std::string out = "BM" + le32(int(offset + pixels.size())) + le32(0) +
                      le32(int(s.offsetOverride >= 0 ? s.offsetOverride : offset));
    out += le32(s.infoSize) + le32(s.width) + le32(s.height) +
           le16(1) + le16(s.bits) + le32(s.compression) + le32(int(pixels.size())) +
           le32(2835) + le32(2835) + le32(int(s.palette.size())) +
           le32(0);
    // A larger header is written out, unless it is meant to lie beyond the file.
    if (s.infoSize <= 1024)
        out += std::string(size_t(s.infoSize - 40), '\0');
    return out + palette + pixels;
}

// Takes ints so that values such as 0xA5 can be listed without a narrowing error where char is
// signed.
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += char(b);
    return s;
}

struct Result {
    int status;
    std::string out;
};

// Runs the tool through the shell in the current directory. Standard output is returned, standard
// error replaces err.txt on every run, and the status is -1 when the tool did not exit normally.
Result icontool(const std::string &args)
{
    std::string cmd = std::string(HV_ICONTOOL) + " " + args + " 2>err.txt";
    FILE *p = popen(cmd.c_str(), "r");
    Result r{-1, ""};
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
}  // namespace

using BmpTest = IconDirTest;

TEST_F(BmpTest, RowsOfEveryDepthConvertAsStored)
{
    struct Case {
        const char *what;
        BmpSpec spec;
        // bytesPerLine is the stored length padded to a multiple of 4: 13 one-byte pixels give 16,
        // while 12 one-bit pixels need 2 bytes and give 4.
        int bytesPerLine, count;
        std::string converted;  // of the first stored row
    };
    BmpSpec eight;
    eight.width = 13;
    eight.bits = 8;
    eight.palette.resize(2);
    eight.rows = {bytes({1, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1})};
    BmpSpec one;
    one.width = 12;
    one.bits = 1;
    one.palette.resize(2);
    // The highest bit is the leftmost pixel. 0xA5 gives 1 0 1 0 0 1 0 1 and the top half of 0xF0
    // gives four ones; the other four bits lie past width 12.
    one.rows = {bytes({0xA5, 0xF0})};
    BmpSpec four;
    four.width = 3;
    four.bits = 4;
    four.palette.resize(16);
    // The high half of a byte comes first: 0x3C gives 3 and 12, 0x9F gives 9, and its low half
    // lies past width 3.
    four.rows = {bytes({0x3C, 0x9F})};
    BmpSpec rgb;
    rgb.width = 1;
    rgb.bits = 24;
    rgb.rows = {bytes({0x10, 0x20, 0x30})};
    std::vector<Case> cases = {
        {"8-bit width 13", eight, 16, 1, bytes({1, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1})},
        {"1-bit width 12", one, 4, 2, bytes({1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1})},
        {"4-bit width 3", four, 4, 2, bytes({3, 12, 9})},
        {"24-bit b g r", rgb, 4, 3, bytes({0x30, 0x20, 0x10})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("p.bmp", bmpBytes(c.spec));
        BMPInfoType bmp;
        bmp.setFileName("p.bmp");
        // analyze has to come first, since it reads the headers that readData depends on; each
        // readData call then delivers one row into buffer.
        ASSERT_EQ(bmp.analyze(), BMP_OK);
        EXPECT_EQ(bmp.bytesPerLine, c.bytesPerLine);
        EXPECT_EQ(bmp.count, c.count);
        EXPECT_EQ(bmp.actualLine, 0);
        ASSERT_EQ(bmp.readData(), BMP_OK);
        // The length is passed because the converted pixels contain zero bytes, which would end a
        // plain C string.
        EXPECT_EQ(std::string((char *)bmp.buffer, c.converted.size()), c.converted);
        // Past the last row the reader fails rather than inventing one.
        EXPECT_EQ(bmp.readData(), BMP_UNREADABLE);
        // Going back must also work after a failed read, and the second pass must yield the same
        // first row.
        ASSERT_EQ(bmp.resetFile(), BMP_OK);
        ASSERT_EQ(bmp.readData(), BMP_OK);
        EXPECT_EQ(std::string((char *)bmp.buffer, c.converted.size()), c.converted);
    }
}

TEST_F(BmpTest, ColoursMapToTheNearestFixedColour)
{
    struct Case {
        int r, g, b;
        // Index 0 is the transparent background and is reached by exact cyan; (1, 254, 254) goes
        // to 7 instead.
        unsigned index;
    } cases[] = {
        {0, 255, 255, 0}, {250, 5, 5, 4}, {128, 128, 128, 11}, {0, 0, 0, 2}, {255, 255, 255, 3},
        {0, 0, 0x80, 19}, {1, 254, 254, 7},  // near cyan is a colour, not the background
    };
    for (const Case &c : cases)
        EXPECT_EQ(Icon::BMPColorIndex(c.r, c.g, c.b), c.index) << c.r << " " << c.g << " " << c.b;
}

TEST_F(BmpTest, ImportReversesTheRowsAndMapsThePalette)
{
    ASSERT_TRUE(IconLibrary::IconLibCreate());
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.bits = 8;
    s.palette = {{0, 255, 255}, {250, 5, 5}, {128, 128, 128}, {0, 0, 0}};
    s.rows = {bytes({0, 1, 2}), bytes({3, 3, 1})};  // bottom row first
    writeFile("p.bmp", bmpBytes(s));
    ASSERT_EQ(Icon::AddBMPtoIcons("p.bmp", "pic"), 1);
    Icon back("pic", 1);
    ASSERT_EQ(back.kind, ICON_INDEXED);
    ASSERT_EQ(back.width, 3);
    ASSERT_EQ(back.height, 2);
    EXPECT_EQ(back.colorCount, 4);
    // The table keeps the colour as given in the file, 250, 5, 5 as 0xfa0505, although the pixels
    // hold indexes of the fixed colours.
    EXPECT_EQ(back.colorTable[1], 0xfa0505u);
    // The palette maps to 0, 4, 11 and 2. The row stored last, 3 3 1, is the top one and becomes 2
    // 2 4; the bottom row 0 1 2 becomes 0 4 11.
    unsigned expect[2][3] = {{2, 2, 4}, {0, 4, 11}};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(back.GetIconPoint(x, y), expect[y][x]) << x << "," << y;
}

TEST_F(BmpTest, TwentyFourBitPixelsMapOneByOne)
{
    ASSERT_TRUE(IconLibrary::IconLibCreate());
    BmpSpec s;
    s.width = 3;
    s.bits = 24;
    s.rows = {bytes({0, 0, 255, 0, 255, 0, 255, 255, 0})};  // red, green, cyan as b g r
    writeFile("p.bmp", bmpBytes(s));
    ASSERT_EQ(Icon::AddBMPtoIcons("p.bmp", "rgb"), 1);
    Icon back("rgb", 1);
    ASSERT_EQ(back.width, 3);
    EXPECT_EQ(back.GetIconPoint(0, 0), 4u);
    EXPECT_EQ(back.GetIconPoint(1, 0), 5u);
    EXPECT_EQ(back.GetIconPoint(2, 0), 0u);
}

TEST_F(BmpTest, HostileHeadersAreRefusedAndNothingIsSaved)
{
    ASSERT_TRUE(IconLibrary::IconLibCreate());
    // A small valid picture; most cases change one field of it, so that a refusal can be traced to
    // that field.
    auto base = [] {
        BmpSpec s;
        s.width = 2;
        s.height = 1;
        s.bits = 8;
        s.palette = {{255, 0, 0}, {0, 255, 0}};
        s.rows = {bytes({0, 1})};
        return s;
    };
    struct Case {
        const char *what;
        BmpSpec spec;
        std::string raw;  // written instead when not empty
    };
    std::vector<Case> cases;
    BmpSpec s = base();
    s.width = 0;
    cases.push_back({"width 0", s, ""});
    s = base();
    s.width = 5000;
    cases.push_back({"width 5000", s, ""});
    s = base();
    s.height = -1;
    cases.push_back({"negative height", s, ""});
    s = base();
    s.offsetOverride = 100000;
    cases.push_back({"pixel offset beyond the file", s, ""});
    s = base();
    // Offset 50 lies inside the info header, which ends at 54.
    s.offsetOverride = 14 + 40 - 4;
    cases.push_back({"pixel offset before the palette", s, ""});
    s = base();
    s.bits = 16;
    cases.push_back({"depth 16", s, ""});
    s = base();
    s.compression = 1;
    cases.push_back({"compression 1", s, ""});
    s = base();
    s.infoSize = 100000;
    cases.push_back({"info header beyond the file", s, ""});
    s = base();
    // The header still promises a 2x1 picture, but the file ends at byte 62, just where its pixels
    // should begin.
    s.rows.clear();
    cases.push_back({"rows missing", s, ""});
    cases.push_back({"short header", base(), "BM" + std::string(20, '\0')});
    cases.push_back({"no BM", base(), "XX" + std::string(100, '\0')});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("bad.bmp", c.raw.empty() ? bmpBytes(c.spec) : c.raw);
        EXPECT_EQ(Icon::AddBMPtoIcons("bad.bmp", "bad"), 0);
        // All cases use the same name, so a picture saved by mistake would be found here.
        Icon back("bad", 1);
        EXPECT_EQ(back.kind, ICON_EMPTY);
        EXPECT_EQ(icontool("addbmp bad.bmp bad").status, 1);
        EXPECT_NE(readFile("err.txt").find("icontool: "), std::string::npos);
    }
    EXPECT_EQ(Icon::AddBMPtoIcons("missing.bmp", "bad"), 0);
}

TEST_F(BmpTest, ALongPaletteIsReadAndCutTo256)
{
    ASSERT_TRUE(IconLibrary::IconLibCreate());
    BmpSpec s;
    s.width = 1;
    s.bits = 8;
    s.palette.assign(300, {0, 0, 0});
    // The other entries are black and would map to 2, so the 6 expected below shows that pixel 255
    // found the last usable entry, blue.
    s.palette[255] = {0, 0, 255};
    s.rows = {bytes({255})};
    writeFile("p.bmp", bmpBytes(s));
    BMPInfoType bmp;
    bmp.setFileName("p.bmp");
    ASSERT_EQ(bmp.analyze(), BMP_OK);
    EXPECT_EQ(bmp.paletteCount, 300);
    ASSERT_EQ(Icon::AddBMPtoIcons("p.bmp", "long"), 1);
    Icon back("long", 1);
    EXPECT_EQ(back.colorCount, 256);
    EXPECT_EQ(back.GetIconPoint(0, 0), 6u);
}

TEST_F(BmpTest, AFailedSaveFailsTheImport)
{
    BmpSpec s;
    s.palette = {{0, 0, 0}};
    s.rows = {bytes({0})};
    writeFile("p.bmp", bmpBytes(s));
    // No library file in this directory.
    EXPECT_EQ(Icon::AddBMPtoIcons("p.bmp", "x"), 0);
    // Without a name the import reports success even though there is no library here.
    EXPECT_EQ(Icon::AddBMPtoIcons("p.bmp", nullptr), 1);
    EXPECT_EQ(icontool("addbmp p.bmp x").status, 1);
}

TEST_F(BmpTest, IcontoolAddbmpStoresThePicture)
{
    ASSERT_EQ(icontool("create").status, 0);
    BmpSpec s;
    s.width = 5;
    s.height = 3;
    s.bits = 4;
    s.palette = {{0, 255, 255}, {255, 255, 0}, {0, 0, 128}};
    // Five 4-bit pixels take two and a half bytes: 0x01 0x20 0x10 reads as 0 1 2 0 1, which the
    // palette turns into 0 9 19 0 9.
    s.rows = {bytes({0x01, 0x20, 0x10}), bytes({0x22, 0x22, 0x20}), bytes({0x11, 0x00, 0x00})};
    writeFile("p.bmp", bmpBytes(s));
    ASSERT_EQ(icontool("addbmp p.bmp art").status, 0);
    Result list = icontool("list -file");
    // The payload is 12 bytes of width, height and colour count, 256 table entries of 3 bytes, and
    // one byte per pixel: 780 + 15 = 795. The table is stored in full although the palette has
    // three entries.
    EXPECT_NE(list.out.find("art 77002 " + std::to_string(780 + 5 * 3) + " 5x3\n"), std::string::npos) << list.out;
    Icon back("art", 1);
    // Rows top first: the last stored row is the icon's first.
    unsigned expect[3][5] = {{9, 9, 0, 0, 0}, {19, 19, 19, 19, 19}, {0, 9, 19, 0, 9}};
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(back.GetIconPoint(x, y), expect[y][x]) << x << "," << y;
}
