// MotifPanedForm: the split realised by position attachments in a form of fraction base 100, and its drag.
#include "client/unx/motif/framework/motpaned.h"
#include <Xm/Form.h>
#include <Xm/Xm.h>
#include <cstdio>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motutil.h"

MotifPanedForm::MotifPanedForm(MotifComponent *parent, const char *n, char o)
    : MotifLineForm(parent, n, 'C', 0), separator(nullptr), innerForm(nullptr), firstPane(nullptr),
      secondPane(nullptr), outerForm(nullptr), orientation(o), splitValue(50), minimum(25), maximum(75)
{
    if (!widget)
        return;
    const char *p = n ? n : "aPanedForm";
    bool row = o == 'R';
    const char *paneName = row ? "%s:leftForm" : "%s:upperForm";
    char childName[MOT_LABEL_SIZE];
    if (row)
        addRowForm(innerForm, nullptr);
    else
        addColumnForm(innerForm, nullptr);
    if (!innerForm)
        return;
    std::snprintf(childName, sizeof childName, paneName, p);
    firstPane = new ("MotifPanedForm", "MotifLineForm", "first pane") MotifLineForm(innerForm, childName, 0);
    *innerForm += firstPane;
    std::snprintf(childName, sizeof childName, "%s:rightOuterForm", p);
    outerForm = new ("MotifPanedForm", "MotifLineForm", "outer form")
        MotifLineForm(innerForm, childName, row ? 'R' : 'C', 0);
    *innerForm += outerForm;
    if (!outerForm)
        return;
    separator = outerForm->addSeparator('D');
    if (separator) {
        separator->setMovingType(1);
        separator->setMotionFunction(separator_motion_cb, this);
    }
    std::snprintf(childName, sizeof childName, paneName, p);
    secondPane = new ("MotifPanedForm", "MotifLineForm", "second pane") MotifLineForm(outerForm, childName, 0);
    *outerForm += secondPane;
    outerForm->Arrange(secondPane);
    XtVaSetValues(innerForm->getWidget(), XmNfractionBase, 100, XmNresizable, False, nullptr);
    apply(splitValue);
    MotifLineForm::Arrange(innerForm);
    manage();
}

MotifPanedForm::~MotifPanedForm() {}

MotifLineForm *MotifPanedForm::getForm(int pane) const
{
    return pane == 0 ? firstPane : pane == 1 ? secondPane : nullptr;
}

void MotifPanedForm::apply(int v)
{
    if (!firstPane || !outerForm || !firstPane->getWidget() || !outerForm->getWidget())
        return;
    Widget first = firstPane->getWidget(), outer = outerForm->getWidget();
    if (orientation == 'R') {
        XtVaSetValues(first, XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
                      XmATTACH_FORM, XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, v, nullptr);
        XtVaSetValues(outer, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
                      XmATTACH_FORM, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, v, nullptr);
    } else {
        XtVaSetValues(first, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                      XmATTACH_FORM, XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition, v, nullptr);
        XtVaSetValues(outer, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                      XmATTACH_FORM, XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, v, nullptr);
    }
}

void MotifPanedForm::setScaleValue(int v)
{
    splitValue = v < minimum ? minimum : v > maximum ? maximum : v;
    apply(splitValue);
}

void MotifPanedForm::separator_motion_cb(void *data, int phase, int x, int y)
{
    if (data)
        static_cast<MotifPanedForm *>(data)->SeparatorMotion(phase, x, y);
}

void MotifPanedForm::SeparatorMotion(int phase, int x, int y)
{
    if (phase != 2 || !innerForm || !innerForm->getWidget())
        return;
    Widget inner = innerForm->getWidget();
    Dimension width = 0, height = 0;
    XtVaGetValues(inner, XmNwidth, &width, XmNheight, &height, nullptr);
    bool row = orientation == 'R';
    int size = row ? width : height;
    // Without a size there is no percentage to form.
    if (size <= 0)
        return;
    Position ox = 0, oy = 0;
    XtTranslateCoords(inner, 0, 0, &ox, &oy);
    int d = row ? x - ox : y - oy;
    if (d < 1)
        d = 1;
    setScaleValue(int(long(d) * 100 / size));
}

void MotifPanedForm::ScaleValueCB()
{
    if (splitValue < 1)
        splitValue = 1;
    if (splitValue > 99)
        splitValue = 99;
    apply(splitValue);
}

void MotifPanedForm::scale_change_cb(Widget, XtPointer clientData, XtPointer)
{
    if (clientData)
        static_cast<MotifPanedForm *>(clientData)->ScaleValueCB();
}
