// Scrollbar, scale, popup menu, plain list, drawing area, multi-icon and the clip helpers under Xvfb.
#include "test/gui/guitest.h"
#include <Xm/List.h>
#include <Xm/Xm.h>
#include <X11/Shell.h>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/tree/dlistdraw.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motdraw.h"
#include "client/unx/motif/framework/motlform.h"
#include "client/unx/motif/framework/motpopup.h"
#include "client/unx/motif/framework/motscroll.h"

namespace {
// Holds one top-level window with a line form for the widgets under test. The tests add their
// components to the form first and then call show(), which arranges the form before the shell is
// realized.
class Window1 {
public:
    Window1()
    {
        shell = XtAppCreateShell("widgets", "hvk", topLevelShellWidgetClass, hvGuiDisplay(), nullptr, 0);
        form = new MotifLineForm(shell, "form");
    }
    ~Window1()
    {
        // The form object goes while its widget still exists. XtDestroyWidget on the shell takes
        // the child widgets with it, so the other order would leave the form with the id of a dead
        // widget.
        delete form;
        XtDestroyWidget(shell);
        hvGuiSettle();
    }
    void show()
    {
        form->Arrange('C', -2);
        XtRealizeWidget(shell);
        hvGuiSettle();
    }
    int res(Widget w, const char *name)
    {
        // XtVaGetValues writes only as many bytes as the resource has. Starting from 0 keeps the
        // remaining bytes of the int defined when the resource is narrower, such as a Boolean.
        int v = 0;
        XtVaGetValues(w, name, &v, nullptr);
        return v;
    }
    Widget shell;
    MotifLineForm *form;
};

int exposeCalls;
void countExpose(Widget, void *, void *) { exposeCalls++; }
}  // namespace

class WidgetsTest : public GuiTest {};

TEST_F(WidgetsTest, ScrollbarScalePopupAndListEdges)
{
    Window1 win;
    MotifScrollbar *bar = new MotifScrollbar(win.form, "bar", 'R');
    *win.form += bar;
    MotifScale *scale = new MotifScale(win.form, "scale", 'R', 0, 1);
    *win.form += scale;
    MotifList *list = new MotifList(win.form, "list");
    *win.form += list;
    win.show();

    // A range of nothing still has to give a valid bar: Motif wants a maximum above the minimum
    // and a slider of at least 1, so both come out as 1 instead of 0.
    bar->setScrollbar(0, 0, 0);
    EXPECT_EQ(win.res(bar->getWidget(), XmNmaximum), 1);
    EXPECT_EQ(win.res(bar->getWidget(), XmNsliderSize), 1);
    // Here 100 is the range, 10 the page and 40 the position; the page is also what a click beside
    // the slider moves by.
    bar->setScrollbar(100, 10, 40);
    EXPECT_EQ(bar->getBarPosition(), 40);
    EXPECT_EQ(win.res(bar->getWidget(), XmNpageIncrement), 10);

    // Insensitive only means that the user cannot move the scale. setPosition() below still works
    // on it.
    EXPECT_FALSE(XtIsSensitive(scale->getWidget()));
    // Positions are held to 0..100: 150 ends at 100, -5 at 0, and 40 passes unchanged.
    struct { int in, out; } positions[] = {{150, 100}, {-5, 0}, {40, 40}};
    for (auto p : positions) {
        scale->setPosition(p.in);
        EXPECT_EQ(scale->getPosition(), p.out) << p.in;
    }

    // Static because a lambda handed over as a plain callback pointer cannot capture a local
    // variable.
    static int chosen;
    chosen = -1;
    MotifPopupMenu menu(win.form, "menu", [](Widget, void *, void *call) { chosen = *static_cast<int *>(call); }, nullptr);
    for (int i = 0; i < 10; i++)
        menu.addButton("Entry");
    EXPECT_EQ(menu.getCount(), 10);
    EXPECT_EQ(menu.getCapacity(), 20);
    // The button's callback gets no call data here, so the 2 that arrives in chosen has to come
    // from the menu itself, which passes its owner a pointer to the entry's position.
    XtCallCallbacks(menu.getButton(2)->getWidget(), XmNactivateCallback, nullptr);
    EXPECT_EQ(chosen, 2);

    static int selected;
    // Neither a position nor the -1 that stands for no selection, so a callback that was not
    // called shows up as -2.
    selected = -2;
    list->setCallback([](Widget, void *, void *call) { selected = *static_cast<int *>(call); }, nullptr);
    EXPECT_EQ(list->getSelected(), -1);
    list->addItem("second");
    // Position 0 inserts at the front, which makes the order first, second, third.
    list->addItem(0, "first");
    list->addItem("third");
    EXPECT_EQ(win.res(list->getListWidget(), XmNvisibleItemCount), 5);
    // Motif counts list positions from 1 and the class from 0, so position 1 is reported as 0.
    // True asks Motif to call the selection callback as well.
    XmListSelectPos(list->getListWidget(), 1, True);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(list->getSelected(), 0);
    // Index 2 is "third". Deleting index 0 then removes the selected "first", leaving two items.
    list->changeItem(2, "last");
    list->deleteItem(0);
    EXPECT_EQ(win.res(list->getListWidget(), XmNitemCount), 2);
    list->deleteAll();
    EXPECT_EQ(list->getSelected(), -1);
}

TEST_F(WidgetsTest, DrawingAreaMinimumFillsPicturesFunctionsAndChildren)
{
    Window1 win;
    MotifDrawingArea *plain = new MotifDrawingArea(win.form, "plain", hvGuiApp(), 60, 40);
    *win.form += plain;
    MotifDrawingArea *picture = new MotifDrawingArea(win.form, "picture", hvGuiApp(), 10, 10);
    *win.form += picture;
    MotifDrawingArea *function = new MotifDrawingArea(win.form, "function", hvGuiApp(), 60, 40);
    *win.form += function;
    // Set before show(), so that the very first exposure is already counted.
    function->setExposeCallback(countExpose, nullptr);
    picture->loadBackgroundPicture("lightneu");
    exposeCalls = 0;
    win.show();

    EXPECT_TRUE(picture->hasPicture());
    // The area was asked for at 10 by 10 and has to grow to hold its picture.
    EXPECT_GE(picture->getAreaWidth(), 32);
    EXPECT_GE(picture->getAreaHeight(), 32);
    EXPECT_GE(exposeCalls, 1);
    // Neither picture nor function: the exposed part is filled with the foreground.
    unsigned long fore = hvGuiApp()->getPixelForIndex(1);
    EXPECT_EQ(hvGuiPixel(plain->getWindow(), 5, 5), fore);
    // The callback only counts and draws nothing, so a foreground pixel here would mean that the
    // area had filled itself in spite of having a function.
    EXPECT_NE(hvGuiPixel(function->getWindow(), 5, 5), fore);

    // A lower resize is answered by the minimum height.
    XtVaSetValues(plain->getWidget(), XmNheight, Dimension(10), nullptr);
    // The resize callback is called by hand, with an empty call structure, after forcing the
    // height to 10. The 40 given to the constructor is the lower limit.
    XmDrawingAreaCallbackStruct call{};
    plain->ResizeCallback(plain->getWidget(), &call);
    EXPECT_EQ(plain->getAreaHeight(), 40);

    // Adding a child returns its index. The capacity of 20 seen after eleven children leaves room
    // for the nine added next without another growth.
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(*plain += new MotifComponent(), i);
    EXPECT_EQ(plain->getChildCapacity(), 20);
    // A child that finds no room when the list cannot grow is refused and not stored: the
    // caller keeps it (a stored one would be deleted twice).
    for (int i = 11; i < 20; i++)
        EXPECT_EQ(*plain += new MotifComponent(), i);
    MotifComponent *extra = new MotifComponent();
    testing::internal::CaptureStderr();
    // Child 21 needs a longer list, which an 8-byte limit on a single allocation refuses. The
    // extra component is created before the limit is set so that only the list is affected, and 0
    // lifts the limit again.
    MemSetSingleMaximum(8);
    int at = (*plain += extra);
    MemSetSingleMaximum(0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(at, -1);
    EXPECT_EQ(plain->getChildCount(), 20);
    EXPECT_NE(said.find("new list is NULL\n"), std::string::npos) << said;
    EXPECT_EQ(plain->getChildCapacity(), 20);
    delete extra;
}

TEST_F(WidgetsTest, DrawingAreaIsPassedByTabUntilItHoldsWidgets)
{
    // An area takes no keys and draws no focus highlight: traversal passes it by, so that the
    // focus is always where it shows. Once it holds widgets they must be reachable.
    Window1 win;
    MotifDrawingArea *plain = new MotifDrawingArea(win.form, "plain", hvGuiApp(), 60, 40);
    *win.form += plain;
    MotifDrawingArea *holder = new MotifDrawingArea(win.form, "holder", hvGuiApp(), 60, 40);
    *win.form += holder;
    EXPECT_EQ(plain->getChildCount(), 0);
    // The resource is a one-byte Boolean read through an int, hence the mask.
    EXPECT_FALSE(Boolean(win.res(plain->getWidget(), XmNtraversalOn) & 0xff));
    EXPECT_FALSE(Boolean(win.res(holder->getWidget(), XmNtraversalOn) & 0xff));
    *holder += new MotifComponent();
    // Adding the child turns traversal on by itself, before the window is even shown.
    EXPECT_TRUE(Boolean(win.res(holder->getWidget(), XmNtraversalOn) & 0xff));
    win.show();
    EXPECT_FALSE(Boolean(win.res(plain->getWidget(), XmNtraversalOn) & 0xff));
}

TEST_F(WidgetsTest, MultiIconSizesStatesAndPainting)
{
    Window1 win;
    const char *names[] = {"lightneu", "lightrcv", "lightsnd", "activ24"};
    MotifMultiIcon *icon = new MotifMultiIcon(win.form, "modemlightsdrawingarea", names, 4, hvGuiApp());
    *win.form += icon;
    win.show();
    EXPECT_EQ(icon->getIconWidth(), 32);
    EXPECT_EQ(icon->getIconHeight(), 32);
    Dimension w = 0, h = 0;
    XtVaGetValues(icon->getWidget(), XmNwidth, &w, XmNheight, &h, nullptr);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    // Four pictures give the states 0 to 3. Both -1 and 4 lie outside and fall back to 0.
    for (int bad : {-1, 0, 4}) {
        icon->setState(bad);
        EXPECT_EQ(icon->getState(), 0) << bad;
    }
    icon->setState(2);
    EXPECT_EQ(icon->getState(), 2);
    // A run changes the lights thousands of times: the copies send no events back.
    hvGuiSettle();
    // The state is 2 before the loop and runs 1, 2, 1, 2 from there, so each call is a real change
    // that has to repaint.
    for (int i = 0; i < 100; i++)
        icon->setState(1 + i % 2);
    Display *d = XtDisplay(icon->getWidget());
    // Waits until the server has handled the copies, so that events caused by them are in the
    // queue before it is searched. False keeps those events.
    XSync(d, False);
    int noExpose = 0;
    XEvent e;
    while (XCheckTypedEvent(d, NoExpose, &e) || XCheckTypedEvent(d, GraphicsExpose, &e))
        noExpose++;
    EXPECT_EQ(noExpose, 0);
    XtVaSetValues(icon->getWidget(), XmNheight, Dimension(4), nullptr);
    XmDrawingAreaCallbackStruct call{};
    icon->ResizeCallback(icon->getWidget(), &call);
    EXPECT_GE(icon->getAreaHeight(), 16);
}

TEST_F(WidgetsTest, ClipRangesMoveIntoTheWindowOrClipEverything)
{
    Window1 win;
    MotifDrawingArea *area = new MotifDrawingArea(win.form, "area", hvGuiApp(), 60, 40);
    *win.form += area;
    // With a function set, the area does not fill itself with the foreground, and the colours
    // checked below come from this test alone.
    area->setExposeCallback(countExpose, nullptr);
    win.show();
    MotifDrawingContext c(hvGuiApp());
    c.drawable = area->getWindow();
    c.gc = area->getGC();
    ASSERT_NE(c.gc, nullptr);
    Range all;
    all.setXYWH(0, 0, 60, 40);
    unsigned long back = hvGuiApp()->getPixelForIndex(0), fore = hvGuiApp()->getPixelForIndex(1);
    DListDrawingEngineBase::FillRect(&all, unsigned(back), &c);

    Range clip;
    // Covers x from -5 to 14 and y from -3 to 6. Moved into the window that leaves 15 by 7 points
    // at the origin, so (14, 6) is the last one painted, while column 15 and row 7 keep the
    // background.
    clip.setXYWH(-5, -3, 20, 10);
    DListDrawingEngineBase::ciSetClipRectangle(&c, &clip);
    DListDrawingEngineBase::FillRect(&all, unsigned(fore), &c);
    // Without a range the clip is taken off; otherwise the next fill of the whole area would be
    // cut as well.
    DListDrawingEngineBase::ciSetClipRectangle(&c);
    XSync(hvGuiDisplay(), False);
    EXPECT_EQ(hvGuiPixel(c.drawable, 0, 0), fore);
    EXPECT_EQ(hvGuiPixel(c.drawable, 14, 6), fore);
    EXPECT_EQ(hvGuiPixel(c.drawable, 15, 6), back);
    EXPECT_EQ(hvGuiPixel(c.drawable, 14, 7), back);

    DListDrawingEngineBase::FillRect(&all, unsigned(back), &c);
    Range gone;
    // Spans x from -30 to -11, wholly left of the window. Nothing remains of the clip, and that
    // has to stop all drawing instead of counting as no clip.
    gone.setXYWH(-30, 0, 20, 10);
    DListDrawingEngineBase::ciSetClipRectangle(&c, &gone);
    DListDrawingEngineBase::FillRect(&all, unsigned(fore), &c);
    DListDrawingEngineBase::ciSetClipRectangle(&c);
    XSync(hvGuiDisplay(), False);
    EXPECT_EQ(hvGuiPixel(c.drawable, 0, 0), back);
    EXPECT_EQ(hvGuiPixel(c.drawable, 30, 20), back);
}
