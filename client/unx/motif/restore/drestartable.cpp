// The restartable restores dialog: the list of kept restores (date, owner, source) and its three answers.
#include "client/unx/motif/restore/drestartable.h"
#include <algorithm>
#include <memory>
#include <string>
#include "client/comgui/tree/dcgrecords.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motutil.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvlnklst.h"
#include "client/comgui/hub/guiseams.h"

namespace {
// The share of the screen's width that holds chars average characters: the note breaks there.
int notePercent(MotifApplication *app, int chars)
{
    if (!app)
        return 40;
    // An average width of zero or less would give a useless share, so at least one pixel is
    // assumed.
    int average = app->getAverageCharWidth() > 0 ? app->getAverageCharWidth() : 1;
    int screen = WidthOfScreen(app->getScreen());
    // For the note's 50 characters at 7 pixels on a screen 1000 wide this is 35000 / 1000 + 1, or
    // 36 percent; the 1 covers the fraction lost in the division.
    int percent = screen > 0 ? int(long(chars) * average * 100 / screen) + 1 : 40;
    return percent < 1 ? 1 : percent > 100 ? 100 : percent;
}
void (*shownHook)(DRestartableDialog *) = nullptr;
// ciDoRestartable turns RESULT_RESTART into 0 and RESULT_DELETE into 923; the other two become
// PROMPT_CANCEL.
enum { RESULT_OPEN = 0, RESULT_CANCEL = 1, RESULT_RESTART = 2, RESULT_DELETE = 3 };
enum { DATE_CHARS = 25, MIN_CHARS = 10, NOTE_CHARS = 50 };

size_t charCount(const char *s)
{
    if (!s)
        return 0;
    // Characters are counted rather than bytes, since a column is sized by characters and a
    // multibyte text has more bytes than characters. Without the NLS function the byte length has
    // to do.
    size_t n = nls.StrLenInChar ? nls.StrLenInChar(s) : strlen(s);
    // A count of -1 reports a text that could not be counted. As a size_t it would be the largest
    // number there is and would stretch the column to its limit, so the byte length is used
    // instead.
    return n == size_t(-1) ? strlen(s) : n;
}
}  // namespace

void DRestartableDialog::ciSetShownHook(void (*hook)(DRestartableDialog *)) { shownHook = hook; }

DRestartableDialog::DRestartableDialog(MotifComponent *parent)
    : DDialog(parent, dApplication(), "res21600"), list(nullptr), deleteButton(nullptr), restartButton(nullptr),
      result(RESULT_OPEN)
{
    setTitel(15044);
    MotifLineForm *form = getForm();
    MotifLineForm *row = nullptr;
    form->addRowForm(row, "main");
    *row += new MotifIcon(row, "rrest", "rrest", getApplication());
    row->addCharSpace(1);
    MotifLineForm *column = nullptr;
    row->addColumnForm(column, "rows");
    dAddLabel(column, "caption", 15040, 'L');
    *column += new MotifMultiLineLabel(column, "note", std::string(dUnxTextGet(15041)).c_str(), getApplication(),
                                       notePercent(getApplication(), NOTE_CHARS));
    list = new DRestartableListBox(column, "res21600", getApplication());
    *column += list;
    column->Arrange(list);
    row->Arrange(column);
    form->Arrange(row);
    MotifDialogBoxActionArea *area = getActionArea();
    // Both button pointers are kept because SetButtonSensitivity and the two callbacks need them
    // later; Cancel is always available and needs none.
    deleteButton = area->AddButton("res21602", 15045, delete_cb, this, 0);
    restartButton = area->AddButton("res21601", 15043, restart_cb, this, 0);
    area->AddButton("res1033", 15042, cancel_cb, this, 1);
    dAddHelpButton(area, "res21600");
    area->Arrange();
    setWMStyle(0, 0, 0, 0);
    DUnxHelp::InstallHelpCallback(getWidget());
    // This comes after both buttons exist. ciInitializeListboxes repeats it once the rows are in.
    SetButtonSensitivity();
}

DRestartableDialog::~DRestartableDialog() = default;

void DRestartableDialog::ciInitializeListboxes(LinkedList_t *rows)
{
    // Old items go first, so a second filling does not add to the rows of the first.
    list->ciDeleteAllItems();
    MotifDrawingContext *c = list->getDrawingContext();
    int average = getApplication() ? getApplication()->getAverageCharWidth() : 0;
    if (average <= 0)
        average = 7;
    // max_bounds.width is the advance of the font's widest character, so a column of n times this
    // width holds any n characters in that font. With no drawing context or font the average width
    // stands in.
    int widest = c && c->font ? c->font->max_bounds.width : 0;
    if (widest <= 0)
        widest = average;
    // Ten characters is the least width of the two text columns, also for an empty or null list.
    size_t owner = MIN_CHARS, source = MIN_CHARS;
    // A null node asks for the first item, and a null result ends the list. This first pass only
    // measures; the columns must be sized before the rows are added in the second pass.
    if (rows)
        for (llNode_t *n = rows->llGetNextItem(rows, nullptr); n; n = rows->llGetNextItem(rows, n)) {
            auto *r = static_cast<const RestartSessionRow *>(rows->llGetData(rows, n));
            if (!r)
                continue;
            owner = std::max(owner, charCount(r->firstText));
            source = std::max(source, charCount(r->secondText));
        }
    // Very long operands would make the list wider than any screen: the column is cut there.
    const size_t LIMIT = 120;
    // An owner of 4 characters keeps the minimum of 10, and a source of 200 characters is cut to
    // 120. At 12 pixels for the widest character the columns become 120 and 1440 pixels wide.
    owner = std::min(owner, LIMIT);
    source = std::min(source, LIMIT);
    // The date column is sized by the average width, since its text has a known, short form; the
    // other two use the widest character.
    list->ciAddColHeader(new DcgColHeadItem(dUnxTextGet(15048), unsigned(DATE_CHARS * average), 1, CG_COL_DATE, 1));
    list->ciAddColHeader(new DcgColHeadItem(dUnxTextGet(15047), unsigned(owner * widest), 1, CG_COL_FIRST_TEXT, 1));
    list->ciAddColHeader(new DcgColHeadItem(dUnxTextGet(15046), unsigned(source * widest), 1, CG_COL_SECOND_TEXT, 1));
    // The callback gets this pointer back as void, and every change of highlight then updates the
    // buttons.
    list->ciSetModifiedCallback(fileview_modified_cb, this);
    if (rows)
        for (llNode_t *n = rows->llGetNextItem(rows, nullptr); n; n = rows->llGetNextItem(rows, n))
            list->ciAddItemToEnd(rows->llGetData(rows, n), 0);
    // The sizes are worked out again after the headers and rows are in, and before the list is
    // redrawn.
    list->ciForceSizeRecalc();
    list->Refresh();
    SetButtonSensitivity();
}

void DRestartableDialog::SetButtonSensitivity()
{
    bool one = false;
    if (list) {
        void *data = nullptr;
        int first = list->getFirstHighlight(&data);
        // One row means that a first highlight exists and that no other follows it. With rows 2
        // and 5 highlighted, first is 2 and the next is 5, so both buttons are greyed.
        one = first >= 0 && list->getNextHighlight(first, &data) < 0;
    }
    // The pointers are null until the constructor has added the buttons, so an early call passes
    // over them.
    for (MotifPushButton *b : {restartButton, deleteButton})
        if (b) {
            if (one)
                b->sensitive();
            else
                b->insensitive();
        }
}

int DRestartableDialog::ciDoRestartable(MotifComponent *, MotifComponent *, LinkedList_t *rows, unsigned int *index)
{
    auto d = std::make_unique<DRestartableDialog>(dApplication());
    d->ciInitializeListboxes(rows);
    d->setApplicationModal();
    d->manage();
    if (shownHook)
        shownHook(d.get());
    if (MotifApplication *app = d->getApplication())
        app->ProcessEventAndWaitFor(&d->result);
    int answer = PROMPT_CANCEL;
    // Restart and Delete share this path because both need the highlighted row. If there is none,
    // the answer stays PROMPT_CANCEL and *index is not touched.
    if (d->result == RESULT_RESTART || d->result == RESULT_DELETE) {
        void *data = nullptr;
        int first = d->list->getFirstHighlight(&data);
        auto *row = static_cast<const RestartSessionRow *>(data);
        if (first >= 0 && row) {
            // The index comes from the record, not from first, which is a position in the list.
            // The caller may pass null if it does not want it.
            if (index)
                *index = row->index;
            answer = d->result == RESULT_RESTART ? 0 : 923;
        }
    }
    d->unmanage();
    return answer;
}

void DRestartableDialog::fileview_modified_cb(void *p, DListBox_ModifiedItem what)
{
    // Other changes to the list do not alter how many rows are highlighted as far as this dialog
    // is concerned, so they are passed over.
    if (what == DLISTBOX_HIGHLIGHTED || what == DLISTBOX_UNHIGHLIGHTED)
        static_cast<DRestartableDialog *>(p)->SetButtonSensitivity();
}

void DRestartableDialog::cancel_cb(Widget, XtPointer p, XtPointer) { static_cast<DRestartableDialog *>(p)->result = RESULT_CANCEL; }

void DRestartableDialog::restart_cb(Widget, XtPointer p, XtPointer)
{
    auto *d = static_cast<DRestartableDialog *>(p);
    // A button made insensitive after the press was queued must not answer.
    if (XtIsSensitive(d->restartButton->getWidget()))
        d->result = RESULT_RESTART;
}

void DRestartableDialog::delete_cb(Widget, XtPointer p, XtPointer)
{
    auto *d = static_cast<DRestartableDialog *>(p);
    // The same guard as in restart_cb. XtIsSensitive also looks at the parents of the widget, so a
    // greyed form blocks the answer too. When it blocks, result stays open and the dialog goes on
    // waiting.
    if (XtIsSensitive(d->deleteButton->getWidget()))
        d->result = RESULT_DELETE;
}
