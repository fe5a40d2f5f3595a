// The date line's conversions between a 7-byte date and the fields a user edits.
#include "client/comgui/shared/dcgdateln.h"
#include "common/opt/optobj.h"
#include "common/unx/psfield.h"

namespace {
const int DAYS_IN_MONTH[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int within(int value, int low, int high) { return value < low ? low : value > high ? high : value; }
}  // namespace

int cgDaysInMonth(int month, int year)
{
    month = within(month, 1, 12);
    if (month == 2 && year % 4 == 0)
        return 29;
    return DAYS_IN_MONTH[month - 1];
}

int cgClampDay(int day, int month, int year) { return within(day, 1, cgDaysInMonth(month, year)); }

void cgHourTo12(int hour24, int *hour12, int *amPm)
{
    hour24 = within(hour24, 0, 23);
    *amPm = hour24 < 12 ? DATELINE_AM : DATELINE_PM;
    int h = hour24 % 12;
    *hour12 = h == 0 ? 12 : h;
}

int cgHourFrom12(int hour12, int amPm)
{
    int h = within(hour12, 0, 12) % 12;
    return amPm == DATELINE_PM ? h + 12 : h;
}

void cgDateLineShow(const nfDate *date, bool twelveHour, DcgDateLineFields *out)
{
    out->year = within(GetTwo(date->year), DATELINE_YEAR_MIN, DATELINE_YEAR_MAX);
    out->month = within(date->mon, 1, 12);
    out->day = cgClampDay(date->day, out->month, out->year);
    out->minute = within(date->min, 0, 59);
    out->amPm = DATELINE_AM;
    if (twelveHour)
        cgHourTo12(date->hour, &out->hour, &out->amPm);
    else
        out->hour = within(date->hour, 0, 23);
}

void cgDateLineRead(const DcgDateLineFields *in, bool twelveHour, int second, nfDate *out)
{
    int year = within(in->year, DATELINE_YEAR_MIN, DATELINE_YEAR_MAX);
    int month = within(in->month, 1, 12);
    SetTwo(out->year, uint32_t(year));
    out->mon = uint8_t(month);
    out->day = uint8_t(cgClampDay(in->day, month, year));
    out->hour = uint8_t(twelveHour ? cgHourFrom12(in->hour, in->amPm) : within(in->hour, 0, 23));
    out->min = uint8_t(within(in->minute, 0, 59));
    out->sec = uint8_t(within(second, 0, 59));
}

bool cgDateLineTwelveHour()
{
    clientOptions *o = optionObjectP ? optionObjectP->optGetOptionP(optionObjectP) : nullptr;
    return o && o->timeformat == 4;
}

bool cgDateLineMonthFirst()
{
    clientOptions *o = optionObjectP ? optionObjectP->optGetOptionP(optionObjectP) : nullptr;
    return !(o && (o->dateformat == 2 || o->dateformat == 4));
}
