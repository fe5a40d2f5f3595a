// The SCHEDULE command of hvkc: the scheduler object, its sleeps and its schedule log lines.
#pragma once
#include "common/sch/schobj.h"
#include "common/ut/hvtypes.h"

struct hvkcCB;
struct clientOptions;

// Hands the logs their retention, save mode, schedule log name and date forms from the option
// values: until then neither the error log nor the schedule log is written.
void clcLogValues(const clientOptions *o);

// Runs the scheduler until it stops, each scheduled command through runCommand (the frame's,
// with the control block as its data): the result of InitScheduler, 102 without memory, 0 when
// SCHEDULE may not run here (messages 1817, 1818).
int HvcSchedule(hvkcCB *cb, schCmdCallback_t runCommand);
// While the scheduler runs a backup, archive, restore or retrieve: message msgNum (11432 to
// 11435) with the schedule's name and window start, appended to the schedule log.
void clcSchedLogLine(hvkcCB *cb, unsigned msgNum);
// For the clean-up: the scheduler object (and its listener) goes, its pointer cleared.
void clcSchedCleanUp(hvkcCB *cb);
