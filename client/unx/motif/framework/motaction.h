// MotifDialogBoxActionArea: the row of push buttons at the bottom right of a dialog, with a default and a close button.
#pragma once
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motradio.h"

// Stored by setMode for the windows; the layout does not consult it.
enum MotifDialogBoxDisplayPolicy { MotifDisplayAsArranged = 0, MotifDisplayCentred = 1 };

class MotifDialogBoxActionArea : public MotifComponent {
public:
    MotifDialogBoxActionArea(MotifComponent *parent, const char *name);
    // Deletes the buttons and the row.
    ~MotifDialogBoxActionArea() override;
    // With closeButton set, the window manager's close request acts like this button (the last
    // such button wins). Null when the button could not be made or kept.
    MotifPushButton *AddButton(const char *name, const char *text, XtCallbackProc callback, XtPointer data,
                               char closeButton);
    MotifPushButton *AddButton(const char *name, int textNumber, XtCallbackProc callback, XtPointer data,
                               char closeButton);
    // False when the array could not grow: the button is then not appended.
    bool operator+=(MotifPushButton *button);
    void Arrange();
    // Before the first layout only recorded.
    void setDefaultButton(int index);
    void setMode(MotifDialogBoxDisplayPolicy policy) { displayPolicy = policy; }
    MotifDialogBoxDisplayPolicy getMode() const { return displayPolicy; }
    void callCloseButton();
    // Escape in the dialog presses this button (Motif's cancel button of the dialog's form); a
    // button named CANCEL_NAME becomes it when added. A window whose only way out is OK or Close
    // gives that button here.
    void setCancelButton(MotifPushButton *button);
    static constexpr const char *CANCEL_NAME = "res1033";
    int getButtonCount() const { return buttonCount; }
    MotifPushButton *getButton(int i) const { return i >= 0 && i < buttonCount ? buttons[i] : nullptr; }
    int getDefaultButton() const { return defaultButton; }
    bool isArranged() const { return arranged; }
    MotifRowColumn *getRow() const { return row; }

private:
    MotifPushButton *keep(MotifPushButton *button, XtCallbackProc callback, XtPointer data, char closeButton);
    void showDefault(int index, Boolean on);

    MotifDialogBoxDisplayPolicy displayPolicy = MotifDisplayAsArranged;
    MotifPushButton **buttons = nullptr;
    XtCallbackProc closeCallback = nullptr;
    XtPointer closeData = nullptr;
    bool arranged = false;
    MotifRowColumn *row = nullptr;
    int buttonCapacity = 0;
    int buttonCount = 0;
    int defaultButton = 0;
};
