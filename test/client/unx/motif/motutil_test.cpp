// Tests of the drawing utilities: ranges, default font, string drawing and measuring, mnemonics, bounded copies.
#include "test/gui/guitest.h"
#include "client/unx/motif/framework/motutil.h"
#include <Xm/Label.h>
#include <clocale>
#include <cstring>
#include "common/nls/nlsinfo.h"

namespace {
struct ModeGuard {
    uint32 saved;
    explicit ModeGuard(uint32 mode) : saved(nls.codeSetKind) { nls.codeSetKind = mode; }
    ~ModeGuard() { nls.codeSetKind = saved; }
};

struct DrawTarget {
    Pixmap pixmap;
    GC gc;
    MotifDrawingContext context;
    DrawTarget() : context(hvGuiApp())
    {
        Display *d = hvGuiDisplay();
        pixmap = XCreatePixmap(d, hvGuiApp()->getRootWindow(), 100, 20, unsigned(hvGuiApp()->getDepth()));
        gc = XCreateGC(d, pixmap, 0, nullptr);
        XSetForeground(d, gc, WhitePixel(d, 0));
        XFillRectangle(d, pixmap, gc, 0, 0, 100, 20);
        XSetForeground(d, gc, BlackPixel(d, 0));
        XSetFont(d, gc, hvGuiApp()->getDefaultFont()->fid);
        context.drawable = pixmap;
        context.gc = gc;
    }
    ~DrawTarget()
    {
        XFreeGC(hvGuiDisplay(), gc);
        XFreePixmap(hvGuiDisplay(), pixmap);
    }
    int inked()
    {
        XImage *image = XGetImage(hvGuiDisplay(), pixmap, 0, 0, 100, 20, AllPlanes, ZPixmap);
        int n = 0;
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 100; x++)
                n += XGetPixel(image, x, y) == BlackPixel(hvGuiDisplay(), 0);
        XDestroyImage(image);
        return n;
    }
};
}  // namespace

TEST(RangeTest, CornersSizesAndTests)
{
    Range r(10, 20, 5, 8);
    EXPECT_EQ(r.x1, 5);
    EXPECT_EQ(r.y1, 8);
    EXPECT_EQ(r.x2, 10);
    EXPECT_EQ(r.y2, 20);
    EXPECT_EQ(r.width, 6);
    EXPECT_EQ(r.height, 13);
    Range one;
    one.setXYWH(0, 0, 1, 1);
    EXPECT_EQ(one.x2, 0);
    EXPECT_TRUE(one.hasCoordinates(0, 0));
    EXPECT_FALSE(one.hasCoordinates(1, 0));
    Range a, b, zero;
    a.setXYWH(0, 0, 10, 10);
    b.setXYWH(9, 5, 10, 10);
    EXPECT_TRUE(a.hasIntersection(b));
    EXPECT_TRUE(b.hasIntersection(a));
    b.setXYWH(10, 5, 10, 10);
    EXPECT_FALSE(a.hasIntersection(b));
    zero.setXYWH(2, 2, 0, 5);
    EXPECT_FALSE(zero.hasIntersection(zero));
    EXPECT_FALSE(a.hasIntersection(zero));
    EXPECT_TRUE(zero.isEmpty());
    a.setEmpty();
    a.adjustEnd();
    EXPECT_EQ(a.x2, -1);
    EXPECT_EQ(a.y2, -1);
    EXPECT_TRUE(a.isEmpty());
}

TEST(MnemonicTest, MarkerIsRemovedAndTheLetterFound)
{
    struct Case {
        const char *text;
        size_t size;
        const char *buffer;
        int result;
        int mnemonicAt;   // offset in text, -1 none
    } cases[] = {
        {"E&xit", 300, "Exit", 1, 2},   {"Exit", 300, "Exit", 0, -1}, {"&Open &Save", 300, "Open &Save", 1, 1},
        {"Trail&", 300, "Trail", 1, 6}, {"Ab&cdef", 4, "Ab", 1, 3},   {"Abcdef&g", 4, "Abc", 1, 7},
    };
    for (const Case &c : cases) {
        char buffer[301];
        std::memset(buffer, 'z', sizeof buffer);
        const char *mnemonic = nullptr;
        EXPECT_EQ(MotUtilPrepareMnemonic(c.text, '&', buffer, c.size, &mnemonic), c.result) << c.text;
        EXPECT_STREQ(buffer, c.buffer) << c.text;
        EXPECT_EQ(buffer[c.size], 'z') << c.text;
        EXPECT_EQ(mnemonic, c.mnemonicAt < 0 ? nullptr : c.text + c.mnemonicAt) << c.text;
    }
    char buffer[300];
    const char *m = nullptr;
    EXPECT_EQ(MotUtilPrepareMnemonic(nullptr, '&', buffer, &m), 0);
    EXPECT_EQ(MotUtilPrepareMnemonic("a&b", '&', nullptr, &m), 0);
    EXPECT_EQ(MotUtilPrepareMnemonic("a&b", '&', buffer, &m), 1);
    EXPECT_STREQ(buffer, "ab");
}

TEST(BoundedCopyTest, CutsAtTheBufferAndACharacterBoundary)
{
    char b[8];
    EXPECT_EQ(MotUtilCopyBounded(b, sizeof b, "abcdefghij"), 7u);
    EXPECT_STREQ(b, "abcdefg");
    EXPECT_EQ(MotUtilCopyBounded(b, sizeof b, nullptr), 0u);
    EXPECT_STREQ(b, "");
    if (std::setlocale(LC_CTYPE, "C.UTF-8")) {
        nlsFillVector(&nls, NLS_KIND_MBCS);
        ModeGuard mode(NLS_KIND_MBCS);
        // "aé€" is 1 + 2 + 3 bytes: 5 bytes of room hold only "aé".
        char small[6];
        EXPECT_EQ(MotUtilCopyBounded(small, sizeof small, "a\xc3\xa9\xe2\x82\xac"), 3u);
        EXPECT_STREQ(small, "a\xc3\xa9");
        nlsFillVector(&nls, NLS_KIND_SBCS);
        std::setlocale(LC_CTYPE, "C");
    }
}

using DrawingUtilTest = GuiTest;

TEST_F(DrawingUtilTest, DefaultFontOfALabel)
{
    Widget shell = XtAppCreateShell("font", "hvk", topLevelShellWidgetClass, hvGuiDisplay(), nullptr, 0);
    Widget label = XmCreateLabel(shell, (char *)"fontLabel", nullptr, 0);
    short width = 0, height = 0, ascent = 0, descent = 0;
    XFontSet set = (XFontSet)1;
    XFontStruct *font = GetDefaultFont(label, &width, &height, nullptr, nullptr, &ascent, &descent, &set);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, ascent + descent);
    EXPECT_EQ(height, 13);
    EXPECT_EQ(GetDefaultFont(nullptr, &width, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    XtDestroyWidget(shell);
}

TEST_F(DrawingUtilTest, SingleByteStringsAreDrawnAndMeasuredWithTheFont)
{
    ModeGuard mode(NLS_KIND_SBCS);
    DrawTarget t;
    EXPECT_EQ(MotUtilTextWidth(&t.context, "Hello"), 30);
    EXPECT_EQ(t.inked(), 0);
    MotUtilDrawString(&t.context, 2, 14, "Hello");
    EXPECT_GT(t.inked(), 20);
    // Without a font (an Xft rendition): the average width per character.
    t.context.font = nullptr;
    EXPECT_EQ(MotUtilTextWidth(&t.context, "Hello"), 5 * hvGuiApp()->getAverageCharWidth());
    EXPECT_EQ(MotUtilTextWidth(nullptr, "x"), 0);
}

TEST_F(DrawingUtilTest, MultibyteModesNeedAFontSetAndModeFourCountsAsThree)
{
    for (uint32 m : {uint32(NLS_KIND_MBCS), uint32(NLS_KIND_SBCS_PLAIN), uint32(NLS_KIND_WIDE)}) {
        ModeGuard mode(m);
        DrawTarget t;
        MotUtilDrawString(&t.context, 2, 14, "Hello");
        EXPECT_EQ(t.inked(), 0) << "no font set, nothing drawn, mode " << m;
        EXPECT_EQ(MotUtilTextWidth(&t.context, "Hello"), 30) << m;
        char **missing = nullptr;
        int nmissing = 0;
        char *def = nullptr;
        XFontSet set = XCreateFontSet(hvGuiDisplay(), "-*-fixed-medium-r-normal--13-*", &missing, &nmissing, &def);
        if (missing)
            XFreeStringList(missing);
        ASSERT_NE(set, nullptr);
        t.context.fontSet = set;
        // Measured through the font set, whose font may differ from the label's.
        EXPECT_EQ(MotUtilTextWidth(&t.context, "Hello"), XmbTextEscapement(set, "Hello", 5)) << m;
        MotUtilDrawString(&t.context, 2, 14, "Hello");
        EXPECT_GT(t.inked(), 20) << m;
        XFreeFontSet(hvGuiDisplay(), set);
    }
    ModeGuard other(9);
    DrawTarget t;
    EXPECT_EQ(MotUtilTextWidth(&t.context, "Hello"), 1);
}
