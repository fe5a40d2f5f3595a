// The help viewer: help volumes as text files of "== LOCATION Title" sections, shown in a quick and a full dialog.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <X11/Intrinsic.h>

class MotifDialogShell;
class MotifLabel;
class MotifText;

// Lines of a volume longer than this are cut.
enum { HELP_LINE_MAX = 1023 };

struct DHelpSection {
    std::string title;
    std::string text;
};

// A volume's sections by location; an unreadable file gives none.
std::map<std::string, DHelpSection> DHelpReadVolume(const char *path);

class DHelpViewer {
public:
    DHelpViewer();
    ~DHelpViewer();
    // The quick dialog (title 15821, with More) or the full one (15822), made on first use and
    // raised; an empty location is the home topic.
    void showQuick(const char *volume, const char *location);
    void showFull(const char *volume, const char *location);
    MotifDialogShell *getQuick() { return quick.shell.get(); }
    MotifDialogShell *getFull() { return full.shell.get(); }
    // The section last shown in the quick dialog.
    const std::string &quickVolume() const { return quick.volume; }
    const std::string &quickLocation() const { return quick.location; }

private:
    struct Pane {
        std::unique_ptr<MotifDialogShell> shell;
        MotifLabel *title = nullptr;
        MotifText *text = nullptr;
        std::string volume;
        std::string location;
    };
    void build(Pane &pane, const char *name, int titleMsg, bool more);
    void show(Pane &pane, const char *volume, const char *location);
    static void moreCb(Widget w, XtPointer data, XtPointer call);
    static void closeCb(Widget w, XtPointer data, XtPointer call);
    Pane quick;
    Pane full;
};
