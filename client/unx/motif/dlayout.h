// Small layout helpers of the GUI's windows: a label, a text, a row, the help button.
#pragma once
#include "client/unx/motif/motaction.h"
#include "client/unx/motif/motlabel.h"
#include "client/unx/motif/motlform.h"

// A label with a catalogue text (name "res<msgno>" unless a name is given), appended to form.
MotifLabel *dAddLabel(MotifLineForm *form, const char *name, int msgno, char alignment = 'L');
MotifLabel *dAddText(MotifLineForm *form, const char *name, const char *text, char alignment = 'L');
MotifLineForm *dAddRow(MotifLineForm *form, const char *name);
// The Help button of a dialog: named after its window, so that its help is the window's.
MotifPushButton *dAddHelpButton(MotifDialogBoxActionArea *area, const char *windowName);
