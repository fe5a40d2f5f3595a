// DUnxHelp: the GUI's help object: on-item help by widget names, the help pulldown, help buttons, and our own viewer of the help volumes.
#pragma once
#include <memory>
#include <X11/Intrinsic.h>
#include "client/comgui/shared/dcghelp.h"

class DBaseWindow;
class DHelpViewer;
class MotifMenu;

// The volume patterns: %s takes the language directory.
#define HELP_VOLUME_PATTERN "%s/hvkhelp.txt"
#define HELP_GETTING_STARTED_PATTERN "%s/hvkgetst.txt"

class DUnxHelp : public DcgHelp {
public:
    DUnxHelp(const char *volumePattern, const char *gettingStartedPattern);
    ~DUnxHelp() override;

    // The quick dialog at a section ("_hometopic" for none), with More for the full dialog.
    void cgDisplayHelpSection(const char *location) override;
    void cgDisplayHelp(const char *location) override;
    void cgDisplayHelpOnHelp() override;
    // From the widget up to the first widget named "res..." (one named "help": help on help).
    void cgDisplayHelpOnItem(void *widget) override;
    // The user points at a widget with the help cursor.
    void cgDisplayHelpPickItem(void *widget) override;
    void cgDisplayGettingStarted() override;

    // On-item help for the widget named from shows the section of to; equal names clear it.
    void RedirectHook(const char *from, const char *to);
    // The volume path for a pattern, in the language directory or else "en_US" (one static buffer).
    const char *LocateNLSVolume(const char *pathPattern);
    const char *getLanguage() const { return language; }
    DHelpViewer *getViewer() { return viewer.get(); }
    // The section on-item help shows for this widget (after the redirection); "" for none.
    static void ciSectionForWidget(Widget w, const char *redirectFrom, const char *redirectTo, char *out, int size);

    static void InstallHelpCallback(Widget w);
    static void InstallDirectHelpCallback(Widget w);
    static void HelpCallback(Widget w, XtPointer data, XtPointer call);
    static void DirectHelpCallback(Widget w, XtPointer data, XtPointer call);
    // Every dialog's Help button, named after its window.
    static void HelpButtonCb(Widget w, XtPointer data, XtPointer call);
    // The help pulldown (entries 512 to 518).
    static void CreateHelpMenu(MotifMenu *menu, int windowHelpText);
    // The windows' menu callbacks pass on the help entries.
    static void HandleMenuEntry(DBaseWindow *window, int id, const char *windowKey);
    // Entry 517: the BOOKS command in the background; hvk does not wait for it. The child's pid.
    static int ciRunBooks(const char *command);

private:
    char language[HELP_LANG_SIZE] = {};
    char redirectFrom[12] = {};
    char redirectTo[12] = {};
    std::unique_ptr<DHelpViewer> viewer;
};
