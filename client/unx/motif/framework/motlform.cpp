// MotifLineForm: a form whose children are chained in one row or one column, with spacers and character-sized gaps.
#include "client/unx/motif/framework/motlform.h"
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/Xm.h>
#include <cstdio>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motutil.h"

// Lines up child components in one row or column of a Motif form. Children are created with this
// form as parent and entered with +=, which the add methods do themselves; the order of entry is
// the order on screen. The form owns what is entered and deletes it in clear and in the
// destructor. Nothing is attached until Arrange is called, and it works on the list as it is then,
// so call it after the last child has been added.
MotifLineForm::MotifLineForm(Widget parent, const char *n) : MotifComponent(n)
{
    orientation = ' ';
    createForm(parent, 0);
}

MotifLineForm::MotifLineForm(MotifComponent *parent, const char *n, int margin) : MotifComponent(n)
{
    // A blank means that no direction was chosen: Arrange without a letter then makes a row, while
    // spacers get a height, as in a column.
    orientation = ' ';
    createForm(parent ? parent->getWidget() : nullptr, margin);
}

MotifLineForm::MotifLineForm(MotifComponent *parent, const char *n, char o, int margin) : MotifComponent(n)
{
    orientation = o;
    createForm(parent ? parent->getWidget() : nullptr, margin);
}

// The list fields are set before the parent is checked, so a form without a widget can still
// collect and delete children.
void MotifLineForm::createForm(Widget parent, int margin)
{
    children = nullptr;
    font = nullptr;
    childCount = childCapacity = 0;
    charWidth = charHeight = 0;
    if (!parent)
        return;
    Widget form = XmCreateForm(parent, motWidgetName(name), nullptr, 0);
    if (margin > 0)
        XtVaSetValues(form, XmNmarginWidth, Dimension(margin & 0xffff), XmNmarginHeight, Dimension(margin & 0xffff),
                      nullptr);
    setWidget(form);
    manage();
}

MotifLineForm::~MotifLineForm()
{
    for (int i = 0; i < childCount; i++)
        delete children[i];
    MemCheckForDelete(children, "~MotifLineForm");
    delete[] children;
    children = nullptr;
    childCount = childCapacity = 0;
}

// Takes over the child, so enter each one only once: duplicates are not looked for, and every
// entry is deleted later. The list grows by ten places at a time. If the larger list cannot be
// allocated, the child is not entered and the old list stays as it was.
MotifLineForm &MotifLineForm::operator+=(MotifComponent *child)
{
    if (!child)
        return *this;
    if (childCount == childCapacity) {
        MotifComponent **larger =
            new ("MotifLineForm:+=", "MotifComponent *", "larger list") MotifComponent *[childCapacity + 10];
        if (!larger) {
            std::fputs("new list is NULL\n", stderr);
            return *this;
        }
        for (int i = 0; i < childCount; i++)
            larger[i] = children[i];
        MemCheckForDelete(children, "MotifLineForm:+=");
        delete[] children;
        children = larger;
        childCapacity += 10;
    }
    children[childCount++] = child;
    return *this;
}

// The value of stretch picks the child that takes up spare space: an index, -2 for the last child,
// or -1 to give all children equal shares.
void MotifLineForm::Arrange(char o, int stretch)
{
    int n = childCount;
    // Must come first: with no children, -2 would turn into -1 below and ask for shares of zero.
    if (n == 0)
        return;
    if (stretch == -2)
        stretch = n - 1;
    if (stretch == -1) {
        if (o != 'C' && o != 'R')
            return;
        // The form is divided into n parts and child i spans part i. With four children, the
        // second reaches from 1/4 to 2/4.
        XtVaSetValues(widget, XmNfractionBase, n, nullptr);
        for (int i = 0; i < n; i++) {
            Widget w = children[i]->getWidget();
            if (!w)
                continue;
            if (o == 'C')
                XtVaSetValues(w, XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, i, XmNbottomAttachment,
                              XmATTACH_POSITION, XmNbottomPosition, i + 1, XmNleftAttachment, XmATTACH_FORM,
                              XmNrightAttachment, XmATTACH_FORM, nullptr);
            else
                XtVaSetValues(w, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, i, XmNrightAttachment,
                              XmATTACH_POSITION, XmNrightPosition, i + 1, XmNtopAttachment, XmATTACH_FORM,
                              XmNbottomAttachment, XmATTACH_FORM, nullptr);
        }
        return;
    }
    // An index past the children would attach to widgets that do not exist.
    if (stretch < 0)
        stretch = 0;
    if (stretch > n - 1)
        stretch = n - 1;
    // Here any letter but 'C' means a row, whereas equal shares insist on 'C' or 'R'. Choosing the
    // resource names once lets a single loop serve both directions.
    bool column = o == 'C';
    const char *lowSide = column ? XmNtopAttachment : XmNleftAttachment;
    const char *lowWidget = column ? XmNtopWidget : XmNleftWidget;
    const char *highSide = column ? XmNbottomAttachment : XmNrightAttachment;
    const char *highWidget = column ? XmNbottomWidget : XmNrightWidget;
    const char *across1 = column ? XmNleftAttachment : XmNtopAttachment;
    const char *across2 = column ? XmNrightAttachment : XmNbottomAttachment;
    // With four children and stretch 1: child 0 is held by the form's low side, child 1 by
    // children 0 and 2, child 2 by child 3, and child 3 by the form's high side. Child 1 alone is
    // held on both sides and so takes the slack.
    for (int i = 0; i < n; i++) {
        Widget w = children[i]->getWidget();
        if (!w)
            continue;
        XtVaSetValues(w, across1, XmATTACH_FORM, across2, XmATTACH_FORM, nullptr);
        // Children before the stretching one hang from their predecessor, those after it from
        // their successor; the stretching one is held from both sides.
        if (i == 0)
            XtVaSetValues(w, lowSide, XmATTACH_FORM, nullptr);
        else if (i <= stretch)
            XtVaSetValues(w, lowSide, XmATTACH_WIDGET, lowWidget, children[i - 1]->getWidget(), nullptr);
        else
            XtVaSetValues(w, lowSide, XmATTACH_NONE, nullptr);
        // The free side is set to none explicitly, because an earlier Arrange with another stretch
        // may have attached it; leftovers could make two neighbours depend on each other.
        if (i == n - 1)
            XtVaSetValues(w, highSide, XmATTACH_FORM, nullptr);
        else if (i >= stretch)
            XtVaSetValues(w, highSide, XmATTACH_WIDGET, highWidget, children[i + 1]->getWidget(), nullptr);
        else
            XtVaSetValues(w, highSide, XmATTACH_NONE, nullptr);
    }
}

void MotifLineForm::Arrange(int stretch)
{
    Arrange(orientation == 'R' || orientation == 'C' ? orientation : 'R', stretch);
}

void MotifLineForm::Arrange(MotifComponent *child)
{
    // A null child or one that is not in the list leaves the index at 0, so the first child
    // stretches.
    int index = 0;
    for (int i = 0; child && i < childCount; i++)
        if (children[i] == child) {
            index = i;
            break;
        }
    Arrange(index);
}

MotifSeparator *MotifLineForm::addSeparator(char style)
{
    const char *purpose = orientation == ' ' ? "style separator" : "preset separator";
    MotifSeparator *s = new ("MotifLineForm::addSeparator", "MotifSeparator", purpose)
        MotifSeparator(this, nullptr, orientation == ' ' ? 'R' : orientation, style, 0);
    if (s)
        *this += s;
    return s;
}

// Makes the gap and enters it as a child, so the form owns the separator it returns. Only the size
// along the line is set, the width in a row and otherwise the height; negative sizes count as 0.
MotifSeparator *MotifLineForm::appendSpacer(int pixels, const char *owner)
{
    bool row = orientation == 'R';
    const char *purpose = row ? "row" : orientation == 'C' ? "column" : "default";
    // A gap down a column is a vertical separator without a line, across a row a horizontal one.
    MotifSeparator *s = new (owner, "MotifSeparator", purpose) MotifSeparator(this, nullptr, row ? 'C' : 'R', 'N', 0);
    if (!s)
        return nullptr;
    if (s->getWidget())
        XtVaSetValues(s->getWidget(), row ? XmNwidth : XmNheight, Dimension(pixels > 0 ? pixels : 0), nullptr);
    *this += s;
    return s;
}

MotifSeparator *MotifLineForm::addSpace(int pixels) { return appendSpacer(pixels, "MotifLineForm::addSpace"); }

void MotifLineForm::measureCharacters(const char *labelName)
{
    // Measured once: a positive width marks the job as done, and later calls keep the first
    // result.
    if (charWidth > 0 || !widget)
        return;
    // The label serves only to find the font. It is not managed, so it takes no place in the form.
    Widget label = XmCreateLabel(widget, (char *)labelName, nullptr, 0);
    short w = 0, h = 0;
    font = GetDefaultFont(label, &w, &h, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (font) {
        charWidth = w;
        charHeight = h;
        return;
    }
    // Without a core font (an Xft rendition) the label's own rendering measures: the average of
    // the printable characters and the height of one line.
    XmFontList fontList = nullptr;
    XtVaGetValues(label, XmNfontList, &fontList, nullptr);
    XmString sample = XmStringCreateLocalized((char *)" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                      "[\\]^_`abcdefghijklmnopqrstuvwxyz");
    Dimension sw = 0, sh = 0;
    if (fontList && sample)
        XmStringExtent(fontList, sample, &sw, &sh);
    XmStringFree(sample);
    // 91 is the number of characters in the sample and must change with it. An extent of 637 gives
    // 7 per character. The fallback of 10 keeps the width positive, which the check at the top
    // relies on; without a height either, the line counts as 2 * 10 + 1 = 21.
    charWidth = sw / 91 > 0 ? sw / 91 : 10;
    charHeight = sh > 0 ? sh : 2 * charWidth + 1;
}

MotifSeparator *MotifLineForm::addCharSpace(int n)
{
    measureCharacters("dummylabel");
    int cell = orientation == 'R' ? charWidth : charHeight;
    return appendSpacer(cell * n, "MotifLineForm::addCharSpace");
}

MotifSeparator *MotifLineForm::addCharSpace(float f)
{
    measureCharacters("dummywidget");
    float cell = float(orientation == 'R' ? charWidth : charHeight);
    // The fraction is cut off: half of a 15 pixel line gives 7.
    return appendSpacer(int(cell * f), "MotifLineForm::addCharSpace");
}

// Zero is ignored, so this cannot take a margin away again; setBorderAndMargin does write zeros.
void MotifLineForm::setMargin(int m)
{
    Dimension low = Dimension(m & 0xffff);
    if (low && widget)
        XtVaSetValues(widget, XmNmarginWidth, low, XmNmarginHeight, low, nullptr);
}

// The margins equal the shadow's thickness, so that children do not cover it.
void MotifLineForm::setBorder(int b)
{
    Dimension low = Dimension(b & 0xffff);
    if (low && widget)
        XtVaSetValues(widget, XmNshadowThickness, low, XmNmarginHeight, low, XmNmarginWidth, low, nullptr);
}

// The margins include the border, since they count from the form's edge: border 2 and margin 5
// give margins of 7.
void MotifLineForm::setBorderAndMargin(int border, int margin)
{
    if (widget)
        XtVaSetValues(widget, XmNshadowThickness, Dimension(border), XmNmarginWidth, Dimension(border + margin),
                      XmNmarginHeight, Dimension(border + margin), nullptr);
}

// The new form is handed out through the reference but belongs to this one, so the caller's
// pointer is valid only until clear or the destructor runs.
void MotifLineForm::addRowForm(MotifLineForm *&form, const char *n)
{
    form = new ("MotifLineForm::addRowForm", "MotifLineForm", n ? n : "") MotifLineForm(this, n, 'R', 0);
    if (form)
        *this += form;
}

void MotifLineForm::addColumnForm(MotifLineForm *&form, const char *n)
{
    form = new ("MotifLineForm::addColumnForm", "MotifLineForm", n ? n : "") MotifLineForm(this, n, 'C', 0);
    if (form)
        *this += form;
}

// Deletes the children but keeps the form and the list's capacity, so new ones can be entered
// afterwards. Pointers to the old children are invalid from then on.
void MotifLineForm::clear()
{
    if (childCount == 0)
        return;
    Widget *list = new ("MotifLineForm::clear", "Widget", "children") Widget[childCount];
    int k = 0;
    for (int i = 0; list && i < childCount; i++)
        if (children[i]->getWidget())
            list[k++] = children[i]->getWidget();
    bool together = list != nullptr;
    // One call for all children lets the form work out its layout once instead of after each
    // child. They are taken off the screen before any of them is deleted.
    if (together && k > 0)
        XtUnmanageChildren(list, Cardinal(k));
    delete[] list;
    for (int i = 0; i < childCount; i++) {
        // Without the one call, each child goes alone.
        if (!together)
            children[i]->unmanage();
        delete children[i];
        children[i] = nullptr;
    }
    childCount = 0;
}

// With grow the form gets larger when its children need it but does not shrink; otherwise it
// follows them both ways.
void MotifLineForm::setResizePolicy(int grow)
{
    if (widget)
        XtVaSetValues(widget, XmNresizePolicy, grow ? XmRESIZE_GROW : XmRESIZE_ANY, nullptr);
}
