// API dates: the server's date with the year in host order, and back.
#include "api/apiint.h"
#include "common/unx/psfield.h"
#include "common/ut/dates.h"

void Date2HvkDate(const nfDate *in, ApiDate *out)
{
    out->year = GetTwo(in->year);
    out->month = in->mon;
    out->day = in->day;
    out->hour = in->hour;
    out->minute = in->min;
    out->second = in->sec;
}

void HvkDate2Date(const ApiDate *in, nfDate *out)
{
    SetTwo(out->year, in->year);
    out->mon = in->month;
    out->day = in->day;
    out->hour = in->hour;
    out->min = in->minute;
    out->sec = in->second;
}
