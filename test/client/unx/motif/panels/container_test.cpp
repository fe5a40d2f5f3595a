// Tests of the notebook and the paned form: page buttons, pages shown, first-appearance sizing, the split and its drag.
#include "test/client/unx/motif/panels/panelfixture.h"
#include <Xm/Label.h>
#include <Xm/ScrolledW.h>
#include "client/unx/motif/framework/motnote.h"
#include "client/unx/motif/framework/motpaned.h"

class ContainerTest : public GuiTest {};

TEST_F(ContainerTest, NotebookButtonsAndPages)
{
    ControlWindow win("book");
    auto *nb = new MotifNoteBook(win.form, "nb", 6);
    *win.form += nb;
    win.form->Arrange(0);
    Widget top = hvGuiFind(nb->getWidget(), "*nb:topbuttons");
    Widget low = hvGuiFind(nb->getWidget(), "*nb:lowbuttons");
    ASSERT_TRUE(top && low);
    for (int i = 0; i < 6; i++) {
        std::string name = "nb:button:" + std::to_string(i);
        Widget b = hvGuiFind(i % 2 == 0 ? top : low, name.c_str());
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b, nb->getPageButton(i)->getWidget());
        EXPECT_EQ(hvLabelText(b), std::to_string(i));
        EXPECT_EQ(hvDim(b, XmNshadowThickness), 2);
        Widget page = hvGuiFind(nb->getWidget(), ("*nb:page:" + std::to_string(i)).c_str());
        EXPECT_EQ(page, nb->getPageForm(i)->getWidget());
        EXPECT_FALSE(XtIsManaged(page));
    }
    EXPECT_NE(hvGuiFind(nb->getWidget(), "*Scrollwindow"), nullptr);
    EXPECT_NE(hvGuiFind(nb->getWidget(), "*nb:pageform"), nullptr);
    EXPECT_EQ(nb->getPageForm(-1), nullptr);
    EXPECT_EQ(nb->getPageForm(6), nullptr);
    nb->setPageButton(2, "Second");
    nb->setPageButton(9, "ignored");
    EXPECT_EQ(hvLabelText(nb->getPageButton(2)->getWidget()), "Second");
    win.show();

    Pixel topShadow = nb->getTopShadow(), bottomShadow = nb->getBottomShadow();
    nb->setActivePage(-1);
    nb->setActivePage(6);
    EXPECT_EQ(nb->getActivePage(), -1);
    hvActivate(nb->getPageButton(3)->getWidget());
    EXPECT_EQ(nb->getActivePage(), 3);
    EXPECT_TRUE(XtIsManaged(nb->getPageForm(3)->getWidget()));
    Widget pressed = nb->getPageButton(3)->getWidget();
    Pixel t = 0, b = 0;
    XtVaGetValues(pressed, XmNtopShadowColor, &t, XmNbottomShadowColor, &b, nullptr);
    EXPECT_EQ(t, bottomShadow);
    EXPECT_EQ(b, topShadow);
    {
        SetValuesCounter counter(nb->getWidget());
        nb->setActivePage(3);
        EXPECT_EQ(counter.count, 0);
    }
    nb->setActivePage(0);
    EXPECT_FALSE(XtIsManaged(nb->getPageForm(3)->getWidget()));
    XtVaGetValues(pressed, XmNtopShadowColor, &t, XmNbottomShadowColor, &b, nullptr);
    EXPECT_EQ(t, topShadow);
    EXPECT_EQ(b, bottomShadow);
    nb->Arrange();
    EXPECT_EQ(nb->getActivePage(), -1);
}

TEST_F(ContainerTest, OversizedPagesGiveAScrolledAreaAtTheScreenLimit)
{
    ControlWindow win("bigbook");
    XtVaSetValues(win.shell, XmNallowShellResize, True, nullptr);
    auto *nb = new MotifNoteBook(win.form, "big", 2);
    *win.form += nb;
    win.form->Arrange(0);
    Widget huge = XtVaCreateManagedWidget("huge", xmLabelWidgetClass, nb->getPageForm(1)->getWidget(), XmNwidth, 2000,
                                          XmNheight, 1500, XmNrecomputeSize, False, nullptr);
    ASSERT_NE(huge, nullptr);
    nb->setActivePage(1);
    win.show();
    Widget scrolled = nb->getScrolledWindow()->getWidget();
    EXPECT_EQ(hvDim(scrolled, XmNwidth), 1280 * 80 / 100);
    EXPECT_EQ(hvDim(scrolled, XmNheight), 1024 * 60 / 100);
    EXPECT_GE(hvDim(nb->getPageForm(0)->getWidget(), XmNwidth), 2000);
}

TEST_F(ContainerTest, NotebookWithoutPagesGetsOne)
{
    ControlWindow win("onebook");
    auto *nb = new MotifNoteBook(win.form, "one", 0);
    *win.form += nb;
    EXPECT_EQ(nb->getPageCount(), 1);
    ASSERT_NE(nb->getPageForm(0), nullptr);
    EXPECT_EQ(nb->getPageForm(1), nullptr);
    nb->setActivePage(0);
    EXPECT_EQ(nb->getActivePage(), 0);
    win.show();
}

TEST_F(ContainerTest, PanedFormSplitAndDrag)
{
    ControlWindow win("paned");
    XtVaSetValues(win.holder->getWidget(), XmNwidth, 600, XmNheight, 200, nullptr);
    auto *pf = new MotifPanedForm(win.form, "p", 'R');
    *win.form += pf;
    win.form->Arrange(0);
    XtVaCreateManagedWidget("leftText", xmLabelWidgetClass, pf->getForm(0)->getWidget(), nullptr);
    XtVaCreateManagedWidget("rightText", xmLabelWidgetClass, pf->getForm(1)->getWidget(), nullptr);
    win.show();
    EXPECT_EQ(pf->getScaleValue(), 50);
    EXPECT_EQ(pf->getForm(2), nullptr);
    Widget outer = hvGuiFind(pf->getWidget(), "*p:rightOuterForm");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(hvGuiFind(outer, "p:leftForm"), pf->getForm(1)->getWidget());
    int fractionBase = 0;
    XtVaGetValues(pf->getInnerForm()->getWidget(), XmNfractionBase, &fractionBase, nullptr);
    EXPECT_EQ(fractionBase, 100);

    pf->setScaleValue(10);
    EXPECT_EQ(pf->getScaleValue(), 25);
    pf->setScaleValue(90);
    EXPECT_EQ(pf->getScaleValue(), 75);
    int position = 0;
    XtVaGetValues(pf->getForm(0)->getWidget(), XmNrightPosition, &position, nullptr);
    EXPECT_EQ(position, 75);

    // Drags arrive through the separator's event function as the pointer moves.
    Range inner = hvGuiWhere(pf->getInnerForm()->getWidget());
    ASSERT_GT(inner.width, 0);
    auto drag = [&](int type, int x) {
        XEvent e{};
        e.type = type;
        e.xmotion.x_root = x;
        e.xmotion.y_root = inner.y1 + 5;
        char go = 0;
        pf->getSeparator()->SeparatorEventFunction(&e, &go);
    };
    struct Case {
        int x, low, high;
    } cases[] = {{inner.x1 - 50, 25, 25}, {inner.x1 + inner.width + 50, 75, 75},
                 {inner.x1 + inner.width / 2, 48, 52}, {inner.x1 + inner.width / 5, 25, 25},
                 {inner.x1 + inner.width * 3 / 5, 59, 61}};
    drag(ButtonPress, inner.x1 + inner.width / 2);
    for (const Case &c : cases) {
        drag(MotionNotify, c.x);
        EXPECT_GE(pf->getScaleValue(), c.low) << c.x;
        EXPECT_LE(pf->getScaleValue(), c.high) << c.x;
    }
    drag(ButtonRelease, inner.x1);
    EXPECT_GE(pf->getScaleValue(), 59);
    // Phase 1 and 3 move nothing.
    pf->SeparatorMotion(1, inner.x1, 0);
    pf->SeparatorMotion(3, inner.x1, 0);
    EXPECT_GE(pf->getScaleValue(), 59);
}

TEST_F(ContainerTest, PanedFormIgnoresADragWithoutSize)
{
    ControlWindow win("stacked");
    auto *pf = new MotifPanedForm(win.form, nullptr, 'C');
    *win.form += pf;
    EXPECT_NE(hvGuiFind(pf->getWidget(), "*aPanedForm:upperForm"), nullptr);
    Widget outer = hvGuiFind(pf->getWidget(), "*aPanedForm:rightOuterForm");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(hvGuiFind(outer, "aPanedForm:upperForm"), pf->getForm(1)->getWidget());
    // Never shown: the inner form has no size yet.
    Dimension height = 1;
    XtVaGetValues(pf->getInnerForm()->getWidget(), XmNheight, &height, nullptr);
    ASSERT_EQ(height, 0);
    pf->SeparatorMotion(2, 10, 10);
    EXPECT_EQ(pf->getScaleValue(), 50);
    pf->setScaleValue(30);
    int position = 0;
    XtVaGetValues(pf->getForm(0)->getWidget(), XmNbottomPosition, &position, nullptr);
    EXPECT_EQ(position, 30);
    pf->ScaleValueCB();
    EXPECT_EQ(pf->getScaleValue(), 30);
}
