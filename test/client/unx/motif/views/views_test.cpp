// The tree view and the file list inside the backup window: rows, expansion, marks, highlights, header sorting and the window's reactions.
#include "test/client/unx/motif/views/viewfix.h"
#include <Xm/Xm.h>
#include <array>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motpaned.h"

typedef std::vector<std::string> Names;

TEST_F(ViewTest, RowsInPreOrderSortedByNameAndExpansion)
{
    openWindow();
    EXPECT_EQ((Names{"host", "/fs"}), rowNames(treeView()));
    clickPart(treeView(), "/fs", 't');
    EXPECT_EQ((Names{"host", "/fs", "/d1", "/d2", "/d3"}), rowNames(treeView()));
    clickPart(treeView(), "/d3", 't');
    EXPECT_EQ((Names{"host", "/fs", "/d1", "/d2", "/d3", "/sub"}), rowNames(treeView()));
    // Collapse and re-expand: the subtree comes back as it was, /d3 still open.
    clickPart(treeView(), "/fs", 't');
    EXPECT_EQ((Names{"host", "/fs"}), rowNames(treeView()));
    clickPart(treeView(), "/fs", 't');
    EXPECT_EQ((Names{"host", "/fs", "/d1", "/d2", "/d3", "/sub"}), rowNames(treeView()));
    // Expand all twice below an expanded node: every row once.
    treeView()->setHighlight(rowOf(treeView(), "/fs"), 1);
    treeView()->ciDoExpandHighlighted(true);
    treeView()->ciDoExpandHighlighted(true);
    EXPECT_EQ((Names{"host", "/fs", "/d1", "/d2", "/d3", "/sub"}), rowNames(treeView()));
    // Collapse all: the node and everything below it closed.
    treeView()->ciDoCollapseHighlighted(true);
    EXPECT_EQ((Names{"host", "/fs"}), rowNames(treeView()));
    EXPECT_FALSE(tree->cgIsExpanded(nodeNamed("/d3")));
    // While the tree's mutex is held (a load under way), clicks change nothing.
    ASSERT_TRUE(tree->cgObtainMutex());
    clickPart(treeView(), "/fs", 't');
    clickPart(treeView(), "/fs", 's');
    tree->cgReleaseMutex();
    EXPECT_EQ((Names{"host", "/fs"}), rowNames(treeView()));
    EXPECT_EQ(SEL_NONE, state("/fs"));
}

TEST_F(ViewTest, MarkRuleMarkDragAndButtons)
{
    openWindow();
    clickPart(treeView(), "/fs", 't');
    clickPart(treeView(), "/d1", 'f');
    EXPECT_EQ((Names{"/a", "/b", "/c"}), rowNames(fileList()));
    EXPECT_FALSE(XtIsSensitive(window->getRunButton()->getWidget()));
    clickPart(treeView(), "/d1", 's');
    EXPECT_EQ(SEL_ALL, state("/d1"));
    EXPECT_EQ(SEL_ALL, state("/a"));
    EXPECT_EQ(SEL_PARTIAL, state("/fs"));
    EXPECT_TRUE(XtIsSensitive(window->getRunButton()->getWidget()));
    EXPECT_TRUE(XtIsSensitive(window->getEstimateButton()->getWidget()));
    clickPart(treeView(), "/d1", 's');
    EXPECT_EQ(SEL_NONE, state("/d1"));
    EXPECT_EQ(SEL_NONE, state("/c"));
    EXPECT_FALSE(XtIsSensitive(window->getRunButton()->getWidget()));
    EXPECT_FALSE(XtIsSensitive(window->getEstimateButton()->getWidget()));
    // A node in state 1 is marked whole by a click.
    clickPart(fileList(), "/b", 's');
    EXPECT_EQ(SEL_PARTIAL, state("/d1"));
    clickPart(treeView(), "/d1", 's');
    EXPECT_EQ(SEL_ALL, state("/d1"));
    clickPart(treeView(), "/d1", 's');
    // A drag from a selection symbol marks every row it passes.
    drag(treeView(), rowOf(treeView(), "/d1"), rowOf(treeView(), "/d3"), 's');
    EXPECT_EQ(SEL_ALL, state("/d1"));
    EXPECT_EQ(SEL_ALL, state("/d2"));
    EXPECT_EQ(SEL_ALL, state("/d3"));
    EXPECT_EQ(SEL_FULL, state("/fs"));
    // Marking both files of the list: the directory is full, not all.
    drag(treeView(), rowOf(treeView(), "/d1"), rowOf(treeView(), "/d3"), 's');
    EXPECT_EQ(SEL_NONE, state("/d2"));
    clickPart(treeView(), "/d2", 'f');
    drag(fileList(), 0, 1, 's');
    EXPECT_EQ(SEL_ALL, state("/x"));
    EXPECT_EQ(SEL_ALL, state("/y"));
    EXPECT_EQ(SEL_FULL, state("/d2"));
    EXPECT_TRUE(XtIsSensitive(window->getRunButton()->getWidget()));
    // What the list shows as marked is marked in the tree.
    for (int i = 0; i < fileList()->getNumberOfCells(); i++)
        EXPECT_EQ(SEL_ALL, tree->cgGetSelectionState(fileList()->getEntry(i)->data));
}

TEST_F(ViewTest, HighlightDragsAndInform3700)
{
    openWindow();
    clickPart(treeView(), "/fs", 't');
    CountingWindow counter;
    treeView()->ciInitialize(&counter);
    drag(treeView(), 1, 3, 'n', true);
    for (int r : {1, 2, 3})
        EXPECT_TRUE(treeView()->getHighlight(r)) << r;
    EXPECT_FALSE(treeView()->getHighlight(4));
    // A Shift drag from a highlighted row takes the highlight off.
    drag(treeView(), 2, 3, 'n', true);
    EXPECT_TRUE(treeView()->getHighlight(1));
    EXPECT_FALSE(treeView()->getHighlight(2));
    EXPECT_FALSE(treeView()->getHighlight(3));
    // A plain click on the highlighted row leaves none; a drag after it changes nothing.
    int x, y;
    partCentre(treeView(), 1, 'n', &x, &y);
    click(treeView(), x, y);
    for (int r = 0; r < treeView()->getNumberOfCells(); r++)
        EXPECT_FALSE(treeView()->getHighlight(r)) << r;
    drag(treeView(), 2, 4, 'n');
    EXPECT_TRUE(treeView()->getHighlight(2));
    EXPECT_FALSE(treeView()->getHighlight(3));
    EXPECT_FALSE(treeView()->getHighlight(4));
    // Every highlight step sent 3700: three rows, two rows, one click, and the last press
    // (its drag over rows 3 and 4 applies no highlight drag).
    EXPECT_EQ(std::vector<unsigned short>(3 + 2 + 1 + 1, 3700), counter.codes);
    treeView()->ciInitialize(window);
    // Highlighting in the list clears the tree's highlight.
    clickPart(treeView(), "/d1", 'f');
    clickPart(fileList(), "/b", 'n');
    EXPECT_TRUE(fileList()->getHighlight(1));
    EXPECT_FALSE(treeView()->getHighlight(2));
}

TEST_F(ViewTest, HeaderClicksSortTheListAndMoveTheMenuIndicator)
{
    openWindow();
    clickPart(treeView(), "/fs", 't');
    clickPart(treeView(), "/d1", 'f');
    int left, width, h = fileList()->getColumnHeight();
    ASSERT_TRUE(columnOf(fileList(), "Size", &left, &width));
    // Upper half: descending; again: ascending; a third time: descending.
    clickHeader(fileList(), left + 5, 1);
    EXPECT_EQ((Names{"/c", "/b", "/a"}), rowNames(fileList()));
    EXPECT_EQ(SORT_SIZE, fileList()->ciGetSortState());
    EXPECT_EQ(1, window->getSortEntry(1)->getIndicatorState());
    EXPECT_EQ(0, window->getSortEntry(0)->getIndicatorState());
    clickHeader(fileList(), left + 5, 1);
    EXPECT_EQ((Names{"/a", "/b", "/c"}), rowNames(fileList()));
    clickHeader(fileList(), left + 5, h - 2);
    EXPECT_EQ((Names{"/c", "/b", "/a"}), rowNames(fileList()));
    // The management class does not sort: nothing changes.
    ASSERT_TRUE(columnOf(fileList(), "Management Class", &left, &width));
    clickHeader(fileList(), left + 5, h - 2);
    EXPECT_EQ((Names{"/c", "/b", "/a"}), rowNames(fileList()));
    EXPECT_EQ(SORT_SIZE, fileList()->ciGetSortState());
    // Past the last column: reloaded with the sort as it was.
    clickHeader(fileList(), left + width + 20, h - 2);
    EXPECT_EQ((Names{"/c", "/b", "/a"}), rowNames(fileList()));
    // The date columns check the date entry: modification (3) and access (4) times.
    ASSERT_TRUE(columnOf(fileList(), "Modified", &left, &width));
    clickHeader(fileList(), left + 5, h - 2);
    EXPECT_EQ(SORT_MODIFIED, fileList()->ciGetSortState());
    EXPECT_EQ((Names{"/a", "/b", "/c"}), rowNames(fileList()));
    EXPECT_EQ(1, window->getSortEntry(2)->getIndicatorState());
    EXPECT_EQ(0, window->getSortEntry(1)->getIndicatorState());
    ASSERT_TRUE(columnOf(fileList(), "Accessed", &left, &width));
    clickHeader(fileList(), left + 5, 1);
    EXPECT_EQ(SORT_ACCESSED, fileList()->ciGetSortState());
    EXPECT_EQ(1, window->getSortEntry(2)->getIndicatorState());
    // Hiding Size moves the columns to its right into its place.
    int sizeLeft;
    ASSERT_TRUE(columnOf(fileList(), "Size", &sizeLeft, &width));
    DcgColumnHeaderList *cols = fileList()->ciGetColumnHeaders();
    cols->cgPrimeIterator();
    cols->cgGetNextColumn();
    cols->cgGetNextColumn()->visible = 0;
    fileList()->ciForceSizeRecalc();
    clickHeader(fileList(), sizeLeft + 5, h - 2);
    EXPECT_EQ(SORT_MODIFIED, fileList()->ciGetSortState());
    // The menu sorts as well, and the indicator follows.
    window->HandleMenu(SELWIN_SORT_NAME);
    EXPECT_EQ(SORT_NAME, fileList()->ciGetSortState());
    EXPECT_EQ(1, window->getSortEntry(0)->getIndicatorState());
}

TEST_F(ViewTest, SettingsKeysByPositionDefaultsAndClamping)
{
    openWindow();
    MotifApplication *app = hvGuiApp();
    int w = app->getAverageCharWidth();
    DcgColumnHeaderList *cols = fileList()->ciGetColumnHeaders();
    int expected[] = {25, 16, 20, 20, 12}, i = 0;
    cols->cgPrimeIterator();
    while (DcgColHeadItem *c = cols->cgGetNextColumn()) {
        EXPECT_EQ(unsigned(expected[i] * w), c->width) << i;
        EXPECT_EQ(1, c->visible);
        i++;
    }
    EXPECT_EQ(5, i);
    EXPECT_EQ(50, window->getPaned()->getScaleValue());
    // Closing writes every key; Created holds the modification-time column.
    cols->cgPrimeIterator();
    cols->cgGetNextColumn();
    cols->cgGetNextColumn()->width = unsigned(30 * w);
    cols->cgGetNextColumn()->visible = 0;
    closeWindow();
    int v = -1;
    EXPECT_TRUE(store.getInt("BackupWindow.Fileview.Size.Width", &v));
    EXPECT_EQ(30, v);
    EXPECT_TRUE(store.getInt("BackupWindow.Fileview.Created.Visible", &v));
    EXPECT_EQ(0, v);
    EXPECT_TRUE(store.getInt("BackupWindow.Fileview.Name.Width", &v));
    EXPECT_EQ(25, v);
    EXPECT_TRUE(store.getInt("BackupWindow.Dirview.Directory.Width", &v));
    EXPECT_EQ(50, v);
    EXPECT_TRUE(store.getInt("BackupWindow.Doubleview.Divider", &v));
    EXPECT_EQ(50, v);
    EXPECT_TRUE(store.getInt("BackupWindow.Fileview.Management.Visible", &v));
    EXPECT_EQ(1, v);
    EXPECT_FALSE(store.getInt("BackupWindow.Fileview.Name.Visible", &v));
    char sort[DATA_SERVER_MAX_TEXT + 1];
    EXPECT_TRUE(store.getString("res20002.ListArrayView.SortField", sort));
    EXPECT_STREQ("SortName", sort);
    // Read back; a stored 150 is 99 characters, and the divider keeps its place.
    store.setInt("BackupWindow.Fileview.Name.Width", 150);
    store.setInt("BackupWindow.Doubleview.Divider", 60);
    store.setString("res20002.ListArrayView.SortField", "SortSize");
    openWindow();
    cols = fileList()->ciGetColumnHeaders();
    cols->cgPrimeIterator();
    EXPECT_EQ(unsigned(99 * w), cols->cgGetNextColumn()->width);
    EXPECT_EQ(unsigned(30 * w), cols->cgGetNextColumn()->width);
    EXPECT_EQ(0, cols->cgGetNextColumn()->visible);
    EXPECT_EQ(60, window->getPaned()->getScaleValue());
    EXPECT_EQ(SORT_SIZE, fileList()->ciGetSortState());
    EXPECT_EQ(1, window->getSortEntry(1)->getIndicatorState());
}

TEST_F(ViewTest, FilterButtonCountLabelAndInformsPassedOn)
{
    openWindow();
    MotifIconButton *filter = window->getFilterButton();
    Pixmap off = filter->getNormalPixmap();
    // Off, the button opens the find dialog; on, it shows every file again.
    EXPECT_TRUE(XtIsSensitive(filter->getWidget()));
    int on = 1;
    // The tree's filter state reaches the window through the controller, which answers with
    // ciUpdateFilterStatusButton.
    window->ciListenToInforms(3610, &on);
    EXPECT_EQ(1, log.count(3610));
    window->ciUpdateFilterStatusButton(1);
    EXPECT_TRUE(XtIsSensitive(filter->getWidget()));
    EXPECT_NE(off, filter->getNormalPixmap());
    EXPECT_EQ(1, window->getFilterActive());
    // A click resets the filter and refills the list.
    window->HandleFilterStatusButton();
    EXPECT_EQ(0, window->getFilterActive());
    EXPECT_TRUE(XtIsSensitive(filter->getWidget()));
    // The count label follows the list.
    clickPart(treeView(), "/fs", 't');
    clickPart(treeView(), "/d1", 'f');
    EXPECT_EQ(0, std::string(window->getCountLabel()->getLabel()).rfind("3 ", 0));
    // Close from the menu and from the window manager: the close inform.
    window->HandleMenu(SELWIN_CLOSE);
    EXPECT_EQ(1, log.count(3205));
    window->HandleRunButton();
    window->HandleEstimateButton();
    EXPECT_EQ(1, log.count(3201));
    EXPECT_EQ(1, log.count(3206));
    // The status texts the view sends go on to the controller.
    EXPECT_GE(log.count(3603), 1);
    for (const std::string &m : hvGuiMissingTexts(window->getShellWidget()))
        ADD_FAILURE() << m;
}

TEST_F(ViewTest, KindOfBackupChoiceAndTheDateEntryForEveryDateSort)
{
    openWindow();
    DcgBaOptions o{};
    o.kinds[0] = {15004, 0};
    o.kinds[1] = {15005, 1};
    o.kinds[2] = {15006, 2};
    o.compression = 1;
    window->ciInitializeOptions(o);
    MotifOptionMenu *kinds = window->getKindMenu();
    ASSERT_EQ(3, kinds->getOptionCount());
    EXPECT_STREQ(std::string(dUnxTextGet(15006)).c_str(), kinds->getOption(2)->text);
    // A second record replaces the values, not the texts.
    o.kinds[0].msgNumber = 15282;
    o.compression = 0;
    window->ciInitializeOptions(o);
    EXPECT_EQ(3, kinds->getOptionCount());
    EXPECT_STREQ(std::string(dUnxTextGet(15004)).c_str(), kinds->getOption(0)->text);
    EXPECT_EQ(0u, window->ciGetOptions().compression);
    kinds->setActualOption(2);
    window->OptionMenuChanged();
    EXPECT_EQ(2, window->ciGetOptions().kindIndex);
    // Sort states 2, 3 and 4 all check the date entry.
    for (int item : {int(SORT_CREATED), int(SORT_MODIFIED), int(SORT_ACCESSED)}) {
        window->SortFiles(item);
        EXPECT_EQ(1, window->getSortEntry(2)->getIndicatorState()) << item;
        EXPECT_EQ(0, window->getSortEntry(0)->getIndicatorState()) << item;
    }
    window->SortFiles(SORT_SIZE);
    EXPECT_EQ(0, window->getSortEntry(2)->getIndicatorState());
    EXPECT_EQ(1, window->getSortEntry(1)->getIndicatorState());
}

// With nothing remembered a selection window opens at two thirds of the screen each way; once it
// was moved and sized, it comes back at that size and place.
TEST_F(ViewTest, FirstOpeningUsesTheScreenAndTheRememberedSizeComesBack)
{
    Screen *screen = hvGuiApp()->getScreen();
    int sw = WidthOfScreen(screen), sh = HeightOfScreen(screen);
    openWindow();
    int x, y, w, h;
    window->getPosition(&x, &y, &w, &h);
    EXPECT_EQ(w, DBaseWindowToPixels(SELWIN_FIRST_SIZE, sw, 1));
    EXPECT_EQ(h, DBaseWindowToPixels(SELWIN_FIRST_SIZE, sh, 1));
    closeWindow();
    // Sizes the thousandths of this screen give back exactly.
    for (const auto &g : {std::array<int, 4>{200, 100, 700, 500}, std::array<int, 4>{100, 50, 1000, 800}}) {
        store.setInt("BackupWindow.PositionX", DBaseWindowToThousandths(g[0], sw));
        store.setInt("BackupWindow.PositionY", DBaseWindowToThousandths(g[1], sh));
        store.setInt("BackupWindow.Width", DBaseWindowToThousandths(g[2], sw));
        store.setInt("BackupWindow.Height", DBaseWindowToThousandths(g[3], sh));
        openWindow();
        window->getPosition(&x, &y, &w, &h);
        EXPECT_EQ(w, g[2]);
        EXPECT_EQ(h, g[3]);
        EXPECT_EQ(x, g[0]);
        EXPECT_EQ(y, g[1]);
        closeWindow();
        int kept = 0;
        EXPECT_TRUE(store.getInt("BackupWindow.Width", &kept));
        EXPECT_EQ(kept, DBaseWindowToThousandths(g[2], sw));
    }
}
