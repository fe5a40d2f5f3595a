// DFileExistsDialog: what a restore or retrieve does with an object whose local file exists, or cannot be written.
#pragma once
#include "client/unx/motif/shared/dbasewin.h"

class MotifLabel;
class MotifPushButton;
class MotifToggleButton;

enum { FEXIST_NAME_WIDTH = 33 };

class DFileExistsDialog : public DBaseWindow {
public:
    // accessDenied builds the write-protected form ("res21350").
    DFileExistsDialog(MotifComponent *parent, hvBool_t accessDenied);
    ~DFileExistsDialog() override;
    // 141 replace, 142 do not replace, 904 and 905 the same with "apply to all", 101 for Cancel
    // and every other way out. The two components are not used.
    static int ciDoFileExists(const char *fileName, const char *localDir, const char *localDate,
                              const char *localSize, const char *serverName, const char *serverDate,
                              const char *serverSize, hvBool_t accessDenied, MotifComponent *, MotifComponent *);
    // The local directory and the server name are cut to 33 characters; the toggle is cleared.
    void ciSetTextFields(const char *fileName, const char *localDir, const char *localDate, const char *localSize,
                         const char *serverName, const char *serverDate, const char *serverSize);
    void ciAdjustNLS();
    // The answer of the button pressed and the toggle.
    int ciAnswer();
    // Called once the dialog is shown, before it waits (tests answer it from here).
    static void ciSetShownHook(void (*hook)(DFileExistsDialog *));
    MotifToggleButton *ciApplyToAll() const { return applyToAll; }

private:
    static void dont_replace_button_cb(Widget, XtPointer data, XtPointer);
    static void replace_button_cb(Widget, XtPointer data, XtPointer);
    static void cancel_button_cb(Widget, XtPointer data, XtPointer);
    MotifPushButton *replaceButton = nullptr;
    MotifPushButton *dontReplaceButton = nullptr;
    MotifLineForm *heading = nullptr;
    MotifLabel *headingLabel = nullptr;
    MotifLabel *values[7] = {};
    MotifToggleButton *applyToAll = nullptr;
    int pressed = 0;   // 0 none, 1 do not replace, 2 replace, 3 cancel
    hvBool_t accessDenied = 0;
};
