// Tests of the three-line button and the fixed-cell displays: lines, callbacks, cell widths and updates counted through Xt's change hook.
#include "test/client/unx/motif/panels/panelfixture.h"
#include "client/unx/motif/framework/mot3line.h"
#include "client/unx/motif/framework/motfixed.h"
#include "client/unx/motif/framework/motmsg.h"
#include "common/nls/nlsinfo.h"

namespace {
// Shared by both callbacks. firstCb adds 1 and secondCb adds the int behind its client data, so
// the total tells which of them ran.
int hits = 0;
void firstCb(Widget, XtPointer, XtPointer) { hits += 1; }
void secondCb(Widget, XtPointer data, XtPointer) { hits += *static_cast<int *>(data); }

// Joins the label texts of the cells in index order, blanks included, so padding shows up in the
// comparison. The edge labels "first" and "last" are not among the counted cells and add nothing
// here.
std::string cells(MotifFixedLabel *row)
{
    std::string out;
    for (int i = 0; i < row->getCellCount(); i++)
        out += hvLabelText(row->getCell(i)->getWidget());
    return out;
}
}  // namespace

class DisplayTest : public GuiTest {};

TEST_F(DisplayTest, ThreeLineButtonLinesAndCallback)
{
    ControlWindow win("threeline");
    // The four buttons go through different constructors: plain texts without an icon, one icon
    // name with texts, one icon name with message numbers, and three pixmap names with message
    // numbers.
    auto *plain = new Motif3LinePushButton(win.form, "plain", "one", "two", "three", firstCb, nullptr);
    *win.form += plain;
    auto *icon1 = new Motif3LinePushButton(win.form, "icon1", hvGuiApp(), "bkup", "a", "b", "c", firstCb, nullptr);
    *win.form += icon1;
    auto *icon1m = new Motif3LinePushButton(win.form, "icon1m", hvGuiApp(), "rest", 15641, 15642, 15643, firstCb,
                                            nullptr);
    *win.form += icon1m;
    auto *icon3 = new Motif3LinePushButton(win.form, "icon3", hvGuiApp(), "bkup", "bkupp", "bkupx", 15641, 15642,
                                           15643, firstCb, nullptr);
    *win.form += icon3;
    win.form->Arrange(0);
    win.show();

    // Without an icon the button part is still there, as a string label holding a single blank.
    EXPECT_EQ(hvLabelText(plain->getButton()->getWidget()), " ");
    EXPECT_EQ(hvUChar(plain->getButton()->getWidget(), XmNlabelType), XmSTRING);
    EXPECT_EQ(hvLabelText(plain->getLine(1)->getWidget()), "two");
    EXPECT_EQ(hvUChar(icon3->getButton()->getWidget(), XmNlabelType), XmPIXMAP);
    auto *iconButton = static_cast<MotifIconButton *>(icon3->getButton());
    EXPECT_NE(iconButton->getArmedPixmap(), Pixmap(0));
    EXPECT_NE(iconButton->getInsensitivePixmap(), Pixmap(0));
    Widget column = hvGuiFind(icon3->getWidget(), "MotifIconButton:buttonFormP");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(XtParent(icon3->getButton()->getWidget()), column);
    EXPECT_EQ(hvDim(icon3->getWidget(), XmNmarginWidth), Dimension(hvGuiApp()->getAverageCharWidth() / 2));
    EXPECT_EQ(hvLabelText(icon1m->getLine(0)->getWidget()), MotifMessage(15641));
    EXPECT_EQ(hvLabelText(icon1m->getLine(2)->getWidget()), MotifMessage(15643));

    // Only the line named changes; other numbers change nothing.
    {
        // The counter watches the text form around the lines, so an update of a neighbouring line
        // would be counted too.
        SetValuesCounter counter(icon1->getTextForm()->getWidget());
        // Lines run from 0 to 2, so 3 and -1 lie just outside either end.
        icon1->setText(3, "x");
        icon1->setText(-1, "x");
        EXPECT_EQ(counter.count, 0);
        // A line shows its text only up to the first newline: "middle\nsecond" becomes "middle",
        // in one update.
        icon1->setText(1, "middle\nsecond");
        EXPECT_EQ(counter.count, 1);
    }
    EXPECT_EQ(hvLabelText(icon1->getLine(0)->getWidget()), "a");
    EXPECT_EQ(hvLabelText(icon1->getLine(1)->getWidget()), "middle");
    EXPECT_EQ(hvLabelText(icon1->getLine(2)->getWidget()), "c");

    // The counter is file-wide, so it is cleared before the first activation.
    hits = 0;
    hvActivate(icon1->getButton()->getWidget());
    EXPECT_EQ(hits, 1);
    int weight = 100;
    // setCallback replaces the constructor's callback rather than adding to it: 1 + 100 gives 101,
    // while 102 would mean that firstCb still ran. The client data is the address of weight, which
    // has to stay alive until the activation.
    icon1->setCallback(secondCb, &weight);
    hvActivate(icon1->getButton()->getWidget());
    EXPECT_EQ(hits, 101);
}

TEST_F(DisplayTest, CellsTakeTheirWidthsFromTheFormat)
{
    ControlWindow win("cells");
    // In the format "^0" stands for one digit cell and a plain character for a cell of its own.
    // These 14 characters therefore make 8 cells, with the colons at indexes 2 and 5.
    auto *clock = new MotifFixedLabel(win.form, "clock", "^0^0:^0^0:^0^0", "12:34:56", 'L');
    *win.form += clock;
    win.form->Arrange(0);
    ASSERT_EQ(clock->getCellCount(), 8);
    int digit = clock->getDigitWidth(), colon = clock->characterWidth(L':');
    EXPECT_GT(digit, 0);
    for (int i = 0; i < 8; i++) {
        int expect = i == 2 || i == 5 ? colon : digit;
        EXPECT_EQ(clock->getCellWidth(i), expect) << i;
        EXPECT_EQ(hvDim(clock->getCell(i)->getWidget(), XmNwidth), expect) << i;
    }
    EXPECT_EQ(cells(clock), "12:34:56");
    EXPECT_NE(hvGuiFind(clock->getWidget(), "clock:first"), nullptr);
    EXPECT_EQ(hvGuiFind(clock->getWidget(), "clock:7"), clock->getCell(7)->getWidget());
    EXPECT_NE(hvGuiFind(clock->getWidget(), "clock:last"), nullptr);
    // The row is exactly as wide as its cells, six digits and two colons. The edge labels take no
    // room in it.
    EXPECT_EQ(hvDim(clock->getWidget(), XmNwidth), 6 * digit + 2 * colon);

    SetValuesCounter counter(clock->getWidget());
    // setLabel touches only cells whose character differs: the same text costs no update, and 56
    // to 57 costs one, for the last cell.
    clock->setLabel("12:34:56");
    EXPECT_EQ(counter.count, 0);
    clock->setLabel("12:34:57");
    EXPECT_EQ(counter.count, 1);
    // A short text is filled up with blanks to eight cells, and a long one is cut after the
    // eighth.
    clock->setLabel("12:3");
    EXPECT_EQ(cells(clock), "12:3    ");
    clock->setLabel("98:76:54 and more");
    EXPECT_EQ(cells(clock), "98:76:54");
    // Widths never change.
    EXPECT_EQ(clock->getCellWidth(2), colon);
    // The cells are laid out once. A later format describing a single digit leaves all eight in
    // place.
    clock->setFormat("^0", "1");
    EXPECT_EQ(clock->getCellCount(), 8);

    // Four character classes and a literal x make five cells. The checks order the widths: ^Z is
    // at least as wide as ^A and ^a, and ^# at least as wide as ^Z.
    auto *classes = new MotifFixedLabel(win.form, "classes", "^A^a^Z^#x", "", 'L');
    *win.form += classes;
    ASSERT_EQ(classes->getCellCount(), 5);
    EXPECT_GE(classes->getCellWidth(2), classes->getCellWidth(0));
    EXPECT_GE(classes->getCellWidth(2), classes->getCellWidth(1));
    EXPECT_GE(classes->getCellWidth(3), classes->getCellWidth(2));
    EXPECT_EQ(classes->getCellWidth(4), classes->characterWidth(L'x'));
    EXPECT_EQ(cells(classes), "     ");
}

TEST_F(DisplayTest, TimeDisplayShowsHoursMinutesSeconds)
{
    ControlWindow win("times");
    auto *t = new MotifTimeDisplay(win.form, "elapsed", 0, 'L');
    *win.form += t;
    // The tens digit of the hours is a blank below ten hours, while minutes and seconds keep their
    // leading zeros.
    EXPECT_EQ(cells(t), " 0:00:00");
    EXPECT_EQ(hvLabelText(t->getCell(0)->getWidget()), " ");
    // 3725 is 1 * 3600 + 2 * 60 + 5, hence 1:02:05.
    t->setTime(3725);
    EXPECT_EQ(cells(t), " 1:02:05");
    // 100 hours are 360000 seconds, one more than the display can hold. The stored value is
    // limited as well as the text: getSeconds gives 359999, which is 99:59:59.
    t->setTime(100 * 3600);
    EXPECT_EQ(cells(t), "99:59:59");
    EXPECT_EQ(t->getSeconds(), 359999);
    t->setTime(1, 2, 3);
    EXPECT_EQ(cells(t), " 1:02:03");
    {
        SetValuesCounter counter(t->getWidget());
        // Minutes or seconds of 60, negative parts and a negative total are ignored, not carried
        // or limited, so 1:02:03 stays. The last two calls are valid but name the time already
        // shown (3600 + 120 + 3 = 3723), so they cause no update either.
        t->setTime(1, 60, 0);
        t->setTime(-1, 0, 0);
        t->setTime(1, 0, 60);
        t->setTime(1, -1, 0);
        t->setTime(-5);
        t->setTime(3723);
        t->setTime(1, 2, 3);
        EXPECT_EQ(counter.count, 0);
    }
    t->setTime(150, 0, 0);
    EXPECT_EQ(cells(t), "99:59:59");
    // A negative start value shows as zero, unlike a negative setTime, which leaves the display as
    // it was.
    auto *negative = new MotifTimeDisplay(win.form, "negative", -20, 'L');
    *win.form += negative;
    EXPECT_EQ(cells(negative), " 0:00:00");
    auto *seven = new MotifTimeDisplay(win.form, "seven", 7, 'L');
    *win.form += seven;
    EXPECT_EQ(cells(seven), " 0:00:07");
}

TEST_F(DisplayTest, IntegerDisplayPadsToItsDigits)
{
    ControlWindow win("ints");
    // A nonzero zero flag pads with zeros instead of blanks. A value too long for its cells keeps
    // its leading characters, so 123456 in three cells shows 123, and a request for 30 digits ends
    // up with 20 cells.
    struct Case {
        int value, digits;
        char zero;
        const char *shown;
    } cases[] = {{42, 5, 0, "   42"}, {42, 5, 1, "00042"}, {123456, 3, 0, "123"}, {-7, 3, 0, " -7"},
                 {5, 30, 1, "00000000000000000005"}};
    int k = 0;
    for (const Case &c : cases) {
        std::string name = "int" + std::to_string(k++);
        auto *d = new MotifFixedIntDisplay(win.form, name.c_str(), c.value, c.digits, c.zero, 'L');
        *win.form += d;
        EXPECT_EQ(cells(d), c.shown) << c.value;
        for (int i = 0; i < d->getCellCount(); i++)
            EXPECT_EQ(d->getCellWidth(i), d->getDigitWidth());
        EXPECT_EQ(hvGuiFind(d->getWidget(), (name + ":0").c_str()), d->getCell(0)->getWidget());
    }
    auto *d = new MotifFixedIntDisplay(win.form, "counter", 0, 5, 0, 'L');
    *win.form += d;
    SetValuesCounter counter(d->getWidget());
    d->setInt(0);
    EXPECT_EQ(counter.count, 0);
    d->setInt(9);
    EXPECT_EQ(counter.count, 1);
    // Going from 9 to 10 changes two cells, the tens from blank to 1 and the ones from 9 to 0,
    // which takes the count from 1 to 3.
    d->setInt(10);
    EXPECT_EQ(counter.count, 3);
    EXPECT_EQ(cells(d), "   10");
}

TEST_F(DisplayTest, RightAlignedCellsStayAtTheRightEdge)
{
    ControlWindow win("aligned");
    // The holder is made far wider than the five cells need. Without spare room in the row, left
    // and right alignment would look the same.
    XtVaSetValues(win.holder->getWidget(), XmNwidth, 400, nullptr);
    auto *right = new MotifFixedLabel(win.form, "right", "^0^0^0 %", "  0 %", 'R');
    *win.form += right;
    auto *left = new MotifFixedLabel(win.form, "left", "^0^0^0 %", "  0 %", 'L');
    *win.form += left;
    win.form->Arrange(-2);
    win.show();
    Range row = hvGuiWhere(right->getWidget());
    Range last = hvGuiWhere(right->getCell(right->getCellCount() - 1)->getWidget());
    EXPECT_GT(row.width, 300);
    // The edge labels keep the one pixel Xt gives a widget asked for none.
    int edge = hvDim(right->getLastLabel()->getWidget(), XmNwidth);
    EXPECT_LE(edge, 1);
    // The last cell and the edge label behind it together end exactly where the row ends.
    EXPECT_EQ(last.x1 + last.width + edge, row.x1 + row.width);
    Range leftRow = hvGuiWhere(left->getWidget());
    Range first = hvGuiWhere(left->getCell(0)->getWidget());
    EXPECT_EQ(first.x1, leftRow.x1 + hvDim(left->getFirstLabel()->getWidget(), XmNwidth));
    EXPECT_EQ(cells(right), "  0 %");
}

TEST_F(DisplayTest, MultibyteTextsTakeOneCellPerCharacter)
{
    StringMode mode(NLS_KIND_MBCS);
    if (!mode.ok())
        GTEST_SKIP() << "no C.UTF-8 locale";
    ControlWindow win("wide");
    // The literal is split because a hex escape takes every hex digit that follows, so b7 would be
    // read as part of it. The four bytes make three cells: the two-byte character, b and 7.
    auto *row = new MotifFixedLabel(win.form, "wide", "^Z^Z^0", "\xc3\xa4" "b7", 'L');
    *win.form += row;
    ASSERT_EQ(row->getCellCount(), 3);
    EXPECT_EQ(hvLabelText(row->getCell(0)->getWidget()), "\xc3\xa4");
    EXPECT_EQ(hvLabelText(row->getCell(1)->getWidget()), "b");
    SetValuesCounter counter(row->getWidget());
    row->setLabel("\xc3\xa4" "c7");
    EXPECT_EQ(counter.count, 1);
    // All three cells change: the first gets another two-byte character, and c and 7 become
    // blanks. That adds 3 to the earlier 1.
    row->setLabel("\xc3\xb6");
    EXPECT_EQ(counter.count, 4);
    EXPECT_EQ(hvLabelText(row->getCell(2)->getWidget()), " ");
}
