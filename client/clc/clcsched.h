// The SCHEDULE command of hvkc and the scheduler's command callback.
#pragma once
#include "common/ut/hvtypes.h"

struct hvkcCB;

// Runs the scheduler until it stops: the result of InitScheduler, 102 without memory, 0 when
// SCHEDULE may not run here (messages 1817, 1818).
int HvcSchedule(hvkcCB *cb);
// Runs one scheduled command text as if it had been typed (all lines of a MACRO it names):
// the last command's result.
int16 schCallBack(char *commandText, void *data);
// While the scheduler runs a backup, archive, restore or retrieve: message msgNum (11432 to
// 11435) with the schedule's name and window start, appended to the schedule log.
void clcSchedLogLine(hvkcCB *cb, unsigned msgNum);
// The interrupt's teardown: the scheduler object (and its listener) goes, its pointer cleared.
void clcSchedCleanUp(hvkcCB *cb);
