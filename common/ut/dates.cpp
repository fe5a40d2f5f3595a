// The 7-byte wire date: conversions, day arithmetic, parsing by the NLS formats, formatting and month names.
#include "common/ut/dates.h"
#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/psdate.h"
#include "common/unx/psfield.h"
#include "common/ut/hvlnklst.h"

static const char trSrcFile[] = "dates.cpp";

// Days of the year before each month: normal and leap years.
static const uint16 sofar[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

static int isLeap(int64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

static int64 yearLength(int64 y)
{
    return isLeap(y) ? 366 : 365;
}

static int monthLength(int64 y, int m)
{
    return sofar[isLeap(y)][m] - sofar[isLeap(y)][m - 1];
}

// year x 65536 + day of the year; 0 for a month outside 1-12.
static int64 makeday(const nfDate *d)
{
    if (d->mon == 0 || d->mon > 12)
        return 0;
    int64 year = GetTwo(d->year);
    return year * 65536 + sofar[isLeap(year)][d->mon - 1] + d->day;
}

// Writes year, month and day of the given year and day of the year, which may lie outside
// 1..length of the year in either direction. Dates before year 0 or after 65535 are held
// at the first or the last day of the range.
static void makedate(int64 year, int64 yday, nfDate *out)
{
    while (yday < 1 && year >= 0) {
        year--;
        yday += yearLength(year);
    }
    while (yday > yearLength(year) && year <= 65535) {
        yday -= yearLength(year);
        year++;
    }
    if (year < 0) {
        year = 0;
        yday = 1;
    } else if (year > 65535) {
        year = 65535;
        yday = yearLength(65535);
    }
    int leap = isLeap(year);
    int m = 1;
    while (sofar[leap][m] < yday)
        m++;
    SetTwo(out->year, (uint32)year);
    out->mon = (uint8)m;
    out->day = (uint8)(yday - sofar[leap][m - 1]);
}

void dateConvert(const struct tm *tmP, nfDate *out)
{
    SetTwo(out->year, (uint32)(tmP->tm_year + 1900));
    out->mon = (uint8)(tmP->tm_mon + 1);
    out->day = (uint8)tmP->tm_mday;
    out->hour = (uint8)tmP->tm_hour;
    out->min = (uint8)tmP->tm_min;
    out->sec = (uint8)tmP->tm_sec;
}

void dateLocal(nfDate *out)
{
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    dateConvert(&tmv, out);
}

void dateNFDate2Tm(struct tm *out, const nfDate *date)
{
    memset(out, 0, sizeof(*out));
    out->tm_sec = date->sec;
    out->tm_min = date->min;
    out->tm_hour = date->hour;
    out->tm_mday = date->day;
    out->tm_mon = date->mon - 1;
    out->tm_year = GetTwo(date->year) - 1900;
    // Let the library decide on daylight saving; a fixed 1 puts mktime an hour off.
    out->tm_isdst = -1;
}

int dateCmp(const nfDate *a, const nfDate *b)
{
    uint16 ya = GetTwo(a->year), yb = GetTwo(b->year);
    if (ya != yb)
        return ya < yb ? -1 : 1;
    return memcmp(&a->mon, &b->mon, 5);
}

void dateIncr(const nfDate *source, int days, nfDate *result)
{
    nfDate copy;
    memcpy(&copy, source, sizeof(copy));
    int64 dn = makeday(&copy);
    makedate(dn >> 16, (dn & 0xFFFF) + days, &copy);
    memcpy(result, &copy, sizeof(copy));
}

uint16 dateSub(const nfDate *a, const nfDate *b)
{
    int64 da = makeday(a), db = makeday(b);
    if (da < db)
        return 0;
    int64 sum = (da & 0xFFFF) - (db & 0xFFFF);
    for (int64 y = db >> 16; y < da >> 16 && sum <= 65535; y++)
        sum += yearLength(y);
    // Saturate: a wrapped count would make an ancient date look recent.
    return sum > 65535 ? 65535 : (uint16)sum;
}

// One "%d" of sscanf without its overflow: blanks, an optional sign, at least one digit.
static bool readNumber(const char **pp, long *value)
{
    const char *p = *pp;
    while (isspace((unsigned char)*p))
        p++;
    const char *digits = p;
    if (*digits == '+' || *digits == '-')
        digits++;
    if (!isdigit((unsigned char)*digits))
        return false;
    char *end;
    errno = 0;
    long v = strtol(p, &end, 10);
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN)
        return false;
    *value = v;
    *pp = end;
    return true;
}

// A separator in a scanf pattern: a blank there matches any run of blanks.
static bool readSeparator(const char **pp, char sep)
{
    const char *p = *pp;
    if (isspace((unsigned char)sep)) {
        while (isspace((unsigned char)*p))
            p++;
        *pp = p;
        return true;
    }
    if (*p != sep)
        return false;
    *pp = p + 1;
    return true;
}

// Up to three numbers joined by sep; returns how many were read.
static int readNumbers(const char **pp, char sep, long v[3])
{
    int n = 0;
    while (n < 3) {
        if (n > 0) {
            const char *save = *pp;
            if (!readSeparator(pp, sep)) {
                *pp = save;
                break;
            }
        }
        if (!readNumber(pp, &v[n])) {
            break;
        }
        n++;
    }
    return n;
}

#define DATE_MAX_YEAR 65534   // 65535 is the plus-infinite bound

static int strpDate(const char *text, const char *format, char sep, nfDate *out)
{
    int posMon = -1, posDay = -1, posYear = -1, pos = 0;
    for (const char *f = format; *f && pos < 3; f++) {
        if (*f != '%' || f[1] == '\0')
            continue;
        f++;
        if (*f == 'm')
            posMon = pos;
        else if (*f == 'd')
            posDay = pos;
        else if (*f == 'Y' || *f == 'y')
            posYear = pos;
        pos++;
    }
    if (posMon < 0 || posDay < 0 || posYear < 0)
        return 2;

    long v[3];
    const char *p = text;
    if (readNumbers(&p, sep, v) < 3)
        return 2;
    long year = v[posYear], mon = v[posMon], day = v[posDay];
    if (year < 0)
        return 2;
    if (year <= 89)
        year += 2000;
    else if (year <= 99)
        year += 1900;
    else if (year < 1990 || year > DATE_MAX_YEAR)
        return 2;
    if (mon < 1 || mon > 12 || day < 1 || day > monthLength(year, (int)mon))
        return 2;
    SetTwo(out->year, (uint32)year);
    out->mon = (uint8)mon;
    out->day = (uint8)day;
    return 0;
}

// More days than the whole range of years holds; dateIncr clamps at the range's ends anyway.
#define DATE_MAX_DAYS 24000000L

int dateParse(const char *text, nfDate *out)
{
    if (text == nullptr || out == nullptr)
        return 2;
    if (text[0] == '+') {
        // atoi's rule (no digits give 0) with strtol's overflow handling; "+-5" is five days back.
        long n = strtol(text + 1, nullptr, 10);
        if (n > DATE_MAX_DAYS)
            n = DATE_MAX_DAYS;
        else if (n < -DATE_MAX_DAYS)
            n = -DATE_MAX_DAYS;
        dateLocal(out);
        dateIncr(out, (int)n, out);
        return 0;
    }
    return strpDate(text, nls.dateFormat, nls.dateSep, out);
}

static bool atBlankOrEnd(const char *p)
{
    return *p == '\0' || isspace((unsigned char)*p);
}

// "%5s": skip blanks, then up to five bytes that are not blank.
static bool readWord(const char *p, char word[6])
{
    while (isspace((unsigned char)*p))
        p++;
    int n = 0;
    while (n < 5 && *p && !isspace((unsigned char)*p))
        word[n++] = *p++;
    word[n] = '\0';
    return n > 0;
}

static int strpTime(const char *text, const char *format, char sep, nfDate *out)
{
    int posHour = -1, posMin = -1, posSec = -1, pos = 0, conv = 0;
    bool twelve = false, ampm = false;
    for (const char *f = format; *f && conv < 4; f++) {
        if (*f != '%' || f[1] == '\0')
            continue;
        f++;
        conv++;
        if (*f == 'p') {
            ampm = true;
            continue;
        }
        if (*f == 'H' || *f == 'I') {
            posHour = pos;
            twelve = *f == 'I';
        } else if (*f == 'M') {
            posMin = pos;
        } else if (*f == 'S') {
            posSec = pos;
        }
        pos++;
    }
    // Only three numbers are read: a fourth numeric conversion has no number behind it.
    if (posHour < 0 || posMin < 0 || posSec < 0 || posHour > 2 || posMin > 2 || posSec > 2)
        return 2;

    long v[3];
    const char *p = text;
    int n = readNumbers(&p, sep, v);
    long hour, min, sec;
    if (n == 3) {
        hour = v[posHour];
        min = v[posMin];
        sec = v[posSec];
    } else if (n == 1 && atBlankOrEnd(p)) {
        hour = v[0];
        min = sec = 0;
    } else if (n == 2 && atBlankOrEnd(p) && posHour < 2 && posMin < 2) {
        hour = v[posHour];
        min = v[posMin];
        sec = 0;
    } else {
        return 2;
    }

    char word[6] = "";
    if (ampm && !readWord(p, word))
        return 2;
    if (min < 0 || min > 59 || sec < 0 || sec > 59)
        return 2;
    if (twelve) {
        if (hour < 1 || hour > 12)
            return 2;
        if (ampm) {
            bool am = nls.StrCmp(word, nls.amString) == 0;
            bool pm = !am && nls.StrCmp(word, nls.pmString) == 0;
            if (!am && !pm)
                return 2;
            // 12 AM is midnight, 12 PM noon.
            if (am && hour == 12)
                hour = 0;
            else if (pm && hour < 12)
                hour += 12;
        }
    } else if (hour < 0 || hour > 23) {
        return 2;
    }
    out->hour = (uint8)hour;
    out->min = (uint8)min;
    out->sec = (uint8)sec;
    return 0;
}

int timeParse(const char *text, nfDate *out)
{
    if (text == nullptr || out == nullptr)
        return 2;
    return strpTime(text, nls.timeFormat, nls.timeSep, out);
}

void dateFmt(const nfDate *date, char *dateText, char *timeText)
{
    psDateFormat(date, dateText, timeText);
}

char *dateNfDateToString(const nfDate *date, char *out)
{
    char d[DATE_TEXT_SIZE], t[DATE_TEXT_SIZE];
    dateFmt(date, d, t);
    snprintf(out, DATE_STRING_SIZE, "%s %s", d, t);
    return out;
}

char *dateTimeToString(const time_t *t, char *out)
{
    struct tm tmv;
    nfDate d;
    localtime_r(t, &tmv);
    dateConvert(&tmv, &d);
    return dateNfDateToString(&d, out);
}

void dateSetMinusInfinite(nfDate *out)
{
    memset(out, 0, sizeof(*out));
}

void dateSetPlusInfinite(nfDate *out)
{
    memset(out, 0, sizeof(*out));
    SetTwo(out->year, DATE_PLUS_INFINITE_YEAR);
}

void dateNfdateToHvdate(const nfDate *in, hvDate_t *out)
{
    out->year = GetTwo(in->year);
    out->mon = in->mon;
    out->day = in->day;
    out->hour = in->hour;
    out->min = in->min;
    out->sec = in->sec;
}

void dateHvdateToNfdate(const hvDate_t *in, nfDate *out)
{
    SetTwo(out->year, in->year);
    out->mon = in->mon;
    out->day = in->day;
    out->hour = in->hour;
    out->min = in->min;
    out->sec = in->sec;
}

#define MONTH_NAME_SIZE 48

// Built once and kept for the life of the process: callers hold on to the texts.
static char monthNames[12][MONTH_NAME_SIZE];
static LinkedList_t *monthList;

LinkedList_t *dateNlsMonthLL()
{
    setlocale(LC_TIME, "");
    if (monthList != nullptr)
        return monthList;
    LinkedList_t *list = new_LinkedList(nullptr);
    if (list == nullptr)
        return nullptr;
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    // Day 1 keeps every month valid whatever today is.
    tmv.tm_mday = 1;
    for (int m = 0; m < 12; m++) {
        tmv.tm_mon = m;
        size_t n = strftime(monthNames[m], MONTH_NAME_SIZE, "%B", &tmv);
        monthNames[m][n] = '\0';
        list->llInsertAtBottom(list, monthNames[m]);
    }
    monthList = list;
    return monthList;
}

void GenDefaultArchDescription(char *out)
{
    nfDate now;
    char dateText[DATE_TEXT_SIZE], timeText[DATE_TEXT_SIZE];
    dateLocal(&now);
    dateFmt(&now, dateText, timeText);
    nlsprintf(out, 11174, dateText, timeText);
}
