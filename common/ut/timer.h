// Polled timers in whole seconds, a sleep that runs the caller's callback, and microsecond interval times.
#pragma once
#include "common/ut/hvtypes.h"

// A point on the monotonic clock: only differences mean anything (SubTod).
typedef struct timeValue {
    int64 sec;
    int64 usec;
} timeValue;

typedef struct hvTimer_t {
    int64    startTime;   // monotonic seconds when created, started or last popped
    double   interval;    // seconds
    hvBool_t running;
} hvTimer_t;

// hvkSleep's callback phases and answers.
enum {
    SLEEP_PHASE_START = 0, SLEEP_PHASE_WAIT = 1, SLEEP_PHASE_AFTER = 2,
    SLEEP_PHASE_CUT_SHORT = 3, SLEEP_PHASE_RAN_OUT = 4, SLEEP_PHASE_LOOP = 5
};
#define SLEEP_ANSWER_STOP 101
typedef RetCode (*hvSleepCallback_t)(int phase, hvTimer_t *timer, void *data);

// The clock every function here reads; tests put a fake one in its place.
typedef void (*hvClockSource_t)(timeValue *now);
extern hvClockSource_t hvClockSource;
void hvMonotonicClock(timeValue *now);

// Every function accepts a null timer.
hvTimer_t *hvCreateTimer();
void   hvDestroyTimer(hvTimer_t *timer);
void   hvStartTimer(hvTimer_t *timer, uint32 seconds);
void   hvStopTimer(hvTimer_t *timer);
// 1 when running, the interval is above 0 and has passed; the next interval then begins.
int    hvHasTimerPopped(hvTimer_t *timer);
double hvElapsedTime(const hvTimer_t *timer);
double hvTimeRemaining(const hvTimer_t *timer);
// Whole seconds (a value outside 0..2^32-1 counts as 4294967295) as hours, minutes, seconds.
void   hvFormatTime(double seconds, uint32 *hours, uint32 *minutes, uint32 *secs);
// 1 when the time ran out, 0 when the callback answered SLEEP_ANSWER_STOP.
int    hvkSleep(uint32 seconds, void *data, hvSleepCallback_t callback);

void   GetTod(timeValue *now);
// Microseconds from start to end; 0 when end lies before start. Neither is changed.
double SubTod(const timeValue *end, const timeValue *start);
// Sleeps the whole time even when a signal interrupts; returns 1.
int    timerSleep(uint32 seconds);
