// MotifMenu (a menu bar of pulldowns with id-numbered entries) and MotifOptionMenu (a labelled choice among id-numbered options).
#pragma once
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motcomp.h"

class MotifMenuEntry {
public:
    MotifMenuEntry(MotifComponent *component, Widget widget, int id, XtCallbackProc callback, XtPointer data,
                   char indicator);
    // Deletes the entry's button (its component).
    ~MotifMenuEntry();
    // 0 without indicator, else the button's state.
    char getIndicatorState();
    void setIndicatorState(char state);
    // Sets the resource only when the flag changes.
    void EnableIndicator(char on);
    // Always sets the resource; the state too when switched on.
    void EnableIndicator(char on, char state);
    void EnableItem();
    void DisableItem();

    XtCallbackProc entryCallback = nullptr;
    MotifComponent *component = nullptr;
    XtPointer entryData = nullptr;
    char indicator = 0;
    Widget widget = nullptr;
    int id = 0;
};

class MotifMenu : public MotifComponent {
public:
    MotifMenu(MotifComponent *parent, const char *name);
    // Deletes every entry once (each entry deletes its button), then the pulldown wrapper.
    ~MotifMenu() override;

    // '&' marks the mnemonic. Returns the cascade button.
    Widget AddMenuPulldown(const char *label, const char *name);
    Widget AddMenuPulldown(int message, const char *name);
    Widget AddHelpMenuPulldown(const char *label, const char *name);
    Widget AddHelpMenuPulldown(int message, const char *name);
    // Into the pulldown added last; null when nothing could be added.
    MotifMenuEntry *AddMenuEntry(const char *label, int id, XtCallbackProc callback, XtPointer data,
                                 const char *name);
    MotifMenuEntry *AddMenuEntry(int message, int id, XtCallbackProc callback, XtPointer data, const char *name);
    void AddSeparator();
    // Called after the entry's own callback with the address of the activated id.
    void setCallback(XtCallbackProc callback, XtPointer data);
    using MotifComponent::getWidget;
    // -1 the menu bar; otherwise the first entry with the id, or null.
    Widget getWidget(int id);
    static void menuactivateCB(Widget w, XtPointer clientData, XtPointer callData);
    void MenuActivate(Widget w, XtPointer callData);

    int getEntryCount() const { return entryCount; }
    int getEntryCapacity() const { return entryCapacity; }
    MotifMenuEntry *getEntry(int i) const { return i >= 0 && i < entryCount ? entries[i] : nullptr; }
    MotifComponent *getPulldown() const { return pulldown; }

private:
    Widget addPulldown(const char *label, const char *name, bool help);

    MotifComponent *pulldown = nullptr;
    MotifMenuEntry **entries = nullptr;
    XtCallbackProc menuCallback = nullptr;
    XtPointer menuData = nullptr;
    Widget menuBar = nullptr;
    int entryCapacity = 0;
    int entryCount = 0;
    int activatedId = 0;
};

class MotifOptionMenuEntry {
public:
    MotifPushButton *button = nullptr;
    char *text = nullptr;
    int id = 0;
};

class MotifOptionMenu : public MotifComponent {
public:
    MotifOptionMenu(MotifComponent *parent, const char *name, const char *label);
    MotifOptionMenu(MotifComponent *parent, const char *name, int message);
    ~MotifOptionMenu() override;
    // The first option added is selected.
    void addOption(const char *text, int id);
    void addOption(int message, int id);
    // kind 'S' single, 'D' double, 'N' no line; any other leaves Motif's default.
    void addSeparator(char kind, int margin);
    void setCallback(XtCallbackProc callback, XtPointer data);
    // Without a selection "" and -1; a null pointer skips its part. This form writes the whole
    // option text: the buffer must hold the longest option text given to addOption.
    void getActualOption(char *text, int *id);
    // At most size - 1 bytes of the text, always terminated within size.
    void getActualOption(char *text, int size, int *id);
    // An id that no option has changes nothing.
    void setActualOption(int id);
    static void pushbuttonchangeCB(Widget w, XtPointer clientData, XtPointer callData);
    void ButtonChange(Widget w, XtPointer callData);

    Widget getPulldown() const { return pulldown; }
    int getOptionCount() const { return optionCount; }
    int getOptionCapacity() const { return optionCapacity; }
    MotifOptionMenuEntry *getOption(int i) const { return i >= 0 && i < optionCount ? options[i] : nullptr; }

private:
    void create(MotifComponent *parent, const char *label);

    Widget pulldown = nullptr;
    MotifOptionMenuEntry *selected = nullptr;
    MotifOptionMenuEntry **options = nullptr;
    int optionCount = 0;
    int optionCapacity = 0;
    XtCallbackProc changeCallback = nullptr;
    XtPointer changeData = nullptr;
};
