// DcgDateTime: one date and time in machine order with its display text by the user's formats.
#pragma once
#include "common/ut/dates.h"

class DcgDateTime {
public:
    DcgDateTime();
    explicit DcgDateTime(hvDate_t value);
    ~DcgDateTime();
    DcgDateTime(const DcgDateTime &) = delete;
    DcgDateTime &operator=(const DcgDateTime &) = delete;

    // Stores the value and builds its text once ("date time"); the previous text is freed.
    virtual void cgSetDateTime(hvDate_t value);
    virtual hvDate_t cgGetDateTime();
    // Null until a value is set; valid until the next set.
    virtual char *cgGetDateTimeString();

private:
    hvDate_t value = {};
    char *text = nullptr;
};
