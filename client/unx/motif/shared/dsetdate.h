// DSetDateDialog: date-and-time entry lines over a 7-byte date, alone or as the modal date-range dialog with its date mode.
#pragma once
#include <memory>
#include <string>
#include "client/unx/motif/shared/dbasewin.h"
#include "common/ut/dates.h"

class MotifArrowedInt;
class MotifOptionMenu;

// One date line: its texts and widget names, then its widgets once built.
struct DateLineSpec_t {
    const char *leadText = nullptr;  // before the date, or null
    const char *timeText = nullptr;  // between the date and the time, or null
    const char *monthName = nullptr;
    const char *dayName = nullptr;
    const char *yearName = nullptr;
    const char *hourName = nullptr;
    const char *minuteName = nullptr;
    const char *amPmName = nullptr;
    MotifOptionMenu *month = nullptr;
    MotifArrowedInt *day = nullptr;
    MotifArrowedInt *year = nullptr;
    MotifArrowedInt *hour = nullptr;
    MotifArrowedInt *minute = nullptr;
    MotifOptionMenu *amPm = nullptr; // on the 12-hour clock only
};

class DSetDateDialog {
public:
    // rangeMode: two lines and a date-mode choice; else one line.
    explicit DSetDateDialog(hvBool_t rangeMode);
    // Deletes the range dialog when there is one.
    ~DSetDateDialog();
    DSetDateDialog(const DSetDateDialog &) = delete;
    DSetDateDialog &operator=(const DSetDateDialog &) = delete;
    // The 12-hour clock (TIMEFORMAT 4) and the day before the month (DATEFORMAT 2 or 4).
    void ciInitNLSFlags();
    // The range dialog over dates[0] and dates[1] and *dateMode (1-5). OK writes both dates (the
    // first at second 0, the second at 59) and the mode; Cancel writes nothing. 0 either way.
    static int ciDoSetDateDialog(MotifComponent *parent, nfDate *dates, const char *caption, unsigned char *dateMode);
    // Builds one line (spec copied) into form and shows date when given; the line's row form.
    MotifLineForm *ciCreateDateLineOnly(MotifLineForm *form, DateLineSpec_t *spec, nfDate *date);
    void ciPutDateSettings(nfDate *dates) { InitDateSettings(dates); }
    // The first line read into out, the day clamped to its month, at second.
    void ciGetDateSettings(nfDate *out, int second);
    DateLineSpec_t *ciLine(int i) { return i >= 0 && i < 2 ? &lines[i] : nullptr; }
    MotifOptionMenu *ciModeMenu() const { return modeMenu; }
    DDialog *ciDialog() const { return dialog.get(); }
    bool ciTwelveHour() const { return twentyFourHour == 0; }
    bool ciMonthFirst() const { return monthFirst != 0; }
    // Tests set the formats without options.
    void ciSetFlags(bool twelveHour, bool monthFirstOrder)
    {
        twentyFourHour = twelveHour ? 0 : 1;
        monthFirst = monthFirstOrder ? 1 : 0;
    }
    // Called once the range dialog is shown, before it waits (tests answer it from here).
    static void ciSetShownHook(void (*hook)(DSetDateDialog *));
    // The range dialog's buttons (tests).
    void ciPressOk();
    void ciPressCancel();

private:
    MotifLineForm *BuildDateLine(MotifLineForm *form, DateLineSpec_t *spec);
    void BuildDialog(MotifComponent *parent, nfDate *dates);
    void InitDateSettings(nfDate *dates);
    void GetDateSettings(nfDate *dates);
    void readLine(DateLineSpec_t *spec, int second, nfDate *out);
    static void DayAdjustCb(char *text, void *spec);
    static void DateOkCb(Widget, XtPointer data, XtPointer);
    static void DateCancelCb(Widget, XtPointer data, XtPointer);

    int twentyFourHour = 0;
    int monthFirst = 0;
    hvBool_t rangeMode = 0;
    unsigned char *dateMode = nullptr;
    std::unique_ptr<DDialog> dialog;
    nfDate *dates = nullptr;
    std::string caption;
    MotifApplication *application = nullptr;
    MotifOptionMenu *modeMenu = nullptr;
    DateLineSpec_t lines[2] = {};
    int result = 0;
};
