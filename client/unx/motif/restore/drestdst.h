// DRestoreDestinationDialog: where a restore or retrieve puts the objects, and how much of their path it keeps.
#pragma once
#include "client/comgui/restore/dcgrestopt.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/framework/motutil.h"

class MotifFileWithSelectionButton;
class MotifLabel;
class MotifPushButton;
class MotifRadioBox;
class MotifToggleButton;

class DRestoreDestinationDialog : public DBaseWindow {
public:
    // operation 6 builds the retrieve form ("res23200"), anything else the restore form ("res21200").
    DRestoreDestinationDialog(MotifComponent *parent, int operation);
    ~DRestoreDestinationDialog() override;
    // 0 with options holding the choices after OK; 101 after Cancel, options untouched. The two
    // components are not used.
    static int ciDoRestoreDestination(DcgRestoreDestOptions *options, MotifComponent *, MotifComponent *);
    // Shows the record, which ciGetOptions writes.
    virtual void ciSetOptions(DcgRestoreDestOptions *options);
    virtual void ciGetOptions();
    // Called once the dialog is shown, before it waits (tests answer it from here).
    static void ciSetShownHook(void (*hook)(DRestoreDestinationDialog *));
    MotifRadioBox *ciLocationBox() const { return locationBox; }
    MotifRadioBox *ciPathBox() const { return pathBox; }
    MotifFileWithSelectionButton *ciPathEntry() const { return pathEntry; }
    MotifLineForm *ciPathForm() const { return pathForm; }

private:
    void HandleRestoreRadioButton();
    // The destination the entry gives: the whole path as set while the entry still shows it,
    // else what the entry holds (read into entry).
    const char *chosenPath(char (&entry)[MOT_PATH_SIZE]);
    // With another directory chosen, a path that cannot be one is said in a box: true.
    bool refusesPath();
    static void restore_radio_cb(Widget, XtPointer data, XtPointer);
    static void ok_cb(Widget, XtPointer data, XtPointer);
    static void cancel_cb(Widget, XtPointer data, XtPointer);
    DcgRestoreDestOptions *options = nullptr;
    MotifFileWithSelectionButton *pathEntry = nullptr;
    MotifRadioBox *locationBox = nullptr;
    MotifRadioBox *pathBox = nullptr;
    MotifLineForm *pathForm = nullptr;
    MotifLineForm *locationBorder = nullptr;
    MotifToggleButton *pathButtons[3] = {};
    MotifLabel *topLabel = nullptr;
    MotifLabel *locationTitle = nullptr;
    MotifPushButton *okButton = nullptr;
    int result = 0;
    int operation = 0;
    // The path as set: the entry holds fewer bytes than a destination may, so a path the user did
    // not change is taken from here rather than from the entry's cut copy.
    char shownPath[RESTDEST_PATH_SIZE] = {};
};
