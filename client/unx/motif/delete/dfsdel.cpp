// The file-space delete dialog: the one-level tree of file spaces, Delete while something is marked, Cancel as the default.
#include "client/unx/motif/delete/dfsdel.h"
#include <Xm/Xm.h>
#include <memory>
#include "client/comgui/shared/dcgctrl.h"
#include "client/comgui/delete/dcgfsdel.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/tree/dlistdraw.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/tree/lists/dsort.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/comgui/hub/guiseams.h"

namespace {
// Runs a modal dialog over a tree of file spaces and reports whether its delete button or its
// cancel button ended it. ciDoFilespaceDelete drives everything: it builds the dialog, fills the
// view, shows it, then waits until the result word leaves FSDEL_DLG_OPEN. The button callbacks
// only write that word, and the loop acts on it. Changes of the marks come back through
// fileview_modified_cb and decide whether Delete can be pressed. The hook kept here is shared by
// all dialogs and runs before each wait.
void (*shownHook)(DFilespaceDeleteDialog *) = nullptr;

// The explanation is broken at about 42 average characters.
int percentFor42(MotifApplication *app)
{
    // Takes the first percentage whose line limit reaches 42: if 24 gives 41 and 25 gives 43, the
    // result is 25.
    for (int p = 5; p < 100; p++)
        if (MotifMultiLineLabel::lineLimit(app, p) >= 42)
            return p;
    // Reached when even 99 percent stays below 42 characters.
    return 30;
}
}  // namespace

void DFilespaceDeleteDialog::ciSetShownHook(void (*hook)(DFilespaceDeleteDialog *)) { shownHook = hook; }

DFilespaceDeleteDialog::DFilespaceDeleteDialog(MotifComponent *parent, MotifApplication *app)
    : DDialog(parent, app, "res2600"), tree(nullptr), controller(nullptr), treeView(nullptr), result(FSDEL_DLG_OPEN),
      deleteButton(nullptr), cancelButton(nullptr)
{
    setTitel(15880);
    MotifLineForm *form = getForm();
    MotifLineForm *row = dAddRow(form, "columns");
    MotifLineForm *left = nullptr, *right = nullptr;
    row->addColumnForm(left, "icon");
    *left += new MotifIcon(left, "filedel", "filedel", app);
    left->Arrange(-1);
    row->addCharSpace(1);
    row->addColumnForm(right, "contents");
    dAddLabel(right, "", 15881, 'L');
    *right += new MotifMultiLineLabel(right, "", dUnxTextGet(15882), app, percentFor42(app));
    MotifLineForm *frame = dAddRow(right, "frame");
    frame->setBorderAndMargin(1, 2);
    treeView = new DHierArrayView(frame, "res2601", app);
    *frame += treeView;
    // The forms are arranged from the inside out, each after its own children are in place: frame,
    // right, row, then form.
    frame->Arrange('R', 0);
    right->Arrange(frame);
    row->Arrange(right);
    form->Arrange(row);
    MotifDialogBoxActionArea *area = getActionArea();
    // Delete is added first and Cancel second, so index 1 in setDefaultButton means Cancel. A
    // button inserted before them would shift that index.
    deleteButton = area->AddButton("res2602", 15883, delete_button_cb, this, 0);
    cancelButton = area->AddButton("res1033", 15884, cancel_button_cb, this, 1);
    dAddHelpButton(area, "res2600");
    // Return cancels: nothing is deleted by a stray key.
    area->setDefaultButton(1);
    area->Arrange();
    setWMStyle(0, 0, 0, 0);
    DUnxHelp::InstallHelpCallback(getWidget());
}

DFilespaceDeleteDialog::~DFilespaceDeleteDialog() = default;

void DFilespaceDeleteDialog::ciInitializeListboxes(DcgServerFileSystemTree *t)
{
    tree = t;
    if (!tree)
        return;
    DListDrawingInstallDeleter();
    // The flag is added to the present ones, so the tree keeps its other style bits.
    tree->cgSetStyleFlags(tree->cgGetStyleFlags() | DcgBaseTree::STYLE_VIEWS_ATTACHED);
    tree->cgAddDrawingEngine(DCG_NODE_VOLUME, new DListDrawingVolume);
    tree->cgAddDrawingEngine(DCG_NODE_MACHINE, new DListDrawingBaseNode);
    treeView->ciInitialize(nullptr);
    treeView->ciInstallDataStorage(tree);
    treeView->setDrawFunction(DHierArrayView::draw_cell_cb, treeView);
    treeView->setClickFunction(DHierArrayView::click_cell_cb, treeView);
    if (void *root = tree->cgGetRoot()) {
        // By name, as the selection windows show them; the deletions follow this order too.
        if (void *first = tree->cgGetChild(root)) {
            // Sorting must come before the rows are inserted, because the loop below takes the
            // children in sibling order.
            DSortNodeClass sorter;
            SortBaseMode mode = {0, SORT_NAME};
            sorter.Sort(tree, &mode, first, 0);
        }
        // The root takes row 0 and its children follow from row 1, so three file spaces fill rows
        // 1 to 3.
        treeView->InsertRows(1, 0, root, 4, 0);
        int row = 1;
        for (void *c = tree->cgGetChild(root); c; c = tree->cgGetSibling(c)) {
            tree->cgSetCollapsable(c, 0);
            treeView->InsertRows(1, row++, c, 4, 1);
        }
    }
    MotifApplication *app = getApplication();
    // The column is 40 average characters wide; without an application a width of 7 is assumed,
    // which gives 280.
    int w = app ? app->getAverageCharWidth() : 7;
    treeView->ciAddColHeader(new DcgColHeadItem(dUnxTextGet(15101), unsigned(40 * w), HV_SORT_ASCENDING,
                                                CG_COL_NAME, 1));
    treeView->ciForceSizeRecalc();
    // Connected only after the rows are in, so the first state of Delete is set by the direct call
    // that follows.
    treeView->ciSetModifiedCallback(fileview_modified_cb, this);
    SetButtonSensitivity();
    treeView->Refresh();
}

// Looks at the root alone, so it relies on the tree to reflect a marked child in the root's
// selection state. Any state but SEL_NONE enables Delete; a missing tree or root counts as nothing
// marked.
void DFilespaceDeleteDialog::SetButtonSensitivity()
{
    void *root = tree ? tree->cgGetRoot() : nullptr;
    bool any = root && tree->cgGetSelectionState(root) != SEL_NONE;
    if (any)
        deleteButton->sensitive();
    else
        deleteButton->insensitive();
}

// Only marking and unmarking can change what Delete depends on; other view changes are ignored.
void DFilespaceDeleteDialog::FileViewModified(DArrayView_ModifiedItem item)
{
    if (item == VIEW_MARKED || item == VIEW_UNMARKED)
        SetButtonSensitivity();
}

// The untyped pointer must be the dialog that was given to ciSetModifiedCallback.
void DFilespaceDeleteDialog::fileview_modified_cb(void *d, DArrayView_ModifiedItem item)
{
    static_cast<DFilespaceDeleteDialog *>(d)->FileViewModified(item);
}

void DFilespaceDeleteDialog::cancel_button_cb(Widget, XtPointer d, XtPointer)
{
    static_cast<DFilespaceDeleteDialog *>(d)->result = FSDEL_DLG_CANCEL;
}

// Nothing is sent from here: storing the result ends the wait in ciDoFilespaceDelete, which then
// informs the controller outside the button's callback.
void DFilespaceDeleteDialog::delete_button_cb(Widget, XtPointer d, XtPointer)
{
    static_cast<DFilespaceDeleteDialog *>(d)->result = FSDEL_DLG_DELETE;
}

int DFilespaceDeleteDialog::ciDoFilespaceDelete(DcgBaseController *controller, DcgServerFileSystemTree *tree,
                                                MotifComponent *, MotifComponent *)
{
    // The dialog lives exactly as long as this call; every return destroys it.
    std::unique_ptr<DFilespaceDeleteDialog> d(new DFilespaceDeleteDialog(dApplication(), dApplication()));
    d->controller = controller;
    d->ciInitializeListboxes(tree);
    d->setApplicationModal();
    d->manage();
    int answer = PROMPT_CANCEL;
    for (;;) {
        // Reset before the hook runs, so that an answer given by the hook is kept.
        d->result = FSDEL_DLG_OPEN;
        if (shownHook)
            shownHook(d.get());
        // An answer already given by the hook skips the wait, which would otherwise expect one
        // more event.
        if (d->result == FSDEL_DLG_OPEN)
            if (MotifApplication *app = d->getApplication())
                app->ProcessEventAndWaitFor(&d->result);
        if (d->result == FSDEL_DLG_CANCEL)
            break;
        if (d->result == FSDEL_DLG_DELETE) {
            // The controller asks its questions while the dialog is still up.
            if (d->controller)
                d->controller->cgListenToInforms(FSDEL_DELETE, nullptr);
            // 0 means that Delete was pressed; what the controller returns does not enter into the
            // answer.
            answer = 0;
            break;
        }
    }
    d->unmanage();
    // Handles the pending expose events now, so that the area the dialog covered is redrawn before
    // the caller goes on.
    if (d->getWidget())
        XmUpdateDisplay(d->getWidget());
    return answer;
}
