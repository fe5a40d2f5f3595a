// Tests of the icon demo window in-process: what it shows, at which sizes, in which colours, with no missing text.
#include "test/gui/guitest.h"
#include "test/tools/icondemo/icondemo.h"
#include <Xm/Xm.h>
#include <map>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/framework/icon/icon.h"
#include "client/unx/motif/framework/icon/iconlib.h"
#include "client/unx/motif/framework/motmsg.h"
#include "test/gui/doubles/doubles.h"

namespace {
class IconDemoTest : public GuiTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hvGuiOpenCatalogue());
        // Needed before a test builds its window, since the constructor already fetches the title
        // through MotifMessage.
        MotifMessageSetFunction(dUnxTextGetCB, hvGuiApp());
    }
    void TearDown() override
    {
        // The text function goes before the catalogue it answers from is closed; the base class
        // cleans up last.
        MotifMessageSetFunction(nullptr, nullptr);
        hvGuiCloseCatalogue();
        GuiTest::TearDown();
    }
};

// Walks the library by itself, giving the test a list to compare with the window's that does not
// come from the window.
std::vector<std::string> imageNames()
{
    std::vector<std::string> out;
    IconLibrary *lib = IconLibrary::IconLibSearchOpen(0);
    char name[ICON_NAME_SIZE];
    int type, size;
    while (lib && lib->IconLibSearchNext(name, &type, &size))
        out.push_back(name);
    IconLibrary::IconLibSearchClose(lib);
    return out;
}
}  // namespace

TEST_F(IconDemoTest, ShowsEveryPictureInImageOrderThenTheMarkAndTheSizedBackups)
{
    IconDemoWindow window(hvGuiApp());
    window.showAndSettle();
    std::vector<std::string> names = imageNames();
    ASSERT_EQ(names.size(), 80u);
    const std::vector<IconDemoPicture> &shown = window.pictures();
    // An assertion rather than an expectation, because the loops below index up to shown[84].
    ASSERT_EQ(shown.size(), 85u);
    for (size_t i = 0; i < names.size(); i++) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(shown[i].cell, names[i]);
        Icon icon(names[i].c_str(), char(0));
        EXPECT_EQ(shown[i].width, icon.width);
        EXPECT_EQ(shown[i].height, icon.height);
        // Each picture has its name beneath it.
        Widget caption = hvGuiFind(window.shell(), ("*" + names[i] + ".caption").c_str());
        ASSERT_NE(caption, nullptr);
        // XtVaGetValues hands out a copy of the label's compound string, and XmStringUnparse
        // allocates the text; both are the caller's to free.
        XmString s = nullptr;
        XtVaGetValues(caption, XmNlabelString, &s, nullptr);
        char *text = (char *)XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL);
        EXPECT_STREQ(text, names[i].c_str());
        XtFree(text);
        XmStringFree(s);
    }
    struct Extra {
        const char *cell;
        // The sizes are those of the results, not of the requests: fit20x40 comes out as 20x20.
        // The order must match the constructor's calls of add.
        int w, h;
    } extras[] = {{"missing", 16, 16}, {"fit24x24", 24, 24}, {"fit20x40", 20, 20}, {"exact80x80", 80, 80}, {"exact24x40", 24, 40}};
    for (size_t i = 0; i < 5; i++) {
        const IconDemoPicture &p = shown[80 + i];
        EXPECT_EQ(p.cell, extras[i].cell);
        EXPECT_EQ(p.width, extras[i].w) << p.cell;
        EXPECT_EQ(p.height, extras[i].h) << p.cell;
    }
    // Every picture label is exactly its pixmap and lies on the screen.
    for (const IconDemoPicture &p : shown) {
        Range r = hvGuiWhere(p.label);
        EXPECT_EQ(r.width, p.width) << p.cell;
        EXPECT_EQ(r.height, p.height) << p.cell;
        EXPECT_GE(r.x1, 0) << p.cell;
        // The range's ends are inclusive, so 1279 and 1023 are the last column and row of a
        // 1280x1024 screen.
        EXPECT_LE(r.x2, 1279) << p.cell;
        EXPECT_LE(r.y2, 1023) << p.cell;
    }
    EXPECT_TRUE(hvGuiMissingTexts(window.shell()).empty());
}

TEST_F(IconDemoTest, PicturesOnTheScreenAreThePaletteColoursOfTheirIndexes)
{
    IconDemoWindow window(hvGuiApp());
    window.showAndSettle();
    MotifApplication *app = hvGuiApp();
    // The pointers lead into the window's own vector; they stay valid because nothing is added
    // after construction and the window outlives the map.
    std::map<std::string, const IconDemoPicture *> byCell;
    for (const IconDemoPicture &p : window.pictures())
        byCell[p.cell] = &p;
    for (const char *name : {"backup", "drive", "qorsplsh", "lightneu"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(byCell.count(name));
        Window w = XtWindow(byCell[name]->label);
        Icon icon(name, char(0));
        // Reads what is really on the screen, which needs a viewable window; showAndSettle has
        // waited for that and for the first drawing.
        XImage *image = XGetImage(hvGuiDisplay(), w, 0, 0, unsigned(icon.width), unsigned(icon.height), AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        int coloured = 0;
        for (int y = 0; y < icon.height; y++)
            for (int x = 0; x < icon.width; x++) {
                unsigned index = icon.GetIconPoint(x, y);
                // Compares raw pixel values for every index, 0 and 1 included, so the test holds
                // at any depth without knowing the RGB colours.
                ASSERT_EQ(XGetPixel(image, x, y), app->getPixelForIndex(int(index))) << x << "," << y;
                // Counts the pixels beyond background and foreground; an icon drawn with those two
                // alone would fail the check after the loops.
                coloured += index >= 2;
            }
        XDestroyImage(image);
        EXPECT_GT(coloured, 0);
    }
    // The mark's set bits are in the foreground.
    Window mark = XtWindow(byCell["missing"]->label);
    Icon *q = Icon::IconLoadDefaultIcon();
    // The default icon is treated as a 16x16 mask: any nonzero point must show the pixel of index
    // 1 and a zero point that of index 0.
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            ASSERT_EQ(hvGuiPixel(mark, x, y), app->getPixelForIndex(q->GetIconPoint(x, y) ? 1 : 0)) << x << "," << y;
}
