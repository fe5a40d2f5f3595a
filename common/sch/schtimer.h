// The external timer file: the scheduler's next wake-up, handed to a program outside the system.
#pragma once
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"

// What the scheduler writes: the sleep length, and the pending schedule when there is one.
typedef struct schTimerInfo_t {
    unsigned long sleepMinutes;
    hvBool_t      executeOnWake;   // adds " EXECUTE" to line 1
    // Null (or empty) texts and a null windowStart when no schedule is pending.
    const char   *name;
    const char   *action;          // action word, e.g. "INCREMENTAL"
    const char   *objects;
    const char   *options;
    const nfDate *windowStart;
} schTimerInfo_t;

// Writes the six lines (minutes [EXECUTE], name, action, objects, options, "time date") to
// fileName. The file is written under a unique temporary name beside it and renamed over it, so
// no link planted at fileName is followed and a reader never sees half a file. 0, or the system's
// error number (nothing written). State 7 goes to state 8 either way.
int schWriteExternalTimer(const char *fileName, const schTimerInfo_t *info);

// Reads the timer file's first line as the writer makes it ("<minutes>" or "<minutes> EXECUTE";
// a first line that is just the word EXECUTE, in any case, counts too). *executeOnWake is set to
// bTrue or bFalse; *sleepMinutes (may be null) gets the minutes, 0 when absent.
// Returns 0 when the file was read, 1 when it does not exist or cannot be opened (flags bFalse).
// The scheduler's UseExternalTimer(obj, fileName) keeps the name and the flag in its own object
// and calls this.
int schReadExternalTimer(const char *fileName, hvBool_t *executeOnWake, unsigned long *sleepMinutes);
