// DGuiUtil: widget values, catalogue texts for widgets and the directory chooser.
#pragma once
#include "common/ut/hvtypes.h"

class MotifButton;
class MotifDialogShell;
class MotifLabel;
class MotifOptionMenu;
class MotifTextLine;
class MotifToggleButton;
class MotifComponent;
struct LinkedList_t;

typedef int hvEnableState_t;

// One choice of an option menu: its text's message number and its value.
struct MenuChoicesNLS_t {
    uint32 msgNumber = 0;
    uint16 value = 0;
};

class DGuiUtil {
public:
    // The catalogue text, or "??%05d??": one static buffer that the next call overwrites.
    static char *ciGetNLSMessage(int msgno);
    static void ciSetCheckboxValue(MotifToggleButton *button, hvBool_t on);
    static hvBool_t ciGetCheckboxValue(MotifToggleButton *button);
    static void ciSetRadioValue(MotifToggleButton *button, hvBool_t on) { ciSetCheckboxValue(button, on); }
    static hvBool_t ciGetRadioValue(MotifToggleButton *button) { return ciGetCheckboxValue(button); }
    // Sensitive when state is 1, else insensitive.
    static void ciDisEnable(MotifComponent *component, hvEnableState_t state);
    static void ciDisEnableCheckbox(MotifComponent *c, hvEnableState_t s) { ciDisEnable(c, s); }
    static void ciDisEnableRadio(MotifComponent *c, hvEnableState_t s) { ciDisEnable(c, s); }
    static void ciDisEnablePopupMenu(MotifComponent *c, hvEnableState_t s) { ciDisEnable(c, s); }
    static void ciDisEnableButton(MotifComponent *c, hvEnableState_t s) { ciDisEnable(c, s); }
    static void ciDisEnableStaticText(MotifComponent *c, hvEnableState_t s) { ciDisEnable(c, s); }
    // Options numbered from 1 in list order; then option selected is chosen.
    static void ciFillPopupMenuFromLinkedList(MotifOptionMenu *menu, LinkedList_t *list, unsigned short selected);
    static void ciFillPopupMenuWithSeparatorFromLinkedList(MotifOptionMenu *menu, LinkedList_t *list,
                                                            unsigned short selected, unsigned short n);
    static void ciFillPopupMenuFromMenuChoices(MotifOptionMenu *menu, MenuChoicesNLS_t *choices, unsigned short count,
                                               unsigned short selected);
    static void ciSetEditFieldText(MotifTextLine *field, const char *text);
    static void ciGetEditFieldText(MotifTextLine *field, char *buffer, unsigned int size);
    static void ciSetButtonText(MotifButton *button, const char *text);
    static void ciSetWidgetText(MotifButton *button, const char *text) { ciSetButtonText(button, text); }
    static void ciSetStaticText(MotifLabel *label, const char *text);
    static void ciSetWidgetText(MotifLabel *label, const char *text) { ciSetStaticText(label, text); }
    // Into a buffer of size bytes.
    static void ciGetStaticText(MotifLabel *label, char *buffer, unsigned int size);
    static void ciSetWindowTitle(MotifDialogShell *shell, const char *title);
    static void ciSetNLSWidgetTextFromID(MotifLabel *label, int msgno);
    static void ciSetNLSWidgetTextFromID(MotifButton *button, int msgno);
    // The directory chooser starting at path ("/" when empty): 0 with the choice in path (1024
    // bytes; no final "/", so the root gives ""), 101 with path emptied.
    static int ciSelectPath(char *path, const char *second);
};

// Sensitive when on, else insensitive; nothing for a component that was not made.
inline void dSetSensitive(MotifComponent *c, bool on) { DGuiUtil::ciDisEnable(c, on ? 1 : 0); }
