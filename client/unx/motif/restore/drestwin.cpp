// The restore selection window.
#include "client/unx/motif/restore/drestwin.h"
#include <Xm/RowColumn.h>
#include <Xm/SeparatoG.h>
#include <Xm/ToggleB.h>
#include <string>
#include "client/comgui/shared/dcgdatetm.h"
#include "client/comgui/find/dcgfilter.h"
#include "client/comgui/restore/dcgrestctl.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/tree/dlistdraw.h"
#include "client/unx/motif/tree/dlistview.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/tree/dobjinfo.h"
#include "client/unx/motif/tree/dtoolbar.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motlform.h"
#include "client/unx/motif/framework/motmenu.h"

namespace {
// Adds to the common selection frame what a restore needs: a switch between active and all
// versions, a point-in-time button with its label, and the restore options. The date, its in-use
// flag and the options belong to others; the window keeps pointers to them and lets the prompts
// change them. A changed switch or date is then reported to the controller as an inform. A tree
// comes in through ciInitializeListboxes, and ciClearListboxes has to drop it before it is freed,
// since the lists, filter, information window and find dialog all refer to it.
const DSelColumn restoreColumns[] = {
    {"Name", 15101, CG_COL_NAME},         {"Size", 15102, CG_COL_SIZE},     {"Modified", 15103, CG_COL_MODIFIED},
    {"Accessed", 15109, CG_COL_ACCESSED}, {"Backedup", 15107, CG_COL_DATE}, {"Management", 15105, CG_COL_MGMTCLASS},
};
// Informs the window handles itself.
enum { INFORM_INFO_FORGET = 3300 };
// String literals, so the pointer that getActiveIcon returns stays valid for the whole run.
const char *const ICON_ACTIVE = "tbactiv", *const ICON_INACTIVE = "tbinact";
}  // namespace

// The values go in by position, so their order has to match DSelWindowConfig. The column count is
// worked out from the array: the six entries above give 6, and an added column is counted without
// a change here.
const DSelWindowConfig DRestoreByTree::config = {
    "res21000", 15490, "rest", "RestoreWindow", "res2700", "res2900", "res21002", "rest24", 15491, 15492,
    "res21001", "res22004", true, 15246, "res30009", 15606, RESTORE_RUN, RESTORE_CLOSE, RESTORE_ESTIMATE,
    restoreColumns, int(sizeof restoreColumns / sizeof restoreColumns[0]), nullptr,
};

// The switch starts with showInactive at 0 and ICON_ACTIVE, the same pairing UpdateActiveMenu
// keeps later.
DRestoreByTree::DRestoreByTree(MotifComponent *parent, MotifApplication *app)
    : DSelectionFrame(parent, app, config), restOptions(nullptr), pitDate(nullptr), pitInUse(nullptr), pitAllowed(0),
      showInactive(0), activeButton(nullptr), pitButton(nullptr), pitLabel(nullptr), viewPulldown(nullptr),
      activeEntry(nullptr), activeIcon(ICON_ACTIVE)
{
    // The fifth tool button switches between active and all versions.
    activeButton = toolBar->AddButton(ICON_ACTIVE, "", active_cb, this);
    toolBar->Arrange();

    if (optionsButton) {
        XtAddCallback(optionsButton->getWidget(), XmNactivateCallback, options_button_cb, this);
        optionsButton->sensitive();
    }
    MotifLineForm *row = getCommandRow();
    row->addCharSpace(0.5f);
    pitButton = new MotifIconTextButton(row, "res21001", "point24", dUnxTextGet(15497), app, pit_cb, this);
    *row += pitButton;
    row->addCharSpace(0.5f);
    // The sample date only sizes the label.
    pitLabel = new MotifLabel(row, "", "12/12/1997 01:01", 'L');
    *row += pitLabel;
    finishCommandRow();

    // View menu: after the date entry, a separator and the switch.
    MotifMenuEntry *dateEntry = getSortEntry(2);
    // The menu is reached as the parent of the date entry's widget. Without that entry the switch
    // is left out of the menu and activeEntry stays null, which UpdateActiveMenu allows for; the
    // tool button still works.
    Widget pulldown = dateEntry && dateEntry->widget ? XtParent(dateEntry->widget) : nullptr;
    if (pulldown) {
        Cardinal position = 0;
        XtVaGetValues(dateEntry->widget, XmNpositionIndex, &position, nullptr);
        // Positions are counted from the date entry: if that is at 4, the separator goes to 5 and
        // the switch to 6.
        Widget separator = XmCreateSeparatorGadget(pulldown, const_cast<char *>("separator"), nullptr, 0);
        XtVaSetValues(separator, XmNpositionIndex, short(position + 1), nullptr);
        XtManageChild(separator);
        // A bare component wrapped round the existing pulldown, so that the framework's toggle
        // class can be given it as a parent.
        viewPulldown = std::make_unique<MotifComponent>("viewPulldown");
        viewPulldown->setWidget(pulldown);
        std::string label = dUnxTextGet(15209);
        std::string shown;
        // Drops the '&' marks and adds a blank at the end: a text "Show &all" would become "Show
        // all ".
        for (char c : label)
            if (c != '&')
                shown += c;
        shown += ' ';
        auto *button =
            new MotifToggleButton(viewPulldown.get(), "res1020", shown.c_str(), 0, restore_menu_cb, this, 'L');
        Widget w = button->getWidget();
        // The toggle starts without an indicator; UpdateActiveMenu passes the state on through
        // EnableIndicator.
        XtVaSetValues(w, XmNpositionIndex, short(position + 2), XmNindicatorOn, False, XmNfillOnSelect, False, nullptr);
        activeEntry = std::make_unique<MotifMenuEntry>(button, w, SELWIN_ACTIVE_INACTIVE, nullptr, nullptr, 0);
    }
}

DRestoreByTree::~DRestoreByTree()
{
    // The entry frees the toggle made under the pulldown: it goes first.
    activeEntry.reset();
    viewPulldown.reset();
}

// A null parent puts the window under the application. The caller holds the window until it passes
// it to ciDestroyRestoreByTree.
DRestoreByTree *DRestoreByTree::ciCreateRestoreByTree(MotifComponent *parent, MotifComponent *)
{
    MotifApplication *app = dApplication();
    return new DRestoreByTree(parent ? parent : app, app);
}

// Deleting null does nothing, so a null window also gives 1.
int DRestoreByTree::ciDestroyRestoreByTree(DRestoreByTree *window)
{
    delete window;
    return 1;
}

// Each node type gets an engine object of its own, even where the class is the same, so no two
// types share one.
void DRestoreByTree::addDrawingEngines(DcgFileSystemTree *t)
{
    t->cgAddDrawingEngine(DCG_NODE_VOLUME, new DListDrawingVolume);
    t->cgAddDrawingEngine(DCG_NODE_DIRECTORY, new DListDrawingDirectory);
    t->cgAddDrawingEngine(DCG_NODE_FILE, new DListDrawingFile);
    t->cgAddDrawingEngine(DCG_NODE_MACHINE, new DListDrawingBaseNode);
    t->cgAddDrawingEngine(DCG_NODE_LOCAL, new DListDrawingBaseNode);
    t->cgAddDrawingEngine(DCG_NODE_NETWORK, new DListDrawingBaseNode);
}

// Keeps the two addresses, not the values: date and flag must outlive their use here, and
// ciSetPitFields reads what they hold at the time of each call.
void DRestoreByTree::ciInitializeWindowItems(DcgDateTime *date, hvBool_t *inUse, hvBool_t allowed)
{
    pitDate = date;
    pitInUse = inUse;
    pitAllowed = allowed;
    ciSetPitFields();
}

void DRestoreByTree::ciSetPitFields()
{
    // The label falls back to one blank when the flag is null or not 1, the date is null, or its
    // string is empty.
    const char *text = " ";
    if (pitInUse && *pitInUse == 1 && pitDate)
        text = pitDate->cgGetDateTimeString();
    DGuiUtil::ciSetStaticText(pitLabel, text && text[0] ? text : " ");
    if (!pitAllowed)
        DGuiUtil::ciDisEnableButton(pitButton, 0);
}

// With primed at 0 the frame installs the tree and only this window's own state is brought into
// line afterwards. Otherwise the steps are done here: empty the lists, register callback and
// engines, attach the tree to both views, fill, then refresh.
void DRestoreByTree::ciInitializeListboxes(DcgServerFileSystemTree *t, hvBool_t primed)
{
    if (!primed) {
        initializeListboxes(t);
        UpdateActiveMenu();
        fileList->ciEnableActiveSymbol(showInactive);
        treeView->ciEnableActiveSymbol(showInactive);
        ciSetPitFields();
        SetButtonSensitivity();
        return;
    }
    // The old items go while tree still points to what they were made from, the same order as in
    // ciClearListboxes.
    fileList->ciRemoveAllItems();
    treeView->ciRemoveAllItems();
    tree = t;
    // A null tree leaves both lists empty and ends here, before anything below uses the pointer.
    if (!tree)
        return;
    // Adds one flag to those the tree already has rather than replacing them.
    tree->cgSetStyleFlags(tree->cgGetStyleFlags() | DcgBaseTree::STYLE_VIEWS_ATTACHED);
    tree->cgRegisterCallback(DcgStatusBar::cgLoadTreeCallback, controller);
    DListDrawingInstallDeleter();
    t->cgAddDrawingEngine(DCG_NODE_VOLUME, new DListDrawingVolume);
    t->cgAddDrawingEngine(DCG_NODE_DIRECTORY, new DListDrawingDirectory);
    t->cgAddDrawingEngine(DCG_NODE_FILE, new DListDrawingFile);
    t->cgAddDrawingEngine(DCG_NODE_MACHINE, new DListDrawingBaseNode);
    treeView->ciInitialize(this);
    fileList->ciInitialize(this);
    treeView->ciInstallDataStorage(tree);
    fileList->ciInstallDataStorage(tree);
    // Filling reads from the installed storage, so it follows ciInstallDataStorage.
    treeView->ciFillListFromTree();
    fileList->ciEnableActiveSymbol(showInactive);
    treeView->ciEnableActiveSymbol(showInactive);
    treeView->Refresh();
    fileList->Refresh();
    ciSetPitFields();
    // A tree without a root leaves the status bar as it is.
    if (void *root = tree->cgGetRoot())
        treeView->ciUpdateStatusBar(root);
    UpdateObjectDisplay();
    UpdateFilterButtonStatus();
    SetButtonSensitivity();
}

void DRestoreByTree::ciClearListboxes()
{
    // The items go first, then the pointer; the views are afterwards set up again with null
    // storage, so neither keeps the old tree.
    fileList->ciRemoveAllItems();
    treeView->ciRemoveAllItems();
    tree = nullptr;
    treeView->ciInitialize(this);
    treeView->ciInstallDataStorage(nullptr);
    fileList->ciInitialize(this);
    fileList->ciInstallDataStorage(nullptr);
    // Nothing of the old tree may be used once it is gone: its filter engine and the node the
    // information window shows go with it.
    filterEngine = nullptr;
    filterActive = 0;
    UpdateFilterButtonStatus();
    if (infoWindow)
        infoWindow->ciSetData(nullptr, nullptr, nullptr);
    // The find dialog, its results and its search engine all work on the old tree.
    ciDestroyFindDialog();
    SetButtonSensitivity();
}

int DRestoreByTree::ciListenToInforms(unsigned short code, void *data)
{
    if (code == INFORM_INFO_FORGET) {
        if (infoWindow)
            infoWindow->ciSetData(nullptr, nullptr, nullptr);
        // Handled here and not passed on to the frame, which gets every other code.
        return 0;
    }
    return DSelectionFrame::ciListenToInforms(code, data);
}

void DRestoreByTree::UpdateActiveMenu()
{
    if (activeEntry)
        activeEntry->EnableIndicator(1, showInactive ? 1 : 0);
    // The icon names the state in force: ICON_INACTIVE while inactive versions are shown too.
    activeIcon = showInactive ? ICON_INACTIVE : ICON_ACTIVE;
    if (activeButton)
        activeButton->setNormalIcon(activeIcon);
}

void DRestoreByTree::HandleActiveInactive(hvBool_t toggle, hvBool_t value)
{
    hvBool_t old = showInactive;
    hvBool_t wanted;
    if (toggle) {
        // Toggling turns 1 into 0 and any other value into 1.
        wanted = old != 1 ? 1 : 0;
    } else {
        // Asking for the state already in force ends here, without a question to the user or an
        // inform.
        if (value == old)
            return;
        wanted = value;
    }
    // Set before the inform goes out, so getShowInactive already gives the new state to whoever
    // asks while it is handled.
    showInactive = wanted;
    GuiPrompts *prompts = guiPrompts();
    if (prompts && prompts->alertNLS(5156, 4, nullptr) != 0) {
        // The cast picks the RestoreWindowIf base, whose address may differ from the window's own,
        // so a receiver has to take the pointer as that type.
        if (controller)
            controller->cgListenToInforms(RESTORE_TOGGLE_INACTIVE, static_cast<RestoreWindowIf *>(this));
        UpdateActiveMenu();
        return;
    }
    // Reached when the question is declined or there are no prompts. The menu is updated even so,
    // because a Motif toggle flips itself when clicked and has to be put back.
    showInactive = old;
    UpdateActiveMenu();
}

void DRestoreByTree::HandlePitRestoreButton()
{
    GuiPrompts *prompts = guiPrompts();
    if (!prompts || !pitDate || !pitInUse)
        return;
    // Any result but 0 leaves the label alone and sends no inform. On 0 the label is refreshed
    // first, then the controller is told.
    if (prompts->ciDoPitRestore(pitDate, *pitInUse, static_cast<RestoreWindowIf *>(this)) != 0)
        return;
    ciSetPitFields();
    if (controller)
        controller->cgListenToInforms(RESTORE_PIT_CHANGED, nullptr);
}

void DRestoreByTree::HandleRestoreOptionsButton()
{
    GuiPrompts *prompts = guiPrompts();
    if (!prompts || !restOptions)
        return;
    // The prompt works on a copy, which is taken over only when it returns 0, so a cancelled
    // dialog cannot leave the record half changed.
    DcgRestOptions copy = *restOptions;
    if (prompts->ciDoRestoreOptions(&copy, static_cast<RestoreWindowIf *>(this)) == 0)
        *restOptions = copy;
}

void DRestoreByTree::HandleRestoreMenu(int id)
{
    if (id == SELWIN_ACTIVE_INACTIVE)
        HandleActiveInactive(1, 0);
}

// Xt hands back the untyped pointer given at registration. It was made from a DRestoreByTree
// pointer and must be cast to exactly that: with two base classes, a cast straight to
// RestoreWindowIf could give a wrong address.
void DRestoreByTree::options_button_cb(Widget, XtPointer d, XtPointer)
{
    static_cast<DRestoreByTree *>(d)->HandleRestoreOptionsButton();
}

void DRestoreByTree::pit_cb(Widget, XtPointer d, XtPointer) { static_cast<DRestoreByTree *>(d)->HandlePitRestoreButton(); }

void DRestoreByTree::active_cb(Widget, XtPointer d, XtPointer) { static_cast<DRestoreByTree *>(d)->HandleActiveInactive(1, 0); }

void DRestoreByTree::restore_menu_cb(Widget, XtPointer d, XtPointer)
{
    static_cast<DRestoreByTree *>(d)->HandleRestoreMenu(SELWIN_ACTIVE_INACTIVE);
}
