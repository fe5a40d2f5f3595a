// DRestoreByTree: the restore selection window: the frame over the server's backup tree with the active/inactive switch, the point in time and the restore options.
#pragma once
#include <memory>
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/tree/dselwin.h"

// Declares a window with two faces: towards the user it is a DSelectionFrame, towards the restore
// logic a RestoreWindowIf. The interface calls bring in the tree, the options and the point in
// time, while the handlers act on the buttons and the menu. The record and the date stay with
// whoever passed them in.
class DcgDateTime;
class MotifComponent;
class MotifIconTextButton;
class MotifLabel;
class MotifMenuEntry;

// The View menu's entry of the active/inactive switch.
enum { SELWIN_ACTIVE_INACTIVE = 8 };

class DRestoreByTree : public DSelectionFrame, public RestoreWindowIf {
public:
    // The only way in from outside, as the constructor is private; the counterpart below deletes
    // the window.
    static DRestoreByTree *ciCreateRestoreByTree(MotifComponent *parent, MotifComponent *unused);
    static int ciDestroyRestoreByTree(DRestoreByTree *window);
    ~DRestoreByTree() override;

    // Keeps the address alone. Until it is set, HandleRestoreOptionsButton returns without a
    // dialog.
    void ciInitializeOptions(DcgRestOptions *options) override { restOptions = options; }
    DcgRestOptions *ciGetOptions() override { return restOptions; }
    void ciInitializeWindowItems(DcgDateTime *date, hvBool_t *inUse, hvBool_t allowed) override;
    void ciInitializeListboxes(DcgServerFileSystemTree *tree, hvBool_t primed) override;
    void ciClearListboxes() override;
    void ciSetPitFields();
    // A method inherited from one base cannot override a virtual of the other, so this and the
    // similar one-liners pass the interface call on to the frame by name.
    void ciStatusMessage(char *text) override { DSelectionFrame::ciStatusMessage(text); }
    void ciUpdateFilterStatusButton(int active) override { DSelectionFrame::ciUpdateFilterStatusButton(active); }
    int ciListenToInforms(unsigned short code, void *data) override;
    void ciHideWindow() override { DSelectionFrame::ciHideWindow(); }
    void ciShowWindow() override { DSelectionFrame::ciShowWindow(); }
    void ciWindowToFront() override { DSelectionFrame::ciWindowToFront(); }
    void ciSetController(DcgBaseController *c) override { DSelectionFrame::ciSetController(c); }

    void HandleRestoreOptionsButton();
    void HandlePitRestoreButton();
    // toggle: switch; else show inactive versions exactly when value is set.
    void HandleActiveInactive(hvBool_t toggle, hvBool_t value);
    void UpdateActiveMenu();
    void HandleRestoreMenu(int id);

    hvBool_t getShowInactive() const { return showInactive; }
    MotifIconButton *getActiveButton() const { return activeButton; }
    // Null when the View menu had no date entry to hang the switch on.
    MotifMenuEntry *getActiveEntry() const { return activeEntry.get(); }
    MotifIconTextButton *getPitButton() const { return pitButton; }
    MotifLabel *getPitLabel() const { return pitLabel; }
    const char *getActiveIcon() const { return activeIcon; }

    static const DSelWindowConfig config;

protected:
    void addDrawingEngines(DcgFileSystemTree *tree) override;

private:
    DRestoreByTree(MotifComponent *parent, MotifApplication *app);
    static void options_button_cb(Widget, XtPointer data, XtPointer);
    static void pit_cb(Widget, XtPointer data, XtPointer);
    static void active_cb(Widget, XtPointer data, XtPointer);
    static void restore_menu_cb(Widget, XtPointer data, XtPointer call);

    DcgRestOptions *restOptions = nullptr;
    // Not owned, and null until ciInitializeWindowItems; the code that reads them checks for that.
    DcgDateTime *pitDate = nullptr;
    hvBool_t *pitInUse = nullptr;
    hvBool_t pitAllowed = 0;
    hvBool_t showInactive = 0;
    MotifIconButton *activeButton = nullptr;
    MotifIconTextButton *pitButton = nullptr;
    MotifLabel *pitLabel = nullptr;
    // Declared before activeEntry: members are destroyed in reverse order, so the entry would go
    // first even without the explicit resets in the destructor.
    std::unique_ptr<MotifComponent> viewPulldown;
    std::unique_ptr<MotifMenuEntry> activeEntry;
    const char *activeIcon = nullptr;
};
