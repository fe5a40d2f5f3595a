// The list boxes under Xvfb: widths from columns, the failed-object rules, the single toggling selection and the header's separators.
#include "test/gui/guitest.h"
#include <Xm/Xm.h>
#include <X11/Shell.h>
#include <cstring>
#include <string>
#include <vector>
#include "client/unx/motif/tree/dlistbox.h"
#include "client/unx/motif/framework/motutil.h"
#include "common/nls/nlsinfo.h"

namespace {
// Checks the list boxes built on the cell list through column widths, highlights, callbacks and
// pixels. BoxWindow makes a shell, a form and a box of the given type, passing extra arguments to
// the box's constructor. Unlike a window that appears at once, it is realized only by show, so a
// test adds its column headers and recalculates the sizes first, then shows the box and adds rows.
// Pixels are read only after show, since an unrealized widget has no window.
template <typename Box> class BoxWindow {
public:
    template <typename... Args> explicit BoxWindow(Args... args)
    {
        shell = XtAppCreateShell("boxes", "hvk", topLevelShellWidgetClass, hvGuiDisplay(), nullptr, 0);
        holder = new MotifLineForm(shell, "holder");
        box = new Box(holder, "box", hvGuiApp(), args...);
        *holder += box;
        holder->Arrange(0);
    }
    void show()
    {
        XtRealizeWidget(shell);
        hvGuiSettle();
    }
    ~BoxWindow()
    {
        delete holder;
        XtDestroyWidget(shell);
        hvGuiSettle();
    }
    Widget shell;
    MotifLineForm *holder;
    Box *box;
};

// Shared by the whole program because the callback is a plain function; a test has to clear it
// before counting.
std::vector<int> modifications;
void recordModified(void *, DListBox_ModifiedItem what) { modifications.push_back(int(what)); }
}  // namespace

class ListBoxTest : public GuiTest {};

TEST_F(ListBoxTest, VisibleColumnsGiveTheWidthAndRowsPaintOnlyOnRefresh)
{
    BoxWindow<DListBox> win(300, 160);
    DcgColHeadItem *shown = new DcgColHeadItem("Shown", 200, 1, CG_COL_TEXT, 1);
    DcgColHeadItem *hidden = new DcgColHeadItem("Hidden", 80, 1, CG_COL_NAME, 1);
    // Hidden before it is added, so its 80 pixels stay out of the sum: the width is 200 and not
    // 280.
    hidden->visible = 0;
    EXPECT_EQ(win.box->ciAddColHeader(shown), 0);
    EXPECT_EQ(win.box->ciAddColHeader(hidden), 0);
    win.box->ciForceSizeRecalc();
    EXPECT_EQ(win.box->getDefaultCellWidth(), 200);
    EXPECT_EQ(win.box->getDrawingWidth(), 200);
    win.show();

    win.box->ciAddItem(0, "plain text", 0);
    win.box->ciAddItemToEnd("second", 0);
    // Only two rows exist, so index 9 is outside and the item is dropped.
    win.box->ciAddItem(9, "nowhere", 0);
    EXPECT_EQ(win.box->getNumberOfCells(), 2);
    Window w = win.box->getCellArea()->getWindow();
    unsigned long back = hvGuiApp()->getPixelForIndex(0), fore = hvGuiApp()->getPixelForIndex(1);
    // Not painted yet: the cell area still shows what the first expose left (the background).
    win.box->setHighlight(1, 1);
    // Column 250 lies beyond the 200 pixels of text column, so no letter can disturb the reading;
    // y 24 is the middle of row 1.
    EXPECT_EQ(hvGuiPixel(w, 250, 16 + 8), back);
    win.box->Refresh();
    XSync(hvGuiDisplay(), False);
    EXPECT_EQ(hvGuiPixel(w, 250, 8), back);
    EXPECT_EQ(hvGuiPixel(w, 250, 16 + 8), fore);
    // The text starts in the first pixel column: something of the foreground near x 0..8.
    bool ink = false;
    for (int x = 0; x < 8; x++)
        for (int y = 2; y < 14; y++)
            ink = ink || hvGuiPixel(w, x, y) == fore;
    EXPECT_TRUE(ink);
}

TEST_F(ListBoxTest, FailedObjectsShowNamesReasonsAndWidenTheirColumn)
{
    // One of two leading slashes is removed, a single one stays, and null comes back as null.
    EXPECT_STREQ(DReasonShownName("//fs/dir/file"), "/fs/dir/file");
    EXPECT_STREQ(DReasonShownName("/fs/file"), "/fs/file");
    EXPECT_EQ(DReasonShownName(nullptr), nullptr);

    BoxWindow<DReasonListBox> win(300, 160);
    DcgColHeadItem *reason = new DcgColHeadItem("Reason", 120, 1, CG_COL_TEXT, 1);
    DcgColHeadItem *object = new DcgColHeadItem("Object", 40, 1, CG_COL_NAME, 1);
    win.box->ciAddColHeader(reason);
    win.box->ciAddColHeader(object);
    win.box->ciForceSizeRecalc();
    win.show();
    std::string longName = "//fs/" + std::string(60, 'n');
    FailedObjInfo row{1001, const_cast<char *>("first line\nsecond line"), const_cast<char *>(longName.c_str())};
    win.box->ciAddItemToEnd(&row, 1);
    // Measured from the second character, because the shown name lacks the first slash.
    int nameWidth = MotUtilTextWidth(win.box->getDrawingContext(), longName.c_str() + 1);
    EXPECT_EQ(int(object->width), nameWidth + 5);
    EXPECT_EQ(win.box->getColumns()->getTotalWidth(), 160u);  // the widening leaves the total alone
    // The cell width uses the widened name column, 120 plus the text plus 5, while the total above
    // stays at 120 + 40 = 160.
    EXPECT_EQ(win.box->GetCellWidth(&row), 120 + nameWidth + 5);

    // The reason is cut at the line break: no ink beyond the width of "first line".
    Window w = win.box->getCellArea()->getWindow();
    int firstLine = MotUtilTextWidth(win.box->getDrawingContext(), "first line");
    unsigned long fore = hvGuiApp()->getPixelForIndex(1);
    bool beyond = false;
    // Starts two pixels behind the first line and stops inside the reason column of 120, so the
    // name in the next column is not taken for ink of the second line.
    for (int x = firstLine + 2; x < 118; x++)
        for (int y = 1; y < 15; y++)
            beyond = beyond || hvGuiPixel(w, x, y) == fore;
    EXPECT_FALSE(beyond);
}

TEST_F(ListBoxTest, RestartableListKeepsOneToggledRow)
{
    BoxWindow<DRestartableListBox> win;
    win.box->ciAddColHeader(new DcgColHeadItem("First", 100, 1, CG_COL_FIRST_TEXT, 1));
    win.box->ciAddColHeader(new DcgColHeadItem("Second", 100, 1, CG_COL_SECOND_TEXT, 1));
    win.box->ciAddColHeader(new DcgColHeadItem("Date", 150, 1, CG_COL_DATE, 1));
    win.box->ciForceSizeRecalc();
    win.box->ciSetModifiedCallback(recordModified, nullptr);
    win.show();
    RestartSessionRow rows[3]{};
    for (auto &r : rows) {
        r.firstText = const_cast<char *>("session");
        r.secondText = const_cast<char *>("/fs");
        win.box->ciAddItemToEnd(&r, 0);
    }
    // Switched on here so that the check at the end can show that the clicks turned it off.
    win.box->setDoMotionScroll(1);
    modifications.clear();
    // The second click moves the mark from row 0 to row 2, and the third, on the marked row,
    // removes it. Selecting reports 0 and deselecting 1, which gives 0, 0, 1.
    win.box->ClickCell(&rows[0], 0, 1);
    win.box->ClickCell(&rows[2], 2, 1);
    EXPECT_EQ(win.box->getHighlight(0), 0);
    EXPECT_EQ(win.box->getHighlight(2), 1);
    win.box->ClickCell(&rows[2], 2, 1);
    EXPECT_EQ(win.box->getFirstHighlight(nullptr), -1);
    EXPECT_EQ(modifications, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(win.box->getMotionScroll(), 0);
}

TEST_F(ListBoxTest, HeaderSeparatesEveryVisibleColumnButTheFirst)
{
    BoxWindow<DPolicyListBox> win(300, 160);
    // The titles are empty, so foreground pixels in the header can come only from its lines.
    win.box->ciAddColHeader(new DcgColHeadItem("", 90, 1, CG_COL_TEXT, 1));
    win.box->ciAddColHeader(new DcgColHeadItem("", 110, 1, CG_COL_NAME, 1));
    win.box->ciForceSizeRecalc();
    win.show();
    DPolicyRow row{"first", "second"};
    win.box->ciAddItemToEnd(&row, 1);
    win.box->RefreshColumn();
    XSync(hvGuiDisplay(), False);
    Window h = win.box->getHeaderArea()->getWindow();
    unsigned long back = hvGuiApp()->getPixelForIndex(0), fore = hvGuiApp()->getPixelForIndex(1);
    // The second column starts at 90, where a line one pixel wide is expected: 90 is foreground
    // and 91 background. The first column has none at 0.
    EXPECT_EQ(hvGuiPixel(h, 0, 5), back);
    EXPECT_EQ(hvGuiPixel(h, 90, 5), fore);
    EXPECT_EQ(hvGuiPixel(h, 91, 5), back);
    EXPECT_EQ(hvGuiPixel(h, 45, 15), fore);  // the bottom line
}
