// The set-user dialog: two names as typed, Set, own data or Cancel.
#include "client/unx/motif/access/dsetuser.h"
#include <memory>
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/mottext.h"
#include "client/comgui/hub/guiseams.h"

namespace {
// Asks for a node and an owner name in a modal dialog that lives for one call of ciDoSetUser. That
// call fills the fields, shows the window and runs the event loop until a button callback stores a
// nonzero result. The callbacks do nothing else; the names are read after the wait, and only for
// Set.
void (*shownHook)(DSetUser *) = nullptr;
enum { WAITING = 0, SET = 1, MYSELF = 2, CANCEL = 3 };
// The names are cut to 63 bytes and a terminating zero.
const int NAME_BUFFER = 64;
}  // namespace

void DSetUser::ciSetShownHook(void (*hook)(DSetUser *)) { shownHook = hook; }

// Private, since the dialog is made by ciDoSetUser alone. Labels and text fields stand in two
// columns and must be added in the same order to face each other.
DSetUser::DSetUser() : DBaseWindow(dApplication(), dApplication(), "res2400"), node(nullptr), owner(nullptr), result(WAITING)
{
    setTitel(15050);
    MotifLineForm *form = getForm();
    MotifLineForm *top = dAddRow(form, "caption");
    *top += new MotifIcon(top, "uview32", "uview32", getApplication());
    top->addCharSpace(1);
    MotifLineForm *column = nullptr;
    top->addColumnForm(column, "fields");
    dAddLabel(column, "enternode", 15051, 'L');
    MotifLineForm *grid = dAddRow(column, "grid");
    MotifLineForm *labels = nullptr, *fields = nullptr;
    grid->addColumnForm(labels, "labels");
    grid->addColumnForm(fields, "texts");
    dAddLabel(labels, "res2401", 15053, 'R');
    dAddLabel(labels, "res2402", 15054, 'R');
    node = new MotifTextLine(fields, "res2401", nullptr, nullptr);
    *fields += node;
    owner = new MotifTextLine(fields, "res2402", nullptr, nullptr);
    *fields += owner;
    labels->Arrange(-2);
    fields->Arrange(-2);
    grid->Arrange(-2);
    column->Arrange(-2);
    top->Arrange(-2);
    form->Arrange(-2);
    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton("res2403", 15057, set_cb, this, 1);
    area->AddButton("res2404", 15056, myself_cb, this, 0);
    area->AddButton("res1033", 15055, cancel_cb, this, 0);
    dAddHelpButton(area, "res2400");
    area->setDefaultButton(0);
    area->Arrange();
    setWMStyle(0, 0, 0, 0);
    DUnxHelp::InstallHelpCallback(getWidget());
}

// The dialog is owned here and deleted on return, whichever button ended it.
int DSetUser::ciDoSetUser(char *nodeBuf, char *ownerBuf, MotifComponent *, MotifComponent *)
{
    std::unique_ptr<DSetUser> d(new DSetUser);
    // A null buffer shows an empty field and is skipped again when the names are read back.
    d->node->setText(nodeBuf ? nodeBuf : "");
    d->owner->setText(ownerBuf ? ownerBuf : "");
    d->result = WAITING;
    d->setApplicationModal();
    d->manage();
    // Runs after result was reset and before the wait, so an answer given by the hook is kept.
    if (shownHook)
        shownHook(d.get());
    // Without an application there is no wait; result stays WAITING and the answer is Cancel.
    if (MotifApplication *app = d->getApplication())
        app->ProcessEventAndWaitFor(&d->result);
    // Cancel is the answer unless Set or own data was chosen.
    int answer = PROMPT_CANCEL;
    if (d->result == SET) {
        if (nodeBuf)
            d->node->getText(nodeBuf, NAME_BUFFER);
        if (ownerBuf)
            d->owner->getText(ownerBuf, NAME_BUFFER);
        answer = 0;
    } else if (d->result == MYSELF) {
        answer = PROMPT_OWN_DATA;
    }
    d->unmanage();
    return answer;
}

void DSetUser::set_cb(Widget, XtPointer p, XtPointer) { static_cast<DSetUser *>(p)->result = SET; }
void DSetUser::myself_cb(Widget, XtPointer p, XtPointer) { static_cast<DSetUser *>(p)->result = MYSELF; }
void DSetUser::cancel_cb(Widget, XtPointer p, XtPointer) { static_cast<DSetUser *>(p)->result = CANCEL; }
