// MotifMenu and MotifOptionMenu: menu bars with pulldowns, check entries and a help menu, and option menus.
#include "client/unx/motif/framework/motmenu.h"
#include <Xm/CascadeB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>
#include <cstring>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motlform.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motutil.h"

namespace {
// The label without its '&' and the mnemonic's key (0 without one).
KeySym prepareLabel(const char *label, char *buffer)
{
    const char *mnemonic = nullptr;
    if (!MotUtilPrepareMnemonic(label ? label : "", '&', buffer, MOT_MNEMONIC_LABEL_SIZE, &mnemonic) || !mnemonic)
        return 0;
    return KeySym((unsigned char)*mnemonic);
}
}  // namespace

MotifMenuEntry::MotifMenuEntry(MotifComponent *c, Widget w, int i, XtCallbackProc cb, XtPointer data, char ind)
    : entryCallback(cb), component(c), entryData(data), indicator(ind), widget(w), id(i)
{
}

MotifMenuEntry::~MotifMenuEntry()
{
    delete component;
    component = nullptr;
}

char MotifMenuEntry::getIndicatorState()
{
    if (!indicator || !widget)
        return 0;
    unsigned char set = XmUNSET;
    XtVaGetValues(widget, XmNset, &set, nullptr);
    return set == XmSET ? 1 : 0;
}

void MotifMenuEntry::setIndicatorState(char state)
{
    if (indicator && widget)
        XtVaSetValues(widget, XmNset, state ? XmSET : XmUNSET, nullptr);
}

void MotifMenuEntry::EnableIndicator(char on)
{
    if (on == indicator)
        return;
    indicator = on;
    if (widget)
        XtVaSetValues(widget, XmNindicatorOn, on ? True : False, nullptr);
}

void MotifMenuEntry::EnableIndicator(char on, char state)
{
    indicator = on;
    if (!widget)
        return;
    XtVaSetValues(widget, XmNindicatorOn, on ? True : False, nullptr);
    if (on)
        XtVaSetValues(widget, XmNset, state ? XmSET : XmUNSET, nullptr);
}

void MotifMenuEntry::EnableItem()
{
    if (component)
        component->sensitive();
}

void MotifMenuEntry::DisableItem()
{
    if (component)
        component->insensitive();
}

MotifMenu::MotifMenu(MotifComponent *parent, const char *n)
    : MotifComponent(n ? n : "MotifMenu"), entries(nullptr), menuCallback(nullptr), menuData(nullptr),
      menuBar(nullptr), entryCapacity(0), entryCount(0), activatedId(-1)
{
    pulldown = new ("MotifMenu", "MotifComponent", "fill in componentP") MotifComponent();
    if (!parent || !parent->getWidget())
        return;
    menuBar = XmCreateMenuBar(parent->getWidget(), motWidgetName(name), nullptr, 0);
    setWidget(menuBar);
    manage();
}

MotifMenu::~MotifMenu()
{
    for (int i = 0; i < entryCount; i++) {
        MemCheckForDelete(entries[i], "~MotifMenu/entry");
        delete entries[i];
    }
    MemCheckForDelete(entries, "~MotifMenu/entries");
    delete[] entries;
    entries = nullptr;
    entryCount = entryCapacity = 0;
    if (pulldown) {
        pulldown->setWidget(nullptr);
        delete pulldown;
        pulldown = nullptr;
    }
}

Widget MotifMenu::addPulldown(const char *label, const char *n, bool help)
{
    if (!menuBar || !pulldown)
        return nullptr;
    char prepared[MOT_MNEMONIC_LABEL_SIZE];
    KeySym mnemonic = prepareLabel(label, prepared);
    Widget menu = XmCreatePulldownMenu(menuBar, (char *)"pulldown-menu", nullptr, 0);
    pulldown->setWidget(menu);
    XmString s = XmStringCreateLocalized(prepared);
    Arg args[3];
    int k = 0;
    XtSetArg(args[k], XmNsubMenuId, menu);
    k++;
    XtSetArg(args[k], XmNlabelString, s);
    k++;
    if (mnemonic) {
        XtSetArg(args[k], XmNmnemonic, mnemonic);
        k++;
    }
    Widget cascade = XmCreateCascadeButton(menuBar, motWidgetName(n), args, Cardinal(k));
    XmStringFree(s);
    if (help)
        XtVaSetValues(menuBar, XmNmenuHelpWidget, cascade, nullptr);
    XtManageChild(cascade);
    return cascade;
}

Widget MotifMenu::AddMenuPulldown(const char *label, const char *n) { return addPulldown(label, n, false); }
Widget MotifMenu::AddMenuPulldown(int message, const char *n) { return addPulldown(MotifMessage(message), n, false); }
Widget MotifMenu::AddHelpMenuPulldown(const char *label, const char *n) { return addPulldown(label, n, true); }
Widget MotifMenu::AddHelpMenuPulldown(int message, const char *n)
{
    return addPulldown(MotifMessage(message), n, true);
}

MotifMenuEntry *MotifMenu::AddMenuEntry(const char *label, int id, XtCallbackProc callback, XtPointer data,
                                        const char *n)
{
    if (!pulldown || !pulldown->getWidget())
        return nullptr;
    char prepared[MOT_MNEMONIC_LABEL_SIZE];
    KeySym mnemonic = prepareLabel(label, prepared);
    std::size_t len = std::strlen(prepared);
    char *text = new ("MotifMenu::AddMenuEntry", "char", "entry text") char[len + 2];
    if (!text)
        return nullptr;
    std::memcpy(text, prepared, len);
    text[len] = ' ';
    text[len + 1] = 0;
    MotifToggleButton *button = new ("MotifMenu::AddMenuEntry", "MotifPushButton", "menu-point")
        MotifToggleButton(pulldown, n, text, 1, menuactivateCB, this, 'L');
    delete[] text;
    if (!button)
        return nullptr;
    Widget w = button->getWidget();
    if (w) {
        XtVaSetValues(w, XmNindicatorOn, False, XmNfillOnSelect, False, nullptr);
        if (mnemonic)
            XtVaSetValues(w, XmNmnemonic, mnemonic, nullptr);
    }
    MotifMenuEntry *entry = new ("MotifMenu::AddMenuEntry", "MotifMenuEntry", "menu-entry")
        MotifMenuEntry(button, w, id, callback, data, 0);
    if (!entry) {
        delete button;
        return nullptr;
    }
    if (entryCount == entryCapacity) {
        MotifMenuEntry **larger =
            new ("MotifMenu::AddMenuEntry", "MotifMenuEntry *", "larger array") MotifMenuEntry *[entryCapacity + 10];
        if (!larger) {
            delete entry;
            return nullptr;
        }
        for (int i = 0; i < entryCount; i++)
            larger[i] = entries[i];
        delete[] entries;
        entries = larger;
        entryCapacity += 10;
    }
    entries[entryCount++] = entry;
    return entry;
}

MotifMenuEntry *MotifMenu::AddMenuEntry(int message, int id, XtCallbackProc callback, XtPointer data,
                                        const char *n)
{
    return AddMenuEntry(MotifMessage(message), id, callback, data, n);
}

void MotifMenu::AddSeparator()
{
    if (!pulldown || !pulldown->getWidget())
        return;
    Arg args[1];
    XtSetArg(args[0], XmNmargin, 1);
    XtManageChild(XmCreateSeparator(pulldown->getWidget(), (char *)"Separator", args, 1));
}

void MotifMenu::setCallback(XtCallbackProc callback, XtPointer data)
{
    menuCallback = callback;
    menuData = data;
}

Widget MotifMenu::getWidget(int id)
{
    if (id == -1)
        return menuBar;
    for (int i = 0; i < entryCount; i++)
        if (entries[i]->id == id)
            return entries[i]->widget;
    return nullptr;
}

void MotifMenu::menuactivateCB(Widget w, XtPointer clientData, XtPointer callData)
{
    if (clientData)
        static_cast<MotifMenu *>(clientData)->MenuActivate(w, callData);
}

void MotifMenu::MenuActivate(Widget w, XtPointer)
{
    activatedId = -1;
    for (int i = 0; i < entryCount; i++)
        if (entries[i]->widget == w) {
            activatedId = entries[i]->id;
            if (entries[i]->entryCallback)
                entries[i]->entryCallback(w, entries[i]->entryData, &activatedId);
            break;
        }
    if (menuCallback)
        menuCallback(w, menuData, &activatedId);
}

MotifOptionMenu::MotifOptionMenu(MotifComponent *parent, const char *n, const char *label)
    : MotifComponent(n)
{
    create(parent, label);
}

MotifOptionMenu::MotifOptionMenu(MotifComponent *parent, const char *n, int message) : MotifComponent(n)
{
    create(parent, MotifMessage(message));
}

void MotifOptionMenu::create(MotifComponent *parent, const char *label)
{
    pulldown = nullptr;
    selected = nullptr;
    options = nullptr;
    optionCount = optionCapacity = 0;
    changeCallback = nullptr;
    changeData = nullptr;
    if (!parent || !parent->getWidget())
        return;
    pulldown = XmCreatePulldownMenu(parent->getWidget(), motWidgetName(name), nullptr, 0);
    XmString s = XmStringCreateLocalized(const_cast<char *>(label ? label : ""));
    Arg args[2];
    XtSetArg(args[0], XmNsubMenuId, pulldown);
    XtSetArg(args[1], XmNlabelString, s);
    setWidget(XmCreateOptionMenu(parent->getWidget(), motWidgetName(name), args, 2));
    XmStringFree(s);
    // A tab group of its own: otherwise Tab passes it by and only the arrow keys, from a
    // neighbour in its row, reach it.
    if (widget)
        XtVaSetValues(widget, XmNnavigationType, XmTAB_GROUP, nullptr);
    manage();
}

MotifOptionMenu::~MotifOptionMenu()
{
    for (int i = 0; i < optionCount; i++) {
        delete[] options[i]->text;
        delete options[i]->button;
        MemCheckForDelete(options[i], "~MotifOptionMenu/entry");
        delete options[i];
    }
    delete[] options;
    options = nullptr;
    optionCount = optionCapacity = 0;
    selected = nullptr;
}

void MotifOptionMenu::addOption(const char *text, int id)
{
    if (!pulldown)
        return;
    if (!text)
        text = "";
    MotifOptionMenuEntry *entry = new ("MotifOptionMenu::addOption", "MotifOptionMenuEntry", "menuentry")
        MotifOptionMenuEntry();
    if (!entry)
        return;
    std::size_t len = std::strlen(text);
    entry->text = new ("MotifOptionMenu::addOption", "char", "option text") char[len + 2];
    entry->button = new ("MotifOptionMenu::addOption", "MotifPushButton", "menubutton")
        MotifPushButton(pulldown, "", text, pushbuttonchangeCB, this);
    if (!entry->text || !entry->button) {
        delete[] entry->text;
        delete entry->button;
        delete entry;
        return;
    }
    std::memcpy(entry->text, text, len + 1);
    entry->id = id;
    if (optionCount == optionCapacity) {
        MotifOptionMenuEntry **larger = new ("MotifOptionMenu::addOption", "MotifOptionMenuEntry *", "larger list")
            MotifOptionMenuEntry *[optionCapacity + 10];
        if (!larger) {
            delete[] entry->text;
            delete entry->button;
            delete entry;
            return;
        }
        for (int i = 0; i < optionCount; i++)
            larger[i] = options[i];
        delete[] options;
        options = larger;
        optionCapacity += 10;
    }
    options[optionCount++] = entry;
    if (!selected)
        selected = entry;
}

void MotifOptionMenu::addOption(int message, int id) { addOption(MotifMessage(message), id); }

void MotifOptionMenu::addSeparator(char kind, int margin)
{
    if (!pulldown)
        return;
    Arg args[2];
    int k = 0;
    if (kind == 'S' || kind == 'D' || kind == 'N') {
        XtSetArg(args[k], XmNseparatorType, kind == 'S' ? XmSINGLE_LINE : kind == 'D' ? XmDOUBLE_LINE : XmNO_LINE);
        k++;
    }
    XtSetArg(args[k], XmNmargin, Dimension(margin < 0 ? 0 : margin));
    k++;
    XtManageChild(XmCreateSeparator(pulldown, (char *)"", args, Cardinal(k)));
}

void MotifOptionMenu::setCallback(XtCallbackProc callback, XtPointer data)
{
    changeCallback = callback;
    changeData = data;
}

void MotifOptionMenu::getActualOption(char *text, int *id)
{
    if (text)
        std::strcpy(text, selected ? selected->text : "");
    if (id)
        *id = selected ? selected->id : -1;
}

void MotifOptionMenu::getActualOption(char *text, int size, int *id)
{
    if (text && size > 0)
        MotUtilCopyBounded(text, std::size_t(size), selected ? selected->text : "");
    if (id)
        *id = selected ? selected->id : -1;
}

void MotifOptionMenu::setActualOption(int id)
{
    for (int i = 0; i < optionCount; i++)
        if (options[i]->id == id) {
            if (widget)
                XtVaSetValues(widget, XmNmenuHistory, options[i]->button->getWidget(), nullptr);
            selected = options[i];
            return;
        }
}

void MotifOptionMenu::pushbuttonchangeCB(Widget w, XtPointer clientData, XtPointer callData)
{
    if (clientData)
        static_cast<MotifOptionMenu *>(clientData)->ButtonChange(w, callData);
}

void MotifOptionMenu::ButtonChange(Widget w, XtPointer callData)
{
    selected = nullptr;
    for (int i = 0; i < optionCount; i++)
        if (options[i]->button->getWidget() == w) {
            selected = options[i];
            break;
        }
    if (changeCallback)
        changeCallback(w, changeData, callData);
}
