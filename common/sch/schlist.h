// The QUERY SCHEDULE listing: the schedules the server defined for this node, and their display.
#pragma once
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"

struct Sess_o;

// Room of the listed texts, NUL included.
enum {
    SCH_INFO_NAME_SIZE = 30,
    SCH_INFO_DESC_SIZE = 258,
    SCH_ACTION_SIZE = 14,
    SCH_TEXT_SIZE = 512,
    SCH_SHOW_SIZE = 128           // what the show* helpers write, at most
};

// One listed schedule, cleared and filled from one CSQrySchedResp.
typedef struct schedInfo_t {
    char name[SCH_INFO_NAME_SIZE];
    char description[SCH_INFO_DESC_SIZE];
    uint32 nextRun;                    // minutes until the schedule next runs
    char action[SCH_ACTION_SIZE];      // the catalogue text of the action code
    char options[SCH_TEXT_SIZE];
    char objects[SCH_TEXT_SIZE];
    uint32 priority;
    uint32 period1Value, period1Unit;
    uint32 period2Value, period2Unit;
    uint32 dayOfWeek;
    nfDate date;                       // year 0 or 65535: none
} schedInfo_t;

// Signs on when needed, asks for the node's schedules and shows each: 0 (shown, or none
// defined: message 11273), or -1 for any failure.
int QuerySchedules(Sess_o *sess);
void DisplaySched(const schedInfo_t *info);
// Fill buffer (SCH_SHOW_SIZE bytes) and return it. form 1 gives singular and plural texts.
char *showInterval(uint32 value, uint32 unit, int form, char *buffer);
char *showDayOfWeek(uint32 code, char *buffer);
char *CsShowDate(const nfDate *date, char *buffer);
