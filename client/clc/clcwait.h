// The waits of hvkc: the countdown of a sleep and the tape-mount prompt.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/ut/timer.h"

// Progress of hvkSleep: the countdown on a terminal, Q ends the wait (101); else 140.
RetCode clcSleepCallbackFunc(int phase, hvTimer_t *timer, void *data);
// The tape-mount prompt: 908 wait, 909 wait without asking again, 910 skip the object (only
// with allow3), 911 skip the volume's objects (only with allow4), 912 skip, or 101 stop.
int ciDoMountPrompt(const char *name, const char *volume, const char *device, int allow3,
                    int allow4);
