// The hub's two forms: what their menu entries and buttons send.
#include <Xm/Xm.h>
#include <algorithm>
#include <string>
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/shared/dcgctrl.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/hub/dhub.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/hub/dhvkapp.h"
#include "client/unx/motif/prefs/dprefs.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/mot3line.h"
#include "client/unx/motif/framework/motmenu.h"

namespace {
std::string text(int msgno) { return dUnxTextGet(msgno); }

// The hub's informs by menu entry; 0: handled otherwise.
unsigned short codeOfEntry(int id)
{
    switch (id) {
    case HUB_MENU_BACKUP: return 3002;
    case HUB_MENU_RESTORE: return 3004;
    case HUB_MENU_ARCHIVE: return 3006;
    case HUB_MENU_RETRIEVE: return 3008;
    case HUB_MENU_BACKUP_DOMAIN: return 3022;
    case HUB_MENU_RESTARTABLE: return 4000;
    case HUB_MENU_CONNINFO: return 3020;
    case HUB_MENU_ACCESS: return 3014;
    case HUB_MENU_SET_USER: return 3802;
    case HUB_MENU_MGMTCLASS: return 3018;
    case HUB_MENU_FSDELETE: return 3016;
    case HUB_MENU_ARCHDELETE: return 3012;
    // The password change the application object's command 2021 starts.
    case HUB_MENU_PASSWORD: return 3021;
    default: return 0;
    }
}

struct TaskRow {
    const char *name = nullptr;
    const char *icon = nullptr;
    int lines[3] = {};
    unsigned short code = 0;
};
const TaskRow taskRows[5] = {
    {"res30001", "backup", {15323, 15324, 15325}, 3002},
    {"res30003", "restore", {15329, 15330, 15331}, 3004},
    {"res30002", "archive", {15326, 15327, 15328}, 3006},
    {"res30004", "retriev", {15332, 15333, 15334}, 3008},
    {"res30005", "startup", {15335, 15336, 15337}, 3010},
};

}  // namespace

DHubNormalView::DHubNormalView(void *d) : DBaseWindow(dApplication(), dApplication(), "res30000"), data(d), menu(nullptr), tasks()
{
    setTitel(text(15322).c_str());
    MotifLineForm *form = getForm();
    menu = new MotifMenu(form, "menubar");
    *form += menu;
    menu->AddMenuPulldown(15220, "res30503");
    menu->AddMenuEntry(15250, HUB_MENU_CONNINFO, nullptr, nullptr, "res1045");
    menu->AddSeparator();
    menu->AddMenuEntry(15222, HUB_MENU_EXIT, nullptr, nullptr, "res1001");
    menu->AddMenuPulldown(15223, "res30503");
    menu->AddMenuEntry(15224, HUB_MENU_BACKUP, nullptr, nullptr, "res1007");
    menu->AddMenuEntry(15260, HUB_MENU_BACKUP_DOMAIN, nullptr, nullptr, "res1058");
    menu->AddMenuEntry(15225, HUB_MENU_RESTORE, nullptr, nullptr, "res1008");
    menu->AddMenuEntry(15249, HUB_MENU_RESTARTABLE, nullptr, nullptr, "res1046");
    menu->AddSeparator();
    menu->AddMenuEntry(15226, HUB_MENU_ARCHIVE, nullptr, nullptr, "res1009");
    menu->AddMenuEntry(15227, HUB_MENU_RETRIEVE, nullptr, nullptr, "res1010");
    menu->AddMenuPulldown(15229, "res30503");
    menu->AddMenuEntry(15230, HUB_MENU_PASSWORD, nullptr, nullptr, "res1011");
    menu->AddMenuEntry(15231, HUB_MENU_ACCESS, nullptr, nullptr, "res1012");
    menu->AddMenuEntry(15232, HUB_MENU_SET_USER, nullptr, nullptr, "res1013");
    menu->AddMenuEntry(15233, HUB_MENU_MGMTCLASS, nullptr, nullptr, "res1014");
    menu->AddSeparator();
    menu->AddMenuEntry(15248, HUB_MENU_ARCHDELETE, nullptr, nullptr, "res1044");
    menu->AddMenuEntry(15234, HUB_MENU_FSDELETE, nullptr, nullptr, "res1015");
    menu->AddSeparator();
    menu->AddMenuEntry(15228, HUB_MENU_PREFERENCES, nullptr, nullptr, "res1006");
    DUnxHelp::CreateHelpMenu(menu, 15241);
    menu->setCallback(menuCb, this);

    *form += new MotifIcon(form, "qorsplsh", "qorsplsh", getApplication());
    form->addSeparator('S');
    MotifLineForm *row1 = dAddRow(form, "tasks1");
    MotifLineForm *row2 = dAddRow(form, "tasks2");
    MotifLineForm *row3 = dAddRow(form, "tasks3");
    MotifLineForm *rows[5] = {row1, row1, row2, row2, row3};
    for (int i = 0; i < 5; i++) {
        const TaskRow &t = taskRows[i];
        tasks[i] = new Motif3LinePushButton(rows[i], t.name, getApplication(), t.icon, t.lines[0], t.lines[1], t.lines[2],
                                           taskCb, this);
        *rows[i] += tasks[i];
    }
    row1->Arrange(-1);
    row2->Arrange(-1);
    row3->Arrange(-2);
    form->Arrange(-2);
    getActionArea()->AddButton("res15321", text(15321).c_str(), switchCb, this, 0);
    getActionArea()->Arrange();
    setWMStyle(0, 1, 0, 1);
    setWMFunctions(1, 0, 1, 0);
    setShellDeleteFunction(closeCb, this);
    setShellIcon("bkarch");
    ciUpdateSensitivity();
}

DHubNormalView *DHubNormalView::ciCreateHubNormalView(void *data)
{
    DHubNormalView *w = new DHubNormalView(data);
    w->manageAtPosition("HubWindow");
    return w;
}

void DHubNormalView::ciUpdateSensitivity()
{
    for (int i = 0; i < 4; i++)
        dSetSensitive(tasks[i], DcgApplicationController::cgIsCodeAvailable(taskRows[i].code));
    for (int i = 0; i < menu->getEntryCount(); i++) {
        MotifMenuEntry *e = menu->getEntry(i);
        unsigned short code = codeOfEntry(e->id);
        bool on = !code || DcgApplicationController::cgIsCodeAvailable(code);
        if (on)
            e->EnableItem();
        else
            e->DisableItem();
    }
}

void DHubNormalView::inform(unsigned short code)
{
    if (controller)
        controller->cgListenToInforms(code, data);
}

void DHubNormalView::ciMenuEntry(int id)
{
    if (id == HUB_MENU_EXIT) {
        if (MotifApplication *app = getApplication())
            app->Terminate();
        return;
    }
    if (unsigned short code = codeOfEntry(id)) {
        inform(code);
        return;
    }
    if (id == HUB_MENU_PREFERENCES) {
        // The application object's command 2011 opens the preferences.
        if (auto *app = dynamic_cast<DHvkApplication *>(getApplication()))
            app->ObeyCommand(2011, nullptr);
        else
            DPreferencesDialog::CreatePreferencesDialog(getApplication());
        return;
    }
    DUnxHelp::HandleMenuEntry(this, id, "res30006");
}

void DHubNormalView::ciWindowClosed()
{
    // Switched first, so that the large form's position is stored.
    inform(3101);
    if (MotifApplication *app = getApplication())
        app->Terminate();
}

void DHubNormalView::menuCb(Widget, XtPointer d, XtPointer call)
{
    if (call)
        static_cast<DHubNormalView *>(d)->ciMenuEntry(*static_cast<int *>(call));
}

void DHubNormalView::taskCb(Widget w, XtPointer d, XtPointer)
{
    DHubNormalView *hub = static_cast<DHubNormalView *>(d);
    for (int i = 0; i < 5; i++)
        if (hub->tasks[i] && hub->tasks[i]->getButton() && hub->tasks[i]->getButton()->getWidget() == w) {
            hub->inform(taskRows[i].code);
            return;
        }
}

void DHubNormalView::switchCb(Widget, XtPointer d, XtPointer) { static_cast<DHubNormalView *>(d)->inform(3101); }

void DHubNormalView::closeCb(Widget, XtPointer d, XtPointer) { static_cast<DHubNormalView *>(d)->ciWindowClosed(); }

// ---------------------------------------------------------------- small form

namespace {
struct SmallRow {
    const char *name = nullptr;
    const char *icon = nullptr;
    const char *pressed = nullptr;
    int bubble = 0;
    unsigned short code = 0;
};
const SmallRow smallRows[4] = {
    {"res30001", "bkup", "bkupp", 15224, 3002},
    {"res30003", "rest", "restp", 15225, 3004},
    {"res30002", "arch", "archp", 15226, 3006},
    {"res30004", "ret", "retp", 15227, 3008},
};
}  // namespace

DHubSmallView::DHubSmallView(void *d) : DBaseWindow(dApplication(), dApplication(), "res30000"), data(d), buttons()
{
    setTitel(text(15316).c_str());
    MotifLineForm *form = getForm();
    MotifLineForm *row = dAddRow(form, "buttons");
    for (int i = 0; i < 4; i++) {
        const SmallRow &r = smallRows[i];
        buttons[i] = new MotifIconButton(row, r.name, r.icon, r.pressed, nullptr, getApplication(), buttonCb, this);
        *row += buttons[i];
        // The menu texts carry their mnemonic mark, which a bubble does not show.
        std::string bubble = text(r.bubble);
        bubble.erase(std::remove(bubble.begin(), bubble.end(), '&'), bubble.end());
        addToBubble(buttons[i], bubble.c_str());
    }
    row->Arrange(-1);
    form->Arrange(-1);
    getActionArea()->AddButton("res15310", text(15310).c_str(), exitCb, this, 1);
    getActionArea()->AddButton("res15311", text(15311).c_str(), switchCb, this, 0);
    dAddHelpButton(getActionArea(), "res30000");
    getActionArea()->Arrange();
    setWMStyle(0, 1, 0, 1);
    setWMFunctions(1, 0, 1, 0);
    setShellDeleteFunction(exitCb, this);
    setShellIcon("bkarch");
    ciUpdateSensitivity();
}

DHubSmallView *DHubSmallView::ciCreateHubSmallView(void *data)
{
    DHubSmallView *w = new DHubSmallView(data);
    w->manage();
    return w;
}

void DHubSmallView::ciUpdateSensitivity()
{
    for (int i = 0; i < 4; i++)
        dSetSensitive(buttons[i], DcgApplicationController::cgIsCodeAvailable(smallRows[i].code));
}

void DHubSmallView::inform(unsigned short code)
{
    if (controller)
        controller->cgListenToInforms(code, data);
}

void DHubSmallView::buttonCb(Widget w, XtPointer d, XtPointer)
{
    DHubSmallView *hub = static_cast<DHubSmallView *>(d);
    for (int i = 0; i < 4; i++)
        if (hub->buttons[i] && hub->buttons[i]->getWidget() == w) {
            hub->inform(smallRows[i].code);
            return;
        }
}

void DHubSmallView::exitCb(Widget, XtPointer d, XtPointer)
{
    if (MotifApplication *app = static_cast<DHubSmallView *>(d)->getApplication())
        app->Terminate();
}

void DHubSmallView::switchCb(Widget, XtPointer d, XtPointer) { static_cast<DHubSmallView *>(d)->inform(3100); }
