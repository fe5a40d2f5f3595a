// The date line's values: a 7-byte date as the line's fields show it (day, month, year, hour with
// AM/PM on the 12-hour clock, minute), and the fields read back with the day kept within its month.
#pragma once
#include <cstdint>
#include "common/ut/dates.h"

enum { DATELINE_YEAR_MIN = 1970, DATELINE_YEAR_MAX = 2089 };
// The AM/PM menu's option ids.
enum { DATELINE_AM = 1, DATELINE_PM = 2 };
// The seconds a read line gets: a point in time and the end of a range take the whole minute.
enum { DATELINE_SECOND_START = 0, DATELINE_SECOND_END = 59 };

struct DcgDateLineFields {
    int day = 0;       // 1-31
    int month = 0;     // 1-12
    int year = 0;      // 1970-2089
    int hour = 0;      // 0-23, or 0-12 with amPm on the 12-hour clock
    int minute = 0;    // 0-59
    int amPm = 0;      // DATELINE_AM or DATELINE_PM (12-hour clock only)
};

// 29 days in February of a year divisible by 4 (exact within the line's years).
int cgDaysInMonth(int month, int year);
// The day within 1 and the month's length.
int cgClampDay(int day, int month, int year);
// 0 is 12 AM, 1-11 AM, 12 is 12 PM, 13-23 are 1-11 PM.
void cgHourTo12(int hour24, int *hour12, int *amPm);
// 12 AM is 0, 12 PM is 12, another PM hour adds 12; 0 is 0 with AM and 12 with PM.
int cgHourFrom12(int hour12, int amPm);
// The fields for date (the seconds are not shown); values outside the fields' ranges are pulled in.
void cgDateLineShow(const nfDate *date, bool twelveHour, DcgDateLineFields *out);
// The date of the fields, each pulled into its range and the day clamped to the month, with second.
void cgDateLineRead(const DcgDateLineFields *in, bool twelveHour, int second, nfDate *out);
// The user's formats: the 12-hour clock when TIMEFORMAT is 4; the day before the month when
// DATEFORMAT is 2 or 4. Without options: 24 hours, month first.
bool cgDateLineTwelveHour();
bool cgDateLineMonthFirst();
