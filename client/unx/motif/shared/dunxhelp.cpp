// DUnxHelp: help on items by widget name, the help pulldown and the Help buttons, over our own viewer.
#include <Xm/Xm.h>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/shared/dhelpview.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motmenu.h"
#include "common/opt/optobj.h"
#include "common/unx/psproc.h"

namespace {
// Opens help topics for menu entries, Help buttons and single widgets. A request about a widget
// climbs its parents until a name yields a section, which then goes to the viewer together with
// the volume path for the session's language. The static callbacks and the menu handler carry no
// object of their own, so they fetch the registered help object at each call and do nothing for
// help topics when there is none. The BOOKS entry takes another path: it starts a shell command
// and leaves a timer to collect the child.
DUnxHelp *current() { return static_cast<DUnxHelp *>(guiHelp()); }

// Reaps a BOOKS child from the event loop, so that hvk never waits for it.
struct Reap {
    int pid = 0;
};
// An Xt timeout fires once, so this sets itself again every 500 ms until psCmdReap reports the
// child done. The Reap record belongs to the timer chain and is freed only at that point.
void reapLater(XtPointer data, XtIntervalId *)
{
    Reap *r = static_cast<Reap *>(data);
    if (psCmdReap(r->pid)) {
        delete r;
        return;
    }
    if (MotifApplication *app = dApplication())
        XtAppAddTimeOut(app->getAppContext(), 500, reapLater, r);
}
}  // namespace

DUnxHelp::DUnxHelp(const char *volumePattern, const char *gettingStartedPattern)
    : DcgHelp(volumePattern, gettingStartedPattern), viewer(std::make_unique<DHelpViewer>())
{
    // A null locale only asks for the current setting and changes nothing. The language is taken
    // once here, so a later change of locale does not reach this object.
    const char *locale = setlocale(LC_MESSAGES, nullptr);
    cgLanguageDirectory(locale, language, sizeof language);
    redirectFrom[0] = redirectTo[0] = '\0';
}

DUnxHelp::~DUnxHelp() = default;

const char *DUnxHelp::LocateNLSVolume(const char *pathPattern)
{
    // The next call overwrites this buffer. The display methods therefore copy the path into a
    // std::string before they call the viewer.
    static char path[HELP_PATH_SIZE];
    cgLocateVolume(pathPattern, language, path);
    return path;
}

void DUnxHelp::cgDisplayHelpSection(const char *location)
{
    std::string volume = LocateNLSVolume(helpPath);
    viewer->showQuick(volume.c_str(), location);
}

void DUnxHelp::cgDisplayHelp(const char *location)
{
    std::string volume = LocateNLSVolume(helpPath);
    viewer->showFull(volume.c_str(), location);
}

void DUnxHelp::cgDisplayGettingStarted()
{
    std::string volume = LocateNLSVolume(gettingStartedPath);
    viewer->showFull(volume.c_str(), HELP_HOME_TOPIC);
}

void DUnxHelp::cgDisplayHelpOnHelp()
{
    std::string volume = LocateNLSVolume(helpPath);
    // Help on help is a topic within the ordinary help volume: the constant is passed as the
    // location, not as the path.
    viewer->showFull(volume.c_str(), HELP_ON_HELP_VOLUME);
}

void DUnxHelp::RedirectHook(const char *from, const char *to)
{
    // One redirection is held at a time, and a new pair replaces the last. Each name has room for
    // 11 characters; a longer from would be cut and no longer equal the widget's name.
    if (!from || !to || strcmp(from, to) == 0) {
        redirectFrom[0] = redirectTo[0] = '\0';
        return;
    }
    snprintf(redirectFrom, sizeof redirectFrom, "%s", from);
    snprintf(redirectTo, sizeof redirectTo, "%s", to);
}

void DUnxHelp::ciSectionForWidget(Widget w, const char *from, const char *to, char *out, int size)
{
    out[0] = '\0';
    // The nearest matching ancestor wins, starting with the widget itself; unnamed widgets are
    // passed over. If the walk runs out at the top, out stays empty.
    for (; w; w = XtParent(w)) {
        const char *name = XtName(w);
        if (!name)
            continue;
        if (strcmp(name, "help") == 0) {
            snprintf(out, size_t(size), "%s", HELP_ON_HELP_VOLUME);
            return;
        }
        if (strncmp(name, "res", 3) == 0) {
            // The redirection compares the whole name, before the suffix is cut. With from
            // "res1234" and to "res99", a form "res1234" gives "res99", while a shell
            // "res1234_popup" gives "res1234".
            const char *section = from && from[0] && strcmp(name, from) == 0 ? to : name;
            // The dialog shells bear their form's name with the toolkit's suffix.
            std::string s = section;
            size_t popup = s.find("_popup");
            if (popup != std::string::npos)
                s.erase(popup);
            snprintf(out, size_t(size), "%s", s.c_str());
            return;
        }
    }
}

void DUnxHelp::cgDisplayHelpOnItem(void *widget)
{
    char section[64];
    ciSectionForWidget(static_cast<Widget>(widget), redirectFrom, redirectTo, section, sizeof section);
    // The section text doubles as the marker for a widget named "help". An empty section goes on
    // to the quick dialog.
    if (strcmp(section, HELP_ON_HELP_VOLUME) == 0)
        cgDisplayHelpOnHelp();
    else
        cgDisplayHelpSection(section);
}

void DUnxHelp::cgDisplayHelpPickItem(void *widget)
{
    Widget w = static_cast<Widget>(widget);
    if (!w)
        return;
    Cursor cursor = XCreateFontCursor(XtDisplay(w), 92);   // the question arrow
    // Waits in its own event loop until the user picks, and gives null when the pick hits no
    // widget of this application.
    Widget picked = XmTrackingLocate(w, cursor, False);
    XFreeCursor(XtDisplay(w), cursor);
    if (picked)
        cgDisplayHelpOnItem(picked);
}

void DUnxHelp::HelpCallback(Widget w, XtPointer, XtPointer)
{
    // The callback may sit on a container, so the widget with the focus gives the closer topic; w
    // serves when nothing has the focus.
    Widget focus = XmGetFocusWidget(w);
    if (DUnxHelp *help = current())
        help->cgDisplayHelpOnItem(focus ? focus : w);
}

void DUnxHelp::DirectHelpCallback(Widget w, XtPointer, XtPointer)
{
    if (DUnxHelp *help = current())
        help->cgDisplayHelpOnItem(w);
}

void DUnxHelp::HelpButtonCb(Widget w, XtPointer, XtPointer)
{
    if (DUnxHelp *help = current())
        help->cgDisplayHelpOnItem(w);
}

void DUnxHelp::InstallHelpCallback(Widget w)
{
    if (w)
        XtAddCallback(w, XmNhelpCallback, HelpCallback, nullptr);
}

void DUnxHelp::InstallDirectHelpCallback(Widget w)
{
    if (w)
        XtAddCallback(w, XmNhelpCallback, DirectHelpCallback, nullptr);
}

void DUnxHelp::CreateHelpMenu(MotifMenu *menu, int windowHelpText)
{
    // The widget names given here are also the sections that on-item help shows for the entries
    // themselves.
    Widget cascade = menu->AddHelpMenuPulldown(15218, "res30503");
    InstallDirectHelpCallback(cascade);
    menu->AddMenuEntry(15240, HELP_MENU_INDEX, nullptr, nullptr, "res1050");
    menu->AddSeparator();
    menu->AddMenuEntry(windowHelpText, HELP_MENU_WINDOW, nullptr, nullptr, windowHelpText == 15241 ? "res1047" : "res1052");
    menu->AddMenuEntry(15242, HELP_MENU_ITEM, nullptr, nullptr, "res1051");
    menu->AddMenuEntry(15243, HELP_MENU_ON_HELP, nullptr, nullptr, "res1031");
    menu->AddSeparator();
    menu->AddMenuEntry(15257, HELP_MENU_GETTING_STARTED, nullptr, nullptr, "res1049");
    menu->AddMenuEntry(15258, HELP_MENU_BOOKS, nullptr, nullptr, "res1048");
    menu->AddMenuEntry(15256, HELP_MENU_ABOUT, nullptr, nullptr, "res1035");
}

// Returns the child's pid, or -1 when the command is null or empty or cannot be started.
int DUnxHelp::ciRunBooks(const char *command)
{
    if (!command || !command[0])
        return -1;
    // The command runs unchanged through the shell, in the background; nothing of it is added.
    int pid = -1;
    if (psCmdStart(command, &pid) != 0)
        return -1;
    // The new record passes to reapLater, which first looks 500 ms from now.
    if (MotifApplication *app = dApplication())
        XtAppAddTimeOut(app->getAppContext(), 500, reapLater, new Reap{pid});
    return pid;
}

// Ids outside the help entries fall through to the default and are ignored. BOOKS and the about
// box work even without a help object.
void DUnxHelp::HandleMenuEntry(DBaseWindow *window, int id, const char *windowKey)
{
    DUnxHelp *help = current();
    switch (id) {
    case HELP_MENU_INDEX:
        if (help)
            help->cgDisplayHelp(static_cast<const char *>(nullptr));
        break;
    case HELP_MENU_WINDOW:
        // The quick dialog first: its More button leads to the full one.
        if (help)
            help->cgDisplayHelpSection(windowKey);
        break;
    case HELP_MENU_ITEM:
        // The pick needs a widget of the window to reach the display, hence the check on window
        // too.
        if (help && window)
            help->cgDisplayHelpPickItem(window->getWidget());
        break;
    case HELP_MENU_ON_HELP:
        if (help)
            help->cgDisplayHelpOnHelp();
        break;
    case HELP_MENU_GETTING_STARTED:
        if (help)
            help->cgDisplayGettingStarted();
        break;
    case HELP_MENU_BOOKS:
        if (optionObjectP)
            if (clientOptions *o = optionObjectP->optGetOptionP(optionObjectP))
                ciRunBooks(o->books);
        break;
    case HELP_MENU_ABOUT:
        if (GuiPrompts *prompts = guiPrompts())
            prompts->doAboutBox(window);
        break;
    default:
        break;
    }
}
