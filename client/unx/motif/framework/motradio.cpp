// MotifRadioBox, MotifRowColumn and MotifArrowedInt: small composites of toggles, a row-column and an integer field with arrows.
#include "client/unx/motif/framework/motradio.h"
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>
#include <climits>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motmsg.h"

MotifRadioBox::MotifRadioBox(MotifComponent *parent, const char *n, XtCallbackProc cb, XtPointer data, char layout)
    : MotifComponent(n), activePosition(-1), buttons(nullptr), buttonCount(0), buttonCapacity(0), ownerCallback(cb),
      ownerData(data)
{
    if (!parent || !parent->getWidget())
        return;
    Arg args[1];
    int k = 0;
    if (layout == 'R') {
        XtSetArg(args[k], XmNorientation, XmHORIZONTAL);
        k++;
    }
    setWidget(XmCreateRadioBox(parent->getWidget(), motWidgetName(name), args, Cardinal(k)));
    manage();
}

MotifRadioBox::~MotifRadioBox()
{
    for (int i = 0; i < buttonCount; i++)
        delete buttons[i];
    MemCheckForDelete(buttons, "~MotifRadioBox");
    delete[] buttons;
    buttons = nullptr;
    buttonCount = buttonCapacity = 0;
}

MotifToggleButton *MotifRadioBox::append(MotifToggleButton *button)
{
    if (!button)
        return nullptr;
    if (buttonCount == buttonCapacity) {
        MotifToggleButton **larger = new ("MotifRadioBox::addRadioButton", "MotifToggleButton *", "larger list")
            MotifToggleButton *[buttonCapacity + 10];
        if (!larger) {
            // A button the box cannot keep is not shown either.
            if (button->getWidget())
                XtDestroyWidget(button->getWidget());
            delete button;
            return nullptr;
        }
        for (int i = 0; i < buttonCount; i++)
            larger[i] = buttons[i];
        delete[] buttons;
        buttons = larger;
        buttonCapacity += 10;
    }
    buttons[buttonCount++] = button;
    return button;
}

MotifToggleButton *MotifRadioBox::addRadioButton(const char *n, const char *label)
{
    MotifToggleButton *b = append(new ("MotifRadioBox::addRadioButton", "MotifToggleButton", "new togglebutton")
                                      MotifToggleButton(this, n, label, 0, radiochangeCB, this, 'L'));
    // The chosen diamond filled in the text's colour: the toolkit's default select colour is a
    // shade of the background, hard to tell from the diamonds not chosen.
    if (b && b->getWidget()) {
        Pixel text = 0;
        XtVaGetValues(b->getWidget(), XmNforeground, &text, nullptr);
        XtVaSetValues(b->getWidget(), XmNindicatorType, XmONE_OF_MANY, XmNselectColor, text, nullptr);
    }
    return b;
}

MotifToggleButton *MotifRadioBox::addRadioButton(const char *n, int message)
{
    return addRadioButton(n, MotifMessage(message));
}

void MotifRadioBox::setActiveButton(int position)
{
    for (int i = 0; i < buttonCount; i++)
        buttons[i]->setState(i == position ? 1 : 0);
    if (position >= 0 && position < buttonCount)
        activePosition = position;
}

void MotifRadioBox::radiochangeCB(Widget w, XtPointer clientData, XtPointer callData)
{
    if (clientData)
        static_cast<MotifRadioBox *>(clientData)->RadioChange(w, callData);
}

void MotifRadioBox::RadioChange(Widget w, XtPointer callData)
{
    int found = -1;
    for (int i = 0; i < buttonCount; i++)
        if (buttons[i]->getWidget() == w) {
            found = i;
            break;
        }
    if (found < 0) {
        activePosition = -1;
        return;
    }
    if (buttons[found]->getState() == 1) {
        activePosition = found;
        if (ownerCallback)
            ownerCallback(w, ownerData, callData);
        return;
    }
    // The box switches the old button off after the new one on: only the active button's own
    // "off" leaves no button chosen.
    if (found == activePosition)
        activePosition = -1;
}

MotifRowColumn::MotifRowColumn(MotifComponent *parent, const char *n, int first, int count)
    : MotifComponent(n), unused(first), columns(count)
{
    if (!parent || !parent->getWidget())
        return;
    Arg args[3];
    XtSetArg(args[0], XmNpacking, XmPACK_COLUMN);
    XtSetArg(args[1], XmNnumColumns, short(count));
    XtSetArg(args[2], XmNorientation, XmVERTICAL);
    setWidget(XmCreateRowColumn(parent->getWidget(), motWidgetName(name), args, 3));
    manage();
}

MotifRowColumn::MotifRowColumn(MotifComponent *parent, const char *n) : MotifComponent(n), unused(0), columns(0)
{
    if (!parent || !parent->getWidget())
        return;
    Arg args[2];
    XtSetArg(args[0], XmNpacking, XmPACK_COLUMN);
    XtSetArg(args[1], XmNorientation, XmHORIZONTAL);
    setWidget(XmCreateRowColumn(parent->getWidget(), motWidgetName(name), args, 2));
    manage();
}

MotifRowColumn::~MotifRowColumn() {}

MotifArrowedInt::MotifArrowedInt(MotifComponent *parent, const char *n, int columns, int value, XtCallbackProc cb,
                                 XtPointer data)
    : MotifLineForm(parent, n, 'R', 0), arrowColumn(nullptr), field(nullptr), upArrow(nullptr), downArrow(nullptr)
{
    field = new ("MotifArrowedInt", "MotifIntField", "intfiled") MotifIntField(this, n, columns, value, cb, data);
    if (field)
        *this += field;
    arrowColumn = new ("MotifArrowedInt", "MotifLineForm", "arrow-form") MotifLineForm(this, n, 'C', 0);
    if (arrowColumn) {
        *this += arrowColumn;
        upArrow = new ("MotifArrowedInt", "MotifArrowButton", "up_arrow") MotifArrowButton(arrowColumn, nullptr, 'U', up_CB, this);
        if (upArrow)
            *arrowColumn += upArrow;
        downArrow = new ("MotifArrowedInt", "MotifArrowButton", "down_arrow")
            MotifArrowButton(arrowColumn, nullptr, 'D', down_CB, this);
        if (downArrow)
            *arrowColumn += downArrow;
        arrowColumn->Arrange(-1);
    }
    Arrange(0);
    manage();
    if (widget)
        XtAddEventHandler(widget, VisibilityChangeMask, False, map_cb, this);
}

MotifArrowedInt::~MotifArrowedInt()
{
    if (widget)
        XtRemoveEventHandler(widget, VisibilityChangeMask, False, map_cb, this);
}

void MotifArrowedInt::setInt(int value)
{
    if (field)
        field->setInt(value);
}

void MotifArrowedInt::setMaximum(int value)
{
    if (field)
        field->setMaximum(value);
}

void MotifArrowedInt::setMinimum(int value)
{
    if (field)
        field->setMinimum(value);
}

void MotifArrowedInt::setRangeCheck(char on)
{
    if (field)
        field->setRangeCheck(on);
}

void MotifArrowedInt::setAdjustCB(MotifAdjustCB_t callback, void *data)
{
    if (field)
        field->setAdjustCB(callback, data);
}

int MotifArrowedInt::getInt() { return field ? field->getInt() : 0; }

void MotifArrowedInt::up_CB(Widget, XtPointer clientData, XtPointer)
{
    if (clientData)
        static_cast<MotifArrowedInt *>(clientData)->UpCB();
}

void MotifArrowedInt::down_CB(Widget, XtPointer clientData, XtPointer)
{
    if (clientData)
        static_cast<MotifArrowedInt *>(clientData)->DownCB();
}

void MotifArrowedInt::map_cb(Widget, XtPointer clientData, XEvent *, Boolean *)
{
    if (clientData)
        static_cast<MotifArrowedInt *>(clientData)->MapCB();
}

// Steps saturate: without range checking a step past the int range would overflow.
void MotifArrowedInt::UpCB()
{
    if (!field)
        return;
    int v = field->getInt();
    field->setInt(v == INT_MAX ? v : v + 1);
}

void MotifArrowedInt::DownCB()
{
    if (!field)
        return;
    int v = field->getInt();
    field->setInt(v == INT_MIN ? v : v - 1);
}

void MotifArrowedInt::MapCB()
{
    if (field)
        field->setInt(field->getInt());
}
