// The point-in-time dialog: a note, the switch and one date line over the restore's point-in-time date.
#include "client/unx/motif/restore/dpitrest.h"
#include <memory>
#include <string>
#include "client/comgui/shared/dcgdateln.h"
#include "client/comgui/shared/dcgdatetm.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/comgui/hub/guiseams.h"

namespace {
// The share of the screen's width that holds chars average characters: the note breaks there.
int notePercent(MotifApplication *app, int chars)
{
    // Without an application there is no font or screen to measure, so a fixed 40 percent is used.
    if (!app)
        return 40;
    int average = app->getAverageCharWidth() > 0 ? app->getAverageCharWidth() : 1;
    int screen = WidthOfScreen(app->getScreen());
    // With 40 characters of 8 pixels on a screen 1280 wide, 40 * 8 * 100 / 1280 gives 25, and the
    // added 1 makes up for the division rounding down: 26 percent. The product is formed as a long
    // to leave room for the factor 100.
    int percent = screen > 0 ? int(long(chars) * average * 100 / screen) + 1 : 40;
    // A large font on a small screen can pass the full width: 40 characters of 20 pixels on 640
    // give 126, which is cut to 100.
    return percent < 1 ? 1 : percent > 100 ? 100 : percent;
}
void (*shownHook)(DPitRestore *) = nullptr;
// ciPressOk and ciPressCancel in the header write 1 and 2 as plain numbers, so these values must
// stay in step with them.
enum { RESULT_OPEN = 0, RESULT_OK = 1, RESULT_CANCEL = 2 };
enum { NOTE_CHARS = 40 };
}  // namespace

void DPitRestore::ciSetShownHook(void (*hook)(DPitRestore *)) { shownHook = hook; }

DPitRestore::DPitRestore(MotifComponent *parent)
    : DDialog(parent ? parent : dApplication(), dApplication(), "res21500"), toggle(nullptr),
      dateLine(std::make_unique<DSetDateDialog>(0)), result(RESULT_OPEN)
{
    setTitel(15141);
    MotifLineForm *form = getForm();
    MotifLineForm *main = nullptr;
    form->addRowForm(main, "main");
    *main += new MotifIcon(main, "point32", "point32", getApplication());
    main->addCharSpace(1);
    MotifLineForm *column = nullptr;
    main->addColumnForm(column, "rows");
    dAddLabel(column, "restartwindow", 15142, 'L');
    *column += new MotifMultiLineLabel(column, "PIT-NOTE", std::string(dUnxTextGet(15143)).c_str(), getApplication(),
                                       notePercent(getApplication(), NOTE_CHARS));
    toggle = new MotifToggleButton(column, "res21501", 15144, 0, nullptr, nullptr, 'L');
    *column += toggle;
    // The spec holds bare pointers into these two strings, so both must stay alive and unchanged
    // until ciCreateDateLineOnly has returned.
    std::string lead = dUnxTextGet(15739), time = dUnxTextGet(15740);
    DateLineSpec_t spec = {lead.c_str(), time.c_str(), "res3011", "res3010", "res3012", "res3013", "res3014", "ampm",
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    dateLine->ciCreateDateLineOnly(column, &spec, nullptr);
    column->Arrange(-2);
    main->Arrange(-2);
    form->Arrange(-2);
    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton("res1032", 15146, ok_cb, this, 0);
    area->AddButton("res1033", 15145, cancel_cb, this, 1);
    dAddHelpButton(area, "res21500");
    // Index 0 is the button added first, the one that runs ok_cb.
    area->setDefaultButton(0);
    area->Arrange();
    setWMStyle(0, 0, 0, 0);
    DUnxHelp::InstallHelpCallback(getWidget());
}

DPitRestore::~DPitRestore() = default;

void DPitRestore::ciSetData(DcgDateTime *date, hvBool_t pitOn)
{
    // Without a date the date line keeps what it shows, and the switch is still set. The date line
    // works on nfDate, hence the conversion from hvDate_t; ciGetData makes the same trip
    // backwards.
    if (date) {
        hvDate_t v = date->cgGetDateTime();
        nfDate d;
        dateHvdateToNfdate(&v, &d);
        dateLine->ciPutDateSettings(&d);
    }
    toggle->setState(pitOn ? 1 : 0);
}

void DPitRestore::ciGetData(DcgDateTime *date, hvBool_t &pitOn)
{
    if (date) {
        nfDate d;
        // A time set to 14:30 is read as 14:30:59.
        dateLine->ciGetDateSettings(&d, DATELINE_SECOND_END);
        hvDate_t v;
        dateNfdateToHvdate(&d, &v);
        date->cgSetDateTime(v);
    }
    // The switch is reported apart from the date: the date is written back even when the switch is
    // off, so the caller must look at pitOn before using it.
    pitOn = toggle->getState() ? 1 : 0;
}

int DPitRestore::ciDoPitRestore(DcgDateTime *date, hvBool_t &pitOn, MotifComponent *parent)
{
    auto d = std::make_unique<DPitRestore>(parent);
    d->ciSetData(date, pitOn);
    d->setApplicationModal();
    d->manage();
    if (shownHook)
        shownHook(d.get());
    // ok_cb and cancel_cb end the wait by moving result away from RESULT_OPEN.
    if (MotifApplication *app = d->getApplication())
        app->ProcessEventAndWaitFor(&d->result);
    // Cancel is assumed until result says OK. Any other end, a missing application included,
    // returns PROMPT_CANCEL and leaves date and pitOn as the caller passed them.
    int answer = PROMPT_CANCEL;
    if (d->result == RESULT_OK) {
        // The values are taken from the widgets here, before d goes out of scope and takes the
        // date line and the switch with it.
        d->ciGetData(date, pitOn);
        answer = 0;
    }
    d->unmanage();
    return answer;
}

void DPitRestore::ok_cb(Widget, XtPointer p, XtPointer) { static_cast<DPitRestore *>(p)->result = RESULT_OK; }

void DPitRestore::cancel_cb(Widget, XtPointer p, XtPointer) { static_cast<DPitRestore *>(p)->result = RESULT_CANCEL; }
