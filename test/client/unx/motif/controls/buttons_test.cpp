// Tests of the push, toggle, arrow, icon and icon-and-text buttons.
#include "test/client/unx/motif/controls/ctlfixture.h"
#include <Xm/ArrowB.h>
#include <Xm/PushB.h>
#include <Xm/ToggleB.h>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motutil.h"

using ButtonTest = GuiTest;

namespace {
// Written by count() for the tests of this file. A test that checks the number of calls sets it to
// 0 first, because it carries over from one test to the next.
int calls = 0;
XtPointer lastData = nullptr;
void count(Widget, XtPointer data, XtPointer)
{
    calls++;
    lastData = data;
}

// What a click does: the widget's own arm-and-activate action.
void click(Widget w)
{
    // The event is made by hand with the fields of a button press. XtWindow() gives a window only
    // for a realized widget, so the tests call show() before they click.
    XEvent e{};
    e.type = ButtonPress;
    e.xbutton.display = XtDisplay(w);
    e.xbutton.window = XtWindow(w);
    e.xbutton.time = CurrentTime;
    XtCallActionProc(w, (char *)"ArmAndActivate", &e, nullptr, 0);
    hvGuiSettle();
}

int children(Widget w)
{
    // Counts managed and unmanaged children alike, so a widget that was created but not shown is
    // noticed too.
    Cardinal n = 0;
    XtVaGetValues(w, XmNnumChildren, &n, nullptr);
    return int(n);
}
}  // namespace

TEST_F(ButtonTest, PushButtonsFromTextAndMessageCallTheirOwner)
{
    ControlWindow win("push");
    // Supplies a text for message 7 only. Other numbers get nullptr, which lets the test see how a
    // button copes with a missing message.
    MotifMessageSetFunction([](void *, int n) -> char * { return n == 7 ? (char *)"Seven" : nullptr; }, nullptr);
    MotifPushButton *text = new MotifPushButton(win.form, "text", "Go", count, (XtPointer)&calls);
    MotifPushButton *seven = new MotifPushButton(win.form, "seven", 7, count, nullptr);
    // Neither 0 nor -1 leads to a text, and both buttons end up with a single space as their
    // label.
    MotifPushButton *zero = new MotifPushButton(win.form, "zero", 0, count, nullptr);
    MotifPushButton *negative = new MotifPushButton(win.form, "negative", -1, count, nullptr);
    for (MotifComponent *c : {(MotifComponent *)text, (MotifComponent *)seven, (MotifComponent *)zero,
                              (MotifComponent *)negative})
        *win.form += c;
    win.form->Arrange(-2);
    win.show();
    EXPECT_EQ(hvLabelText(text->getWidget()), "Go");
    EXPECT_EQ(hvLabelText(seven->getWidget()), "Seven");
    EXPECT_EQ(hvLabelText(zero->getWidget()), " ");
    EXPECT_EQ(hvLabelText(negative->getWidget()), " ");
    calls = 0;
    click(text->getWidget());
    EXPECT_EQ(calls, 1);
    // The address of calls serves only as a recognisable pointer: the client data has to reach the
    // callback unchanged.
    EXPECT_EQ(lastData, (XtPointer)&calls);
    // A null callback detaches the owner. The second click still runs the widget's action, but the
    // count stays at 1.
    text->setCallback(nullptr, nullptr);
    click(text->getWidget());
    EXPECT_EQ(calls, 1);
    text->setText("Again");
    // A null text is ignored and the label keeps "Again".
    text->setText((const char *)nullptr);
    EXPECT_EQ(hvLabelText(text->getWidget()), "Again");
    // The message function is set for the program and not for one button, so it is taken out again
    // before other tests run.
    MotifMessageSetFunction(nullptr, nullptr);
}

TEST_F(ButtonTest, ToggleAlignmentStateAndArrowDirections)
{
    ControlWindow win("toggles");
    // Lives on the stack and is not added to the form. Being declared after win, it is destroyed
    // before the window is.
    MotifPushButton plain(win.form, "plainpush", "p", nullptr, nullptr);
    MotifToggleButton *odd = new MotifToggleButton(win.form, "odd", "Odd", 0, count, nullptr, 'X');
    MotifToggleButton *right = new MotifToggleButton(win.form, "right", "Right", 1, count, nullptr, 'R');
    *win.form += odd;
    *win.form += right;
    // A bare Motif toggle as the yardstick: the letter 'X' names no alignment, so the button must
    // keep whatever the toolkit gives by default.
    Widget reference = XmCreateToggleButton(win.form->getWidget(), (char *)"reference", nullptr, 0);
    EXPECT_EQ(hvUChar(odd->getWidget(), XmNalignment), hvUChar(reference, XmNalignment));
    EXPECT_EQ(hvUChar(right->getWidget(), XmNalignment), XmALIGNMENT_END);
    EXPECT_EQ(right->getState(), 1);
    EXPECT_EQ(odd->getState(), 0);
    struct Alignment {
        char asked;
        unsigned char expected;
    } alignments[] = {{'L', XmALIGNMENT_BEGINNING}, {'C', XmALIGNMENT_CENTER}, {'R', XmALIGNMENT_END}};
    for (const Alignment &a : alignments) {
        // Each toggle lives for one pass of the loop and is read without being shown, since the
        // alignment is already set by the constructor.
        MotifToggleButton t(win.form, "aligned", "A", 0, nullptr, nullptr, a.asked);
        EXPECT_EQ(hvUChar(t.getWidget(), XmNalignment), a.expected) << a.asked;
    }
    win.form->Arrange(0);
    win.show();
    calls = 0;
    // A state set by the program does not call the owner. The click that follows turns the toggle
    // from 1 back to 0 and is reported once.
    odd->setState(1);
    EXPECT_EQ(odd->getState(), 1);
    EXPECT_EQ(calls, 0);
    click(odd->getWidget());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(odd->getState(), 0);
    // The owner hears the toolkit's value-changed callback, whoever calls it.
    XtCallCallbacks(odd->getWidget(), XmNvalueChangedCallback, nullptr);
    EXPECT_EQ(calls, 2);

    // Four letters have a direction of their own; an unknown one such as 'x' falls back to the
    // right arrow.
    struct Case {
        char direction;
        unsigned char expected;
    } cases[] = {{'U', XmARROW_UP}, {'D', XmARROW_DOWN}, {'L', XmARROW_LEFT}, {'R', XmARROW_RIGHT}, {'x', XmARROW_RIGHT}};
    for (const Case &c : cases) {
        MotifArrowButton arrow(win.form, "arrow", c.direction, count, nullptr);
        EXPECT_EQ(hvUChar(arrow.getWidget(), XmNarrowDirection), c.expected) << c.direction;
    }
}

TEST_F(ButtonTest, IconButtonsKeepTheirPixmaps)
{
    ControlWindow win("iconbuttons");
    MotifApplication *app = hvGuiApp();
    MotifIconButton *one = new MotifIconButton(win.form, "one", "bkup", app, count, nullptr);
    MotifIconButton *three = new MotifIconButton(win.form, "three", "bkup", "bkupp", "bkupx", app, count, nullptr);
    MotifIconButton *normalOnly = new MotifIconButton(win.form, "normalOnly", "bkup", nullptr, nullptr, app, count, nullptr);
    *win.form += one;
    *win.form += three;
    *win.form += normalOnly;
    Pixmap label = 0, insensitive = 0, arm = 0;
    XtVaGetValues(one->getWidget(), XmNlabelPixmap, &label, XmNlabelInsensitivePixmap, &insensitive, nullptr);
    EXPECT_NE(one->getNormalPixmap(), 0u);
    EXPECT_EQ(label, one->getNormalPixmap());
    // With a single picture the normal pixmap also serves the insensitive state, while the armed
    // pixmap stays 0.
    EXPECT_EQ(insensitive, one->getNormalPixmap());
    EXPECT_EQ(one->getArmedPixmap(), 0u);

    XtVaGetValues(three->getWidget(), XmNlabelInsensitivePixmap, &insensitive, XmNarmPixmap, &arm, nullptr);
    EXPECT_NE(three->getArmedPixmap(), 0u);
    EXPECT_EQ(arm, three->getArmedPixmap());
    EXPECT_EQ(insensitive, three->getInsensitivePixmap());
    EXPECT_EQ(hvDim(three->getWidget(), XmNmarginWidth), 0);
    // Null names load nothing, so both getters return 0 although the button has a normal picture.
    EXPECT_EQ(normalOnly->getArmedPixmap(), 0u);
    EXPECT_EQ(normalOnly->getInsensitivePixmap(), 0u);

    // A new normal icon replaces the insensitive label too. The separate third picture given to
    // the constructor is then no longer what the widget uses.
    three->setNormalIcon("restore");
    XtVaGetValues(three->getWidget(), XmNlabelPixmap, &label, XmNlabelInsensitivePixmap, &insensitive, nullptr);
    EXPECT_EQ(label, three->getNormalPixmap());
    EXPECT_EQ(insensitive, three->getNormalPixmap());
    win.form->Arrange(-1);
    win.show();
}

TEST_F(ButtonTest, IconTextButtonComposesAndFadesItsPicture)
{
    ControlWindow win("icontext", 'R');
    MotifApplication *app = hvGuiApp();
    MotifIconTextButton *b = new MotifIconTextButton(win.form, "itb", "bkup", "Backup", app, count, nullptr);
    // A null text is turned into one space, and the width check below counts that space as text.
    MotifIconTextButton *blank = new MotifIconTextButton(win.form, "blank", "bkup", nullptr, app, count, nullptr);
    *win.form += b;
    *win.form += blank;
    // Half the widest character is the gap of the layout, used three times in the total width. The
    // division is a whole-number one: a width of 9 gives 4, and the gaps add up to 12, not 13. The
    // icon begins one gap from the left.
    int half = b->getMaxCharWidth() / 2;
    ASSERT_GT(b->getMaxCharWidth(), 0);
    MotifDrawingContext context(app);
    // The expected text widths have to be measured in the font the button uses, so the context
    // gets the default font of that same widget.
    context.font = GetDefaultFont(b->getWidget(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(b->getTextWidth(), MotUtilTextWidth(&context, "Backup"));
    EXPECT_EQ(b->getTotalWidth(), 3 * half + b->getIconWidth() + b->getTextWidth());
    EXPECT_EQ(b->getTotalHeight(), std::max(b->getFontHeight(), b->getIconHeight()));
    EXPECT_EQ(blank->getTotalWidth(), 3 * half + blank->getIconWidth() + MotUtilTextWidth(&context, " "));
    EXPECT_STREQ(blank->getText(), " ");
    EXPECT_EQ(hvDim(b->getWidget(), XmNwidth) >= b->getTotalWidth(), true);

    // In the icon's area: a point with x + y even keeps the picture, its neighbour (odd) shows
    // the background in the faded copy.
    unsigned long background = app->getPixelForIndex(0);
    // The icon is centred in the height: 16 pixels in a total of 24 start at row 4.
    int iconTop = (b->getTotalHeight() - b->getIconHeight()) / 2;
    bool checked = false;
    for (int y = iconTop; y < iconTop + b->getIconHeight() && !checked; y++)
        for (int x = half; x + 1 < half + b->getIconWidth() && !checked; x++) {
            if ((x + y) % 2 != 0)
                continue;
            unsigned long picture = hvGuiPixel(b->getComposedPixmap(), x, y);
            unsigned long next = hvGuiPixel(b->getComposedPixmap(), x + 1, y);
            // Both points must differ from the background in the full picture. If the odd one were
            // background already, finding background there in the faded copy would prove nothing.
            if (picture == background || next == background)
                continue;
            EXPECT_EQ(hvGuiPixel(b->getInsensitivePixmap(), x, y), picture);
            EXPECT_EQ(hvGuiPixel(b->getInsensitivePixmap(), x + 1, y), background);
            checked = true;
        }
    EXPECT_TRUE(checked) << "no two picture points side by side";
    // Made insensitive before the window is shown, so the first painting is already the faded one.
    b->insensitive();
    win.form->Arrange(0);
    win.show();

    // On the screen the insensitive button shows the faded copy: found in the button's window,
    // it has the background at a point of the icon with x + y odd and the icon's colour beside it.
    Display *d = hvGuiDisplay();
    int bw = hvDim(b->getWidget(), XmNwidth), bh = hvDim(b->getWidget(), XmNheight);
    int pw = b->getTotalWidth(), ph = b->getTotalHeight();
    // The whole picture, text to its margin, lies inside the button's shadows and focus highlight.
    int edge = hvDim(b->getWidget(), XmNshadowThickness) + hvDim(b->getWidget(), XmNhighlightThickness);
    // The edge counts on both sides. With a shadow and a highlight of 2 each, the button has to be
    // at least 8 pixels wider and higher than its picture.
    EXPECT_GE(bw, pw + 2 * edge);
    EXPECT_GE(bh, ph + 2 * edge);
    // Reading a window's contents needs it on the screen, which is why this comes after show().
    XImage *screen = XGetImage(d, XtWindow(b->getWidget()), 0, 0, unsigned(bw), unsigned(bh), AllPlanes, ZPixmap);
    XImage *faded = XGetImage(d, b->getInsensitivePixmap(), 0, 0, unsigned(pw), unsigned(ph), AllPlanes, ZPixmap);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(faded, nullptr);
    // Compared inside the shadows only.
    const int inset = 6;
    auto inside = [&](int x, int y) { return x >= inset && y >= inset && x < bw - inset && y < bh - inset; };
    int foundX = 0, foundY = 0;
    bool found = false;
    // Motif decides where the picture lies in the window, so every shift from -6 to 6 in both
    // directions is tried until one matches in full.
    for (int oy = -inset; oy <= inset && !found; oy++)
        for (int ox = -inset; ox <= inset && !found; ox++) {
            bool same = true;
            // Points that fall into the border strip are skipped and do not count as a difference.
            for (int y = 0; y < ph && same; y++)
                for (int x = 0; x < pw && same; x++)
                    if (inside(ox + x, oy + y))
                        same = XGetPixel(screen, ox + x, oy + y) == XGetPixel(faded, x, y);
            if (same) {
                found = true;
                foundX = ox;
                foundY = oy;
            }
        }
    // Stops the test here, because the checks below rely on foundX and foundY being a real match.
    ASSERT_TRUE(found) << "the faded picture is not on the screen";
    bool seen = false;
    for (int y = iconTop; y < iconTop + b->getIconHeight() && !seen; y++)
        for (int x = half; x + 1 < half + b->getIconWidth() && !seen; x++) {
            unsigned long here = hvGuiPixel(b->getComposedPixmap(), x, y);
            unsigned long next = hvGuiPixel(b->getComposedPixmap(), x + 1, y);
            if ((x + y) % 2 != 0 || here == background || next == background || !inside(foundX + x, foundY + y) ||
                !inside(foundX + x + 1, foundY + y))
                continue;
            // The shift turns picture points into window points: with foundX at 4, column 10 of
            // the picture is column 14 of the window.
            EXPECT_EQ(XGetPixel(screen, foundX + x, foundY + y), here);
            EXPECT_EQ(XGetPixel(screen, foundX + x + 1, foundY + y), background);
            seen = true;
        }
    EXPECT_TRUE(seen) << "no two picture points side by side on the screen";
    // XGetImage hands its result to the caller, who has to release it.
    XDestroyImage(screen);
    XDestroyImage(faded);
}

TEST_F(ButtonTest, IconTextButtonPlacesItsIconInTheMiddleOfTheTaller)
{
    ControlWindow win("iconplace", 'R');
    MotifApplication *app = hvGuiApp();
    // A 12-pixel icon beside the taller font, and a 24-pixel one that sets the height itself.
    for (const char *name : {"file", "bkup24"}) {
        MotifIconTextButton *b = new MotifIconTextButton(win.form, "placed", name, "Text", app, count, nullptr);
        *win.form += b;
        int w = 0, h = 0;
        // Loads the same icon a second time, on its own, to get its size and the points the
        // composed picture must contain.
        Pixmap icon = MotUtilIconToPixmap(name, app, app->getDepth(), &w, &h);
        ASSERT_NE(icon, 0u) << name;
        EXPECT_EQ(b->getIconHeight(), h) << name;
        EXPECT_EQ(b->getTotalHeight(), std::max(b->getFontHeight(), h)) << name;
        // For an icon of 12 in a total height of 18, top is 3. An icon of 24 that sets the height
        // itself gives (24 - 24) / 2, so it starts at row 0.
        int half = b->getMaxCharWidth() / 2, top = (b->getTotalHeight() - h) / 2;
        int differ = 0;
        // Counts the differing points over the whole icon instead of stopping at the first, so
        // that a failure is reported once with the expected place.
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                differ += hvGuiPixel(b->getComposedPixmap(), half + x, top + y) != hvGuiPixel(icon, x, y);
        EXPECT_EQ(differ, 0) << name << ": icon not at " << half << "," << top;
        // This pixmap was made for the comparison alone and is released on each pass; the button's
        // composed picture is a separate one.
        XFreePixmap(hvGuiDisplay(), icon);
    }
    win.form->Arrange(0);
    win.show();
}

TEST_F(ButtonTest, RefusedAllocationCreatesNoWidget)
{
    ControlWindow win("refused");
    // Taken before the refused allocations and compared at the end: a constructor that ran anyway
    // would have left a child in the form.
    int before = children(win.form->getWidget());
    // At 16 bytes for a single allocation, not even the button objects themselves fit.
    MemSetSingleMaximum(16);
    // This form of new gives nullptr when the memory is refused. The constructor is then not run,
    // and so no Motif widget is created either.
    MotifPushButton *p = new ("test", "MotifPushButton", "refused") MotifPushButton(win.form, "p", "P", count, nullptr);
    MotifIconTextButton *t = new ("test", "MotifIconTextButton", "refused")
        MotifIconTextButton(win.form, "t", "bkup", "T", hvGuiApp(), count, nullptr);
    // Lifted before the checks, since the limit would otherwise hold for whatever is allocated
    // next.
    MemSetSingleMaximum(0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(children(win.form->getWidget()), before);
}
