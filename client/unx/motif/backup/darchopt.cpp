// The archive options dialog (the compression and override rules, the forced options, the class menu) and the description selector.
#include "client/unx/motif/backup/darchopt.h"
#include <Xm/List.h>
#include <memory>
#include "client/comgui/backup/dcgaropt.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/backup/doptcomp.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motpopup.h"
#include "common/ut/hvlnklst.h"
#include "client/comgui/hub/guiseams.h"

namespace {
// Runs two modal dialogs, one for archive options and one for picking an archive description. In
// both, the button or list callbacks only store a result, which ends the wait in dWaitModal, and
// the waiting method then works out the answer. The options dialog works on its own copy of the
// caller's data and writes it back only after OK. The selector fills its list, widens it to fit
// and returns the picked position. The shown hooks are static, one for each kind of dialog.
void (*optionsShown)(DArchiveOptionsDialog *) = nullptr;
void (*selectorShown)(DArchiveDescriptionSelector *) = nullptr;
enum { RESULT_WAITING = 0, RESULT_OK = 1, RESULT_CANCEL = 2 };
}  // namespace

void DArchiveOptionsDialog::ciSetShownHook(void (*hook)(DArchiveOptionsDialog *)) { optionsShown = hook; }
void DArchiveDescriptionSelector::ciSetShownHook(void (*hook)(DArchiveDescriptionSelector *)) { selectorShown = hook; }

// Only builds the widgets. Their states, the forced options and the class menu come from
// ciSetOptions, which has to be called before the dialog is shown.
DArchiveOptionsDialog::DArchiveOptionsDialog(MotifComponent *parent)
    : DBaseWindow(parent, dApplication(), "res22100"), data(), compression(nullptr), compressAlways(nullptr),
      deleteFiles(nullptr), override_(nullptr), classMenu(nullptr), result(RESULT_WAITING)
{
    setTitel(15277);
    MotifLineForm *form = getForm();
    form->setMargin(D_DIALOG_MARGIN);
    MotifLineForm *column = nullptr;
    form->addColumnForm(column, "rows");
    dAddOptionsCaption(column, getApplication(), "", 15277);
    // Both compression boxes report to CompressionCb, which keeps their rules in one place. The
    // delete box has no callback, as nothing else depends on it.
    DCompressionBoxes boxes = dAddCompressionBoxes(column, "DArchiveOptionsDialog", 15276, 15275, CompressionCb, this);
    compression = boxes.compression;
    compressAlways = boxes.always;
    deleteFiles = new MotifToggleButton(column, "res22103", 15273, 0, nullptr, nullptr, 'L');
    *column += deleteFiles;
    override_ = new MotifToggleButton(column, "res22104", 15272, 0, OverrideCb, this, 'L');
    *column += override_;
    MotifLineForm *classRow = dAddRow(column, "res22105");
    classRow->addCharSpace(3);
    classMenu = new MotifOptionMenu(classRow, "res22105", 15274);
    *classRow += classMenu;
    classRow->Arrange(-2);
    column->Arrange(-2);
    form->Arrange(-2);
    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton("res1032", 15270, OkCb, this, 0);
    area->AddButton("res1033", 15271, CancelCb, this, 0);
    dAddHelpButton(area, "res22100");
    area->setDefaultButton(0);
    area->Arrange();
    setWMStyle(0, 0, 0, 1);
    DUnxHelp::InstallHelpCallback(getWidget());
}

DArchiveOptionsDialog::~DArchiveOptionsDialog() = default;

void DArchiveOptionsDialog::ciSetOptions(DciArchiveOptionsDialogData d)
{
    // The whole structure is kept: compressionChanged needs its forced mask later, and
    // ciGetOptions returns the members that no widget shows as they came.
    data = d;
    // Only a value of 1 shows as on. The two forced bits are passed as separate flags beside the
    // states.
    dShowCompression({compression, compressAlways}, d.compression == 1, d.compressAlways == 1,
                     (d.forcedMask & AROPT_FORCED_COMPRESSION) != 0, (d.forcedMask & AROPT_FORCED_COMPRESSALWAYS) != 0);
    deleteFiles->setState(d.deleteFiles == 1);
    override_->setState(d.mcOverride == 1);
    // Menu ids start at 1 and mcIndex at 0, so index 0 selects entry 1.
    DGuiUtil::ciFillPopupMenuFromLinkedList(classMenu, d.mcMenu, uint16_t(d.mcIndex + 1));
    classMenu->setActualOption(d.mcIndex + 1);
    // The menu can be used only while the override is on. It is set here for the opening state,
    // and overrideChanged does the same for later clicks.
    if (d.mcOverride == 1)
        classMenu->sensitive();
    else
        classMenu->insensitive();
}

// Updates the kept copy from the widgets and returns it, with each toggle stored as 0 or 1.
DciArchiveOptionsDialogData DArchiveOptionsDialog::ciGetOptions()
{
    data.compression = compression->getState() ? 1 : 0;
    data.compressAlways = compressAlways->getState() ? 1 : 0;
    data.deleteFiles = deleteFiles->getState() ? 1 : 0;
    data.mcOverride = override_->getState() ? 1 : 0;
    // Starts at -1 so that a menu that reports nothing fails the test below. Id 3 gives index 2.
    int id = -1;
    classMenu->getActualOption(nullptr, 0, &id);
    // Without a menu the entry stays what it was.
    if (id >= 1)
        data.mcIndex = uint16_t(id - 1);
    return data;
}

// The mask comes from the data kept by ciSetOptions, so a forced setting still counts after the
// user has changed a box.
void DArchiveOptionsDialog::compressionChanged()
{
    dCompressionChanged({compression, compressAlways}, (data.forcedMask & AROPT_FORCED_COMPRESSALWAYS) != 0);
}

void DArchiveOptionsDialog::overrideChanged()
{
    if (override_->getState())
        classMenu->sensitive();
    else
        classMenu->insensitive();
}

// Returns 0 after OK and PROMPT_CANCEL otherwise, in which case the caller's structure is
// unchanged. The pointer is read at once and must not be null.
int DArchiveOptionsDialog::ciDoArchiveOptions(DciArchiveOptionsDialogData *d, MotifComponent *)
{
    auto dialog = std::make_unique<DArchiveOptionsDialog>(dApplication());
    dialog->ciSetOptions(*d);
    dWaitModal(dialog.get(), optionsShown, &dialog->result);
    int answer = PROMPT_CANCEL;
    if (dialog->result == RESULT_OK) {
        *d = dialog->ciGetOptions();
        answer = 0;
    }
    // Taken off the screen first; the dialog is deleted when the method returns.
    dialog->unmanage();
    return answer;
}

void DArchiveOptionsDialog::CompressionCb(Widget, XtPointer p, XtPointer)
{
    static_cast<DArchiveOptionsDialog *>(p)->compressionChanged();
}

void DArchiveOptionsDialog::OverrideCb(Widget, XtPointer p, XtPointer) { static_cast<DArchiveOptionsDialog *>(p)->overrideChanged(); }

void DArchiveOptionsDialog::OkCb(Widget, XtPointer p, XtPointer) { static_cast<DArchiveOptionsDialog *>(p)->result = RESULT_OK; }

void DArchiveOptionsDialog::CancelCb(Widget, XtPointer p, XtPointer)
{
    static_cast<DArchiveOptionsDialog *>(p)->result = RESULT_CANCEL;
}

// Has no OK button: choosing a line is the answer, and Cancel is the only other one. A new
// selector starts with nothing picked.
DArchiveDescriptionSelector::DArchiveDescriptionSelector(MotifComponent *parent)
    : DBaseWindow(parent, dApplication(), "res22003"), list(nullptr), picked(-1), result(RESULT_WAITING)
{
    setTitel(15896);
    MotifLineForm *form = getForm();
    form->setMargin(D_DIALOG_MARGIN);
    list = new MotifList(form, "res22003");
    *form += list;
    list->setVisibleLines(11);
    list->setCallback(SelectCb, this);
    form->Arrange(list);
    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton("res1033", 15897, CancelCb, this, 0);
    area->Arrange();
    setWMStyle(0, 0, 0, 0);
    DUnxHelp::InstallHelpCallback(getWidget());
}

DArchiveDescriptionSelector::~DArchiveDescriptionSelector() = default;

// Returns the position stored by SelectCb, or -1 when no line was chosen. Each selection takes a
// new selector, because only the constructor sets the result to waiting and starts with an empty
// list.
int DArchiveDescriptionSelector::ciDoSelection(LinkedList_t *descriptions)
{
    // No descriptions at all still opens the dialog, with an empty list.
    if (descriptions)
        for (llNode_t *n = descriptions->llGetNextItem(descriptions, nullptr); n; n = descriptions->llGetNextItem(descriptions, n)) {
            const char *text = static_cast<const char *>(descriptions->llGetData(descriptions, n));
            // A missing text becomes an empty line instead of being skipped, so positions in the
            // list go on matching those in descriptions.
            list->addItem(text ? text : "");
        }
    // Has to follow the loop, since it measures the items already in the list.
    fitListWidth();
    dWaitModal(this, selectorShown, &result);
    unmanage();
    return result == RESULT_OK ? picked : -1;
}

// The list keeps the width it had when made (empty): widened to its longest description, at
// least 40 characters, so no line is cut at a few letters.
void DArchiveDescriptionSelector::fitListWidth()
{
    Widget w = list ? list->getListWidget() : nullptr;
    if (!w)
        return;
    XmRenderTable fonts = nullptr;
    int n = 0;
    XmStringTable items = nullptr;
    // The render table and the items belong to the widget and are only read here, so they are not
    // freed.
    XtVaGetValues(w, XmNrenderTable, &fonts, XmNitemCount, &n, XmNitems, &items, nullptr);
    // Without fonts nothing can be measured, and the list keeps its width.
    if (!fonts)
        return;
    // Forty letters measured in the list's own font set the least width. This string was made
    // here, so it is freed here once measured.
    XmString sample = XmStringCreateLocalized(const_cast<char *>("nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"));
    Dimension widest = XmStringWidth(fonts, sample);
    XmStringFree(sample);
    for (int i = 0; i < n; i++) {
        Dimension one = XmStringWidth(fonts, items[i]);
        if (one > widest)
            widest = one;
    }
    // These stay zero if the widget does not fill them in.
    Dimension margin = 0, highlight = 0, shadow = 0;
    XtVaGetValues(w, XmNlistMarginWidth, &margin, XmNhighlightThickness, &highlight, XmNshadowThickness, &shadow,
                  nullptr);
    // The text needs room for margin, highlight and shadow on both sides. With a widest line of
    // 280 and 2 for each of the three, the width is 280 + 2 * 6 + 8 = 300.
    XtVaSetValues(w, XmNwidth, Dimension(widest + 2 * (margin + highlight + shadow) + 8), nullptr);
}

void DArchiveDescriptionSelector::SelectCb(Widget, void *d, void *call)
{
    auto *s = static_cast<DArchiveDescriptionSelector *>(d);
    // The position comes with the call when there is one, otherwise from the list. It is stored
    // before the result that ends the wait.
    s->picked = call ? *static_cast<int *>(call) : s->list->getSelected();
    s->result = RESULT_OK;
}

// Any position in picked is ignored, as ciDoSelection returns it only for RESULT_OK.
void DArchiveDescriptionSelector::CancelCb(Widget, XtPointer d, XtPointer)
{
    static_cast<DArchiveDescriptionSelector *>(d)->result = RESULT_CANCEL;
}
