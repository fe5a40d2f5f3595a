// The destination dialog: original place or a directory, the four path choices, and the entry's text rules.
#include "client/unx/motif/restore/drestdst.h"
#include <Xm/Xm.h>
#include <cstring>
#include <memory>
#include <string>
#include "client/comgui/restore/dcgrestdst.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motfsel.h"
#include "client/unx/motif/framework/motradio.h"
#include "client/unx/motif/framework/mottext.h"
#include "client/unx/motif/framework/motutil.h"
#include "common/nls/nlmsg.h"

namespace {
void (*shownHook)(DRestoreDestinationDialog *) = nullptr;
enum { RESULT_WAITING = 0, RESULT_OK = 1, RESULT_CANCEL = 2 };
// These are the positions of the two buttons in locationBox, so they must follow the order in
// which the constructor adds them.
enum { LOC_ORIGINAL = 0, LOC_ELSEWHERE = 1 };

// Every operation other than RESTOPT_OP_RETRIEVE is treated as a restore. The constructor stores
// the result as one of the two constants, so later code can compare operation directly.
bool retrieving(int operation) { return operation == RESTOPT_OP_RETRIEVE; }
}  // namespace

void DRestoreDestinationDialog::ciSetShownHook(void (*hook)(DRestoreDestinationDialog *)) { shownHook = hook; }

DRestoreDestinationDialog::DRestoreDestinationDialog(MotifComponent *parent, int op)
    : DBaseWindow(parent, dApplication(), retrieving(op) ? "res23200" : "res21200"), options(nullptr),
      pathEntry(nullptr), locationBox(nullptr), pathBox(nullptr), pathForm(nullptr), locationBorder(nullptr),
      pathButtons{}, topLabel(nullptr), locationTitle(nullptr), okButton(nullptr), result(RESULT_WAITING),
      operation(retrieving(op) ? RESTOPT_OP_RETRIEVE : RESTOPT_OP_RESTORE), shownPath{}
{
    bool rtrv = retrieving(operation);
    // Retrieve and restore use different widget names, but start with the same texts; ciSetOptions
    // puts in the retrieve wording later.
    const char *self = rtrv ? "res23200" : "res21200";
    const char *locName = rtrv ? "res23201" : "res21201";
    const char *pathName = rtrv ? "res23202" : "res21202";
    setTitel(15500);
    MotifLineForm *form = getForm();
    form->setMargin(D_DIALOG_MARGIN);
    MotifLineForm *row = nullptr;
    form->addRowForm(row, "main");
    *row += new MotifIcon(row, "restore-destination-icon", "rdest", getApplication());
    row->addCharSpace(1);
    MotifLineForm *column = nullptr;
    row->addColumnForm(column, "rows");
    topLabel = dAddLabel(column, "caption", 15503, 'L');
    locationBorder = dAddRow(column, "location");
    locationBorder->setBorder(1);
    MotifLineForm *inner = nullptr;
    locationBorder->addColumnForm(inner, "location");
    locationTitle = dAddLabel(inner, "locationTitle", 15504, 'L');
    // A change of location must enable or grey the path part, hence the callback. pathBox below
    // has none, because its choice is read when the dialog ends.
    locationBox = new MotifRadioBox(inner, "locationBox", restore_radio_cb, this, 'C');
    *inner += locationBox;
    locationBox->addRadioButton(locName, 15505);
    locationBox->addRadioButton(locName, 15506);
    MotifLineForm *indented = dAddRow(inner, ":rFormP");
    indented->addCharSpace(1);
    // pathForm holds the entry and the path choices together, so HandleRestoreRadioButton can
    // switch all of them with one call.
    indented->addColumnForm(pathForm, "pathForm");
    // A field the user types the directory into, or fills with Browse.
    pathEntry = new MotifFileWithSelectionButton(pathForm, pathName, getApplication(), "/", 1, 15507, 15508, 15509,
                                                 15519, 15510, 15511, 15512, 15513, 15514, 15515, 1);
    *pathForm += pathEntry;
    pathBox = new MotifRadioBox(pathForm, "pathBox", nullptr, nullptr, 'C');
    *pathForm += pathBox;
    // Four buttons are made, but pointers are kept for the first three: those are the ones
    // ciSetOptions relabels for a retrieve. The fourth, 15518, reads the same in both operations.
    const int LABELS[4] = {15516, 15517, 15540, 15518};
    for (int i = 0; i < 4; i++) {
        MotifToggleButton *b = pathBox->addRadioButton(pathName, LABELS[i]);
        if (i < 3)
            pathButtons[i] = b;
    }
    // The forms are arranged from the innermost outwards, each one after its contents are
    // complete.
    pathForm->Arrange(-2);
    indented->Arrange(-2);
    inner->Arrange(-2);
    locationBorder->Arrange(-2);
    column->Arrange(-2);
    row->Arrange(-2);
    form->Arrange(-2);
    MotifDialogBoxActionArea *area = getActionArea();
    okButton = area->AddButton(rtrv ? "res23203" : "res21207", 15501, ok_cb, this, 0);
    area->AddButton("res1033", 15502, cancel_cb, this, 1);
    dAddHelpButton(area, self);
    // Return anywhere in the dialog, the typed directory included, presses OK.
    area->setDefaultButton(0);
    area->Arrange();
    setWMStyle(0, 0, 0, 0);
    DUnxHelp::InstallHelpCallback(getWidget());
}

DRestoreDestinationDialog::~DRestoreDestinationDialog() = default;

void DRestoreDestinationDialog::ciSetOptions(DcgRestoreDestOptions *o)
{
    // The pointer is kept, not a copy. The record must stay alive until ciGetOptions has written
    // the answers into it.
    options = o;
    if (!o)
        return;
    // Exactly 1 selects the original place; any other value selects the directory.
    locationBox->setActiveButton(o->toOriginal == 1 ? LOC_ORIGINAL : LOC_ELSEWHERE);
    // Called directly, so that the path part fits the chosen location whether or not setting the
    // button runs the radio callback.
    HandleRestoreRadioButton();
    pathBox->setActiveButton(cgDestPathButton(o));
    // The record may come without a terminator: read it within its field.
    char destPath[RESTDEST_PATH_SIZE];
    // The length is at most one less than the field, which leaves room for the terminator added
    // below. A field filled to its last byte therefore loses that byte instead of being read past
    // its end.
    size_t len = strnlen(o->destPath, sizeof o->destPath - 1);
    memcpy(destPath, o->destPath, len);
    destPath[len] = '\0';
    // shownPath keeps the full text that was put into the entry. chosenPath compares against it
    // later to see whether the user changed anything.
    cgDestPathShown(destPath, shownPath, sizeof shownPath);
    pathEntry->setFilename(shownPath);
    // The constructor has set the restore wording; for a retrieve the title, the labels, the first
    // three path choices and the OK button are replaced here.
    if (operation == RESTOPT_OP_RETRIEVE) {
        setTitel(15520);
        locationTitle->setLabel(std::string(dUnxTextGet(15523)).c_str());
        const int LABELS[3] = {15524, 15525, 15541};
        for (int i = 0; i < 3; i++)
            pathButtons[i]->setText(LABELS[i]);
        okButton->setText(15521);
        topLabel->setLabel(std::string(dUnxTextGet(15522)).c_str());
    }
}

void DRestoreDestinationDialog::ciGetOptions()
{
    if (!options)
        return;
    int active = pathBox->getActiveButton();
    // With no active button the choice already in the record is set again, so a negative index
    // never reaches cgDestSetPathButton.
    cgDestSetPathButton(options, active < 0 ? cgDestPathButton(options) : active);
    options->toOriginal = locationBox->getActiveButton() == LOC_ORIGINAL ? 1 : 0;
    char entry[MOT_PATH_SIZE];
    // The path is handed over for the original place as well. ok_cb has by then let it through
    // refusesPath, which checks it when the directory is chosen.
    cgDestPathTyped(chosenPath(entry), options);
}

// Returns either shownPath or the caller's buffer, without copying. The caller must therefore keep
// entry alive for as long as it uses the result.
const char *DRestoreDestinationDialog::chosenPath(char (&entry)[MOT_PATH_SIZE])
{
    pathEntry->getFilename(entry, int(sizeof entry));
    char cut[MOT_PATH_SIZE];
    // shownPath may be longer than the entry's buffer. It is cut to that same size before the
    // comparison, so a long path that was not edited still matches and comes back whole rather
    // than shortened.
    MotUtilCopyBounded(cut, sizeof cut, shownPath);
    // The entry still shows what was set: keep the whole of it.
    return strcmp(entry, cut) == 0 ? shownPath : entry;
}

bool DRestoreDestinationDialog::refusesPath()
{
    if (locationBox->getActiveButton() == LOC_ORIGINAL)
        return false;   // the path is kept, not used
    char entry[MOT_PATH_SIZE];
    const char *path = chosenPath(entry);
    // Zero means the path is acceptable; any other value is the number of the message to show,
    // with the path as its argument.
    unsigned msg = cgDestPathCheck(path);
    if (msg == 0)
        return false;
    char text[NL_MSGTEXT_SIZE];
    nlsnprintf(text, sizeof text, msg, path);
    // Installed prompts take the message in place of the standard alert box.
    if (GuiPrompts *p = guiPrompts())
        p->alertString(text, 1, nullptr);
    else
        msgAlertBoxString(text, 1, nullptr);
    // Back to the field, so that the path can be put right at once.
    if (MotifTextLine *field = pathEntry->getPathField())
        if (field->getWidget())
            XmProcessTraversal(field->getWidget(), XmTRAVERSE_CURRENT);
    // True tells ok_cb to leave result alone.
    return true;
}

// The original place needs neither a directory nor a path choice; they keep their values.
void DRestoreDestinationDialog::HandleRestoreRadioButton()
{
    // Insensitivity set on an Xt parent reaches its children, so the entry and the path choices
    // are blocked along with the form.
    if (locationBox->getActiveButton() == LOC_ORIGINAL)
        pathForm->insensitive();
    else
        pathForm->sensitive();
}

int DRestoreDestinationDialog::ciDoRestoreDestination(DcgRestoreDestOptions *o, MotifComponent *, MotifComponent *)
{
    // Without a record there is nothing to show or fill, so no dialog is built.
    if (!o)
        return PROMPT_CANCEL;
    auto d = std::make_unique<DRestoreDestinationDialog>(dApplication(), o->operation);
    // The dialog works on this copy, and Cancel leaves the caller's record as it was. The copy is
    // made byte by byte, so the structure must stay plain data without members that need
    // constructors.
    DcgRestoreDestOptions copy;
    memcpy(&copy, o, sizeof copy);
    d->ciSetOptions(&copy);
    d->setApplicationModal();
    d->manage();
    // Set again after the dialog is shown, so that only an answer from here on counts. It must
    // stay before the hook, which may answer at once.
    d->result = RESULT_WAITING;
    if (shownHook)
        shownHook(d.get());
    if (MotifApplication *app = d->getApplication())
        app->ProcessEventAndWaitFor(&d->result);
    int answer = PROMPT_CANCEL;
    // ciGetOptions fills the copy through the stored pointer, and the copy then replaces the
    // caller's record in one step. The widgets are read before d is destroyed.
    if (d->result == RESULT_OK) {
        d->ciGetOptions();
        memcpy(o, &copy, sizeof copy);
        answer = 0;
    }
    d->unmanage();
    return answer;
}

void DRestoreDestinationDialog::restore_radio_cb(Widget, XtPointer p, XtPointer)
{
    static_cast<DRestoreDestinationDialog *>(p)->HandleRestoreRadioButton();
}

// A typed path that cannot be the destination is said, and the dialog stays open.
void DRestoreDestinationDialog::ok_cb(Widget, XtPointer p, XtPointer)
{
    auto *d = static_cast<DRestoreDestinationDialog *>(p);
    // On a refused path result stays RESULT_WAITING, so the wait in ciDoRestoreDestination goes on
    // and the user can correct the entry.
    if (!d->refusesPath())
        d->result = RESULT_OK;
}

void DRestoreDestinationDialog::cancel_cb(Widget, XtPointer p, XtPointer)
{
    // Cancel does not check the path, so an unusable entry cannot keep the user in the dialog.
    static_cast<DRestoreDestinationDialog *>(p)->result = RESULT_CANCEL;
}
