// The cell list under Xvfb: geometry, scrollbar bookkeeping, painting, input reports, auto-scroll, highlights and popup.
#include "test/gui/guitest.h"
#include <Xm/Xm.h>
#include <X11/Shell.h>
#include <string>
#include <utility>
#include <vector>
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motcell.h"

namespace {
// Exercises MotifCellList in a realized window. CellWindow builds a shell, a form and the list,
// records clicks, and passes synthesised events straight to the list's input callback, so a test
// chooses exact coordinates without a real mouse. The tests then compare list state, scrollbar
// resources, recorded reports or screen pixels. Rows are 16 pixels high, so the common 200 by 160
// window shows 10 full rows, and most expected numbers follow from that.
class CellWindow {
public:
    CellWindow(int w, int h, bool withDraw = false, const char *name = "list")
    {
        shell = XtAppCreateShell("cells", "hvk", topLevelShellWidgetClass, hvGuiDisplay(), nullptr, 0);
        holder = new MotifLineForm(shell, "holder");
        list = new MotifCellList(holder, name, hvGuiApp(), w, h);
        *holder += list;
        holder->Arrange(0);
        // Installed only on request: without a draw function the list paints plain bars, which the
        // pixel test depends on.
        if (withDraw)
            list->setDrawFunction(countDraw, this);
        list->setClickFunction(recordClick, this);
        XtRealizeWidget(shell);
        hvGuiSettle();
    }
    ~CellWindow()
    {
        // The form goes first because its widget is a child of the shell; destroying the shell
        // earlier would take that widget away from under it.
        delete holder;
        XtDestroyWidget(shell);
        hvGuiSettle();
    }
    void fill(int n)
    {
        // Row data is the loop index plus one, so row 0 carries 1 and no row carries null. A later
        // fill appends behind existing rows but numbers its data from 1 again.
        for (int i = 0; i < n; i++)
            list->addCellEntry(reinterpret_cast<void *>(intptr_t(i + 1)), nullptr, list->getNumberOfCells());
    }
    static void countDraw(void *self, void *, Range *, int) { static_cast<CellWindow *>(self)->draws++; }
    // The modes are stored untouched. In the tests below 1 is the pressed row, 2 a row passed
    // over, and 3 the row of the release.
    static void recordClick(void *self, void *, int index, int mode)
    {
        static_cast<CellWindow *>(self)->clicks.emplace_back(index, mode);
    }
    int sliderMax()
    {
        int v = 0;
        XtVaGetValues(list->getVerticalScrollbar()->getWidget(), XmNmaximum, &v, nullptr);
        return v;
    }
    int sliderSize()
    {
        int v = 0;
        XtVaGetValues(list->getVerticalScrollbar()->getWidget(), XmNsliderSize, &v, nullptr);
        return v;
    }
    // Hands a synthesised event to the cell area's input path.
    void send(int type, int x, int y, unsigned button = 1, unsigned state = 0)
    {
        XEvent e{};
        e.type = type;
        // XEvent is a union, so the coordinates must go into the member that fits the type. A
        // motion event ignores the button and state arguments.
        if (type == MotionNotify) {
            e.xmotion.x = x;
            e.xmotion.y = y;
        } else {
            e.xbutton.x = x;
            e.xbutton.y = y;
            e.xbutton.button = button;
            e.xbutton.state = state;
        }
        XmDrawingAreaCallbackStruct call{};
        call.reason = XmCR_INPUT;
        call.event = &e;
        list->InputCallback(&call);
    }
    int rowY(int row) { return list->getCellHeight() * (row - list->getFirstVisibleCell()) + 2; }

    Widget shell;
    MotifLineForm *holder;
    MotifCellList *list;
    int draws = 0;
    std::vector<std::pair<int, int>> clicks;
};

typedef std::vector<std::pair<int, int>> Clicks;
}  // namespace

class CellListTest : public GuiTest {};

TEST_F(CellListTest, GeometryOfAreasAndCells)
{
    // Zero and negative sizes fall back to 300 by 260, each dimension by itself: 500 by 0 becomes
    // 500 by 260.
    struct Case { int w, h, areaW, areaH; } cases[] = {{0, 0, 300, 260}, {-1, -1, 300, 260}, {500, 0, 500, 260}};
    for (const Case &c : cases) {
        CellWindow win(c.w, c.h);
        Widget area = win.list->getCellArea()->getWidget();
        Dimension w = 0, h = 0;
        XtVaGetValues(area, XmNwidth, &w, XmNheight, &h, nullptr);
        EXPECT_EQ(w, c.areaW);
        EXPECT_EQ(h, c.areaH);
        // Asked for 200 pixels; the column form then stretches it over the list's width.
        Dimension hw = 0;
        XtVaGetValues(win.list->getHeaderArea()->getWidget(), XmNwidth, &hw, nullptr);
        EXPECT_GE(hw, 200);
        EXPECT_EQ(win.list->getCellHeight(), 16);
        EXPECT_EQ(win.list->getColumnHeight(), 16);
        EXPECT_EQ(win.list->getCellArea()->getMinimumHeight(), 32);
        // Only whole rows count: 260 / 16 gives 16, and the 4 pixels left over are no row.
        EXPECT_EQ(win.list->getFullRows(), c.areaH / 16);
        EXPECT_STREQ(XtName(area), "list.GraphicDA");
        EXPECT_STREQ(XtName(win.list->getVerticalScrollbar()->getWidget()), "list.VerticalScrollbar");
        EXPECT_STREQ(XtName(win.list->getHorizontalScrollbar()->getWidget()), "list.BottomScrollbar");
        EXPECT_STREQ(XtName(win.list->getHeaderArea()->getWidget()), "list.LabelDA");
    }
}

TEST_F(CellListTest, PartNamesOfALongListNameAreCutAt199Bytes)
{
    // With 300 characters the cut falls before any suffix, so all four parts end up with the same
    // name of 199 letters.
    std::string name(300, 'n');
    CellWindow win(100, 100, false, name.c_str());
    for (Widget w : {win.list->getCellArea()->getWidget(), win.list->getVerticalScrollbar()->getWidget(),
                     win.list->getHorizontalScrollbar()->getWidget(), win.list->getHeaderArea()->getWidget()}) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(std::string(XtName(w)), std::string(199, 'n'));
    }
    // A name that leaves room keeps its suffix whole.
    std::string fits(199 - std::string(".GraphicDA").size(), 'f');
    // The boundary case: the suffix has 10 characters, so a name of 189 fills the 199 bytes
    // exactly and nothing is lost.
    CellWindow exact(100, 100, false, fits.c_str());
    EXPECT_EQ(std::string(XtName(exact.list->getCellArea()->getWidget())), fits + ".GraphicDA");
}

TEST_F(CellListTest, VerticalScrollbarFollowsCountRowsAndPosition)
{
    CellWindow win(200, 160);  // 10 full rows
    // Fewer rows than a page give a slider that fills its range, 1 of 1. From 10 rows on the
    // maximum is the row count and the size is the page, so with 40 rows the highest position is
    // 40 - 10 = 30.
    struct Case { int count, first, max, size, value; } cases[] = {
        {0, 0, 1, 1, 0}, {5, 0, 1, 1, 0}, {10, 0, 10, 10, 0}, {40, 0, 40, 10, 0}, {40, 30, 40, 10, 30}};
    for (const Case &c : cases) {
        win.list->removeAllCellEntries();
        win.fill(c.count);
        if (c.first) {
            // Setting the value as a resource does not run the scrollbar's callbacks, so the next
            // line calls the list's handler to make it take over the position.
            XtVaSetValues(win.list->getVerticalScrollbar()->getWidget(), XmNvalue, c.first, nullptr);
            win.list->RightScrollbarCallback();
        }
        // An adding pair with nothing between must keep the state, including the position 30 of
        // the last case.
        win.list->startAdding();
        win.list->endAdding();
        EXPECT_EQ(win.sliderMax(), c.max) << c.count;
        EXPECT_EQ(win.sliderSize(), c.size) << c.count;
        EXPECT_EQ(win.list->getVerticalScrollbar()->getBarPosition(), c.value) << c.count;
        EXPECT_EQ(win.list->getNumberOfCells(), c.count);
    }
}

TEST_F(CellListTest, RemovalAtTheEndKeepsRowsFilledAndWidthsFallBack)
{
    CellWindow win(200, 160);
    win.fill(30);
    XtVaSetValues(win.list->getVerticalScrollbar()->getWidget(), XmNvalue, 20, nullptr);
    win.list->RightScrollbarCallback();
    ASSERT_EQ(win.list->getFirstVisibleCell(), 20);
    // Rows 20 to 29 are in view. Removing the last two leaves 28 rows, so the top must move back
    // to 28 - 10 = 18 or two rows would stay blank.
    win.list->removeCellEntry(29);
    win.list->removeCellEntry(28);
    EXPECT_EQ(win.list->getFirstVisibleCell(), 18);
    // Removing 25 of the 28 rows leaves 3, less than a page, so the top can only be 0.
    for (int i = 0; i < 25; i++)
        win.list->removeCellEntry(0);
    EXPECT_EQ(win.list->getFirstVisibleCell(), 0);
    EXPECT_EQ(win.list->getNumberOfCells(), 3);

    // One entry of unknown width: the default width, however wide the others are.
    win.list->removeAllCellEntries();
    int widths[] = {400, -1, 300};
    int next = 0;
    int *cursor = widths;
    // Each call returns the next width and moves the cursor on, giving 400, -1 and 300 in turn.
    // The array holds just three values, so the list must ask once per entry; a fourth call would
    // read past its end.
    win.list->setGetCellWidthFunction([](void *d, void *) { return *(*static_cast<int **>(d))++; }, &cursor);
    win.list->startAdding();
    for (next = 0; next < 3; next++)
        win.list->addCellEntry(nullptr, nullptr, next);
    win.list->endAdding();
    EXPECT_EQ(win.list->getDrawingWidth(), 50);
    win.list->removeCellEntry(1);
    // With the unknown entry gone the widths are 400 and 300, and the wider one wins over the 60
    // set here.
    win.list->setCellWidth(60);
    EXPECT_EQ(win.list->getDrawingWidth(), 400);
}

TEST_F(CellListTest, AddingPaintsNothingUntilRefresh)
{
    CellWindow win(200, 160, true);
    // Cleared after the window is up, so that painting during construction cannot hide in the
    // count.
    win.draws = 0;
    win.fill(5);
    hvGuiSettle();
    EXPECT_EQ(win.draws, 0);
    win.list->Refresh();
    EXPECT_EQ(win.draws, 5);
    // Outside the array: nothing inserted, nothing written.
    for (int outside : {win.list->getNumberOfCells() + 1, win.list->getNumberOfCells() + 2, -1})
        win.list->addCellEntry(nullptr, nullptr, outside);
    // With five rows, index 5 would still append, which is how fill adds; 6, 7 and -1 are the ones
    // refused.
    EXPECT_EQ(win.list->getNumberOfCells(), 5);
}

TEST_F(CellListTest, ManyEntriesInOneMoveKeepTheirOrderAtAnyIndex)
{
    CellWindow win(200, 160);
    win.fill(3);
    // This is the slider's maximum, not a row count: three rows on a page of ten give 1, and it
    // must grow once the list is longer than a page.
    const int rowsBefore = win.sliderMax();
    // More than the array holds, in the middle: it grows once, the tail moves behind them.
    std::vector<void *> many;
    // The values 10 to 109 cannot be confused with the 1 to 3 from fill, so a misplaced or
    // overwritten entry shows in the comparison.
    for (int i = 0; i < 100; i++)
        many.push_back(reinterpret_cast<void *>(intptr_t(10 + i)));
    win.list->addCellEntries(many.data(), int(many.size()), nullptr, 1);
    ASSERT_EQ(win.list->getNumberOfCells(), 103);
    std::vector<intptr_t> got;
    for (int i = 0; i < win.list->getNumberOfCells(); i++)
        got.push_back(reinterpret_cast<intptr_t>(win.list->getEntry(i)->data));
    std::vector<intptr_t> want{1};
    for (int i = 0; i < 100; i++)
        want.push_back(10 + i);
    want.push_back(2);
    want.push_back(3);
    EXPECT_EQ(got, want);
    EXPECT_GT(win.sliderMax(), rowsBefore);
    // No entries, or an index outside the array: nothing changes.
    win.list->addCellEntries(many.data(), 0, nullptr, 0);
    win.list->addCellEntries(many.data(), 2, nullptr, -1);
    // With 103 rows, index 103 would append; 104 is the first one outside.
    win.list->addCellEntries(many.data(), 2, nullptr, 104);
    EXPECT_EQ(win.list->getNumberOfCells(), 103);
}

TEST_F(CellListTest, WithoutDrawFunctionWhiteBarsAboveTheBackground)
{
    CellWindow win(200, 160);
    win.fill(3);
    win.list->Refresh();
    // Waits until the server has carried out the drawing requests; pixels read earlier could still
    // show the old contents.
    XSync(hvGuiDisplay(), False);
    Window w = win.list->getCellArea()->getWindow();
    ASSERT_NE(w, 0u);
    unsigned long white = hvGuiApp()->getPixelForIndex(3), back = hvGuiApp()->getPixelForIndex(0);
    ASSERT_NE(white, back);
    // Each row is 14 pixels of bar and 2 of gap: row 2 starts at 32, is white through 45, and
    // shows the background at 46 and 47.
    for (int row = 0; row < 3; row++) {
        EXPECT_EQ(hvGuiPixel(w, 10, row * 16), white);
        EXPECT_EQ(hvGuiPixel(w, 10, row * 16 + 13), white);
        EXPECT_EQ(hvGuiPixel(w, 10, row * 16 + 14), back);
        EXPECT_EQ(hvGuiPixel(w, 10, row * 16 + 15), back);
    }
    EXPECT_EQ(hvGuiPixel(w, 10, 3 * 16 + 5), back);
    EXPECT_EQ(hvGuiPixel(w, 10, 150), back);
}

TEST_F(CellListTest, HeaderIsDrawnFromMinusTheOffset)
{
    CellWindow win(200, 160);
    static int seenX;
    // A start value the header cannot produce, since it draws at minus the offset; a 1 left over
    // would mean the function did not run.
    seenX = 1;
    win.list->setColumnDrawFunction([](void *, void *, Range *r, int) { seenX = r->x1; }, nullptr);
    // Cells of 900 pixels in a list 200 wide leave the horizontal bar enough range to reach
    // position 40.
    win.list->setGetCellWidthFunction([](void *, void *) { return 900; }, nullptr);
    win.list->startAdding();
    win.fill(4);
    win.list->endAdding();
    ASSERT_EQ(win.list->getDrawingWidth(), 900);
    win.list->getHorizontalScrollbar()->setBarPosition(40);
    win.list->BottomScrollbarCallback();
    EXPECT_EQ(win.list->getHorizontalOffset(), 40);
    EXPECT_EQ(seenX, -40);
}

TEST_F(CellListTest, PressDragAndReleaseReports)
{
    CellWindow win(200, 160);
    win.fill(12);
    struct Step { int type, row; };
    // A press reports mode 1, rows between press and release mode 2, and the release row mode 3. A
    // release on a row already reported adds nothing, so the drag from 5 to 7 ends with mode 2. A
    // press at row 20 of 12 hits no cell; the first row the drag then reaches, 2, is reported as
    // if pressed.
    struct Case { const char *what; std::vector<Step> steps; Clicks expected; } cases[] = {
        {"press 5 release 9", {{ButtonPress, 5}, {ButtonRelease, 9}}, {{5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 3}}},
        {"release on the pressed cell", {{ButtonPress, 5}, {ButtonRelease, 5}}, {{5, 1}}},
        {"drag 5 to 7", {{ButtonPress, 5}, {MotionNotify, 7}, {ButtonRelease, 7}}, {{5, 1}, {6, 2}, {7, 2}}},
        {"backwards 7 to 4", {{ButtonPress, 7}, {ButtonRelease, 4}}, {{7, 1}, {6, 2}, {5, 2}, {4, 3}}},
        {"empty space then row 2", {{ButtonPress, 20}, {MotionNotify, 2}, {ButtonRelease, 2}}, {{2, 1}}},
    };
    for (const Case &c : cases) {
        win.clicks.clear();
        for (const Step &s : c.steps)
            win.send(s.type, 10, s.row * 16 + 3);
        EXPECT_EQ(win.clicks, c.expected) << c.what;
        // The anchor must be gone after each release, because the next case reuses the same
        // window.
        EXPECT_EQ(win.list->getAnchorCell(), -1) << c.what;
    }
    int x = 0, y = 0;
    EXPECT_EQ(win.list->getClickedPosition(&x, &y), 0);
}

TEST_F(CellListTest, TheWheelScrollsAndOnlyTheFirstButtonClicks)
{
    CellWindow win(200, 160);
    win.fill(40);
    int page = win.list->getFullRows();
    ASSERT_GT(page, 3);
    int last = 40 - page;
    struct Step { unsigned button, state; int first; };
    // A notch is three rows, Shift makes it a page; the ends hold.
    const Step steps[] = {{Button5, 0, 3}, {Button5, 0, 6}, {Button4, 0, 3}, {Button4, 0, 0}, {Button4, 0, 0},
                          {Button5, ShiftMask, page}, {Button5, ShiftMask, 2 * page > last ? last : 2 * page},
                          {Button5, ShiftMask, last}, {Button5, 0, last}, {Button4, ShiftMask, last - page}};
    // With a page of 10 and a last position of 30, the top row runs through 3, 6, 3, 0, 0, 10, 20,
    // 30, 30, 20. Each step starts where the one before ended, so the order of the table matters.
    for (const Step &st : steps) {
        // X reports a wheel notch as a press and a release; sending both shows that the release
        // does not scroll a second time.
        win.send(ButtonPress, 10, 5 * 16 + 3, st.button, st.state);
        win.send(ButtonRelease, 10, 5 * 16 + 3, st.button, st.state);
        EXPECT_EQ(win.list->getFirstVisibleCell(), st.first) << st.button << " " << st.state;
    }
    int v = 0;
    XtVaGetValues(win.list->getVerticalScrollbar()->getWidget(), XmNvalue, &v, nullptr);
    EXPECT_EQ(v, win.list->getFirstVisibleCell());
    // No press but the first button's reports a row, nor marks it; the header sorts only on it.
    for (unsigned b : {2u, 3u, 4u, 5u, 6u, 7u}) {
        // Press and release are on different rows, so a release handled by mistake would show up
        // as extra reports.
        win.send(ButtonPress, 10, 5 * 16 + 3, b);
        win.send(ButtonRelease, 10, 8 * 16 + 3, b);
    }
    EXPECT_TRUE(win.clicks.empty());
    EXPECT_EQ(win.list->getAnchorCell(), -1);
    win.send(ButtonPress, 10, 5 * 16 + 3, 1);
    // The wheel buttons in the loop above may have scrolled, so the expected row is counted from
    // the current top and not from a fixed number.
    EXPECT_EQ(win.clicks, (Clicks{{win.list->getFirstVisibleCell() + 5, 1}}));
    win.send(ButtonRelease, 10, 5 * 16 + 3, 1);
    int sorts = 0;
    // The counter travels as the callback's first argument. Three buttons are sent and only button
    // 1 may raise it.
    win.list->setColumnClickFunction([](void *n, void *, int, int) { ++*static_cast<int *>(n); }, &sorts);
    for (unsigned b : {1u, 4u, 5u}) {
        XEvent e{};
        e.type = ButtonPress;
        e.xbutton.button = b;
        XmDrawingAreaCallbackStruct call{};
        call.reason = XmCR_INPUT;
        call.event = &e;
        win.list->ColumnInputCallback(&call);
    }
    EXPECT_EQ(sorts, 1);
}

TEST_F(CellListTest, DragBelowScrollsRowByRowUntilTheEnd)
{
    for (int motion : {1, 0}) {
        CellWindow win(200, 160);
        win.fill(100);
        win.list->setDoMotionScroll(motion);
        win.send(ButtonPress, 10, 8 * 16 + 3);
        Range where = hvGuiWhere(win.list->getCellArea()->getWidget());
        // A synthesised event does not move the pointer, so the real one is put 30 pixels below
        // the cell area to agree with the drag.
        XWarpPointer(hvGuiDisplay(), None, DefaultRootWindow(hvGuiDisplay()), 0, 0, 0, 0, where.x1 + 10, where.y2 + 30);
        XSync(hvGuiDisplay(), False);
        // Drops the report of the press on row 8, so the recorded list starts with row 9.
        win.clicks.clear();
        win.send(MotionNotify, 10, 190);
        // Let the timer run to its end: 90 more rows at 100 ms, with room to spare.
        XtAppContext app = hvGuiApp()->getAppContext();
        // Processing blocks until something arrives, so it goes on only while the timer is armed.
        // The limit of 400 ends the loop even if the timer never stops.
        for (int ticks = 0; ticks < 400 && win.list->getTimerArmed(); ticks++) {
            XtAppProcessEvent(app, XtIMAll);
        }
        if (!motion) {
            EXPECT_TRUE(win.clicks.empty());
            EXPECT_EQ(win.list->getFirstVisibleCell(), 0);
            continue;
        }
        EXPECT_EQ(win.list->getFirstVisibleCell(), 90);
        // The first step reports 9 and the new last row 10; then one row per tick.
        ASSERT_FALSE(win.clicks.empty());
        // The top stops at 100 - 10 = 90, with row 99 as the last one in view. Rows 9 to 99 must
        // each be reported once, in order.
        Clicks expected;
        for (int i = 9; i <= 99; i++)
            expected.emplace_back(i, 2);
        EXPECT_EQ(win.clicks, expected);
        // Row 99 has already been reported by the scrolling, so the release adds no report.
        win.send(ButtonRelease, 10, 190);
        EXPECT_EQ(win.clicks.size(), expected.size());
    }
}

TEST_F(CellListTest, HighlightsAndTheirQueries)
{
    CellWindow win(200, 160);
    win.fill(8);
    win.list->setHighlight(2, 1);
    win.list->setHighlight(5, 1);
    // With eight rows the last index is 7; 8 and -1 are ignored, leaving only rows 2 and 5 marked.
    win.list->setHighlight(8, 1);
    win.list->setHighlight(-1, 1);
    void *data = nullptr;
    EXPECT_EQ(win.list->getFirstHighlight(&data), 2);
    EXPECT_EQ(data, reinterpret_cast<void *>(intptr_t(3)));
    EXPECT_EQ(win.list->getNextHighlight(2, &data), 5);
    EXPECT_EQ(win.list->getNextHighlight(5, &data), -1);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(win.list->getNextHighlight(7, nullptr), -1);
    // A negative start finds nothing although rows 2 and 5 are marked; it does not mean a search
    // from the beginning.
    EXPECT_EQ(win.list->getNextHighlight(-3, nullptr), -1);
    // The result tells whether anything was cleared and is no count: two rows are marked here and
    // it is still 1.
    EXPECT_EQ(win.list->clearAllHighlight(), 1);
    EXPECT_EQ(win.list->clearAllHighlight(), 0);
    EXPECT_EQ(win.list->getFirstHighlight(&data), -1);
}

TEST_F(CellListTest, PopupOpensOnItsButtonAndReportsTheCell)
{
    CellWindow win(200, 160);
    win.fill(8);
    // Static, because a lambda without captures can be passed as a plain function yet still reach
    // it. It outlives the test body, hence the clear.
    static std::vector<std::pair<int, int>> popups;
    popups.clear();
    win.list->enablePopupMenu(1, 3, [](void *, void *, int index, int button) {
        popups.emplace_back(index, button);
        return 0;
    }, nullptr);
    MotifPopupMenu *menu = win.list->getPopupMenu();
    menu->addButton("One");
    menu->addButton("Two");
    EXPECT_NE(hvGuiFind(win.list->getCellArea()->getWidget(), "*popupmenu"), nullptr);
    win.clicks.clear();
    win.send(ButtonPress, 10, 4 * 16 + 3, 3);
    EXPECT_TRUE(win.clicks.empty());
    EXPECT_TRUE(XtIsManaged(menu->getWidget()));
    // Runs the second entry's callback directly, without a click. The report pairs the cell
    // pressed, 4, with the entry's index, 1.
    XtCallCallbacks(menu->getButton(1)->getWidget(), XmNactivateCallback, nullptr);
    EXPECT_EQ(popups, (std::vector<std::pair<int, int>>{{4, 1}}));
    // Closed by hand, so that the check after the next press can tell whether that press opened it
    // again.
    XtUnmanageChild(menu->getWidget());
    // A popup press on empty space opens nothing and reports nothing.
    win.send(ButtonPress, 10, 150, 3);
    EXPECT_FALSE(XtIsManaged(menu->getWidget()));
    // The eight rows end at pixel 128, so the press at 150 hit none; choosing an entry now has no
    // cell to report.
    win.list->HandlePopupCallback(0);
    EXPECT_EQ(popups.size(), 1u);
    hvGuiSettle();
}
