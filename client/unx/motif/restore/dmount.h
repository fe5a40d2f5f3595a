// DMountPromptDialog: the question what to do while the server waits for a volume to be mounted.
#pragma once
#include "client/unx/motif/shared/dbasewin.h"

class MotifLabel;
class MotifRadioBox;

class DMountPromptDialog : public DDialog {
public:
    DMountPromptDialog(MotifComponent *parent, MotifApplication *application);
    ~DMountPromptDialog() override;
    // 908 to 912 by the answer chosen, 101 for the last (stop).
    static int ciDoMountPrompt(const char *text1, const char *text2, const char *text3, hvBool_t offerThird,
                               hvBool_t offerFourth, MotifComponent *parent, MotifComponent *unused);
    void ciSetTextFields(const char *text1, const char *text2, const char *text3, hvBool_t offerThird,
                         hvBool_t offerFourth);
    // The answer code of the chosen button.
    int ciAnswer() const;
    MotifRadioBox *ciRadioBox() const { return answers; }
    // Called once the dialog is shown, before it waits (tests answer it from here).
    static void ciSetShownHook(void (*hook)(DMountPromptDialog *));
    void ciPressOk() { done = 1; }

private:
    static void ok_button_cb(Widget, XtPointer data, XtPointer);
    MotifRadioBox *answers = nullptr;
    MotifLabel *values[3] = {};
    int done = 0;
};
