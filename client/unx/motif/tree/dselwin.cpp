// The selection window frame.
#include "client/unx/motif/tree/dselwin.h"
#include <cstdio>
#include <memory>
#include <string>
#include "client/comgui/shared/dcgctrl.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/find/dcgfilter.h"
#include "client/comgui/tree/dcgfstree.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/find/dfind.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/tree/dlistdraw.h"
#include "client/unx/motif/tree/dlistview.h"
#include "client/unx/motif/tree/dobjinfo.h"
#include "client/unx/motif/tree/dtoolbar.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motpaned.h"

namespace {
// Returns a std::string by value, so text(n).c_str() is good only until the end of the full
// expression. Passing it as an argument works; keeping the pointer for later would leave it
// dangling.
std::string text(int msgno) { return dUnxTextGet(msgno); }

// Null without an application. Callers take a null store to mean no settings: the defaults are
// used on opening and nothing is written on closing.
DcgBaseDataServer *storeOf(MotifApplication *app)
{
    return app ? static_cast<DcgBaseDataServer *>(app->getBaseDataServer()) : nullptr;
}

// The directory width counts average characters, not pixels. The divider is a position on the
// pane's scale from 0 to 100.
const int DIR_WIDTH_DEFAULT = 50, DIVIDER_DEFAULT = 50;

// The default width of a file-list column by its position.
int defaultWidth(int position, int kind)
{
    // The position is tested before the kind, so the first column gets 25 characters whatever it
    // shows.
    if (position == 0)
        return 25;
    switch (kind) {
    case CG_COL_SIZE: return 16;
    case CG_COL_MGMTCLASS: return 12;
    default: return 20;
    }
}

}  // namespace

// Builds the widgets only: menu, tool bar, command row, the two views and the status row. No tree
// is known yet, so the views stay empty until initializeListboxes installs one, and a derived
// window can add to the command row in between. The copy of cfg is shallow: its strings and column
// table must outlive the frame, as the destructor still reads them.
DSelectionFrame::DSelectionFrame(MotifComponent *parent, MotifApplication *app, const DSelWindowConfig &cfg)
    : DBaseWindow(parent, app, cfg.shellName), config(cfg), application(app), tree(nullptr), menu(nullptr),
      sortEntries(), toolBar(nullptr), runButton(nullptr), estimateButton(nullptr), optionsButton(nullptr),
      commandRow(nullptr), secondRow(nullptr), paned(nullptr), treeView(nullptr), fileList(nullptr), countLabel(nullptr),
      statusLabel(nullptr), filterButton(nullptr), infoWindow(nullptr), layoutWindow(nullptr), filterEngine(nullptr),
      filterActive(0), dirWidth(DIR_WIDTH_DEFAULT), widths(), visible(), divider(DIVIDER_DEFAULT)
{
    MotifLineForm *form = getForm();
    menu = new MotifMenu(form, "menubar");
    *form += menu;
    DUnxHelp::InstallDirectHelpCallback(menu->AddMenuPulldown(15200, "res30503"));
    // Entries name no pulldown, so the order of these calls decides which menu each belongs to.
    // They carry no callback of their own either; menu_cb, set once for the whole menu below,
    // tells them apart by id.
    menu->AddMenuEntry(15201, SELWIN_CUT, nullptr, nullptr, nullptr);
    menu->AddMenuEntry(15202, SELWIN_COPY, nullptr, nullptr, nullptr);
    menu->AddMenuEntry(15203, SELWIN_PASTE, nullptr, nullptr, nullptr);
    menu->AddSeparator();
    menu->AddMenuEntry(15210, SELWIN_FIND, nullptr, nullptr, "res1005");
    menu->AddSeparator();
    menu->AddMenuEntry(15204, SELWIN_CLOSE, nullptr, nullptr, nullptr);
    DUnxHelp::InstallDirectHelpCallback(menu->AddMenuPulldown(15237, "res30503"));
    menu->AddMenuEntry(15211, SELWIN_INFO, nullptr, nullptr, "res1022");
    menu->AddSeparator();
    menu->AddMenuEntry(15238, SELWIN_SELECT, nullptr, nullptr, "res1039");
    menu->AddMenuEntry(15239, SELWIN_DESELECT, nullptr, nullptr, "res1040");
    menu->AddSeparator();
    menu->AddMenuEntry(15212, SELWIN_EXPAND, nullptr, nullptr, "res1023");
    menu->AddMenuEntry(15213, SELWIN_EXPAND_ALL, nullptr, nullptr, "res1024");
    menu->AddMenuEntry(15214, SELWIN_COLLAPSE, nullptr, nullptr, "res1025");
    menu->AddMenuEntry(15215, SELWIN_COLLAPSE_ALL, nullptr, nullptr, "res1026");
    DUnxHelp::InstallDirectHelpCallback(menu->AddMenuPulldown(15205, "res30503"));
    sortEntries[0] = menu->AddMenuEntry(15206, SELWIN_SORT_NAME, nullptr, nullptr, "res1016");
    sortEntries[1] = menu->AddMenuEntry(15207, SELWIN_SORT_SIZE, nullptr, nullptr, "res1016");
    sortEntries[2] = menu->AddMenuEntry(15208, SELWIN_SORT_DATE, nullptr, nullptr, "res1016");
    menu->AddSeparator();
    menu->AddMenuEntry(15236, SELWIN_LAYOUT, nullptr, nullptr, "res1053");
    menu->setCallback(menu_cb, this);
    // The SELWIN ids run from 0 to 19 with gaps, such as 8 and 9; an id without a widget is
    // skipped. A new entry with a higher id needs a higher bound here to get its help.
    for (int id = 0; id <= 19; id++)
        if (Widget w = menu->getWidget(id))
            DUnxHelp::InstallDirectHelpCallback(w);
    DUnxHelp::CreateHelpMenu(menu, config.helpMsg);
    for (int i = 0; i < menu->getEntryCount(); i++) {
        MotifMenuEntry *e = menu->getEntry(i);
        // Cut, copy and paste only where the window edits text.
        if ((e->id == SELWIN_CUT || e->id == SELWIN_COPY || e->id == SELWIN_PASTE) && !config.editEntries)
            e->DisableItem();
    }

    // The frame goes in as the default data, which is why the four buttons can pass null and their
    // callbacks still receive it.
    toolBar = std::make_unique<DToolBar>(form, this);
    toolBar->AddButton("tbinfo", config.infoName, info_cb, nullptr);
    toolBar->AddButton("tbmagnif", config.findName, find_cb, nullptr);
    toolBar->AddButton("tbsel", "", select_cb, nullptr);
    toolBar->AddButton("tbdesel", "", deselect_cb, nullptr);
    toolBar->Arrange();

    // addRowForm fills in commandRow, which is null until then, so it has to come before any use
    // of the row.
    form->addRowForm(commandRow, "commands");
    commandRow->addCharSpace(0.5f);
    runButton = new MotifIconTextButton(commandRow, config.runName, config.runIcon, text(config.runLabel).c_str(), app,
                                        run_cb, this);
    *commandRow += runButton;
    commandRow->addCharSpace(0.5f);
    estimateButton = new MotifIconTextButton(commandRow, "res20006", "est24", text(config.estimateLabel).c_str(), app,
                                             estimate_cb, this);
    *commandRow += estimateButton;
    if (config.optionsName) {
        commandRow->addCharSpace(0.5f);
        optionsButton = new MotifIconButton(commandRow, config.optionsName, "option24", app, options_cb, this);
        *commandRow += optionsButton;
        // Sensitive only in a window that has an options dialog.
        dSetSensitive(optionsButton, false);
    }
    if (config.secondRowName)
        form->addRowForm(secondRow, config.secondRowName);

    form->addSeparator('S');
    paned = new MotifPanedForm(form, "paned", 'R');
    *form += paned;
    // Pane 0 takes the tree view and pane 1 the file list. Each view fills its pane and is then
    // told about the other, so both must exist before the links are made.
    MotifLineForm *left = paned->getForm(0), *right = paned->getForm(1);
    treeView = new DHierArrayView(left, "res20001", app);
    *left += treeView;
    left->Arrange('R', 0);
    fileList = new DListArrayView(right, "res20002", app);
    *right += fileList;
    right->Arrange('R', 0);
    treeView->ciSetFileView(fileList);
    fileList->ciSetDirView(treeView);

    MotifLineForm *status = nullptr;
    form->addRowForm(status, "status");
    status->addCharSpace(0.6f);
    countLabel = new MotifLabel(status, "count", " ", 'L');
    *status += countLabel;
    status->addCharSpace(0.6f);
    status->addSeparator('S');
    status->addCharSpace(0.6f);
    statusLabel = new MotifLabel(status, "statusText", " ", 'L');
    *status += statusLabel;
    status->addCharSpace(0.6f);
    status->addSeparator('S');
    filterButton = new MotifIconButton(status, config.filterName, "fltoff24", app, filter_cb, this);
    *status += filterButton;
    // The status text is the item passed to Arrange here, as the paned form is for the whole
    // window below.
    status->Arrange(statusLabel);
    form->Arrange(paned);

    DUnxHelp::InstallHelpCallback(getWidget());
    setTitel(text(config.titleMsg).c_str());
    setShellIcon(config.shellIcon);
    setShellDeleteFunction(close_cb, this);
    UpdateFilterButtonStatus();
}

// The constructor arranges the tool bar and status row but leaves this row open. Call this after
// the last item is added.
void DSelectionFrame::finishCommandRow() { commandRow->Arrange(-2); }

// Undoes the greying in the constructor, for windows whose configuration names an options button.
void DSelectionFrame::enableOptionsButton() { dSetSensitive(optionsButton, true); }

// Saves the layout first, because the values are read back from the live column headers and the
// pane. Only then are the dependent windows taken down.
DSelectionFrame::~DSelectionFrame()
{
    if (DcgBaseDataServer *store = storeOf(application)) {
        int w = application->getAverageCharWidth();
        // Keeps the divisions below from dividing by zero. Widths are stored in characters, so
        // they still fit when the font changes: 112 pixels at 7 per character is written as 16.
        // The remainder is dropped, so 115 pixels is also written as 16.
        if (w < 1)
            w = 1;
        char key[160];
        DcgColumnHeaderList *dir = treeView ? treeView->ciGetColumnHeaders() : nullptr;
        DcgColHeadItem *first = nullptr;
        if (dir) {
            // The list holds its own iterator, so it must be primed before each walk. The tree
            // view's first column is the only one saved.
            dir->cgPrimeIterator();
            first = dir->cgGetNextColumn();
        }
        if (first) {
            snprintf(key, sizeof key, "%s.Dirview.Directory.Width", config.prefix);
            store->setInt(key, int(first->width) / w);
        }
        DcgColumnHeaderList *list = fileList ? fileList->ciGetColumnHeaders() : nullptr;
        if (list) {
            int i = 0;
            list->cgPrimeIterator();
            // Headers and config.columns are matched by position alone. That works because
            // initializeListboxes adds the headers in the order of the table; the walk ends with
            // the shorter of the two.
            for (DcgColHeadItem *c = list->cgGetNextColumn(); c && i < config.columnCount; c = list->cgGetNextColumn(), i++) {
                snprintf(key, sizeof key, "%s.Fileview.%s.Width", config.prefix, config.columns[i].key);
                store->setInt(key, int(c->width) / w);
                // The first column has no Visible key, since it is shown regardless when the
                // layout is read.
                if (i > 0) {
                    snprintf(key, sizeof key, "%s.Fileview.%s.Visible", config.prefix, config.columns[i].key);
                    store->setInt(key, c->visible > 0 ? 1 : 0);
                }
            }
        }
        if (paned) {
            snprintf(key, sizeof key, "%s.Doubleview.Divider", config.prefix);
            store->setInt(key, paned->getScaleValue());
        }
    }
    // The find dialog was given treeView and the layout window fileList, as plain pointers. Both
    // windows therefore go here, while the views still exist.
    ciDestroyFindDialog();
    layoutWindow.reset();
    unmanage();
    infoWindow.reset();
    toolBar.reset();
}

// Without a controller the code is dropped. The cast matters because the receiver gets an untyped
// pointer: it has to convert back to the same base class that was passed, and the address of that
// base may differ from that of the frame.
void DSelectionFrame::inform(unsigned short code)
{
    if (controller)
        controller->cgListenToInforms(code, static_cast<GuiWindow *>(this));
}

// Gives each node kind its own drawing object, even where two kinds share a class. The frame keeps
// no pointer to them. Being virtual, this lets a window install other engines, and it runs before
// the views are filled.
void DSelectionFrame::addDrawingEngines(DcgFileSystemTree *t)
{
    t->cgAddDrawingEngine(DCG_NODE_VOLUME, new DListDrawingDirectory);
    t->cgAddDrawingEngine(DCG_NODE_DIRECTORY, new DListDrawingDirectory);
    t->cgAddDrawingEngine(DCG_NODE_FILE, new DListDrawingFile);
    t->cgAddDrawingEngine(DCG_NODE_MACHINE, new DListDrawingBaseNode);
    t->cgAddDrawingEngine(DCG_NODE_LOCAL, new DListDrawingBaseNode);
    t->cgAddDrawingEngine(DCG_NODE_REMOVABLE, new DListDrawingBaseNode);
    t->cgAddDrawingEngine(DCG_NODE_NETWORK, new DListDrawingBaseNode);
}

// Takes the window from bare widgets to a filled display: tree, drawing engines, window shown,
// settings read, views filled, headers added, then callbacks and layout window. A null tree is
// stored and the rest is skipped, so the window is not shown.
void DSelectionFrame::initializeListboxes(DcgFileSystemTree *t)
{
    tree = t;
    if (!tree)
        return;
    DListDrawingInstallDeleter();
    // The flag is added to those already set, so the tree's other style flags survive.
    tree->cgSetStyleFlags(tree->cgGetStyleFlags() | DcgBaseTree::STYLE_VIEWS_ATTACHED);
    tree->cgRegisterCallback(DcgStatusBar::cgLoadTreeCallback, controller);
    addDrawingEngines(tree);
    // On first use the window shows a good part of a tree, not only the rows its natural size holds.
    Screen *screen = application ? application->getScreen() : nullptr;
    // Without an application there is no screen to measure and both sizes are passed as 0.
    manageAt(config.prefix, screen ? DBaseWindowToPixels(SELWIN_FIRST_SIZE, WidthOfScreen(screen), 1) : 0,
             screen ? DBaseWindowToPixels(SELWIN_FIRST_SIZE, HeightOfScreen(screen), 1) : 0);

    char key[160];
    DcgBaseDataServer *store = storeOf(application);
    // Joins the prefix and a suffix that starts with a dot, and hands the store the default and
    // the allowed range. Without a store the default comes back unchanged.
    auto read = [&](const char *suffix, int dflt, int lo, int hi) {
        int v = dflt;
        if (store) {
            snprintf(key, sizeof key, "%s%s", config.prefix, suffix);
            store->getInt(key, &v, dflt, lo, hi);
        }
        return v;
    };
    dirWidth = read(".Dirview.Directory.Width", DIR_WIDTH_DEFAULT, 1, 99);
    // 8 is the size of widths and visible. The loop that adds the headers has the same bound, so
    // the arrays and both loops must change together.
    for (int i = 0; i < config.columnCount && i < 8; i++) {
        std::string suffix = std::string(".Fileview.") + config.columns[i].key;
        widths[i] = read((suffix + ".Width").c_str(), defaultWidth(i, config.columns[i].kind), 1, 99);
        // The first column is forced visible without looking at the settings, which matches the
        // destructor writing no key for it.
        visible[i] = i == 0 ? 1 : read((suffix + ".Visible").c_str(), 1, 0, 1);
    }
    divider = read(".Doubleview.Divider", DIVIDER_DEFAULT, 0, 100);

    // Both views are initialized before the tree is installed in them, and the tree is installed
    // before the directory view is filled from it.
    treeView->ciInitialize(this);
    fileList->ciInitialize(this);
    paned->setScaleValue(divider);
    treeView->ciInstallDataStorage(tree);
    fileList->ciInstallDataStorage(tree);
    treeView->ciFillListFromTree();
    // The draw and click functions are static, so each view is passed as its own data.
    treeView->setDrawFunction(DHierArrayView::draw_cell_cb, treeView);
    treeView->setClickFunction(DHierArrayView::click_cell_cb, treeView);
    fileList->setDrawFunction(DListArrayView::draw_cell_cb, fileList);
    fileList->setClickFunction(DListArrayView::click_cell_cb, fileList);

    // Turns stored characters into pixels, with 7 per character when there is no application. A
    // SIZE column at its default of 16 becomes 112 pixels wide.
    int w = application ? application->getAverageCharWidth() : 7;
    for (int i = 0; i < config.columnCount && i < 8; i++) {
        const DSelColumn &c = config.columns[i];
        DcgColHeadItem *item = new DcgColHeadItem(text(c.title).c_str(), unsigned(widths[i] * w), HV_SORT_ASCENDING,
                                                  c.kind, 1);
        // Only later columns can be hidden; the first keeps the state its constructor gave it.
        if (i > 0)
            item->visible = visible[i] > 0 ? 1 : 0;
        fileList->ciAddColHeader(item);
    }
    fileList->ciForceSizeRecalc();
    // The tree view has this single column, and its width is the one the destructor saves for the
    // directory view.
    treeView->ciAddColHeader(new DcgColHeadItem(text(15106).c_str(), unsigned(dirWidth * w), HV_SORT_ASCENDING,
                                                CG_COL_NAME, 1));
    treeView->ciForceSizeRecalc();

    // A newly installed tree starts unfiltered, so the flag is cleared before the filter icon is
    // chosen below.
    filterActive = 0;
    UpdateSortMenu();
    UpdateObjectDisplay();
    UpdateFilterButtonStatus();
    // Registered only now, so changes reported during the filling above never reached
    // FileViewModified. The direct calls to the update methods just before make up for that.
    treeView->ciSetModifiedCallback(fileview_modified_cb, this);
    fileList->ciSetModifiedCallback(fileview_modified_cb, this);
    // Has to follow the header loop, because the layout window builds its fields from the columns
    // present when it is constructed. The tree view is passed as null, so only the file list's
    // columns can be edited there.
    layoutWindow = std::make_unique<DLayoutWindow>(this, application, nullptr, fileList);
    layoutWindow->setTitel(text(config.layoutTitle).c_str());
    SetButtonSensitivity();
    treeView->Refresh();
    treeView->RefreshColumn();
    fileList->RefreshColumn();
}

// Handles two codes itself and returns 0 for them; the others go on to the controller, or yield 0
// without one. A moved highlight refills the information window only while it is showing, so
// moving it does not open the window.
int DSelectionFrame::ciListenToInforms(unsigned short code, void *data)
{
    switch (code) {
    case INFORM_HIGHLIGHT:
        if (infoWindow && infoWindow->isManaged())
            HandleInfoButton();
        return 0;
    case 4100:
        SetButtonSensitivity();
        return 0;
    default:
        return controller ? controller->cgListenToInforms(code, data) : 0;
    }
}

// A null text blanks the status line.
void DSelectionFrame::ciStatusMessage(char *t)
{
    DGuiUtil::ciSetStaticText(statusLabel, t ? t : "");
    if (application)
        application->Update(2);
}

void DSelectionFrame::ciUpdateFilterStatusButton(int active)
{
    filterActive = active ? 1 : 0;
    UpdateFilterButtonStatus();
}

// Called when either view reports a change. Marking matters to the run and estimate buttons,
// refilling to the object count and sorting to the menu marks; other items need nothing here.
void DSelectionFrame::FileViewModified(int item)
{
    switch (item) {
    case VIEW_SORTED: UpdateSortMenu(); break;
    case VIEW_MARKED:
    case VIEW_UNMARKED: SetButtonSensitivity(); break;
    case VIEW_REFILLED: UpdateObjectDisplay(); break;
    default: break;
    }
}

// The root's selection state stands for the whole tree, so no walk over the nodes is needed.
// Without a tree or a root both buttons are greyed.
void DSelectionFrame::SetButtonSensitivity()
{
    void *root = tree ? tree->cgGetRoot() : nullptr;
    bool any = root && tree->cgGetSelectionState(root) != SEL_NONE;
    dSetSensitive(runButton, any);
    dSetSensitive(estimateButton, any);
}

// The count is the number of cells in the file list, 0 while there is no list. snprintf cuts a
// text that is too long for the buffer.
void DSelectionFrame::UpdateObjectDisplay()
{
    char t[300];
    snprintf(t, sizeof t, "%d %s", fileList ? fileList->getNumberOfCells() : 0, text(15786).c_str());
    DGuiUtil::ciSetStaticText(countLabel, t);
}

void DSelectionFrame::UpdateFilterButtonStatus()
{
    if (!filterButton)
        return;
    // On, a click shows every file again; off, it opens the find dialog.
    filterButton->setNormalIcon(filterActive ? "filton24" : "fltoff24");
}

// Each of the three entries is set on every call, so the mark of the previous order goes away. A
// list sorted by SORT_ACCESSED marks the date entry, although choosing that entry sorts by
// SORT_MODIFIED.
void DSelectionFrame::UpdateSortMenu()
{
    int state = fileList ? fileList->ciGetSortState() : 0;
    // The server's date (restore and retrieve) is a date too.
    bool on[3] = {state == SORT_NAME, state == SORT_SIZE,
                  state == SORT_CREATED || state == SORT_MODIFIED || state == SORT_ACCESSED ||
                      state == SORT_BACKUP_DATE};
    for (int i = 0; i < 3; i++)
        if (sortEntries[i])
            sortEntries[i]->EnableIndicator(on[i] ? 1 : 0, on[i] ? 1 : 0);
}

void DSelectionFrame::SortFiles(int item)
{
    fileList->ciSortItems(DSortNodeSortingItem(item));
    UpdateSortMenu();
}

// A highlight in the tree view wins over one in the file list. With none in either, an existing
// window is brought up empty, but no window is created just to show nothing.
void DSelectionFrame::HandleInfoButton()
{
    DcgBaseNode *data = treeView->ciGetHighlightedData();
    void *node = nullptr;
    if (data) {
        node = treeView->ciGetHighlightedItem();
    } else {
        data = fileList->ciGetHighlightedData();
        node = data ? fileList->ciGetHighlightedItem() : nullptr;
    }
    if (data) {
        // The create call also shows the window, so only a window that already exists needs
        // manage. The tree is left out here because ciSetData supplies it each time.
        if (!infoWindow)
            infoWindow.reset(DObjInformation::ciCreateObjInformation(this, this, nullptr));
        else
            infoWindow->manage();
        infoWindow->ciSetData(data, node, tree);
    } else if (infoWindow) {
        infoWindow->manage();
        infoWindow->ciSetData(nullptr, nullptr, nullptr);
    }
}

void DSelectionFrame::HandleFindButton()
{
    if (!tree)
        return;
    // The dialog is built once and then shown again. Without a filter engine it cannot be built,
    // and the click has no effect.
    if (!findDialog) {
        if (!filterEngine)
            filterEngine = tree->cgGetFilterEngine();
        if (!filterEngine)
            return;
        findDialog.reset(DFindDialog::ciCreateFindDialog(this, this, filterEngine));
    } else {
        findDialog->manage();
    }
    // The search starts at the highlighted directory, else at the one the file list shows.
    void *start = treeView->ciGetHighlightedItem();
    if (!start)
        start = fileList->ciGetCachedTreeIndex();
    if (!start)
        start = tree->cgGetRoot();
    // The start is set on every Find, also for a dialog that already existed, since the highlight
    // may have moved. With no start node at all, row 0 is passed.
    findDialog->ciSetDirListbox(treeView, unsigned(start ? treeView->ciRowOfNode(start) : 0));
    findDialog->ciSetStartNode(start);
}

void DSelectionFrame::ciDestroyFindDialog()
{
    findDialog.reset();
}

// Turning the filter off happens here at once. Turning it on does not: this branch only opens the
// dialog, and filterActive changes when ciUpdateFilterStatusButton is called.
void DSelectionFrame::HandleFilterStatusButton()
{
    if (filterActive) {
        // The filter may have been reported active before HandleFindButton ever fetched the
        // engine, so it is fetched here if needed. It is reset before the list, so that the list
        // does not start over with the old filter.
        if (!filterEngine && tree)
            filterEngine = tree->cgGetFilterEngine();
        if (filterEngine)
            filterEngine->cgReset();
        fileList->Reset();
        filterActive = 0;
        UpdateFilterButtonStatus();
    } else {
        HandleFindButton();
    }
}

// Takes ids from the menu and from the tool bar's select and deselect buttons. Selecting and
// deselecting address both views, without asking which holds the highlight. Ids not listed fall
// through to the help menu's handler.
void DSelectionFrame::HandleMenu(int id)
{
    switch (id) {
    case SELWIN_CUT: DoCut(); break;
    case SELWIN_COPY: DoCopy(); break;
    case SELWIN_PASTE: DoPaste(); break;
    case SELWIN_FIND: HandleFindButton(); break;
    case SELWIN_CLOSE: HandleCancelButton(); break;
    case SELWIN_INFO: HandleInfoButton(); break;
    case SELWIN_SELECT:
        treeView->ciDoSelectFile();
        fileList->ciDoSelectFile();
        break;
    case SELWIN_DESELECT:
        treeView->ciDoDeselectFile();
        fileList->ciDoDeselectFile();
        break;
    case SELWIN_EXPAND: treeView->ciDoExpandHighlighted(false); break;
    case SELWIN_EXPAND_ALL: treeView->ciDoExpandHighlighted(true); break;
    case SELWIN_COLLAPSE: treeView->ciDoCollapseHighlighted(false); break;
    case SELWIN_COLLAPSE_ALL: treeView->ciDoCollapseHighlighted(true); break;
    case SELWIN_SORT_NAME: SortFiles(SORT_NAME); break;
    case SELWIN_SORT_SIZE: SortFiles(SORT_SIZE); break;
    case SELWIN_SORT_DATE: SortFiles(SORT_MODIFIED); break;
    case SELWIN_LAYOUT:
        // Null until initializeListboxes has run with a tree; choosing the entry before that does
        // nothing.
        if (layoutWindow)
            layoutWindow->Popup();
        break;
    default: DUnxHelp::HandleMenuEntry(this, id, config.helpKey); break;
    }
}

// The callbacks from here on are static because Xt calls plain functions. The data of each is the
// frame pointer registered with the widget, cast back to the same type.
void DSelectionFrame::run_cb(Widget, XtPointer d, XtPointer) { static_cast<DSelectionFrame *>(d)->HandleRunButton(); }
void DSelectionFrame::estimate_cb(Widget, XtPointer d, XtPointer)
{
    static_cast<DSelectionFrame *>(d)->HandleEstimateButton();
}
void DSelectionFrame::info_cb(Widget, XtPointer d, XtPointer) { static_cast<DSelectionFrame *>(d)->HandleInfoButton(); }
void DSelectionFrame::find_cb(Widget, XtPointer d, XtPointer) { static_cast<DSelectionFrame *>(d)->HandleFindButton(); }
void DSelectionFrame::select_cb(Widget, XtPointer d, XtPointer) { static_cast<DSelectionFrame *>(d)->HandleMenu(SELWIN_SELECT); }
void DSelectionFrame::deselect_cb(Widget, XtPointer d, XtPointer)
{
    static_cast<DSelectionFrame *>(d)->HandleMenu(SELWIN_DESELECT);
}
void DSelectionFrame::filter_cb(Widget, XtPointer d, XtPointer)
{
    static_cast<DSelectionFrame *>(d)->HandleFilterStatusButton();
}
void DSelectionFrame::options_cb(Widget, XtPointer d, XtPointer)
{
    static_cast<DSelectionFrame *>(d)->HandleOptionsButton();
}
void DSelectionFrame::menu_cb(Widget, XtPointer d, XtPointer call)
{
    // The call data points to the id of the chosen entry; a call without it is ignored.
    if (call)
        static_cast<DSelectionFrame *>(d)->HandleMenu(*static_cast<int *>(call));
}
// Closing through the window manager takes the same path as the Close entry: the controller is
// informed, and the frame does not destroy itself.
void DSelectionFrame::close_cb(Widget, XtPointer d, XtPointer) { static_cast<DSelectionFrame *>(d)->HandleCancelButton(); }
void DSelectionFrame::fileview_modified_cb(void *w, DArrayView_ModifiedItem item)
{
    static_cast<DSelectionFrame *>(w)->FileViewModified(item);
}
