// DcgDateTime: the value, its "date time" text built once per set.
#include "client/comgui/shared/dcgdatetm.h"
#include <cstdio>
#include <cstring>
#include "common/mem/hvkem.h"

static const char trSrcFile[] = "dcgdatetm.cpp";

DcgDateTime::DcgDateTime() = default;

DcgDateTime::DcgDateTime(hvDate_t v) { cgSetDateTime(v); }

DcgDateTime::~DcgDateTime()
{
    if (text)
        HV_FREE(text);
}

void DcgDateTime::cgSetDateTime(hvDate_t v)
{
    value = v;
    if (text) {
        HV_FREE(text);
        text = nullptr;
    }
    nfDate nf;
    dateHvdateToNfdate(&value, &nf);
    // The NLS formats give at most 10 characters each; the buffers leave room beyond that.
    char date[16] = "", time[16] = "", joined[36];
    static_assert(DATE_TEXT_SIZE <= sizeof date, "date text fits");
    dateFmt(&nf, date, time);
    std::snprintf(joined, sizeof joined, "%s %s", date, time);
    text = HV_STRDUP(joined);
}

hvDate_t DcgDateTime::cgGetDateTime() { return value; }

char *DcgDateTime::cgGetDateTimeString() { return text; }
