// MotifPopupMenu (a simple popup menu of push buttons reporting the chosen index) and MotifList (a single-selection scrolled text list).
#pragma once
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motcomp.h"

class MotifPushButton;
typedef void (*MotifPressCallback_t)(Widget w, void *data, void *callData);

class MotifPopupMenu : public MotifComponent {
public:
    // press receives a pointer to the chosen button's 0-based index as call data.
    MotifPopupMenu(MotifComponent *parent, const char *name, MotifPressCallback_t press, void *data);
    // Deletes the button wrappers and the array; the widgets go with the menu's widget.
    ~MotifPopupMenu() override;
    void addButton(const char *label);
    // Positions the menu at the event when one is given, and shows it.
    void showMenu(XEvent *event);
    void PopupPressed(Widget button, void *callData);
    static void popupPressedCB(Widget button, XtPointer clientData, XtPointer callData);

    int getCount() const { return count; }
    int getCapacity() const { return capacity; }
    MotifPushButton *getButton(int i) const { return i >= 0 && i < count ? buttons[i] : nullptr; }

private:
    MotifPushButton **buttons = nullptr;
    int capacity = 0;
    int count = 0;
    MotifPressCallback_t pressFunction = nullptr;
    void *pressData = nullptr;
};

class MotifList : public MotifComponent {
public:
    // Five visible lines, single selection, static scroll bars; the component's widget is the
    // scrolled window. Indexes are 0-based.
    MotifList(MotifComponent *parent, const char *name);
    ~MotifList() override;
    // select receives a pointer to the selected 0-based index as call data.
    void setCallback(MotifPressCallback_t function, void *data);
    void ItemSelected(Widget w, void *callData);
    static void selectCB(Widget w, XtPointer clientData, XtPointer callData);
    void addItem(const char *text);
    void addItem(int index, const char *text);
    void changeItem(int index, const char *text);
    void deleteItem(int index);
    void deleteAll();
    // -1 when nothing is selected.
    int getSelected();
    Widget getListWidget() const { return list; }
    void setVisibleLines(int n);

private:
    MotifPressCallback_t selectFunction = nullptr;
    Widget list = nullptr;
    void *selectData = nullptr;
};
