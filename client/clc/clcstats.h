// End-of-command statistics of hvkc: the record the progress displays add to, and its printers.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/ut/timer.h"

struct Sess_o;

typedef struct hvkcStat_t {
    double xferTime;               // microseconds of the engine's timed network transfers
    double elapsedTime;            // microseconds, computed when printed
    uint32 inspected;
    uint32 backedUp;               // or archived
    uint32 restored;               // or retrieved
    uint32 updated;
    uint32 deleted;
    uint32 rebound;
    uint32 failed;
    uint64 bytesXferred;
    uint64 bytesPreCompress;
    uint64 bytesPostCompress;
    timeValue startTime;           // stamped by the dispatcher before the command runs
    timeValue endTime;
} hvkcStat_t;

// The process-wide record, cleared before every backup, archive, restore and retrieve command.
extern hvkcStat_t hvkcStatVar;

void ClearStats();
// INCREMENTAL, SELECTIVE and ARCHIVE: nothing when no object was inspected. Lines go to the
// server's event log too while the session is connected.
void DispInsertStats(hvkcStat_t stats, Sess_o *sess, int32 commandId);
// RESTORE and RETRIEVE: nothing when no object was restored and none failed.
void DispRestoreStats(hvkcStat_t stats, Sess_o *sess, int32 commandId);
// The value printed for the compression saving: 0 without input bytes, else 100 - p with p the
// output as a whole percentage of the input, at least 1.
uint32 clcCompressionSaving(uint64 before, uint64 after);
// "hh:mm:ss" of microseconds with the separator sep (whole seconds, truncated).
void clcFormatElapsed(double microseconds, char sep, char *out, size_t size);
