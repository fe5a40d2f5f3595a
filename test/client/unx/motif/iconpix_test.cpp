// Tests of icon pixmaps: own size, fitted and exact sizes, transparency, the default icon and refused sizes.
#include "test/gui/guitest.h"
#include <X11/Xlib.h>
#include "client/unx/motif/framework/motutil.h"

namespace {
struct PixmapGuard {
    Pixmap p;
    ~PixmapGuard()
    {
        if (p)
            XFreePixmap(hvGuiDisplay(), p);
    }
};
int depth() { return hvGuiApp()->getDepth(); }
}  // namespace

using IconPixmapTest = GuiTest;

TEST_F(IconPixmapTest, OwnSizeShowsEveryIndexInTheApplicationsColours)
{
    int w = 0, h = 0;
    PixmapGuard p{MotUtilIconToPixmap("backup", hvGuiApp(), depth(), &w, &h)};
    ASSERT_NE(p.p, 0u);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 40);
    Icon icon("backup", char(0));
    XImage *image = XGetImage(hvGuiDisplay(), p.p, 0, 0, 40, 40, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++)
            ASSERT_EQ(XGetPixel(image, x, y), hvGuiApp()->getPixelForIndex(int(icon.GetIconPoint(x, y)))) << x << "," << y;
    XDestroyImage(image);
}

TEST_F(IconPixmapTest, FittedAndExactSizes)
{
    struct Case {
        const char *name;
        int rw, rh, mode, w, h;
    } cases[] = {
        {"backup", 24, 24, 0, 24, 24}, {"backup", 20, 40, 0, 20, 20},  {"drive", 24, 24, 0, 24, 24},
        {"qorsplsh", 206, 90, 0, 206, 45}, {"backup", 30, 10, 1, 30, 10}, {"backup", 30, 10, 7, 30, 10},
        {"backup", 0, 0, 0, 40, 40},   {"backup", -5, 20, 1, 40, 20},   {"backup", 1000, 1, 0, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.rw) + "x" + std::to_string(c.rh));
        int w = 0, h = 0;
        PixmapGuard p{MotUtilIconToPixmap(c.name, hvGuiApp(), depth(), c.rw, c.rh, MotifIconConvertMode_t(c.mode), &w, &h, 0, 0)};
        ASSERT_NE(p.p, 0u);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        Window root;
        int x, y;
        unsigned pw, ph, border, pd;
        XGetGeometry(hvGuiDisplay(), p.p, &root, &x, &y, &pw, &ph, &border, &pd);
        EXPECT_EQ(int(pw), c.w);
        EXPECT_EQ(int(ph), c.h);
    }
}

TEST_F(IconPixmapTest, DoubledIconCoversTwoByTwoPixelsAndTransparencyTakesTheBackground)
{
    for (const char *name : {"drive", "file"}) {
        SCOPED_TRACE(name);
        Icon icon(name, char(0));
        ASSERT_EQ(icon.width, 12);
        const unsigned long background = 0x123456;
        for (char transparent : {char(0), char(1)}) {
            int w, h;
            PixmapGuard p{MotUtilIconToPixmap(name, hvGuiApp(), depth(), 24, 24, MotifIconConvertFit, &w, &h, transparent, background)};
            ASSERT_NE(p.p, 0u);
            XImage *image = XGetImage(hvGuiDisplay(), p.p, 0, 0, 24, 24, AllPlanes, ZPixmap);
            ASSERT_NE(image, nullptr);
            int transparentSeen = 0;
            for (int y = 0; y < 12; y++)
                for (int x = 0; x < 12; x++) {
                    unsigned index = icon.GetIconPoint(x, y);
                    unsigned long want = index == 0 && transparent ? background : hvGuiApp()->getPixelForIndex(int(index));
                    transparentSeen += index == 0;
                    for (int k = 0; k < 4; k++)
                        ASSERT_EQ(XGetPixel(image, 2 * x + k % 2, 2 * y + k / 2), want) << x << "," << y;
                }
            EXPECT_GT(transparentSeen, 0);
            XDestroyImage(image);
        }
    }
}

TEST_F(IconPixmapTest, MissingNameShowsTheQuestionMarkAtItsOwnSize)
{
    int w = 0, h = 0;
    PixmapGuard p{MotUtilIconToPixmap("no-such-icon", hvGuiApp(), depth(), &w, &h)};
    ASSERT_NE(p.p, 0u);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    Icon *mark = Icon::IconLoadDefaultIcon();
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            ASSERT_EQ(hvGuiPixel(p.p, x, y), hvGuiApp()->getPixelForIndex(mark->GetIconPoint(x, y) ? 1 : 0)) << x << "," << y;
    // A bitmap is not scaled, and the size reported is the one it has.
    PixmapGuard q{MotUtilIconToPixmap("no-such-icon", hvGuiApp(), depth(), 32, 32, MotifIconConvertExact, &w, &h, 1, 0)};
    ASSERT_NE(q.p, 0u);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
}

TEST_F(IconPixmapTest, RefusedSizesGiveNoPixmapAndNoXError)
{
    int w = -1, h = -1;
    EXPECT_EQ(MotUtilIconToPixmap("backup", hvGuiApp(), depth(), 5000, 5000, MotifIconConvertExact, &w, &h, 0, 0), 0u);
    EXPECT_EQ(MotUtilIconToPixmap("backup", hvGuiApp(), depth(), 8000, 8000, MotifIconConvertFit, &w, &h, 0, 0), 0u);
    EXPECT_EQ(MotUtilIconToPixmap("backup", hvGuiApp(), depth(), 10000, 10000, MotifIconConvertExact, &w, &h, 0, 0), 0u);
    EXPECT_EQ(MotUtilIconToPixmap("backup", hvGuiApp(), depth(), 10000, 10000, MotifIconConvertFit, &w, &h, 0, 0), 0u);
    // A depth the screen does not have: the server refuses it, the trap keeps the error.
    EXPECT_EQ(MotUtilIconToPixmap("backup", hvGuiApp(), 13, &w, &h), 0u);
    w = h = 77;
    EXPECT_EQ(MotUtilIconToPixmap("backup", nullptr, depth(), &w, &h), 0u);
    EXPECT_EQ(MotUtilIconToPixmap("backup", nullptr, depth(), 10, 10, MotifIconConvertFit, &w, &h, 0, 0), 0u);
    EXPECT_EQ(w, 77);
    EXPECT_EQ(h, 77);
}

TEST_F(IconPixmapTest, RgbBelowDepthTwentyFourIsForegroundWhereDark)
{
    Icon rgb(ICON_RGB, 2, 1);
    rgb.SetIconPoint(0, 0, 0xc8641e);   // mean 110
    rgb.SetIconPoint(1, 0, 0xc8c81e);   // mean 143
    PixmapGuard p{rgb.copyRgbToPixmap(hvGuiDisplay(), hvGuiApp()->getRootWindow(), 1, 0, 1)};
    ASSERT_NE(p.p, 0u);
    EXPECT_EQ(hvGuiPixel(p.p, 0, 0), 1u);
    EXPECT_EQ(hvGuiPixel(p.p, 1, 0), 0u);
    PixmapGuard q{rgb.copyRgbToPixmap(hvGuiDisplay(), hvGuiApp()->getRootWindow(), 0, 1, 24)};
    ASSERT_NE(q.p, 0u);
    EXPECT_EQ(hvGuiPixel(q.p, 0, 0), 0xc8641eu);
}
