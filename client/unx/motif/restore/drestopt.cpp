// The restore options dialog: object kinds, the replace choice with its two toggles, and what the server forces greyed.
#include "client/unx/motif/restore/drestopt.h"
#include "client/unx/motif/shared/dguiutil.h"
#include <memory>
#include <string>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motradio.h"
#include "client/comgui/hub/guiseams.h"

namespace {
// Runs a modal dialog over one DcgRestOptions record. ciSetOptions puts the record into two radio
// boxes and two toggles, replace_cb greys what has no meaning for the current choice, and ok_cb
// writes the controls back. The record belongs to the caller and is changed here only by OkCB, so
// Cancel has nothing to undo. The button callbacks leave their answer in result, whose address
// dWaitModal is given. The radio boxes deal in button positions, which the enums below name, so
// buttons must be added in enum order.
void (*shownHook)(DRestoreOptionsDialog *) = nullptr;
enum { RESULT_WAITING = 0, RESULT_OK = 1, RESULT_CANCEL = 2 };
enum { KIND_BOTH = 0, KIND_FILES = 1, KIND_DIRS = 2 };
enum { REPL_PROMPT = 0, REPL_NO = 1, REPL_YES = 2 };

// A bordered block (*box) with its title label; the inner column is returned.
MotifLineForm *borderBox(MotifLineForm *column, const char *name, int title, MotifLabel **titleLabel,
                         MotifLineForm **outer)
{
    MotifLineForm *box = dAddRow(column, name);
    *outer = box;
    box->setBorder(1);
    // The inner column and the title go unnamed, so that the box's radio box is the next widget of
    // its name (tests and the test channel address the controls by name and occurrence).
    MotifLineForm *inner = nullptr;
    box->addColumnForm(inner, "frame");
    MotifLabel *l = dAddLabel(inner, "frameTitle", title, 'L');
    // Only a title that changes later needs its label handed out; the replace box passes null.
    if (titleLabel)
        *titleLabel = l;
    return inner;
}
}  // namespace

// The hook is kept for the whole program, not for one dialog: later dialogs get it too until it is
// set to null.
void DRestoreOptionsDialog::ciSetShownHook(void (*hook)(DRestoreOptionsDialog *)) { shownHook = hook; }

DRestoreOptionsDialog::DRestoreOptionsDialog(MotifComponent *parent)
    : DBaseWindow(parent, dApplication(), "res21100"), options(nullptr), result(RESULT_WAITING), kindTitle(nullptr),
      replaceAll(nullptr), ifNewer(nullptr), topLabel(nullptr), replaceAllForm(nullptr), kindBox(nullptr),
      replaceBox(nullptr)
{
    setTitel(15470);
    MotifLineForm *form = getForm();
    form->setMargin(D_DIALOG_MARGIN);
    MotifLineForm *column = nullptr;
    form->addColumnForm(column, "rows");
    topLabel = dAddOptionsCaption(column, getApplication(), "caption", 15471);

    MotifLineForm *outer = nullptr;
    MotifLineForm *kinds = borderBox(column, "res21120", 15474, &kindTitle, &outer);
    kindBox = new MotifRadioBox(kinds, "res21120", nullptr, nullptr, 'C');
    *kinds += kindBox;
    // Positions follow the KIND_ values: text 15475 lands at 0 (both), 15476 at 1 (files), 15477
    // at 2 (directories).
    for (int m : {15475, 15476, 15477})
        kindBox->addRadioButton("res21120", m);
    kindBox->setActiveButton(KIND_BOTH);
    kinds->Arrange(-2);
    outer->Arrange(-2);

    MotifLineForm *repl = borderBox(column, "res21130", 15478, nullptr, &outer);
    replaceBox = new MotifRadioBox(repl, "res21130", replace_cb, this, 'C');
    *repl += replaceBox;
    // The text numbers are out of sequence because positions follow the REPL_ values: 15480 is 0
    // (prompt), 15435 is 1 (do not replace), 15479 is 2 (replace).
    for (int m : {15480, 15435, 15479})
        replaceBox->addRadioButton("replace", m);
    replaceBox->setActiveButton(REPL_PROMPT);
    MotifLineForm *indented = dAddRow(repl, "res21130");
    indented->addCharSpace(1);
    // The toggle gets a form of its own, which handleReplaceButton greys as a whole.
    indented->addColumnForm(replaceAllForm, "res21130");
    replaceAll = new MotifToggleButton(replaceAllForm, "res21130", 15481, 0, nullptr, nullptr, 'L');
    *replaceAllForm += replaceAll;
    replaceAllForm->Arrange(-2);
    indented->Arrange(-2);
    ifNewer = new MotifToggleButton(repl, "res21130", 15486, 0, nullptr, nullptr, 'L');
    *repl += ifNewer;
    repl->Arrange(-2);
    outer->Arrange(-2);
    column->Arrange(-2);
    form->Arrange(-2);

    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton("res1032", 15472, ok_cb, this, 0);
    area->AddButton("res1033", 15473, cancel_cb, this, 1);
    dAddHelpButton(area, "res21100");
    area->setDefaultButton(0);
    area->Arrange();
    setWMStyle(0, 0, 0, 0);
    DUnxHelp::InstallHelpCallback(getWidget());
}

DRestoreOptionsDialog::~DRestoreOptionsDialog() = default;

// Keeps the pointer, not a copy, so the record must live until OK has written it. Null leaves the
// controls as they are and turns OkCB into a no-op.
void DRestoreOptionsDialog::ciSetOptions(DcgRestOptions *o)
{
    options = o;
    if (!o)
        return;
    // The first flag that is 1 wins. With none set the box keeps its choice, which in a new dialog
    // is both, and OK then stores filesAndDirs = 1.
    if (o->filesAndDirs == 1)
        kindBox->setActiveButton(KIND_BOTH);
    else if (o->filesOnly == 1)
        kindBox->setActiveButton(KIND_FILES);
    else if (o->dirsOnly == 1)
        kindBox->setActiveButton(KIND_DIRS);
    // replacePrompt is tested first because OkCB stores the prompt choice as replacePrompt = 1 and
    // replace = 1; testing replace first would show that pair as plain "replace".
    if (o->replacePrompt == 1)
        replaceBox->setActiveButton(REPL_PROMPT);
    else if (o->replace == 0)
        replaceBox->setActiveButton(REPL_NO);
    else
        replaceBox->setActiveButton(REPL_YES);
    replaceAll->setState(o->replaceAll == 1);
    ifNewer->setState(o->ifNewer == 1);
    // The constructor has set the restore texts, so only a retrieve relabels. Nothing here sets
    // them back, which suits a dialog built anew for each ciDoRestoreOptions call.
    if (o->operation == RESTOPT_OP_RETRIEVE) {
        setTitel(15483);
        kindTitle->setLabel(std::string(dUnxTextGet(15485)).c_str());
        topLabel->setLabel(std::string(dUnxTextGet(15484)).c_str());
    }
    // Comes last, as it reads both the active replace button and the forced mask of the record
    // just set.
    handleReplaceButton();
}

// The replace-all toggle only means something with "replace", if-newer nothing with "do not
// replace"; what the server forces stays as the controller took it from the running options.
void DRestoreOptionsDialog::handleReplaceButton()
{
    uint32_t forced = options ? options->forcedMask : 0;
    bool replaceForced = (forced & RESTOPT_FORCED_REPLACE) != 0;
    bool ifNewerForced = (forced & RESTOPT_FORCED_IFNEWER) != 0;
    // With nothing forced, REPL_PROMPT greys only the replace-all form, REPL_NO greys both toggles
    // and REPL_YES greys neither.
    int active = replaceBox->getActiveButton();
    dSetSensitive(replaceBox, !replaceForced);
    dSetSensitive(replaceAllForm, active == REPL_YES && !replaceForced);
    dSetSensitive(ifNewer, active != REPL_NO && !ifNewerForced);
}

void DRestoreOptionsDialog::OkCB()
{
    DcgRestOptions *o = options;
    if (!o)
        return;
    // Clearing all three first leaves exactly one kind flag at 1 after the switch.
    o->filesAndDirs = o->filesOnly = o->dirsOnly = 0;
    switch (kindBox->getActiveButton()) {
    case KIND_FILES: o->filesOnly = 1; break;
    case KIND_DIRS: o->dirsOnly = 1; break;
    default: o->filesAndDirs = 1; break;
    }
    // A forced replace leaves replacePrompt, replace and replaceAll as they came. Otherwise the
    // toggle is read even while greyed, so a set replace-all is stored with "do not replace" too.
    if (!(o->forcedMask & RESTOPT_FORCED_REPLACE)) {
        o->replacePrompt = o->replace = 0;
        switch (replaceBox->getActiveButton()) {
        case REPL_PROMPT: o->replacePrompt = 1; o->replace = 1; break;
        case REPL_YES: o->replace = 1; break;
        default: break;
        }
        o->replaceAll = replaceAll->getState() ? 1 : 0;
    }
    if (!(o->forcedMask & RESTOPT_FORCED_IFNEWER))
        o->ifNewer = ifNewer->getState() ? 1 : 0;
}

int DRestoreOptionsDialog::ciDoRestoreOptions(DcgRestOptions *o, MotifComponent *)
{
    if (!o)
        return PROMPT_CANCEL;
    auto d = std::make_unique<DRestoreOptionsDialog>(dApplication());
    d->ciSetOptions(o);
    dWaitModal(d.get(), shownHook, &d->result);
    // Any result other than RESULT_OK counts as Cancel.
    int answer = d->result == RESULT_OK ? 0 : 101;
    d->unmanage();
    return answer;
}

void DRestoreOptionsDialog::replace_cb(Widget, XtPointer p, XtPointer)
{
    static_cast<DRestoreOptionsDialog *>(p)->handleReplaceButton();
}

void DRestoreOptionsDialog::ok_cb(Widget, XtPointer p, XtPointer)
{
    auto *d = static_cast<DRestoreOptionsDialog *>(p);
    // The record is written before result changes, so it is complete by the time the waiting
    // ciDoRestoreOptions sees the answer.
    d->OkCB();
    d->result = RESULT_OK;
}

void DRestoreOptionsDialog::cancel_cb(Widget, XtPointer p, XtPointer) { static_cast<DRestoreOptionsDialog *>(p)->result = RESULT_CANCEL; }
