// Tests of the shared-colormap mode on an 8-bit PseudoColor display: cells, palette, pixmaps, destruction.
#include "test/gui/guitest.h"
#include <X11/Xlib.h>
#include <cerrno>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "client/unx/motif/framework/motutil.h"
#include "client/unx/motif/framework/motxerr.h"

namespace {
// The read/write cells a client could allocate now in the default colormap (taken one by one,
// then given back).
int freeCells(Display *d)
{
    Colormap cmap = DefaultColormap(d, DefaultScreen(d));
    std::vector<unsigned long> taken;
    {
        // When no cell is left the server answers with an error, and Xlib's default handler would
        // end the process; the trap collects it instead.
        MotifXErrorTrap trap(d);
        unsigned long pixel;
        // A request for several cells fails as a whole when too few are left, so single requests
        // are what finds the exact number.
        while (XAllocColorCells(d, cmap, False, nullptr, 0, &pixel, 1) && trap.sync() == 0)
            taken.push_back(pixel);
    }
    if (!taken.empty())
        XFreeColors(d, cmap, taken.data(), int(taken.size()), 0);
    // Xlib only queues the release. Without the round trip another client could ask for cells that
    // the server still counts as taken.
    XSync(d, False);
    return int(taken.size());
}

// The probe in "hold" mode: it keeps its application until its standard input ends.
struct HeldProbe {
    // While the child runs, in is the end that feeds its input and out the end that reads its
    // output; -1 marks a value that is not in use.
    pid_t pid = -1;
    int in = -1, out = -1;
    bool start()
    {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[0]);
            // The child must drop its copy of the writing end, or its own input would never end
            // when the parent closes the other copy.
            close(toChild[1]);
            close(fromChild[0]);
            close(fromChild[1]);
            setenv("DISPLAY", hvGuiDisplayName().c_str(), 1);
            execl(HV_APPPROBE, HV_APPPROBE, "hold", (char *)nullptr);
            // If the exec fails, _exit leaves without running the exit handlers or flushing the
            // buffers copied from the parent.
            _exit(127);
        }
        close(toChild[0]);
        // As long as the parent held this end open, reading the child's output would never reach
        // its end.
        close(fromChild[1]);
        in = toChild[1];
        out = fromChild[0];
        return pid > 0;
    }
    std::string line()
    {
        std::string text;
        char c;
        // Reading byte by byte takes nothing beyond the newline, so finish still gets all that
        // follows. A child that dies early gives an empty or partial line and no hang.
        while (read(out, &c, 1) == 1 && c != '\n')
            text += c;
        return text;
    }
    // Ends its input; the rest of its output and its status.
    int finish(std::string *rest)
    {
        // Closing the input is what lets the child stop, so it must come before the loop that
        // reads until the child's output ends.
        close(in);
        in = -1;
        char buffer[256];
        ssize_t n;
        while ((n = read(out, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                rest->append(buffer, size_t(n));
        close(out);
        out = -1;
        int status = 0;
        // The wait is repeated after a signal interrupts it, so the child is collected and does
        // not stay behind as a zombie.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        // A child killed by a signal has no exit status and gives -1, which no expected 0 can
        // match.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A failing ASSERT returns from the test early; the child is then still ended and collected
    // here. After finish the pid is -1 and nothing is left to do.
    ~HeldProbe()
    {
        std::string ignored;
        if (pid > 0)
            finish(&ignored);
    }
};
}  // namespace

using SharedColourTest = GuiTest;

TEST_F(SharedColourTest, EveryPaletteCellReadsBackItsColour)
{
    MotifApplication *app = hvGuiApp();
    // The values are 0xRRGGBB and entry k belongs to index k + 2, so the first entry, black, is
    // index 2 and the last, 0x000080, is index 19.
    const unsigned palette[18] = {0x000000, 0xffffff, 0xff0000, 0x00ff00, 0x0000ff, 0x00ffff, 0xff00ff, 0xffff00, 0x505050,
                                  0x808080, 0xaaaaaa, 0xff8080, 0x80ff80, 0x8080ff, 0x80ffff, 0xffff80, 0xff80ff, 0x000080};
    for (int k = 0; k < 18; k++) {
        XColor colour;
        colour.pixel = app->getPixelForIndex(k + 2);
        XQueryColor(hvGuiDisplay(), app->getColormap(), &colour);
        // Stored as component × 256; the server keeps the top 8 bits and answers them widened
        // (0xff00 reads back as 0xffff).
        EXPECT_EQ(colour.red >> 8, palette[k] >> 16 & 0xff) << k + 2;
        // The shift binds tighter than the mask: for 0xff8080, shifting by 8 gives 0xff80 and
        // masking leaves 0x80.
        EXPECT_EQ(colour.green >> 8, palette[k] >> 8 & 0xff) << k + 2;
        EXPECT_EQ(colour.blue >> 8, palette[k] & 0xff) << k + 2;
    }
}

TEST_F(SharedColourTest, AnotherClientSeesTheCellsTakenWhileTheApplicationRunsAndFreedAfter)
{
    Display *d = hvGuiDisplay();
    int before = freeCells(d);
    ASSERT_GE(before, 20);
    HeldProbe probe;
    ASSERT_TRUE(probe.start());
    // Reading this line also waits for the probe, so its cells are taken before they are counted.
    EXPECT_EQ(probe.line(), "truecolor 0 cells 20");
    EXPECT_EQ(freeCells(d), before - 20);
    std::string rest;
    EXPECT_EQ(probe.finish(&rest), 0);
    EXPECT_EQ(rest, "errors 0\n");
    EXPECT_EQ(freeCells(d), before);
}

TEST_F(SharedColourTest, RgbIconIsForegroundWhereDarkAndBackgroundWhereLight)
{
    MotifApplication *app = hvGuiApp();
    unsigned long fg = app->getPixelForIndex(1), bg = app->getPixelForIndex(0);
    ASSERT_NE(fg, bg);
    Icon rgb(ICON_RGB, 2, 1);
    // The two points differ only in the middle component, 100 against 200, which alone moves the
    // point across the limit between dark and light.
    rgb.SetIconPoint(0, 0, 200u << 16 | 100u << 8 | 30u);
    rgb.SetIconPoint(1, 0, 200u << 16 | 200u << 8 | 30u);
    Pixmap p = rgb.copyRgbToPixmap(hvGuiDisplay(), app->getRootWindow(), int(fg), int(bg), app->getDepth());
    ASSERT_NE(p, 0u);
    EXPECT_EQ(hvGuiPixel(p, 0, 0), fg);
    EXPECT_EQ(hvGuiPixel(p, 1, 0), bg);
    XFreePixmap(hvGuiDisplay(), p);
}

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
    // A set drops duplicates, so a size of 20 shows that no two indexes share a cell.
    EXPECT_EQ(cells.size(), 20u);
    EXPECT_EQ(app->getPixelForIndex(22), 0u);
    struct Case {
        int index;
        unsigned short r, g, b;
    } cases[] = {{2, 0, 0, 0}, {4, 0xff00, 0, 0}, {12, 0xaa00, 0xaa00, 0xaa00}, {19, 0, 0, 0x8000}, {20, 0, 0, 0}, {21, 0, 0, 0}};
    // Indexes 20 and 21 follow the 18 palette colours; they have cells of their own and read as
    // black.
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
    // Every third row and column from 0 to 39 gives 14 × 14 = 196 sampled points. The icon stores
    // colour indexes, so the pixmap must hold the pixel that the shared table gives for the index,
    // not the index itself.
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
    // The child has its own connection, so the five cells must really be free on the server before
    // it starts.
    XSync(d, False);
    ASSERT_EQ(hvGuiRunChild({HV_APPPROBE, "cells"}, "", &out), 0);
    EXPECT_EQ(out, "truecolor 0 cells 5\nerrors 0\nrefused 5\n");
    // The first five cells were given back above, and freeing them again would be an error, so
    // only those from the sixth on are released.
    XFreeColors(d, cmap, taken.data() + 5, int(taken.size() - 5), 0);
}
