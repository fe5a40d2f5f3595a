// The access rules window: the rule list (one highlighted row at most), the form, the buttons and the column widths kept in the settings.
#include <Xm/Xm.h>
#include <cstring>
#include <memory>
#include <string>
#include "client/comgui/access/dcgauthacc.h"
#include "client/comgui/access/dcgauthctl.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/access/dauthwin.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/tree/dlistbox.h"
#include "client/unx/motif/tree/dtoolbar.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motradio.h"
#include "client/unx/motif/framework/mottext.h"

namespace {
// Shows the access rules of a model in a list and edits them through a form. The list rows carry
// the model's entry pointers in model order, so a row index is also a model index, and the
// handlers rely on that. A click copies a rule into the form; Add and Change build a new entry
// from the form and hand it to the model. Edits stay in the model until Close writes them. Column
// widths are read from the settings in characters by the constructor and stored again by the
// destructor.
enum { ITEM_USER = 0, ITEM_NODE = 1, ITEM_TYPE = 2, ITEM_PATH = 3, ITEM_NAME = 4 };
// One column: the message number of its title, its settings key, its default width in characters
// and the item id that ruleText switches on. The rows stand in display order, which differs from
// the order of the ids.
struct Column {
    int title = 0;
    const char *key = nullptr;
    int width = 0;
    int item = 0;
} columnRows[] = {
    {15837, "AuthorisationWindow.ActionType.Width", 14, ITEM_TYPE},
    {15833, "AuthorisationWindow.Node.Width", 25, ITEM_NODE},
    {15835, "AuthorisationWindow.User.Width", 12, ITEM_USER},
    {15834, "AuthorisationWindow.Path.Width", 25, ITEM_PATH},
    {15836, "AuthorisationWindow.Filename.Width", 16, ITEM_NAME},
};
enum { BTN_CLOSE, BTN_CANCEL, BTN_ADD, BTN_CHANGE, BTN_DELETE, BTN_LAYOUT };
// Form texts are read with at most this many bytes.
const int FORM_TEXT = 499;

// Null without an application. The constructor then keeps the default widths and the destructor
// stores none.
DcgBaseDataServer *store(MotifApplication *app)
{
    return app ? static_cast<DcgBaseDataServer *>(app->getBaseDataServer()) : nullptr;
}

// Text of one cell. Only the type is formatted into buffer, which must hold 256 bytes; the other
// columns return the entry's own string, so that result lives no longer than the entry's text. A
// row without data or an unknown item id gives null.
const char *ruleText(const void *data, int itemType, char *buffer)
{
    const auto *e = static_cast<const DcgAuthorisationAccessEntry *>(data);
    if (!e)
        return nullptr;
    switch (itemType) {
    case ITEM_TYPE:
        snprintf(buffer, 256, "%s", dUnxTextGet(e->type == 0 ? 15838 : 15839));
        return buffer;
    case ITEM_NODE: return e->node;
    case ITEM_USER: return e->user;
    case ITEM_PATH: return e->path;
    case ITEM_NAME: return e->fileName;
    default: return nullptr;
    }
}
}  // namespace

// Last step of a click on a row that was not highlighted: its rule replaces whatever was typed in
// the form.
void DAuthListBox::loadSelected(int index) { window->loadValuesFromSelected(index); }

// The drawing is left to drawColumns, which gets ruleText as the source of the cell texts.
void DAuthListBox::DrawCellContents(void *data, Range *rect, DDrawOptions options, MotifDrawingContext *c,
                                    DcgColumnHeaderList *cols)
{
    drawColumns(data, rect, options, c, cols, ruleText);
}

// Builds the window from top to bottom, fills the list and shows it. The model is read first
// because loadSelectionList needs it, and the list must have its columns before the layout window
// is made on them.
DAuthorisationAccessWindow::DAuthorisationAccessWindow(MotifComponent *o)
    : DBaseWindow(dApplication(), dApplication(), "res2300"), model(nullptr), layout(nullptr), fields(), type(nullptr),
      list(nullptr), owner(o)
{
    model = std::make_unique<DcgAuthorisationAccess>();
    // The result is kept until the window is up, so that a message about a failed read comes after
    // it.
    int readRc = model->cgReadEntries();
    setTitel(15843);
    MotifLineForm *form = getForm();
    MotifLineForm *top = dAddRow(form, "caption");
    *top += new MotifIcon(top, "alist", "alist", getApplication());
    top->addCharSpace(1);
    dAddLabel(top, "", 15843, 'L');
    top->Arrange(-2);
    form->addSeparator('S');
    list = new DAuthListBox(form, getApplication(), this);
    *form += list;
    // Widths are kept in characters and shown in pixels. With an average character width of 7, a
    // stored 14 gives a column of 98 pixels. The fallback of 7 has to match the one in the
    // destructor, or widths would change from one opening to the next.
    int charWidth = getApplication() ? getApplication()->getAverageCharWidth() : 0;
    if (charWidth <= 0)
        charWidth = 7;
    DcgBaseDataServer *settings = store(getApplication());
    for (const Column &c : columnRows) {
        int width = c.width;
        // The default is passed along with the limits 1 and 99, the same range the destructor
        // stores.
        if (settings)
            settings->getInt(c.key, &width, c.width, 1, 99);
        list->ciAddColHeader(new DcgColHeadItem(dUnxTextGet(c.title), unsigned(width * charWidth), 1, c.item, 1));
    }
    list->ciForceSizeRecalc();
    // The list asks for the width of all its columns, so that the window opens showing them whole.
    for (MotifDrawingArea *area : {list->getCellArea(), list->getHeaderArea()})
        if (area && area->getWidget())
            XtVaSetValues(area->getWidget(), XmNwidth, Dimension(list->getColumns()->getTotalWidth()), nullptr);
    MotifLineForm *row = dAddRow(form, "layoutRow");
    *row += new MotifPushButton(row, "res2310", 15832, button_cb, this);
    row->Arrange(-1);
    MotifLineForm *grid = dAddRow(form, "formGrid");
    MotifLineForm *texts = nullptr;
    grid->addColumnForm(texts, "texts");
    // The order of these names fixes the meaning of fields: 0 node, 1 user, 2 path, 3 file name.
    // entryFromForm and loadValuesFromSelected use the same indexes, and titles must follow the
    // same order.
    const char *names[4] = {"res2302", "res2303", "res2304", "res2305"};
    const int titles[4] = {15833, 15835, 15834, 15836};
    for (int i = 0; i < 4; i++) {
        MotifLineForm *r = dAddRow(texts, (std::string(names[i]) + "-row").c_str());
        dAddLabel(r, names[i], titles[i], 'R');
        fields[i] = new MotifTextLine(r, names[i], nullptr, nullptr);
        *r += fields[i];
        r->Arrange(-2);
    }
    texts->Arrange(-2);
    MotifLineForm *frame = nullptr;
    grid->addColumnForm(frame, "typeColumn");
    dAddLabel(frame, "typeTitle", 15837, 'L');
    type = new MotifRadioBox(frame, "res2306", nullptr, nullptr, 'C');
    // The order of the buttons matters: button 0 is backup and button 1 archive, the same numbers
    // as an entry's type.
    type->addRadioButton("backupType", 15838);
    type->addRadioButton("archiveType", 15839);
    type->setActiveButton(0);
    *frame += type;
    frame->Arrange(-2);
    grid->Arrange(-2);
    MotifLineForm *buttons = dAddRow(form, "ruleButtons");
    *buttons += new MotifPushButton(buttons, "res2307", 15840, button_cb, this);
    *buttons += new MotifPushButton(buttons, "res2308", 15841, button_cb, this);
    *buttons += new MotifPushButton(buttons, "res2309", 15842, button_cb, this);
    buttons->Arrange(-1);
    form->Arrange(list);
    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton("res1032", 15830, button_cb, this, 0);
    area->AddButton("res1033", 15831, button_cb, this, 0);
    dAddHelpButton(area, "res2300");
    area->Arrange();
    setWMStyle(1, 0, 0, 0);
    DUnxHelp::InstallHelpCallback(getWidget());
    loadSelectionList();
    // Made after the list, whose columns it works on. It gets refresh_cb with this window as
    // argument, through which the list is measured and drawn again.
    layout = std::make_unique<DLayoutWindow>(this, getApplication(), list->getColumns(), 15845, 15844, 0, refresh_cb,
                                             this, "res3400", "res3401");
    manageAt("AuthorisationAccess");
    // A failed read leaves the list empty; the user is told why.
    if (readRc != 0)
        if (GuiPrompts *p = guiPrompts())
            p->alertNLS(uint16(DpsRCMap::ciMap(readRc)), 1, nullptr);
}

DAuthorisationAccessWindow *DAuthorisationAccessWindow::ciCreateAuthorisationAccessWindow(MotifComponent *, MotifComponent *o)
{
    return new DAuthorisationAccessWindow(o);
}

// Stores the widths while the list can still be asked for them, then releases the layout window,
// which was built on the list's columns, before the model.
DAuthorisationAccessWindow::~DAuthorisationAccessWindow()
{
    DcgBaseDataServer *settings = store(getApplication());
    int charWidth = getApplication() ? getApplication()->getAverageCharWidth() : 0;
    if (charWidth <= 0)
        charWidth = 7;
    if (settings && list)
        for (const Column &c : columnRows) {
            // The division drops the remainder: 100 pixels at 7 per character are stored as 14.
            // Looking the width up by item id keeps each key with its own column whatever the
            // display order. The result is held within 1 to 99.
            int chars = int(list->getColumns()->cgGetColumnWidth(c.item)) / charWidth;
            settings->setInt(c.key, chars < 1 ? 1 : chars > 99 ? 99 : chars);
        }
    layout.reset();
    model.reset();
}

// Rebuilds all rows from the model. The old rows go first, since the new ones are appended and
// would otherwise follow them.
void DAuthorisationAccessWindow::loadSelectionList()
{
    list->ciDeleteAllItems();
    for (int i = 0; i < model->cgGetEntryCount(); i++)
        list->ciAddItemToEnd(model->cgGetEntry(i), 0);
    refreshAll();
}

// Sizes are worked out again before the cells and the headers are drawn, so that both use the
// current widths.
void DAuthorisationAccessWindow::refreshAll()
{
    list->ciForceSizeRecalc();
    list->Refresh();
    list->RefreshColumn();
}

void DAuthorisationAccessWindow::refresh_cb(void *self) { static_cast<DAuthorisationAccessWindow *>(self)->refreshAll(); }

// Returns a new entry on each call, which Add and Change pass straight to the model. An empty
// field gives an empty string.
DcgAuthorisationAccessEntry *DAuthorisationAccessWindow::entryFromForm()
{
    auto *e = new DcgAuthorisationAccessEntry;
    // One buffer serves all four fields in turn, so each setter has to take its text before the
    // next read overwrites it.
    char text[FORM_TEXT + 1];
    fields[0]->getText(text, FORM_TEXT + 1);
    e->cgSetNode(text);
    fields[1]->getText(text, FORM_TEXT + 1);
    e->cgSetUser(text);
    fields[2]->getText(text, FORM_TEXT + 1);
    e->cgSetPath(text);
    fields[3]->getText(text, FORM_TEXT + 1);
    e->cgSetFileName(text);
    // Anything but the archive button, even no active button, counts as backup.
    e->type = type->getActiveButton() == 1 ? 1 : 0;
    return e;
}

// The first highlighted row, or -1 when there is none, which Change and Delete take as nothing to
// do.
int DAuthorisationAccessWindow::getSelectedIndex()
{
    for (int i = 0; i < list->cellCount(); i++)
        if (list->getHighlight(i))
            return i;
    return -1;
}

// Row is used as a model index. If the model has no entry there, the form keeps its contents; a
// missing text is shown as an empty field.
void DAuthorisationAccessWindow::loadValuesFromSelected(int row)
{
    DcgAuthorisationAccessEntry *e = model->cgGetEntry(row);
    if (!e)
        return;
    type->setActiveButton(e->type == 1 ? 1 : 0);
    fields[0]->setText(e->node ? e->node : "");
    fields[1]->setText(e->user ? e->user : "");
    fields[2]->setText(e->path ? e->path : "");
    fields[3]->setText(e->fileName ? e->fileName : "");
}

// A new entry can alter the order or number of rows, so the whole list is rebuilt, and only if the
// model took the entry.
void DAuthorisationAccessWindow::handleAddButton()
{
    if (model->cgAddEntry(entryFromForm(), 1))
        loadSelectionList();
}

void DAuthorisationAccessWindow::handleChangeButton()
{
    int row = getSelectedIndex();
    if (row < 0)
        return;
    if (model->cgChangeEntry(row, entryFromForm())) {
        // The entry pointer is fetched from the model again, because the row must not keep
        // pointing at the entry that was replaced.
        list->changeData(row, model->cgGetEntry(row));
        list->refreshCell(row);
    }
}

void DAuthorisationAccessWindow::handleDeleteButton()
{
    int row = getSelectedIndex();
    if (row < 0)
        return;
    // The same index is removed from the model and the list, which keeps the later rows lined up
    // with their entries.
    model->cgDeleteEntry(row);
    list->removeCellEntry(row);
    refreshAll();
}

void DAuthorisationAccessWindow::handleLayoutButton()
{
    if (layout)
        layout->Popup();
}

void DAuthorisationAccessWindow::handleCloseButton()
{
    // Each failure was shown where it happened; what is pending stays for Close or Cancel.
    if (model->cgWriteEntries() != 0) {
        // The rows are rebuilt from what the model holds after the failed write, and the window
        // stays open.
        loadSelectionList();
        return;
    }
    unmanage();
    // Telling the controller is the last step; no member is used after it.
    if (controller)
        controller->cgListenToInforms(AUTH_WINDOW_CLOSED, nullptr);
}

// Closes as handleCloseButton does but without writing, so pending edits get no further than the
// model.
void DAuthorisationAccessWindow::handleCancelButton()
{
    unmanage();
    if (controller)
        controller->cgListenToInforms(AUTH_WINDOW_CLOSED, nullptr);
}

// One callback serves all the buttons and tells them apart by widget name, so each name here must
// equal the one given when the button was made. Another name does nothing.
void DAuthorisationAccessWindow::button_cb(Widget w, XtPointer p, XtPointer)
{
    auto *self = static_cast<DAuthorisationAccessWindow *>(p);
    const char *name = XtName(w);
    if (!strcmp(name, "res1032"))
        self->handleCloseButton();
    else if (!strcmp(name, "res1033"))
        self->handleCancelButton();
    else if (!strcmp(name, "res2307"))
        self->handleAddButton();
    else if (!strcmp(name, "res2308"))
        self->handleChangeButton();
    else if (!strcmp(name, "res2309"))
        self->handleDeleteButton();
    else if (!strcmp(name, "res2310"))
        self->handleLayoutButton();
}
