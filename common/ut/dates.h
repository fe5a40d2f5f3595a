// The 7-byte wire date, its machine-order twin, and the date utilities.
#pragma once
#include <ctime>
#include "common/ut/hvtypes.h"

// As on the wire: year big-endian (SetTwo/GetTwo), then one byte each.
typedef struct nfDate {
    uint8 year[2];
    uint8 mon;    // 1-12
    uint8 day;    // 1-31
    uint8 hour;   // 0-23
    uint8 min;
    uint8 sec;
} nfDate;
static_assert(sizeof(nfDate) == 7, "nfDate is 7 wire bytes");

// The same fields with the year in machine order.
typedef struct hvDate_t {
    uint16 year;
    uint8  mon;
    uint8  day;
    uint8  hour;
    uint8  min;
    uint8  sec;
} hvDate_t;

// The open bounds' year: plus-infinite is 65535 with the rest 0.
#define DATE_PLUS_INFINITE_YEAR 65535

// Room for each of the date and the time text of dateFmt, NUL included.
#define DATE_TEXT_SIZE 12
// Room for dateNfDateToString: both texts, the blank and the NUL.
#define DATE_STRING_SIZE (2 * DATE_TEXT_SIZE)

struct LinkedList_t;

void dateLocal(nfDate *out);
void dateConvert(const struct tm *tmP, nfDate *out);
void dateNFDate2Tm(struct tm *out, const nfDate *date);
// Negative, 0 or positive (1 or -1 when the years differ).
int  dateCmp(const nfDate *a, const nfDate *b);
// source plus days (negative goes back); the time of day stays. result may be source.
void dateIncr(const nfDate *source, int days, nfDate *result);
// Whole days from b to a, ignoring the time of day; 0 when a is earlier; at most 65535.
uint16 dateSub(const nfDate *a, const nfDate *b);
// 0, or 2 when the text is not a valid date (out keeps its other bytes).
int  dateParse(const char *text, nfDate *out);
// 0, or 2; writes only hour, minute and second.
int  timeParse(const char *text, nfDate *out);
// Date and time texts by the NLS formats, each DATE_TEXT_SIZE bytes; either may be null.
void dateFmt(const nfDate *date, char *dateText, char *timeText);
// "date time" into out (DATE_STRING_SIZE bytes); returns out.
char *dateNfDateToString(const nfDate *date, char *out);
char *dateTimeToString(const time_t *t, char *out);
void dateSetMinusInfinite(nfDate *out);
void dateSetPlusInfinite(nfDate *out);
void dateNfdateToHvdate(const nfDate *in, hvDate_t *out);
void dateHvdateToNfdate(const hvDate_t *in, nfDate *out);
// The twelve month names of the current locale, built once per process.
struct LinkedList_t *dateNlsMonthLL();

// The default archive description from the current local date and time (message 11174).
void GenDefaultArchDescription(char *out);
