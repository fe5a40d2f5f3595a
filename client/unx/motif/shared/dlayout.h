// Small layout helpers of the GUI's windows: a label, a text, a row, an options caption, the help button, and the modal wait of a dialog.
#pragma once
#include <initializer_list>
#include "client/unx/motif/framework/motaction.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motlform.h"

class MotifDialogShell;

// The space, in pixels, between a dialog's edge and its contents.
enum { D_DIALOG_MARGIN = 8 };

// A label with a catalogue text (name "res<msgno>" unless a name is given), appended to form.
MotifLabel *dAddLabel(MotifLineForm *form, const char *name, int msgno, char alignment = 'L');
MotifLabel *dAddText(MotifLineForm *form, const char *name, const char *text, char alignment = 'L');
MotifLineForm *dAddRow(MotifLineForm *form, const char *name);
// The Help button of a dialog: named after its window, so that its help is the window's.
MotifPushButton *dAddHelpButton(MotifDialogBoxActionArea *area, const char *windowName);
// The caption row of an options dialog: the options icon beside the title msgno (its label named
// labelName). The label is returned.
MotifLabel *dAddOptionsCaption(MotifLineForm *column, MotifApplication *app, const char *labelName, int msgno);

// Gives the labels the widest one's width, so that what follows each in its row starts in one
// column.
void dAlignLabels(std::initializer_list<MotifLabel *> labels);
// A dialog of a few fields opens at the size of its contents: the minimum every window gets
// otherwise (a share of the screen) leaves large empty areas round them.
void dFitToContents(MotifDialogShell *dialog);

// Shows a made dialog application-modal, lets shown (tests) answer it, and processes events until
// *result leaves 0. Taking the dialog down is the caller's.
template <class Dialog> void dWaitModal(Dialog *dialog, void (*shown)(Dialog *), int *result)
{
    dialog->setApplicationModal();
    dialog->manage();
    if (shown)
        shown(dialog);
    if (MotifApplication *app = dialog->getApplication())
        app->ProcessEventAndWaitFor(result);
}
