// The row-drawing engines read back pixel by pixel: expand boxes, connector lines, selection symbols at their shifted place, the excluded colour and the sort triangle.
#include "test/gui/guitest.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "client/unx/motif/tree/dlistdraw.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "test/client/comgui/treefix.h"

namespace {
// An off-screen pixmap with its own drawing context. The constructor paints all of it with palette
// entry 0, so a test can read pixel(0) as "nothing was drawn here".
class Canvas {
public:
    Canvas(int w, int h) : width(w), height(h), ctx(hvGuiApp())
    {
        Display *d = hvGuiDisplay();
        // The pixmap takes the application's depth, so the palette's pixel values can be drawn and
        // read back unchanged. The GC is created for this pixmap because X requires both to have
        // the same depth.
        pixmap = XCreatePixmap(d, DefaultRootWindow(d), unsigned(w), unsigned(h), unsigned(hvGuiApp()->getDepth()));
        ctx.drawable = pixmap;
        ctx.gc = XCreateGC(d, pixmap, 0, nullptr);
        // Without a loaded font the GC keeps its default one.
        if (ctx.font)
            XSetFont(d, ctx.gc, ctx.font->fid);
        // A new pixmap has undefined contents, so the fill must come before any drawing or pixel
        // check.
        Range all;
        all.setXYWH(0, 0, w, h);
        DListDrawingEngineBase::FillRect(&all, unsigned(pixel(0)), &ctx);
    }
    ~Canvas()
    {
        XFreeGC(hvGuiDisplay(), ctx.gc);
        XFreePixmap(hvGuiDisplay(), pixmap);
    }
    static unsigned long pixel(int i) { return hvGuiApp()->getPixelForIndex(i); }
    unsigned long at(int x, int y)
    {
        // Drawing requests wait in Xlib's buffer. XSync sends them and waits until the server has
        // carried them out, so the pixel read afterwards is the finished one.
        XSync(hvGuiDisplay(), False);
        return hvGuiPixel(pixmap, x, y);
    }
    // Fetches the rectangle in one request and searches it locally, which is much cheaper than
    // calling at() for each pixel. The rectangle must lie inside the pixmap, or XGetImage fails
    // with BadMatch.
    bool anyInRect(int x, int y, int w, int h, unsigned long p)
    {
        XSync(hvGuiDisplay(), False);
        XImage *img = XGetImage(hvGuiDisplay(), pixmap, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        bool found = false;
        for (int j = 0; j < h && !found; j++)
            for (int i = 0; i < w && !found; i++)
                found = XGetPixel(img, i, j) == p;
        XDestroyImage(img);
        return found;
    }
    int width, height;
    MotifDrawingContext ctx;
    Pixmap pixmap;
};

class DrawTest : public GuiTest {};
}  // namespace

TEST_F(DrawTest, ExpandBoxesShowPlusMinusOrNothing)
{
    const int h = 20;
    // One pixel is enough here: this canvas only supplies a context for measuring the font, before
    // the real canvases exist.
    Canvas probe(1, 1);
    int f = DListDrawingEngineBase::fontHeight(&probe.ctx);
    ViewRect box = viewExpandBox(0, 0, h, f, 1);
    // The centre lies on both the plus and the minus; upper lies on the same column but above the
    // horizontal stroke, so only a plus colours it. For a box 11 wide at y 4, cy is 9 and upper is
    // 4 + 2 + 1 = 7.
    int b = box.w, cx = box.x + b / 2, cy = box.y + b / 2, upper = box.y + b / 5 + 1;
    struct Case {
        int collapsable, expanded;
        bool centre, vertical;
    } cases[] = {{1, 0, true, true}, {1, 1, true, false}, {0, 0, false, false}};
    for (const Case &c : cases) {
        // Each case gets a fresh canvas, as a plus left from the case before would spoil the check
        // for a minus.
        Canvas canvas(200, h);
        DListDrawingDirectory e;
        DDrawOptions o;
        o.nestingLevel = 1;
        o.collapsable = c.collapsable;
        o.expanded = c.expanded;
        Range row;
        row.setXYWH(0, 0, 200, h);
        e.ciDrawDirectoryLines(row, &canvas.ctx, &o);
        SCOPED_TRACE(std::to_string(c.collapsable) + " " + std::to_string(c.expanded));
        EXPECT_EQ(c.centre ? Canvas::pixel(1) : Canvas::pixel(0), canvas.at(cx, cy));
        EXPECT_EQ(c.vertical ? Canvas::pixel(1) : Canvas::pixel(0), canvas.at(cx, upper));
        // The box's frame is always there.
        EXPECT_EQ(Canvas::pixel(1), canvas.at(box.x, cy));
        // A top-level row without a later sibling draws no connector.
        int x0 = viewConnectorX(0, h, f, 0);
        // Rows 1 and 18 are close to the top and bottom edges, so both halves of a connector would
        // be noticed.
        EXPECT_EQ(Canvas::pixel(0), canvas.at(x0, 1));
        EXPECT_EQ(Canvas::pixel(0), canvas.at(x0, h - 2));
    }
}

TEST_F(DrawTest, LevelTwoDrawsAnLAndAContinuingLineWithALaterSibling)
{
    const int h = 20;
    for (bool later : {false, true}) {
        Canvas canvas(200, h);
        int f = DListDrawingEngineBase::fontHeight(&canvas.ctx);
        DListDrawingDirectory e;
        DDrawOptions o;
        o.nestingLevel = 2;
        // The value 2 is 1 << 1, the bit of depth 1. Bit 0 stays clear, which the depth 0 check at
        // the end relies on.
        if (later)
            o.ancestorLines[0] = 2;   // depth 1: a later sibling follows
        Range row;
        row.setXYWH(0, 0, 200, h);
        e.ciDrawDirectoryLines(row, &canvas.ctx, &o);
        int x1 = viewConnectorX(0, h, f, 1);
        SCOPED_TRACE(later);
        // Four points trace the shape: upper stroke at y 1, corner at y 10, the arm to the right
        // of the corner, and the lower stroke at y 18, which exists only with a later sibling.
        EXPECT_EQ(Canvas::pixel(1), canvas.at(x1, 1));
        EXPECT_EQ(Canvas::pixel(1), canvas.at(x1, h / 2));
        EXPECT_EQ(Canvas::pixel(1), canvas.at(x1 + f / 4, h / 2));
        EXPECT_EQ(later ? Canvas::pixel(1) : Canvas::pixel(0), canvas.at(x1, h - 2));
        // Depth 0 has no bit: no line there.
        EXPECT_EQ(Canvas::pixel(0), canvas.at(viewConnectorX(0, h, f, 0), h - 2));
    }
}

TEST_F(DrawTest, SelectionSymbolsOfA20PixelRowSitTwoPixelsFurther)
{
    const int h = 20;
    Canvas canvas(100, h);
    DListDrawingBaseNode e;
    Range row;
    row.setXYWH(0, 0, 100, h);
    e.ciDrawSelectionSymbol(&row, &canvas.ctx, SEL_ALL);
    Pixmap icon = e.getSelectionPixmap(SEL_ALL);
    ASSERT_NE(0u, icon);
    XImage *img = XGetImage(hvGuiDisplay(), icon, 0, 0, 12, 12, AllPlanes, ZPixmap);
    ASSERT_NE(nullptr, img);
    // Nominal place h/10 = 2, plus (16 - 12) / 2 = 2.
    int mismatches = 0;
    // Icon pixel (0,0) is expected at canvas (4,4) and (11,11) at (15,15).
    for (int j = 0; j < 12; j++)
        for (int i = 0; i < 12; i++)
            mismatches += XGetPixel(img, i, j) != canvas.at(4 + i, 4 + j);
    XDestroyImage(img);
    EXPECT_EQ(0, mismatches);
    // The four states have four different pictures.
    for (int a = 0; a < 4; a++)
        for (int b = a + 1; b < 4; b++) {
            // The row is 100 wide and these canvases only 20; X clips what falls outside, and the
            // symbol ends at x 15.
            Canvas ca(20, h), cb(20, h);
            DListDrawingBaseNode ea, eb;
            ea.ciDrawSelectionSymbol(&row, &ca.ctx, hvSelState_t(a));
            eb.ciDrawSelectionSymbol(&row, &cb.ctx, hvSelState_t(b));
            int differ = 0;
            // The same 12 by 12 square as above, 4 to 15 in both directions. One differing pixel
            // is enough for each of the six pairs.
            for (int j = 4; j < 16; j++)
                for (int i = 4; i < 16; i++)
                    differ += ca.at(i, j) != cb.at(i, j);
            EXPECT_GT(differ, 0) << a << " " << b;
        }
}

TEST_F(DrawTest, ExcludedFileInEntryFourAndTheSortTriangle)
{
    const int h = 20;
    ScriptTree t;
    void *v = t.volume(nullptr, "/fs");
    void *file = t.file(v, "/excluded.txt", 10);
    DcgBaseNode *data = t.cgGetDataItem(file);
    DcgColumnHeaderList cols;
    cols.setSortedMode(1);
    ASSERT_EQ(0, cols.cgAddColumn(new DcgColHeadItem("Name", 180, HV_SORT_ASCENDING, CG_COL_NAME, 1)));
    for (int excluded : {0, 1}) {
        Canvas canvas(200, h);
        DListDrawingFile e;
        DDrawOptions o;
        o.inFileList = 1;
        o.excluded = excluded;
        Range row;
        row.setXYWH(0, 0, 200, h);
        e.ciDrawCellContents(data, row, &o, &canvas.ctx, &cols);
        // The search covers x 20 to 169 and leaves out the first 20 columns, so a selection symbol
        // there cannot count as text. The two checks together demand one colour and rule out the
        // other.
        EXPECT_EQ(excluded == 1, canvas.anyInRect(h, 0, 150, h, Canvas::pixel(4))) << excluded;
        EXPECT_EQ(excluded == 0, canvas.anyInRect(h, 0, 150, h, Canvas::pixel(1))) << excluded;
    }
    // The sorted column of a sorted list gets the triangle in entry 6, pointing down when ascending.
    cols.setSortedItem(CG_COL_NAME);
    for (int type : {HV_SORT_ASCENDING, HV_SORT_DESCENDING}) {
        // The iterator must be primed again in each round, so that the next column is the first
        // and only one; its sort direction is then changed in place.
        cols.cgPrimeIterator();
        cols.cgGetNextColumn()->sortType = type;
        Canvas canvas(200, h);
        Range r;
        r.setXYWH(0, 0, 200, h);
        ciDrawColumnHeaderContents(nullptr, &r, 0, &canvas.ctx, &cols);
        // Works out the triangle's size for this row: 20 / 3 - 1 = 5, made even gives 4. The rows
        // checked below are then 10 - 4 + 1 = 7 and 10 + 4 - 1 = 13.
        int tri = h / 3 - 1;
        tri -= tri % 2;
        EXPECT_TRUE(canvas.anyInRect(2, 0, tri + 1, h, Canvas::pixel(6)));
        // Down: wide at the top; up: wide at the bottom.
        int top = h / 2 - tri + 1, bottom = h / 2 + tri - 1;
        // Column 3 is near the triangle's left end, where only its wide side reaches.
        EXPECT_EQ(type == HV_SORT_ASCENDING, canvas.at(3, top) == Canvas::pixel(6)) << type;
        EXPECT_EQ(type == HV_SORT_DESCENDING, canvas.at(3, bottom) == Canvas::pixel(6)) << type;
    }
    // Without the sorted mode (the tree view) no triangle.
    cols.setSortedMode(0);
    // The column is still the sorted item and still descending from the last round, so only the
    // switched-off mode can keep the triangle away.
    Canvas plain(200, h);
    Range r;
    r.setXYWH(0, 0, 200, h);
    ciDrawColumnHeaderContents(nullptr, &r, 0, &plain.ctx, &cols);
    EXPECT_FALSE(plain.anyInRect(0, 0, 20, h, Canvas::pixel(6)));
}

// A file space is shown by its whole name ("/dev/shm"); directories and files without the
// delimiter that joins them to their parent; "/" stays "/".
TEST_F(DrawTest, FileSpacesKeepTheirLeadingSlash)
{
    ScriptTree t;
    void *machine = t.machine("host");
    void *root = t.volume(machine, "/");
    void *shm = t.volume(machine, "/dev/shm");
    void *dir = t.dir(shm, "/dev/shm");
    void *file = t.file(dir, "/a.txt", 1);
    // The file space and the directory below it carry the same name, so the differing results can
    // only come from the kind of node.
    const struct {
        void *node;
        const char *shown;
    } cases[] = {{root, "/"}, {shm, "/dev/shm"}, {dir, "dev/shm"}, {file, "a.txt"}};
    for (const auto &c : cases) {
        char out[64];
        DListDrawingFile::cellText(t.cgGetDataItem(c.node), CG_COL_NAME, 0, out, sizeof out);
        EXPECT_STREQ(out, c.shown) << int(t.cgGetDataItem(c.node)->nodeType) << t.cgGetDataItem(c.node)->name;
    }
    // In the tree the file space's row draws the "/" too: its text ends further right than the
    // directory's of the same name.
    auto rightmost = [&](void *node) {
        const int h = 20, w = 300;
        Canvas canvas(w, h);
        // Both nodes are drawn by the same engine with the same options, which leaves the node
        // itself as the only difference.
        DListDrawingVolume e;
        DDrawOptions o;
        Range row;
        row.setXYWH(0, 0, w, h);
        e.ciDrawCellContents(t.cgGetDataItem(node), row, &o, &canvas.ctx, nullptr);
        // Scans one-pixel columns from the right edge; the first with a pixel in entry 1 is where
        // the text ends.
        for (int x = w - 1; x >= 0; x--)
            if (canvas.anyInRect(x, 0, 1, h, Canvas::pixel(1)))
                return x;
        // An empty row gives -1, so a file space that drew nothing would fail the comparison.
        return -1;
    };
    EXPECT_GT(rightmost(shm), rightmost(dir));
}
