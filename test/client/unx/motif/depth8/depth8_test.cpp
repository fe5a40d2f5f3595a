// Tests of the shared-colormap mode on an 8-bit PseudoColor display: cells, palette, pixmaps, destruction.
#include "test/gui/guitest.h"
#include <X11/Xlib.h>
#include <set>
#include <vector>
#include "client/unx/motif/motutil.h"
#include "client/unx/motif/motxerr.h"

using SharedColourTest = GuiTest;

TEST_F(SharedColourTest, TwentyReadWriteCellsHoldThePalette)
{
    MotifApplication *app = hvGuiApp();
    ASSERT_EQ(app->getDepth(), 8);
    EXPECT_EQ(app->isTrueColor(), 0);
    EXPECT_EQ(app->getAllocatedCells(), 20);
    EXPECT_EQ(app->getColormap(), DefaultColormap(hvGuiDisplay(), app->getScreenNumber()));
    std::set<unsigned long> cells;
    for (int i = 2; i <= 21; i++)
        cells.insert(app->getPixelForIndex(i));
    EXPECT_EQ(cells.size(), 20u);
    EXPECT_EQ(app->getPixelForIndex(22), 0u);
    struct Case {
        int index;
        unsigned short r, g, b;
    } cases[] = {{2, 0, 0, 0}, {4, 0xff00, 0, 0}, {12, 0xaa00, 0xaa00, 0xaa00}, {19, 0, 0, 0x8000}, {20, 0, 0, 0}, {21, 0, 0, 0}};
    for (const Case &c : cases) {
        XColor colour;
        colour.pixel = app->getPixelForIndex(c.index);
        XQueryColor(hvGuiDisplay(), app->getColormap(), &colour);
        // The server keeps 8 bits of each component.
        EXPECT_EQ(colour.red >> 8, c.r >> 8) << c.index;
        EXPECT_EQ(colour.green >> 8, c.g >> 8) << c.index;
        EXPECT_EQ(colour.blue >> 8, c.b >> 8) << c.index;
    }
}

TEST_F(SharedColourTest, PixmapsTakeTheSharedCells)
{
    MotifApplication *app = hvGuiApp();
    int w, h;
    Pixmap p = MotUtilIconToPixmap("backup", app, 8, &w, &h);
    ASSERT_NE(p, 0u);
    Icon icon("backup", char(0));
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 40; x += 3)
            ASSERT_EQ(hvGuiPixel(p, x, y), app->getSharedPixels()[icon.GetIconPoint(x, y)]) << x << "," << y;
    XFreePixmap(hvGuiDisplay(), p);
}

TEST_F(SharedColourTest, DestructionReturnsExactlyTheCellsItGot)
{
    std::string out;
    ASSERT_EQ(hvGuiRunChild({HV_APPPROBE, "cells"}, "", &out), 0);
    EXPECT_EQ(out, "truecolor 0 cells 20\nerrors 0\nrefused 20\n");

    // Leave the child only five free cells: it stops allocating there and returns only those.
    Display *d = hvGuiDisplay();
    Colormap cmap = DefaultColormap(d, DefaultScreen(d));
    std::vector<unsigned long> taken;
    {
        MotifXErrorTrap trap(d);
        for (;;) {
            unsigned long pixel;
            if (!XAllocColorCells(d, cmap, False, nullptr, 0, &pixel, 1) || trap.sync() != 0)
                break;
            taken.push_back(pixel);
        }
    }
    ASSERT_GE(taken.size(), 5u);
    XFreeColors(d, cmap, taken.data(), 5, 0);
    XSync(d, False);
    ASSERT_EQ(hvGuiRunChild({HV_APPPROBE, "cells"}, "", &out), 0);
    EXPECT_EQ(out, "truecolor 0 cells 5\nerrors 0\nrefused 5\n");
    XFreeColors(d, cmap, taken.data() + 5, int(taken.size() - 5), 0);
}
