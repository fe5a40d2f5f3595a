// Date lines (month menu, day, year, hour, minute and AM/PM) and the modal date-range dialog with its date mode.
#include "client/unx/motif/shared/dsetdate.h"
#include <cstdio>
#include <cstring>
#include "client/comgui/shared/dcgdateln.h"
#include "client/comgui/find/dcgfilter.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motint.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motradio.h"
#include "common/ut/hvlnklst.h"

namespace {
void (*shownHook)(DSetDateDialog *) = nullptr;
enum { KIND_DATE_MODE = 3, KIND_AM_PM = 4 };
enum { INITIAL_YEAR = 1997 };

void fillFromCriteria(MotifOptionMenu *menu, int kind)
{
    const DcgCriteriaTable *t = DcgFilterEngine::cgGetCriteria(kind);
    if (!t)
        return;
    for (unsigned int i = 0; i < t->count; i++)
        menu->addOption(int(t->rows[i].msgNumber), t->rows[i].code);
}

int optionId(MotifOptionMenu *menu, int fallback)
{
    if (!menu)
        return fallback;
    int id = -1;
    menu->getActualOption(nullptr, 0, &id);
    return id > 0 ? id : fallback;
}

MotifArrowedInt *addInt(MotifLineForm *row, const char *name, int columns, int value, int low, int high)
{
    auto *f = new MotifArrowedInt(row, name, columns, value, nullptr, nullptr);
    *row += f;
    f->setMinimum(low);
    f->setMaximum(high);
    f->setRangeCheck(1);
    return f;
}

const DateLineSpec_t LINE_NAMES = {nullptr, nullptr, "res3011", "res3010", "res3012", "res3013", "res3014", "ampm",
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}  // namespace

void DSetDateDialog::ciSetShownHook(void (*hook)(DSetDateDialog *)) { shownHook = hook; }

DSetDateDialog::DSetDateDialog(hvBool_t range)
    : twentyFourHour(1), monthFirst(1), rangeMode(range), dateMode(nullptr), dialog(nullptr), dates(nullptr),
      application(dApplication()), modeMenu(nullptr), lines{}, result(0)
{
    ciInitNLSFlags();
}

DSetDateDialog::~DSetDateDialog() = default;

void DSetDateDialog::ciInitNLSFlags()
{
    twentyFourHour = cgDateLineTwelveHour() ? 0 : 1;
    monthFirst = cgDateLineMonthFirst() ? 1 : 0;
}

MotifLineForm *DSetDateDialog::BuildDateLine(MotifLineForm *form, DateLineSpec_t *spec)
{
    MotifLineForm *row = dAddRow(form, "dateLine");
    if (spec->leadText) {
        dAddText(row, "lead", spec->leadText, 'L');
        row->addCharSpace(1);
    }
    auto addMonth = [&] {
        spec->month = new MotifOptionMenu(row, spec->monthName, "");
        *row += spec->month;
        DGuiUtil::ciFillPopupMenuFromLinkedList(spec->month, dateNlsMonthLL(), 1);
    };
    auto addDay = [&] {
        spec->day = addInt(row, spec->dayName, 2, 1, 1, 31);
        spec->day->setAdjustCB(DayAdjustCb, spec);
    };
    if (monthFirst) {
        addMonth();
        addDay();
    } else {
        addDay();
        addMonth();
    }
    spec->year = addInt(row, spec->yearName, 4, INITIAL_YEAR, DATELINE_YEAR_MIN, DATELINE_YEAR_MAX);
    row->addCharSpace(1);
    if (spec->timeText) {
        dAddText(row, "time", spec->timeText, 'L');
        row->addCharSpace(1);
    }
    spec->hour = addInt(row, spec->hourName, 2, 0, 0, twentyFourHour ? 23 : 12);
    spec->minute = addInt(row, spec->minuteName, 2, 0, 0, 59);
    spec->amPm = nullptr;
    if (!twentyFourHour) {
        spec->amPm = new MotifOptionMenu(row, spec->amPmName, "");
        *row += spec->amPm;
        fillFromCriteria(spec->amPm, KIND_AM_PM);
        spec->amPm->setActualOption(DATELINE_AM);
    }
    row->Arrange(-2);
    return row;
}

// The day never leaves its month, whatever code set is in use: an emptied field is 1.
void DSetDateDialog::DayAdjustCb(char *text, void *p)
{
    auto *spec = static_cast<DateLineSpec_t *>(p);
    int day = 1;
    if (!MotifIntField::leadingInt(text, &day))
        day = 1;
    int month = optionId(spec->month, 1);
    int year = spec->year ? spec->year->getInt() : INITIAL_YEAR;
    int clamped = cgClampDay(day, month, year);
    // The buffer holds at least 40 bytes.
    snprintf(text, 40, "%d", clamped);
}

MotifLineForm *DSetDateDialog::ciCreateDateLineOnly(MotifLineForm *form, DateLineSpec_t *spec, nfDate *date)
{
    lines[0] = *spec;
    MotifLineForm *row = BuildDateLine(form, &lines[0]);
    *spec = lines[0];
    // The caller's texts are only needed while building.
    lines[0].leadText = lines[0].timeText = nullptr;
    if (date)
        InitDateSettings(date);
    return row;
}

void DSetDateDialog::InitDateSettings(nfDate *d)
{
    int count = rangeMode ? 2 : 1;
    for (int i = 0; i < count && d; i++) {
        DateLineSpec_t *s = &lines[i];
        if (!s->day)
            continue;
        DcgDateLineFields f{};
        cgDateLineShow(&d[i], !twentyFourHour, &f);
        // Month and year first: the day is checked against them.
        s->month->setActualOption(f.month);
        s->year->setInt(f.year);
        s->day->setInt(f.day);
        s->hour->setInt(f.hour);
        s->minute->setInt(f.minute);
        if (s->amPm)
            s->amPm->setActualOption(f.amPm);
    }
    if (rangeMode && modeMenu) {
        int mode = dateMode && *dateMode >= 1 && *dateMode <= 5 ? *dateMode : 1;
        modeMenu->setActualOption(mode);
    }
}

void DSetDateDialog::readLine(DateLineSpec_t *s, int second, nfDate *out)
{
    DcgDateLineFields f{};
    f.month = optionId(s->month, 1);
    f.year = s->year->getInt();
    f.day = s->day->getInt();
    f.hour = s->hour->getInt();
    f.minute = s->minute->getInt();
    f.amPm = optionId(s->amPm, DATELINE_AM);
    cgDateLineRead(&f, !twentyFourHour, second, out);
}

void DSetDateDialog::ciGetDateSettings(nfDate *out, int second)
{
    if (out && lines[0].day)
        readLine(&lines[0], second, out);
}

void DSetDateDialog::GetDateSettings(nfDate *d)
{
    if (!d)
        return;
    readLine(&lines[0], DATELINE_SECOND_START, &d[0]);
    if (rangeMode) {
        readLine(&lines[1], DATELINE_SECOND_END, &d[1]);
        if (dateMode)
            *dateMode = (unsigned char)optionId(modeMenu, 1);
    }
}

void DSetDateDialog::BuildDialog(MotifComponent *parent, nfDate *d)
{
    dialog = std::make_unique<DDialog>(parent ? parent : application, application, "res3000");
    dialog->setTitel(15730);
    MotifLineForm *form = dialog->getForm();
    MotifLineForm *main = nullptr;
    form->addRowForm(main, "main");
    *main += new MotifIcon(main, "search", "search", application);
    main->addCharSpace(1);
    MotifLineForm *column = nullptr;
    main->addColumnForm(column, "rows");
    dAddLabel(column, "title", 15730, 'L');
    MotifLineForm *grid = dAddRow(column, "res3001");
    MotifLineForm *captions = nullptr, *controls = nullptr;
    grid->addColumnForm(captions, "DSetDateDialog");
    grid->addCharSpace(1);
    grid->addColumnForm(controls, "DSetDateDialog");
    dAddText(captions, "res3001", caption.c_str(), 'L');
    dAddLabel(captions, "res3002", 15737, 'L');
    dAddLabel(captions, "res3003", 15738, 'L');
    modeMenu = new MotifOptionMenu(controls, "res3001", "");
    *controls += modeMenu;
    fillFromCriteria(modeMenu, KIND_DATE_MODE);
    std::string t1 = dUnxTextGet(15728), t2 = dUnxTextGet(15729);
    for (int i = 0; i < 2; i++) {
        lines[i] = LINE_NAMES;
        lines[i].timeText = i == 0 ? t1.c_str() : t2.c_str();
        BuildDateLine(controls, &lines[i]);
        // The texts are gone after building: nothing reads them again.
        lines[i].timeText = nullptr;
    }
    captions->Arrange(-1);
    controls->Arrange(-1);
    grid->Arrange(controls);
    column->Arrange(-2);
    main->Arrange(-2);
    form->Arrange(-2);
    MotifDialogBoxActionArea *area = dialog->getActionArea();
    area->AddButton("res1032", 15722, DateOkCb, this, 0);
    area->AddButton("res1033", 15686, DateCancelCb, this, 1);
    area->AddButton("res3000", 15687, DUnxHelp::HelpButtonCb, nullptr, 0);
    area->setDefaultButton(0);
    area->Arrange();
    dialog->setWMStyle(0, 0, 0, 0);
    DUnxHelp::InstallHelpCallback(dialog->getWidget());
    InitDateSettings(d);
}

int DSetDateDialog::ciDoSetDateDialog(MotifComponent *parent, nfDate *d, const char *caption, unsigned char *mode)
{
    DSetDateDialog self(1);
    self.dates = d;
    self.dateMode = mode;
    self.caption = caption ? caption : "";
    self.BuildDialog(parent, d);
    self.dialog->manage();
    self.dialog->setApplicationModal();
    if (shownHook)
        shownHook(&self);
    if (self.application)
        self.application->ProcessEventAndWaitFor(&self.result);
    self.dialog->unmanage();
    return 0;
}

void DSetDateDialog::ciPressOk() { DateOkCb(nullptr, this, nullptr); }

void DSetDateDialog::ciPressCancel() { DateCancelCb(nullptr, this, nullptr); }

void DSetDateDialog::DateOkCb(Widget, XtPointer p, XtPointer)
{
    auto *self = static_cast<DSetDateDialog *>(p);
    self->GetDateSettings(self->dates);
    self->result = 1;
}

void DSetDateDialog::DateCancelCb(Widget, XtPointer p, XtPointer) { static_cast<DSetDateDialog *>(p)->result = 1; }
