// Shows every built-in picture in a window of labels, checks its texts and writes a screenshot.
#include "test/gui/guitest.h"
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <X11/Shell.h>
#include <vector>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motutil.h"
#include "test/gui/doubles/doubles.h"

using GalleryTest = GuiTest;

TEST_F(GalleryTest, EveryPictureShownWithCatalogueTexts)
{
    ASSERT_TRUE(hvGuiOpenCatalogue());
    MotifMessageSetFunction(dUnxTextGetCB, hvGuiApp());
    MotifApplication *app = hvGuiApp();
    Widget shell = XtAppCreateShell("gallery", "hvk", topLevelShellWidgetClass, hvGuiDisplay(), nullptr, 0);
    XtVaSetValues(shell, XmNx, 0, XmNy, 0, XmNtitle, MotifMessage(15322), nullptr);
    // Rows of pictures that wrap at the screen's width.
    Widget grid = XtVaCreateManagedWidget("grid", xmRowColumnWidgetClass, shell, XmNpacking, XmPACK_TIGHT,
                                          XmNorientation, XmHORIZONTAL, XmNwidth, 1000, XmNresizeWidth, False,
                                          XmNspacing, 6, nullptr);
    std::vector<Pixmap> pixmaps;
    IconLibrary *lib = IconLibrary::IconLibSearchOpen(0);
    ASSERT_NE(lib, nullptr);
    char name[ICON_NAME_SIZE];
    int type, size;
    while (lib->IconLibSearchNext(name, &type, &size)) {
        int w, h;
        // The banner at half size so that the gallery fits the screen.
        Pixmap p = std::string(name) == "qorsplsh"
                       ? MotUtilIconToPixmap(name, app, app->getDepth(), 206, 45, MotifIconConvertFit, &w, &h, 0, 0)
                       : MotUtilIconToPixmap(name, app, app->getDepth(), &w, &h);
        ASSERT_NE(p, 0u) << name;
        pixmaps.push_back(p);
        XtVaCreateManagedWidget(name, xmLabelWidgetClass, grid, XmNlabelType, XmPIXMAP, XmNlabelPixmap, p, nullptr);
    }
    IconLibrary::IconLibSearchClose(lib);
    XmString ok = XmStringCreateLocalized(MotifMessage(15641));
    XtVaCreateManagedWidget("res15641", xmLabelWidgetClass, grid, XmNlabelString, ok, nullptr);
    XmStringFree(ok);
    XtRealizeWidget(shell);
    hvGuiSettle();

    Widget backup = hvGuiFind(grid, "backup");
    ASSERT_NE(backup, nullptr);
    Range where = hvGuiWhere(backup);
    EXPECT_GT(where.width, 40);
    EXPECT_TRUE(hvGuiMissingTexts(shell).empty());
    // The scan finds each missing-text form, and a label named for its message but left empty;
    // an empty label of another name is no fault (a value not yet known).
    struct Case {
        const char *name, *text;
        size_t found;
    };
    for (const Case &c : {Case{"bad", "?123?", 1}, Case{"bad", "??15999??", 1}, Case{"bad", "??00020??", 1},
                          Case{"bad", "?????", 1}, Case{"res15999", "", 1}, Case{"res15641", "", 1},
                          Case{"value", "", 0}, Case{"res15641x", "", 0}, Case{"res15641", "OK", 0}}) {
        XmString s = XmStringCreateLocalized((char *)c.text);
        Widget w = XtVaCreateManagedWidget(c.name, xmLabelWidgetClass, grid, XmNlabelString, s, nullptr);
        XmStringFree(s);
        EXPECT_EQ(hvGuiMissingTexts(shell).size(), c.found) << c.name << " " << c.text;
        XtDestroyWidget(w);
    }
    hvGuiSettle();
    EXPECT_TRUE(hvGuiScreenshot("icon-gallery"));

    XtDestroyWidget(shell);
    for (Pixmap p : pixmaps)
        XFreePixmap(hvGuiDisplay(), p);
    MotifMessageSetFunction(nullptr, nullptr);
    hvGuiCloseCatalogue();
}
