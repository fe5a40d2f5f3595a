// The reports of a session re-open shared by backup and restore: the countdown, the attempts, the interrupt.
#pragma once
#include "common/ut/hvtypes.h"

// Shows a phase of the re-open (REOPEN_PHASE_*; text is the time left for a wait, the
// attempt's number for an attempt). The countdown is shown only on a terminal; elsewhere each
// attempt is one line. Returns 140 to go on, or 101 when an interrupt has arrived: the re-open
// stops there and the command ends as an interrupted command does.
int clcReopenReport(uint8 phase, const char *text);
