// The demo dialog: one dialog shell holding every layout form and control of the framework, built for the demo program and the dialog bench.
#pragma once
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbubble.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motdlg.h"
#include "client/unx/motif/framework/motint.h"
#include "client/unx/motif/framework/motpswd.h"
#include "client/unx/motif/framework/motradio.h"
#include "client/unx/motif/framework/mottext.h"

// What the demo's buttons call; each gets data as its client data. Any may be null.
struct DemoDialogCallbacks {
    XtCallbackProc pushed = nullptr, radioChanged = nullptr, ok = nullptr, applied = nullptr, closed = nullptr;
    XtPointer data = nullptr;
};

// The controls a driver or the demo reads; all owned by the dialog.
struct DemoDialog {
    MotifDialogShell *dialog = nullptr;
    MotifIntField *intField = nullptr;
    MotifArrowedInt *arrowed = nullptr;
    MotifTextPassword *password = nullptr;
    MotifTextLine *textLine = nullptr;
    MotifRadioBox *radio = nullptr;
    MotifPushButton *pushButton = nullptr;
    MotifIconTextButton *iconText = nullptr;   // the first icon-and-text button
    MotifBubbleElement *iconTextBubble = nullptr;
    MotifBubbleElement *okBubble = nullptr;
    MotifBubbleElement *pushBubble = nullptr;
};

// Builds and arranges the dialog (not shown yet); its parts into *out. Deleting out->dialog
// deletes everything.
void demoDialogBuild(MotifApplication *app, const DemoDialogCallbacks &callbacks, DemoDialog *out);
