// The mount prompt: the object waiting, six answers of which two may not be offered, and the code of the answer.
#include "client/unx/motif/restore/dmount.h"
#include <Xm/Xm.h>
#include <memory>
#include <string>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motradio.h"
#include "common/ba/txnlist.h"
#include "common/ut/hvrc.h"

namespace {
// The position in this array is the position of the button in the radio box, so the order here
// must match the order in which the constructor adds labels 15617 to 15622. Button 1, for example,
// answers MOUNT_WAIT and button 5 answers RC_USER_QUIT.
const int ANSWER_CODES[] = {MOUNT_ASK, MOUNT_WAIT, MOUNT_SKIP_OBJECT, MOUNT_SKIP_VOLUME,
                            MOUNT_SKIP_ALL, RC_USER_QUIT};
void (*shownHook)(DMountPromptDialog *) = nullptr;

// Names handed on with a leading "//" are shown from their second character.
const char *shown(const char *text)
{
    // A null text becomes an empty one, so ciSetTextFields can pass its arguments on unchecked.
    if (!text)
        return "";
    // "//home" is shown as "/home", while "/home" and an empty text stay as they are. The result
    // points into the caller's text, so it lives no longer than that text.
    return text[0] == '/' && text[1] == '/' ? text + 1 : text;
}
}  // namespace

void DMountPromptDialog::ciSetShownHook(void (*hook)(DMountPromptDialog *)) { shownHook = hook; }

DMountPromptDialog::DMountPromptDialog(MotifComponent *parent, MotifApplication *application)
    : DDialog(parent, application, "res3800"), answers(nullptr), values{}, done(0)
{
    setTitel(15610);
    MotifLineForm *form = getForm();
    // One column of rows: the heading, the values, the answers.
    MotifLineForm *column = nullptr;
    form->addColumnForm(column, "rows");
    MotifLineForm *top = dAddRow(column, "heading");
    *top += new MotifIcon(top, "prompt", "prompt", application);
    top->addCharSpace(2);
    MotifLineForm *headings = nullptr;
    top->addColumnForm(headings, "offline-Required");
    dAddLabel(headings, "offline-Required", 15611, 'L');
    dAddLabel(headings, "res3803", 15612, 'L');
    headings->Arrange(-2);
    top->Arrange(-2);
    MotifLineForm *rows = dAddRow(column, "values");
    MotifLineForm *captions = nullptr, *texts = nullptr;
    rows->addColumnForm(captions, "captions");
    rows->addCharSpace(1);
    rows->addColumnForm(texts, "texts");
    for (int i = 0; i < 3; i++) {
        // The captions are 15613 to 15615, one beside each value. The dashes stand in the value
        // until ciSetTextFields replaces them.
        dAddLabel(captions, "", 15613 + i, 'L');
        values[i] = dAddText(texts, "value", "----------", 'L');
    }
    captions->Arrange(-1);
    texts->Arrange(-1);
    rows->Arrange(texts);
    MotifLineForm *frame = dAddRow(column, "res3803");
    frame->setBorder(1);
    MotifLineForm *inner = nullptr;
    frame->addColumnForm(inner, "res3803");
    dAddLabel(inner, "res3803", 15616, 'L');
    answers = new MotifRadioBox(inner, "res3803", nullptr, nullptr, 'C');
    *inner += answers;
    for (int i = 0; i < 6; i++)
        answers->addRadioButton("res3803", 15617 + i);
    inner->Arrange(-2);
    frame->Arrange(-2);
    column->Arrange(-2);
    form->Arrange(-2);
    MotifDialogBoxActionArea *area = getActionArea();
    // The dialog itself is the callback data; ok_button_cb casts it back to DMountPromptDialog, so
    // the pointer given here must be of exactly that type.
    area->AddButton("ok-button", 15623, ok_button_cb, this, 0);
    dAddHelpButton(area, "res3800");
    area->Arrange();
    setWMStyle(0, 0, 0, 0);
    DUnxHelp::InstallHelpCallback(getWidget());
}

DMountPromptDialog::~DMountPromptDialog() = default;

void DMountPromptDialog::ciSetTextFields(const char *t1, const char *t2, const char *t3, hvBool_t third,
                                         hvBool_t fourth)
{
    const char *t[3] = {t1, t2, t3};
    for (int i = 0; i < 3; i++)
        values[i]->setLabel(shown(t[i]));
    // The first button is preselected, so OK without a choice answers MOUNT_ASK.
    answers->setActiveButton(0);
    // Buttons 2 and 3 are the skip-object and skip-volume answers. They are greyed rather than
    // left out, which keeps the later buttons at their places in ANSWER_CODES.
    if (!third)
        answers->getButton(2)->insensitive();
    if (!fourth)
        answers->getButton(3)->insensitive();
}

int DMountPromptDialog::ciAnswer() const
{
    // An index outside 0 to 5, such as a negative one when no button is active, falls back to
    // MOUNT_ASK instead of reading past the table.
    int i = answers->getActiveButton();
    return i >= 0 && i < 6 ? ANSWER_CODES[i] : MOUNT_ASK;
}

int DMountPromptDialog::ciDoMountPrompt(const char *t1, const char *t2, const char *t3, hvBool_t third,
                                        hvBool_t fourth, MotifComponent *parent, MotifComponent *)
{
    auto d = std::make_unique<DMountPromptDialog>(parent ? parent : dApplication(), dApplication());
    d->ciSetTextFields(t1, t2, t3, third, fourth);
    d->setApplicationModal();
    d->manage();
    if (shownHook)
        shownHook(d.get());
    // The wait watches done, which starts at 0 and is set to 1 by ok_button_cb or ciPressOk. With
    // no application there is no wait, and the preselected or hook-chosen button is the answer.
    if (MotifApplication *app = d->getApplication())
        app->ProcessEventAndWaitFor(&d->done);
    // The radio box is read while the dialog still exists; d destroys it on return.
    int answer = d->ciAnswer();
    d->unmanage();
    // XmUpdateDisplay handles the pending expose events at once, so the windows under the dialog
    // are repainted before the caller goes on with work that may not return to the event loop
    // soon.
    if (d->getWidget())
        XmUpdateDisplay(d->getWidget());
    return answer;
}

void DMountPromptDialog::ok_button_cb(Widget, XtPointer data, XtPointer) { static_cast<DMountPromptDialog *>(data)->done = 1; }
