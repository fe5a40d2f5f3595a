// MotifSimpleDialog and MotifDoSimpleDialog: a modal message box with a Motif symbol, a text and up to three buttons.
#pragma once
#include "client/unx/motif/framework/motdlg.h"
#include "client/unx/motif/framework/motlabel.h"

// Dialog types: the symbol of Motif's message box of that kind (information and question show the
// library's own pictures instead); any other a plain one.
enum { MOTIF_DIALOG_WARNING = 1, MOTIF_DIALOG_ERROR = 2, MOTIF_DIALOG_INFORMATION = 3, MOTIF_DIALOG_QUESTION = 4 };

class MotifSimpleDialog : public MotifDialogShell {
public:
    // title is the widget name and the window title; a button text after a null one is ignored.
    MotifSimpleDialog(MotifApplication *application, const char *symbolName, int type, const char *title,
                      const char *text, const char *button1, const char *button2, const char *button3);
    // The borrowed symbol pixmap is unset first, so it is not freed with the icon.
    ~MotifSimpleDialog() override;
    static void button1activateCB(Widget w, XtPointer clientData, XtPointer callData);
    static void button2activateCB(Widget w, XtPointer clientData, XtPointer callData);
    static void button3activateCB(Widget w, XtPointer clientData, XtPointer callData);
    // 1, 2 or 3.
    int WaitForButton();
    int getPressedButton() const { return pressedButton; }
    MotifIcon *getIcon() const { return icon; }

private:
    MotifApplication *application = nullptr;
    MotifIcon *icon = nullptr;
    int pressedButton = 0;
};

// Shows the dialog application-modal until a button is pressed and returns its number; 0 at
// once, showing nothing, without button1 (such a dialog could never end).
int MotifDoSimpleDialog(MotifApplication *application, const char *symbolName, int type, const char *title,
                        const char *text, const char *button1, const char *button2, const char *button3);
