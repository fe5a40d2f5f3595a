// The QUERY SCHEDULE listing: fetching the node's schedules and showing each with its intervals and dates.
#include "common/sch/schlist.h"
#include <cstdio>
#include "common/com/signon.h"
#include "common/cu/cutxn.h"
#include "common/nls/nlmsg.h"
#include "common/sch/schverbs.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Fetches the node's schedules over a session and prints each one as labelled message lines.
// QuerySchedules runs session check, transaction start, request and receive loop in that order,
// each step only if the one before succeeded. DisplaySched prints one record, using the show
// functions to turn coded intervals, days and dates into text in a buffer it supplies.
static const char trSrcFile[] = "schlist.cpp";

// Interval texts by unit: {form 1 value 1, form 1 other values, form 0}.
static const unsigned unitMsg[9][3] = {
    {11063, 11065, 11064}, {11066, 11068, 11067}, {11069, 11071, 11070},
    {11072, 11048, 11047}, {11049, 11051, 11050}, {11052, 11031, 11030},
    {11032, 11034, 11033}, {11037, 11037, 11038}, {11035, 11035, 11036}};
enum { UNIT_OTHER_MSG = 11039 };

// The buffer must hold SCH_SHOW_SIZE bytes and is also the return value, so a call can stand
// directly in an argument list. Value 5 with unit 0 and form 1 takes message 11065 and gives the
// number, the text and one blank.
char *showInterval(uint32 value, uint32 unit, int form, char *buffer)
{
    // Unit texts are single words; the room left keeps the number and blanks.
    char text[SCH_SHOW_SIZE - 32];
    // The table has rows 0 to 8 only; a larger unit shows its raw number instead of indexing past
    // the end.
    if (unit > 8) {
        nlsnprintf(text, sizeof(text), UNIT_OTHER_MSG);
        snprintf(buffer, SCH_SHOW_SIZE, "%s%d)", text, (int)unit);
        return buffer;
    }
    unsigned msg = form == 0 ? unitMsg[unit][2] : unitMsg[unit][value == 1 ? 0 : 1];
    nlsnprintf(text, sizeof(text), msg);
    // Units 7 and 8 print the text alone, without the value.
    if (unit >= 7)
        snprintf(buffer, SCH_SHOW_SIZE, "%s", text);
    else if (unit >= 3 && value == 1)
        // The singular of these units is one character shorter: the extra blank keeps columns.
        snprintf(buffer, SCH_SHOW_SIZE, "%ld %s  ", (long)value, text);
    else
        snprintf(buffer, SCH_SHOW_SIZE, "%ld %s ", (long)value, text);
    return buffer;
}

char *showDayOfWeek(uint32 code, char *buffer)
{
    static const unsigned dayMsg[7] = {11058, 11023, 11053, 11054, 11055, 11056, 11057};
    // Codes 0 to 6 index the table, 99 to 101 have texts of their own, and every other code gets
    // message 11062.
    unsigned msg = code <= 6 ? dayMsg[code]
                 : code == 99 ? 11059 : code == 100 ? 11060 : code == 101 ? 11061 : 11062;
    nlsnprintf(buffer, SCH_SHOW_SIZE, msg);
    return buffer;
}

char *CsShowDate(const nfDate *date, char *buffer)
{
    // The year is stored high byte first: bytes 7 and 232 give 7 * 256 + 232 = 2024. Year 0 and
    // the infinite year show a text instead of a date.
    unsigned year = (unsigned)date->year[0] << 8 | date->year[1];
    if (year == 0 || year == DATE_PLUS_INFINITE_YEAR)
        nlsnprintf(buffer, SCH_SHOW_SIZE, 11040);
    else
        snprintf(buffer, SCH_SHOW_SIZE, "%02d/%02d/%4d %02d:%02d", (int)date->mon,
                 (int)date->day, (int)year, (int)date->hour, (int)date->min);
    return buffer;
}

void DisplaySched(const schedInfo_t *info)
{
    nlprintf(11254, info->name);
    nlprintf(11255, info->description);
    nlprintf(11256, info->action);
    nlprintf(11257, info->options);
    nlprintf(11258, info->objects);
    nlprintf(11259, (int)info->priority);
    uint32 minutes = info->nextRun;
    if (minutes < 60) {
        if (minutes == 1)
            nlprintf(11260);
        else
            nlprintf(11261, (int)minutes);
    } else {
        // Singular and plural have separate messages: 135 minutes print as 2 hours (11278) and 15
        // minutes (11280), and 60 as one hour (11277) and no minutes (11281).
        uint32 hours = minutes / 60, rest = minutes % 60;
        if (hours == 1)
            nlprintf(11277);
        else
            nlprintf(11278, (int)hours);
        if (rest == 0)
            nlprintf(11281);
        else if (rest == 1)
            nlprintf(11279);
        else
            nlprintf(11280, (int)rest);
    }
    // One buffer serves all four lines, because each text is printed before the next call
    // overwrites it.
    char text[SCH_SHOW_SIZE];
    nlprintf(11262, showInterval(info->period1Value, info->period1Unit, 1, text));
    nlprintf(11263, showInterval(info->period2Value, info->period2Unit, 1, text));
    nlprintf(11264, showDayOfWeek(info->dayOfWeek, text));
    nlprintf(11265, CsShowDate(&info->date, text));
}

int QuerySchedules(Sess_o *sess)
{
    RetCode rc = CheckSession(sess, 0);
    if (rc == 0) {
        rc = cuBeginTxn(sess);
        if (rc != 0)
            TRACE_NLS(TR_GENERAL, 21555, (int)rc);
    }
    if (rc == 0) {
        rc = cuRequestScheds(sess);
        if (rc != 0)
            TRACE_NLS(TR_GENERAL, 21556, (int)rc);
    }
    if (rc == 0) {
        int shown = 0;
        schedInfo_t info;
        // Each schedule is printed as it arrives, so those already shown stay on the screen if a
        // later receive fails.
        while ((rc = cuReceiveScheds(sess, &info)) == 0) {
            DisplaySched(&info);
            shown++;
        }
        // RC_FINISHED is the normal end of the list; only then can a count of zero mean that the
        // node has no schedules.
        if (rc != RC_FINISHED)
            TRACE_NLS(TR_GENERAL, 21557, (int)rc);
        else if (shown == 0)
            nlprintf(11273);
    }
    // Every failure becomes -1; the step's own code goes only to the trace, except for a failed
    // session check, which is not traced here.
    return rc == 0 || rc == RC_FINISHED ? 0 : -1;
}
