// The demo dialog: every layout form and control of the framework in one dialog shell.
#include "test/tools/dialogdemo/demodialog.h"
#include <Xm/Xm.h>
#include <cstdio>
#include "client/unx/motif/framework/motaction.h"
#include "client/unx/motif/framework/motbform.h"
#include "client/unx/motif/framework/motlabel.h"

namespace {
// Creating a control does not place it in its row: it also has to be added with +=, which this
// helper does for labels and build does by hand for the other controls.
MotifLabel *label(MotifLineForm *form, const char *name, const char *text, char alignment)
{
    MotifLabel *l = new MotifLabel(form, name, text, alignment);
    *form += l;
    return l;
}

// Works from the outside in: a row is created, filled and arranged before the next one starts,
// then the frame and the outer form are arranged once their contents exist. Pointers go into out
// as the controls are made, and the dialog is left for the caller to show.
void build(MotifApplication *app, const DemoDialogCallbacks &cb, DemoDialog *out)
{
    MotifDialogShell *dialog = out->dialog = new MotifDialogShell(app, "demodialog", app, 'C');
    dialog->setTitel(15322);
    MotifLineForm *control = dialog->getForm();

    MotifLineForm *inner = nullptr;
    // inner goes in null and comes back as a form inside the frame; the log and the radio box
    // further down use it as their parent. addRowForm hands back its row through its first
    // argument in the same way.
    MotifBorderLineForm *frame = new MotifBorderLineForm(control, "frame", 'C', "Rows and columns", inner);
    *control += frame;

    MotifLineForm *aligned = nullptr;
    frame->addRowForm(aligned, "aligned");
    label(aligned, "left", "Left", 'L');
    label(aligned, "centre", "Centre", 'C');
    label(aligned, "right", "Right", 'R');
    aligned->Arrange(-1);

    MotifLineForm *labels = nullptr;
    frame->addRowForm(labels, "labels");
    MotifLabelForm *labelForm = new MotifLabelForm(labels, "labelform", "A framed label", 'L');
    *labels += labelForm;
    labels->addCharSpace(2);
    MotifIcon *info = new MotifIcon(labels, "info", "info32", app);
    *labels += info;
    labels->addCharSpace(2);
    MotifMultiLineLabel *multi = new MotifMultiLineLabel(labels, "multiline",
                            "A longer text is broken into lines at white space once a line holds a fifth of the "
                            "screen's width in average characters.\nA newline always starts a new line.",
                            app, 20);
    *labels += multi;
    labels->Arrange(-2);

    frame->addSeparator('S');

    MotifLineForm *buttons = nullptr;
    frame->addRowForm(buttons, "buttons");
    MotifPushButton *pushButton = out->pushButton = new MotifPushButton(buttons, "push", "Push", cb.pushed, cb.data);
    *buttons += pushButton;
    buttons->addSpace(8);
    *buttons += new MotifToggleButton(buttons, "toggle", "Toggle", 1, nullptr, nullptr, 'L');
    buttons->addSpace(8);
    *buttons += new MotifArrowButton(buttons, "arrow", 'L', nullptr, nullptr);
    buttons->addSpace(8);
    *buttons += new MotifIconButton(buttons, "iconbutton", "bkup", "bkupp", "bkupx", app, nullptr, nullptr);
    buttons->addSpace(8);
    MotifIconTextButton *iconText = out->iconText =
        new MotifIconTextButton(buttons, "icontext", "backup", "Back up", app, nullptr, nullptr);
    *buttons += iconText;
    buttons->addSpace(8);
    MotifIconTextButton *faded = new MotifIconTextButton(buttons, "icontextoff", "restore", "Restore", app, nullptr, nullptr);
    *buttons += faded;
    // Greyed out on purpose, so that a picture shows the same kind of button in both states, next
    // to the active "Back up".
    faded->insensitive();
    buttons->Arrange(-2);

    MotifLineForm *fields = nullptr;
    frame->addRowForm(fields, "fields");
    label(fields, "textlabel", "Text", 'L');
    MotifTextLine *textLine = out->textLine = new MotifTextLine(fields, "textline", nullptr, nullptr);
    *fields += textLine;
    fields->addCharSpace(1);
    label(fields, "intlabel", "1 to 10", 'L');
    MotifIntField *intField = out->intField = new MotifIntField(fields, "intfield", 4, 5, nullptr, nullptr);
    // With the range check on, the limits match the "1 to 10" label beside the field; change them
    // together.
    intField->setMinimum(1);
    intField->setMaximum(10);
    intField->setRangeCheck(1);
    *fields += intField;
    fields->addCharSpace(1);
    MotifArrowedInt *arrowed = out->arrowed = new MotifArrowedInt(fields, "arrowed", 4, 5, nullptr, nullptr);
    *fields += arrowed;
    fields->addCharSpace(1);
    label(fields, "pwlabel", "Password", 'L');
    MotifTextPassword *password = out->password = new MotifTextPassword(fields, "password", 20, nullptr, nullptr);
    // A preset value gives the field something to show: applying the dialog untouched reports a
    // password length of 3.
    password->setText("abc");
    *fields += password;
    fields->Arrange(-2);

    MotifText *log = new MotifText(inner, "log", 0);
    *inner += log;
    // Thirty lines against the five rows set below leave most of the text out of view, so the log
    // has something to scroll.
    for (int i = 1; i <= 30; i++) {
        char line[64];
        std::snprintf(line, sizeof line, "Appended line %d\n", i);
        log->appendText(line, 0);
    }
    // Done after the last append, so that the log is positioned at its beginning and not wherever
    // the appending left it.
    log->scrollToLine(1);
    if (log->getTextWidget())
        XtVaSetValues(log->getTextWidget(), XmNrows, 5, nullptr);

    MotifRadioBox *radio = out->radio = new MotifRadioBox(inner, "radio", cb.radioChanged, cb.data, 'R');
    radio->addRadioButton("radio1", "First");
    radio->addRadioButton("radio2", "Second");
    radio->addRadioButton("radio3", "Third");
    // Buttons count from 0, so this picks "First", although the widget names start at radio1.
    radio->setActiveButton(0);
    *inner += radio;
    frame->Arrange(log);
    control->Arrange(0);

    MotifDialogBoxActionArea *area = dialog->getActionArea();
    // The order of these calls fixes the indexes 0, 1 and 2 for ok, apply and close.
    // setDefaultButton(0) below and the demo program's getButton calls rely on it.
    MotifPushButton *okButton = area->AddButton("ok", 15601, cb.ok, cb.data, 0);
    area->AddButton("apply", 15402, cb.applied, cb.data, 0);
    area->AddButton("close", 15602, cb.closed, cb.data, 1);
    area->setDefaultButton(0);
    area->Arrange();
    // Bubbles are attached to buttons that already exist, and the returned elements are kept so
    // that the demo can poll whether each one is on the screen.
    out->pushBubble = dialog->addToBubble(pushButton, "Press to say push");
    out->iconTextBubble = dialog->addToBubble(iconText, "Back up the selected files");
    out->okBubble = dialog->addToBubble(okButton, "Take the values and close");
}
}  // namespace

// The reset comes before the build, so a DemoDialog used a second time keeps no pointer from an
// earlier dialog. The callbacks are needed only during this call, but what callbacks.data points
// to must live as long as the dialog does.
void demoDialogBuild(MotifApplication *app, const DemoDialogCallbacks &callbacks, DemoDialog *out)
{
    *out = DemoDialog();
    build(app, callbacks, out);
}
