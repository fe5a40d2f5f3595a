// The find results window: the matched files, their marks, sorting, details and the way back to the find dialog.
#include "client/unx/motif/find/dfindres.h"
#include <cstdio>
#include <memory>
#include <vector>
#include "client/comgui/find/dcgfilter.h"
#include "client/comgui/tree/dcgfstree.h"
#include "client/comgui/find/dcgmatches.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/find/dfind.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/tree/dlistview.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/tree/dobjinfo.h"
#include "client/unx/motif/tree/dtoolbar.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/tree/lists/dsortkey.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "common/nls/nlmsg.h"

namespace {
// Shows the files that a search has flagged as matches in the tree and lets the user sort, mark
// and inspect them. The find dialog hands over its views and then the engine; ciSetFilterEngine
// installs the tree, and FillListbox collects the flagged nodes below the start node, sorts them
// and inserts the rows. Sorting by menu or by column header ends in SortFiles, which fills the
// list again. Changed marks go to the owning window as inform 4100. Closing clears the match flags
// and hides the window, so the dialog can reuse it.
int resultsTitle(int operation)
{
    switch (operation) {
    case FUNC_BACKUP:
    case FUNC_BACKUP_1: return 15800;
    case FUNC_ARCHIVE: return 15802;
    case FUNC_ARCHIVE_DELETE: return 15810;
    case FUNC_RESTORE: return 15801;
    case FUNC_RETRIEVE: return 15803;
    default: return 0;
    }
}

// -1 means no engine or no tree. resultsTitle has no case for it and gives 0, so the window title
// is then left alone.
int operationOf(DcgFilterEngine *e)
{
    DcgFileSystemTree *t = e ? e->cgGetBaseTree() : nullptr;
    return t ? int(t->cgGetFuncState()) : -1;
}
}  // namespace

DFindResults::DFindResults(MotifComponent *parent, DcgFilterEngine *e)
    : DBaseWindow(parent, dApplication(), "res3200"), finder(nullptr), engine(e), tree(nullptr), startNode(nullptr),
      owningWindow(nullptr), layoutWindow(nullptr), dirView(nullptr), listView(nullptr), infoWindow(nullptr),
      toolBar(nullptr), rowCount(0), sorter(), sortMode{0, SORT_NAME}, application(dApplication()), menu(nullptr),
      nameSortEntry(nullptr), dateSortEntry(nullptr), sizeSortEntry(nullptr), countLabel(nullptr)
{
    MotifLineForm *form = getForm();
    menu = new MotifMenu(form, "menubar");
    *form += menu;
    DUnxHelp::InstallDirectHelpCallback(menu->AddMenuPulldown(15200, "res30503"));
    menu->AddMenuEntry(15201, 0, nullptr, nullptr, nullptr);
    menu->AddMenuEntry(15202, 1, nullptr, nullptr, nullptr);
    menu->AddMenuEntry(15203, 2, nullptr, nullptr, nullptr);
    menu->AddSeparator();
    menu->AddMenuEntry(15210, FINDRES_FIND, nullptr, nullptr, "res1005");
    menu->AddSeparator();
    menu->AddMenuEntry(15204, FINDRES_CLOSE, nullptr, nullptr, nullptr);
    DUnxHelp::InstallDirectHelpCallback(menu->AddMenuPulldown(15237, "res30503"));
    menu->AddMenuEntry(15211, FINDRES_INFO, nullptr, nullptr, "res1022");
    menu->AddSeparator();
    menu->AddMenuEntry(15238, FINDRES_MARK, nullptr, nullptr, "res1039");
    menu->AddMenuEntry(15239, FINDRES_UNMARK, nullptr, nullptr, "res1040");
    DUnxHelp::InstallDirectHelpCallback(menu->AddMenuPulldown(15205, "res30503"));
    nameSortEntry = menu->AddMenuEntry(15206, FINDRES_SORT_NAME, nullptr, nullptr, "res1016");
    sizeSortEntry = menu->AddMenuEntry(15207, FINDRES_SORT_SIZE, nullptr, nullptr, "res1016");
    dateSortEntry = menu->AddMenuEntry(15208, FINDRES_SORT_DATE, nullptr, nullptr, "res1016");
    menu->AddSeparator();
    menu->AddMenuEntry(15236, FINDRES_LAYOUT, nullptr, nullptr, "res1053");
    menu->setCallback(MenuCb, this);
    // Entries are looked up by id, not by position, and an id without a widget is skipped.
    for (int id = 0; id <= 11; id++)
        if (Widget w = menu->getWidget(id))
            DUnxHelp::InstallDirectHelpCallback(w);
    DUnxHelp::CreateHelpMenu(menu, 15241);
    // Walks the finished menu, after the help entries have been added, and goes by id because
    // separators and pulldowns shift the positions.
    for (int i = 0; i < menu->getEntryCount(); i++) {
        MotifMenuEntry *entry = menu->getEntry(i);
        // Cut, copy and paste have nothing to work on here.
        if (entry->id >= 0 && entry->id <= 2)
            entry->DisableItem();
    }

    toolBar = std::make_unique<DToolBar>(form, this);
    toolBar->AddButton("tbinfo", "res2700", InfoButtonCb, nullptr);
    toolBar->AddButton("tbmagnif", "res2900", FindButtonCb, nullptr);
    toolBar->AddButton("tbsel", "", SelectButtonCb, nullptr);
    toolBar->AddButton("tbdesel", "", DeselectButtonCb, nullptr);
    toolBar->Arrange();

    MotifLineForm *row = dAddRow(form, "count");
    row->addSpace(2);
    countLabel = dAddText(row, "res2900", "mmmmmmmmmmmmm", 'L');
    row->addSpace(2);
    row->Arrange(countLabel);
    form->addSeparator('S');

    listView = new DListArrayView(form, "res3200", application);
    *form += listView;
    listView->ciInitialize(this);
    listView->setDrawFunction(DListArrayView::draw_path_cell_cb, listView);
    listView->setClickFunction(DListArrayView::click_cell_cb, listView);
    // Column widths are given in characters and turned into pixels here. With the fallback of 7,
    // the name column's 40 characters make 280 pixels.
    int w = application ? application->getAverageCharWidth() : 7;
    struct Col {
        int title = 0, width = 0, kind = 0;
    } cols[8] = {{15101, 40, CG_COL_NAME}, {15106, 80, CG_COL_SECOND_TEXT}, {15102, 16, CG_COL_SIZE},
                 {15103, 20, CG_COL_MODIFIED}, {15109, 20, CG_COL_ACCESSED}};
    // Five columns are fixed. Restore and retrieve each add a date column before the management
    // class, so there are seven columns for them and six otherwise, within the eight places of the
    // table. The choice is made once, here: ciSetFilterEngine does not rebuild the columns.
    int n = 5;
    int op = operationOf(engine);
    if (op == FUNC_RESTORE)
        cols[n++] = {15107, 20, CG_COL_DATE};
    else if (op == FUNC_RETRIEVE)
        cols[n++] = {15108, 20, CG_COL_DATE};
    cols[n++] = {15105, 12, CG_COL_MGMTCLASS};
    for (int i = 0; i < n; i++)
        listView->ciAddColHeader(new DcgColHeadItem(dUnxTextGet(cols[i].title), unsigned(cols[i].width * w),
                                                    HV_SORT_ASCENDING, cols[i].kind, 1));
    listView->ciForceSizeRecalc();
    listView->ciSetModifiedCallback(FileviewModifiedCb, this);
    form->Arrange(listView);
    // The list's own sort state is the starting point, so that the first fill, the menu marks and
    // the column header agree.
    sortMode.direction = listView->ciGetSortReverse();
    sortMode.sortItem = listView->ciGetSortState();
    UpdateSortMenu();

    MotifDialogBoxActionArea *area = getActionArea();
    // Close doubles as the cancel button, and the shell's close below is given the same callback,
    // so both clear the match flags.
    area->setCancelButton(area->AddButton("res1041", 15377, CloseButtonCb, this, 1));
    area->setDefaultButton(0);
    area->Arrange();
    setShellDeleteFunction(CloseButtonCb, this);
    DUnxHelp::InstallHelpCallback(getWidget());
    setWMStyle(1, 1, 1, 1);
    setShellIcon("magnif");
    // Created after the loop above because it is handed the list's column headers. Its changes
    // come back through RefreshLayoutCb.
    layoutWindow = std::make_unique<DLayoutWindow>(this, application, listView->ciGetColumnHeaders(), 15809, 15808, 0,
                                                   RefreshLayoutCb, this, "res3440", "res3441");
}

// The window is shown still empty. The caller owns it and has to follow with ciSetFinder,
// ciSetDirListbox and ciSetFilterEngine, the last of which brings the rows.
DFindResults *DFindResults::ciCreateFindResults(MotifComponent *, DBaseWindow *owning, DcgFilterEngine *e)
{
    DFindResults *w = new DFindResults(dApplication(), e);
    w->owningWindow = owning;
    w->manageAt("FindResults");
    return w;
}

DFindResults::~DFindResults()
{
    unmanage();
    infoWindow.reset();
    // Released while the list whose column headers it was given still exists.
    layoutWindow.reset();
    if (dirView) {
        // The directory and file views hold pointers to this window's list and may go on living
        // after it, so the links are cut here. For the same reason dirView must still be valid at
        // this point.
        dirView->ciSetConnectedViews(nullptr, nullptr);
        if (DListArrayView *files = dirView->ciGetFileView())
            files->ciSetConnectedViews(nullptr, nullptr);
    }
    toolBar.reset();
}

int DFindResults::ciListenToInforms(unsigned short code, void *)
{
    // When the highlight moves, an info window on screen follows to the new file. A closed one
    // stays closed: without the isManaged test, HandleInfoButton would bring it back.
    if (code == INFORM_HIGHLIGHT && infoWindow && infoWindow->isManaged())
        HandleInfoButton();
    return 0;
}

// Links the results list with the directory view and, if there is one, its file view, in both
// directions. A null view clears the links of the list.
void DFindResults::ciSetDirListbox(DHierArrayView *view)
{
    dirView = view;
    if (!view) {
        listView->ciSetConnectedViews(nullptr, nullptr);
        return;
    }
    view->ciSetConnectedViews(listView, nullptr);
    if (DListArrayView *files = view->ciGetFileView()) {
        files->ciSetConnectedViews(listView, nullptr);
        listView->ciSetConnectedViews(view, files);
    } else {
        listView->ciSetConnectedViews(view, nullptr);
    }
}

void DFindResults::ciSetFilterEngine(DcgFilterEngine *e)
{
    // The order matters: the list needs its tree before rows go in, and FillListbox reads both
    // tree and startNode. The find dialog comes here after every successful search, even with the
    // same engine, to have the rows rebuilt.
    engine = e;
    tree = e ? e->cgGetBaseTree() : nullptr;
    listView->ciInstallDataStorage(tree);
    startNode = e ? e->cgGetStartNode() : nullptr;
    FillListbox();
    if (int title = resultsTitle(operationOf(e)))
        setTitel(title);
}

void DFindResults::FillListbox()
{
    listView->DeleteAllItems();
    // The vector is a member reused by every fill, so the nodes of the last one are dropped before
    // the new matches are collected.
    sorter.clear();
    dcgCollectMatches(tree, startNode, sorter);
    dsortLinks(tree, sortMode, sorter);
    listView->startAdding();
    listView->InsertRowList(sorter.data(), int(sorter.size()));
    listView->endAdding();
    // Taken from the list itself, so the text below counts the rows really shown.
    rowCount = listView->getNumberOfCells();
    char dir[FILTER_PATH_SIZE] = "";
    if (engine)
        engine->cgGetStartDir(dir, 0);
    // A very long start directory is cut at the end of the line's room.
    char text[FIND_LINE_SIZE];
    // One match has its own wording, which takes only the directory. Any other count, 0 included,
    // goes through the second text with the number before the directory.
    if (rowCount == 1)
        nlsnprintf(text, sizeof text, 15804, dir);
    else
        nlsnprintf(text, sizeof text, 15805, rowCount, dir);
    DGuiUtil::ciSetStaticText(countLabel, text);
    listView->Refresh();
}

// The direction is read back from the list, so the list has to know about the new sorting before
// this is called; MenuSelected calls ciSortItems first for that reason. The rows are then
// collected and sorted anew.
void DFindResults::SortFiles(DSortNodeSortingItem item)
{
    sortMode.direction = listView->ciGetSortReverse();
    sortMode.sortItem = item;
    UpdateSortMenu();
    FillListbox();
}

void DFindResults::UpdateSortMenu()
{
    if (!listView)
        return;
    int s = sortMode.sortItem;
    // Any of the four date keys ticks the one date entry, so sorting by last access from a column
    // header still shows as date. A key outside these groups leaves all three entries unticked.
    bool on[3] = {s == SORT_NAME, s == SORT_SIZE,
                  s == SORT_CREATED || s == SORT_MODIFIED || s == SORT_ACCESSED || s == SORT_BACKUP_DATE};
    MotifMenuEntry *e[3] = {nameSortEntry, sizeSortEntry, dateSortEntry};
    for (int i = 0; i < 3; i++)
        if (e[i])
            e[i]->EnableIndicator(on[i] ? 1 : 0, on[i] ? 1 : 0);
}

void DFindResults::RefreshAll()
{
    // The cell width has to equal the sum of the columns, so it is added up again after a layout
    // change. The constructor's widths for a backup come to 188 characters, or 1316 pixels at 7
    // each.
    int width = 0;
    if (DcgColumnHeaderList *cols = listView->ciGetColumnHeaders()) {
        cols->cgPrimeIterator();
        for (DcgColHeadItem *c = cols->cgGetNextColumn(); c; c = cols->cgGetNextColumn())
            width += int(c->width);
    }
    listView->setCellWidth(width);
    listView->Refresh();
    listView->RefreshColumn();
}

void DFindResults::RefreshLayoutCb(void *w) { static_cast<DFindResults *>(w)->RefreshAll(); }

// Uses a vector of its own instead of sorter, so the nodes behind the displayed rows stay in
// place.
void DFindResults::UnsetMatches(void *node)
{
    std::vector<void *> files;
    dcgCollectMatches(tree, node, files);
    // Cleared once the walk is done: the walk follows the flags.
    for (void *p : files)
        tree->cgSetMatch(p, 0);
}

void DFindResults::ToggleSelection(void *node)
{
    std::vector<void *> files;
    dcgCollectMatches(tree, node, files);
    // Each file is switched by its own state, so a mixed set stays mixed: SEL_ALL becomes
    // SEL_NONE, and every other state becomes SEL_ALL.
    for (void *p : files)
        tree->cgSetSelectionState(p, tree->cgGetSelectionState(p) == SEL_ALL ? SEL_NONE : SEL_ALL, 1);
}

void DFindResults::inform4100()
{
    if (owningWindow)
        owningWindow->ciListenToInforms(4100, this);
}

void DFindResults::HandleToggleButton()
{
    // Covers every match below the start node, whatever is highlighted. The same nodes can be on
    // show in the directory and file views, so these are redrawn too before the owner is told.
    ToggleSelection(engine ? engine->cgGetStartNode() : startNode);
    listView->Refresh();
    if (dirView) {
        dirView->Refresh();
        if (DListArrayView *files = dirView->ciGetFileView())
            files->Refresh();
    }
    inform4100();
}

// Also called when the highlight moves, through ciListenToInforms. The info window is made at the
// first need and reused. With nothing highlighted an existing one is shown empty, and none is
// created.
void DFindResults::HandleInfoButton()
{
    DcgBaseNode *data = listView->ciGetHighlightedData();
    void *node = data ? listView->ciGetHighlightedItem() : nullptr;
    if (data) {
        if (!infoWindow)
            infoWindow.reset(DObjInformation::ciCreateObjInformation(this, this, nullptr));
        else
            infoWindow->manage();
        infoWindow->ciSetData(data, node, static_cast<DcgFileSystemTree *>(tree));
    } else if (infoWindow) {
        infoWindow->manage();
        infoWindow->ciSetData(nullptr, nullptr, nullptr);
    }
}

void DFindResults::HandleFindButton()
{
    if (!finder)
        return;
    // The dialog reopens at the directory these results came from. Without an engine it gets null
    // and shows the working directory.
    finder->ciSetStartNode(engine ? engine->cgGetStartNode() : nullptr);
    finder->manage();
}

void DFindResults::HandleCloseButton()
{
    // Done before hiding, so the flags of this search do not linger in the tree. Selection marks
    // are left as they are.
    UnsetMatches(engine ? engine->cgGetStartNode() : startNode);
    unmanage();
}

void DFindResults::MenuSelected(int id)
{
    switch (id) {
    case FINDRES_FIND: HandleFindButton(); break;
    case FINDRES_CLOSE: HandleCloseButton(); break;
    // ciSortItems goes first, as SortFiles takes the direction from the list. The date entry sorts
    // by modification time.
    case FINDRES_SORT_NAME: listView->ciSortItems(SORT_NAME); SortFiles(SORT_NAME); break;
    case FINDRES_SORT_SIZE: listView->ciSortItems(SORT_SIZE); SortFiles(SORT_SIZE); break;
    case FINDRES_SORT_DATE: listView->ciSortItems(SORT_MODIFIED); SortFiles(SORT_MODIFIED); break;
    case FINDRES_INFO: HandleInfoButton(); break;
    case FINDRES_LAYOUT:
        if (layoutWindow)
            layoutWindow->Popup();
        break;
    case FINDRES_MARK: listView->ciDoSelectFile(); break;
    case FINDRES_UNMARK: listView->ciDoDeselectFile(); break;
    case FINDRES_TOGGLE: HandleToggleButton(); break;
    // Ids this window does not know are passed to the help code, whose entries share this menu and
    // its callback.
    default: DUnxHelp::HandleMenuEntry(this, id, "res30006"); break;
    }
}

void DFindResults::FileviewModified(DArrayView_ModifiedItem kind)
{
    // A click on a column header arrives here with the list already switched, so its own sort
    // state is passed on. Marks set or removed in the list change the selection, which the owner
    // has to hear about.
    if (kind == VIEW_SORTED)
        SortFiles(listView->ciGetSortState());
    else if (kind == VIEW_MARKED || kind == VIEW_UNMARKED)
        inform4100();
}

void DFindResults::FileviewModifiedCb(void *w, DArrayView_ModifiedItem kind)
{
    static_cast<DFindResults *>(w)->FileviewModified(kind);
}

void DFindResults::CloseButtonCb(Widget, XtPointer d, XtPointer) { static_cast<DFindResults *>(d)->HandleCloseButton(); }
void DFindResults::InfoButtonCb(Widget, XtPointer d, XtPointer) { static_cast<DFindResults *>(d)->HandleInfoButton(); }
void DFindResults::FindButtonCb(Widget, XtPointer d, XtPointer) { static_cast<DFindResults *>(d)->HandleFindButton(); }
void DFindResults::SelectButtonCb(Widget, XtPointer d, XtPointer)
{
    // Goes through the menu's dispatcher, so the tool bar button and the menu entry stay one
    // action.
    static_cast<DFindResults *>(d)->MenuSelected(FINDRES_MARK);
}
void DFindResults::DeselectButtonCb(Widget, XtPointer d, XtPointer)
{
    static_cast<DFindResults *>(d)->MenuSelected(FINDRES_UNMARK);
}
void DFindResults::MenuCb(Widget, XtPointer d, XtPointer call)
{
    // The call data points to the id of the chosen entry; a call without it is ignored.
    if (call)
        static_cast<DFindResults *>(d)->MenuSelected(*static_cast<int *>(call));
}
