// MotifBorderLineForm and MotifLabelForm: ready-made frames built from line forms and labels.
#include "client/unx/motif/framework/motbform.h"
#include <Xm/Xm.h>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motmsg.h"

MotifBorderLineForm::MotifBorderLineForm(MotifComponent *parent, const char *n, char o, const char *text,
                                         MotifLineForm *&in)
    : MotifLineForm(parent, n, 'C', 0)
{
    build(o, text, in);
}

MotifBorderLineForm::MotifBorderLineForm(MotifComponent *parent, const char *n, char o, int text, MotifLineForm *&in)
    : MotifLineForm(parent, n, 'C', 0)
{
    build(o, MotifMessage(text), in);
}

void MotifBorderLineForm::build(char o, const char *text, MotifLineForm *&in)
{
    inner = nullptr;
    if (widget)
        XtVaSetValues(widget, XmNshadowThickness, 2, XmNmarginWidth, 2, XmNmarginHeight, 2, nullptr);
    title = new ("MotifBorderLineForm", "MotifLabel", "title") MotifLabel(this, nullptr, text, 'L');
    if (title)
        MotifLineForm::operator+=(title);
    inner = new ("MotifBorderLineForm", "MotifLineForm", "inner form") MotifLineForm(this, nullptr, o, 0);
    if (inner) {
        inner->setMargin(10);
        MotifLineForm::operator+=(inner);
        MotifLineForm::Arrange('C', title ? 1 : 0);
    }
    in = inner;
}

MotifBorderLineForm::~MotifBorderLineForm() {}

MotifLineForm &MotifBorderLineForm::operator+=(MotifComponent *child)
{
    if (inner)
        *inner += child;
    return *this;
}

void MotifBorderLineForm::Arrange(int stretch)
{
    if (inner)
        inner->Arrange(stretch);
}

void MotifBorderLineForm::Arrange(MotifComponent *child)
{
    if (inner)
        inner->Arrange(child);
}

MotifSeparator *MotifBorderLineForm::addSeparator(char style) { return inner ? inner->addSeparator(style) : nullptr; }
MotifSeparator *MotifBorderLineForm::addSpace(int pixels) { return inner ? inner->addSpace(pixels) : nullptr; }
MotifSeparator *MotifBorderLineForm::addCharSpace(int n) { return inner ? inner->addCharSpace(n) : nullptr; }

void MotifBorderLineForm::addRowForm(MotifLineForm *&form, const char *n)
{
    form = nullptr;
    if (inner)
        inner->addRowForm(form, n);
}

void MotifBorderLineForm::addColumnForm(MotifLineForm *&form, const char *n)
{
    form = nullptr;
    if (inner)
        inner->addColumnForm(form, n);
}

void MotifBorderLineForm::setMargin(int margin)
{
    if (inner)
        inner->setMargin(margin);
}

void MotifBorderLineForm::clear()
{
    if (inner)
        inner->clear();
}

void MotifBorderLineForm::setTitel(const char *text)
{
    if (title)
        title->setLabel(text);
}

MotifLabelForm::MotifLabelForm(MotifComponent *parent, const char *n, const char *text, char alignment)
    : MotifLineForm(parent, n, ' ', 0)
{
    build(text, alignment);
}

MotifLabelForm::MotifLabelForm(MotifComponent *parent, const char *n, int text, char alignment)
    : MotifLineForm(parent, n, ' ', 0)
{
    build(MotifMessage(text), alignment);
}

void MotifLabelForm::build(const char *text, char alignment)
{
    label = new ("MotifLabelForm", "MotifLabel", "label") MotifLabel(this, nullptr, text, alignment);
    if (label) {
        *this += label;
        Arrange('R', 0);
    }
    if (widget)
        XtVaSetValues(widget, XmNshadowThickness, 1, XmNmarginWidth, 7, XmNmarginHeight, 7, nullptr);
}

MotifLabelForm::~MotifLabelForm() {}

void MotifLabelForm::setLabel(const char *text)
{
    if (label)
        label->setLabel(text);
}

void MotifLabelForm::setLabel(int text)
{
    if (label)
        label->setLabel(text);
}
