// The hub windows: the large form with its menu bar and task buttons, and the small form with four icon buttons.
#pragma once
#include "client/unx/motif/shared/dbasewin.h"

class MotifMenu;
class Motif3LinePushButton;
class MotifIconButton;

// Menu entry ids of the large form.
enum {
    HUB_MENU_CONNINFO = 2, HUB_MENU_EXIT = 3, HUB_MENU_BACKUP = 4, HUB_MENU_BACKUP_DOMAIN = 5, HUB_MENU_RESTORE = 6,
    HUB_MENU_RESTARTABLE = 7, HUB_MENU_ARCHIVE = 8, HUB_MENU_RETRIEVE = 9, HUB_MENU_PREFERENCES = 10,
    HUB_MENU_PASSWORD = 11, HUB_MENU_ACCESS = 12, HUB_MENU_SET_USER = 13, HUB_MENU_MGMTCLASS = 14,
    HUB_MENU_FSDELETE = 15, HUB_MENU_ARCHDELETE = 16
};

class DHubNormalView : public DBaseWindow {
public:
    // Made and shown at its remembered position "HubWindow"; data goes with its informs.
    static DHubNormalView *ciCreateHubNormalView(void *data);
    // Entries and buttons of functions that have no controller yet are insensitive.
    void ciUpdateSensitivity();
    void ListenToMessage(int, void *) {}
    MotifMenu *getMenu() { return menu; }
    Motif3LinePushButton *getTask(int i) { return i >= 0 && i < 5 ? tasks[i] : nullptr; }
    // What a menu entry or button does (also for tests).
    void ciMenuEntry(int id);
    void ciWindowClosed();

private:
    explicit DHubNormalView(void *data);
    void inform(unsigned short code);
    static void menuCb(Widget w, XtPointer data, XtPointer call);
    static void taskCb(Widget w, XtPointer data, XtPointer call);
    static void switchCb(Widget w, XtPointer data, XtPointer call);
    static void closeCb(Widget w, XtPointer data, XtPointer call);
    void *data = nullptr;
    MotifMenu *menu = nullptr;
    Motif3LinePushButton *tasks[5] = {};
};

class DHubSmallView : public DBaseWindow {
public:
    static DHubSmallView *ciCreateHubSmallView(void *data);
    void ciDoCmd_Backup() { inform(3002); }
    void ciUpdateSensitivity();
    MotifIconButton *getButton(int i) { return i >= 0 && i < 4 ? buttons[i] : nullptr; }

private:
    explicit DHubSmallView(void *data);
    void inform(unsigned short code);
    static void buttonCb(Widget w, XtPointer data, XtPointer call);
    static void exitCb(Widget w, XtPointer data, XtPointer call);
    static void switchCb(Widget w, XtPointer data, XtPointer call);
    void *data = nullptr;
    MotifIconButton *buttons[4] = {};
};
