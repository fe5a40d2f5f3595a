// Tests of the line forms, separators, bordered and label forms, labels, icon labels and multi-line labels.
#include "test/client/unx/motif/controls/ctlfixture.h"
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/Separator.h>
#include <cstring>
#include <string>
#include <vector>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motbform.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motxerr.h"
#include "common/nls/nlsinfo.h"

using LineFormTest = GuiTest;

namespace {
// Creates a left-aligned label and appends it, so the order of the calls gives the child indexes
// that Arrange() takes.
MotifLabel *label(MotifLineForm *form, const char *name, const char *text = "x")
{
    MotifLabel *l = new MotifLabel(form, name, text, 'L');
    *form += l;
    return l;
}

int height(MotifComponent *c) { return hvDim(c->getWidget(), XmNheight); }
}  // namespace

// Child 1 of three is chosen to stretch. The children before it hang from the top, those after it
// sit on the bottom, and it is attached to its neighbours on both sides. The second half checks
// this by making the window taller.
TEST_F(LineFormTest, ChainHoldsTheStretchingChildFromBothSides)
{
    ControlWindow win("chain");
    MotifLabel *a = label(win.form, "a"), *b = label(win.form, "b"), *c = label(win.form, "c");
    win.form->Arrange(1);
    Widget wa = a->getWidget(), wb = b->getWidget(), wc = c->getWidget();
    EXPECT_EQ(hvUChar(wa, XmNtopAttachment), XmATTACH_FORM);
    EXPECT_EQ(hvUChar(wa, XmNbottomAttachment), XmATTACH_NONE);
    EXPECT_EQ(hvUChar(wb, XmNtopAttachment), XmATTACH_WIDGET);
    EXPECT_EQ(hvWidgetRes(wb, XmNtopWidget), wa);
    EXPECT_EQ(hvUChar(wb, XmNbottomAttachment), XmATTACH_WIDGET);
    EXPECT_EQ(hvWidgetRes(wb, XmNbottomWidget), wc);
    // The last child has no top attachment. If it had one to the middle child, the two would refer
    // to each other and Motif would report a circular dependency.
    EXPECT_EQ(hvUChar(wc, XmNtopAttachment), XmATTACH_NONE);
    EXPECT_EQ(hvUChar(wc, XmNbottomAttachment), XmATTACH_FORM);
    for (Widget w : {wa, wb, wc}) {
        EXPECT_EQ(hvUChar(w, XmNleftAttachment), XmATTACH_FORM);
        EXPECT_EQ(hvUChar(w, XmNrightAttachment), XmATTACH_FORM);
    }
    win.show();
    int ha = height(a), hb = height(b), hc = height(c);
    XtVaSetValues(win.shell, XmNheight, Dimension(hvDim(win.shell, XmNheight) + 60), nullptr);
    hvGuiSettle();
    EXPECT_EQ(height(a), ha);
    // All 60 added pixels go to the middle child, while the outer two keep their natural height.
    EXPECT_EQ(height(b), hb + 60);
    EXPECT_EQ(height(c), hc);
}

TEST_F(LineFormTest, StretchIndexesLastEqualCellsStrangerAndOutOfRange)
{
    ControlWindow win("cells");
    MotifLabel *a = label(win.form, "a"), *b = label(win.form, "b", "a much longer text"), *c = label(win.form, "c");
    // -2 stands for the last child, whatever their number: here it is c that reaches from b down
    // to the form's edge.
    win.form->Arrange(-2);
    EXPECT_EQ(hvUChar(c->getWidget(), XmNtopAttachment), XmATTACH_WIDGET);
    EXPECT_EQ(hvUChar(c->getWidget(), XmNbottomAttachment), XmATTACH_FORM);
    EXPECT_EQ(hvUChar(b->getWidget(), XmNbottomAttachment), XmATTACH_NONE);

    // An index past the last child is taken as the last child.
    win.form->Arrange(7);
    EXPECT_EQ(hvUChar(c->getWidget(), XmNtopAttachment), XmATTACH_WIDGET);
    EXPECT_EQ(hvUChar(c->getWidget(), XmNbottomAttachment), XmATTACH_FORM);

    // This label is a child of the holder and was never added to the inner form. As a local
    // declared after the window, it is destroyed first, while its parent widget still exists.
    MotifLabel stranger(win.holder, "stranger", "s");
    win.form->Arrange(&stranger);
    // A component that is not among the children is treated like index 0: a stretches down to b,
    // and b is held from below.
    EXPECT_EQ(hvUChar(a->getWidget(), XmNbottomAttachment), XmATTACH_WIDGET);
    EXPECT_EQ(hvUChar(b->getWidget(), XmNtopAttachment), XmATTACH_NONE);

    // -1 divides the form into equal cells. With three children the fraction base is 3, and child
    // i reaches from position i to i + 1, so b lies between 1 and 2.
    win.form->Arrange(-1);
    int base = 0;
    XtVaGetValues(win.form->getWidget(), XmNfractionBase, &base, nullptr);
    EXPECT_EQ(base, 3);
    win.show();
    // Equal thirds whatever the preferred sizes.
    EXPECT_NEAR(height(a), height(b), 1);
    EXPECT_NEAR(height(b), height(c), 1);
    int top = 0, bottom = 0;
    XtVaGetValues(b->getWidget(), XmNtopPosition, &top, XmNbottomPosition, &bottom, nullptr);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 2);
}

// With a blank orientation the chain runs from left to right as in a row, and the children are
// attached to the top edge of the form.
TEST_F(LineFormTest, FormWithoutOrientationArrangesAsARow)
{
    ControlWindow win("noorient", ' ');
    MotifLabel *a = label(win.form, "a");
    MotifLabel *b = label(win.form, "b");
    win.form->Arrange(0);
    EXPECT_EQ(hvUChar(a->getWidget(), XmNleftAttachment), XmATTACH_FORM);
    EXPECT_EQ(hvUChar(a->getWidget(), XmNrightAttachment), XmATTACH_WIDGET);
    EXPECT_EQ(hvUChar(b->getWidget(), XmNrightAttachment), XmATTACH_FORM);
    EXPECT_EQ(hvUChar(b->getWidget(), XmNtopAttachment), XmATTACH_FORM);
}

TEST_F(LineFormTest, SpacersMarginsAndClear)
{
    ControlWindow win("spaces");
    MotifLineForm *row = nullptr, *column = nullptr;
    // The new form comes back through the reference argument and is already a child of win.form,
    // so it is not added again.
    win.form->addRowForm(row, "row");
    win.form->addColumnForm(column, "column");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(row->getOrientation(), 'R');
    EXPECT_EQ(hvGuiFind(win.shell, "*row"), row->getWidget());
    MotifSeparator *across = row->addSpace(10);
    MotifSeparator *down = column->addSpace(10);
    EXPECT_EQ(hvDim(across->getWidget(), XmNwidth), 10);
    // A spacer's orientation follows its form's direction, horizontal in a row and vertical in a
    // column. A drawn separator runs across it, which is why the one added to the column below is
    // horizontal.
    EXPECT_EQ(hvUChar(across->getWidget(), XmNorientation), XmHORIZONTAL);
    EXPECT_EQ(hvDim(down->getWidget(), XmNheight), 10);
    EXPECT_EQ(hvUChar(down->getWidget(), XmNorientation), XmVERTICAL);
    EXPECT_EQ(hvUChar(down->getWidget(), XmNseparatorType), XmNO_LINE);
    MotifSeparator *half = column->addCharSpace(0.5f);
    ASSERT_GT(column->getCharHeight(), 0);
    // Half a character is rounded down by the integer division: a character height of 13 gives 6.
    EXPECT_EQ(hvDim(half->getWidget(), XmNheight), column->getCharHeight() / 2);
    EXPECT_NE(hvGuiFind(column->getWidget(), "dummywidget"), nullptr);
    MotifSeparator *two = row->addCharSpace(2);
    EXPECT_EQ(hvDim(two->getWidget(), XmNwidth), 2 * row->getCharWidth());
    EXPECT_NE(hvGuiFind(row->getWidget(), "dummylabel"), nullptr);
    MotifSeparator *line = column->addSeparator('D');
    EXPECT_EQ(hvUChar(line->getWidget(), XmNseparatorType), XmDOUBLE_LINE);
    EXPECT_EQ(hvUChar(line->getWidget(), XmNorientation), XmHORIZONTAL);

    Widget f = column->getWidget();
    XtVaSetValues(f, XmNmarginWidth, 3, XmNmarginHeight, 3, XmNshadowThickness, 1, nullptr);
    // A margin of 0 changes nothing here, so the 3 set directly on the widget remains.
    column->setMargin(0);
    // 0x10000 does not fit the 16 bits of a Dimension and would be cut to 0. The thickness must
    // stay at 1, so the value is refused and not cut.
    column->setBorder(0x10000);
    EXPECT_EQ(hvDim(f, XmNmarginWidth), 3);
    EXPECT_EQ(hvDim(f, XmNshadowThickness), 1);
    // Unlike the single setters above, this call does apply a 0: the shadow goes from 1 to 0.
    column->setBorderAndMargin(0, 5);
    EXPECT_EQ(hvDim(f, XmNshadowThickness), 0);
    EXPECT_EQ(hvDim(f, XmNmarginWidth), 5);
    EXPECT_EQ(hvDim(f, XmNmarginHeight), 5);

    int capacity = column->getChildCapacity();
    Widget kept = down->getWidget();
    // Clearing unmanages the children and resets the count but keeps the array, so adding a child
    // afterwards needs no new allocation.
    column->clear();
    EXPECT_EQ(column->getChildCount(), 0);
    EXPECT_EQ(column->getChildCapacity(), capacity);
    EXPECT_FALSE(XtIsManaged(kept));
    label(column, "again");
    EXPECT_EQ(column->getChildCapacity(), capacity);
}

// Room grows in steps of ten: the 11th child takes it from 10 to 20, and nine more fill it. The
// 21st needs another step, which is made to fail.
TEST_F(LineFormTest, GrowsItsArrayByTenAndRefusesWithoutMemory)
{
    ControlWindow win("grow");
    for (int i = 0; i < 11; i++)
        label(win.form, "many");
    EXPECT_EQ(win.form->getChildCount(), 11);
    EXPECT_EQ(win.form->getChildCapacity(), 20);
    for (int i = 0; i < 9; i++)
        label(win.form, "many");
    MotifLabel *extra = new MotifLabel(win.form, "extra", "e");
    // The limit also holds for the test's own allocations: only the append runs under it.
    testing::internal::CaptureStderr();
    // With no single allocation above 8 bytes allowed, the larger array cannot be obtained; 0
    // lifts the limit again.
    MemSetSingleMaximum(8);
    *win.form += extra;
    MemSetSingleMaximum(0);
    std::string said = testing::internal::GetCapturedStderr();
    // After the allocation layer's own line about the refused size.
    EXPECT_NE(said.find("new list is NULL\n"), std::string::npos) << said;
    EXPECT_EQ(win.form->getChildCount(), 20);
    // The refused label never became a child of the form, so the form will not delete it and the
    // test has to.
    delete extra;
}

TEST_F(LineFormTest, MovableSeparatorReportsPhasesAndMakesItsCursorAtEntry)
{
    ControlWindow win("bar", 'R');
    MotifSeparator *bar = win.form->addSeparator('S');
    win.show();
    struct Seen {
        std::vector<int> phases;
        int lastX = 0;
    } seen;
    bar->setMotionFunction(
        [](void *data, int phase, int x, int) {
            // The function has no captures, so the record to fill in arrives through the data
            // pointer that was registered with it.
            static_cast<Seen *>(data)->phases.push_back(phase);
            static_cast<Seen *>(data)->lastX = x;
        },
        &seen);
    bar->setMovingType(1);
    XEvent e{};
    char go = 0;
    e.type = EnterNotify;
    bar->SeparatorEventFunction(&e, &go);
    EXPECT_EQ(go, 1);
    Cursor first = bar->getCursor();
    EXPECT_NE(first, 0u);
    e.type = ButtonPress;
    e.xbutton.x_root = 40;
    bar->SeparatorEventFunction(&e, &go);
    e.type = MotionNotify;
    e.xmotion.x_root = 41;
    bar->SeparatorEventFunction(&e, &go);
    bar->SeparatorEventFunction(&e, &go);
    e.type = ButtonRelease;
    e.xbutton.x_root = 45;
    bar->SeparatorEventFunction(&e, &go);
    // A press reports phase 1, each motion 2 and a release 3. Entering reports nothing, and the
    // second motion is passed on although the pointer has not moved.
    EXPECT_EQ(seen.phases, (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(seen.lastX, 45);
    bar->setMovingType(0);
    // Turning the movable mode off drops the cursor. After it is turned on again, the next enter
    // event has to provide a new one.
    EXPECT_EQ(bar->getCursor(), 0u);
    bar->setMovingType(1);
    e.type = EnterNotify;
    bar->SeparatorEventFunction(&e, &go);
    EXPECT_NE(bar->getCursor(), 0u);
}

TEST_F(LineFormTest, BorderFormAddsToItsInnerFormAndLabelFormFrames)
{
    ControlWindow win("frames");
    MotifLineForm *inner = nullptr;
    // The constructor hands the inner form back through its last argument; the frame itself only
    // carries the border and the title.
    MotifBorderLineForm *frame = new MotifBorderLineForm(win.form, "frame", 'C', "Title", inner);
    *win.form += frame;
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(frame->getInner(), inner);
    EXPECT_EQ(hvDim(frame->getWidget(), XmNshadowThickness), 2);
    EXPECT_EQ(hvDim(inner->getWidget(), XmNmarginWidth), 10);
    EXPECT_EQ(hvLabelText(frame->getTitle()->getWidget()), "Title");
    *frame += new MotifLabel(inner, "inside", "i");
    MotifSeparator *gap = frame->addSpace(10);
    // Both counts are 2 because what is added to the frame is passed on to the inner form. The
    // spacer's widget parent confirms it.
    EXPECT_EQ(frame->getChildCount(), 2);
    EXPECT_EQ(inner->getChildCount(), 2);
    EXPECT_EQ(XtParent(gap->getWidget()), inner->getWidget());
    // Arranging is passed on too: -2 stretches the inner form's last child, the spacer, down to
    // the edge.
    frame->Arrange(-2);
    EXPECT_EQ(hvUChar(gap->getWidget(), XmNbottomAttachment), XmATTACH_FORM);
    frame->setTitel("Other");
    EXPECT_EQ(hvLabelText(frame->getTitle()->getWidget()), "Other");

    MotifLabelForm *boxed = new MotifLabelForm(win.form, "boxed", "Framed", 'C');
    *win.form += boxed;
    EXPECT_EQ(hvDim(boxed->getWidget(), XmNshadowThickness), 1);
    EXPECT_EQ(hvDim(boxed->getWidget(), XmNmarginHeight), 7);
    EXPECT_EQ(hvUChar(boxed->getLabel()->getWidget(), XmNalignment), XmALIGNMENT_CENTER);
    boxed->setLabel("Changed");
    EXPECT_EQ(hvLabelText(boxed->getLabel()->getWidget()), "Changed");
    win.form->Arrange(-2);
    win.show();
    EXPECT_TRUE(hvGuiMissingTexts(win.shell).empty());
}

using LabelTest = GuiTest;

TEST_F(LabelTest, ShowsTheFirstLineAndStoresTheWholeText)
{
    ControlWindow win("labels");
    MotifLabel *l = label(win.form, "l", "initial");
    // The text given to the constructor appears on the widget but is not stored; getLabel() stays
    // empty until setLabel() is called.
    EXPECT_STREQ(l->getLabel(), "");
    EXPECT_EQ(hvLabelText(l->getWidget()), "initial");
    l->setLabel("first\nsecond");
    EXPECT_EQ(hvLabelText(l->getWidget()), "first");
    EXPECT_STREQ(l->getLabel(), "first\nsecond");

    MotifLabel plain(win.form, "plain", "p");
    MotifLabel odd(win.form, "odd", "o", 'X');
    MotifLabel right(win.form, "right", "r", 'R');
    // An unknown alignment letter has the same effect as giving none.
    EXPECT_EQ(hvUChar(odd.getWidget(), XmNalignment), hvUChar(plain.getWidget(), XmNalignment));
    EXPECT_EQ(hvUChar(right.getWidget(), XmNalignment), XmALIGNMENT_END);
    l->allowRecomputeSize(0);
    EXPECT_EQ(hvUChar(l->getWidget(), XmNrecomputeSize), False);
    l->setForegroundColor(hvGuiApp()->getPixelForIndex(4));
    Pixel fg = 0;
    XtVaGetValues(l->getWidget(), XmNforeground, &fg, nullptr);
    EXPECT_EQ(fg, hvGuiApp()->getPixelForIndex(4));
}

TEST_F(LabelTest, StoredCopyIsBoundedInBytesAtACharacterBoundary)
{
    ControlWindow win("bounded");
    MotifLabel *l = label(win.form, "l");
    std::string longText(2000, 'a');
    l->setLabel(longText.c_str());
    // The buffer holds 1024 bytes with the terminator, so 1023 of the 2000 characters remain.
    EXPECT_EQ(std::strlen(l->getLabel()), 1023u);
    StringMode mode(NLS_KIND_MBCS);
    if (!mode.ok())
        GTEST_SKIP() << "no C.UTF-8 locale";
    // 1023 characters of three bytes each would overflow the buffer many times.
    std::string wide;
    for (int i = 0; i < 1023; i++)
        wide += "\xe2\x82\xac";
    l->setLabel(wide.c_str());
    // Each character takes three bytes, and 341 of them fill the 1023 bytes exactly.
    EXPECT_EQ(std::strlen(l->getLabel()), 1023u);
    l->setLabel(("a" + wide).c_str());
    // The leading "a" shifts the boundaries: 1 + 340 * 3 = 1021. One more character would need
    // 1024 bytes, so the cut comes before it and not in its middle.
    EXPECT_EQ(std::strlen(l->getLabel()), 1021u);
}

TEST_F(LabelTest, IconReplacesItsPixmapAndFreesTheOld)
{
    ControlWindow win("icons");
    MotifIcon *icon = new MotifIcon(win.form, "icon", "info32", hvGuiApp());
    *win.form += icon;
    Pixmap first = icon->getPixmap();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(hvUChar(icon->getWidget(), XmNlabelType), XmPIXMAP);
    Pixmap shown = 0, insensitive = 0;
    XtVaGetValues(icon->getWidget(), XmNlabelPixmap, &shown, XmNlabelInsensitivePixmap, &insensitive, nullptr);
    EXPECT_EQ(shown, first);
    EXPECT_EQ(insensitive, first);
    icon->setIcon("info32");
    // The same picture is loaded again, yet a new pixmap must be made. The old id is kept to find
    // out below whether it was freed.
    EXPECT_NE(icon->getPixmap(), first);
    // Xlib's default handler ends the program on an error. The trap catches the expected one, and
    // sync() waits until the server has answered.
    MotifXErrorTrap trap(hvGuiDisplay());
    Window root;
    int x, y;
    unsigned w, h, b, d;
    XGetGeometry(hvGuiDisplay(), first, &root, &x, &y, &w, &h, &b, &d);
    EXPECT_EQ(trap.sync(), BadDrawable);
}

namespace {
// Collects the text of each child in order and, if asked, the widget names, which tell how the
// label was built.
std::vector<std::string> lines(MotifMultiLineLabel *m, std::vector<std::string> *names = nullptr)
{
    std::vector<std::string> out;
    for (int i = 0; i < m->getChildCount(); i++) {
        Widget w = m->getChild(i)->getWidget();
        out.push_back(hvLabelText(w));
        if (names)
            names->push_back(XtName(w));
    }
    return out;
}
}  // namespace

// The table covers empty text, single lines and newlines. The second part uses a long text without
// newlines, so that only the length limit can break it.
TEST_F(LabelTest, MultiLineLabelBreaksAtNewlinesAndPastTheLimitAtWhiteSpace)
{
    ControlWindow win("multi");
    struct Case {
        const char *text;
        int percent;
        std::vector<std::string> lines;
        const char *name;
    } cases[] = {
        {"", 50, {" "}, "empty label"},
        {"short text", 50, {"short text"}, "only one"},
        {"a b c", 0, {"a", "b", "c"}, "multi line"},
        {"x\n", 50, {"x"}, "multi line"},
        {"\n\nx", 50, {"", "", "x"}, "multi line"},
        {"one two\nthree", 50, {"one two", "three"}, "multi line"},
    };
    // An empty text still gives one line holding a blank, and a newline at the end adds no further
    // line, while leading newlines each give an empty one. At 0 per cent every white space is a
    // break.
    for (const Case &c : cases) {
        MotifMultiLineLabel *m = new MotifMultiLineLabel(win.form, "mll", c.text, hvGuiApp(), c.percent);
        std::vector<std::string> names;
        EXPECT_EQ(lines(m, &names), c.lines) << c.text;
        for (const std::string &n : names)
            EXPECT_EQ(n, c.name) << c.text;
        // The label was never added to the form, so it is deleted here.
        delete m;
    }
    // At the screen limit: 1280 pixels, 10 per cent, over the average width.
    int limit = MotifMultiLineLabel::lineLimit(hvGuiApp(), 10);
    ASSERT_GT(limit, 3);
    std::string words;
    while (int(words.size()) < 3 * limit)
        words += "word ";
    MotifMultiLineLabel *m = new MotifMultiLineLabel(win.form, "mll", words.c_str(), hvGuiApp(), 10);
    std::vector<std::string> got = lines(m);
    EXPECT_GE(got.size(), 3u);
    // The last line is left out, as it holds whatever remains and may be short.
    for (size_t i = 0; i + 1 < got.size(); i++) {
        // A line is broken at the first white space at or past the limit, so it may run over by
        // less than one five-character step. With a limit of 12, "word word word" is 14 long, and
        // 14 lies between 12 and 17.
        EXPECT_GE(int(got[i].size()), limit);
        EXPECT_LT(int(got[i].size()), limit + 5);
    }
    delete m;
}
