// MotifDialogBoxActionArea: buttons added by text or message number, laid out centred at the right, one default and one close button.
#include "client/unx/motif/framework/motaction.h"
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>
#include <cstring>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motmsg.h"

// If the parent has no widget, the constructor stops with row still null, and AddButton then
// returns null. defaultButton starts at -1, meaning none chosen, so Arrange marks no button unless
// setDefaultButton was called first.
MotifDialogBoxActionArea::MotifDialogBoxActionArea(MotifComponent *parent, const char *n)
    : MotifComponent(n), displayPolicy(MotifDisplayAsArranged), buttons(nullptr), closeCallback(nullptr),
      closeData(nullptr), arranged(false), row(nullptr), buttonCapacity(0), buttonCount(0), defaultButton(-1)
{
    if (!parent || !parent->getWidget())
        return;
    setWidget(XmCreateForm(parent->getWidget(), motWidgetName(name), nullptr, 0));
    row = new ("MotifDialogBoxActionArea", "MotifRowColumn", "button row") MotifRowColumn(this, nullptr);
    // The row is attached at the top, bottom and right but not at the left, so it keeps its own
    // width and stays at the right edge when the dialog grows.
    if (row && row->getWidget())
        XtVaSetValues(row->getWidget(), XmNorientation, XmHORIZONTAL, XmNspacing, 5, XmNisAligned, True,
                      XmNadjustMargin, True, XmNmarginWidth, 10, XmNtopAttachment, XmATTACH_FORM,
                      XmNbottomAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
}

MotifDialogBoxActionArea::~MotifDialogBoxActionArea()
{
    // The buttons go before the row because AddButton creates them with the row as their parent.
    for (int i = 0; i < buttonCount; i++)
        delete buttons[i];
    MemCheckForDelete(buttons, "~MotifDialogBoxActionArea");
    delete[] buttons;
    buttons = nullptr;
    buttonCount = buttonCapacity = 0;
    delete row;
    row = nullptr;
}

// Takes over the button: once appended, it is deleted by the destructor. The array grows in steps
// of 10, so the eleventh button moves ten pointers into an array of 20. If that allocation fails,
// the old array and the counts are untouched.
bool MotifDialogBoxActionArea::operator+=(MotifPushButton *button)
{
    if (!button)
        return false;
    if (buttonCount == buttonCapacity) {
        MotifPushButton **larger = new ("MotifDialogBoxActionArea:+=", "MotifPushButton*", "button-list")
            MotifPushButton *[buttonCapacity + 10];
        if (!larger)
            return false;
        for (int i = 0; i < buttonCount; i++)
            larger[i] = buttons[i];
        delete[] buttons;
        buttons = larger;
        buttonCapacity += 10;
    }
    buttons[buttonCount++] = button;
    return true;
}

// Last step of AddButton: sets the button's default look, appends it and records its special
// roles. A null button, from a failed allocation, is passed through as null.
MotifPushButton *MotifDialogBoxActionArea::keep(MotifPushButton *button, XtCallbackProc callback, XtPointer data,
                                                char closeButton)
{
    if (!button)
        return nullptr;
    // A non-zero shadow thickness makes Motif reserve room for the default ring even while it is
    // not shown, so a button keeps its size when the default moves.
    if (button->getWidget())
        XtVaSetValues(button->getWidget(), XmNshowAsDefault, 0, XmNdefaultButtonShadowThickness, 1, nullptr);
    if (!(*this += button)) {
        // A button the row cannot keep is not shown either.
        if (button->getWidget())
            XtDestroyWidget(button->getWidget());
        // The button never entered the array, so the destructor would not reach it and it has to
        // be deleted here.
        delete button;
        return nullptr;
    }
    // The callback and its data are copied from this call; they are not read from the button when
    // the close request comes.
    if (closeButton) {
        closeCallback = callback;
        closeData = data;
    }
    // The dialogs' Cancel buttons bear this name (the few others are given by setCancelButton):
    // Escape anywhere in the dialog presses it.
    if (button->getWidget() && strcmp(XtName(button->getWidget()), CANCEL_NAME) == 0)
        setCancelButton(button);
    return button;
}

void MotifDialogBoxActionArea::setCancelButton(MotifPushButton *button)
{
    // widget is this area's own form inside the dialog. The cancel button is a resource of the
    // form around it, hence the parent.
    if (button && button->getWidget() && widget && XtParent(widget))
        XtVaSetValues(XtParent(widget), XmNcancelButton, button->getWidget(), nullptr);
}

MotifPushButton *MotifDialogBoxActionArea::AddButton(const char *n, const char *text, XtCallbackProc callback,
                                                     XtPointer data, char closeButton)
{
    if (!row)
        return nullptr;
    MotifPushButton *b = new ("MotifDialogBoxActionArea::AddButton", "MotifPushButton", "button for dbaa")
        MotifPushButton(row, n, text, callback, data);
    return keep(b, callback, data, closeButton);
}

MotifPushButton *MotifDialogBoxActionArea::AddButton(const char *n, int textNumber, XtCallbackProc callback,
                                                     XtPointer data, char closeButton)
{
    return AddButton(n, MotifMessage(textNumber), callback, data, closeButton);
}

// The index is not checked here; both callers test its range first. Switching off changes only the
// button's look, since the dialog's default is replaced when the next button is switched on.
void MotifDialogBoxActionArea::showDefault(int index, Boolean on)
{
    Widget b = buttons[index]->getWidget();
    if (!b)
        return;
    XtVaSetValues(b, XmNshowAsDefault, on ? 1 : 0, nullptr);
    // Return in the dialog's form activates the default button.
    if (on && widget && XtParent(widget))
        XtVaSetValues(XtParent(widget), XmNdefaultButton, b, nullptr);
}

void MotifDialogBoxActionArea::Arrange()
{
    if (!widget)
        return;
    // An empty area is taken off the screen and given no size. arranged stays as it was, so on a
    // first call a default set afterwards is still only recorded.
    if (buttonCount == 0) {
        if (row)
            row->unmanage();
        XtUnmanageChild(widget);
        XtVaSetValues(widget, XmNwidth, 0, XmNheight, 0, nullptr);
        return;
    }
    for (int i = 0; i < buttonCount; i++)
        if (buttons[i]->getWidget())
            XtVaSetValues(buttons[i]->getWidget(), XmNalignment, XmALIGNMENT_CENTER, XmNmarginHeight, 8,
                          XmNmarginWidth, 8, XmNmarginLeft, 8, XmNmarginRight, 8, XmNmarginBottom, 8, XmNmarginTop,
                          8, nullptr);
    // A default recorded before the layout was not range-checked, so it is checked here. An index
    // without a button leaves the area without a default.
    if (defaultButton >= 0 && defaultButton < buttonCount)
        showDefault(defaultButton, True);
    arranged = true;
    manage();
}

void MotifDialogBoxActionArea::setDefaultButton(int index)
{
    // The buttons may not exist yet at this point, so the index is stored unchecked.
    if (!arranged) {
        defaultButton = index;
        return;
    }
    // With three buttons and default 0, index 3 is ignored, while index 2 takes the ring from
    // button 0 and gives it to button 2.
    if (index < 0 || index >= buttonCount || index == defaultButton)
        return;
    if (defaultButton >= 0 && defaultButton < buttonCount)
        showDefault(defaultButton, False);
    defaultButton = index;
    showDefault(index, True);
}

// The callback receives this area's form as its widget, not the button, and null call data, so a
// close callback must not depend on either.
void MotifDialogBoxActionArea::callCloseButton()
{
    if (closeCallback)
        closeCallback(widget, closeData, nullptr);
}
