// The platform's date and time formatter behind dateFmt: strftime with the NLS formats.
#include "common/unx/psdate.h"
#include <cstring>
#include <ctime>
#include "common/nls/nlsinfo.h"
#include "common/ut/dates.h"

static const char trSrcFile[] = "psdate.cpp";

void psDateFormat(const nfDate *date, char *dateText, char *timeText)
{
    struct tm tmv;
    dateNFDate2Tm(&tmv, date);
    if (dateText != nullptr) {
        // strftime returns 0 (contents undefined) when the text does not fit.
        size_t n = strftime(dateText, DATE_TEXT_SIZE, nls.dateFormat, &tmv);
        dateText[n] = '\0';
        // The error-log pruner reads a date 10 characters wide; a format that failed stays empty.
        if (n > 0 && n < 9)
            strcat(dateText, "  ");
    }
    if (timeText != nullptr) {
        size_t n = strftime(timeText, DATE_TEXT_SIZE, nls.timeFormat, &tmv);
        timeText[n] = '\0';
    }
}
