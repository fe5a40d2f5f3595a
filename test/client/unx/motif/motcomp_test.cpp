// Tests of the wrapper roots MotifBasic and MotifComponent.
#include "test/gui/guitest.h"
#include "client/unx/motif/framework/motcomp.h"
#include <Xm/Label.h>

namespace {
class LabelComponent : public MotifComponent {
public:
    LabelComponent(Widget parent, const char *name) : MotifComponent(name)
    {
        setWidget(XmCreateLabel(parent, (char *)name, nullptr, 0));
        manage();
    }
};

class LabelBasic : public MotifBasic {
public:
    LabelBasic(Widget parent, const char *name) : MotifBasic(name)
    {
        setWidget(XmCreateLabel(parent, (char *)name, nullptr, 0));
    }
};

int destroyed = 0;
void noteDestroy(Widget, XtPointer, XtPointer) { destroyed++; }
}  // namespace

using MotifComponentTest = GuiTest;

TEST_F(MotifComponentTest, OperationsWithoutAWidgetDoNothing)
{
    MotifComponent *c = new MotifComponent();
    EXPECT_EQ(c->getName(), nullptr);
    EXPECT_EQ(c->getWidget(), nullptr);
    c->manage();
    c->unmanage();
    c->map();
    c->unmap();
    c->sensitive();
    c->insensitive();
    c->activate();
    c->setShadowThickness(3);
    c->setPosition(4, 5);
    EXPECT_EQ(c->isManaged(), 0);
    EXPECT_STREQ(c->className(), "MotifComponent");
    delete c;
}

TEST_F(MotifComponentTest, DeletingAComponentLeavesItsWidgetAliveAndManaged)
{
    Widget shell = XtAppCreateShell("comp", "hvk", topLevelShellWidgetClass, hvGuiDisplay(), nullptr, 0);
    LabelComponent *label = new LabelComponent(shell, "compLabel");
    EXPECT_STREQ(label->getName(), "compLabel");
    EXPECT_EQ(label->isManaged(), 1);
    label->unmanage();
    EXPECT_EQ(label->isManaged(), 0);
    label->manage();
    label->insensitive();
    EXPECT_FALSE(XtIsSensitive(label->getWidget()));
    label->sensitive();
    EXPECT_TRUE(XtIsSensitive(label->getWidget()));
    label->setPosition(7, 9);
    Position x = 0, y = 0;
    XtVaGetValues(label->getWidget(), XmNx, &x, XmNy, &y, nullptr);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    Widget w = label->getWidget();
    XtAddCallback(w, XmNdestroyCallback, noteDestroy, nullptr);
    destroyed = 0;
    delete label;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(hvGuiFind(shell, "compLabel"), w);
    EXPECT_TRUE(XtIsManaged(w));
    XtDestroyWidget(shell);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(MotifComponentTest, BasicDestroysAWidgetStillSet)
{
    Widget shell = XtAppCreateShell("basic", "hvk", topLevelShellWidgetClass, hvGuiDisplay(), nullptr, 0);
    LabelBasic *basic = new LabelBasic(shell, "basicLabel");
    XtAddCallback(basic->getWidget(), XmNdestroyCallback, noteDestroy, nullptr);
    destroyed = 0;
    delete basic;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(hvGuiFind(shell, "basicLabel"), nullptr);
    XtDestroyWidget(shell);
}

TEST_F(MotifComponentTest, DestroyCallbackMakesTheWrapperForgetItsWidget)
{
    Widget shell = XtAppCreateShell("cb", "hvk", topLevelShellWidgetClass, hvGuiDisplay(), nullptr, 0);
    LabelComponent *label = new LabelComponent(shell, "cbLabel");
    // The framework never registers it; a test can.
    XtAddCallback(label->getWidget(), XmNdestroyCallback, MotifComponent::widgetDestroyedCallback, label);
    XtDestroyWidget(shell);
    EXPECT_EQ(label->getWidget(), nullptr);
    EXPECT_EQ(label->isManaged(), 0);
    label->map();
    delete label;
}
