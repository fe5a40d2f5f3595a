// Tests of the radio box, row-column, arrowed integer and dialog button row.
#include "test/client/unx/motif/controls/ctlfixture.h"
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <algorithm>
#include <climits>
#include <vector>
#include "client/unx/motif/framework/motaction.h"
#include "client/unx/motif/framework/motradio.h"

using CompositeTest = GuiTest;

namespace {
// Collects the widgets in the order in which note() is called, so a test can see both who was
// reported and how often. It is cleared before each new count.
std::vector<Widget> chosen;
void note(Widget w, XtPointer, XtPointer) { chosen.push_back(w); }

// Runs the widget's own action with a hand-made event, which needs a realized widget for its
// window. The time stays 0, which is CurrentTime.
void click(Widget w)
{
    XEvent e{};
    e.type = ButtonPress;
    e.xbutton.display = XtDisplay(w);
    e.xbutton.window = XtWindow(w);
    XtCallActionProc(w, (char *)"ArmAndActivate", &e, nullptr, 0);
    hvGuiSettle();
}

std::string value(Widget w)
{
    // Motif returns a copy that the caller must release with XtFree, which accepts a null pointer.
    // A null result is read as an empty text.
    char *v = XmTextFieldGetString(w);
    std::string out = v ? v : "";
    XtFree(v);
    return out;
}
}  // namespace

TEST_F(CompositeTest, RadioBoxTellsTheChosenPositionOnce)
{
    ControlWindow win("radio");
    MotifRadioBox *box = new MotifRadioBox(win.form, "radio", note, nullptr, 'C');
    *win.form += box;
    for (const char *name : {"r0", "r1", "r2", "r3"})
        ASSERT_NE(box->addRadioButton(name, name), nullptr);
    EXPECT_EQ(hvUChar(box->getWidget(), XmNorientation), XmVERTICAL);
    EXPECT_EQ(hvUChar(box->getButton(0)->getWidget(), XmNalignment), XmALIGNMENT_BEGINNING);
    // Until something is chosen the position is -1, as 0 is already the first button.
    EXPECT_EQ(box->getActiveButton(), -1);
    win.form->Arrange(0);
    win.show();

    chosen.clear();
    click(box->getButton(2)->getWidget());
    // Exactly one entry: the owner is told of the button that went on, once per click.
    EXPECT_EQ(chosen, std::vector<Widget>{box->getButton(2)->getWidget()});
    EXPECT_EQ(box->getActiveButton(), 2);
    // The old button's "off" comes with the change; the new choice stands.
    click(box->getButton(0)->getWidget());
    // The second click also switches button 2 off, yet the total is two and not three, so the
    // change to off is not passed to the owner.
    EXPECT_EQ(chosen.size(), 2u);
    EXPECT_EQ(box->getActiveButton(), 0);
    EXPECT_EQ(box->getButton(2)->getState(), 0);

    chosen.clear();
    // A choice made by the program sets all the toggles but does not call the owner.
    box->setActiveButton(1);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(box->getActiveButton(), 1);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(box->getButton(i)->getState(), i == 1 ? 1 : 0);
    // The chosen button's diamond is filled in a colour that stands out: in the indicator's
    // place (left of the text) it shows far more of the text colour than a diamond not chosen.
    hvGuiSettle();
    // Counts the points in the text colour in the strip where Motif draws the indicator, the left
    // margin in front of the text.
    auto indicatorInk = [](Widget w) {
        Dimension width = 0, height = 0, left = 0, margin = 0, shadow = 0, highlight = 0;
        Pixel ink = 0;
        XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, XmNmarginLeft, &left, XmNmarginWidth, &margin,
                      XmNshadowThickness, &shadow, XmNhighlightThickness, &highlight, XmNforeground, &ink, nullptr);
        // The strip starts behind the highlight, the shadow and the margin, and ends where the
        // text begins, or at the widget's edge if that comes first. With 2, 2 and 2 in front and a
        // left margin of 20 it covers columns 6 to 25.
        int from = highlight + shadow + margin, to = std::min(int(width), from + int(left));
        XImage *img = XGetImage(XtDisplay(w), XtWindow(w), 0, 0, width, height, AllPlanes, ZPixmap);
        int count = 0;
        // If no image could be read, the loop does not run and the count is 0.
        for (int y = 0; img && y < int(height); y++)
            for (int x = from; x < to; x++)
                count += XGetPixel(img, x, y) == ink;
        if (img)
            XDestroyImage(img);
        return count;
    };
    // The lead of more than 10 points keeps small differences in the outline from passing as a
    // filled diamond.
    EXPECT_GT(indicatorInk(box->getButton(1)->getWidget()), indicatorInk(box->getButton(0)->getWidget()) + 10);
    // Position 4 is one past the last button. It switches all four off, while the remembered
    // position stays at 1, so the two can disagree after such a call.
    box->setActiveButton(4);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(box->getButton(i)->getState(), 0);
    EXPECT_EQ(box->getActiveButton(), 1);

    MotifRadioBox row(win.form, "rowradio", nullptr, nullptr, 'R');
    EXPECT_EQ(hvUChar(row.getWidget(), XmNorientation), XmHORIZONTAL);
    // Given a column count, the box packs its children into equal cells and runs vertically;
    // without one, as in the last box here, it runs horizontally.
    MotifRowColumn columns(win.form, "columns", 0, 3);
    short n = 0;
    XtVaGetValues(columns.getWidget(), XmNnumColumns, &n, nullptr);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(hvUChar(columns.getWidget(), XmNpacking), XmPACK_COLUMN);
    EXPECT_EQ(hvUChar(columns.getWidget(), XmNorientation), XmVERTICAL);
    MotifRowColumn across(win.form, "across");
    EXPECT_EQ(hvUChar(across.getWidget(), XmNorientation), XmHORIZONTAL);
}

TEST_F(CompositeTest, ArrowsStepByOneClampAndSaturate)
{
    ControlWindow win("arrowed");
    MotifArrowedInt *a = new MotifArrowedInt(win.form, "arrowed", 6, 5, nullptr, nullptr);
    *win.form += a;
    win.form->Arrange(0);
    win.show();
    Widget field = a->getField()->getWidget();
    // With the range check on, a step up may not pass the maximum, and the field shows 5.
    a->setRangeCheck(1);
    a->setMaximum(5);
    // The arrow callbacks are static and find their object through the client data, so they can be
    // called directly without a widget or an event.
    MotifArrowedInt::up_CB(nullptr, a, nullptr);
    EXPECT_EQ(value(field), "5");
    // Without the range check the value may go below zero.
    a->setRangeCheck(0);
    a->setInt(0);
    MotifArrowedInt::down_CB(nullptr, a, nullptr);
    EXPECT_EQ(value(field), "-1");
    // A lone minus sign, as left by someone still typing, counts as 0, so one step up gives 1.
    XmTextFieldSetString(field, (char *)"-");
    MotifArrowedInt::up_CB(nullptr, a, nullptr);
    EXPECT_EQ(value(field), "1");
    // At either end of int the value stays where it is. Stepping on would overflow a signed
    // number, which C++ leaves undefined.
    a->setInt(INT_MAX);
    MotifArrowedInt::up_CB(nullptr, a, nullptr);
    EXPECT_EQ(a->getInt(), INT_MAX);
    a->setInt(INT_MIN);
    MotifArrowedInt::down_CB(nullptr, a, nullptr);
    EXPECT_EQ(a->getInt(), INT_MIN);
    // The map handler reads the number in the field and writes it back in plain form, which drops
    // the leading zero.
    XmTextFieldSetString(field, (char *)"07");
    MotifArrowedInt::map_cb(a->getWidget(), a, nullptr, nullptr);
    EXPECT_EQ(value(field), "7");
    // The arrows are real buttons of a column beside the field.
    click(a->getUpArrow()->getWidget());
    EXPECT_EQ(value(field), "8");
    EXPECT_EQ(hvUChar(a->getUpArrow()->getWidget(), XmNarrowDirection), XmARROW_UP);
    EXPECT_EQ(hvUChar(a->getDownArrow()->getWidget(), XmNarrowDirection), XmARROW_DOWN);
}

namespace {
// Counts only calls that carry the address of this variable. Other client data sets it to -100, so
// a wrong pointer cannot look like a correct count.
int closed = 0;
void closeCB(Widget, XtPointer data, XtPointer) { closed = data == &closed ? closed + 1 : -100; }
}  // namespace

TEST_F(CompositeTest, ButtonRowDefaultAndCloseButton)
{
    Widget shell = XtAppCreateShell("buttonrow", "hvk", topLevelShellWidgetClass, hvGuiDisplay(), nullptr, 0);
    MotifLineForm *form = new MotifLineForm(shell, "dialogform");
    MotifDialogBoxActionArea *area = new MotifDialogBoxActionArea(form, "area");
    area->AddButton("b0", "Zero", nullptr, nullptr, 0);
    // The last argument of 1 marks this button as the close button, the one callCloseButton() acts
    // for further down.
    area->AddButton("b1", "One", closeCB, &closed, 1);
    MotifPushButton *third = area->AddButton("b2", "Two", nullptr, nullptr, 0);
    EXPECT_EQ(hvDim(third->getWidget(), XmNdefaultButtonShadowThickness), 1);
    // Before Arrange() the default button is only remembered. The mark on the button and the
    // form's own default button are set when the row is arranged.
    area->setDefaultButton(2);
    EXPECT_EQ(hvDim(third->getWidget(), XmNshowAsDefault), 0);
    area->Arrange();
    EXPECT_TRUE(area->isArranged());
    EXPECT_EQ(hvDim(third->getWidget(), XmNshowAsDefault), 1);
    EXPECT_EQ(hvWidgetRes(form->getWidget(), XmNdefaultButton), third->getWidget());
    // The horizontal row aligns its items' top and bottom margins itself; the others stay.
    for (const char *margin : {XmNmarginHeight, XmNmarginWidth, XmNmarginLeft, XmNmarginRight})
        EXPECT_EQ(hvDim(third->getWidget(), margin), 8) << margin;
    EXPECT_EQ(hvUChar(area->getRow()->getWidget(), XmNrightAttachment), XmATTACH_FORM);
    // Once the row is arranged a change takes effect at once: the old button loses its mark and
    // the form is pointed at the new one.
    area->setDefaultButton(0);
    EXPECT_EQ(hvDim(third->getWidget(), XmNshowAsDefault), 0);
    EXPECT_EQ(hvWidgetRes(form->getWidget(), XmNdefaultButton), area->getButton(0)->getWidget());
    // There is no button 7, so the arranged row keeps its default at 0.
    area->setDefaultButton(7);
    EXPECT_EQ(area->getDefaultButton(), 0);
    closed = 0;
    area->callCloseButton();
    EXPECT_EQ(closed, 1);
    XtRealizeWidget(shell);
    hvGuiSettle();
    // Here the form is deleted before the area, and in the second half the areas go before the
    // form. Both orders have to work.
    delete form;
    delete area;
    XtDestroyWidget(shell);

    shell = XtAppCreateShell("buttonrow2", "hvk", topLevelShellWidgetClass, hvGuiDisplay(), nullptr, 0);
    form = new MotifLineForm(shell, "dialogform");
    area = new MotifDialogBoxActionArea(form, "area");
    area->AddButton("b0", "Zero", nullptr, nullptr, 0);
    area->AddButton("b1", "One", nullptr, nullptr, 0);
    // Set before Arrange(), a position past the two buttons is remembered as it stands. Arranging
    // then marks neither button as the default.
    area->setDefaultButton(5);
    area->Arrange();
    EXPECT_EQ(hvDim(area->getButton(0)->getWidget(), XmNshowAsDefault), 0);
    EXPECT_EQ(hvDim(area->getButton(1)->getWidget(), XmNshowAsDefault), 0);
    area->setDefaultButton(5);
    EXPECT_EQ(area->getDefaultButton(), 5);
    // No button was marked as the close button, so there is nothing to call and the row simply has
    // to return.
    area->callCloseButton();
    delete area;

    // A row without buttons is not put on the screen: Arrange() leaves its widget unmanaged, and
    // the row does not count as arranged.
    MotifDialogBoxActionArea *empty = new MotifDialogBoxActionArea(form, "empty");
    empty->Arrange();
    EXPECT_FALSE(XtIsManaged(empty->getWidget()));
    EXPECT_FALSE(empty->isArranged());
    empty->callCloseButton();
    XtRealizeWidget(shell);
    hvGuiSettle();
    delete empty;
    delete form;
    XtDestroyWidget(shell);
}

namespace {
int cancels = 0;
void cancelCB(Widget, XtPointer, XtPointer) { cancels++; }

// Escape as Motif gives it to the push button with the focus: the cancel action handed to its
// parents. The dialog's form follows the focus to know its cancel button.
void escapeOn(Widget w)
{
    // Moves the keyboard focus to the button and lets the events run, so the form has seen the
    // change before the cancel action reaches it.
    XmProcessTraversal(w, XmTRAVERSE_CURRENT);
    hvGuiSettle();
    // The action is called by name and not through a key translation, so no key code is filled in.
    XEvent e{};
    e.type = KeyPress;
    e.xkey.display = XtDisplay(w);
    e.xkey.window = XtWindow(w);
    XtCallActionProc(w, (char *)"PrimitiveParentCancel", &e, nullptr, 0);
    hvGuiSettle();
}
}  // namespace

TEST_F(CompositeTest, EscapePressesTheCancelButtonOfTheRow)
{
    // A Cancel by its usual name becomes the form's cancel button as it is added; another
    // button only when asked for. Escape on any button of the dialog then presses it.
    struct Case {
        const char *cancelName;
        // Tells whether the test has to name the cancel button itself, through setCancelButton().
        bool ask;
    } cases[] = {{MotifDialogBoxActionArea::CANCEL_NAME, false}, {"prefsCancel", true}};
    for (const Case &c : cases) {
        Widget shell = XtAppCreateShell("cancelrow", "hvk", topLevelShellWidgetClass, hvGuiDisplay(), nullptr, 0);
        MotifLineForm *form = new MotifLineForm(shell, "dialogform");
        MotifDialogBoxActionArea *area = new MotifDialogBoxActionArea(form, "area");
        // OK has no callback of its own, so the single call counted after Escape on it can only
        // come from the Cancel button.
        MotifPushButton *ok = area->AddButton("res1032", "OK", nullptr, nullptr, 0);
        MotifPushButton *cancel = area->AddButton(c.cancelName, "Cancel", cancelCB, nullptr, 0);
        if (c.ask)
            area->setCancelButton(cancel);
        area->setDefaultButton(0);
        area->Arrange();
        XtRealizeWidget(shell);
        hvGuiSettle();
        EXPECT_EQ(hvWidgetRes(form->getWidget(), XmNcancelButton), cancel->getWidget()) << c.cancelName;
        cancels = 0;
        escapeOn(ok->getWidget());
        EXPECT_EQ(cancels, 1) << c.cancelName;
        delete area;
        delete form;
        XtDestroyWidget(shell);
    }
    // A row without a Cancel leaves Escape alone.
    Widget shell = XtAppCreateShell("nocancel", "hvk", topLevelShellWidgetClass, hvGuiDisplay(), nullptr, 0);
    MotifLineForm *form = new MotifLineForm(shell, "dialogform");
    MotifDialogBoxActionArea *area = new MotifDialogBoxActionArea(form, "area");
    // The label reads "Cancel", but the widget name is not the usual one and setCancelButton() is
    // not called. The name decides and not the label, so the form gets no cancel button.
    area->AddButton("prefsCancel", "Cancel", cancelCB, nullptr, 0);
    area->Arrange();
    EXPECT_EQ(hvWidgetRes(form->getWidget(), XmNcancelButton), nullptr);
    delete area;
    delete form;
    XtDestroyWidget(shell);
}
