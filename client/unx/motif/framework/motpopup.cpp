// MotifPopupMenu and MotifList.
#include "client/unx/motif/framework/motpopup.h"
#include <Xm/List.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motlform.h"

MotifPopupMenu::MotifPopupMenu(MotifComponent *parent, const char *n, MotifPressCallback_t press, void *data)
    : MotifComponent(n), pressFunction(press), pressData(data)
{
    // The owner decides when the menu shows (showMenu): Motif's own button-3 popup is switched off.
    if (parent && parent->getWidget()) {
        Widget menu = XmCreateSimplePopupMenu(parent->getWidget(), motWidgetName(name), nullptr, 0);
        if (menu)
            XtVaSetValues(menu, XmNpopupEnabled, XmPOPUP_DISABLED, nullptr);
        setWidget(menu);
    }
    buttons = new ("MotifPopupMenu", "MotifPushButton *", "buttons") MotifPushButton *[10];
    capacity = buttons ? 10 : 0;
}

MotifPopupMenu::~MotifPopupMenu()
{
    // The button widgets go with the menu's; their wrappers only forget them.
    for (int i = 0; i < count; i++)
        delete buttons[i];
    MemCheckForDelete(buttons, "~MotifPopupMenu");
    delete[] buttons;
    buttons = nullptr;
    capacity = count = 0;
}

void MotifPopupMenu::addButton(const char *label)
{
    if (!widget)
        return;
    if (count + 1 >= capacity) {
        int larger = capacity > 0 ? capacity * 2 : 10;
        MotifPushButton **grown = new ("MotifPopupMenu", "MotifPushButton *", "more buttons") MotifPushButton *[unsigned(larger)];
        if (!grown)
            return;
        for (int i = 0; i < count; i++)
            grown[i] = buttons[i];
        MemCheckForDelete(buttons, "MotifPopupMenu:addButton");
        delete[] buttons;
        buttons = grown;
        capacity = larger;
    }
    MotifPushButton *button = new ("MotifPopupMenu", "MotifPushButton", "entry")
        MotifPushButton(this, "", label, popupPressedCB, this);
    if (!button)
        return;
    if (!button->getWidget()) {
        delete button;
        return;
    }
    buttons[count++] = button;
}

void MotifPopupMenu::showMenu(XEvent *event)
{
    if (!widget)
        return;
    if (event && (event->type == ButtonPress || event->type == ButtonRelease))
        XmMenuPosition(widget, &event->xbutton);
    XtManageChild(widget);
}

void MotifPopupMenu::PopupPressed(Widget button, void *)
{
    int index = -1;
    for (int i = 0; i < count; i++)
        if (buttons[i] && buttons[i]->getWidget() == button)
            index = i;
    if (index >= 0 && pressFunction)
        pressFunction(button, pressData, &index);
}

void MotifPopupMenu::popupPressedCB(Widget button, XtPointer clientData, XtPointer callData)
{
    static_cast<MotifPopupMenu *>(clientData)->PopupPressed(button, callData);
}

MotifList::MotifList(MotifComponent *parent, const char *n) : MotifComponent(n)
{
    if (!parent || !parent->getWidget())
        return;
    Arg args[4];
    int c = 0;
    XtSetArg(args[c], XmNvisibleItemCount, 5);
    c++;
    XtSetArg(args[c], XmNselectionPolicy, XmSINGLE_SELECT);
    c++;
    XtSetArg(args[c], XmNscrollBarDisplayPolicy, XmSTATIC);
    c++;
    XtSetArg(args[c], XmNlistSizePolicy, XmCONSTANT);
    c++;
    list = XmCreateScrolledList(parent->getWidget(), motWidgetName(name), args, Cardinal(c));
    if (!list)
        return;
    XtManageChild(list);
    setWidget(XtParent(list));
    manage();
    XtAddCallback(list, XmNsingleSelectionCallback, selectCB, this);
}

MotifList::~MotifList() = default;

void MotifList::setCallback(MotifPressCallback_t f, void *data)
{
    selectFunction = f;
    selectData = data;
}

void MotifList::ItemSelected(Widget w, void *callData)
{
    XmListCallbackStruct *call = static_cast<XmListCallbackStruct *>(callData);
    if (!call)
        return;
    int index = call->item_position - 1;
    if (selectFunction)
        selectFunction(w, selectData, &index);
}

void MotifList::selectCB(Widget w, XtPointer clientData, XtPointer callData)
{
    static_cast<MotifList *>(clientData)->ItemSelected(w, callData);
}

void MotifList::addItem(const char *text)
{
    addItem(-1, text);
}

void MotifList::addItem(int index, const char *text)
{
    if (!list)
        return;
    XmString s = XmStringCreateLocalized(const_cast<char *>(text ? text : ""));
    XmListAddItem(list, s, index + 1);
    XmStringFree(s);
}

void MotifList::changeItem(int index, const char *text)
{
    if (!list)
        return;
    XmString s = XmStringCreateLocalized(const_cast<char *>(text ? text : ""));
    XmListReplaceItemsPos(list, &s, 1, index + 1);
    XmStringFree(s);
}

void MotifList::deleteItem(int index)
{
    if (list)
        XmListDeleteItemsPos(list, 1, index + 1);
}

void MotifList::deleteAll()
{
    if (list)
        XmListDeleteAllItems(list);
}

int MotifList::getSelected()
{
    int *positions = nullptr;
    int n = 0;
    if (!list || !XmListGetSelectedPos(list, &positions, &n) || n < 1 || !positions) {
        if (positions)
            XtFree(reinterpret_cast<char *>(positions));
        return -1;
    }
    int first = positions[0] - 1;
    XtFree(reinterpret_cast<char *>(positions));
    return first;
}

void MotifList::setVisibleLines(int n)
{
    if (list)
        XtVaSetValues(list, XmNvisibleItemCount, n, nullptr);
}
