// The find dialog: its criteria rows, Filter over the tree's engine and Search with its own engine under a progress window.
#include "client/unx/motif/find/dfind.h"
#include <Xm/Xm.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/find/dcgfilter.h"
#include "client/comgui/tree/dcgfstree.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/tree/darrview.h"
#include "client/unx/motif/find/dfindres.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/tree/dlistview.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dsetdate.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motint.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/mottext.h"
#include "common/nls/nlmsg.h"
#include "common/unx/pkint64.h"
#include "common/unx/psident.h"

namespace {
// Builds the criteria rows, moves their values to and from a filter engine, and runs the two
// operations on them. Both buttons take the same path: ciGetStartNode turns the typed directory
// into a tree node, ciPutSettings copies the rows into an engine, and that engine does the work.
// Filter uses the tree's engine and then refills the file list, while Search uses an engine the
// dialog makes at the first press and keeps. The search callback pumps events while cgDoSearch
// runs, so Stop can clear goOn and other buttons can fire; static flags turn away a nested search
// or date dialog.
int searchEngines = 0;
void (*activityHook)(DFindDialog *, unsigned int) = nullptr;

// The highest unsigned 64-bit value, 20 digits long. SizeAdjustCb relies on the length as well as
// the text: sizeof minus 1 is the digit count without the terminator.
const char LARGEST_SIZE[] = "18446744073709551615";

// Does nothing when there is no cursor object, so handlers call it without a test. A handler that
// switches the busy cursor on has to switch it off on every way out, early returns included.
void spin(hvBool_t on)
{
    if (DCursor *c = guiCursor())
        c->ciSpinCursor(on);
}

// 0 stands for no title. It is also the result for -1, the operation of a dialog without a tree:
// the heading is then blank and the window title is not set.
int titleOf(int operation)
{
    switch (operation) {
    case FUNC_BACKUP:
    case FUNC_BACKUP_1: return 15708;
    case FUNC_ARCHIVE: return 15710;
    case FUNC_ARCHIVE_DELETE: return 15743;
    case FUNC_RESTORE: return 15709;
    case FUNC_RETRIEVE: return 15711;
    default: return 0;
    }
}

// The criteria table of a kind as option-menu choices.
int choices(int kind, MenuChoicesNLS_t *out, int max)
{
    // A kind without a table gives 0 choices, and rows beyond max are dropped, so out is not
    // written past its end.
    const DcgCriteriaTable *t = DcgFilterEngine::cgGetCriteria(kind);
    int n = 0;
    for (unsigned i = 0; t && i < t->count && n < max; i++, n++)
        out[n] = {t->rows[i].msgNumber, t->rows[i].code};
    return n;
}

void fillMenu(MotifOptionMenu *menu, int kind, unsigned short selected)
{
    // The room here caps a criteria menu: from a table of ten rows only the first eight would be
    // offered. The code of each row becomes the option's id, which chosen() reads back later.
    MenuChoicesNLS_t c[8];
    int n = choices(kind, c, 8);
    DGuiUtil::ciFillPopupMenuFromMenuChoices(menu, c, uint16(n), selected);
}

int chosen(MotifOptionMenu *menu, int fallback)
{
    int id = -1;
    menu->getActualOption(nullptr, 0, &id);
    // id stays -1 when the menu reports nothing, and the fallback then applies. It applies to an
    // id of 0 too, so a criteria row with code 0 could not be told from no choice.
    return id > 0 ? id : fallback;
}

void initDate(DDateSpec &d, int titleMsg)
{
    d.dateMode = DATE_MODE_ANY;
    memset(d.dates, 0, sizeof d.dates);
    // A long translation is cut to the 40 characters that fit the title with its terminator.
    snprintf(d.title, sizeof d.title, "%s", dUnxTextGet(titleMsg));
    d.label = nullptr;
}

// A label, then the field row to the right of it.
MotifLineForm *criterionRow(MotifLineForm *form, const char *name, const char *title)
{
    MotifLineForm *row = dAddRow(form, name);
    MotifLabel *l = new MotifLabel(row, name, title, 'L');
    *row += l;
    row->addCharSpace(1);
    return row;
}
}  // namespace

int DFindDialog::ciSearchEngineCount() { return searchEngines; }
void DFindDialog::ciSetActivityHook(void (*hook)(DFindDialog *, unsigned int)) { activityHook = hook; }

// Decides whether the third date row exists. Settings are read and written under the same test,
// because without the row insDates.label stays null and the insertion dates have no place in the
// dialog.
bool DFindDialog::insertionDates() const { return operationType == FUNC_RESTORE || operationType == FUNC_RETRIEVE; }

DFindDialog::DFindDialog(MotifComponent *p, DcgFilterEngine *engine)
    : DBaseWindow(p, dApplication(), "res2900"), owningWindow(nullptr), activityWindow(nullptr), parent(p),
      filterEngine(engine), searchEngine(nullptr), resultsWindow(nullptr), goOn(0), modDates(), accDates(),
      insDates(), nameMenu(nullptr), sizeMenu(nullptr), typeMenu(nullptr), startField(nullptr), nameField(nullptr),
      ownerField(nullptr), groupField(nullptr), sizeField(nullptr), activityLabels(), dirView(nullptr), dirRow(0),
      ownerCriteria(0), operationType(-1)
{
    DcgFileSystemTree *tree = engine ? engine->cgGetBaseTree() : nullptr;
    // Read once: the rows built below depend on the operation, so a later change of the tree's
    // state does not reach this dialog.
    operationType = tree ? int(tree->cgGetFuncState()) : -1;
    // Archive always gets the owner, group and type rows; for the other operations they appear
    // only when psGetpswdA returns nonzero. When this is 0 the three widgets stay null, so every
    // use of them has to test ownerCriteria first.
    ownerCriteria = psGetpswdA() != 0 || operationType == FUNC_ARCHIVE ? 1 : 0;
    initDate(modDates, 15680);
    initDate(accDates, 15681);
    initDate(insDates, operationType == FUNC_RETRIEVE ? 15682 : 15683);

    MotifApplication *app = getApplication();
    MotifLineForm *form = getForm();
    MotifLineForm *top = dAddRow(form, "heading");
    *top += new MotifIcon(top, "search", "search", app);
    top->addSpace(4);
    int title = titleOf(operationType);
    MotifLabel *heading = dAddText(top, "heading", title ? dUnxTextGet(title) : "", 'C');
    top->Arrange(heading);
    if (title)
        setTitel(title);
    form->addSeparator('S');

    MotifLineForm *row = criterionRow(form, "res2901", dUnxTextGet(15688));
    startField = new MotifTextLine(row, "res2901", nullptr, nullptr);
    *row += startField;
    row->Arrange(startField);

    row = criterionRow(form, "res2902", dUnxTextGet(15689));
    nameMenu = new MotifOptionMenu(row, "res2902", "");
    *row += nameMenu;
    nameField = new MotifTextLine(row, "res2902", nullptr, nullptr);
    *row += nameField;
    row->Arrange(nameField);

    row = criterionRow(form, "res2903", dUnxTextGet(15690));
    sizeMenu = new MotifOptionMenu(row, "res2903", "");
    *row += sizeMenu;
    sizeField = new MotifIntField(row, "res2903", 10, 0, nullptr, nullptr);
    sizeField->setRangeCheck(1);
    // Corrects the typed text itself, since a size may be far larger than an int can hold.
    sizeField->setAdjustCB(SizeAdjustCb, this);
    *row += sizeField;
    row->Arrange(-1);

    struct DateRow {
        const char *name = nullptr;
        DDateSpec *spec = nullptr;
        XtCallbackProc cb = nullptr;
    } const dateRows[3] = {{"res2904", &modDates, SetModDateCb}, {"res2906", &accDates, SetAccDateCb},
                           {"res2908", &insDates, SetInsDateCb}};
    for (int i = 0; i < 3; i++) {
        // The insertion row is last in the table, so leaving the loop here drops just that row.
        if (i == 2 && !insertionDates())
            break;
        const DateRow &d = dateRows[i];
        row = criterionRow(form, d.name, d.spec->title);
        d.spec->label = dAddText(row, d.name, dUnxTextGet(15703), 'L');
        MotifPushButton *b = new MotifPushButton(row, d.name, 15704, d.cb, this);
        *row += b;
        row->Arrange(d.spec->label);
    }
    if (ownerCriteria) {
        form->addSeparator('S');
        row = criterionRow(form, "res2912", dUnxTextGet(15691));
        ownerField = new MotifTextLine(row, "res2912", nullptr, nullptr);
        // Remains only if there is no engine: otherwise ciGetInitialSettings, called further down,
        // replaces it with the engine's user. The group field works the same way.
        ownerField->setText("*");
        *row += ownerField;
        row->Arrange(ownerField);
        row = criterionRow(form, "res2913", dUnxTextGet(15692));
        groupField = new MotifTextLine(row, "res2913", nullptr, nullptr);
        groupField->setText("*");
        *row += groupField;
        row->Arrange(groupField);
        row = criterionRow(form, "res2914", dUnxTextGet(15693));
        typeMenu = new MotifOptionMenu(row, "res2914", "");
        *row += typeMenu;
        row->Arrange(-1);
    }
    form->Arrange(-1);

    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton("res2910", 15684, SearchButtonCb, this, 0);
    area->AddButton("res2911", 15685, FilterButtonCb, this, 0);
    area->AddButton("res1033", 15686, CancelButtonCb, this, 1);
    dAddHelpButton(area, "res2900");
    area->setDefaultButton(0);
    area->Arrange();
    // Closing the shell from the window manager takes the Cancel path, which hides the dialog and
    // keeps it for another use.
    setShellDeleteFunction(CancelButtonCb, this);

    // Has to follow the rows, as it writes into their fields, menus and labels. No search engine
    // exists yet, so the values come from the filter engine.
    ciGetInitialSettings();
    DUnxHelp::InstallHelpCallback(getWidget());
    setWMStyle(0, 0, 0, 0);
    setApplicationModal();
}

DFindDialog *DFindDialog::ciCreateFindDialog(MotifComponent *parent, DBaseWindow *owning, DcgFilterEngine *engine)
{
    DFindDialog *d = new DFindDialog(parent, engine);
    // The constructor leaves this null; it is set before manage() so that the buttons have a
    // window to report to once they can be pressed.
    d->owningWindow = owning;
    d->parent = parent;
    d->manage();
    return d;
}

DFindDialog::~DFindDialog()
{
    // Goes first, while the dialog it points back to through ciSetFinder still has its other
    // members.
    resultsWindow.reset();
    // The engine works on the tree of this dialog: a tree rebuilt takes the dialog with it.
    if (searchEngine) {
        searchEngine.reset();
        searchEngines--;
    }
}

int DFindDialog::ciListenToInforms(unsigned short code, void *)
{
    // The results window and this dialog both report with this code, and the owning window gets it
    // with the sender as data. Other codes stop here.
    if (code == 4100 && owningWindow)
        owningWindow->ciListenToInforms(4100, this);
    return 0;
}

void DFindDialog::ciSetDirListbox(DHierArrayView *view, unsigned int row)
{
    dirView = view;
    dirRow = row;
}

void DFindDialog::ciSetStartNode(void *node)
{
    char buf[FILTER_PATH_SIZE];
    // With a node, the engine is moved first and the field then shows the path the engine reports
    // for it.
    if (node && filterEngine) {
        filterEngine->cgSetStartNode(node);
        startField->setText(filterEngine->cgGetStartDir(buf, 0));
        return;
    }
    // Without a node only the text changes; the engine keeps its start node until ciGetStartNode
    // resolves the field. If the working directory can't be read, the field shows the root
    // directory.
    if (!getcwd(buf, sizeof buf))
        snprintf(buf, sizeof buf, "/");
    startField->setText(buf);
}

int DFindDialog::ciGetStartNode(DcgFilterEngine *engine)
{
    if (!engine || !engine->cgGetBaseTree())
        return 0;
    char text[FILTER_PATH_SIZE];
    startField->getText(text, sizeof text);
    // The lookup is given the engine's present start node along with the text. If it finds
    // nothing, the return below leaves both engines as they were.
    void *node = engine->cgGetBaseTree()->cgGetNodeFromDir(text, engine->cgGetStartNode());
    if (!node)
        return 0;
    // Both engines move together, because the results window collects its rows from the filter
    // engine's start node even though the search engine did the matching. filterEngine must be set
    // here; both button handlers make sure of it.
    filterEngine->cgSetStartNode(node);
    if (searchEngine)
        searchEngine->cgSetStartNode(node);
    return 1;
}

void DFindDialog::ciGetInitialSettings()
{
    // Once a search has been made its engine holds the criteria last searched for, so it is
    // preferred to the filter engine. With neither, the rows stay as they are.
    DcgFilterEngine *e = searchEngine ? searchEngine.get() : filterEngine;
    if (!e)
        return;
    unsigned char mode = NAME_MODE_ANY;
    const char *mask = e->cgGetFileMask(&mode);
    fillMenu(nameMenu, 0, mode);
    nameField->setText(mask ? mask : "");
    unsigned char sizeMode = SIZE_MODE_AT_LEAST;
    uint64 size = e->cgGetSpecSize(&sizeMode);
    fillMenu(sizeMenu, 1, sizeMode);
    char digits[32];
    snprintf(digits, sizeof digits, "%llu", (unsigned long long)size);
    // The qualified call picks the text line's own setText and hands over the digits as they are.
    // The buffer has room for the 20 digits of the largest 64-bit size.
    sizeField->MotifTextLine::setText(digits);
    char text[FIND_LINE_SIZE];
    e->cgGetModDates(&modDates.dates[0], &modDates.dates[1], &modDates.dateMode);
    DGuiUtil::ciSetStaticText(modDates.label, DateToString(&modDates, text));
    e->cgGetAccDates(&accDates.dates[0], &accDates.dates[1], &accDates.dateMode);
    DGuiUtil::ciSetStaticText(accDates.label, DateToString(&accDates, text));
    if (insertionDates()) {
        e->cgGetInsDates(&insDates.dates[0], &insDates.dates[1], &insDates.dateMode);
        DGuiUtil::ciSetStaticText(insDates.label, DateToString(&insDates, text));
    }
    if (ownerCriteria) {
        fillMenu(typeMenu, 2, e->cgGetSpecType());
        ownerField->setText(e->cgGetSpecUser());
        groupField->setText(e->cgGetSpecGroup());
    }
}

void DFindDialog::ciPutSettings(DcgFilterEngine *e)
{
    if (!e)
        return;
    char text[FILTER_PATTERN_SIZE + 1];
    nameField->getText(text, sizeof text);
    e->cgSetFileMask(text, uint8_t(chosen(nameMenu, NAME_MODE_ANY)));
    // Runs before the text is read, so that the engine gets the corrected number and not the raw
    // typing.
    sizeField->adjustNumber();
    sizeField->getText(text, sizeof text);
    int sizeMode = chosen(sizeMenu, SIZE_MODE_AT_LEAST);
    if (!text[0]) {
        // An empty field asks for nothing: at least 0 KB, whatever the mode shows.
        snprintf(text, sizeof text, "0");
        sizeMode = SIZE_MODE_AT_LEAST;
    }
    // By now the text is never empty. A blank field with another mode in the menu arrives as "0"
    // with SIZE_MODE_AT_LEAST, so it excludes no file by size.
    e->cgSetSpecSize(ChtoI64(text, 10), uint8_t(sizeMode));
    e->cgSetModDates(&modDates.dates[0], &modDates.dates[1], modDates.dateMode);
    e->cgSetAccDates(&accDates.dates[0], &accDates.dates[1], accDates.dateMode);
    if (insertionDates())
        e->cgSetInsDates(&insDates.dates[0], &insDates.dates[1], insDates.dateMode);
    if (ownerCriteria) {
        // Under the same test as the rows, since the menu and both fields are null otherwise.
        e->cgSetSpecType(uint16_t(chosen(typeMenu, TYPE_ALL)));
        ownerField->getText(text, sizeof text);
        e->cgSetSpecUser(text);
        groupField->getText(text, sizeof text);
        e->cgSetSpecGroup(text);
    }
}

char *DFindDialog::DateToString(DDateSpec *spec, char *out)
{
    // Both dates are formatted whatever the mode, and the switch picks the parts it needs: a
    // single day uses d1 without its time, a range uses all four texts, and DATE_MODE_ANY uses
    // none.
    char d1[DATE_TEXT_SIZE] = "", t1[DATE_TEXT_SIZE] = "", d2[DATE_TEXT_SIZE] = "", t2[DATE_TEXT_SIZE] = "";
    dateFmt(&spec->dates[0], d1, t1);
    dateFmt(&spec->dates[1], d2, t2);
    switch (spec->dateMode) {
    case DATE_MODE_ANY: nlsnprintf(out, FIND_LINE_SIZE, 15703); break;
    case DATE_MODE_BEFORE: nlsnprintf(out, FIND_LINE_SIZE, 15732, d1, t1); break;
    case DATE_MODE_AFTER: nlsnprintf(out, FIND_LINE_SIZE, 15733, d1, t1); break;
    case DATE_MODE_DAY: nlsnprintf(out, FIND_LINE_SIZE, 15731, d1); break;
    case DATE_MODE_BETWEEN: nlsnprintf(out, FIND_LINE_SIZE, 15734, d1, t1, d2, t2); break;
    default: break;
    }
    return out;
}

// Edits the text in place and never needs more room than it already takes. "-5" holds at least two
// bytes, enough for "0" and its terminator. A text of 20 or more characters occupies at least 21
// bytes, just what the largest size needs. The test is on length alone, so 10000000000000000000
// also becomes 18446744073709551615.
void DFindDialog::SizeAdjustCb(char *text, void *)
{
    if (!text)
        return;
    if (strchr(text, '-'))
        snprintf(text, 2, "0");
    else if (strlen(text) >= sizeof LARGEST_SIZE - 1)
        memcpy(text, LARGEST_SIZE, sizeof LARGEST_SIZE);
}

int DFindDialog::HandleSetDateButton(DDateSpec *spec)
{
    // Shared by all find dialogs, not kept per dialog: a second press that arrives while the call
    // below is still running returns -1 and leaves its spec alone.
    static bool open = false;
    if (open || !spec)
        return -1;
    open = true;
    // Works directly on the dates and mode of spec, which is why the label is rebuilt from spec
    // afterwards.
    DSetDateDialog::ciDoSetDateDialog(this, spec->dates, spec->title, &spec->dateMode);
    open = false;
    char text[FIND_LINE_SIZE];
    DGuiUtil::ciSetStaticText(spec->label, DateToString(spec, text));
    return 0;
}

void DFindDialog::HandleFilterButton()
{
    spin(1);
    DcgFileSystemTree *tree = filterEngine ? filterEngine->cgGetBaseTree() : nullptr;
    // A start directory the tree can't resolve ends the operation before any criterion or row has
    // changed.
    if (!tree || !ciGetStartNode(filterEngine)) {
        msgAlertBoxNLS(15717, 3, nullptr);
        spin(0);
        return;
    }
    void *root = tree->cgGetRoot();
    // Asked only when something in the tree is selected, and only the answer 1 goes on. The
    // criteria are stored after this point, so declining leaves those of the engine untouched.
    if (root && tree->cgGetSelectionState(root) != SEL_NONE && msgAlertBoxNLS(15719, 4, nullptr) != 1) {
        spin(0);
        return;
    }
    ciPutSettings(filterEngine);
    DListArrayView *fileView = dirView ? dirView->ciGetFileView() : nullptr;
    void *index = nullptr, *handle = nullptr;
    if (fileView) {
        // Taken before the rows are removed and used after the filter has run, to list the same
        // directory again under the new criteria. When there is no index, the file list stays
        // empty.
        index = fileView->ciGetCachedTreeIndex();
        handle = fileView->ciGetCachedTreeHandle();
        fileView->ciRemoveAllItems();
        fileView->Refresh();
    }
    unmanage();
    void *start = filterEngine->cgGetStartNode();
    if (!tree->cgIsNodeLoaded(start)) {
        // The load applies the criteria as it reads: no second pass.
        tree->cgLoadNode(start, 1, 0);
    } else {
        char dir[FILTER_PATH_SIZE];
        MessageSpec_t m{};
        // Points into dir, so the buffer has to live until the status message has been written.
        m.arg = filterEngine->cgGetStartDir(dir, 0);
        if (owningWindow)
            DcgStatusBar::cgCustomMessage(static_cast<GuiWindow *>(owningWindow), MSG_LOADED, &m);
        spin(1);
        filterEngine->cgDoFilter(nullptr);
    }
    if (dirView) {
        dirView->ciUpdateStatusBar(nullptr);
        dirView->Refresh();
    }
    if (fileView && index)
        fileView->ciAddItemsFromDir(index, handle);
    // Through the busy cursor's own switch, so that it knows the cursor is back to normal and
    // the next operation shows it again.
    spin(0);
}

// Only hides the dialog: the rows, the search engine and the results window all survive, and the
// next manage() shows the dialog as it was left.
void DFindDialog::HandleCancelButton() { unmanage(); }

void DFindDialog::CreateSearchActivity()
{
    auto w = std::make_unique<DBaseWindow>(this, getApplication(), "DBaseWindow");
    MotifLineForm *form = w->getForm();
    form->addSpace(4);
    // The blanks hold the place of the three progress lines that SearchActivityCb fills in: path,
    // files examined and files matched.
    for (MotifLabel *&l : activityLabels)
        l = dAddText(form, "", "                               ", 'L');
    form->addSpace(4);
    form->Arrange(-1);
    MotifDialogBoxActionArea *area = w->getActionArea();
    area->AddButton("StopButton", 15712, StopActivityCb, this, 1);
    area->Arrange();
    w->setWMStyle(0, 0, 0, 0);
    w->setTitel(15713);
    w->setShellDeleteFunction(StopActivityCb, this);
    // Set again for each search, and before the window is shown. A Stop from the last search would
    // otherwise end the new one at its first update, and a reset after manage() could wipe out an
    // early Stop.
    goOn = 1;
    w->setApplicationModal();
    w->manage();
    activityWindow = std::move(w);
}

int DFindDialog::HandleSearchButton()
{
    // Needed because SearchActivityCb dispatches events in the middle of a search, so a press on
    // Search can re-enter this method. It is static, hence a search in one dialog also blocks
    // those of others. Every return after it is set has to clear it.
    static bool running = false;
    if (running)
        return -1;
    running = true;
    spin(1);
    if (!searchEngine && filterEngine && filterEngine->cgGetBaseTree()) {
        // Made on the tree of the filter engine and kept for later searches, so both engines see
        // the same nodes and match flags.
        searchEngine = std::make_unique<DcgFilterEngine>(filterEngine->cgGetBaseTree());
        searchEngines++;
    }
    if (!searchEngine || !ciGetStartNode(searchEngine.get())) {
        msgAlertBoxNLS(15717, 3, nullptr);
        spin(0);
        running = false;
        return 0;
    }
    ciPutSettings(searchEngine.get());
    CreateSearchActivity();
    searchEngine->cgActivityCallback(SearchActivityCb, this);
    // Returns only when the search has finished or SearchActivityCb has returned 0. The progress
    // window must therefore exist and the callback be installed before this call.
    int found = searchEngine->cgDoSearch();
    activityWindow->unmanage();
    activityWindow.reset();
    // The labels went with the progress window. SearchActivityCb tests the first one, so null
    // keeps it from writing to a deleted label.
    for (MotifLabel *&l : activityLabels)
        l = nullptr;
    searchEngine->cgActivityCallback(nullptr, nullptr);
    if (owningWindow)
        DcgStatusBar::cgCustomMessage(static_cast<GuiWindow *>(owningWindow), MSG_READY, nullptr);
    spin(0);
    // With no match this dialog stays open, ready for other criteria, and no results window is
    // opened or refilled.
    if (!found) {
        msgAlertBoxNLS(15721, 3, nullptr);
        running = false;
        return 0;
    }
    unmanage();
    // One results window serves all searches of this dialog. It may have been closed since the
    // last one, which only hides it, so it is shown again and raised.
    if (!resultsWindow) {
        resultsWindow.reset(DFindResults::ciCreateFindResults(dApplication(), owningWindow, filterEngine));
    } else {
        resultsWindow->manage();
        resultsWindow->ciWindowToFront();
    }
    resultsWindow->ciSetFinder(this);
    resultsWindow->ciSetDirListbox(dirView);
    // Comes last because it fills the list: the finder and the linked views are in place by then.
    // It runs after every search, which is how a reused window gets its new rows.
    resultsWindow->ciSetFilterEngine(filterEngine);
    running = false;
    return 0;
}

// Returns 1 to go on and 0 to stop the search; a call without a dialog stops it. A path too long
// for the line is cut, which affects the display only.
hvBool_t DFindDialog::SearchActivityCb(char *path, unsigned int examined, unsigned int matched, void *data)
{
    DFindDialog *d = static_cast<DFindDialog *>(data);
    if (!d)
        return 0;
    char line[FIND_LINE_SIZE];
    if (d->activityLabels[0]) {
        snprintf(line, sizeof line, " %s %s ", dUnxTextGet(15714), path ? path : "");
        DGuiUtil::ciSetStaticText(d->activityLabels[0], line);
        snprintf(line, sizeof line, " %s %ld ", dUnxTextGet(15715), long(examined));
        DGuiUtil::ciSetStaticText(d->activityLabels[1], line);
        snprintf(line, sizeof line, " %s %ld ", dUnxTextGet(15716), long(matched));
        DGuiUtil::ciSetStaticText(d->activityLabels[2], line);
    }
    // Called before the events are handled and goOn is read, so a stop made from the hook takes
    // effect at this same update.
    if (activityHook)
        activityHook(d, examined);
    // The search runs inside a button callback, so without this no press on Stop would be
    // delivered until it was over.
    if (MotifApplication *app = d->getApplication())
        app->ProcessAllEventsAndReturn();
    if (d->activityWindow && d->activityWindow->getWidget())
        XmUpdateDisplay(d->activityWindow->getWidget());
    // Read after the events have been dispatched, so a Stop press just handled counts at once.
    return d->goOn ? 1 : 0;
}

// The client data of these callbacks is the dialog, passed as this when the button was added, so
// the cast has to stay in step with that registration.
void DFindDialog::SearchButtonCb(Widget, XtPointer d, XtPointer) { static_cast<DFindDialog *>(d)->HandleSearchButton(); }
void DFindDialog::FilterButtonCb(Widget, XtPointer d, XtPointer) { static_cast<DFindDialog *>(d)->HandleFilterButton(); }
void DFindDialog::CancelButtonCb(Widget, XtPointer d, XtPointer) { static_cast<DFindDialog *>(d)->HandleCancelButton(); }
void DFindDialog::SetModDateCb(Widget, XtPointer d, XtPointer)
{
    DFindDialog *f = static_cast<DFindDialog *>(d);
    f->HandleSetDateButton(&f->modDates);
}
void DFindDialog::SetAccDateCb(Widget, XtPointer d, XtPointer)
{
    DFindDialog *f = static_cast<DFindDialog *>(d);
    f->HandleSetDateButton(&f->accDates);
}
void DFindDialog::SetInsDateCb(Widget, XtPointer d, XtPointer)
{
    DFindDialog *f = static_cast<DFindDialog *>(d);
    f->HandleSetDateButton(&f->insDates);
}
// Serves the Stop button and the shell's close alike. It only clears the flag: the progress window
// is in use by the running search, and HandleSearchButton deletes it once cgDoSearch has returned.
void DFindDialog::StopActivityCb(Widget, XtPointer d, XtPointer) { static_cast<DFindDialog *>(d)->goOn = 0; }
